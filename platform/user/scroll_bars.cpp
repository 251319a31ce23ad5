// Window scroll bars: ranges, positions, showing them, and a press on them.
#include "platform/user/scroll_bars.h"

#include <algorithm>

#include "platform/user/dispatch.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

Window::ScrollState* StateOf(HWND hwnd, int bar) {
    Window* w = Win(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_CTL) return nullptr;
    return &w->scroll[bar];
}

DWORD StyleOf(int bar) {
    return bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL;
}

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
    s->pos = std::clamp(s->pos, std::min(min, max), std::max(min, max));
    if (bar != SB_CTL) {
        ShowScrollBar(hwnd, bar, min != max);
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
    SetWindowPosCore(hwnd, HWND{}, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TrackWindowScrollBar(HWND hwnd, LRESULT hit, POINT screen) {
    Window* w = Win(hwnd);
    if (!w) return;
    bool vertical = hit == HTVSCROLL;
    int bar = vertical ? SB_VERT : SB_HORZ;
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    const FrameMetrics& m = Frame();
    POINT origin = WindowOrigin(w);
    // Along the bar: the client's extent in that direction, arrows at both ends.
    int start = vertical ? w->client.top : w->client.left;
    int length = vertical ? Height(w->client) : Width(w->client);
    int at = (vertical ? screen.y - origin.y : screen.x - origin.x) - start;
    int arrow = vertical ? m.cy_hscroll : m.cx_vscroll;
    const Window::ScrollState& s = w->scroll[bar];
    int track = std::max(length - 2 * arrow - arrow, 0);  // the thumb is as long as an arrow
    int span = std::max(s.max - s.min, 1);
    int thumb = arrow + (s.pos - s.min) * track / span;
    WPARAM code = at < arrow             ? SB_LINEUP
                  : at >= length - arrow ? SB_LINEDOWN
                  : at < thumb           ? SB_PAGEUP
                  : at >= thumb + arrow  ? SB_PAGEDOWN
                                         : SB_THUMBPOSITION;
    LPARAM pos = code == SB_THUMBPOSITION ? MAKELONG(static_cast<WORD>(s.pos), 0) : 0;
    SendMessage(hwnd, message, code, pos);
    if (Win(hwnd)) SendMessage(hwnd, message, SB_ENDSCROLL, 0);
}

}  // namespace merok::user
