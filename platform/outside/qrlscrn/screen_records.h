// The records the outside screen modules share with the libraries above them: the open
// application (ApplicationRecord, made by the application module QRLAPPL), a screen
// (ScreenRecord, QRLSCRN), an object on a screen (ScreenObjectRecord, QRLSCRN and QRLDRAW),
// its event table (QRLSCRPT) and the cells that script references keep on it (ObjectCell,
// filled by the object classes). Other libraries read these records in place; they change
// them only through the modules' calls, except where a field says otherwise.
//
// Rectangles: `rect` is in pixels of the screen window's client area; `twips` holds the same
// rectangle in twips as the application file stores it (1440 to the inch).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/win_types.h"

extern "C" {

struct DataObjectState;
struct LinkRecord;
struct ScreenObjectRecord;
struct ScreenRecord;
struct ContainerDataRecord;
struct Picture;
struct UtilList;

// Object type codes (ObjectTypeCode); the class identifier of an object class is the code plus
// 256. Data objects are types 16, 17, 19 and 33.
enum : std::uint16_t {
    kObjectAppWindow = 1,
    kObjectStaticText = 2,
    kObjectRectangle = 3,
    kObjectLine = 4,
    kObjectEllipse = 5,
    kObjectTimer = 6,
    kObjectCommandButton = 7,
    kObjectPushBitmap = 8,
    kObjectOptionButton = 9,
    kObjectCheckBox = 10,
    kObjectListBox = 11,
    kObjectComboBox = 12,
    kObjectTextBox = 13,
    kObjectScrollBar = 14,
    kObjectGroup = 15,
    kObjectDataObject = 16,
    kObjectDataObjectTable2 = 17,
    kObjectLink = 18,
    kObjectDataObjectForm = 19,
    kObjectOle = 27,
    kObjectWindow = 28,
    kObjectDraw = 30,
    kObjectChart = 31,
    kObjectClipboard = 32,
    kObjectDataObjectTable = 33,
};
// True for the four data object types.
inline bool IsDataObjectType(std::uint16_t type) {
    return type == kObjectDataObject || type == kObjectDataObjectTable2 ||
           type == kObjectDataObjectForm || type == kObjectDataObjectTable;
}

// Application modes.
enum : std::uint16_t { kApplicationRun = 1, kApplicationDesign = 2 };
// Application flags.
enum : std::uint16_t { kApplicationUsesAltPath = 0x0001 };

// One open application, from QRLAPPL's open request until the manager frees it after message
// 1025. The manager reads mode, run_window, desktop_icon, session_context, name, title,
// icon_stamp (when icon_stamp_set), alt_name (when alt_name_flag) in place.
struct ApplicationRecord {
    std::uint16_t mode = kApplicationRun;
    std::uint32_t run_window = 0;    // the main screen's window of a run session
    void* desktop_icon = nullptr;    // set by the manager for design sessions
    void* session_context = nullptr; // the module's session record (first u16: run window)
    std::string name;                // for the Window menu
    std::string title;
    std::uint16_t icon_stamp = 0;
    std::uint8_t icon_stamp_set = 0;
    std::uint16_t alt_name_flag = 0;
    std::string alt_name;

    std::string file_path;
    std::string alt_path;  // used when the flags say so
    std::uint16_t flags = 0;
    void* connections = nullptr;               // the application's connection registry
    ContainerDataRecord* undo_area = nullptr;  // the designer's undo area for screens
    std::uint32_t owner_window = 0;            // owner of the designer's dialogs

    // What QRLAPPL keeps: the stored version of the application data, its header values, the
    // script session and its global module, the screens open now (in opening order) and the
    // manager record the application was opened for.
    std::uint16_t version = 0;
    std::uint16_t locked = 0;
    std::uint32_t header_value = 0;
    std::string main_screen;
    std::string public_script;  // the global module's source
    std::string description;
    std::uint32_t script_session = 0;  // ZSISESSION
    std::uint32_t global_module = 0;   // ZSIMODULE
    std::vector<ScreenRecord*> screens;
    void* manager = nullptr;
    std::uint32_t designer_window = 0;  // the designer's window of a design session
    std::uint16_t designer_state = 0;   // kDesignerRunning while the designer runs the application
    std::uint8_t deactivate = 0;        // set through the external interface
    std::uint8_t closing = 0;
    std::string command_text;  // the text after the file on the command line (COMMAND$)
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

// A screen object's DDE settings as scripts give them (the DDE module keeps them): the
// client's server, topic and item, its mode, time-out, data type and status, and whether the
// object serves DDE and is being served now.
struct DdeSettings {
    std::string server, topic, item;
    std::uint8_t mode = 0;
    std::int16_t time_out = 0;
    std::int16_t data_type = 0;
    std::uint8_t status = 0;
    std::uint8_t server_enable = 0;
    std::uint8_t server_active = 0;
};

// The OLE side of Ole, Draw and Chart objects.
struct OleRecord {
    std::uint16_t paste_state = 0;  // 0 none, 1 pasted as a link, 2 pasted
};

// The screen's drag of a line or a rectangle (one per screen): the caller fills the limit and
// the tracked rectangle (a line has left == right or top == bottom) and starts the drag; each
// move shifts the tracked rectangle with the pointer, kept within the limit, and the caller
// reads it when the drag ends.
enum : std::uint16_t {
    kDragBottomLeft = 0,     // 0 to 7: resize handles, moving only their edges
    kDragTopEdge = 7,
    kDragMove = 10,          // both ways
    kDragVerticalLine = 12,  // left and right follow the pointer's x
    kDragHorizontalLine = 13,  // top and bottom follow the pointer's y
    kDragColumn = 20,        // sideways
};
struct DragTrackingRecord {
    merok::kernel::RECT limit{};
    merok::kernel::RECT tracked{};
    ScreenObjectRecord* object = nullptr;
    std::uint16_t kind = 0;
    merok::kernel::RECT origin{};   // the tracked rectangle when the drag started
    merok::kernel::POINT start{};   // the pointer then
    std::uint8_t active = 0;
};

// Bits of a ScreenRecord's status flags.
enum : std::uint8_t { kScreenStatusBarBusy = 8 };

// The screen window's look as scripts read and set it (screen_window.cpp). The frame flags and
// the window style make the window's frame; the other values are kept for painting.
enum : std::uint8_t {
    kFrameTitleBar = 0x01,
    kFrameMaxButton = 0x02,
    kFrameMinButton = 0x04,
    kFrameSystemMenu = 0x08,
};
// Window styles: 0 a sizable frame, 1 a thin border, 2 a dialog frame, 3 no border.
enum : std::uint8_t { kWindowSizable = 0, kWindowFixed = 1, kWindowDialog = 2, kWindowNoBorder = 3 };
struct ScreenAppearance {
    std::uint8_t window_style = kWindowSizable;
    std::uint8_t frame_flags = kFrameTitleBar | kFrameMaxButton | kFrameMinButton | kFrameSystemMenu;
    std::uint8_t top_most = 0;
    std::uint8_t help_button = 0;
    merok::kernel::COLORREF back_color = 0x00FFFFFF;
    std::int16_t pattern = 0;
    merok::kernel::COLORREF pattern_color = 0;
    std::int16_t grid_visible = 0;  // the design grid (grid_on, grid_x, grid_y) is shown
    merok::kernel::COLORREF grid_color = 0;
};

// Screen modes (the mode word of a ScreenRecord).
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
    ApplicationRecord* application = nullptr;
    std::uint32_t heap = 0;  // the screen's heap
    std::string name;
    std::vector<ScreenObjectRecord*> objects;  // top level, in tab order
    ScreenObjectRecord* app_window = nullptr;  // the screen's own object
    std::uint8_t modified = 0;                 // set by every property set in design mode
    UtilList* afid_list = nullptr;             // AFID records (38 bytes each) in the screen's heap
    ScreenDesignerRecord* designer = nullptr;
    std::uint32_t serial = 0;  // given by the host services' undo on first use

    // The script session every script string of the screen is made with, and the screen's
    // own module in it.
    std::uint32_t script_session = 0;  // ZSISESSION
    std::uint32_t script_module = 0;   // ZSIMODULE
    std::uint8_t scale_twips = 1;      // the screen keeps its coordinates in twips
    merok::kernel::RECT twips{};       // the window's rectangle on the desktop, in twips
    std::uint32_t style = 0;           // the window style
    std::string title;
    std::uint16_t open_dialogs = 0;
    std::uint8_t closing = 0;  // set while the screen's windows go
    ScreenObjectRecord* default_button = nullptr;
    DragTrackingRecord drag;
    LinkRecord* current_link = nullptr;  // the designer's current link (the link module's record)
    // The design grid: while it is on, what the designer places snaps to it (ScreenSnapRectToGrid).
    std::uint8_t grid_on = 0;
    std::uint16_t grid_x = 8, grid_y = 8;  // its cell size in pixels
    std::uint8_t status_flags = 0;         // kScreenStatusBarBusy while a status-bar click runs
    // Set while data objects are not to run their query as they are activated.
    std::uint8_t suppress_auto_query = 0;

    ScreenAppearance look;
    ScreenRecord* notice = nullptr;  // set to the screen itself by DesignerNotify
    std::uint16_t design_event = 0;  // the designer's current event code (0: none)
};

// One entry of an object's event table: the event and the script procedure that handles it.
struct ScriptEventEntry {
    std::uint16_t event = 0;
    std::string procedure;
};

// The record behind a script's reference to an object (filled by the object classes). When the
// object is deleted every cell on its referencing list has object and screen reset to null, so
// that a later use of the reference finds no live object.
struct ObjectCell {
    ScreenObjectRecord* object = nullptr;
    ScreenRecord* screen = nullptr;
    std::uint16_t class_id = 0;
    std::uint32_t references = 0;
    void* owner_data = nullptr;  // the object classes' own
};

// Line styles of lines and frames.
enum : std::uint8_t { kLineSolid = 0, kLineDash = 1, kLineDot = 2 };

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
    std::uint32_t window = 0;  // handle value; 0 for objects painted on the screen window
    DataObjectState* data_state = nullptr;
    std::uint32_t style = 0;
    std::uint16_t change_flags = 0;
    std::uint32_t text_heap = 0;  // a text box's private text block
    std::uint8_t is_default = 0;  // a command button that is the screen's default button
    std::uint8_t enabled = 1;
    std::vector<ScreenObjectRecord*> members;  // a group's member objects
    void* device = nullptr;                    // a group's drawing device
    std::string name;
    std::string text;
    Picture* picture = nullptr;  // the object's picture record, owned by whoever set it
    DdeClientRecord* dde = nullptr;
    OleRecord* ole = nullptr;
    std::uint32_t ole_field = 0;
    std::uint8_t selected = 0;
    std::uint8_t placed_flag = 0;  // cleared when a paste or an undo places the object
    // Made by a script while its screen runs (not placed in the designer): deleted with the
    // last reference to it.
    std::uint8_t run_time_object = 0;
    // The 32-bit key that window words hold in place of the record's address.
    std::uint32_t key = 0;

    merok::kernel::RECT twips{};
    std::uint8_t visible = 1;
    std::uint8_t tab_stop = 1;
    std::uint8_t line_style = kLineSolid;
    std::uint8_t line_width = 1;
    std::uint16_t justify = 0;  // text placement (the utility module's placement codes)
    std::int16_t value = 0;     // option button, check box: the check state; scroll bar: its position
    std::uint32_t interval = 0; // a timer's interval in milliseconds (0: stopped)
    std::uint16_t child_id = 0;
    std::string font_name;
    std::int16_t font_size = 0;  // points; 0 the screen's font
    std::vector<ScriptEventEntry> events;
    std::vector<ObjectCell*> cells;  // the cells that refer to this object
    std::vector<std::uint8_t> data_record;  // a data object's stored record until it is read
    void* link_anchor = nullptr;  // where the link module's design-time links meet the object
    // Three more design-time handles the designer keeps on the object (screen-window pixels):
    // a press on one of them over a data object's scroll bar belongs to the designer.
    merok::kernel::RECT design_handles[3]{};

    // A scroll bar's range and steps (its position is value), as its control has them.
    std::int16_t scroll_min = 0, scroll_max = 100;
    std::int16_t small_change = 1, large_change = 10;
    // A command button's drawing style and Cancel flag (its pushed state is value).
    std::int16_t button_style = 0;
    std::uint8_t is_cancel = 0;
    // The fill of rectangles, ellipses and groups; a rectangle's corner rounding (0 to 3).
    std::uint16_t corner_rounding = 0;
    std::uint8_t pattern = 0;
    merok::kernel::COLORREF pattern_color = 0;
    std::uint16_t arrows = 0;        // a line's arrow heads (0 to 3)
    std::uint8_t auto_disable = 0;  // a timer's AutoDisable flag

    // Kept by the drawing module for the common properties of the object classes.
    merok::kernel::COLORREF line_color = 0;
    std::string description;
    std::int16_t layer = 0;
    std::int16_t cursor_code = 0;        // the standard cursor it shows (0: the screen's)
    std::uint16_t font_style = 0;        // bits: 1 bold, 2 italic, 4 underline, 8 strikeout
    std::uint16_t picture_justify = 0;   // placement code of its picture
    std::uint8_t picture_auto_size = 0;  // the object takes its picture's size
    std::uint8_t made_by_script = 0;     // made by New: the screen module frees the record
    DdeSettings dde_settings;

    // The item lists and text boxes: a list box's column width (pixels, as last set), the tab
    // stops last accepted (pixels; empty for the default ones), a text box's password
    // character (0 for none) and the text limit last given to a text or combo box.
    std::int16_t column_width = 0;
    std::vector<std::int16_t> tab_stops;
    std::uint8_t password_char = 0;
    std::uint32_t text_limit = 0;
};
}
