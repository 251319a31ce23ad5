// Input mode stacks: modes as handler tables on a stack, mouse dispatch with derived clicks
// and drag starts, key dispatch and key translation.
#include <cstdlib>
#include <cstring>

#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "qrlhost/modes.h"

namespace {

using merok::user::HWND;

// The mouse handler calls take events 0 to 10. QLMODEPROCESSMOUEVENT lets events through up to
// kSlots - 1 and skips the key events when it looks for handlers.
constexpr std::int16_t kMouseEvents = 11;  // slots 0 to 10
constexpr int kSlots = 13;

bool IsKeyEvent(std::int16_t event) {
    return event == kModeCharacter || event == kModeKey;
}

// The first list element is the top of the stack and the one mode that gets events; null when the
// stack is empty.
Mode* Current(ModeStack* stack) {
    return static_cast<Mode*>(UtilListFirst(stack->modes));
}

std::uint16_t KeyStateOfFlags(std::uint16_t flags) {
    std::uint16_t state = 0;
    if (flags & merok::user::MK_CONTROL) state |= kModeCtrl;
    if (flags & merok::user::MK_SHIFT) state |= kModeShift;
    return state;
}

std::int32_t Distance(std::int32_t a, std::int32_t b) {
    std::int64_t d = static_cast<std::int64_t>(a) - b;
    return static_cast<std::int32_t>(d < 0 ? -d : d);
}

// Where a handler's answer 1 records the event.
struct Record {
    // These are pointers so that the dispatcher can aim at the mode's last state or at the stack's
    // drag start without a second store routine.
    std::int16_t* event;
    std::int32_t* x;
    std::int32_t* y;
    std::uint16_t* key_state;
};

void Store(const Record& r, std::int16_t event, const ModePoint& p, std::uint16_t key_state) {
    *r.event = event;
    *r.x = p.x;
    *r.y = p.y;
    *r.key_state = key_state;
}

// The keys that come as key events; the others come as characters.
bool IsKeyEventKey(std::uint16_t vk) {
    // For a key not listed, such as A (65), QLMODETRANSLATEKEYEVENT answers kModeNoEvent on key
    // down, and its WM_CHAR brings the character.
    return vk == 3 || vk == 8 || vk == 9 || vk == 12 || vk == 13 || (vk >= 16 && vk <= 20) ||
           vk == 27 || (vk >= 32 && vk <= 47) || (vk >= 96 && vk <= 127) || vk == 144;
}

}  // namespace

extern "C" {

ModeStack* QLMODESTACKCREATE(HeapHandle heap, HWND window) {
    if (!heap) return nullptr;
    void* block = nullptr;
    if (QLALLOC(heap, sizeof(ModeStack), &block) != 0 || !block) return nullptr;
    auto* stack = static_cast<ModeStack*>(block);
    *stack = ModeStack{};
    stack->heap = heap;
    stack->window = window;
    stack->modes = UtilListNewInHeap(heap);
    // A stack without its list is of no use, so the block is given back and the caller gets null.
    if (!stack->modes) {
        QLFREE(stack);
        return nullptr;
    }
    return stack;
}

// Modes made for the stack should be destroyed before it, because QLMODEDESTROY reaches the list
// through mode->stack.
std::int16_t QLMODESTACKDESTROY(ModeStack* stack) {
    if (!stack) return -1;
    UtilListDestroy(stack->modes);
    QLFREE(stack);
    return 0;
}

std::int16_t QLMODESETWINDOW(ModeStack* stack, HWND window) {
    if (!stack) return -1;
    stack->window = window;
    return 0;
}

HWND QLMODEGETWINDOW(ModeStack* stack) {
    return stack ? stack->window : HWND{};
}

// The mode is tied to this stack and its heap but is not on the stack yet; it gets events after
// QLMODEPUSH.
Mode* QLMODECREATE(ModeStack* stack) {
    if (!stack) return nullptr;
    void* block = nullptr;
    if (QLALLOC(stack->heap, sizeof(Mode), &block) != 0 || !block) return nullptr;
    auto* mode = static_cast<Mode*>(block);
    std::memset(mode, 0, sizeof *mode);
    mode->stack = stack;
    // Zero would not do as "no event", since 0 is a valid mouse slot.
    mode->last_event = kModeNoEvent;
    return mode;
}

std::int16_t QLMODEDESTROY(Mode* mode) {
    if (!mode) return -1;
    // A mode still on its stack would be dispatched to after it is freed: it comes off first.
    if (mode->stack) UtilListRemove(mode->stack->modes, mode);
    QLFREE(mode);
    return 0;
}

// A null handler empties the slot, and the dispatcher then skips it.
std::int16_t QLMODESETMOUHANDLER(Mode* mode, std::int16_t event, ModeMouseHandler handler) {
    if (!mode || event < 0 || event >= kMouseEvents) return -1;
    mode->handlers[event].mouse = handler;
    return 0;
}

ModeMouseHandler QLMODEQUERYMOUHANDLER(Mode* mode, std::int16_t event) {
    if (!mode || event < 0 || event >= kMouseEvents) return nullptr;
    return mode->handlers[event].mouse;
}

std::int16_t QLMODESETKEYHANDLER(Mode* mode, std::int16_t event, ModeKeyHandler handler) {
    if (!mode || !IsKeyEvent(event)) return -1;
    mode->handlers[event].key = handler;
    return 0;
}

ModeKeyHandler QLMODEQUERYKEYHANDLER(Mode* mode, std::int16_t event) {
    if (!mode || !IsKeyEvent(event)) return nullptr;
    return mode->handlers[event].key;
}

std::int16_t QLMODESETUSERINFO(Mode* mode, std::uint32_t info) {
    if (!mode) return -1;
    // Handed to the mode's mouse and key handlers on each call.
    mode->user_info = info;
    return 0;
}

std::uint32_t QLMODEQUERYUSERINFO(Mode* mode) {
    return mode ? mode->user_info : 0;
}

// How far the pointer must go, in x or in y, before a pressed button becomes a drag. With 0 the
// first move is enough.
std::int16_t QLMODESETDRAGDISTANCE(ModeStack* stack, std::int32_t distance) {
    if (!stack) return -1;
    stack->drag_distance = distance;
    return 0;
}

std::int32_t QLMODEQUERYDRAGDISTANCE(ModeStack* stack) {
    return stack ? stack->drag_distance : 0;
}

// Reports the last button press, which is where a drag would start. Outputs passed as null are
// skipped.
std::int16_t QLMODEQUERYDRAGSTARTMOUSTATE(ModeStack* stack, std::int16_t* event, ModePoint* point,
                                          std::uint16_t* key_state) {
    if (!stack) return -1;
    if (event) *event = stack->drag_start_event;
    if (point) *point = ModePoint{stack->drag_start_x, stack->drag_start_y};
    if (key_state) *key_state = stack->drag_start_key_state;
    return 0;
}

// Tells the last mouse event for which a handler answered 1, button presses apart, which go to the
// stack's drag start. Before that the event is kModeNoEvent.
std::int16_t QLMODEQUERYLASTMOUSTATE(Mode* mode, std::int16_t* event, ModePoint* point,
                                     std::uint16_t* key_state) {
    if (!mode) return -1;
    if (event) *event = mode->last_event;
    if (point) *point = ModePoint{mode->last_x, mode->last_y};
    if (key_state) *key_state = mode->last_key_state;
    return 0;
}

ModeStack* QLMODEQUERYSTACK(Mode* mode) {
    return mode ? mode->stack : nullptr;
}

std::int16_t QLMODEPUSH(Mode* mode) {
    if (!mode || !mode->stack) return -1;
    // Position 0 is the top, so the mode gets the events from now on and those below it wait.
    return UtilListInsertAt(mode->stack->modes, 0, mode) == 0 ? 0 : -1;
}

std::int16_t QLMODEPOP(ModeStack* stack) {
    if (!stack) return -1;
    // Popping an empty stack succeeds. The mode is taken off but not freed, so it can be pushed
    // again.
    if (Mode* current = Current(stack)) UtilListRemove(stack->modes, current);
    return 0;
}

// Takes the mode off from any depth, not just from the top.
std::int16_t QLMODEREMOVE(Mode* mode) {
    if (!mode || !mode->stack) return -1;
    UtilListRemove(mode->stack->modes, mode);
    return 0;
}

std::int16_t QLMODEREMOVEALL(ModeStack* stack) {
    if (!stack) return -1;
    // The loop ends because each round takes the current top off the list.
    while (Mode* current = Current(stack)) {
        std::int16_t r = QLMODEREMOVE(current);
        if (r < 0) return r;
    }
    return 0;
}

std::int16_t QLMODEPEEK(ModeStack* stack, Mode** out) {
    if (!stack || !out) return -1;
    *out = Current(stack);
    return 0;
}

// Updates the button state first, then calls the top mode's handler for the event and after it the
// one for a derived click or drag start. Answers 0, or the first negative handler answer.
std::int16_t QLMODEPROCESSMOUEVENT(ModeStack* stack, std::int16_t event, const ModePoint* point,
                                   std::uint16_t flags) {
    if (!stack || !point || event < 0 || event >= kSlots) return -1;
    Mode* mode = Current(stack);
    // Without a mode the event leaves no trace: no capture is taken and no button is remembered.
    if (!mode) return 0;
    const ModePoint p = *point;
    const std::uint16_t key_state = KeyStateOfFlags(flags);
    std::int16_t derived = kModeNoEvent;
    Record record{&mode->last_event, &mode->last_x, &mode->last_y, &mode->last_key_state};

    switch (event) {
        case kModeMouseMove:
            // A drag starts once per press and needs a handler for one of the drag starts. With a
            // distance of 4 and a press at (10,10), a move to (13,12) does nothing and one to
            // (14,10) starts the drag. Without such a handler the press stays pending, so the
            // release is a click however far the pointer went.
            if (!stack->dragging && stack->button_pending &&
                (mode->handlers[kModeLeftDragStart].mouse ||
                 mode->handlers[kModeRightDragStart].mouse) &&
                (Distance(p.x, stack->drag_start_x) >= stack->drag_distance ||
                 Distance(p.y, stack->drag_start_y) >= stack->drag_distance)) {
                stack->dragging = 1;
                // Clearing this keeps the coming release from also counting as a click.
                stack->button_pending = 0;
                // The move itself does not say which button is down, so the remembered press
                // decides.
                derived = stack->drag_start_event == kModeLeftDown ? kModeLeftDragStart
                                                                   : kModeRightDragStart;
            }
            break;
        case kModeLeftDown:
        case kModeRightDown:
            // With the capture the window goes on getting moves and the release when the pointer
            // leaves it.
            merok::user::SetCapture(stack->window);
            stack->button_pending = 1;
            stack->dragging = 0;
            stack->drag_start_event = event;
            stack->drag_start_x = p.x;
            stack->drag_start_y = p.y;
            stack->drag_start_key_state = key_state;
            // For a press, a handler's answer of 1 is recorded as the drag start, and the mode's
            // last state stays as it was.
            record = Record{&stack->drag_start_event, &stack->drag_start_x, &stack->drag_start_y,
                            &stack->drag_start_key_state};
            break;
        case kModeLeftUp:
        case kModeRightUp:
            // A release that ends a drag gives no click; one that follows a pending press does.
            // With neither, just the release itself is dispatched.
            if (stack->dragging) {
                stack->dragging = 0;
            } else if (stack->button_pending) {
                stack->button_pending = 0;
                derived = event == kModeLeftUp ? kModeLeftClick : kModeRightClick;
            }
            merok::user::ReleaseCapture();
            break;
        default:
            break;
    }

    // The raw event goes first, so a release handler runs before the click handler.
    for (std::int16_t slot : {event, derived}) {
        if (slot == kModeNoEvent || IsKeyEvent(slot)) continue;
        ModeMouseHandler handler = mode->handlers[slot].mouse;
        if (!handler) continue;
        std::int16_t answer = handler(stack->window, mode, mode->user_info, &p, key_state);
        // A negative answer stops here, so the derived event is then not sent.
        if (answer < 0) return answer;
        // The raw event is recorded even when the derived handler gave the answer: a click is
        // stored as the button release.
        if (answer == 1) Store(record, event, p, key_state);
    }
    return 0;
}

// A missing mode or handler answers 0; otherwise the handler's own answer is passed on unchanged.
std::int16_t QLMODEPROCESSKEYEVENT(ModeStack* stack, std::int16_t event, std::uint16_t key,
                                   std::uint16_t key_state) {
    if (!IsKeyEvent(event)) return -1;
    if (!stack) return -1;
    Mode* mode = Current(stack);
    if (!mode || !mode->handlers[event].key) return 0;
    return mode->handlers[event].key(stack->window, mode, mode->user_info, key, key_state);
}

// Turns a key message into the event, key and state that QLMODEPROCESSKEYEVENT takes, without
// sending it. Messages other than the three tested are refused.
std::int16_t QLMODETRANSLATEKEYEVENT(std::uint16_t message, std::uint16_t wParam,
                                     std::uint32_t lParam, std::int16_t* event, std::uint16_t* key,
                                     std::uint16_t* key_state) {
    if (!event || !key || !key_state) return -1;
    using namespace merok::user;
    if (message != WM_CHAR && message != WM_KEYDOWN && message != WM_KEYUP) return -1;
    std::uint16_t state = 0;
    // GetKeyState answers a negative value while the key is held down.
    if (GetKeyState(static_cast<int>(VK_CONTROL)) < 0) state |= kModeCtrl;
    if (GetKeyState(static_cast<int>(VK_SHIFT)) < 0) state |= kModeShift;
    // In key messages bit 29 of lParam is set while Alt is held.
    if (lParam & (1u << 29)) state |= kModeAlt;
    if (message == WM_CHAR) {
        // Bit 31 is clear while the key is being pressed and set when it is released.
        if (!(lParam & 0x80000000u)) state |= kModeKeyDown;
        *event = kModeCharacter;
        *key = wParam;
        *key_state = state;
        return 0;
    }
    // WM_KEYUP differs from WM_KEYDOWN just by lacking this bit. Keys that arrive as characters
    // get kModeNoEvent, so they are not handled twice, and the answer is still 0.
    if (message == WM_KEYDOWN) state |= kModeKeyDown;
    *key_state = state;
    *key = wParam;
    *event = IsKeyEventKey(wParam) ? kModeKey : kModeNoEvent;
    return 0;
}
}
