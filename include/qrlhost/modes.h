// QRLHOST input mode stacks: a window's interaction modes (tables of handlers per input
// event) on a stack, the current one on top; the stack dispatches mouse and key events to it
// and derives clicks and drag starts from the raw mouse messages.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"
#include "qrlhost/heap.h"

extern "C" {

// Events: 0 move, 1 left down, 2 left up, 3 left double-click, 4 right down, 5 right up (the
// mouse message numbers less 0x200); 6 left click and 9 right click, 7 left and 10 right drag
// start (derived); 11 character; 12 key down or up; 13 none.
enum ModeEvent : std::int16_t {
    kModeMouseMove = 0,
    kModeLeftDown = 1,
    kModeLeftUp = 2,
    kModeLeftDoubleClick = 3,
    kModeRightDown = 4,
    kModeRightUp = 5,
    kModeLeftClick = 6,
    kModeLeftDragStart = 7,
    kModeRightClick = 9,
    kModeRightDragStart = 10,
    kModeCharacter = 11,
    kModeKey = 12,
    kModeNoEvent = 13,
};

// ModeKeyState bits.
enum : std::uint16_t {
    kModeShift = 0x1,
    kModeCtrl = 0x2,
    kModeAlt = 0x4,      // keys only
    kModeKeyDown = 0x8,  // keys only
};

struct ModePoint {
    std::int32_t x;
    std::int32_t y;
};

struct Mode;
struct UtilList;

// A negative answer stops the dispatch and is returned to the caller; 1 asks the stack to
// record the event.
typedef std::int16_t (*ModeMouseHandler)(merok::user::HWND window, Mode* mode,
                                         std::uint32_t user_info, const ModePoint* point,
                                         std::uint16_t key_state);
typedef std::int16_t (*ModeKeyHandler)(merok::user::HWND window, Mode* mode,
                                       std::uint32_t user_info, std::uint16_t key,
                                       std::uint16_t key_state);

union ModeHandler {
    ModeMouseHandler mouse;  // events 0 to 10
    ModeKeyHandler key;      // events 11 and 12
};

struct ModeStack {
    HeapHandle heap;
    merok::user::HWND window;
    UtilList* modes;  // the current mode first
    std::int32_t drag_distance;
    std::int16_t drag_start_event;
    std::int32_t drag_start_x;
    std::int32_t drag_start_y;
    std::uint16_t drag_start_key_state;
    std::uint8_t button_pending;
    std::uint8_t dragging;
};

struct Mode {
    ModeStack* stack;
    std::uint32_t user_info;
    ModeHandler handlers[13];
    std::int16_t last_event;
    std::int32_t last_x;
    std::int32_t last_y;
    std::uint16_t last_key_state;
};

ModeStack* QLMODESTACKCREATE(HeapHandle heap, merok::user::HWND window);
std::int16_t QLMODESTACKDESTROY(ModeStack* stack);
std::int16_t QLMODESETWINDOW(ModeStack* stack, merok::user::HWND window);
merok::user::HWND QLMODEGETWINDOW(ModeStack* stack);
Mode* QLMODECREATE(ModeStack* stack);
// Takes the mode off its stack first, then frees it.
std::int16_t QLMODEDESTROY(Mode* mode);
std::int16_t QLMODESETMOUHANDLER(Mode* mode, std::int16_t event, ModeMouseHandler handler);
ModeMouseHandler QLMODEQUERYMOUHANDLER(Mode* mode, std::int16_t event);
std::int16_t QLMODESETKEYHANDLER(Mode* mode, std::int16_t event, ModeKeyHandler handler);
ModeKeyHandler QLMODEQUERYKEYHANDLER(Mode* mode, std::int16_t event);
std::int16_t QLMODESETUSERINFO(Mode* mode, std::uint32_t info);
std::uint32_t QLMODEQUERYUSERINFO(Mode* mode);
std::int16_t QLMODESETDRAGDISTANCE(ModeStack* stack, std::int32_t distance);
std::int32_t QLMODEQUERYDRAGDISTANCE(ModeStack* stack);
std::int16_t QLMODEQUERYDRAGSTARTMOUSTATE(ModeStack* stack, std::int16_t* event, ModePoint* point,
                                          std::uint16_t* key_state);
std::int16_t QLMODEQUERYLASTMOUSTATE(Mode* mode, std::int16_t* event, ModePoint* point,
                                     std::uint16_t* key_state);
ModeStack* QLMODEQUERYSTACK(Mode* mode);
std::int16_t QLMODEPUSH(Mode* mode);
std::int16_t QLMODEPOP(ModeStack* stack);
std::int16_t QLMODEREMOVE(Mode* mode);
std::int16_t QLMODEREMOVEALL(ModeStack* stack);
std::int16_t QLMODEPEEK(ModeStack* stack, Mode** out);
// flags: the mouse message's wParam (MK_*).
std::int16_t QLMODEPROCESSMOUEVENT(ModeStack* stack, std::int16_t event, const ModePoint* point,
                                   std::uint16_t flags);
std::int16_t QLMODEPROCESSKEYEVENT(ModeStack* stack, std::int16_t event, std::uint16_t key,
                                   std::uint16_t key_state);
std::int16_t QLMODETRANSLATEKEYEVENT(std::uint16_t message, std::uint16_t wParam,
                                     std::uint32_t lParam, std::int16_t* event, std::uint16_t* key,
                                     std::uint16_t* key_state);
}
