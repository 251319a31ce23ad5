// The system keys as a person presses them in dialogs and message boxes: Alt+F4 closes the
// top-level window whichever child has the focus, Alt+Space opens that window's system menu.
#include <gtest/gtest.h>

#include "platform/user/dialog.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/message_box.h"
#include "platform/user/message_box_dialog.h"
#include "platform/user/tests/control_fixture.h"
#include "platform/user/tests/template_builder.h"

namespace merok::user {
namespace {

constexpr int kEditId = 10;

class SystemKeys : public ControlTest {
protected:
    // Alt held while the key goes down and up; inside a step only the input is given.
    void AltKey(UINT vk) {
        desktop_.KeyDown(VK_MENU);
        desktop_.Key(vk);
        desktop_.KeyUp(VK_MENU);
    }
};

TEST_F(SystemKeys, AltF4ClosesTheMessageBoxNotItsButton) {
    // A box with a Cancel button answers it.
    for (std::uint16_t style : {MB_OKCANCEL, MB_YESNOCANCEL, MB_RETRYCANCEL}) {
        desktop_.WhenIdle([&] { AltKey(VK_F4); });
        EXPECT_EQ(DialogMessageBox(holder_, "Go on?", "Copy", style), IDCANCEL) << style;
    }
    // One without keeps its buttons after two presses and stays, its default still answering.
    desktop_.WhenIdle([&] {
        AltKey(VK_F4);
        AltKey(VK_F4);
    });
    desktop_.WhenIdle([&] {
        HWND box = GetActiveWindow();
        EXPECT_TRUE(GetDlgItem(box, IDYES));
        EXPECT_TRUE(GetDlgItem(box, IDNO));
        desktop_.Key(VK_RETURN);
    });
    EXPECT_EQ(DialogMessageBox(holder_, "Replace the existing file?", "Copy", MB_YESNO), IDYES);
    EXPECT_TRUE(IsWindow(holder_));
}

class DialogSystemKeys : public SystemKeys {
protected:
    void SetUp() override {
        SystemKeys::SetUp();
        bytes_ =
            TemplateBuilder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 10, 10, 160, 60,
                            "Find")
                .Item(kDialogClassEdit, "", kEditId, WS_BORDER | WS_TABSTOP, 4, 4, 80, 12)
                .Item(kDialogClassButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 4, 40, 14)
                .Item(kDialogClassButton, "Cancel", IDCANCEL, WS_TABSTOP, 100, 22, 40, 14)
                .Bytes();
    }
    int Run() {
        kernel::HGLOBAL block = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes_.size()));
        auto* p = static_cast<std::uint8_t*>(kernel::GlobalLock(block));
        std::copy(bytes_.begin(), bytes_.end(), p);
        kernel::GlobalUnlock(block);
        int answer = DialogBoxIndirect(0, block, holder_, &Proc);
        kernel::GlobalFree(block);
        return answer;
    }
    static BOOL Proc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_INITDIALOG) return kTrue;
        if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
            EndDialog(dlg, static_cast<int>(wParam));
            return kTrue;
        }
        return kFalse;
    }
    std::vector<std::uint8_t> bytes_;
};

TEST_F(DialogSystemKeys, AltF4InAnEditCancelsTheDialog) {
    HWND edit;
    desktop_.WhenIdle([&] {
        edit = GetDlgItem(GetActiveWindow(), kEditId);
        EXPECT_EQ(GetFocus(), edit);
        AltKey(VK_F4);
    });
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(DialogSystemKeys, AltSpaceOpensTheDialogsSystemMenuNotTheEdits) {
    HWND dlg, edit;
    RECT before{}, after{};
    UINT maximize = 0;
    desktop_.WhenIdle([&] {
        dlg = GetActiveWindow();
        edit = GetDlgItem(dlg, kEditId);
        GetWindowRect(edit, &before);
        AltKey(VK_SPACE);
    });
    desktop_.WhenIdle([&] {
        maximize = GetMenuState(GetSystemMenu(dlg, kFalse), SC_MAXIMIZE, MF_BYCOMMAND);
        desktop_.Key('X');  // Maximize, grayed: the menu stays
        desktop_.Key(VK_ESCAPE);
    });
    desktop_.WhenIdle([&] {
        GetWindowRect(edit, &after);
        EXPECT_EQ(GetFocus(), edit);
        desktop_.Key(VK_ESCAPE);
    });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(maximize, MF_GRAYED);  // the dialog's menu, as the dialog's state has it
    EXPECT_EQ(after, before);
}

TEST_F(SystemKeys, AltAndALetterInAChildOpenTheTopLevelWindowsMenu) {
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Open");
    AppendMenu(bar, MF_POPUP, file.value, "&File");
    SetMenu(holder_, bar);
    HWND edit = Make("Edit", "", WS_BORDER, 4, 4, 100, 20, kEditId);
    SetFocus(edit);
    log().Clear();
    desktop_.WhenIdle([&] { desktop_.Key(VK_RETURN); });  // Open
    AltKey('F');
    desktop_.Pump();
    bool init_menu = false, open = false;
    for (const auto& m : log().Entries()) {
        if (m.hwnd == holder_ && m.message == WM_INITMENU) init_menu = true;
        if (m.hwnd == holder_ && m.message == WM_COMMAND && m.wParam == 100) open = true;
    }
    EXPECT_TRUE(init_menu);
    EXPECT_TRUE(open);
    EXPECT_EQ(GetWindowTextLength(edit), 0);  // nothing typed into the edit
}

TEST_F(SystemKeys, AChildWindowHasNoSystemMenu) {
    // A plain child under a top-level window without a system-menu box: Alt+Space beeps.
    HWND top = CreateWindow("Holder", "bare", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 100,
                            HWND{}, HMENU{}, 1, nullptr);
    HWND edit = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 4, 100, 20, top,
                             ChildId(kEditId), 1, nullptr);
    desktop_.Pump();
    SetFocus(edit);
    log().Clear();
    AltKey(VK_SPACE);
    desktop_.Pump();
    for (const auto& m : log().Entries()) EXPECT_NE(m.message, WM_INITMENU);
    EXPECT_EQ(GetFocus(), edit);
    DestroyWindow(top);
}

}  // namespace
}  // namespace merok::user
