// Editing a data object's rows and cells: the script events it raises, the row operations
// (insert, submit, delete, revert, remove), the selection phases of a description, the entry
// field laid over the current cell, and moving between rows and columns. The keyboard, the
// mouse, the status bar, the form view and the script classes reach editing through these.
//
// Answers are 16-bit statuses: 0 success, 1 nothing done or vetoed by a handler, -1 refused,
// kScriptUnwind (-5002, the 60534 of the exports) when a script handler failed: every caller
// passes that on at once.
#pragma once

#include <cstdint>

#include "dataobject/internal.h"

namespace merok::grid {

// SelectionPhase of a description, and the kinds SetSelectionPhase takes.
enum : std::uint16_t {
    kPhaseNone = 0,
    kPhaseCurrent = 1,  // kind only: the description's current phase
    kPhaseLeave = 2,    // kind only: leave whatever is selected
    kPhaseCell = 3,
    kPhaseRow = 4,
    kPhaseTitle = 5,
    kPhaseZLabel = 7,
    kPhaseZColumn = 8,
    kPhaseHeader = 9,
};

// Saves a byte of the state and puts it back when the scope ends, an unwind included.
class ByteRestore {
public:
    ByteRestore(std::uint8_t& byte, std::uint8_t value) : byte_(byte), saved_(byte) { byte = value; }
    ~ByteRestore() { byte_ = saved_; }
    ByteRestore(const ByteRestore&) = delete;
    ByteRestore& operator=(const ByteRestore&) = delete;

private:
    std::uint8_t& byte_;
    std::uint8_t saved_;
};

// The data object's screen is running.
bool ScreenRuns(const DataObjectState* state);

// Script events (nothing unless the screen runs). Row changed shows the pressed column as the
// current column while its handler runs; cell edit ending and before row submit answer 1 when
// the handler left -1 in its answer.
std::int16_t FireRowChanged(DataObjectState* state);
std::int16_t FireCellEditEnding(DataObjectState* state);
std::int16_t FireBeforeRowSubmit(DataObjectState* state);
std::int16_t FireRowInserted(DataObjectState* state);

// Status-bar panes: the edit panes (cancel, commit, new, delete, refresh), the row count, and
// the indicator (kind 1 edit state on, 2 off).
void RefreshEditPanes(DataObjectState* state, std::uint16_t flag);
void RefreshRowCount(DataObjectState* state, std::uint16_t flag);
void SwitchEditIndicator(DataObjectState* state, std::uint16_t kind);

// Row operations on a description (the current one unless named).
bool RowHasBeenModified(DataObjectState* state, DataDescription* d);
// The row command at rest: 3 in edit state, else 1.
void SettleRowCommand(DataDescription* d);
void DestroyUpdateMatrix(DataDescription* d);
// A new empty row appended and opened for filling (DBINSERTNEWROW's body).
std::int16_t InsertNewRow(DataObjectState* state, std::int16_t column, std::int32_t position);
// Submits the row being left: 1 when it has nothing to submit.
std::int16_t SubmitRow(DataObjectState* state, DataDescription* d);
// The deletion the delete key and the status bar's delete pane ask for: 1 when the row has
// pending changes (nothing is deleted).
std::int16_t DeleteCurrentRow(DataObjectState* state, DataDescription* d);
// 0 yes, -1 no (the row unmarked and its command settled).
std::int16_t ConfirmRowDelete(DataObjectState* state, DataDescription* d);
bool CanEditDataObject(const DataObjectState* state);
std::int16_t CopyRowIntoNewRow(DataObjectState* state, DataDescription* d, std::int32_t source);
std::int16_t RemoveInsertedRow(DataObjectState* state, DataDescription* d);

// Selection. SetSelectionPhase enters (enter true) or leaves a phase of the kinds above.
std::int16_t SetSelectionPhase(DataObjectState* state, DataDescription* d, std::uint16_t kind,
                               bool enter);
// The table view's handling, on which the form view's own (FormSetSelectionPhase) builds.
std::int16_t TableSetSelectionPhase(DataObjectState* state, DataDescription* d,
                                    std::uint16_t kind, bool enter);
// Selects a row with events (leaving the current phase first, appending a row past the last
// one when insertion is allowed); 1 when the target lies beyond the rows and nothing may be
// added.
std::int16_t SelectRowWithEvents(DataObjectState* state, std::int32_t row);
// Without events (DBBENIGNROWSELECT, DBBENIGNCELLSELECT; the cell by its 1-based number).
std::int16_t BenignRowSelect(DataObjectState* state, std::int32_t row);
std::int16_t BenignCellSelect(DataObjectState* state, std::int32_t number);
// Opens the cell of the column at the 0-based index of the current row in the entry field.
std::int16_t PlaceEntryFieldOn(DataObjectState* state, std::int32_t index);
// Writes the entry field's text into the update matrix: 1 when there is nothing to write.
std::int16_t CommitEntryField(DataObjectState* state, DataDescription* d);
// Esc: reverts the cell of the column order (0: the whole row); -1 when the row keeps no
// change, so the edit control also sees the key.
std::int16_t RevertEdit(DataObjectState* state, std::uint16_t order);
// No rows: counts, phase and row command back to their start, the entry field destroyed.
std::int16_t ResetRows(DataObjectState* state, DataDescription* d);
// Whether a row of the cell matrix holds no value.
bool CellRowIsEmpty(const DataObjectState* state, const DataDescription* d, std::int32_t row);
// Gives the focus to the object, its entry field or away (DBSETFOCUS's body).
std::int16_t TakeFocus(DataObjectState* state);

// Moving from the keyboard and the status bar.
enum class RowMove { kFirst, kPrevious, kNext, kLast };
enum class ColumnMove { kFirst, kPrevious, kNext, kLast };  // the form view: in reading order
std::int16_t MoveToRow(DataObjectState* state, RowMove move);
std::int16_t MoveToColumn(DataObjectState* state, ColumnMove move);

}  // namespace merok::grid
