// Window scroll bars: ranges, positions, showing them, and a press on them.
#include "platform/user/scroll_bars.h"

#include <algorithm>

#include "platform/user/control_base.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/sys_colors.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

// Null for a dead window or a bar outside the three that have a state; SB_BOTH is refused too,
// since it names no single bar.
Window::ScrollState* StateOf(HWND hwnd, int bar) {
    Window* w = Win(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return nullptr;
    return &w->scroll[bar];
}

constexpr UINT kFirstRepeat = 400, kNextRepeat = 50;  // milliseconds a held press repeats after

// The repeat timer's messages are taken by the tracking loop itself.
void NoTimerProc(HWND, UINT, UINT, DWORD) {}

DWORD StyleOf(int bar) {
    return bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL;
}

// A scroll bar control draws in its own client area, while a window's bars belong to its frame and
// need a frame redraw.
void Redraw(HWND hwnd, int bar) {
    if (bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, kTrue);
    else
        RedrawWindow(hwnd, nullptr, HRGN{}, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window::ScrollState* s = StateOf(hwnd, bar);
    if (!s) return 0;
    int old = s->pos;
    // A range may run backwards, such as 100 to 0, and clamp needs its lower bound first.
    s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
    if (redraw && s->pos != old) Redraw(hwnd, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window::ScrollState* s = StateOf(hwnd, bar);
    return s ? s->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    Window::ScrollState* s = StateOf(hwnd, bar);
    if (!s) return;
    s->min = min;
    s->max = max;
    // The position is pulled into the new range: 50 becomes 10 when the range changes to 0 to 10.
    s->pos = std::clamp(s->pos, std::min(min, max), std::max(min, max));
    if (bar != SB_CTL) {
        ShowScrollBar(hwnd, bar, min != max);
        // Showing or hiding the bar changes the window's frame and can run its procedure, which
        // may destroy it.
        if (!Win(hwnd)) return;
    }
    if (redraw) Redraw(hwnd, bar);
}

void GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    Window::ScrollState* s = StateOf(hwnd, bar);
    if (min) *min = s ? s->min : 0;
    if (max) *max = s ? s->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = Win(hwnd);
    if (!w || bar == SB_CTL) {
        if (w) ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    DWORD style = bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL : StyleOf(bar);
    DWORD wanted = show ? (w->style | style) : (w->style & ~style);
    if (wanted == w->style) return;
    w->style = wanted;
    // SWP_FRAMECHANGED has the client area worked out again, as the bar takes its room from it or
    // gives it back.
    SetWindowPosCore(hwnd, HWND{}, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The position is a parameter, so tracking can draw a moving thumb without changing the stored
// position.
void DrawWindowScrollBar(gdi::HDC window_dc, HWND hwnd, int bar, int pos) {
    Window* w = Win(hwnd);
    if (!w || !(w->style & StyleOf(bar))) return;
    const FrameMetrics& m = Frame();
    RECT r = bar == SB_VERT ? RECT{w->client.right, w->client.top, w->client.right + m.cx_vscroll,
                                   w->client.bottom}
                            : RECT{w->client.left, w->client.bottom, w->client.right,
                                   w->client.bottom + m.cy_hscroll};
    const Window::ScrollState& s = w->scroll[bar];
    DrawScrollBar(window_dc, r, bar == SB_VERT, s.min, s.max, pos, IsWindowEnabled(hwnd),
                  SystemColourBrush(COLOR_SCROLLBAR));
}

void TrackWindowScrollBar(HWND hwnd, LRESULT hit, POINT screen) {
    Window* w = Win(hwnd);
    if (!w) return;
    bool vertical = hit == HTVSCROLL;
    int bar = vertical ? SB_VERT : SB_HORZ;
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    const FrameMetrics& m = Frame();
    // Along the bar: the client's extent in that direction, arrows at both ends, the thumb as
    // long as an arrow.
    int start = vertical ? w->client.top : w->client.left;
    int length = vertical ? Height(w->client) : Width(w->client);
    int arrow = vertical ? m.cy_hscroll : m.cx_vscroll;
    // The distance the thumb can travel: a bar of 160 with arrows of 16 leaves 160 - 48 = 112,
    // after both arrows and the thumb itself.
    int track = std::max(length - 3 * arrow, 0);
    // A copy, so the range used for the arithmetic stays the same even if the window changes it
    // while being tracked.
    const Window::ScrollState s = w->scroll[bar];
    int span = std::max(s.max - s.min, 1);
    auto along = [&](POINT p) {
        POINT origin = WindowOrigin(Win(hwnd));
        return (vertical ? p.y - origin.y : p.x - origin.x) - start;
    };
    // Reads the position afresh each time, because the window may move the thumb between repeats.
    // With arrows of 16, a track of 112, range 0 to 100 and position 50, the thumb starts at 16 +
    // 50 * 112 / 100 = 72, so 40 is a page up, 80 the thumb and 88 a page down.
    auto part_at = [&](int at) {
        int thumb = arrow + (GetScrollPos(hwnd, bar) - s.min) * track / span;
        return at < arrow             ? SB_LINEUP
               : at >= length - arrow ? SB_LINEDOWN
               : at < thumb           ? SB_PAGEUP
               : at >= thumb + arrow  ? SB_PAGEDOWN
                                      : SB_THUMBTRACK;
    };
    int at = along(screen);
    WPARAM code = part_at(at);
    if (code == SB_THUMBTRACK && s.max <= s.min) return;
    // How far into the thumb the press fell, 8 for a press at 80 above; taking it off later keeps
    // the thumb from jumping to the mouse.
    int grab = at - (arrow + (s.pos - s.min) * track / span);
    int track_pos = s.pos;
    UINT repeat = 0;
    if (code != SB_THUMBTRACK) {
        SendMessage(hwnd, message, code, 0);
        repeat = SetTimer(HWND{}, 0, kFirstRepeat, &NoTimerProc);
    }
    // The loop lasts while the button is down; the capture ends with it, also when a
    // procedure throws out of it.
    SetCapture(hwnd);
    struct Scope {
        HWND hwnd;
        UINT repeat;
        ~Scope() {
            if (repeat) KillTimer(HWND{}, repeat);
            if (GetCapture() == hwnd) ReleaseCapture();
        }
    } scope{hwnd, repeat};
    POINT mouse = screen;
    MSG msg;
    // Handlers run inside this loop, so each turn checks that the window still exists and still
    // has the capture.
    while (Win(hwnd) && GetCapture() == hwnd && GetMessage(&msg, HWND{}, 0, 0)) {
        if (CallMsgFilter(&msg, MSGF_SCROLLBAR)) continue;
        if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == repeat && repeat) {
            // A held arrow or page press repeats while the mouse stays on its part.
            KillTimer(HWND{}, repeat);
            // Both copies must change together, since the destructor kills the timer named in
            // scope.
            scope.repeat = repeat = SetTimer(HWND{}, 0, kNextRepeat, &NoTimerProc);
            // The part is worked out again, so paging stops once the thumb has reached the mouse.
            if (part_at(along(mouse)) == code) SendMessage(hwnd, message, code, 0);
            continue;
        }
        if (msg.message == WM_MOUSEMOVE) {
            mouse = msg.pt;
            if (code != SB_THUMBTRACK) continue;
            // Continuing the example, a mouse at 108 gives 108 - 8 - 16 = 84, and 84 * 100 / 112 =
            // 75. The clamp holds the thumb at the ends when the mouse goes beyond them.
            int pos = s.min + std::clamp(along(mouse) - grab - arrow, 0, track) * (s.max - s.min) /
                                  std::max(track, 1);
            if (pos != track_pos) {
                track_pos = pos;
                // The thumb follows the mouse until the window sets the position.
                HDC hdc = AcquireDC(hwnd, true, nullptr);
                DrawWindowScrollBar(hdc, hwnd, bar, pos);
                ReleaseAcquiredDC(hdc);
                SendMessage(hwnd, message, SB_THUMBTRACK, MAKELONG(static_cast<WORD>(pos), 0));
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP) break;
        // Other mouse messages are dropped while tracking; everything else, such as painting and
        // other timers, is still dispatched.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (!Win(hwnd)) return;
    if (code == SB_THUMBTRACK) {
        // Sent however the loop ended, also when the capture was lost, with the last position
        // tracked.
        SendMessage(hwnd, message, SB_THUMBPOSITION, MAKELONG(static_cast<WORD>(track_pos), 0));
        if (Win(hwnd)) Redraw(hwnd, bar);  // the thumb where the window put it
    }
    // The window may have been destroyed while handling the message before, so it is looked up
    // once more.
    if (Win(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, 0);
}

}  // namespace merok::user
