// The outside utility module QRLUTIL, as far as the host services call it: lists walked in
// place, heap strings held in string variables, loading of product components, the program
// directory, rectangles and placement in them, and screen units.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/outside/qrllang/lang_heap.h"

#include <cstdint>

extern "C" {

struct FontList;

// A list node; callers walk a list in place: first, then each next, until null.
struct UtilListNode {
    UtilListNode* next;
    void* element;
};

struct UtilList {
    UtilListNode* first;
    UtilListNode* last;
    std::uint32_t count;
    HeapHandle heap;  // 0: the list and its nodes live in the module's own memory
};

// An empty list in the module's own memory (count: expected size, a hint only).
UtilList* UtilListNew(std::uint16_t count);
// An empty list whose record and nodes live in the heap, so destroying the heap frees it.
UtilList* UtilListNewInHeap(HeapHandle heap);
// 0 or -1 (null list or no memory for the node).
std::int16_t UtilListAppend(UtilList* list, void* element);
// Inserts element before the node at index (0: first; the count or more: last); 0 or -1.
std::int16_t UtilListInsertAt(UtilList* list, std::uint32_t index, void* element);
// The element of the first node; null for an empty or null list.
void* UtilListFirst(const UtilList* list);
// Removes the first node holding element; 0, or -1 when it is not in the list.
std::int16_t UtilListRemove(UtilList* list, void* element);
std::uint32_t UtilListCount(const UtilList* list);
// Frees the nodes and the list record (not the elements).
void UtilListDestroy(UtilList* list);
// Lists in the module's own memory made and not yet destroyed, so that tests see a list that
// was lost (lists in a heap go with their heap).
std::uint32_t UtilListLiveCount();

// The product's shared settings. Windows and accelerator tables are handle values (0: none).
struct ApplicationGlobals {
    std::uint32_t manager_window;
    std::uint32_t dbedit_accelerators;  // the data-bound edit's table
    std::uint32_t manager_accelerators;
    std::uint32_t designer_accelerators;
    std::uint32_t editor_accelerators;  // the script editor's
    std::uint32_t report_layout_accelerators;
    std::uint32_t preview_accelerators;  // the print preview's
    std::uint32_t screen_designer_accelerators;
    // WIN.INI "Intl", as the host services last read it; texts are heap strings (null until
    // read).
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
    // The product's INI file (its full path; null: none known).
    const char* product_ini;
    // The window of the screen that is running (0: none), owner of the product's dialogs.
    std::uint32_t active_screen_window;
    // The screen module's design flag for that screen.
    std::uint8_t screen_in_design;
    // The clipboard value of the host services (a container value; null before it is made).
    struct ContainerDataRecord* clipboard_value;
    // Nonzero: the designer's Edit menu stays grayed.
    std::uint16_t edit_lock;
    // The OLE control window whose OLE object is active (0: none).
    std::uint32_t ole_window;
    // The fonts of the application's screens (null: none yet).
    FontList* font_list;
};
ApplicationGlobals* UtilGetApplicationGlobals();

// A string variable is a char* owned by this module, null for the empty string.
// Makes the variable hold a block of size bytes (contents kept as far as they fit); 0 or -1.
std::int16_t UtilStringResize(char** variable, std::uint16_t size);
// Makes the variable hold a copy of text; 0 or -1.
std::int16_t UtilStringAssign(char** variable, const char* text);
void UtilStringFree(char** variable);

// Loads a product component by number through the module loader; answers its module handle
// (32 and up), a smaller value on failure. word: set to 0 by the caller, left alone; flag: 1 in
// every caller.
std::uint16_t UtilLoadComponent(std::uint16_t* word, std::uint16_t component, std::uint16_t flag);

// Writes the program's directory, with a trailing '/', NUL-terminated; answers its length,
// 0 when it does not fit.
std::uint16_t UtilGetProgramDirectory(char* buffer, std::uint16_t size);
}

// Rectangles: right and bottom edges lie outside, as everywhere in the window system.
extern "C" {

std::int16_t UtilRectWidth(const merok::kernel::RECT* rect);
std::int16_t UtilRectHeight(const merok::kernel::RECT* rect);
void UtilRectSet(merok::kernel::RECT* rect, std::int16_t left, std::int16_t top, std::int16_t right,
                 std::int16_t bottom);
// Boolean: the two rectangles share at least one pixel.
std::uint8_t UtilRectsOverlap(const merok::kernel::RECT* a, const merok::kernel::RECT* b);

// Placement codes, the same as the text justification codes: bits 0-1 the vertical place
// (0 centre, 1 bottom, 2 top), bits 2-3 the horizontal place (0 centre, 1 left, 2 right); 6 is
// the top-left corner. A value 3 in either field counts as centre.
enum : std::uint16_t {
    kPlaceVerticalMask = 0x3,
    kPlaceBottom = 0x1,
    kPlaceTop = 0x2,
    kPlaceHorizontalMask = 0xC,
    kPlaceLeft = 0x4,
    kPlaceRight = 0x8,
    kPlaceTopLeft = kPlaceTop | kPlaceLeft,
};
// The origin of an item of width x height placed in the rectangle by the placement code; an
// item larger than the rectangle overhangs it on the side away from the placement. A null
// rectangle gives (0, 0).
void UtilPlaceInRect(const merok::kernel::RECT* rect, std::int16_t width, std::int16_t height,
                     std::uint16_t placement, merok::kernel::POINT* origin);

// Lengths on the screen, at its pixels per logical inch; results are rounded to the nearest
// pixel and kept within 16 bits.
std::int16_t UtilTwipsToPixelsX(std::int16_t twips);
std::int16_t UtilTwipsToPixelsY(std::int16_t twips);
std::int16_t UtilMillimetresToPixelsX(float millimetres);
std::int16_t UtilMillimetresToPixelsY(float millimetres);
std::int16_t UtilInchesToPixelsX(float inches);
std::int16_t UtilInchesToPixelsY(float inches);
float UtilPixelsToMillimetresX(std::int16_t pixels);
float UtilPixelsToMillimetresY(std::int16_t pixels);

// The program's instance, handed over at start-up; it owns the cursors the host makes.
void UtilSetMainInstance(std::uint16_t instance);
std::uint16_t UtilGetMainInstance();
}
