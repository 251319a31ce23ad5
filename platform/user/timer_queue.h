// What the queue asks of the timers (not part of the interface).
#pragma once

#include "platform/user/message_queue.h"

namespace merok::user {

// A WM_TIMER of the calling task that is due (a window filter takes only its timers); with
// remove, the timer's next period starts.
bool TakeTimerMessage(MSG* msg, HWND filter, bool remove);
// The tick at which the calling task's next timer is due; false when it has none.
bool NextTimerDue(DWORD* due);
void ResetTimers();

}  // namespace merok::user
