// Keyboard navigation in dialogs: Tab through the tab stops, arrows through a group, Enter to
// the default button, Esc to IDCANCEL, and mnemonics.
#include <vector>

#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dialog.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// A control that can take the focus: shown and enabled itself, though the dialog may not be
// shown yet.
bool Usable(HWND hwnd) {
    return (StyleOf(hwnd) & WS_VISIBLE) && IsWindowEnabled(hwnd);
}

// The control of the dialog that holds the window (the window itself, or its ancestor that is
// a direct child of the dialog).
HWND DirectChild(HWND dialog, HWND hwnd) {
    while (hwnd && GetParent(hwnd) != dialog) hwnd = GetParent(hwnd);
    return hwnd;
}

// The control whose mnemonic is ch, searched from the one after the focus round the dialog.
HWND FindMnemonic(HWND dialog, HWND from, char ch) {
    std::vector<HWND> all = Controls(dialog);
    if (all.empty()) return HWND{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == from) start = i + 1;
    for (std::size_t k = 0; k < all.size(); ++k) {
        HWND c = all[(start + k) % all.size()];
        if (!Usable(c)) continue;
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if ((code & DLGC_STATIC) && (StyleOf(c) & SS_NOPREFIX)) continue;
        if (!(code & (DLGC_STATIC | DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON |
                      DLGC_RADIOBUTTON)))
            continue;
        char m = MnemonicOf(WindowTextOf(c));
        if (m && m == static_cast<char>(std::toupper(static_cast<unsigned char>(ch)))) return c;
    }
    return HWND{};
}

// A mnemonic: a static's or group box's moves the focus to the next control that takes it; a
// push button is pressed; a check box or radio button gets the focus and is clicked.
void ActMnemonic(HWND dialog, HWND c) {
    LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
        std::vector<HWND> all = Controls(dialog);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] != c) continue;
            for (std::size_t k = i + 1; k < all.size(); ++k) {
                HWND next = all[k];
                if (!Usable(next)) continue;
                if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) continue;
                DialogSetFocus(dialog, next);
                return;
            }
        }
        return;
    }
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(c)),
                    CommandLParam(c, BN_CLICKED));
        return;
    }
    DialogSetFocus(dialog, c);
    ClickButton(c);
}

void PressButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), CommandLParam(button, BN_CLICKED));
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = Controls(dialog);
    if (all.empty()) return HWND{};
    int n = static_cast<int>(all.size());
    int at = previous ? 0 : n - 1;  // so that control 0 starts at the first (or last)
    control = DirectChild(dialog, control);
    for (int i = 0; i < n; ++i)
        if (all[static_cast<std::size_t>(i)] == control) at = i;
    for (int k = 1; k <= n; ++k) {
        int i = ((previous ? at - k : at + k) % n + n) % n;
        HWND c = all[static_cast<std::size_t>(i)];
        if (Usable(c) && (StyleOf(c) & WS_TABSTOP)) return c;
    }
    return HWND{};
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all = Controls(dialog);
    control = DirectChild(dialog, control);
    int n = static_cast<int>(all.size()), at = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<std::size_t>(i)] == control) at = i;
    if (at < 0) return HWND{};
    // The group: from the nearest WS_GROUP at or before the control to the one after it.
    int first = at;
    while (first > 0 && !(StyleOf(all[static_cast<std::size_t>(first)]) & WS_GROUP)) --first;
    int last = at + 1;
    while (last < n && !(StyleOf(all[static_cast<std::size_t>(last)]) & WS_GROUP)) ++last;
    int size = last - first;
    for (int k = 1; k < size; ++k) {
        int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
        HWND c = all[static_cast<std::size_t>(i)];
        if (Usable(c)) return c;
    }
    return control;
}

// The message-filter hooks see every message first (code MSGF_DIALOGBOX), so a hook works
// the same in a modeless dialog as in a modal one; a hook that swallows it ends here.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg) return kFalse;
    if (CallMsgFilter(msg, MSGF_DIALOGBOX)) return kTrue;
    if (!dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return kFalse;
    LRESULT code = 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (key && msg->hwnd != dialog)
        code = SendMessage(msg->hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
    auto dispatch = [&] {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return kTrue;
    };
    if (code & DLGC_WANTMESSAGE) return dispatch();
    switch (msg->message) {
        case WM_KEYDOWN:
            switch (msg->wParam) {
                case VK_TAB: {
                    if (code & DLGC_WANTTAB) break;
                    bool back = GetKeyState(VK_SHIFT) < 0;
                    if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), back ? kTrue : kFalse))
                        DialogSetFocus(dialog, next);
                    return kTrue;
                }
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN: {
                    if (code & DLGC_WANTARROWS) break;
                    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND focus = GetFocus();
                    HWND next = GetNextDlgGroupItem(dialog, focus, back ? kTrue : kFalse);
                    if (next && next != DirectChild(dialog, focus)) {
                        DialogSetFocus(dialog, next);
                        if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                            ClickButton(next);
                    }
                    return kTrue;
                }
                case VK_RETURN: {
                    HWND focus = GetFocus();
                    if (focus && IsChild(dialog, focus) &&
                        (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
                        PressButton(dialog, GetDlgCtrlID(focus));
                        return kTrue;
                    }
                    int id = DefaultButtonId(dialog);
                    PressButton(dialog, id ? id : IDOK);
                    return kTrue;
                }
                case VK_ESCAPE:
                    PressButton(dialog, IDCANCEL);
                    return kTrue;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            if (code & DLGC_WANTCHARS) break;
            if (msg->wParam == VK_TAB || msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)
                return kTrue;  // their key-downs did the work
            [[fallthrough]];
        case WM_SYSCHAR:
            if (HWND c = FindMnemonic(dialog, DirectChild(dialog, GetFocus()),
                                      static_cast<char>(msg->wParam))) {
                ActMnemonic(dialog, c);
                return kTrue;
            }
            if (msg->message == WM_CHAR) return kTrue;
            break;
        default:
            break;
    }
    return dispatch();
}

}  // namespace merok::user
