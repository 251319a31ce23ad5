// Calling window procedures.
#include "platform/user/dispatch.h"

#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/timers.h"
#include "platform/user/window_store.h"

namespace merok::user {
namespace {

// How deep the calling code is inside messages sent from another task.
thread_local int t_foreign_sends = 0;

class ForeignSend {
public:
    explicit ForeignSend(bool foreign) : foreign_(foreign) {
        if (foreign_) ++t_foreign_sends;
    }
    ~ForeignSend() {
        if (foreign_) --t_foreign_sends;
    }
    ForeignSend(const ForeignSend&) = delete;
    ForeignSend& operator=(const ForeignSend&) = delete;

private:
    bool foreign_;
};

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CallDepth depth;
    Window* w = Win(hwnd);
    if (!w || !w->proc) return 0;
    ForeignSend foreign(w->task != 0 && w->task != kernel::GetCurrentTask());
    return w->proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    CallDepth depth;
    return proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProc(LONG proc_image, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProc(WndProcFromImage(proc_image), hwnd, message, wParam, lParam);
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // Only procedures of live timers are called: a posted copy of a killed timer's message
        // must not reach a procedure that may be gone.
        if (!IsTimerProc(msg->hwnd, static_cast<UINT>(msg->wParam), proc)) return 0;
        CallDepth depth;
        proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() {
    return t_foreign_sends > 0 ? kTrue : kFalse;
}

}  // namespace merok::user
