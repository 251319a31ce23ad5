// The message queues: one per task, holding posted messages; input comes from the system's
// input queue, WM_PAINT and WM_TIMER are made when nothing else is waiting.
//
// GetMessage and PeekMessage take, in this order: a posted message, an input message (through
// the journal-playback hook when one is installed), WM_QUIT after PostQuitMessage, WM_PAINT for
// a window with an update region, WM_TIMER for a timer that is due. A window filter takes only
// that window's messages; a range filter (both 0: all) only messages in it. The WH_GETMESSAGE
// hook sees each message before it is answered.
#pragma once

#include <functional>

#include "platform/user/user_types.h"

namespace merok::user {

struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

inline constexpr UINT PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002;

// Puts a message in the queue of the window's task (0: the calling task's queue, with no
// window); false for a stale window.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Puts a message without a window in a task's queue.
BOOL PostAppMessage(std::uint32_t task, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the exit code comes once nothing else is posted or input.
void PostQuitMessage(int exit_code);

// Waits for a message; answers false for WM_QUIT (-1 for a stale window filter).
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Returns when a message (posted, input, paint, timer) is there for the calling task.
void WaitMessage();

// The screen position of the mouse (two 16-bit halves) and the time of the last message taken.
DWORD GetMessagePos();
LONG GetMessageTime();
// Whether mouse or key input is waiting.
BOOL GetInputState();

// Called by WaitMessage when nothing is there; the headless desktop injects its scripted input
// here (or stops a loop that would wait for ever). Empty: WaitMessage blocks until another
// thread posts, or the next timer of a real clock is due.
using IdleHandler = std::function<void()>;
void SetIdleHandler(IdleHandler handler);

// A display that gives input and shows the screen (the presenter). Poll takes the events it
// has into the input queue without waiting, and with `present` also shows what has changed;
// GetMessage and PeekMessage poll before they look at the queue, and present when they find
// nothing. Wait blocks until the display has events, Wake is called, or timeout_ms passes (-1:
// no limit); WaitMessage waits there (when no idle handler is set) up to the next timer of a
// real clock, and every post wakes it. Poll and Wait come only from the thread that set the
// source; one source at a time (null: none).
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual void Poll(bool present) = 0;
    virtual void Wait(int timeout_ms) = 0;
    virtual void Wake() = 0;
};
void SetEventSource(EventSource* source);

}  // namespace merok::user
