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
struct ContainerDataRecord;
struct Picture;
struct UtilList;

// Object type codes of the screen objects the controls show.
enum : std::uint16_t {
    kObjectAppWindow = 1,
    kObjectRectangle = 3,
    kObjectLine = 4,
    kObjectEllipse = 5,
    kObjectTimer = 6,
    kObjectCommandButton = 7,
    kObjectOptionButton = 9,
    kObjectCheckBox = 10,
    kObjectListBox = 11,
    kObjectComboBox = 12,
    kObjectTextBox = 13,
    kObjectScrollBar = 14,
    kObjectGroup = 15,
    kObjectDataObject = 16,
    kObjectLink = 18,
    kObjectDataObjectForm = 19,
    kObjectOle = 27,
    kObjectDraw = 30,
    kObjectChart = 31,
    kObjectClipboard = 32,
    kObjectDataObjectTable = 33,
};

// The application a screen belongs to, as the application module keeps it.
enum : std::uint16_t { kApplicationUsesAltPath = 0x0001 };
struct ApplicationRecord {
    std::string file_path;
    std::string alt_path;  // used when the flags say so
    std::uint16_t flags = 0;
    void* connections = nullptr;               // the application's connection registry
    ContainerDataRecord* undo_area = nullptr;  // the designer's undo area for screens
    std::uint32_t owner_window = 0;            // owner of the designer's dialogs
};

// The designer's record of a design screen: a flag cleared whenever an object gets a new name.
struct ScreenDesignerRecord {
    std::uint8_t names_checked = 0;
};

// A screen object's DDE client side: the link it takes its data from.
struct DdeClientRecord {
    std::string application, topic, item;
    std::uint16_t rate = 0;
    std::uint8_t mode = 0;
};

// The OLE side of Ole, Draw and Chart objects.
struct OleRecord {
    std::uint16_t paste_state = 0;  // 0 none, 1 pasted as a link, 2 pasted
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
    // What the designer's clipboard works on.
    ApplicationRecord* application = nullptr;
    std::uint32_t heap = 0;  // the screen's heap
    std::string name;
    std::vector<ScreenObjectRecord*> objects;  // top level, in order
    ScreenObjectRecord* app_window = nullptr;  // the screen's own object
    std::uint8_t modified = 0;
    UtilList* afid_list = nullptr;  // AFID records (38 bytes each) in the screen's heap
    ScreenDesignerRecord* designer = nullptr;
    std::uint32_t serial = 0;  // given by the host services' undo on first use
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
    // What the designer's clipboard works on.
    std::string name;
    std::string text;
    Picture* picture = nullptr;  // the object's picture record, owned by whoever set it
    DdeClientRecord* dde = nullptr;
    OleRecord* ole = nullptr;
    std::uint32_t ole_field = 0;
    std::uint8_t selected = 0;
    std::uint8_t placed_flag = 0;  // cleared when a paste or an undo places the object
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
// Repaints the screen (rect 0: all of it).
void ScreenInvalidate(ScreenRecord* screen, const merok::kernel::RECT* rect, std::uint16_t erase);
}

namespace merok::outside {
// The stand-in's record of calls, one line each, and the answer key routing gives.
std::vector<std::string>& ScrnCalls();
void ScrnSetKeyAnswer(std::int16_t answer);
}  // namespace merok::outside
