// Focus, activation and mouse capture.
//
// The active window is a top-level window; the focus is the active window or one of its
// descendants. Activation sends WM_NCACTIVATE and WM_ACTIVATE (wParam WA_*, lParam: the other
// window's 16-bit image and, in the high word, whether this window is minimised) to the window
// losing it and then the one gaining it, WM_ACTIVATEAPP to the top-level windows of both tasks
// when the task changes; the default window procedure gives a window being activated the
// focus. WM_KILLFOCUS and WM_SETFOCUS carry the other window in wParam.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

// Answers the window that had the focus; 0 when a CBT hook refuses or the window is stale.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// A top-level window only; answers the window that was active.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();

// While set, mouse input goes to this window wherever the mouse is.
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();

}  // namespace merok::user
