// The screen window as the AppWindow class reaches it: its edges and sizes (in twips on a
// screen that keeps twips, else in pixels), caption, name, visibility, frame, window state,
// scale mode and the kept look (back colour, pattern, grid).
#include <algorithm>
#include <cstring>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

using namespace merok;
using user::HWND;

namespace {

// Having a window is part of the test, so a record whose window does not exist yet, or is already
// gone, fails it even when the record itself is valid. Only the low byte of the validity answer
// counts.
bool Live(const ScreenRecord* s) {
    return s && (ScreenIsValid(s) & 0xFF) && s->window;
}

// Scripts work in the screen's own unit. At 96 pixels to the inch, a width of 200 pixels reads as
// 200 * 1440 / 96 = 3000 on a screen that keeps twips, and as 200 otherwise. The axis matters
// because a device may have different horizontal and vertical resolutions.
std::int32_t ToUnits(const ScreenRecord* s, int pixels, bool horizontal) {
    if (!s->scale_twips) return pixels;
    const auto p = static_cast<std::int16_t>(pixels);
    return horizontal ? UtilPixelsToTwipsX(p) : UtilPixelsToTwipsY(p);
}
int ToPixels(const ScreenRecord* s, std::int32_t value, bool horizontal) {
    if (!s->scale_twips) return value;
    return horizontal ? UtilTwipsToPixelsX(value) : UtilTwipsToPixelsY(value);
}

// Every other code counts as vertical, unknown ones too, so callers must refuse unknown codes
// themselves.
bool Horizontal(std::uint16_t which) {
    return which == kScreenLeft || which == kScreenRight || which == kScreenWidth ||
           which == kScreenClientWidth;
}

// The window's rectangle on the desktop, kept in the screen's twips too.
void Place(ScreenRecord* s, const kernel::RECT& r) {
    user::MoveWindow(HWND{s->window}, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
    // The rectangle is read back instead of taken from `r`, because the window may settle on
    // another size than the one asked for, for example at its minimum tracking size. The twips are
    // updated whatever the scale mode is.
    kernel::RECT now{};
    user::GetWindowRect(HWND{s->window}, &now);
    s->twips = {UtilPixelsToTwipsX(static_cast<std::int16_t>(now.left)),
                UtilPixelsToTwipsY(static_cast<std::int16_t>(now.top)),
                UtilPixelsToTwipsX(static_cast<std::int16_t>(now.right)),
                UtilPixelsToTwipsY(static_cast<std::int16_t>(now.bottom))};
}

}  // namespace

extern "C" {

// Builds only the frame bits. WS_CAPTION is itself WS_BORDER and WS_DLGFRAME together, so with a
// title bar the fixed and dialog styles come out as the same bits.
std::uint32_t ScreenFrameStyle(std::uint8_t window_style, std::uint8_t frame_flags) {
    std::uint32_t style = 0;
    switch (window_style) {
        case kWindowSizable:
            style = user::WS_THICKFRAME;
            break;
        case kWindowFixed:
            style = user::WS_BORDER;
            break;
        case kWindowDialog:
            style = user::WS_DLGFRAME;
            break;
        default:
            break;
    }
    if (frame_flags & kFrameTitleBar) style |= user::WS_CAPTION;
    if (frame_flags & kFrameSystemMenu) style |= user::WS_SYSMENU;
    if (frame_flags & kFrameMaxButton) style |= user::WS_MAXIMIZEBOX;
    if (frame_flags & kFrameMinButton) style |= user::WS_MINIMIZEBOX;
    return style;
}

// The reverse of ScreenFrameStyle: fills the look from the stored style, where a style of 0 stands
// for an ordinary overlapped window.
void ScreenTakeFrame(ScreenRecord* screen) {
    if (!screen) return;
    const std::uint32_t s = screen->style ? screen->style : user::WS_OVERLAPPEDWINDOW;
    // Both bits of WS_CAPTION must be present; a plain non-zero test would take a lone border for
    // a title bar.
    const bool caption = (s & user::WS_CAPTION) == user::WS_CAPTION;
    ScreenAppearance& a = screen->look;
    // The order of the tests matters: WS_THICKFRAME wins over the border bits a caption brings
    // along, and a captioned window without it reads as fixed.
    a.window_style = (s & user::WS_THICKFRAME)            ? kWindowSizable
                     : caption || (s & user::WS_BORDER)   ? kWindowFixed
                     : (s & user::WS_DLGFRAME)            ? kWindowDialog
                                                          : kWindowNoBorder;
    a.frame_flags = 0;
    if (caption) a.frame_flags |= kFrameTitleBar;
    if (s & user::WS_SYSMENU) a.frame_flags |= kFrameSystemMenu;
    if (s & user::WS_MAXIMIZEBOX) a.frame_flags |= kFrameMaxButton;
    if (s & user::WS_MINIMIZEBOX) a.frame_flags |= kFrameMinButton;
}

// Carries the look into the stored style and then into the window. Without a live window the
// stored style is still updated and the answer is 0.
std::int16_t ScreenApplyFrame(ScreenRecord* screen) {
    if (!screen) return -1;
    // WS_CAPTION needs no mention here, since its two bits are WS_BORDER and WS_DLGFRAME.
    constexpr std::uint32_t kFrameBits = user::WS_THICKFRAME | user::WS_DLGFRAME | user::WS_BORDER |
                                         user::WS_SYSMENU | user::WS_MAXIMIZEBOX |
                                         user::WS_MINIMIZEBOX;
    const std::uint32_t frame = ScreenFrameStyle(screen->look.window_style, screen->look.frame_flags);
    screen->style = ((screen->style ? screen->style : user::WS_OVERLAPPEDWINDOW) & ~kFrameBits) | frame;
    if (!Live(screen)) return 0;
    const HWND w{screen->window};
    // Starts from the window's present style, not the stored one, so that state bits such as
    // WS_VISIBLE survive.
    const std::uint32_t now = user::StyleOf(w);
    user::SetWindowLong(w, user::GWL_STYLE,
                        static_cast<user::LONG>((now & ~kFrameBits) | frame));
    // A style change alone does not redraw the frame; SWP_FRAMECHANGED makes the window
    // recalculate it. The other flags make the zero position and size be ignored.
    user::SetWindowPos(w, HWND{}, 0, 0, 0, 0,
                       user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_NOZORDER |
                           user::SWP_NOACTIVATE | user::SWP_FRAMECHANGED);
    return 0;
}

// Edges are desktop coordinates. An answer of 0 can also mean that there is no live window or that
// the code is unknown.
std::int32_t ScreenGetExtent(ScreenRecord* screen, std::uint16_t which) {
    if (!Live(screen)) return 0;
    const HWND w{screen->window};
    kernel::RECT r{};
    if (which == kScreenClientWidth || which == kScreenClientHeight)
        user::GetClientRect(w, &r);
    else
        user::GetWindowRect(w, &r);
    int v = 0;
    switch (which) {
        case kScreenLeft: v = r.left; break;
        case kScreenRight: v = r.right; break;
        case kScreenTop: v = r.top; break;
        case kScreenBottom: v = r.bottom; break;
        case kScreenWidth:
        case kScreenClientWidth: v = r.right - r.left; break;
        case kScreenHeight:
        case kScreenClientHeight: v = r.bottom - r.top; break;
        default: return 0;
    }
    return ToUnits(screen, v, Horizontal(which));
}

std::int16_t ScreenSetExtent(ScreenRecord* screen, std::uint16_t which, std::int32_t value) {
    if (!Live(screen) || which > kScreenClientHeight) return -1;
    const bool sizes = which == kScreenWidth || which == kScreenHeight ||
                       which == kScreenClientWidth || which == kScreenClientHeight;
    // Edges may be negative, as a window can lie partly off the desktop's left or top; sizes may
    // not.
    if (sizes && value < 0) return -1;
    const int p = ToPixels(screen, value, Horizontal(which));
    const HWND w{screen->window};
    kernel::RECT r{}, client{};
    user::GetWindowRect(w, &r);
    user::GetClientRect(w, &client);
    const int width = r.right - r.left, height = r.bottom - r.top;
    switch (which) {
        // Left and top move the window and keep its size, while right and bottom resize it. With
        // edges 100 and 400, setting left to 50 gives 50 and 350; setting right to 350 gives 100
        // and 350.
        case kScreenLeft: r = {p, r.top, p + width, r.bottom}; break;
        case kScreenTop: r = {r.left, p, r.right, p + height}; break;
        case kScreenRight: r.right = p; break;
        case kScreenBottom: r.bottom = p; break;
        case kScreenWidth: r.right = r.left + p; break;
        case kScreenHeight: r.bottom = r.top + p; break;
        // Adding the difference keeps the frame's share. For a window 400 wide with a client width
        // of 380, asking for 500 adds 120: the window becomes 520 wide.
        case kScreenClientWidth: r.right += p - (client.right - client.left); break;
        case kScreenClientHeight: r.bottom += p - (client.bottom - client.top); break;
    }
    // Catches a right or bottom edge placed before its opposite one; an empty rectangle passes.
    if (r.right < r.left || r.bottom < r.top) return -1;
    Place(screen, r);
    return 0;
}

// `size` includes the closing zero: "Orders" with a size of 5 gives "Orde" and the answer 4. The
// buffer is emptied before the screen is checked, so it holds a valid string even when a null
// screen fails.
std::int16_t ScreenGetCaption(ScreenRecord* screen, char* buffer, std::int16_t size) {
    if (!buffer || size < 1) return -1;
    buffer[0] = 0;
    if (!screen) return -1;
    const std::size_t n = std::min<std::size_t>(screen->title.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, screen->title.data(), n);
    buffer[n] = 0;
    return static_cast<std::int16_t>(n);
}

std::int16_t ScreenSetCaption(ScreenRecord* screen, const char* text) {
    if (!screen || !text) return -1;
    screen->title = text;
    if (Live(screen)) user::SetWindowText(HWND{screen->window}, text);
    return 0;
}

std::uint32_t ScreenGetWindow(const ScreenRecord* screen) {
    return screen ? screen->window : 0;
}

// Truth is -1 here, as in Basic; a missing window reads as not visible.
std::int16_t ScreenGetVisible(ScreenRecord* screen) {
    return Live(screen) && user::IsWindowVisible(HWND{screen->window}) ? -1 : 0;
}

std::int16_t ScreenSetVisible(ScreenRecord* screen, std::int16_t visible) {
    if (!Live(screen)) return -1;
    // ShowWindow answers the earlier visibility, not success, so its result is not used.
    user::ShowWindow(HWND{screen->window}, visible ? user::SW_SHOW : user::SW_HIDE);
    return 0;
}

// The pointer leads into the record and holds only until the name changes or the record goes.
const char* ScreenGetName(const ScreenRecord* screen) {
    return screen ? screen->name.c_str() : "";
}

std::int16_t ScreenSetName(ScreenRecord* screen, const char* name) {
    if (!screen || !name || !*name) return -1;
    if (screen->application) {
        const ScreenRecord* other = ScreenFindByName(screen->application, name);
        // Finding the screen itself is no clash, so setting its present name again succeeds. A
        // screen without an application is not checked for duplicates.
        if (other && other != screen) return -1;
    }
    screen->name = name;
    return 0;
}

std::int32_t ScreenGetLook(ScreenRecord* screen, std::uint16_t which) {
    if (!screen) return 0;
    const ScreenAppearance& a = screen->look;
    switch (which) {
        case kLookBackColor: return static_cast<std::int32_t>(a.back_color);
        case kLookPattern: return a.pattern;
        case kLookPatternColor: return static_cast<std::int32_t>(a.pattern_color);
        case kLookGridActive: return screen->grid_on ? -1 : 0;
        case kLookGridVisible: return a.grid_visible;
        case kLookGridColor: return static_cast<std::int32_t>(a.grid_color);
        // Grid cells are stored in pixels and converted on each read, so they follow the current
        // scale mode.
        case kLookGridWidth: return ToUnits(screen, screen->grid_x, true);
        case kLookGridHeight: return ToUnits(screen, screen->grid_y, false);
        default: return 0;
    }
}

// A refused value returns before anything is stored or repainted.
std::int16_t ScreenSetLook(ScreenRecord* screen, std::uint16_t which, std::int32_t value) {
    if (!screen) return -1;
    ScreenAppearance& a = screen->look;
    switch (which) {
        case kLookBackColor: a.back_color = static_cast<kernel::COLORREF>(value); break;
        case kLookPattern:
            if (value < 0 || value > kLastPattern) return -1;
            a.pattern = static_cast<std::int16_t>(value);
            break;
        case kLookPatternColor: a.pattern_color = static_cast<kernel::COLORREF>(value); break;
        case kLookGridActive: screen->grid_on = value ? 1 : 0; break;
        case kLookGridVisible: a.grid_visible = value ? -1 : 0; break;
        case kLookGridColor: a.grid_color = static_cast<kernel::COLORREF>(value); break;
        case kLookGridWidth:
        case kLookGridHeight: {
            const bool across = which == kLookGridWidth;
            const int pixels = ToPixels(screen, value, across);
            // A positive number of twips can still come to less than one pixel, hence the second
            // test; the upper limit is what the 16-bit field holds.
            if (value < 1 || pixels < 1 || pixels > 0xFFFF) return -1;
            (across ? screen->grid_x : screen->grid_y) = static_cast<std::uint16_t>(pixels);
            break;
        }
        default: return -1;
    }
    if (Live(screen)) ScreenInvalidate(screen, nullptr, 1);
    return 0;
}

std::int16_t ScreenGetWindowState(ScreenRecord* screen) {
    if (!Live(screen)) return kWindowNormal;
    const HWND w{screen->window};
    return user::IsIconic(w) ? kWindowMinimized : user::IsZoomed(w) ? kWindowMaximized : kWindowNormal;
}

// Restoring or maximizing also shows a window that was hidden.
std::int16_t ScreenSetWindowState(ScreenRecord* screen, std::int16_t state) {
    if (!Live(screen)) return -1;
    int command = 0;
    switch (state) {
        case kWindowNormal: command = user::SW_RESTORE; break;
        case kWindowMinimized: command = user::SW_MINIMIZE; break;
        case kWindowMaximized: command = user::SW_MAXIMIZE; break;
        default: return -1;
    }
    user::ShowWindow(HWND{screen->window}, command);
    return 0;
}

std::int16_t ScreenGetScaleMode(const ScreenRecord* screen) {
    return screen && screen->scale_twips ? kScaleTwips : kScalePixels;
}

// Changes only the unit of later reads and sets; neither the window nor the stored pixel and twip
// values are touched.
std::int16_t ScreenSetScaleMode(ScreenRecord* screen, std::int16_t mode) {
    if (!screen || (mode != kScalePixels && mode != kScaleTwips)) return -1;
    screen->scale_twips = mode == kScaleTwips ? 1 : 0;
    return 0;
}

}  // extern "C"
