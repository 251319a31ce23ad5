// The data object's records: one DataObjectState per data object, its two DataDescriptions
// (the query or criteria view and the result view) and their DataColumns, made in pairs.
//
// All three records live in the heap of the screen that holds the data object and are cleared
// when they are made; strings are heap strings of the utility module (char*, null or a text),
// colours 0x00BBGGRR, sizes both in twips (i32) and in screen pixels (i16). Other libraries
// read and change the fields through the accessor exports (accessors.h), never in place; the
// fields keep the order in which the data object's storage walks them.
#pragma once

#include <cstdint>

#include "platform/outside/qrlmat/qrlmat.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "qrlhost/device.h"

extern "C" {

struct UtilList;
struct ScreenObjectRecord;
struct DataObjectState;
struct DataDescription;

// The DescriptionSelector every description accessor takes.
enum : std::uint16_t {
    kSelectQuery = 1,
    kSelectResult = 2,
    kSelectCurrent = 0,  // any other value picks the current description
};

// ColumnDataType; 2 to 7 equal the matrix module's cell types.
enum : std::uint8_t {
    kColumnUndefined = 1,
    kColumnText = 2,
    kColumnNumber = 3,
    kColumnInteger = 4,
    kColumnDate = 5,
    kColumnTime = 6,
    kColumnDateTime = 7,
    kColumnByte = 8,
    kColumnRtf = 9,
    kColumnGraphic = 10,
};

// View types of a description.
enum : std::uint16_t { kViewTable = 0, kViewForm = 1 };

// RowCommand.
enum : std::uint16_t {
    kRowReadOnly = 1,
    kRowNew = 2,
    kRowEdit = 3,
    kRowDelete = 4,
    kRowPrinting = 5,
};

// Protection bits of a description.
enum : std::uint16_t { kProtectUpdate = 2, kProtectInsert = 4, kProtectDelete = 8 };

// Sort directions as stored.
enum : std::uint8_t { kSortNone = 0, kSortAscending = 1, kSortDescending = 0xFF };

struct DataPixelRect {
    std::int16_t left, top, right, bottom;
};
struct DataTwipsRect {
    std::int32_t left, top, right, bottom;
};
struct DataPoint {
    std::int16_t x, y;
};

// The common fields of a region.
struct DataAppearance {
    std::uint32_t border_color;
    std::uint8_t border_visible;
    std::uint16_t border_thickness;  // the accessors use its low byte
    std::uint8_t border_style;
    std::uint32_t back_color;
    std::uint32_t fore_color;
    std::uint32_t pattern_color;
    std::uint8_t pattern_type;
    std::uint8_t format;
    std::uint8_t transparent;
    std::uint8_t visible;
    std::uint8_t selected;
    std::uint32_t font;  // FontId
};

// An appearance block without the border.
struct DataColorSet {
    std::uint32_t back_color;
    std::uint32_t fore_color;
    std::uint32_t pattern_color;
    std::uint8_t pattern_type;
    std::uint8_t format;
    std::uint8_t transparent;
    std::uint8_t visible;
    std::uint8_t selected;
    std::uint32_t font;
};

struct DataLineSet {
    std::uint32_t color;
    std::uint8_t visible;
    std::uint16_t thickness;
    std::uint8_t style;
};

// A bitmap slot: the handle and a byte (the title button's state for the title button slot).
struct DataBitmapSlot {
    merok::gdi::HBITMAP bitmap;
    std::uint8_t flag;
};

struct DataColumn {
    std::uint16_t id;     // shared with the twin, unique within the data object
    std::uint16_t order;  // 1-based; result twins count ordinary columns only
    DataAppearance label;
    DataTwipsRect twips_label_shape;
    DataPixelRect label_shape;
    char* label_string;
    DataPixelRect label_handles[8];
    DataAppearance cell;
    DataTwipsRect twips_cell_shape;
    DataPixelRect cell_shape;
    DataPixelRect cell_handles[8];
    std::int32_t twips_x_left;
    std::int32_t twips_width;
    std::int32_t twips_saved_width;  // kept while the column is hidden
    std::int16_t x_left;
    std::int16_t width;
    std::uint16_t saved_width;  // hidden while this is not 0
    std::uint8_t field_align, field_locked, field_visible;
    void* label_anchor;  // the link module's design-time anchors
    void* cell_anchor;
    DataColumn* twin;
    DataDescription* description;
    std::uint8_t data_type_value;  // ColumnDataType
    char* data_type;
    char* alias;
    char* table;
    std::uint8_t sort_direction;  // kSortNone, kSortAscending, kSortDescending
    std::uint16_t sort_order;
    std::uint8_t is_reference;  // reference columns stay behind all ordinary ones
    std::uint8_t is_group;
    std::uint8_t calc_type;
    std::uint8_t read_only;
    std::uint8_t column_flag;  // stored and read back; nothing else uses it
    char* format_string;
    std::uint8_t format_value;
    std::uint16_t chart_order;
    std::uint8_t run_only;  // exists only while running
};

// A height or width that can be hidden: the shown size and the one kept while hidden.
struct DataHideableSize {
    std::int32_t twips;
    std::int32_t saved_twips;
    std::int16_t pixels;
    std::int16_t saved_pixels;  // hidden while not 0
};

struct DataDescription {
    std::uint16_t view_type;  // kViewTable or kViewForm
    UtilList* columns;        // DataColumn*, in display order
    std::uint16_t protection;
    DataAppearance body;
    std::uint8_t vscroll_visible, hscroll_visible;
    DataColorSet cell_area;
    DataLineSet selection;
    DataLineSet title_line;
    DataColorSet title;
    std::int32_t twips_title_height;
    std::int32_t twips_title_hidden;  // the second title height (DBGETTITLEHIDDEN)
    std::int16_t title_height;
    std::int16_t title_hidden;
    char* title_string;
    DataLineSet column_lines;
    std::uint8_t column_lines_moveable;
    DataLineSet row_lines;
    std::uint8_t row_lines_moveable;
    std::int32_t twips_row_height;
    std::int16_t row_height;
    DataLineSet header_vline, header_hline;
    DataHideableSize header_height;
    DataHideableSize zcol_width;
    DataLineSet zlabel_vline, zlabel_hline;
    DataColorSet zlabel;
    DataLineSet zcol_vline, zcol_hline;
    DataColorSet zcol;
    std::uint8_t row_numbers;  // the result view's z-column shows row numbers
    MatrixHandle cell_matrix;  // query: the criteria matrix; result: the result matrix
    MatrixHandle update_matrix;
    DataColumn* current_column;
    std::uint16_t left_column;
    std::int32_t total_rows;
    std::int32_t current_row;
    std::int32_t previous_row;
    std::int32_t top_row;
    std::int32_t row_limit;
    std::uint8_t in_edit_state;
    std::uint8_t sizeable;
    std::uint8_t wysiwyg;
    std::uint8_t verify_delete;
    std::uint16_t row_command;  // RowCommand
    std::int16_t x_offset, y_offset;
    std::uint16_t selection_count;
    std::uint16_t selection_phase;
    DataDescription* twin;
    DataObjectState* owner;
    std::uint8_t replace_entry_field;
    std::uint8_t read_only;
};

struct DataObjectState {
    std::uint32_t window;  // the QL_DATAOBJ child window (handle value; all window fields hold
                           // the window system's full handle values)
    std::uint16_t capture_part;
    Device* device;
    StatusBarHandle status_bar;  // the record-set status bar (0: none)
    std::uint8_t status_bar_visible;
    std::uint8_t navigation;  // record-set navigation on
    DataDescription query;
    DataDescription result;
    DataDescription* current;
    char* table_name;
    char* server;
    char* database;
    char* owner;
    char* model;
    char* query_text;
    char* sql;
    char* connection_alias;
    std::uint32_t alias_id;
    MatrixHandle connection_matrix;
    std::uint8_t auto_execute;
    std::uint8_t distinct;
    UtilList* tables;  // DataTableEntry*
    UtilList* joins;   // DataJoinEntry*
    std::uint8_t allow_minimise, is_minimised;
    DataPoint twips_icon_position;
    DataPoint upper_left_icon;  // x -32767 until first minimised
    DataTwipsRect restore_rect;
    DataPixelRect restore_rect_pixels;
    DataBitmapSlot table_icon, form_icon;
    std::uint16_t last_column_id;
    std::uint8_t super_unleaded;
    ScreenObjectRecord* screen_object;
    void* report_instance;
    std::uint32_t vscroll_window, hscroll_window, entry_field;
    DataBitmapSlot measuring_bitmap, spare_bitmap, title_button;
    std::uint16_t title_button_width, title_button_height;
    merok::gdi::HBITMAP current_row_bitmap;
    char* last_error;
    char* last_query;
    std::uint16_t vscroll_step;
    DataPoint saved_point;
    std::uint8_t mouse_mode;
    std::uint16_t track_mode;
    DataPixelRect entry_field_rect;
    DataColumn* column_before_drag;
    std::uint8_t event_guard;
    std::uint8_t within_row;
    std::uint8_t navigating;
    DataColumn* pressed_column;
    std::uint8_t esc_toggle;
    std::uint8_t busy;
    std::uint8_t scroll_in_progress;
    std::uint8_t indicator_shows_write;
    std::uint16_t edit_global_handle;
};

// A source table of the table-name list.
struct DataTableEntry {
    char* table;
    char* alias;
    char* owner;
};

// A join of the join list.
struct DataJoinEntry {
    char* first_field;
    char* second_field;
    std::uint16_t op;  // operator index
    char* first_table;
    char* second_table;
};

}  // extern "C"
