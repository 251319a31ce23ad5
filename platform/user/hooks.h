// Hooks: chains of procedures per kind and per task (a task 0 hook sees every task), newest
// first. Each procedure decides whether to call the next one with CallNextHookEx.
//
// WH_CBT: before a window is created (HCBT_CREATEWND, the create record writable), destroyed,
// activated, focused, minimised or maximised; a nonzero answer refuses. WH_MSGFILTER: messages
// of the dialog, menu and scroll-bar loops (MSGF_*), before they are dispatched; nonzero
// swallows. WH_KEYBOARD: each key message taken from the input; nonzero discards it.
// WH_GETMESSAGE: each message GetMessage or PeekMessage is about to answer (changeable).
// WH_JOURNALPLAYBACK: while installed, input comes from the hook instead of the mouse and
// keyboard (HC_GETNEXT asks for the current event, HC_SKIP moves on).
#pragma once

#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace merok::user {

inline constexpr int WH_MSGFILTER = -1, WH_JOURNALRECORD = 0, WH_JOURNALPLAYBACK = 1,
                     WH_KEYBOARD = 2, WH_GETMESSAGE = 3, WH_CALLWNDPROC = 4, WH_CBT = 5,
                     WH_SYSMSGFILTER = 6, WH_MOUSE = 7, WH_HARDWARE = 8, WH_DEBUG = 9;

// Hook codes.
inline constexpr int HC_ACTION = 0, HC_GETNEXT = 1, HC_SKIP = 2, HC_NOREMOVE = 3, HC_SYSMODALON = 4,
                     HC_SYSMODALOFF = 5;
inline constexpr int HCBT_MOVESIZE = 0, HCBT_MINMAX = 1, HCBT_QS = 2, HCBT_CREATEWND = 3,
                     HCBT_DESTROYWND = 4, HCBT_ACTIVATE = 5, HCBT_CLICKSKIPPED = 6,
                     HCBT_KEYSKIPPED = 7, HCBT_SYSCOMMAND = 8, HCBT_SETFOCUS = 9;
// WH_MSGFILTER codes: which loop is running.
inline constexpr int MSGF_DIALOGBOX = 0, MSGF_MENU = 2, MSGF_MOVE = 3, MSGF_SIZE = 4,
                     MSGF_SCROLLBAR = 5, MSGF_NEXTWINDOW = 6;

// A journal event: a key (paramL: the virtual key in the low byte, the scan code in the high;
// paramH: the repeat count) or a mouse event (paramL, paramH: the screen point).
struct EVENTMSG {
    std::uint16_t message = 0;
    std::uint16_t paramL = 0;
    std::uint16_t paramH = 0;
    std::uint32_t time = 0;
};

using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
// A hook: a handle of the hook kind from the one handle table; 0 = none.
using HHOOK = std::uint32_t;

// HCBT_CREATEWND: lParam points to this record; the hook may change the create record.
struct CBT_CREATEWND {
    CREATESTRUCT* lpcs = nullptr;
    HWND hwndInsertAfter;
};
// HCBT_ACTIVATE: lParam points to this record.
struct CBTACTIVATESTRUCT {
    BOOL fMouse = kFalse;
    HWND hWndActive;
};

// task 0: every task. Answers 0 for an unknown kind or no procedure.
HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE instance, std::uint32_t task);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// What plays a journal-playback hook's events in place of the window system's input (tests of
// the key texts install one).
class KeyPlayer {
public:
    virtual ~KeyPlayer() = default;
    // Answers the hook handle, 0 when refused.
    virtual HHOOK Install(HOOKPROC proc, HINSTANCE instance) = 0;
    virtual void Remove(HHOOK hook) = 0;
};
// Installs the player (nullptr: none; journal playback feeds the window system's input).
void SetKeyPlayer(KeyPlayer* player);

// The WH_MSGFILTER chain for a message of a modal loop; true when a hook swallowed it.
BOOL CallMsgFilter(MSG* msg, int code);

}  // namespace merok::user
