// One-call wrappers over the window functions, shared by every product library.
#include <cstring>

#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/device.h"
#include "qrlhost/fonts.h"
#include "qrlhost/window_helpers.h"

namespace user = merok::user;
using user::HWND;

namespace {

// Exposes window operations as C functions with narrow integer types, most of them a single
// forwarded call with its result cast to the declared width. The others add a null check, a size
// limit or a small lookup before they forward. Setting and getting a font both go through
// FontTarget, so the two reach the same window, which for some combo boxes is a child of the one
// passed in.
constexpr const char* kComboBoxSuperclass = "QL_COMBOBOX";
// A combo box with either of these style bits has no edit child to hold the font.
constexpr user::DWORD kComboStyleLowBits = 0x3;

// The window that holds the font: the first child of a "QL_COMBOBOX" with neither low style
// bit set.
HWND FontTarget(HWND hwnd) {
    char name[32] = {};
    user::GetClassName(hwnd, name, sizeof name);
    const auto style = static_cast<user::DWORD>(user::GetWindowLong(hwnd, user::GWL_STYLE));
    // The buffer starts zeroed, so a class name that could not be fetched compares unequal. A
    // matching combo box without a child falls back to the window itself.
    if (std::strcmp(name, kComboBoxSuperclass) == 0 && !(style & kComboStyleLowBits))
        if (HWND child = user::GetWindow(hwnd, user::GW_CHILD)) return child;
    return hwnd;
}

}  // namespace

extern "C" {

std::int16_t WINENABLEWINDOW(HWND hwnd, std::int16_t enable) {
    return static_cast<std::int16_t>(user::EnableWindow(hwnd, enable));
}
std::int16_t WINMOVEWINDOW(HWND hwnd, const merok::kernel::RECT* rect, std::int16_t repaint) {
    if (!rect) return 0;
    // The rectangle holds edges while MoveWindow takes a size: left 10 and right 110 give a width
    // of 100.
    return static_cast<std::int16_t>(user::MoveWindow(
        hwnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint));
}
void WINUPDATEWINDOW(HWND hwnd) {
    user::UpdateWindow(hwnd);
}
std::int16_t WINSHOWWINDOW(HWND hwnd, std::int16_t command) {
    return static_cast<std::int16_t>(user::ShowWindow(hwnd, command));
}
void WININVALIDATERECT(HWND hwnd, const merok::kernel::RECT* rect, std::int16_t erase) {
    user::InvalidateRect(hwnd, rect, erase);
}
std::int16_t WINDESTROYWINDOW(HWND hwnd) {
    return static_cast<std::int16_t>(user::DestroyWindow(hwnd));
}
std::uint16_t WINGETWINDOWSHORT(HWND hwnd, std::int16_t index) {
    return user::GetWindowWord(hwnd, index);
}
std::int32_t WINGETWINDOWLONG(HWND hwnd, std::int16_t index) {
    return user::GetWindowLong(hwnd, index);
}
void WINSETWINDOWTEXT(HWND hwnd, const char* text) {
    user::SetWindowText(hwnd, text);
    // Repaints at once instead of waiting for the next paint message.
    user::UpdateWindow(hwnd);
}
void WINSETSCROLLRANGE(HWND hwnd, std::int16_t minimum, std::int16_t maximum, std::int16_t redraw) {
    // SB_CTL means that hwnd is itself a scroll bar control, not a window with bars along its
    // border.
    user::SetScrollRange(hwnd, user::SB_CTL, minimum, maximum, redraw);
}
std::int16_t WINSETSCROLLPOS(HWND hwnd, std::int16_t position, std::int16_t redraw) {
    return static_cast<std::int16_t>(user::SetScrollPos(hwnd, user::SB_CTL, position, redraw));
}

std::int16_t WINGETWINDOWTEXT(HWND hwnd, char** variable) {
    if (!variable) return 0;
    const int length = user::GetWindowTextLength(hwnd);
    // The string needs one more byte for its NUL, and that size must fit 16 bits: 65534 becomes
    // 65535, but 65535 would wrap to 0. An empty text also answers 0, the same as a failure.
    if (length >= 0xFFFF ||
        UtilStringResize(variable, static_cast<std::uint16_t>(length + 1)) != 0 || !*variable)
        return 0;
    return static_cast<std::int16_t>(user::GetWindowText(hwnd, *variable, length + 1));
}

std::int16_t WINSETFONT(HWND hwnd, std::uint32_t font_id, Device* device, std::int16_t redraw) {
    if (!device) return 0;
    FontList* fonts = UtilGetAppGlobals()->font_list;
    DEVICESETINFOCONTEXT(device, fonts, 1);
    const merok::gdi::HFONT font = QLFONTCONFIGURE(device, font_id);
    // The info context is switched on only around this call, and off again before the result is
    // tested, so the early return cannot leave it on.
    DEVICESETINFOCONTEXT(device, fonts, 0);
    if (!font) return 0;
    user::SendMessage(FontTarget(hwnd), user::WM_SETFONT, font.value, redraw);
    return 1;
}

std::uint32_t WINGETFONT(HWND hwnd) {
    // The answer is the font handle that the window holds, not the font_id given to WINSETFONT.
    return static_cast<std::uint32_t>(user::SendMessage(FontTarget(hwnd), user::WM_GETFONT, 0, 0));
}

void WINLIMITSYSMENU(HWND hwnd) {
    user::HMENU menu = user::GetSystemMenu(hwnd, merok::kernel::kFalse);
    if (!menu) return;
    // Removing by position moves later items down, so the walk goes from the last item to the
    // first and the positions still to visit stay valid. Separators go too, as their id is neither
    // SC_MOVE nor SC_CLOSE.
    for (int pos = user::GetMenuItemCount(menu) - 1; pos >= 0; --pos) {
        const user::UINT id = user::GetMenuItemID(menu, pos);
        if (id != user::SC_MOVE && id != user::SC_CLOSE)
            user::RemoveMenu(menu, pos, user::MF_BYPOSITION);
    }
}

std::int32_t WINSETBUTTONSTYLE(HWND hwnd, std::uint32_t style) {
    // An unchanged style is answered without a message, which avoids a redraw. Otherwise only the
    // low 16 bits are sent, and the result is the message's answer.
    if (static_cast<std::uint32_t>(user::GetWindowLong(hwnd, user::GWL_STYLE)) == style)
        return static_cast<std::int32_t>(style);
    return static_cast<std::int32_t>(user::SendMessage(hwnd, user::BM_SETSTYLE, style & 0xFFFF, 1));
}

user::HCURSOR WINLOADWINDOWSCURSOR(std::int16_t code) {
    static constexpr user::WORD kCursors[] = {
        user::IDC_ARROW,  user::IDC_CROSS,    user::IDC_IBEAM,  user::IDC_ICON,
        user::IDC_SIZE,   user::IDC_SIZENESW, user::IDC_SIZENS, user::IDC_SIZENWSE,
        user::IDC_SIZEWE, user::IDC_UPARROW,  user::IDC_WAIT,
    };
    // Codes count from 1: 1 is the arrow, 11 the wait cursor, and anything else passes id 0. The
    // bound 11 must match the table's length.
    const user::WORD id = code >= 1 && code <= 11 ? kCursors[code - 1] : 0;
    return user::LoadCursor(0, id);
}

}  // extern "C"
