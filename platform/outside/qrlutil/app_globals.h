// The product's shared settings record, ApplicationGlobals: one per process, reached through
// UtilGetAppGlobals. The main program fills most of it at start-up and the libraries read it
// in place. Window, cursor, accelerator and GDI object fields hold whole handle values (0:
// none); texts are heap strings of the owner named beside them (null until made).
#pragma once

#include <cstdint>

extern "C" {

struct FontList;
struct Device;
struct UtilList;
struct ContainerDataRecord;

// The cursor table, in the order the main program loads it.
enum : std::uint16_t {
    kCursorSizeFirst = 0,  // eight sizing cursors of an object's handles: 0 to 7
    kCursorSizeCount = 8,
    kCursorArrow = 8,  // two arrow cursors, 8 and 9 (never destroyed)
    kCursorArrowSecond = 9,
    kCursorLinkFirst = 10,  // six link cursors: 10 to 15
    kCursorLinkCount = 6,
    kCursorLeftRight = 16,   // column resizing
    kCursorUpDown = 17,      // row resizing
    kCursorPointRight = 18,  // column moving
    kCursorPointDown = 19,
    kCursorToolFirst = 20,  // seventeen designer tool-box cursors: 20 to 36
    kCursorToolCount = 17,
    kCursorCount = 37,
};

struct ApplicationGlobals {
    // --- Filled at start-up, in the order the main program fills them.
    std::uint32_t manager_window;
    std::uint32_t manager_cleared;  // cleared once the manager window exists
    std::uint32_t language_handle;  // the value LangInit delivers; LangTerm takes it back
    std::uint32_t link_handle;      // cleared at start-up; handed to the link module's end
    std::uint16_t link_cleared;
    // The screens registered with the designer (AUTHORREGISTER) and those that asked for
    // designer notices (DesignerNotify); each screen at most once. Made with UtilListNew.
    UtilList* designer_list;
    std::uint32_t cursors[kCursorCount];
    std::uint16_t cursor_cleared[6];  // six u16 cleared after the cursors
    // Nonzero: the designer's Edit menu stays grayed (the clipboard menus and the OLE window
    // read it).
    std::uint16_t edit_lock;
    std::uint32_t cursor_cleared_long;
    FontList* font_list;              // the screen font list, made for the display
    std::uint32_t font_owner_window;  // destroyed at shut-down when not 0
    std::uint16_t font_cleared;
    std::uint8_t designer_tool;            // set while a designer drawing tool is active
    std::uint16_t desktop_option;          // the process-wide option the desktop file keeps
    ContainerDataRecord* clipboard_value;  // the host services' clipboard value (CBINIT)
    char* work_directory;                  // heap string of the manager heap, no trailing backslash
    // Accelerator tables: the common message filter translates with them.
    std::uint32_t manager_accelerators;
    std::uint32_t designer_accelerators;
    std::uint32_t editor_accelerators;  // the script editor's
    std::uint32_t report_layout_accelerators;
    std::uint32_t preview_accelerators;          // the print preview's
    std::uint32_t dbedit_accelerators;           // the data-bound edit's
    std::uint32_t screen_designer_accelerators;  // the screen designer's own, while it runs
    // The main loop's recovery point: a failed script event is abandoned by a jump to it with
    // the value 18. Its owner, the main program, defines the record.
    void* recovery_buffer;

    // --- Process-wide handles of the programming interface, in this order; it keeps no copy.
    std::uintptr_t print_handle;  // the report library's print context
    std::uintptr_t query_handle;  // the query engine access session
    std::uintptr_t calc_handle;   // the calculation engine

    // --- The display, as the manager window read it when it was made (0: not read yet; the
    // screen units then ask the display itself).
    std::uint16_t logpixels_x;
    std::uint16_t logpixels_y;
    std::uint16_t horz_size;  // millimetres
    std::uint16_t vert_size;
    std::uint16_t horz_res;  // pixels
    std::uint16_t vert_res;

    // --- The manager window's fields.
    std::uint16_t end_session_refusal;  // nonzero: WM_QUERYENDSESSION is refused
    std::uint16_t tick_limit;           // timer 2's ticks per status-bar timer call (0: none)
    std::uint32_t gdi_objects[5];       // deleted together at shut-down when the first is set
    // The icon drag: the cannot-drop cursor and the cursor in use when the drag started.
    std::uint32_t cannot_drop_cursor;
    std::uint32_t drag_start_cursor;

    // --- The screens and the designer.
    // The window of the screen that is running (0: none), owner of the product's dialogs.
    std::uint32_t active_screen_window;
    std::uint8_t screen_in_design;  // the screen module's design flag for that screen
    std::uint32_t ole_window;       // the OLE control window whose object is active (0: none)
    Device* drawing_device;         // the shared drawing device (font names of objects)

    // --- The product's INI file (full path; null: the one beside the program).
    const char* product_ini;

    // --- WIN.INI "Intl", as the host services last read it (QLGETPROFILEINFO); texts are
    // blocks of the host services' default heap.
    std::uint16_t decimal;           // sDecimal
    std::uint16_t thousand;          // sThousand
    char* long_date;                 // sLongDate
    char* short_date;                // sShortDate
    std::int16_t time_format;        // iTime: 0 12-hour, 1 24-hour
    char time_separator;             // sTime
    char date_separator;             // sDate
    char* am_text;                   // s1159
    char* pm_text;                   // s2359
    std::int16_t time_leading_zero;  // iTLZero
    std::int16_t date_order;         // iDate: 0 month day year, 1 day month year, 2 year month day
    std::int16_t country;            // iCountry
    char* currency;                  // sCurrency
    std::int16_t currency_format;    // iCurrency
    std::int16_t currency_digits;    // iCurrDigits
};

ApplicationGlobals* UtilGetAppGlobals();
}
