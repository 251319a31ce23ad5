// Stand-in for the outside screen module QRLSCRN, as far as the superclassed controls use it:
// the screen and screen-object records they read, and the routing calls they hand focus
// changes, keys, design-mode mouse moves, commands and scrolls to. The stand-in records each
// call (ScrnCalls) and answers key routing with a value the caller sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"

extern "C" {

struct DataObjectState;
struct ScreenObjectRecord;

// Object type codes of the screen objects the controls show.
enum : std::uint16_t {
    kObjectCommandButton = 7,
    kObjectOptionButton = 9,
    kObjectCheckBox = 10,
    kObjectListBox = 11,
    kObjectComboBox = 12,
    kObjectTextBox = 13,
    kObjectScrollBar = 14,
    kObjectGroup = 15,
    kObjectOle = 27,
};

// Screen modes.
enum : std::int16_t { kScreenDesign = 0, kScreenRun = 1 };

struct ScreenRecord {
    std::uint32_t window = 0;  // the screen's window (handle value)
    void* design_window_record = nullptr;
    void* design_link = nullptr;
    std::uint16_t instance = 0;
    std::int16_t mode = kScreenDesign;
    ScreenObjectRecord* current_object = nullptr;
    // The brush and its colour that the screen's controls are coloured with (WM_CTLCOLOR).
    std::uint32_t control_brush = 0;
    std::uint32_t control_brush_color = 0;
};

struct ScreenObjectRecord {
    std::uint16_t type = 0;  // ObjectTypeCode
    ScreenRecord* screen = nullptr;
    ScreenObjectRecord* group = nullptr;  // the owning group object
    merok::kernel::RECT rect{};
    std::uint8_t transparent = 0;
    merok::kernel::COLORREF text_color = 0, back_color = 0;
    std::uint32_t cursor = 0;  // handle value
    std::uint8_t can_take_focus = 1;
    std::uint8_t mouse_capture = 0;
    std::uint32_t window = 0;  // handle value
    DataObjectState* data_state = nullptr;
    std::uint32_t style = 0;
    std::uint16_t change_flags = 0;
    std::uint32_t text_heap = 0;  // a text box's private text block
    std::uint8_t is_default = 0;  // a command button that is the screen's default button
    std::uint8_t enabled = 1;
    std::vector<ScreenObjectRecord*> members;  // a group's member objects
    void* device = nullptr;                    // a group's drawing device
    // The 32-bit key that window words hold in place of the record's address.
    std::uint32_t key = 0;
};

// Gives the object its key (once) and answers it; ScrnObjectFromKey finds it again until
// ScrnForgetObject.
std::uint32_t ScrnObjectKey(ScreenObjectRecord* object);
ScreenObjectRecord* ScrnObjectFromKey(std::uint32_t key);
void ScrnForgetObject(ScreenObjectRecord* object);

std::uint16_t ScrnNextChildId(ScreenObjectRecord* object);
void ScrnFocusIn(ScreenObjectRecord* object, std::uint32_t previous_window);
void ScrnFocusOut(ScreenObjectRecord* object, std::uint32_t next_window);
// 0 swallows the key; other answers pass it on (-1 and -4002: process it, for text boxes).
std::int16_t ScrnRouteKey(ScreenRecord* screen, std::uint32_t window, std::uint32_t message,
                          std::uint32_t key);
void ScrnDesignMouse(ScreenRecord* screen, std::uint16_t key_state, merok::kernel::POINT point);
void ScrnSelectObject(ScreenObjectRecord* object, std::uint16_t extend);
void ScrnRouteCommand(ScreenRecord* screen, std::uint32_t wParam, std::intptr_t lParam);
void ScrnRouteScroll(ScreenRecord* screen, ScreenObjectRecord* scroll_bar, std::uint32_t window,
                     std::uint32_t message, std::uint32_t wParam);
}

namespace merok::outside {
// The stand-in's record of calls, one line each, and the answer key routing gives.
std::vector<std::string>& ScrnCalls();
void ScrnSetKeyAnswer(std::int16_t answer);
}  // namespace merok::outside
