// Timers: WM_TIMER for a window, or a call of a timer procedure, every `elapse` milliseconds of
// the tick clock (platform/kernel/tick_count.h; tests step it). A due timer gives one WM_TIMER
// when nothing else is waiting in the queue, however long it has been due; the next period
// starts when the message is taken.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT id, DWORD time);

// With a window: answers id (nonzero), and setting an id again restarts it. Without a window:
// answers a new id for the procedure. 0 when refused (no window and no procedure).
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Whether a timer of that window and id still calls the procedure.
bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc);

}  // namespace merok::user
