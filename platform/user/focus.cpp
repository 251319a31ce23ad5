// Focus, activation and capture.
#include "platform/user/focus.h"

#include <algorithm>

#include "platform/user/dispatch.h"
#include "platform/user/hooks.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

// Keeps one shared record of the focus, active and capture windows, and moves those roles between
// windows by CBT hook calls and messages. SetFocus and ActivateWindowCore lean on each other:
// focusing inside an inactive top-level window activates it first, and activation ends by settling
// the focus. Hooks and message handlers run arbitrary code that may destroy windows or move the
// roles again, so handles are looked up afresh after such calls.
struct InputOwners {
    HWND focus;
    HWND active;
    HWND capture;
};

InputOwners& Owners() {
    static InputOwners o;
    return o;
}

bool IsSelfOrChild(HWND ancestor, HWND hwnd) {
    // The null test comes first so that an absent focus or capture never matches, even for a null
    // ancestor.
    return hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd));
}

void SendActivateApp(kernel::HTASK task, BOOL active, kernel::HTASK other) {
    Window* d = Win(GetDesktopWindow());
    if (!d || !task) return;
    // Iterates over a copy because a WM_ACTIVATEAPP handler can create or destroy top-level
    // windows; each handle is then looked up just before its send.
    std::vector<HWND> tops = d->children;
    for (HWND top : tops)
        if (Window* w = Win(top); w && w->task == task)
            SendMessage(top, WM_ACTIVATEAPP, active, static_cast<LPARAM>(other));
}

}  // namespace

HWND GetFocus() {
    InputOwners& o = Owners();
    // A handle whose window is gone is cleared on reading, so callers get a live window or null.
    if (!Win(o.focus)) o.focus = HWND{};
    return o.focus;
}

HWND GetActiveWindow() {
    InputOwners& o = Owners();
    if (!Win(o.active)) o.active = HWND{};
    return o.active;
}

HWND GetCapture() {
    InputOwners& o = Owners();
    if (!Win(o.capture)) o.capture = HWND{};
    return o.capture;
}

HWND SetCapture(HWND hwnd) {
    HWND old = GetCapture();
    // A stale handle leaves the present capture in place.
    if (Win(hwnd)) Owners().capture = hwnd;
    return old;
}

void ReleaseCapture() {
    Owners().capture = HWND{};
}

HWND SetFocus(HWND hwnd) {
    CallDepth depth;
    InputOwners& o = Owners();
    HWND old = GetFocus();
    if (hwnd && !Win(hwnd)) return HWND{};
    if (hwnd == old) return old;
    // The hook is asked before anything changes, so a nonzero answer leaves focus and activation
    // as they were.
    if (CallCbtHook(HCBT_SETFOCUS, hwnd.value, static_cast<LPARAM>(old.value))) return HWND{};
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        if (top && top != GetActiveWindow()) {
            ActivateWindowCore(top, false);
            if (!Win(hwnd)) return HWND{};
            // Activation may already have focused this window, typically when it is itself the
            // top-level one; going on would repeat the messages.
            if (GetFocus() == hwnd) return old;
            // If a child is wanted, activation may have focused its top-level window, and that
            // window must now get WM_KILLFOCUS.
            old = GetFocus();
        }
    }
    if (old) SendMessage(old, WM_KILLFOCUS, hwnd.value, 0);
    if (hwnd && !Win(hwnd)) return old;
    // Stored between the two messages: the loser's handler still reads the old focus, the gainer's
    // already reads the new one.
    o.focus = hwnd;
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, old.value, 0);
    return old;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    Window* w = Win(hwnd);
    if (!w || !IsTopLevel(w)) return HWND{};
    ActivateWindowCore(hwnd, false);
    return old;
}

// A null handle deactivates without a successor. Stale or child windows, and the window already
// active, are ignored.
void ActivateWindowCore(HWND hwnd, bool by_mouse) {
    CallDepth depth;
    InputOwners& o = Owners();
    HWND old = GetActiveWindow();
    if (hwnd == old) return;
    Window* w = Win(hwnd);
    if (hwnd && (!w || !IsTopLevel(w))) return;
    if (hwnd) {
        CBTACTIVATESTRUCT cbt{by_mouse ? kTrue : kFalse, old};
        if (CallCbtHook(HCBT_ACTIVATE, hwnd.value, reinterpret_cast<LPARAM>(&cbt))) return;
        if (!Win(hwnd)) return;
    }
    // Both tasks are read before any message goes out, since the window pointers may not outlive
    // the handlers.
    kernel::HTASK old_task = 0, new_task = w ? w->task : 0;
    if (Window* ow = Win(old)) {
        old_task = ow->task;
        SendMessage(old, WM_NCACTIVATE, kFalse, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE,
                    MAKELONG(HwndImage(hwnd), static_cast<WORD>(IsIconic(old))));
    }
    if (hwnd && !Win(hwnd)) return;
    // Set before the focus is touched, so the SetFocus calls below find this window active and
    // don't activate it again.
    o.active = hwnd;
    if (Window* self = Win(hwnd))
        if (Window* owner = Win(self->owner)) owner->last_active_popup = hwnd;
    if (!hwnd) {
        if (GetFocus()) SetFocus(HWND{});
        if (old_task) SendActivateApp(old_task, kFalse, 0);
        return;
    }
    w = Win(hwnd);
    // SWP_NOACTIVATE keeps this raise from asking for another activation; the zero position and
    // size are ignored because of the other two flags.
    if (!IsFrontOfBand(w))
        SetWindowPosCore(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (old_task != new_task) {
        if (old_task) SendActivateApp(old_task, kFalse, new_task);
        SendActivateApp(new_task, kTrue, old_task);
    }
    // A handler may have activated another window meanwhile; that nested change stands, and this
    // one stops.
    if (!Win(hwnd) || o.active != hwnd) return;
    SendMessage(hwnd, WM_NCACTIVATE, kTrue, 0);
    SendMessage(hwnd, WM_ACTIVATE, by_mouse ? WA_CLICKACTIVE : WA_ACTIVE,
                MAKELONG(HwndImage(old), static_cast<WORD>(IsIconic(hwnd))));
    if (!Win(hwnd) || o.active != hwnd) return;
    // The focus stays in the window it was moved to; otherwise the window takes it (a
    // minimised window has none).
    if (IsIconic(hwnd)) {
        if (GetFocus()) SetFocus(HWND{});
    } else if (!IsSelfOrChild(hwnd, GetFocus())) {
        SetFocus(hwnd);
    }
}

void ActivateNextWindow(HWND leaving) {
    Window* d = Win(GetDesktopWindow());
    if (!d) return;
    auto usable = [&](HWND h) {
        Window* w = Win(h);
        return w && h != leaving && !w->destroying && (w->style & WS_VISIBLE) &&
               !(w->style & WS_DISABLED);
    };
    // The owner of a window going away takes the activation back first.
    HWND next;
    // For example, closing a dialog returns to its visible, enabled owner even if another window
    // comes earlier among the desktop's children.
    if (Window* l = WinAny(leaving); l && usable(l->owner)) next = l->owner;
    if (!next) {
        auto it = std::find_if(d->children.begin(), d->children.end(), usable);
        if (it != d->children.end()) next = *it;
    }
    // With no usable window left, next is null and this only deactivates.
    ActivateWindowCore(next, false);
}

void ReleaseInputFrom(HWND hwnd) {
    InputOwners& o = Owners();
    if (IsSelfOrChild(hwnd, GetFocus())) {
        Window* w = Win(hwnd);
        // A child passes the focus to its parent; a top-level window leaves it with nobody.
        HWND parent = w && (w->style & WS_CHILD) ? w->parent : HWND{};
        SetFocus(parent);
        // A CBT hook can refuse the move, so the focus is then cleared directly, without messages.
        // The activation below has the same fallback.
        if (IsSelfOrChild(hwnd, GetFocus())) o.focus = HWND{};
    }
    if (IsSelfOrChild(hwnd, GetCapture())) o.capture = HWND{};
    if (GetActiveWindow() == hwnd) {
        ActivateNextWindow(hwnd);
        if (GetActiveWindow() == hwnd) o.active = HWND{};
    }
}

void ResetFocus() {
    // Clears all three roles silently: no hook is asked and no window is told.
    Owners() = InputOwners{};
}

}  // namespace merok::user
