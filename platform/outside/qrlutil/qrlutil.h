// The outside utility module QRLUTIL: heap strings, rectangles, lists walked in place, screen
// units, the shared settings record and the context getters, the product's files and paths,
// the start-up calls and the idle-work queue, value formatting and criterion quoting. The
// module is reached by name and ordinal as "QRLUTIL" (util_module.cpp holds the table); the
// ordinals stand beside the declarations.
#pragma once

#include "platform/kernel/win_types.h"
#include "platform/outside/qrllang/lang_heap.h"
#include "platform/outside/qrlutil/app_globals.h"

#include <cstdint>

extern "C" {

struct ScreenRecord;
struct ApplicationRecord;

// --- Heap strings. A string variable is a char* holding a block of a heap (null: no string
// yet); the block keeps its heap, so assigning and resizing stay in it. A variable that holds
// no block yet gets one in the module's own heap. A string holds at most 65534 characters.

// #10 A new empty string in the heap (0: the module's own heap); null on failure.
char* UtilStringNew(HeapHandle heap);
// #11 Frees the variable's block and nulls the variable.
void UtilStringFree(char** variable);
// #12 Makes the variable hold a copy of text (null: the empty text); 0, or -1 with the
// variable unchanged.
std::int16_t UtilStringAssign(char** variable, const char* text);
// #13 Makes the variable's block size bytes (contents kept as far as they fit, and always
// NUL-terminated within the block); 0 or -1.
std::int16_t UtilStringResize(char** variable, std::uint16_t size);
// #200 Makes the variable hold text as one criterion literal: in single quotes, each quote
// inside doubled, so that no operator, wildcard or quote of the text becomes criteria syntax
// (the engine compares the literal as it stands). 0, or -1 with the variable unchanged.
std::int16_t UtilStringToCriterion(char** variable, const char* text);

// --- Lists. Callers walk a list forward in place: first, then each next, until null.
struct UtilListNode {
    UtilListNode* next;
    void* element;
    UtilListNode* prev;
};

struct UtilList {
    UtilListNode* first;
    UtilListNode* last;
    std::uint32_t count;
    HeapHandle heap;  // 0: the list and its nodes live in the module's own memory
    // The backward walk: the node UtilListPrev answers next (null: the walk is over).
    UtilListNode* walk;
};

// #50 An empty list in the module's own memory (count: expected size, a hint only).
UtilList* UtilListNew(std::uint16_t count);
// #64 An empty list whose record and nodes live in the heap, so destroying the heap frees it.
UtilList* UtilListNewInHeap(HeapHandle heap);
// #51 Frees the nodes and the list record (not the elements).
void UtilListDestroy(UtilList* list);
// #52
std::uint32_t UtilListCount(const UtilList* list);
// #53 0 or -1 (null list or no memory for the node).
std::int16_t UtilListAppend(UtilList* list, void* element);
// #56 The last element, and the backward walk starts there; null for an empty list.
void* UtilListLast(UtilList* list);
// #57 The element before the one the walk last answered, moving back; null before the first.
// Removing the element the walk stands on keeps the walk going with the one before it.
void* UtilListPrev(UtilList* list);
// #58 Removes the first node holding element; 0, or -1 when it is not in the list.
std::int16_t UtilListRemove(UtilList* list, void* element);
// #60 The element at the 0-based index; null past the end.
void* UtilListGetAt(const UtilList* list, std::uint32_t index);
// #62 Removes the node at the 0-based index (the element stays); 0, or -1 past the end.
std::int16_t UtilListRemoveAt(UtilList* list, std::uint32_t index);
// #63 Inserts element before the node at the 0-based index; the count appends. 0, or -1 for
// an index beyond the count or no memory.
std::int16_t UtilListInsertAt(UtilList* list, std::uint32_t index, void* element);
// #65 The 0-based index of the first node holding element; -1 when none does.
std::int32_t UtilListFind(const UtilList* list, const void* element);
// #66 A new list (in the source's heap) with the same elements; null for a null source or no
// memory.
UtilList* UtilListCopy(const UtilList* source);
// The element of the first node; null for an empty or null list.
void* UtilListFirst(const UtilList* list);
// Lists in the module's own memory made and not yet destroyed, so that tests see a list that
// was lost (lists in a heap go with their heap).
std::uint32_t UtilListLiveCount();

// --- The shared settings record (app_globals.h) and the context.

// #102 is UtilGetAppGlobals (app_globals.h).
// #103 The active running screen; null when none.
ScreenRecord* UtilGetActiveScreen();
void UtilSetActiveScreen(ScreenRecord* screen);
// #105 The screen open in the designer; null when none.
ScreenRecord* UtilGetDesignScreen();
void UtilSetDesignScreen(ScreenRecord* screen);
// #119 The screen whose script is running, as the language module tells (both arguments
// 0); null when no script runs.
ScreenRecord* UtilGetRunningScreen(std::uint32_t, std::uint32_t);
// #101 The application record of the current application; #112 the active application;
// null when none. The application module sets both.
ApplicationRecord* UtilGetCurrentApplicationRecord();
ApplicationRecord* UtilGetActiveApplication();
void UtilSetCurrentApplicationRecord(ApplicationRecord* record);
void UtilSetActiveApplication(ApplicationRecord* record);
// #116 The record of an application handle (window long 4 of its windows); null when the
// handle names none. The application module registers each record while it is open.
ApplicationRecord* UtilGetApplicationRecord(std::uint32_t handle);
std::int16_t UtilRegisterApplication(std::uint32_t handle, ApplicationRecord* record);
void UtilUnregisterApplication(std::uint32_t handle);
// #110 The manager window; #113 the designer frame window; 0 when none.
std::uint32_t UtilGetManagerWindow();
std::uint32_t UtilGetDesignerWindow();
void UtilSetDesignerWindow(std::uint32_t window);
// #117, #615 The application contexts (both arguments 0): the default one and the one of the
// current application; null when none. Their owner, the application module, sets them.
struct UtilAppContext {
    ScreenRecord* screen;  // the context's screen
};
UtilAppContext* UtilGetDefaultAppContext(std::uint32_t, std::uint32_t);
// The context set last; without one, that of the screen whose script runs now (null when none).
UtilAppContext* UtilGetCurrentAppContext(std::uint32_t, std::uint32_t);
void UtilSetDefaultAppContext(UtilAppContext* context);
void UtilSetCurrentAppContext(UtilAppContext* context);
// #106 Hands both values to the designer's handler and answers its result; 0 without one.
std::uint32_t UtilAuthor(std::uint16_t a, std::uint16_t b);
void UtilSetAuthorHandler(std::uint32_t (*handler)(std::uint16_t, std::uint16_t));

// --- Files and paths. Directories end with '/'; every buffer carries its size and is never
// written past; a text that does not fit answers 0 (or -1) with an empty buffer.

// #80 The program's directory; its length, 0 when it does not fit.
std::uint16_t UtilGetProgramDirectory(char* buffer, std::uint16_t size);
// #88 The directory of the product's auxiliary files: the program's directory.
std::uint16_t UtilGetAuxDirectory(char* buffer, std::uint16_t size);
// #612 The full path of the product's INI file: ApplicationGlobals.product_ini when set,
// else "JOR.INI" in the program's directory. Its length, 0 when it does not fit.
std::uint16_t UtilGetIniFileName(char* buffer, std::uint16_t size);
// #601 The name of the desktop file, "JORMGR.CFG" (0: none).
const char* UtilGetDesktopFileName();
// #605 The working directory (the heap string of ApplicationGlobals); null when none.
char* UtilGetWorkDirectory();
// #84 The full path of name (a bare name: in the program's directory); nonzero when that file
// exists, 0 when it does not or the path does not fit (the path is written all the same when
// it fits). The first argument is 0.
std::int16_t UtilMakeProductPath(std::uint16_t, const char* name, char* path, std::uint16_t size);
// #83 Looks name up along the product path: a name with a directory as it stands, a bare name
// in the current directory, the working directory, the program's directory and the auxiliary
// directory, in that order. Writes the full path of the first file found; 0 when none is
// (the buffer is then empty). The first argument is 0.
std::int16_t UtilSearchFile(std::uint16_t, const char* name, char* path, std::uint16_t size);
// #85 Splits a path into drive ("C:" or empty), directory (with its trailing separator), name
// and extension (with its dot); null outputs are skipped, each output has its size (a part that
// does not fit is cut). Both '/' and '\' separate.
void UtilSplitPath(const char* path, char* drive, std::uint16_t drive_size, char* directory,
                   std::uint16_t directory_size, char* name, std::uint16_t name_size,
                   char* extension, std::uint16_t extension_size);

// #91 The Save As dialog of the common dialogs, from the manager's arguments: owner, filter
// ('|' between the parts), custom filter (unused), filter index, two unused words, the
// proposed name, flags, hook procedure (0: none), custom data, template name, initial
// directory, default extension, title. out (null: not wanted) receives the common dialogs'
// filled OPENFILENAME record; its file buffer belongs to the module and holds the chosen path
// until the next call. Nonzero when a name was chosen.
std::int16_t UtilSaveFileDialog(std::uint32_t owner, const char* filter, const char* custom_filter,
                                std::uint32_t filter_index, std::uint32_t, std::uint32_t,
                                const char* proposed, std::uint32_t flags, std::uintptr_t hook,
                                std::uintptr_t custom_data, const char* template_name,
                                const char* initial_directory, const char* default_extension,
                                const char* title, void* out);

// Loads a product component by number through the module loader; answers its module handle
// (32 and up), a smaller value on failure. word: set to 0 by the caller, left alone; flag: 1 in
// every caller.
std::uint16_t UtilLoadComponent(std::uint16_t* word, std::uint16_t component, std::uint16_t flag);

// --- Start-up.

// #89 The program's instance, handed over at start-up; #107 answers it.
void UtilSetMainInstance(std::uint16_t instance);
std::uint16_t UtilGetMainInstance();
// #100 The manager window's record.
void UtilSetManagerRecord(void* record);
void* UtilGetManagerRecord();
// #450 The manager window exists; #451 it is gone (the manager window and record are
// forgotten).
void UtilManagerCreated(std::uint32_t window);
void UtilManagerDestroyed();
// #150 Start-up is complete.
void UtilStartupDone();
std::uint8_t UtilIsStartupDone();
// #151 The language module's callback and handle. The module asks it for the screen whose
// script is running (request kLangAskRunningScreen answers a ScreenRecord* or 0).
enum : std::uint16_t { kLangAskRunningScreen = 1 };
typedef std::uintptr_t (*UtilLangCallback)(std::uint32_t handle, std::uint16_t request);
void UtilSetLangCallback(UtilLangCallback callback, std::uint32_t handle);
// #153 Runs one piece of idle work; nonzero when no idle work is left (the main loop then
// waits for messages), 0 when more is queued.
std::int16_t UtilIdleStep();
// Queues idle work: the step is called once per UtilIdleStep in turn with the others, until it
// answers nonzero (done). Answers an id (never 0), or 0 when there is no memory.
typedef std::int16_t (*UtilIdleProc)(void* data);
std::uint32_t UtilQueueIdleWork(UtilIdleProc step, void* data);
// Drops queued work; answers 0, or -1 when the id names none.
std::int16_t UtilCancelIdleWork(std::uint32_t id);
// #171 The user pressed a key or moved the mouse; the tick count of the last such notice.
void UtilNoteActivity();
std::uint32_t UtilLastActivity();

// --- Other.

// #603 Right before a modal dialog, message box or preview: the product's windows (the
// manager, the running screen and the designer) that are enabled are disabled; answers what
// was done (null without memory). #604 with that value right after: they are enabled again.
void* UtilEnterModal(HeapHandle heap);
void UtilLeaveModal(void* state);
std::int16_t UtilModalDepth();
// #120 Fills count bytes of destination with value.
void UtilFillBytes(void* destination, std::uint8_t value, std::uint16_t count);
// #123, #126 The integer a text begins with (blanks, a sign, digits); 0 without digits; a
// number beyond the type's range is held at its nearest end.
std::int16_t UtilStrToInt(const char* text);
std::int32_t UtilStrToLong(const char* text);
// #500 The text of a value under a format, NUL-terminated within size: value kind 10 a 32-bit
// integer, 11 a double, 12 a date-time (a double day serial), 13 a NUL-terminated text; a null
// value formats as empty. Format code 0 the custom format text (null or empty: general), 14
// to 30 the predefined formats (14 General Number, 15 Currency, 16 Fixed, 17 Standard, 18
// Percent, 19 Scientific, 20 Yes/No, 21 True/False, 22 On/Off, 23 General Date, 24 Long
// Time, 25 Medium Time, 26 Short Time, 27 Short Date, 28 Medium Date, 29 Long Date, 30 long
// date and long time), 31 general. Answers the text's length; negative on failure (unknown
// kind or code, a format the run time refuses, a text longer than the buffer holds), the
// buffer then empty.
std::int16_t UtilFormatValue(const void* value, std::uint16_t kind, const char* format,
                             std::uint16_t code, char* buffer, std::uint16_t size);
}

// --- Rectangles (four i16): right and bottom edges lie outside, as everywhere in the window
// system.
extern "C" {

// #20
void UtilRectSet(merok::kernel::RECT* rect, std::int16_t left, std::int16_t top, std::int16_t right,
                 std::int16_t bottom);
// #21 Moves each side outward by dx and dy (negative values shrink).
void UtilRectInflate(merok::kernel::RECT* rect, std::int16_t dx, std::int16_t dy);
// #22
void UtilRectOffset(merok::kernel::RECT* rect, std::int16_t dx, std::int16_t dy);
// #26 The smallest rectangle holding both (an empty one counts as none).
void UtilRectUnion(merok::kernel::RECT* destination, const merok::kernel::RECT* a,
                   const merok::kernel::RECT* b);
// #33, #34
std::int16_t UtilRectHeight(const merok::kernel::RECT* rect);
std::int16_t UtilRectWidth(const merok::kernel::RECT* rect);
// #35
void UtilRectCopy(const merok::kernel::RECT* source, merok::kernel::RECT* destination);
// #23 Boolean: the point lies in the rectangle.
std::uint8_t UtilPointInRect(const merok::kernel::RECT* rect, merok::kernel::POINT point);
// #38 Boolean: the two rectangles share at least one pixel.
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

// --- Screen units, at the display's pixels per logical inch, horizontal and vertical apart
// (they can differ): ApplicationGlobals.logpixels_x and _y once the manager stored them, else
// the display's own. Pixel results are rounded to the nearest pixel and held within 16 bits.
struct UtilTwipsPoint {
    std::int32_t x, y;
};
struct UtilTwipsRect {
    std::int32_t left, top, right, bottom;
};

// #304, #305
std::int32_t UtilPixelsToTwipsX(std::int16_t pixels);
std::int32_t UtilPixelsToTwipsY(std::int16_t pixels);
// #306, #307
std::int16_t UtilTwipsToPixelsX(std::int32_t twips);
std::int16_t UtilTwipsToPixelsY(std::int32_t twips);
// #316 A pixel point to twips.
void UtilPointPixelsToTwips(const merok::kernel::POINT* pixels, UtilTwipsPoint* twips);
// #319 A twips point, as files keep it, to pixels.
void UtilPointFromSaved(const UtilTwipsPoint* twips, merok::kernel::POINT* pixels);
// #320, #321
void UtilRectPixelsToTwips(const merok::kernel::RECT* pixels, UtilTwipsRect* twips);
void UtilRectTwipsToPixels(const UtilTwipsRect* twips, merok::kernel::RECT* pixels);
// #314, #313 A window rectangle in pixels to the form the desktop file keeps (units of 1/96
// inch, so that it lands on the same place of a display of another resolution) and back.
void UtilRectToSaved(const merok::kernel::RECT* pixels, merok::kernel::RECT* saved);
void UtilRectFromSaved(const merok::kernel::RECT* saved, merok::kernel::RECT* pixels);

std::int16_t UtilMillimetresToPixelsX(float millimetres);
std::int16_t UtilMillimetresToPixelsY(float millimetres);
std::int16_t UtilInchesToPixelsX(float inches);
std::int16_t UtilInchesToPixelsY(float inches);
float UtilPixelsToMillimetresX(std::int16_t pixels);
float UtilPixelsToMillimetresY(std::int16_t pixels);
}
