// The data object's accessor exports: one function per field and direction of the records of
// records.h, at the ordinals of accessor_table.h. Getters answer the field (0, or -1 for the
// DGETN rows, for a null state); setters answer 0, or -1 for a null state. String getters
// answer the field's own text (not to be freed); string setters store a copy. Column
// accessors take a valid column. The members that do more are declared below one by one.
#pragma once

#include <cstdint>
#include <type_traits>

#include "qrlgrid/accessor_table.h"
#include "qrlgrid/records.h"

struct ScreenRecord;

// A byte field's setter takes the value in a 16-bit argument and stores its low byte.
template <class T>
using DbSetArg = std::conditional_t<std::is_same_v<T, std::uint8_t>, std::uint16_t, T>;

#define MEROK_GRID_DECL_SGET(name, type, ...) type name(DataObjectState* state, std::uint16_t);
#define MEROK_GRID_DECL_SGETX MEROK_GRID_DECL_SGET
#define MEROK_GRID_DECL_DGET(name, type, ...) \
    type name(DataObjectState* state, std::uint16_t selector);
#define MEROK_GRID_DECL_DGETN MEROK_GRID_DECL_DGET
#define MEROK_GRID_DECL_DGETT MEROK_GRID_DECL_DGET
#define MEROK_GRID_DECL_SSET(name, type, ...) \
    std::int16_t name(DataObjectState* state, std::uint16_t, DbSetArg<type> value);
#define MEROK_GRID_DECL_DSET(name, type, ...) \
    std::int16_t name(DataObjectState* state, std::uint16_t selector, DbSetArg<type> value);
#define MEROK_GRID_DECL_SSETSTR MEROK_GRID_DECL_SSET
#define MEROK_GRID_DECL_DSETSTR MEROK_GRID_DECL_DSET
#define MEROK_GRID_DECL_DSETT MEROK_GRID_DECL_DSET
#define MEROK_GRID_DECL_DSETSEL MEROK_GRID_DECL_DSET
#define MEROK_GRID_DECL_DSETPX MEROK_GRID_DECL_DSET
#define MEROK_GRID_DECL_DSETTW MEROK_GRID_DECL_DSET
#define MEROK_GRID_DECL_CGET(name, type, ...) type name(DataColumn* column);
#define MEROK_GRID_DECL_CGETT MEROK_GRID_DECL_CGET
#define MEROK_GRID_DECL_CGETHANDLES MEROK_GRID_DECL_CGET
#define MEROK_GRID_DECL_CSET(name, type, ...) \
    std::int16_t name(DataColumn* column, DbSetArg<type> value);
#define MEROK_GRID_DECL_CSETSTR MEROK_GRID_DECL_CSET
#define MEROK_GRID_DECL_CSETT MEROK_GRID_DECL_CSET
#define MEROK_GRID_DECL_CSETSEL MEROK_GRID_DECL_CSET
#define MEROK_GRID_DECL_CSETPX MEROK_GRID_DECL_CSET
#define MEROK_GRID_DECL_CSETTW MEROK_GRID_DECL_CSET
#define MEROK_GRID_DECL_CSETSHAPE MEROK_GRID_DECL_CSET
#define MEROK_GRID_DECL_CSETTSHAPE MEROK_GRID_DECL_CSET
#define MEROK_GRID_DECL_CSETHANDLES(name, type, ...) \
    std::int16_t name(DataColumn* column, const DataPixelRect* handles);
#define MEROK_GRID_DECL_ODD(name, type, ...)
#define MEROK_GRID_DECLARE(kind, name, ordinal, ...) MEROK_GRID_DECL_##kind(name, __VA_ARGS__)

extern "C" {

MEROK_DATA_OBJECT_ACCESSORS(MEROK_GRID_DECLARE)

// The members that do more than read or store.
// Selector 1 or 2 makes that description current; any other leaves it.
std::int16_t DBSETCURRENTDATA(DataObjectState* state, std::uint16_t selector);
// Always stores the table view (0): nothing switches a description to the form view later.
std::int16_t DBSETTYPE(DataObjectState* state, std::uint16_t selector, std::uint16_t value);
// The z-column label has no string: null, and -1 with nothing stored.
char* DBGETZCOLLABELSTRING(DataObjectState* state, std::uint16_t selector);
std::int16_t DBSETZCOLLABELSTRING(DataObjectState* state, std::uint16_t selector,
                                  const char* text);
// The row is held to 1 .. the current description's total rows (0 with no rows); the previous
// row takes the current one first.
std::int16_t DBSETROWCURRENTINDEX(DataObjectState* state, std::uint16_t selector,
                                  std::int32_t row);
// Stores the flag; with the result description current the object's window is shown or hidden.
std::int16_t DBSETDBISVISIBLE(DataObjectState* state, std::uint16_t selector, std::uint16_t flag);
// Shows or hides the status bar: what the status-bar module answers; -1 without a bar.
std::int16_t DBSETISSBVISIBLE(DataObjectState* state, std::uint16_t selector, std::uint16_t flag);
// Enters or leaves the edit state of the selected description (made current for the call);
// -5002 is answered at once, -1 beeps.
std::int16_t DBSETISINEDITSTATE(DataObjectState* state, std::uint16_t selector,
                                std::uint16_t flag);
// Stores the handle of the entry field's text block and answers it.
std::uint16_t DBSETEDITGLOBALHANDLE(DataObjectState* state, std::uint16_t handle);
// The screen of the state's screen object.
ScreenRecord* DBGETSCREENOWNERPTR(DataObjectState* state, std::uint16_t selector);
// The connection alias: the text when the alias has no id, else the name the screen keeps for
// the id (null when none).
char* DBGETCONNALIAS(DataObjectState* state, std::uint16_t selector);
std::int16_t DBRESETCONNINFO(DataObjectState* state, std::uint16_t selector);
// Names the connection: an empty text resets it; otherwise the screen's alias table is
// renamed or given a new id. 0, 5199 (no state, or nothing to name), 5165 (the table refused).
std::int16_t DBSETCONNALIAS(DataObjectState* state, std::uint16_t selector, const char* alias);
// Negative heights are refused (-1); an open entry field follows.
std::int16_t DBSETTITLEHEIGHT(DataObjectState* state, std::uint16_t selector,
                              std::int16_t pixels);
std::int16_t DBSETTWIPSTITLEHEIGHT(DataObjectState* state, std::uint16_t selector,
                                   std::int32_t twips);
// The second title height: in twips on a screen that keeps twips, else in pixels.
std::int32_t DBGETTITLEHIDDEN(DataObjectState* state, std::uint16_t selector);
std::int16_t DBSETTITLEHIDDEN(DataObjectState* state, std::uint16_t selector, std::int32_t value);
// Hiding moves the size into the saved fields and sets it to 0; showing moves it back.
std::int16_t DBSETCOLHDRHIDDEN(DataObjectState* state, std::uint16_t selector, std::uint16_t flag);
std::uint8_t DBGETCOLHDRHIDDEN(DataObjectState* state, std::uint16_t selector);
std::int16_t DBSETZCOLHIDDEN(DataObjectState* state, std::uint16_t selector, std::uint16_t flag);
std::uint8_t DBGETZCOLHIDDEN(DataObjectState* state, std::uint16_t selector);
std::int16_t DBCOLSETCOLHIDDEN(DataColumn* column, std::uint16_t flag);
std::uint8_t DBCOLGETCOLHIDDEN(DataColumn* column);
// Widths below 5 pixels become 5; the current table view lays its columns out again.
std::int16_t DBCOLSETCOLWIDTH(DataColumn* column, std::int16_t pixels);
std::int16_t DBCOLSETTWIPSCOLWIDTH(DataColumn* column, std::int32_t twips);
// The sort direction with descending read and written as 2 (stored 0xFF).
std::uint8_t DBCOLGETSORT(DataColumn* column);
std::int16_t DBCOLSETSORT(DataColumn* column, std::uint16_t value);
// Font setters: the description's row height grows to what its fonts need.
std::int16_t DBSETZCOLFONT(DataObjectState* state, std::uint16_t selector, std::uint32_t font);
std::int16_t DBCOLSETCELLFONT(DataColumn* column, std::uint32_t font);
// Makes a query column a reference column (moved behind the ordinary ones) or an ordinary one.
std::int16_t DBCOLSETISREF(DataColumn* column, std::uint16_t flag);

}  // extern "C"
