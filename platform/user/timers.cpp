// Timers on the tick clock.
#include "platform/user/timers.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/tick_count.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/timer_queue.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

struct Timer {
    HWND hwnd;
    UINT id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    // The window's own task for a window timer, the calling task for one without. TakeTimerMessage
    // and NextTimerDue skip the timers of other tasks.
    kernel::HTASK task = 0;
    DWORD due = 0;  // tick of the next WM_TIMER
};

struct Timers {
    std::vector<Timer> list;
    // Id for the next timer without a window. It steps over 0 when it wraps, because SetTimer
    // answers 0 for a refusal.
    UINT next_id = 1;
};

Timers& All() {
    static Timers t;
    return t;
}

// Whether tick a has reached b, on a clock that wraps at 32 bits.
bool Reached(DWORD now, DWORD due) {
    // The unsigned difference wraps with the clock: due 0xFFFFFFF0 and now 0x00000005 give 21, so
    // the tick is reached. The sign is right while the two ticks are less than 2^31 apart.
    return static_cast<std::int32_t>(now - due) >= 0;
}

}  // namespace

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
    Timers& t = All();
    Window* w = Win(hwnd);
    if (hwnd && !w) return 0;
    if (!hwnd && !proc) return 0;
    // A period of 0 would leave the timer due again in the very tick it was taken.
    elapse = std::max(elapse, 1u);
    DWORD now = kernel::GetTickCount();
    if (hwnd) {
        auto it = std::find_if(t.list.begin(), t.list.end(),
                               [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
        if (it != t.list.end()) {
            it->elapse = elapse;
            it->proc = proc;
            it->due = now + elapse;
            return id ? id : 1;
        }
        t.list.push_back(Timer{hwnd, id, elapse, proc, w->task, now + elapse});
        return id ? id : 1;
    }
    UINT new_id = t.next_id++;
    if (t.next_id == 0) t.next_id = 1;
    t.list.push_back(Timer{HWND{}, new_id, elapse, proc, kernel::GetCurrentTask(), now + elapse});
    return new_id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    Timers& t = All();
    auto n = std::erase_if(t.list, [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
    return n ? kTrue : kFalse;
}

bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc) {
    const Timers& t = All();
    return std::any_of(t.list.begin(), t.list.end(), [&](const Timer& x) {
        return x.hwnd == hwnd && x.id == id && x.proc == proc;
    });
}

void ForgetWindowTimers(HWND hwnd) {
    std::erase_if(All().list, [&](const Timer& x) { return x.hwnd == hwnd; });
}

void ResetTimers() {
    All() = Timers{};
}

bool TakeTimerMessage(MSG* msg, HWND filter, bool remove) {
    Timers& t = All();
    DWORD now = kernel::GetTickCount();
    kernel::HTASK task = kernel::GetCurrentTask();
    for (Timer& x : t.list) {
        if (x.task != task || !Reached(now, x.due)) continue;
        if (filter && x.hwnd != filter) continue;
        msg->hwnd = x.hwnd;
        msg->message = WM_TIMER;
        msg->wParam = x.id;
        msg->lParam = reinterpret_cast<LPARAM>(x.proc);
        // Counted from now, not from the old due tick, so missed periods collapse: period 100, due
        // at 200, taken at 550 gives one message and a next due tick of 650.
        if (remove) x.due = now + x.elapse;
        return true;
    }
    return false;
}

bool NextTimerDue(DWORD* due) {
    const Timers& t = All();
    kernel::HTASK task = kernel::GetCurrentTask();
    bool any = false;
    DWORD now = kernel::GetTickCount();
    for (const Timer& x : t.list) {
        if (x.task != task) continue;
        // Signed distances from now keep the order right across a clock wrap, and overdue timers
        // come out negative: at 1000, a due tick of 990 (-10) beats 1050 (50). *due is read only
        // after an earlier timer has filled it.
        if (!any || static_cast<std::int32_t>(x.due - now) < static_cast<std::int32_t>(*due - now))
            *due = x.due;
        any = true;
    }
    return any;
}

}  // namespace merok::user
