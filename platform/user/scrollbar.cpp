// The SCROLLBAR class: a horizontal or vertical bar with arrows and a thumb over the range and
// position the window keeps for SB_CTL; a press on an arrow or the track sends WM_HSCROLL or
// WM_VSCROLL to the parent (again while held), dragging the thumb sends SB_THUMBTRACK and on
// release SB_THUMBPOSITION, and the arrow keys scroll while it has the focus. The parent moves
// the thumb with SetScrollPos.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

// The id tells this timer apart in WM_TIMER; setting it again replaces the running one.
constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400, kNextRepeat = 50;  // milliseconds
// Means that nothing is held. It lies outside the SB_* codes 0 to 8; zero would not do, because 0
// is SB_LINEUP.
constexpr WPARAM kNoCode = 0xFFFF;

// What one bar remembers between messages of a press. A press sets either held or thumb, never
// both, and OnButtonUp clears them; with an empty range a press on the thumb sets neither.
struct BarState {
    WPARAM held = kNoCode;  // the code a held press repeats
    bool thumb = false;     // dragging the thumb
    int grab = 0;           // where in the thumb it was taken
    int track_pos = 0;      // the position the drag shows
    POINT mouse;
};

// ScrollBarProc makes a window's entry at WM_NCCREATE and drops it at WM_NCDESTROY.
ControlStates<BarState>& States() {
    static ControlStates<BarState> states;
    return states;
}

bool Vertical(HWND hwnd) {
    return GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(SBS_VERT);
}

struct Geometry {
    int length = 0;  // along the bar
    int arrow = 0;   // each arrow, and the thumb, are this long
    int thumb = 0;   // where the thumb begins
    int min = 0, max = 0;
};

// Lays the bar out for a position. The thumb is as long as an arrow, so its start can travel the
// length less three arrows. A bar 200 long and 16 thick, range 0 to 100, position 50: arrows of
// 16, a track of 152, the thumb at 16 + 50 * 152 / 100 = 92.
Geometry Measure(HWND hwnd, int pos) {
    RECT r;
    GetClientRect(hwnd, &r);
    Geometry g;
    bool v = Vertical(hwnd);
    g.length = v ? r.bottom : r.right;
    // Half the length at most, so that the two arrows of a very short bar do not overlap.
    g.arrow = std::min(v ? r.right : r.bottom, g.length / 2);
    GetScrollRange(hwnd, SB_CTL, &g.min, &g.max);
    // On a short bar three arrows can exceed the length; the thumb then stays at the end of the
    // first arrow instead of moving backwards.
    int track = std::max(0, g.length - 3 * g.arrow);
    int span = g.max - g.min;
    g.thumb = g.arrow + (span > 0 ? (pos - g.min) * track / span : 0);
    return g;
}

int Along(HWND hwnd, POINT p) {
    return Vertical(hwnd) ? p.y : p.x;
}

// Answers the code for a point along the bar. The arrows are tested first, so they win where a
// short bar leaves no room for the thumb. With the thumb at 92 in a bar of 200 with arrows of 16:
// 10 is SB_LINEUP, 50 SB_PAGEUP, 92 to 107 the thumb, 108 SB_PAGEDOWN and 184 SB_LINEDOWN.
WPARAM PartAt(const Geometry& g, int at) {
    if (at < g.arrow) return SB_LINEUP;
    if (at >= g.length - g.arrow) return SB_LINEDOWN;
    if (at < g.thumb) return SB_PAGEUP;
    if (at >= g.thumb + g.arrow) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

// Tells the parent and returns once it has handled the message. By then the parent may have moved
// the thumb or destroyed this window, so callers set their state before calling. Without a parent
// nothing is sent.
void Send(HWND hwnd, WPARAM code, int pos) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code,
                MAKELONG(static_cast<WORD>(pos), HwndImage(hwnd)));
}

void Box(gdi::HDC hdc, RECT r) {
    gdi::HBRUSH face = gdi::CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    gdi::FillRect(hdc, r, face);
    gdi::DeleteObject(face);
    gdi::HBRUSH frame = gdi::CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    gdi::FrameRect(hdc, r, frame);
    gdi::DeleteObject(frame);
    gdi::HPEN light = gdi::CreatePen(gdi::PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    gdi::HPEN dark = gdi::CreatePen(gdi::PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, light);
    // LineTo leaves out its end point. The light line covers the left and top edges one pixel
    // inside the frame, and the dark one stops short of the bottom left corner, which stays light.
    gdi::MoveToEx(hdc, r.left + 1, r.bottom - 2, nullptr);
    gdi::LineTo(hdc, r.left + 1, r.top + 1);
    gdi::LineTo(hdc, r.right - 1, r.top + 1);
    gdi::SelectObject(hdc, dark);
    gdi::MoveToEx(hdc, r.right - 2, r.top + 2, nullptr);
    gdi::LineTo(hdc, r.right - 2, r.bottom - 2);
    gdi::LineTo(hdc, r.left + 1, r.bottom - 2);
    // The pens must be out of the device context before they are deleted.
    gdi::SelectObject(hdc, old);
    gdi::DeleteObject(light);
    gdi::DeleteObject(dark);
}

// An arrow box with a black triangle pointing up (or left) or down (or right).
void Arrow(gdi::HDC hdc, RECT r, bool vertical, bool forward) {
    Box(hdc, r);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A quarter of the shorter side, but at least 2 so that a tiny box still shows a triangle. In
    // a 16 x 16 box at the origin size is 4, and the down arrow has its tip at (8, 10) and its
    // base from (4, 6) to (12, 6).
    int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT pts[3];
    if (vertical) {
        int tip = forward ? cy + size / 2 : cy - size / 2;
        int base = forward ? tip - size : tip + size;
        pts[0] = POINT{cx, tip};
        pts[1] = POINT{cx - size, base};
        pts[2] = POINT{cx + size, base};
    } else {
        int tip = forward ? cx + size / 2 : cx - size / 2;
        int base = forward ? tip - size : tip + size;
        pts[0] = POINT{tip, cy};
        pts[1] = POINT{base, cy - size};
        pts[2] = POINT{base, cy + size};
    }
    // Polygon fills with the brush and outlines with the pen, so both are black. Stock objects are
    // not deleted, only deselected.
    gdi::HGDIOBJ old_brush = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::BLACK_BRUSH));
    gdi::HGDIOBJ old_pen = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::BLACK_PEN));
    gdi::Polygon(hdc, pts);
    gdi::SelectObject(hdc, old_pen);
    gdi::SelectObject(hdc, old_brush);
}

void Paint(HWND hwnd, gdi::HDC hdc, const BarState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    // A size box has no arrows, thumb or range; OnButtonDown ignores presses on it for the same
    // reason.
    if (GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(SBS_SIZEBOX)) {
        Box(hdc, client);
        return;
    }
    // During a drag the window's kept position stays as it was until the parent calls
    // SetScrollPos, so the thumb is drawn from track_pos.
    int pos = s.thumb ? s.track_pos : GetScrollPos(hwnd, SB_CTL);
    int min = 0, max = 0;
    GetScrollRange(hwnd, SB_CTL, &min, &max);
    DrawScrollBar(hdc, client, Vertical(hwnd), min, max, pos, IsWindowEnabled(hwnd),
                  ControlColour(hwnd, hdc, CTLCOLOR_SCROLLBAR));
}

void Redraw(HWND hwnd) {
    // No erase is asked for, since Paint covers the whole client area; UpdateWindow paints at once
    // so that the thumb keeps up with the mouse.
    InvalidateRect(hwnd, nullptr, kFalse);
    UpdateWindow(hwnd);
}

// The reverse of the thumb formula in Measure: from where the thumb should begin to a position.
// With arrows of 16, a track of 152 and the range 0 to 100, a start of 54 gives 38 * 100 / 152 =
// 25.
int PosFromThumb(HWND hwnd, const Geometry& g, int at) {
    // At least 1, because the next line divides by it.
    int track = std::max(1, g.length - 3 * g.arrow);
    int pos = g.min + (at - g.arrow) * (g.max - g.min) / track;
    (void)hwnd;
    // The mouse may be far beyond either end during a drag. std::clamp needs its lower bound
    // first, hence the ordering of min and max.
    return std::clamp(pos, std::min(g.min, g.max), std::max(g.min, g.max));
}

void OnButtonDown(HWND hwnd, BarState& s, POINT p) {
    if (GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(SBS_SIZEBOX)) return;
    if (GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(WS_TABSTOP)) SetFocus(hwnd);
    int pos = GetScrollPos(hwnd, SB_CTL);
    Geometry g = Measure(hwnd, pos);
    WPARAM part = PartAt(g, Along(hwnd, p));
    // With the capture, moves and the release arrive even when the mouse has left the bar, and
    // OnButtonUp knows the press as this bar's own. It is taken before the empty range check, so
    // such a press still ends with SB_ENDSCROLL.
    SetCapture(hwnd);
    s.mouse = p;
    if (part == SB_THUMBTRACK) {
        if (g.max <= g.min) return;
        s.thumb = true;
        // The distance from the thumb's start to the mouse, taken off again on each move so that
        // the thumb does not jump. A press at 95 on a thumb at 92 keeps 3.
        s.grab = Along(hwnd, p) - g.thumb;
        s.track_pos = pos;
        return;
    }
    s.held = part;
    Send(hwnd, part, 0);
    // The first scroll has been sent already; the longer first delay keeps a short click from
    // repeating.
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
}

void OnTimer(HWND hwnd, BarState& s) {
    if (s.held == kNoCode) {
        KillTimer(hwnd, kRepeatTimer);
        return;
    }
    // Measured anew on each tick, because the parent may have moved the thumb since the last one.
    Geometry g = Measure(hwnd, GetScrollPos(hwnd, SB_CTL));
    // A page press repeats only while the mouse is still on that side of the thumb.
    if (PartAt(g, Along(hwnd, s.mouse)) == s.held) Send(hwnd, s.held, 0);
    // Replaces the first delay of 400 ms by 50 ms. The timer runs on while the mouse is off the
    // held part, so repeating resumes when it comes back.
    SetTimer(hwnd, kRepeatTimer, kNextRepeat, nullptr);
}

void OnButtonUp(HWND hwnd, BarState& s) {
    if (GetCapture() != hwnd) return;
    ReleaseCapture();
    KillTimer(hwnd, kRepeatTimer);
    if (s.thumb) {
        // Cleared before sending, so that a repaint during the parent's SetScrollPos shows the
        // kept position and not the drag's.
        s.thumb = false;
        Send(hwnd, SB_THUMBPOSITION, s.track_pos);
    }
    s.held = kNoCode;
    Send(hwnd, SB_ENDSCROLL, 0);
    // Shows the kept position again; if the parent did not take over the dragged one, the thumb
    // goes back.
    Redraw(hwnd);
}

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) States().Make(hwnd);
    auto s = States().Find(hwnd);
    // Messages that come before WM_NCCREATE find no state and get the default handling.
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_NCDESTROY:
            States().Drop(hwnd);
            break;
        case WM_GETDLGCODE:
            // Keeps a dialog from using the arrow keys to move the focus.
            return DLGC_WANTARROWS;
        case WM_ERASEBKGND:
            // Claims the background as erased; Paint fills the whole area itself, which avoids
            // flicker.
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, [&](gdi::HDC hdc) { Paint(hwnd, hdc, *s); });
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click and must scroll like any
        // other.
        case WM_LBUTTONDBLCLK:
            OnButtonDown(hwnd, *s, MousePoint(lParam));
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() != hwnd) return 0;
            // Kept for held presses too: OnTimer compares this point with the held part.
            s->mouse = MousePoint(lParam);
            if (s->thumb) {
                Geometry g = Measure(hwnd, s->track_pos);
                int pos = PosFromThumb(hwnd, g, Along(hwnd, s->mouse) - s->grab);
                // Several pixels can map to one position; the parent hears only of a change.
                if (pos != s->track_pos) {
                    s->track_pos = pos;
                    Send(hwnd, SB_THUMBTRACK, pos);
                    // The parent may have destroyed the bar while handling the message.
                    if (IsWindow(hwnd)) Redraw(hwnd);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(hwnd, *s);
            return 0;
        case WM_CANCELMODE:
            OnButtonUp(hwnd, *s);
            return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer) OnTimer(hwnd, *s);
            return 0;
        case WM_KEYDOWN: {
            WPARAM code = kNoCode;
            switch (wParam) {
                case VK_LEFT:
                case VK_UP:
                    code = SB_LINEUP;
                    break;
                case VK_RIGHT:
                case VK_DOWN:
                    code = SB_LINEDOWN;
                    break;
                case VK_PRIOR:
                    code = SB_PAGEUP;
                    break;
                case VK_NEXT:
                    code = SB_PAGEDOWN;
                    break;
                case VK_HOME:
                    code = SB_TOP;
                    break;
                case VK_END:
                    code = SB_BOTTOM;
                    break;
                default:
                    break;
            }
            // Both key pairs work whatever the bar's direction: left and up are the same code, as
            // are right and down.
            if (code != kNoCode) Send(hwnd, code, 0);
            return 0;
        }
        case WM_KEYUP:
            if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN ||
                wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
                Send(hwnd, SB_ENDSCROLL, 0);
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Draws a bar from the values given, without asking a window. Its arrow and thumb arithmetic must
// stay the same as in Measure, or a press would hit another part than the one drawn.
void DrawScrollBar(gdi::HDC hdc, RECT r, bool vertical, int min, int max, int pos, bool enabled,
                   gdi::HBRUSH track) {
    int length = vertical ? Height(r) : Width(r);
    int arrow = std::min(vertical ? Width(r) : Height(r), length / 2);
    // Turns a stretch along the bar into a rectangle over its full thickness: for a vertical bar,
    // 0 to 16 is the top 16 rows.
    auto along = [&](int from, int to) {
        return vertical ? RECT{r.left, r.top + from, r.right, r.top + to}
                        : RECT{r.left + from, r.top, r.left + to, r.bottom};
    };
    int span = max - min;
    int thumb = arrow + (span > 0 ? (pos - min) * std::max(0, length - 3 * arrow) / span : 0);
    gdi::FillRect(hdc, along(arrow, length - arrow), track);
    gdi::HBRUSH frame = gdi::CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    gdi::FrameRect(hdc, r, frame);
    gdi::DeleteObject(frame);
    Arrow(hdc, along(0, arrow), vertical, false);
    Arrow(hdc, along(length - arrow, length), vertical, true);
    // Drawn last, over the track. An empty range or a disabled bar shows no thumb.
    if (span > 0 && enabled) Box(hdc, along(thumb, thumb + arrow));
}

WNDPROC ScrollBarWindowProc() {
    return &ScrollBarProc;
}

}  // namespace merok::user
