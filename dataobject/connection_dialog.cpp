// The ID and password dialog: asked when the database refused a level for want of them. What
// is typed goes into the live connection matrix only, never into the stored definition.
#include <cstring>

#include "dataobject/connection_registry.h"
#include "dataobject/internal.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window_pos.h"
#include "platform/user/window.h"

namespace merok::grid {
namespace {

constexpr std::uint32_t kHelpContext = 8620;
// Window properties carry state between messages: the block pointer, and what HelpSetContext
// returned at the start, which WM_DESTROY hands back to it.
constexpr const char* kBlockProperty = "QlIdPwdBlock";
constexpr const char* kHelpProperty = "QlIdPwdHelp";

// Initialize and Accept compute the level controls as 111 + (level - 1) * 10, so each level's pair
// must stay ten above the one before.
enum : int {
    kName = 102,
    kMessage = 104,
    kIdLabel = 201,
    kId = 202,
    kPasswordLabel = 203,
    kPassword = 204,
    kFirstLevelKind = 111,  // then 112 its value; 121, 122 and 131, 132 the next levels
};

// Lives on the stack of AskIdAndPassword and is valid only while the modal box runs. The answer
// starts at 0, becomes 1 in Accept and 2 on Cancel; a 0 left at the end counts as failure.
struct DialogBlock {
    ConnectionEntry* entry;
    std::uint16_t level;
    std::uint16_t flags;
    const char* message;
    int answer;
};

// The status of MatrixText is dropped: a cell that can't be read shows as empty text.
std::string LiveText(ConnectionEntry* e, std::int32_t row, std::int32_t column) {
    std::string text;
    MatrixText(e->live, row, column, text);
    return text;
}

void Show(user::HWND dialog, int id, bool on) {
    user::ShowWindow(user::GetDlgItem(dialog, id), on ? user::SW_SHOW : user::SW_HIDE);
}

void Initialize(user::HWND dialog, DialogBlock* block) {
    SetProp(dialog, kHelpProperty, HelpSetContext(kHelpContext));
    SetProp(dialog, kBlockProperty, reinterpret_cast<std::uintptr_t>(block));
    ConnectionEntry* e = block->entry;
    user::SetDlgItemText(dialog, kName, e->name ? e->name : "");
    user::SetDlgItemText(dialog, kMessage, block->message ? block->message : "");
    // Level n sits in matrix row n + 1, as row 1 is the "Connect" row. For a refusal at level 2,
    // controls 111, 112, 121 and 122 are shown and filled, while 131 and 132 are hidden.
    for (int level = 1; level <= 3; ++level) {
        const int kind = kFirstLevelKind + (level - 1) * 10;
        const bool shown = level <= block->level;
        Show(dialog, kind, shown);
        Show(dialog, kind + 1, shown);
        if (!shown) continue;
        user::SetDlgItemText(dialog, kind, LiveText(e, level + 1, 2).c_str());
        user::SetDlgItemText(dialog, kind + 1, LiveText(e, level + 1, 3).c_str());
    }
    // Flag value 1 asks for the ID and 2 for the password: 3 shows both under title 106, and 0
    // shows neither under title 109.
    const bool id = block->flags & 1, password = block->flags & 2;
    Show(dialog, kIdLabel, id);
    Show(dialog, kId, id);
    Show(dialog, kPasswordLabel, password);
    Show(dialog, kPassword, password);
    const std::uint16_t title = id && password ? 106 : id ? 107 : password ? 108 : 109;
    char caption[128];
    if (user::LoadString(LibraryInstance(), title, caption, sizeof caption) > 0)
        user::SetWindowText(dialog, caption);
    // The ID starts with the live text, while the password starts empty so that one already in the
    // matrix is not displayed.
    user::SetDlgItemText(dialog, kId, LiveText(e, block->level + 1, 4).c_str());
    user::SetDlgItemText(dialog, kPassword, "");
    const int focus = id ? kId : password ? kPassword : user::IDCANCEL;
    user::SetFocus(user::GetDlgItem(dialog, focus));
    // With nothing to type, Cancel takes the focus and becomes the default button. Otherwise the
    // whole field is selected, so typing replaces the old text.
    if (focus == user::IDCANCEL)
        user::SendMessage(dialog, user::DM_SETDEFID, user::IDCANCEL, 0);
    else
        user::SendDlgItemMessage(dialog, focus, user::EM_SETSEL, 0, -1);
}

// Writes the typed values into the live row that EstablishConnection sends on its next attempt.
void Accept(user::HWND dialog, DialogBlock* block) {
    ConnectionEntry* e = block->entry;
    const std::int32_t row = block->level + 1;
    char text[256];
    const int value = kFirstLevelKind + (block->level - 1) * 10 + 1;
    // An empty value field leaves the live value as it was; the ID and password cells are written
    // even when empty.
    if (user::GetDlgItemText(dialog, value, text, sizeof text) > 0)
        SetMatrixText(e->live, row, 3, text);
    char typed[129];
    user::GetDlgItemText(dialog, kId, typed, sizeof typed);
    SetMatrixText(e->live, row, 4, typed);
    user::GetDlgItemText(dialog, kPassword, typed, sizeof typed);
    SetMatrixText(e->live, row, 5, typed);
    std::memset(typed, 0, sizeof typed);
    // The edit control's own copy of the password goes too.
    user::SetDlgItemText(dialog, kPassword, "");
    block->answer = 1;
}

}  // namespace

user::BOOL IdPasswordDialogProc(user::HWND dialog, user::UINT message, user::WPARAM wparam,
                                user::LPARAM lparam) {
    // Null before Initialize has stored the property and again once an answer is given, so
    // commands at those times are ignored.
    auto* block = reinterpret_cast<DialogBlock*>(GetProp(dialog, kBlockProperty));
    switch (message) {
    case user::WM_INITDIALOG:
        // The focus is set here, so the dialog manager is told not to.
        if (lparam) Initialize(dialog, reinterpret_cast<DialogBlock*>(lparam));
        return 0;
    case user::WM_COMMAND:
        if (!block) return 0;
        if (wparam == user::IDOK) Accept(dialog, block);
        else if (wparam == user::IDCANCEL) block->answer = 2;
        else return 0;
        // Removing the block before the box ends keeps a later command from changing the answer.
        RemoveProp(dialog, kBlockProperty);
        user::EndDialog(dialog, 1);
        return 1;
    case user::WM_DESTROY:
        HelpSetContext(static_cast<std::uint32_t>(RemoveProp(dialog, kHelpProperty)));
        RemoveProp(dialog, kBlockProperty);
        return 0;
    default:
        return 0;
    }
}

// Runs the box modally and returns 1 for OK, 2 for Cancel or kRegDialogFailed. On OK the caller
// finds the typed text in entry->live.
std::int16_t AskIdAndPassword(ConnectionEntry* entry, std::uint16_t level, std::uint16_t flags,
                              const char* message) {
    DialogBlock block{entry, level, flags, message, 0};
    ScreenRecord* active = UtilGetActiveScreen();
    const user::HWND owner{static_cast<std::uint16_t>(active ? active->window : 0)};
    const int end = user::DialogBoxParam(
        LibraryInstance(), "GETIDPWD_DIALOG", owner,
        IdPasswordDialogProc,
        reinterpret_cast<user::LPARAM>(&block));
    // EndDialog passes 1 for both buttons, so the result alone tells only that the box ran; the
    // block's answer tells which button it was.
    if (end != 1 || (block.answer != 1 && block.answer != 2)) return kRegDialogFailed;
    return static_cast<std::int16_t>(block.answer);
}

}  // namespace merok::grid
