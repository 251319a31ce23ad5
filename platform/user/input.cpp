// The system input queue and the mouse and key messages made from it.
#include "platform/user/input.h"

#include <cstring>
#include <deque>

#include "platform/kernel/tick_count.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/hook_chain.h"
#include "platform/user/key_playback.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

// Holds injected input as raw events and turns them into window messages when a task takes them.
// The Inject functions append to one queue, and keys and buttons also change the async key state
// at once. TakeInputMessage walks that queue, or asks the journal-playback hook instead, and
// KeyMessage or MouseMessage picks the window and builds the message. The sync key state changes
// at that later point, so GetKeyState follows the messages taken and GetAsyncKeyState the injected
// events. TranslateMessage uses the sync state and the character kept from the last key-down
// taken, so it should run before another key is taken.
enum class EventKind { kKey, kMove, kButton };

struct RawEvent {
    EventKind kind = EventKind::kMove;
    UINT vk = 0;
    UINT scan = 0;
    bool extended = false;
    bool down = false;
    MouseButton button = MouseButton::kLeft;
    POINT pt;
    DWORD time = 0;
    int character = kLayoutCharacter;
};

// The last press taken that was not itself a double click. IsDoubleClick compares the next press
// with it.
struct LastClick {
    HWND hwnd;
    MouseButton button = MouseButton::kLeft;
    bool client = true;
    POINT pt;
    DWORD time = 0;
    bool valid = false;
};

// sync follows the messages taken and async the injected events. In both, 0x80 means down and 0x01
// is the toggle.
struct InputState {
    std::deque<RawEvent> events;
    BYTE sync[256] = {};
    BYTE async[256] = {};
    // Set to 1 by an injected press and cleared when GetAsyncKeyState reads it, so a press
    // released between two calls still shows.
    BYTE async_pressed[256] = {};
    LastClick last_click;
    UINT double_click_time = 500;
    bool journal_started = false;  // HC_GETNEXT has an event the queue has not taken yet
    // The last key-down taken: its scan code and the character it came with.
    UINT taken_scan = 0;
    int taken_character = kLayoutCharacter;
};

InputState& State() {
    static InputState s;
    return s;
}

constexpr UINT ButtonVk(MouseButton b) {
    return b == MouseButton::kLeft    ? VK_LBUTTON
           : b == MouseButton::kRight ? VK_RBUTTON
                                      : VK_MBUTTON;
}
// MouseMessage relies on the message order down, up, double click: it adds 1 for the release and 2
// for the double click.
constexpr UINT ButtonDownMessage(MouseButton b) {
    return b == MouseButton::kLeft    ? WM_LBUTTONDOWN
           : b == MouseButton::kRight ? WM_RBUTTONDOWN
                                      : WM_MBUTTONDOWN;
}

bool Down(const BYTE* state, UINT vk) {
    return state[vk & 0xFF] & 0x80;
}

void Press(BYTE* state, UINT vk, bool down) {
    BYTE& b = state[vk & 0xFF];
    // The toggle flips only when the key goes from up to down, so this test must come before 0x80
    // is set. From 0x00, press and release give 0x81, 0x01, then 0x80, 0x00; a repeated down
    // leaves the toggle alone.
    if (down && !(b & 0x80)) b ^= 0x01;
    b = static_cast<BYTE>(down ? (b | 0x80) : (b & ~0x80));
}

// A key and the generic shift key it stands for.
void PressKey(BYTE* state, UINT vk, bool down) {
    Press(state, vk, down);
}

bool InRange(UINT message, UINT first, UINT last) {
    // The range 0, 0 means no filter; otherwise both ends are included.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

WPARAM MouseKeyFlags(const BYTE* state) {
    WPARAM flags = 0;
    if (Down(state, VK_LBUTTON)) flags |= MK_LBUTTON;
    if (Down(state, VK_RBUTTON)) flags |= MK_RBUTTON;
    if (Down(state, VK_MBUTTON)) flags |= MK_MBUTTON;
    if (Down(state, VK_SHIFT)) flags |= MK_SHIFT;
    if (Down(state, VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// The event the journal-playback hook plays now, as a raw event.
bool JournalEvent(RawEvent* out) {
    EVENTMSG ev;
    // Asking does not move the hook on. The same event stays current until JournalSkip, which is
    // how a peek leaves it in place.
    CallHookChain(WH_JOURNALPLAYBACK, HC_GETNEXT, 0, reinterpret_cast<LPARAM>(&ev));
    State().journal_started = true;
    // The time is the moment of asking, not the event's own time field, so double clicks in
    // playback are measured by when the events are read.
    out->time = kernel::GetTickCount();
    switch (ev.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            out->kind = EventKind::kKey;
            out->vk = ev.paramL & 0xFF;
            // A paramL of 0x1E41 gives virtual key 0x41 and scan code 0x1E.
            out->scan = (ev.paramL >> 8) & 0xFF;
            out->extended = ev.paramH & 0x8000;
            out->down = ev.message == WM_KEYDOWN || ev.message == WM_SYSKEYDOWN;
            return true;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            // The cast to 16 signed bits keeps points left of or above the origin: 0xFFFF becomes
            // -1.
            out->pt =
                POINT{static_cast<std::int16_t>(ev.paramL), static_cast<std::int16_t>(ev.paramH)};
            if (ev.message == WM_MOUSEMOVE) {
                out->kind = EventKind::kMove;
            } else {
                out->kind = EventKind::kButton;
                UINT m = ev.message;
                out->button = (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP)   ? MouseButton::kLeft
                              : (m == WM_RBUTTONDOWN || m == WM_RBUTTONUP) ? MouseButton::kRight
                                                                           : MouseButton::kMiddle;
                out->down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
            }
            return true;
        default:
            return false;
    }
}

void JournalSkip() {
    State().journal_started = false;
    CallHookChain(WH_JOURNALPLAYBACK, HC_SKIP, 0, 0);
}

// The key message of a raw key event; false when no window takes keys.
bool KeyMessage(const RawEvent& e, MSG* msg) {
    InputState& s = State();
    HWND target = GetFocus();
    bool no_focus = !target;
    // Without a focus window the active window gets the key, in its WM_SYSKEY form.
    if (no_focus) target = GetActiveWindow();
    if (!target) return false;
    // The sync state must still be the one before this event, so callers apply PressKey after
    // this. A repeated key-down then finds the key already down.
    bool was_down = Down(s.sync, e.vk);
    // For the Alt key itself the press is not in the sync state yet, so e.down counts too; on its
    // release the sync state still shows it down.
    bool alt = e.vk == VK_MENU ? e.down || Down(s.sync, VK_MENU) : Down(s.sync, VK_MENU);
    bool ctrl = Down(s.sync, VK_CONTROL);
    // Ctrl held together with Alt makes the key an ordinary one, except for F10 or when no window
    // has the focus.
    bool system =
        no_focus || (alt && !ctrl) || e.vk == VK_F10 || (e.vk == VK_MENU && !e.down && !ctrl);
    msg->hwnd = target;
    msg->message =
        system ? (e.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (e.down ? WM_KEYDOWN : WM_KEYUP);
    msg->wParam = e.vk;
    // The repeat count is 1. Pressing a key with scan code 0x1E gives 0x001E0001; its release,
    // with the key down before, gives 0xC01E0001 in the low 32 bits.
    LPARAM lp = 1 | (static_cast<LPARAM>(e.scan & 0xFF) << 16);
    if (e.extended) lp |= kKeyExtended;
    if (alt && !ctrl) lp |= kKeyAltDown;
    if (was_down) lp |= kKeyWasDown;
    if (!e.down) lp |= kKeyReleased;
    msg->lParam = lp;
    msg->time = e.time;
    GetCursorPos(&msg->pt);
    return true;
}

// The window and hit-test code a mouse event goes to.
struct MouseTarget {
    HWND hwnd;
    LRESULT hit = HTNOWHERE;
};

// A capture window takes the event as client area without a hit test. A disabled window answers
// HTERROR without being asked; the desktop counts as no window. Otherwise WM_NCHITTEST is sent, on
// a peek as well as on a take.
MouseTarget FindMouseTarget(POINT pt) {
    if (HWND capture = GetCapture()) return MouseTarget{capture, HTCLIENT};
    HWND under = WindowUnderPoint(pt);
    if (!under || under == GetDesktopWindow()) return MouseTarget{};
    Window* w = Win(under);
    if (w->style & WS_DISABLED) return MouseTarget{under, HTERROR};
    LRESULT hit = SendMessage(under, WM_NCHITTEST, 0,
                              MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    return MouseTarget{under, hit};
}

bool IsDoubleClick(const RawEvent& e, HWND hwnd, bool client) {
    InputState& s = State();
    const LastClick& c = s.last_click;
    if (!c.valid || c.hwnd != hwnd || c.button != e.button || c.client != client) return false;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (e.time - c.time > s.double_click_time) return false;
    const FrameMetrics& m = Frame();
    // The metrics are full widths centred on the first click, so a width of 4 allows 2 pixels to
    // either side.
    return std::abs(e.pt.x - c.pt.x) <= m.cx_double_click / 2 &&
           std::abs(e.pt.y - c.pt.y) <= m.cy_double_click / 2;
}

// The mouse message of a raw event. With remove, the side effects happen: WM_SETCURSOR,
// activation by the mouse, the double-click memory; false when the event is eaten.
bool MouseMessage(const RawEvent& e, MSG* msg, bool remove, BYTE* state) {
    // state is the caller's copy of the sync state. A button change goes into that copy, and the
    // caller stores it only when the message is taken.
    InputState& s = State();
    MouseTarget t = FindMouseTarget(e.pt);
    if (!t.hwnd) return false;
    Window* w = Win(t.hwnd);
    if (!w) return false;

    UINT client_message = WM_MOUSEMOVE;
    if (e.kind == EventKind::kButton)
        client_message = ButtonDownMessage(e.button) + (e.down ? 0 : 1);
    bool client = t.hit == HTCLIENT;

    // A disabled window still gets WM_SETCURSOR with HTERROR, but no mouse message.
    if (remove && t.hit == HTERROR) {
        SendMessage(t.hwnd, WM_SETCURSOR, t.hwnd.value,
                    MAKELONG(static_cast<WORD>(t.hit), static_cast<WORD>(client_message)));
        return false;
    }
    // Only a press activates, and only without a capture and when the top-level window is not
    // active already. An answer of 0 counts as MA_ACTIVATE; MA_ACTIVATEANDEAT activates and drops
    // the press, and 4 drops it without activating.
    if (remove && e.kind == EventKind::kButton && e.down && !GetCapture()) {
        HWND top = TopLevelOf(t.hwnd);
        if (top && top != GetActiveWindow()) {
            LRESULT how =
                SendMessage(t.hwnd, WM_MOUSEACTIVATE, top.value,
                            MAKELONG(static_cast<WORD>(t.hit), static_cast<WORD>(client_message)));
            if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT || how == 0)
                ActivateWindowCore(top, true);
            if (how == MA_ACTIVATEANDEAT || how == 4) return false;
            // The window procedures run by these calls can destroy the target, so its handle is
            // looked up again before going on.
            if (!Win(t.hwnd)) return false;
        }
    }
    if (remove && !GetCapture()) {
        SendMessage(t.hwnd, WM_SETCURSOR, t.hwnd.value,
                    MAKELONG(static_cast<WORD>(t.hit), static_cast<WORD>(client_message)));
        // w is fetched afresh because the code below reads its class and client origin.
        if (!(w = Win(t.hwnd))) return false;
    }

    UINT message = client_message;
    if (e.kind == EventKind::kButton && e.down) {
        // In the client area a double click needs CS_DBLCLKS on the class; outside it, none is
        // needed.
        bool allowed = !client || (w->cls && (w->cls->wc.style & CS_DBLCLKS));
        if (allowed && IsDoubleClick(e, t.hwnd, client)) {
            message = ButtonDownMessage(e.button) + 2;
            // Forgetting the click makes a third quick press a plain one that starts a new pair. A
            // peek leaves the memory alone, so the later take comes to the same result.
            if (remove) s.last_click.valid = false;
        } else if (remove) {
            s.last_click = LastClick{t.hwnd, e.button, client, e.pt, e.time, true};
        }
    }
    // This must precede MouseKeyFlags, so that a press carries its own button's MK_ flag and a
    // release does not.
    if (e.kind == EventKind::kButton) Press(state, ButtonVk(e.button), e.down);

    msg->hwnd = t.hwnd;
    msg->time = e.time;
    msg->pt = e.pt;
    if (client) {
        // Client messages carry the point relative to the client origin: screen (110, 70) with the
        // origin at (100, 50) gives (10, 20). Under capture it can be negative, so receivers must
        // read the halves as signed.
        POINT o = ClientOrigin(w);
        msg->message = message;
        msg->wParam = MouseKeyFlags(state);
        msg->lParam = MAKELONG(static_cast<WORD>(e.pt.x - o.x), static_cast<WORD>(e.pt.y - o.y));
    } else {
        // The non-client messages keep the same order, so the distance from WM_MOUSEMOVE carries
        // over: WM_LBUTTONDOWN becomes WM_NCLBUTTONDOWN. These carry the hit code and the screen
        // point.
        msg->message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        msg->wParam = static_cast<WPARAM>(t.hit);
        msg->lParam = MAKELONG(static_cast<WORD>(e.pt.x), static_cast<WORD>(e.pt.y));
    }
    return true;
}

bool WindowMatches(HWND hwnd, HWND filter) {
    return !filter || hwnd == filter;
}

}  // namespace

void InjectKey(UINT vk, bool down, UINT scan, bool extended, int character) {
    InputState& s = State();
    vk &= 0xFF;
    // The scan code is filled in now because TakenKeyCharacter later matches on it. It stays 0 for
    // a key the layout has no code for.
    if (!scan) scan = MapVirtualKey(static_cast<std::uint16_t>(vk), 0);
    if (down) s.async_pressed[vk] = 1;
    PressKey(s.async, vk, down);
    RawEvent e;
    e.kind = EventKind::kKey;
    e.vk = vk;
    e.scan = scan;
    e.extended = extended;
    e.down = down;
    e.time = kernel::GetTickCount();
    e.character = character;
    s.events.push_back(e);
}

int TakenKeyCharacter(UINT scan, WORD* ch) {
    const InputState& s = State();
    // A different scan code means the message is not from the last key-down taken, so the layout
    // decides.
    if (s.taken_character == kLayoutCharacter || s.taken_scan != scan) return -1;
    if (s.taken_character == kNoCharacter) return 0;
    *ch = static_cast<WORD>(s.taken_character);
    return 1;
}

void InjectMouseMove(POINT screen) {
    InputState& s = State();
    MoveCursorTo(screen);
    RawEvent e;
    e.kind = EventKind::kMove;
    // The point is read back after the move, so the event holds the place the cursor really took.
    GetCursorPos(&e.pt);
    e.time = kernel::GetTickCount();
    // Moves waiting behind each other are one move to the last place.
    if (!s.events.empty() && s.events.back().kind == EventKind::kMove)
        s.events.back() = e;
    else
        s.events.push_back(e);
}

void InjectMouseButton(MouseButton button, bool down) {
    InputState& s = State();
    UINT vk = ButtonVk(button);
    if (down) s.async_pressed[vk] = 1;
    Press(s.async, vk, down);
    RawEvent e;
    e.kind = EventKind::kButton;
    e.button = button;
    e.down = down;
    // A button event keeps the cursor position of this moment. It also separates the moves around
    // it, so move, press, move stays three events and a drag keeps its starting point.
    GetCursorPos(&e.pt);
    e.time = kernel::GetTickCount();
    s.events.push_back(e);
}

UINT GetDoubleClickTime() {
    return State().double_click_time;
}

void SetDoubleClickTime(UINT ms) {
    // 0 restores the default of 500 ms.
    State().double_click_time = ms ? ms : 500;
}

bool InputPending() {
    // A playback hook counts as pending input even if TakeInputMessage then finds nothing that
    // passes its filter.
    if (HasHook(WH_JOURNALPLAYBACK)) return true;
    return !State().events.empty();
}

bool TakeInputMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    InputState& s = State();
    bool journal = HasHook(WH_JOURNALPLAYBACK);
    // i advances only past an event that stays queued; after a removal the next event has moved
    // into the same place. In playback i stays 0, as there is just the hook's current event.
    for (std::size_t i = 0; journal ? i < 1 : i < s.events.size();) {
        RawEvent e;
        if (journal) {
            if (!JournalEvent(&e)) {
                JournalSkip();
                // The hook may remove itself when told to skip, which ends the playback.
                if (!HasHook(WH_JOURNALPLAYBACK)) return false;
                continue;
            }
            // Played mouse events move the cursor too, even on a peek.
            if (e.kind != EventKind::kKey) MoveCursorTo(e.pt);
        } else {
            e = s.events[i];
        }
        auto consume = [&] {
            if (journal)
                JournalSkip();
            else
                s.events.erase(s.events.begin() + static_cast<std::ptrdiff_t>(i));
        };
        MSG m;
        bool made = false;
        if (e.kind == EventKind::kKey) {
            made = KeyMessage(e, &m);
            if (made && WindowMatches(m.hwnd, filter) && InRange(m.message, first, last)) {
                // The hook sees a key only once it has passed the filter, with HC_NOREMOVE telling
                // it that the key stays in the queue.
                if (HasHook(WH_KEYBOARD) &&
                    CallHookChain(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, m.wParam,
                                  m.lParam)) {
                    // The hook discards the key: it is gone from the input either way.
                    if (remove) {
                        // A discarded key still changes the sync state; otherwise a discarded
                        // release would leave the key looking held.
                        PressKey(s.sync, e.vk, e.down);
                        consume();
                        if (journal) return false;
                        continue;
                    }
                }
                if (remove) {
                    PressKey(s.sync, e.vk, e.down);
                    // Releases leave the remembered character alone; ToAscii asks for it when the
                    // key-down is translated.
                    if (e.down) {
                        s.taken_scan = e.scan;
                        s.taken_character = e.character;
                    }
                    consume();
                }
                *msg = m;
                return true;
            }
        } else {
            // MouseMessage works on a copy so that a peek, or an event the filter turns down,
            // leaves the sync state unchanged.
            BYTE state[256];
            std::memcpy(state, s.sync, sizeof state);
            made = MouseMessage(e, &m, remove, state);
            if (made && WindowMatches(m.hwnd, filter) && InRange(m.message, first, last)) {
                if (remove) {
                    std::memcpy(s.sync, state, sizeof state);
                    consume();
                }
                *msg = m;
                return true;
            }
            if (!made && remove) {
                // Eaten by activation, or over no window or a disabled one.
                if (e.kind == EventKind::kButton) Press(s.sync, ButtonVk(e.button), e.down);
                consume();
                if (journal) return false;
                continue;
            }
        }
        if (!made) {
            // A key with no window to take it is dropped.
            if (remove || !journal) {
                // The state change is kept although no message reports it, and this happens on a
                // peek of the queue as well.
                if (e.kind == EventKind::kKey) PressKey(s.sync, e.vk, e.down);
                consume();
                if (journal) return false;
                continue;
            }
        }
        if (journal) return false;
        // An event the filter rejects keeps its place, so a later one can be answered first: with
        // a move and then a key queued, a key filter takes the key and leaves the move.
        ++i;
    }
    return false;
}

std::int16_t GetKeyState(int vk) {
    BYTE b = State().sync[vk & 0xFF];
    // A key held with its toggle on, 0x81, gives 0x8001, which is negative as a signed value.
    return static_cast<std::int16_t>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

std::int16_t GetAsyncKeyState(int vk) {
    InputState& s = State();
    BYTE b = s.async[vk & 0xFF];
    int pressed = s.async_pressed[vk & 0xFF];
    s.async_pressed[vk & 0xFF] = 0;
    return static_cast<std::int16_t>(((b & 0x80) ? 0x8000 : 0) | pressed);
}

void GetKeyboardState(BYTE* state) {
    if (state) std::memcpy(state, State().sync, 256);
}

void SetKeyboardState(const BYTE* state) {
    // This replaces the toggles as well, and leaves the async state as it is.
    if (state) std::memcpy(State().sync, state, 256);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return kFalse;
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            WORD ch = 0;
            // The scan code must come from the same lParam bits KeyMessage wrote, since ToAscii
            // uses it to find the character the key came with.
            UINT scan = (static_cast<std::uint32_t>(msg->lParam) >> 16) & 0xFF;
            // The modifiers come from the sync state at the time of this call. A key that gives no
            // character posts nothing, yet the answer is still true.
            if (ToAscii(static_cast<UINT>(msg->wParam), scan, State().sync, &ch, 0) == 1)
                PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch,
                            msg->lParam);
            return kTrue;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return kTrue;
        default:
            return kFalse;
    }
}

void ResetInput() {
    // The double-click time is a setting rather than input, so it survives the reset that empties
    // the queue and clears both key states.
    UINT dbl = State().double_click_time;
    State() = InputState{};
    State().double_click_time = dbl;
}

}  // namespace merok::user
