// Calling window procedures: SendMessage (a direct, re-entrant call), DispatchMessage,
// CallWindowProc and the default window procedure.
#pragma once

#include "platform/user/message_queue.h"
#include "platform/user/user_types.h"

namespace merok::user {

// Calls the window's procedure at once and answers its answer; 0 for a stale window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the procedure of the message's window (WM_TIMER with a timer procedure: that one).
LRESULT DispatchMessage(const MSG* msg);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The same with a procedure's 32-bit image (from GWL_WNDPROC or saved window bytes).
LRESULT CallWindowProc(LONG proc_image, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// True while the calling code runs inside a message sent from another task.
BOOL InSendMessage();

// What the system does with a message the window procedure leaves to it.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace merok::user
