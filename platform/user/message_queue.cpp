// The task queues, GetMessage, PeekMessage and WaitMessage.
#include "platform/user/message_queue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/kernel/task.h"
#include "platform/kernel/tick_count.h"
#include "platform/user/cursor.h"
#include "platform/user/hook_chain.h"
#include "platform/user/messages.h"
#include "platform/user/timer_queue.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

// One task's waiting work. Quit is a flag and not a queued message, so it can be held back until
// posted messages and input are gone; a second PostQuitMessage before it is taken just replaces
// the exit code.
struct TaskQueue {
    std::deque<MSG> posted;
    bool quit = false;
    int exit_code = 0;
};

// State shared by all threads, guarded by mu. The one condition variable serves every task, so a
// waiter must test its own task's queue after waking.
struct Queues {
    std::mutex mu;
    std::condition_variable posted;
    std::map<kernel::HTASK, TaskQueue> tasks;
    IdleHandler idle;
    EventSource* source = nullptr;
    std::thread::id source_thread;
};

Queues& All() {
    static Queues q;
    return q;
}

struct LastMessage {
    POINT pt;
    DWORD time = 0;
};
// Kept per thread, so GetMessagePos and GetMessageTime answer for the last message the calling
// thread fetched, a peeked one included.
thread_local LastMessage t_last;

// The event source, when the calling thread set it.
EventSource* OwnSource() {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    return q.source && q.source_thread == std::this_thread::get_id() ? q.source : nullptr;
}

void WakeSource() {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    // Wake runs with mu held, which keeps SetEventSource from swapping the source meanwhile. An
    // implementation must not call back into a function here that takes mu.
    if (q.source) q.source->Wake();
}

// Both bounds 0 match everything, so a range cannot ask for WM_NULL alone.
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Post(kernel::HTASK task, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // Time and mouse position are stamped at posting, so a message taken late still reports when
    // and where it was made.
    msg.time = kernel::GetTickCount();
    GetCursorPos(&msg.pt);
    Queues& q = All();
    {
        std::lock_guard lock(q.mu);
        q.tasks[task].posted.push_back(msg);
    }
    q.posted.notify_all();
    WakeSource();
    return true;
}

// Scans from the oldest message and takes the first match; those skipped by the filter keep their
// place and order.
bool TakePosted(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    auto found = q.tasks.find(kernel::GetCurrentTask());
    if (found == q.tasks.end()) return false;
    auto& posted = found->second.posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (filter && it->hwnd != filter) continue;
        if (!InRange(it->message, first, last)) continue;
        *msg = *it;
        if (remove) posted.erase(it);
        return true;
    }
    return false;
}

// A window filter holds WM_QUIT back, but the message range does not. Peeking without removal
// leaves the flag set, so the quit is found again.
bool TakeQuit(MSG* msg, HWND filter, bool remove) {
    if (filter) return false;
    Queues& q = All();
    std::lock_guard lock(q.mu);
    auto found = q.tasks.find(kernel::GetCurrentTask());
    if (found == q.tasks.end() || !found->second.quit) return false;
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(found->second.exit_code);
    if (remove) found->second.quit = false;
    return true;
}

bool Fetch(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    if (EventSource* source = OwnSource()) source->Poll(false);
    // The short-circuit order is the priority: each source is asked only when those before it had
    // nothing, so a timer never overtakes a post.
    bool found = TakePosted(msg, filter, first, last, remove) ||
                 TakeInputMessage(msg, filter, first, last, remove) ||
                 TakeQuit(msg, filter, remove) ||
                 (InRange(WM_PAINT, first, last) && TakePaintMessage(msg, filter)) ||
                 (InRange(WM_TIMER, first, last) && TakeTimerMessage(msg, filter, remove));
    if (!found) {
        if (EventSource* source = OwnSource()) source->Poll(true);
        return false;
    }
    // These two are generated on demand, so they get the time and mouse position of this moment.
    if (msg->message == WM_PAINT || msg->message == WM_TIMER) {
        msg->time = kernel::GetTickCount();
        GetCursorPos(&msg->pt);
    }
    t_last = LastMessage{msg->pt, msg->time};
    // The hook gets the caller's own MSG, so a change it makes is what the caller sees, and
    // GetMessage tests for WM_QUIT only afterwards.
    if (HasHook(WH_GETMESSAGE))
        CallHookChain(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE,
                      reinterpret_cast<LPARAM>(msg));
    return true;
}

bool HasPostedOrQuit() {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    auto found = q.tasks.find(kernel::GetCurrentTask());
    return found != q.tasks.end() && (!found->second.posted.empty() || found->second.quit);
}

bool TimerDue() {
    DWORD due = 0;
    // The signed difference survives the tick counter's wrap: due 0xFFFFFFF0 and now 0x00000010
    // give 32, so the timer is due.
    return NextTimerDue(&due) && static_cast<std::int32_t>(kernel::GetTickCount() - due) >= 0;
}

}  // namespace

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return Post(kernel::GetCurrentTask(), HWND{}, message, wParam, lParam) ? kTrue : kFalse;
    Window* w = Win(hwnd);
    if (!w) return kFalse;
    return Post(w->task, hwnd, message, wParam, lParam) ? kTrue : kFalse;
}

BOOL PostAppMessage(std::uint32_t task, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!task) return kFalse;
    return Post(task, HWND{}, message, wParam, lParam) ? kTrue : kFalse;
}

void PostQuitMessage(int exit_code) {
    Queues& q = All();
    {
        std::lock_guard lock(q.mu);
        TaskQueue& t = q.tasks[kernel::GetCurrentTask()];
        t.quit = true;
        t.exit_code = exit_code;
    }
    q.posted.notify_all();
    WakeSource();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return -1;
    if (hwnd && !Win(hwnd)) return -1;
    while (!Fetch(msg, hwnd, first, last, true)) {
        // The window may have gone while the loop fetched or waited; without this test the loop
        // would go on waiting for a window that no longer exists.
        if (hwnd && !Win(hwnd)) return -1;
        WaitMessage();
    }
    return msg->message == WM_QUIT ? kFalse : kTrue;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return kFalse;
    if (hwnd && !Win(hwnd)) return kFalse;
    return Fetch(msg, hwnd, first, last, remove & PM_REMOVE) ? kTrue : kFalse;
}

bool QueueHasWork() {
    return HasPostedOrQuit() || InputPending() || PaintPending() || TimerDue();
}

void WaitMessage() {
    if (QueueHasWork()) return;
    Queues& q = All();
    IdleHandler idle;
    {
        std::lock_guard lock(q.mu);
        // Copied so that the handler runs without the lock and can itself post messages or set
        // another handler.
        idle = q.idle;
    }
    if (idle) {
        idle();
        return;
    }
    if (EventSource* source = OwnSource()) {
        // The timeout is the time left to the next timer: due 1500 at tick 1200 gives 300 ms, and
        // an overdue timer gives 0. With no timer, or a clock that is not real, it stays -1, no
        // limit.
        DWORD due = 0;
        int timeout = -1;
        if (kernel::TicksAreReal() && NextTimerDue(&due))
            timeout =
                std::max<std::int32_t>(0, static_cast<std::int32_t>(due - kernel::GetTickCount()));
        // A post after this check wakes the source, so it is never missed.
        if (!HasPostedOrQuit()) source->Wait(timeout);
        return;
    }
    std::unique_lock lock(q.mu);
    kernel::HTASK task = kernel::GetCurrentTask();
    auto posted = [&] {
        auto found = q.tasks.find(task);
        return found != q.tasks.end() && (!found->second.posted.empty() || found->second.quit);
    };
    DWORD due = 0;
    // The timer query runs without mu. A post arriving in this gap is not lost, because both waits
    // test the predicate before they sleep.
    lock.unlock();
    bool timed = kernel::TicksAreReal() && NextTimerDue(&due);
    lock.lock();
    if (timed) {
        auto wait = static_cast<std::int32_t>(due - kernel::GetTickCount());
        // A timer already due skips the wait, and the caller's next fetch looks for it.
        if (wait > 0) q.posted.wait_for(lock, std::chrono::milliseconds(wait), posted);
    } else {
        q.posted.wait(lock, posted);
    }
}

DWORD GetMessagePos() {
    // x goes in the low word and y in the high word: (300, 200) gives 0x00C8012C. Each keeps only
    // its low 16 bits, so a negative coordinate must be read back as a signed word.
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(t_last.pt.x), static_cast<WORD>(t_last.pt.y)));
}

LONG GetMessageTime() {
    return static_cast<LONG>(t_last.time);
}

BOOL GetInputState() {
    return InputPending() ? kTrue : kFalse;
}

void SetIdleHandler(IdleHandler handler) {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    q.idle = std::move(handler);
}

void SetEventSource(EventSource* source) {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    q.source = source;
    // The calling thread becomes the source's owner: OwnSource answers null on any other, so call
    // this from the thread that will run the message loop.
    q.source_thread = std::this_thread::get_id();
}

void ForgetWindowMessages(HWND hwnd) {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    // Goes through every task's queue, not just the caller's. Messages posted without a window
    // stay.
    for (auto& [task, t] : q.tasks)
        std::erase_if(t.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

void ResetQueues() {
    Queues& q = All();
    std::lock_guard lock(q.mu);
    // Pending quits go with the queues. The idle handler and event source stay installed, and only
    // the calling thread's last-message record is cleared.
    q.tasks.clear();
    t_last = LastMessage{};
}

}  // namespace merok::user
