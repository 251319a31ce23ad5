// Message boxes as dialogs, from a template made for the text and the buttons.
#include "platform/user/message_box_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/control_base.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"

namespace merok::user {
namespace {

constexpr int kTextId = 0xFFFF, kIconId = 0xFFFE;
constexpr int kIconPixels = 32;
constexpr int kButtonWidth = 40, kButtonHeight = 14, kGap = 6;  // dialog units

// The system icon of the style's MB_ICON* kind (0: none).
WORD IconOf(std::uint16_t style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONHAND:
            return IDI_HAND;
        case MB_ICONQUESTION:
            return IDI_QUESTION;
        case MB_ICONEXCLAMATION:
            return IDI_EXCLAMATION;
        case MB_ICONASTERISK:
            return IDI_ASTERISK;
        default:
            return 0;
    }
}

BOOL BoxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // The default button the style names has the focus, so Enter answers it.
        LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
        if (HWND button = GetDlgItem(dlg, LOWORD(static_cast<std::uint64_t>(def))))
            SendMessage(dlg, WM_NEXTDLGCTL, button.value, kTrue);
        return kFalse;
    }
    if (message != WM_COMMAND) return kFalse;
    int id = static_cast<int>(wParam);
    if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL)) {
        // Esc on a box without Cancel: OK when that is its only button, else nothing.
        if (GetDlgItem(dlg, IDOK) && !GetWindow(GetDlgItem(dlg, IDOK), GW_HWNDNEXT))
            EndDialog(dlg, IDOK);
        return kTrue;
    }
    if (GetDlgItem(dlg, id)) EndDialog(dlg, id);
    return kTrue;
}

}  // namespace

int DialogMessageBox(HWND owner, std::string_view text, std::string_view caption,
                     std::uint16_t style) {
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(style);
    std::size_t def = (style & MB_DEFMASK) >> 8;
    if (def >= buttons.size()) def = 0;
    // The text's size in dialog units, laid out in the system font as the static draws it,
    // broken into lines no wider than five eighths of the screen.
    LONG base = GetDialogBaseUnits();
    int base_x = std::max(1, static_cast<int>(LOWORD(base)));
    int base_y = std::max(1, static_cast<int>(HIWORD(base)));
    SIZE laid_out = TextBlockSize(gdi::HFONT{}, text, GetSystemMetrics(SM_CXSCREEN) * 5 / 8,
                                  gdi::DT_WORDBREAK | gdi::DT_EXPANDTABS | gdi::DT_NOPREFIX);
    int text_cx = std::max(60, (laid_out.cx * 4 + base_x - 1) / base_x + 4);
    int text_cy = (laid_out.cy * 8 + base_y - 1) / base_y + 4;
    // The icon stands left of the text: its pixels in dialog units.
    WORD icon = IconOf(style);
    int icon_cx = icon ? kIconPixels * 4 / base_x : 0;
    int icon_cy = icon ? kIconPixels * 8 / base_y : 0;
    int text_x = kGap + (icon ? icon_cx + kGap : 0);
    text_cy = std::max(text_cy, icon_cy);
    int buttons_cx = static_cast<int>(buttons.size()) * (kButtonWidth + kGap) - kGap;
    int cx = std::max(text_x - kGap + text_cx, buttons_cx) + 2 * kGap;
    int cy = kGap + text_cy + kGap + kButtonHeight + kGap;
    ByteWriter w;
    w.u32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
        .u8(static_cast<std::uint8_t>(buttons.size() + (icon ? 2 : 1)));
    w.i16(20).i16(20).i16(static_cast<std::int16_t>(cx)).i16(static_cast<std::int16_t>(cy));
    w.u8(0).cstr("").cstr(std::string(caption));
    auto item = [&](int x, int y, int icx, int icy, int id, DWORD item_style, BYTE cls,
                    const std::string& item_text) {
        w.i16(static_cast<std::int16_t>(x)).i16(static_cast<std::int16_t>(y));
        w.i16(static_cast<std::int16_t>(icx)).i16(static_cast<std::int16_t>(icy));
        w.u16(static_cast<WORD>(id)).u32(item_style | WS_CHILD | WS_VISIBLE).u8(cls);
        w.cstr(item_text).u8(0);
    };
    if (icon)
        item(kGap, kGap, icon_cx, icon_cy, kIconId, SS_ICON, kDialogClassStatic,
             "#" + std::to_string(icon));
    item(text_x, kGap, cx - text_x - kGap, text_cy, kTextId, SS_LEFT | SS_NOPREFIX,
         kDialogClassStatic, std::string(text));
    int x = (cx - buttons_cx) / 2, y = kGap + text_cy + kGap;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        DWORD kind = i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        item(x, y, kButtonWidth, kButtonHeight, buttons[i].id,
             kind | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), kDialogClassButton, buttons[i].label);
        x += kButtonWidth + kGap;
    }
    std::vector<std::uint8_t> bytes = w.take();
    kernel::HGLOBAL block = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
    auto* p = static_cast<std::uint8_t*>(kernel::GlobalLock(block));
    if (!p) return DefaultMessageBoxAnswer(style);
    std::copy(bytes.begin(), bytes.end(), p);
    kernel::GlobalUnlock(block);
    int answer = DialogBoxIndirect(0, block, owner, &BoxProc);
    kernel::GlobalFree(block);
    return answer < 0 ? DefaultMessageBoxAnswer(style) : answer;
}

}  // namespace merok::user
