// Scroll bars of a window (WS_HSCROLL, WS_VSCROLL: in its frame) and the state a scroll-bar
// control keeps (SB_CTL): a range and a position, 0 to 100 and 0 at first. Clicking a window's
// scroll bar sends WM_HSCROLL or WM_VSCROLL (wParam the SB_* code, lParam the position in the
// low word, for SB_THUMBPOSITION) and SB_ENDSCROLL when the button is released.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
inline constexpr WPARAM SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1,
                        SB_PAGEUP = 2, SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3,
                        SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
                        SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;

// Answers the old position; the position is kept within the range.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
// An empty range (min equal to max) hides a window's scroll bar, another shows it.
void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, int* min, int* max);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);

// The default procedure's part: a press on a window's scroll bar (hit HTHSCROLL or
// HTVSCROLL, screen point).
void TrackWindowScrollBar(HWND hwnd, LRESULT hit, POINT screen);

}  // namespace merok::user
