// What the data object's own files share: picking descriptions, the screen a state belongs
// to, heap strings, columns in their lists, and the measuring of fonts.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "qrlgrid/records.h"

struct ScreenRecord;

namespace merok::grid {

// A script event raised by a handler failed: handlers answer kScriptUnwind, the exports the
// same 16 bits unsigned.
enum : std::int16_t { kScriptUnwind = -5002 };
enum : std::uint16_t { kScriptFailed = 60534 };

// Selector 1 the query description, 2 the result description, any other the current one
// (null for a null state).
DataDescription* SelectDescription(DataObjectState* state, std::uint16_t selector);

ScreenRecord* ScreenOf(const DataObjectState* state);
std::uint32_t HeapOf(const DataObjectState* state);
// Design mode: the screen is being designed.
bool Designing(const DataObjectState* state);

// The n-th (0-based) element of a list walked in place; null past the end.
void* ListAt(const UtilList* list, std::uint32_t index);
// The 0-based position of element in the list, -1 when it is not there.
std::int32_t ListIndexOf(const UtilList* list, const void* element);
std::uint32_t ListCount(const UtilList* list);

// Column order numbers anew: query columns 1..n, result twins of ordinary columns 1..m.
void RenumberColumns(DataObjectState* state);
// Moves the pair whose query column stands at from to position to (0-based), with the
// criteria cells; -1 when there is no such pair, else 0 or the matrix module's code.
std::int16_t MoveColumnPair(DataObjectState* state, std::uint32_t from, std::uint32_t to);
// Frees one column record and what it owns.
void FreeColumn(DataColumn* column);

// Table view geometry of the current description's columns (left edges from the widths); the
// form view paints with it too. In the table view the design links follow (UpdateDesignLinks).
void LayoutColumns(DataObjectState* state);
// The column positions alone, as painting decides its scroll bars.
void PlaceColumns(DataObjectState* state);
// Design mode: the screen marked modified, the link anchors of the query columns that have them
// (header cell and column strip) and of the object (its move area) placed where the table shows
// them, the shown scroll bars hidden for painting to place again, and the entry field re-placed.
void UpdateDesignLinks(DataObjectState* state);
// Repaint after a structural change: the window in run mode, the screen object in design.
void RepaintObject(DataObjectState* state);

// Measuring with the screen's fonts on an information context.
std::int16_t TextLineHeight(std::uint32_t font);
std::int16_t ColumnWidthForChars(std::uint32_t font, std::uint16_t count);
std::int16_t TextWidth(std::uint32_t font, const char* text);
// The default font of every region: "MS Sans Serif", 8 point, bold.
std::uint32_t DefaultFont();
// A font made from a font id of the screens' font list (null for none); the caller deletes it.
gdi::HFONT CellFont(std::uint32_t font);
// The largest line height of the description's cell fonts and z-column font.
std::int16_t MinRowHeight(const DataDescription* description);

// The instance the library's resources are loaded from.
std::uint16_t LibraryInstance();

}  // namespace merok::grid

namespace merok::grid {

// Creation and deletion (the exports' bodies).
std::uint16_t Initialize(ScreenObjectRecord* object, std::uint16_t view);
DataColumn* AddColumn(ScreenObjectRecord* object, const char* query_label,
                      const char* result_label, const char* type, std::uint16_t chars);
std::uint16_t Delete(ScreenObjectRecord* object);
void FreeState(DataObjectState* state);
// Deletes the pair at the 1-based position of the shown description (0: the first whose label
// is selected); false when none matched.
bool DeleteColumnPair(ScreenObjectRecord* object, std::uint16_t position);

// The parts of the grid that the window, the keyboard, the status bar and the form view own.
// The entry field: destroyed (with its font and text heap) with the object or the rows.
void CloseEntryField(DataObjectState* state);
// Places an open entry field over the current cell again, its text kept (hidden when no cell
// is open or the cell is out of view).
void PlaceEntryField(DataObjectState* state);
void DestroyStatusBar(DataObjectState* state);
// Gives a new column its default form-view rectangles (twin: the query column a result column
// pairs with, null for a query column).
void PlaceFormField(DataObjectState* state, DataColumn* column, DataColumn* twin);
// The record-set status bar of the object's window (parent), shown unless the object is
// minimised or its bar hidden; the indicator starts on the write pane.
StatusBarHandle CreateStatusBar(std::uint32_t parent, DataObjectState* state);
// The indicator shows the read pane.
void ShowReadIndicator(DataObjectState* state);
// Puts a view pane (kPaneTableView or kPaneFormView) behind the indicator.
void ShowViewPane(DataObjectState* state, std::uint16_t pane);
// After a pane's action: a failed script event with no script running throws to the main
// loop's recovery point while one waits; else the focus is set again with an entry field.
std::int16_t EndPaneClick(DataObjectState* state, std::int16_t answer);
// Leaves or enters the edit state of the current description; 0, 5171 pending changes, 5105
// not editable, -1 refused, -5002 unwind.
std::int16_t SetEditState(DataObjectState* state, std::uint8_t flag);
// Reverts the current row's pending change (an inserted row removed); 0 or kScriptFailed.
std::uint16_t CancelRowOperation(DataObjectState* state);

}  // namespace merok::grid

namespace merok::grid {

// Part codes of the table view that the accessors repaint.
enum : std::uint16_t { kPartHeaders = 105, kPartZColumn = 109, kPartCells = 113 };
// Invalidates the parts of the object's window (the whole window until parts are laid out).
void InvalidateParts(DataObjectState* state, std::initializer_list<std::uint16_t> parts);
void InvalidateFormCells(DataObjectState* state);
// Places the scroll bars for the current description's rows and columns.
void UpdateScrollBars(DataObjectState* state);
// Leaves the current cell, committing the entry field (false: refused), the column kept
// current; and opens the current column's cell again.
bool LeaveCurrentCell(DataObjectState* state);
void EnterCurrentCell(DataObjectState* state);
// Selects the current row again without events.
void SelectCurrentRow(DataObjectState* state);
// Whether the current row has pending changes (an edited entry field, a marked, new or
// changed row).
bool RowModified(const DataObjectState* state);
// The status bar shows the edit-state indicator for editing.
void ShowEditIndicator(DataObjectState* state);

}  // namespace merok::grid

#include <span>
#include <vector>

namespace merok::grid {

// The data object's stored record (without the report definition that follows it), and reading
// it back: 0, or kRecordRefused with the object unchanged; *used: the bytes the record took.
std::vector<std::uint8_t> StoredRecord(const DataObjectState* state);
std::uint16_t ReadStoredRecord(DataObjectState* state, std::span<const std::uint8_t> bytes,
                               std::uint16_t version, std::size_t* used);

}  // namespace merok::grid

namespace merok::grid {

// Results (the result description's cell matrix and the columns fitted to it).
// The ColumnDataType of a type name (case-blind; unknown names 1).
std::uint8_t DataTypeOf(const char* name);
// Makes result the object's result: keep is the number of result columns kept (-1: a request
// of SQL text, keeping the query's own columns and reading field names up to the first empty
// one); fields beyond it become run-only pairs. 0, -1 (null object or a header that cannot be
// read: the object then has no result), -2 (no state), -5002.
std::uint16_t ApplyResultMatrix(ScreenObjectRecord* object, MatrixHandle result, std::int16_t keep);
// Puts the current description's scroll position, current row and column back to their start
// after its rows changed; 0, or -5002 from a selection that unwinds.
std::int16_t ReinitializeGraphics(DataObjectState* state);
// Raises "request completed" (event 11) for a request of the kind; the handler's status.
std::int16_t RaiseRequestCompleted(DataObjectState* state, std::uint16_t kind);
// Raises "current row changed" (event 12); the handler's status.
std::int16_t RaiseRowChanged(DataObjectState* state);

}  // namespace merok::grid
