// Record editing: the script events a data object raises, the row command of the current row,
// its update matrix, and the operations that insert, submit, delete, revert and remove rows,
// the question asked before a row is deleted, and switching the edit state.
#include <string>

#include "dataobject/cell_text.h"
#include "dataobject/editing.h"
#include "dataobject/grid_layout.h"
#include "dataobject/grid_paint.h"
#include "dataobject/grid_view.h"
#include "dataobject/requests.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/editing.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

// Statuses that stay positive in 16 signed bits, so they differ from the plain refusal of -1.
constexpr std::uint16_t kCannotChangeEditState = 5171, kNotEditable = 5105,
                        kNothingToSubmit = 5166, kSubmitRefused = 5006, kRowReadOnlyResult = 5103;
constexpr std::uint16_t kDeleteQuestion = 105;
constexpr const char* kDeleteCaption = "Dravi Jor Data Object";

// The matrix row of a view row: the result matrix has five header rows.
std::int32_t MatrixRow(const DataObjectState* state, const DataDescription* d, std::int32_t row) {
    // Row 3 of the result is matrix row 8, while row 3 of another description is matrix row 3.
    return d == &state->result ? row + 5 : row;
}

// The protection bit a row command needs to be submitted; 0 for the others.
std::uint16_t PermissionFor(std::uint16_t command) {
    switch (command) {
        case kRowNew: return kProtectInsert;
        case kRowEdit: return kProtectUpdate;
        case kRowDelete: return kProtectDelete;
        // With 0 the test against the protection bits fails whatever they are, so a command that
        // is not a row change is refused.
        default: return 0;
    }
}

// Clears the entry field's modified flag, which RowHasBeenModified would otherwise still read as
// an unsaved change.
void ClearEntryModified(DataObjectState* state, const DataDescription* d) {
    if (state->entry_field && d->in_edit_state)
        user::SendMessage(user::HWND{state->entry_field}, user::EM_SETMODIFY, 0, 0);
}

void InvalidateRow(DataObjectState* state, const DataDescription* d, std::int32_t row) {
    if (d->view_type == kViewTable) InvalidatePart(state, nullptr, row, kPartRowStrip);
    else InvalidateFormCells(state);
}

// Returns 1 when the script refused by setting the answer to -1, kScriptUnwind when the script
// unwinds, and 0 otherwise. A failed call and a screen that is not running therefore refuse
// nothing.
std::int16_t FireWithAnswer(DataObjectState* state, std::uint16_t event, bool with_command) {
    if (!ScreenRuns(state)) return 0;
    ByteRestore guard(state->event_guard, 1);
    std::int16_t result = 0, answer = 0;
    std::int16_t command = static_cast<std::int16_t>(state->current ? state->current->row_command : 0);
    // The first slot takes the result and is not counted, so the argument count is 2 with the
    // command and 1 without. The answer comes last in both lists.
    std::int16_t* with[] = {&result, &command, &answer};
    std::int16_t* without[] = {&result, &answer};
    const std::int16_t status = with_command
                                    ? ScriptFireEventArgs(state->screen_object, event, 2, with)
                                    : ScriptFireEventArgs(state->screen_object, event, 1, without);
    if (status == kScriptUnwind) return kScriptUnwind;
    return status == 0 && answer == -1 ? 1 : 0;
}

// Enters the current cell again after the edit state changed; without rows the rows are reset.
std::int16_t EnterCellAgain(DataObjectState* state, DataDescription* d) {
    if (d->total_rows <= 0) {
        ResetRows(state, d);
        return 0;
    }
    if (!d->current_column) return 0;
    // The switch stands even when the cell cannot be opened now (no row entered yet).
    const std::int16_t placed = PlaceEntryFieldOn(state, ListIndexOf(d->columns, d->current_column));
    return placed == kScriptUnwind ? kScriptUnwind : 0;
}

}  // namespace

// Tells running from design mode. It decides whether events are raised at all, and whether
// submitting and deleting send a request or change the matrix directly.
bool ScreenRuns(const DataObjectState* state) {
    const ScreenRecord* screen = ScreenOf(state);
    return screen && screen->mode == kScreenRun && state->screen_object;
}

std::int16_t FireRowChanged(DataObjectState* state) {
    if (!ScreenRuns(state)) return 0;
    DataDescription* d = state->current;
    std::int16_t status = 0;
    {
        ByteRestore guard(state->event_guard, 1);
        DataColumn* kept = d ? d->current_column : nullptr;
        // During the event the script sees the pressed column as the current one. The real current
        // column is put back right after the call, before the status is examined, so an unwind
        // does not leave the wrong one behind.
        if (d) d->current_column = state->pressed_column;
        status = ScriptFireEvent(state->screen_object, kScriptEventRowChanged);
        if (d) d->current_column = kept;
    }
    if (status == kScriptUnwind) return kScriptUnwind;
    // Only an unwind stops here; other event failures are passed over and the row count is
    // refreshed.
    RefreshRowCount(state, 1);
    return 0;
}

// A return of 1 means the script rejected the cell's value; CopyRowIntoNewRow then resets that
// cell.
std::int16_t FireCellEditEnding(DataObjectState* state) {
    return FireWithAnswer(state, kScriptEventCellEditEnding, false);
}

// The current row command goes along as an argument, so the script can tell an insert from an edit
// or a delete. Callers must therefore set row_command before raising this event.
std::int16_t FireBeforeRowSubmit(DataObjectState* state) {
    return FireWithAnswer(state, kScriptEventBeforeRowSubmit, true);
}

// This event has no answer argument, so a script can react to the new row but not refuse it.
std::int16_t FireRowInserted(DataObjectState* state) {
    if (!ScreenRuns(state)) return 0;
    ByteRestore guard(state->event_guard, 1);
    return ScriptFireEvent(state->screen_object, kScriptEventRowInserted) == kScriptUnwind
               ? kScriptUnwind
               : 0;
}

// Hands the request kind to the script and returns the raw event status; DBQUERYEXECUTE3 acts only
// on an unwind.
std::int16_t RaiseRequestCompleted(DataObjectState* state, std::uint16_t kind) {
    if (!ScreenRuns(state)) return 0;
    ByteRestore guard(state->event_guard, 1);
    std::int16_t result = 0, argument = static_cast<std::int16_t>(kind);
    std::int16_t* args[] = {&result, &argument};
    return ScriptFireEventArgs(state->screen_object, kScriptEventQueryDone, 1, args);
}

std::int16_t RaiseRowChanged(DataObjectState* state) {
    return FireRowChanged(state);
}

void RefreshEditPanes(DataObjectState* state, std::uint16_t flag) {
    if (!state || state->status_bar == StatusBarHandle{}) return;
    for (std::uint16_t pane : {12, 13, 14, 15, 10}) StatusBarUpdatePane(state->status_bar, pane, flag);
}

void RefreshRowCount(DataObjectState* state, std::uint16_t flag) {
    if (state && state->status_bar != StatusBarHandle{}) StatusBarUpdatePane(state->status_bar, 9, flag);
}

// Kind 1 sets the write indicator and other kinds show the read one; SetEditState passes 1 and 2.
void SwitchEditIndicator(DataObjectState* state, std::uint16_t kind) {
    if (!state || state->status_bar == StatusBarHandle{}) return;
    if (kind != 1) {
        ShowReadIndicator(state);
        return;
    }
    StatusBarDropPane(state->status_bar, 2);
    const StatusPane pane{1, -1, 20, 0x0082};
    StatusBarSetPane(state->status_bar, &pane, 10);
}

void ShowEditIndicator(DataObjectState* state) {
    SwitchEditIndicator(state, 1);
}

// Looks for unsaved work in three places: text changed in the entry field, a delete mark on the
// current row, and values in the update matrix. Submitting, deleting and switching the edit state
// all depend on this answer.
bool RowHasBeenModified(DataObjectState* state, DataDescription* d) {
    if (!state || !d) return false;
    if (d->in_edit_state && state->entry_field &&
        user::SendMessage(user::HWND{state->entry_field}, user::EM_GETMODIFY, 0, 0))
        return true;
    if (d->row_command == kRowDelete && d->cell_matrix != MatrixHandle{}) {
        std::int32_t marked = 0;
        // The mark is found as a matrix row, so the current row is converted first: in the result,
        // view row 2 matches mark 7. A mark on a different row does not count.
        if (MatrixLocateMarkedRow(d->cell_matrix, 0, &marked) == 0 && marked > 0 &&
            marked == MatrixRow(state, d, d->current_row))
            return true;
    }
    if (d->update_matrix == MatrixHandle{}) return false;
    // A new row with an update matrix counts as modified even before a value is entered.
    if (d->row_command == kRowNew) return true;
    const std::int32_t count = static_cast<std::int32_t>(ListCount(d->columns));
    for (std::int32_t i = 1; i <= count; ++i) {
        std::uint16_t type = 0;
        std::int32_t length = 0;
        if (MatrixGetCellInfo(d->update_matrix, 1, i, &type, &length) != 0) return false;
        // A typed cell of length 0 is a deliberately emptied value and counts as a change. A cell
        // of type kMatrixEmpty and length 0 was not touched.
        if (length > 0 || (length == 0 && type != kMatrixEmpty)) return true;
    }
    return false;
}

bool RowModified(const DataObjectState* state) {
    // RowHasBeenModified takes a plain pointer but only reads the state, so removing const here
    // changes nothing in it.
    auto* s = const_cast<DataObjectState*>(state);
    return s && RowHasBeenModified(s, s->current);
}

// The command of a row with no pending operation: edit while the edit state is on, read-only
// otherwise. A caller switching that state must change in_edit_state first.
void SettleRowCommand(DataDescription* d) {
    d->row_command = d->in_edit_state ? kRowEdit : kRowReadOnly;
}

// Clearing the handle makes a second call do nothing and tells RowHasBeenModified that no values
// are pending.
void DestroyUpdateMatrix(DataDescription* d) {
    if (d->update_matrix != MatrixHandle{}) MatrixDestroy(d->update_matrix);
    d->update_matrix = MatrixHandle{};
}

// Appends a row to the current description, selects it and tells the script. The database is not
// touched here; the row is sent only when it is submitted.
std::int16_t InsertNewRow(DataObjectState* state, std::int16_t column, std::int32_t position) {
    if (!state || !state->current || !state->screen_object) return -1;
    DataDescription* d = state->current;
    DataColumn* saved_column = d->current_column;
    const std::uint16_t saved_command = d->row_command;
    ByteRestore busy(state->busy, 1);
    bool selected = false;
    // Undoes a failed insert. The old row command returns in each case but an unwind, which leaves
    // at once. The old cell is selected again only if the selection had not yet begun to move to
    // the new row.
    auto fail = [&](std::int16_t status) {
        if (status == kScriptUnwind) return status;
        if (!selected && saved_column) {
            d->current_column = saved_column;
            BenignCellSelect(state, ListIndexOf(d->columns, saved_column) + 1);
        }
        d->row_command = saved_command;
        return status;
    };
    // Rows are only added at the end, so a position must be 0 or lie past the last row: with 5
    // rows, 3 is refused and 6 is accepted.
    if (position != 0 && position <= d->total_rows) return fail(-1);
    if (column <= 0 && d->current_column) column = static_cast<std::int16_t>(d->current_column->order);
    if (d->total_rows > 0) {
        // The current row is left before anything is changed, so a refusal there stops the insert
        // with the rows as they were.
        if (const std::int16_t left = SetSelectionPhase(state, d, kPhaseLeave, false)) return fail(left);
    }
    d->row_command = kRowNew;
    // DBPREPUPDATEMAT also returns 0 when it creates no matrix, as with sql text, so the handle is
    // tested too.
    if (DBPREPUPDATEMAT(state->screen_object) != 0 || d->update_matrix == MatrixHandle{})
        return fail(-1);
    // Only the result can be given a fake matrix. A different description without a matrix cannot
    // take a row.
    if (d->cell_matrix == MatrixHandle{} && (d != &state->result || DBCREATEFAKERESULT(state) != 0))
        return fail(-1);
    if (MatrixAddRows(d->cell_matrix, 0, 1) != 0) return fail(-1);
    ++d->total_rows;
    if (d->view_type == kViewTable) {
        // The extra row may be the one that no longer fits, so the scroll bars are worked out
        // again. The corner needs painting only when both bars show.
        if (!d->vscroll_visible) UpdateScrollBars(state);
        if (d->vscroll_visible && d->hscroll_visible)
            InvalidatePart(state, nullptr, 0, kPartScrollCorner);
    }
    selected = true;
    if (const std::int16_t s = BenignRowSelect(state, d->total_rows)) return fail(s);
    if (const std::int16_t s = BenignCellSelect(state, column > 0 ? column : 1)) return fail(s);
    if (ScreenRuns(state)) {
        // FireRowChanged presents the pressed column as the current one, so it must point at the
        // new row's cell. Both events come after the selection has moved, so scripts find the new
        // row current.
        state->pressed_column = d->current_column;
        if (FireRowChanged(state) == kScriptUnwind) return kScriptUnwind;
        if (FireRowInserted(state) == kScriptUnwind) return kScriptUnwind;
    }
    if (d->view_type == kViewTable) {
        if (EnsureRowVisible(state, d, d->current_row) == kScriptUnwind) return kScriptUnwind;
        // Repaints the line below the new last row, which has moved down by one.
        InvalidatePart(state, nullptr, d->total_rows + 1, kPartZCell);
    }
    RefreshRowCount(state, 0);
    RefreshEditPanes(state, 1);
    return 0;
}

// Sends the pending row change when the screen runs, or stores it directly in design mode. It
// returns 0 when done, 1 when nothing was modified or the script refused, -1 when not permitted or
// declined, and otherwise the request's status.
std::int16_t SubmitRow(DataObjectState* state, DataDescription* d) {
    if (!RowHasBeenModified(state, d)) return 1;
    std::int16_t status = 0;
    if (ScreenRuns(state)) {
        const std::uint16_t command = d->row_command;
        const std::uint16_t needed = PermissionFor(command);
        // A command without a matching protection bit is turned away before the script or the
        // database hears of it.
        if (!needed || !(d->protection & needed)) {
            user::MessageBeep(0xFFFF);
            return -1;
        }
        ByteRestore guard(state->event_guard, 1);
        if (const std::int16_t veto = FireBeforeRowSubmit(state)) return veto;
        // A declined question has already removed the delete mark and settled the row command, so
        // nothing is left to undo here.
        if (command == kRowDelete && d->verify_delete && ConfirmRowDelete(state, d) != 0) return -1;
        // The row command serves directly as the request kind. With no script context, a failure
        // is reported in mode 2.
        status = static_cast<std::int16_t>(DBQUERYEXECUTE3(nullptr, state->screen_object, command, 1));
        if (status == kScriptUnwind) return kScriptUnwind;
        // 1 already means "nothing modified" or "refused" to callers, so a request status of 1 is
        // turned into -1.
        if (status == 1) status = -1;
    } else if (d->update_matrix != MatrixHandle{} && d->cell_matrix != MatrixHandle{}) {
        // Criteria rows are edited in design mode without a request.
        bool moved = false;
        const std::int32_t count = static_cast<std::int32_t>(ListCount(d->columns));
        for (std::int32_t i = 1; i <= count; ++i) {
            std::uint16_t type = 0;
            std::int32_t length = 0;
            if (MatrixGetCellInfo(d->update_matrix, 1, i, &type, &length) != 0 || type == kMatrixEmpty)
                continue;
            MatrixTransferCell(d->update_matrix, 1, i, d->cell_matrix,
                               MatrixRow(state, d, d->current_row), i);
            moved = true;
        }
        // Changed criteria no longer match the rows loaded with the old ones, so the result is
        // dropped and its row count goes back to 0.
        if (moved && state->result.cell_matrix != MatrixHandle{}) {
            MatrixDestroy(state->result.cell_matrix);
            state->result.cell_matrix = MatrixHandle{};
            state->result.total_rows = 0;
        }
        // A criteria row whose cells have all become empty is removed instead of staying as a
        // blank line.
        if (CellRowIsEmpty(state, d, d->current_row)) {
            DestroyUpdateMatrix(d);
            status = DeleteCurrentRow(state, d);
            if (status == kScriptUnwind) return kScriptUnwind;
        }
    }
    RefreshEditPanes(state, 1);
    // After a failure the update matrix and the row command stay, so the values can be corrected
    // and submitted again.
    if (status == 0) {
        if (d->total_rows >= 1) SettleRowCommand(d);
        DestroyUpdateMatrix(d);
    }
    return status;
}

// Returns 0 only for a yes. With another answer it takes back the delete mark and settles the row
// command, so callers need not do so.
std::int16_t ConfirmRowDelete(DataObjectState* state, DataDescription* d) {
    char question[256] = "";
    user::LoadString(LibraryInstance(), kDeleteQuestion, question, sizeof question);
    const ScreenRecord* screen = ScreenOf(state);
    // The modal section must be closed again after the box, whatever the answer, so UtilLeaveModal
    // comes before the answer is tested.
    void* modal = UtilEnterModal(HeapOf(state));
    const int answer =
        user::MessageBox(screen ? static_cast<std::uint16_t>(screen->window) : 0, question,
                         kDeleteCaption, user::MB_YESNO | user::MB_ICONQUESTION);
    UtilLeaveModal(modal);
    if (answer == user::IDYES) return 0;
    // A mark left on the row would make RowHasBeenModified go on reporting a pending delete.
    if (d->cell_matrix != MatrixHandle{})
        MatrixUnmarkRow(d->cell_matrix, MatrixRow(state, d, d->current_row));
    SettleRowCommand(d);
    RefreshEditPanes(state, 1);
    return -1;
}

// Deletes the current row by request when the screen runs, or straight from the matrix in design
// mode. It returns 0 when deleted or when there is no current row, and 1 when unsaved changes
// stand in the way or the script refused.
std::int16_t DeleteCurrentRow(DataObjectState* state, DataDescription* d) {
    if (!d->in_edit_state || !(d->protection & kProtectDelete)) {
        user::MessageBeep(0xFFFF);
        return -1;
    }
    if (d->current_row < 1) return 0;
    std::int16_t status = 0;
    if (ScreenRuns(state)) {
        if (RowHasBeenModified(state, d)) return 1;
        ByteRestore guard(state->event_guard, 1);
        const std::uint16_t before = d->row_command;
        // Set before the event, because the script is given the row command as its argument. The
        // old command is kept for the case that the deletion does not go through.
        d->row_command = kRowDelete;
        status = FireBeforeRowSubmit(state);
        // The script is asked first, then the user, and only then is the request sent; a refusal
        // at one step skips the rest. After success ApplyEdit has already removed the row and
        // corrected the counters, so this branch does not touch them.
        if (status == 0 && d->verify_delete) status = ConfirmRowDelete(state, d);
        if (status == 0) {
            status = static_cast<std::int16_t>(
                DBQUERYEXECUTE3(nullptr, state->screen_object, kRequestDelete, 1));
            if (status == 1) status = -1;
        }
        if (status == kScriptUnwind) return kScriptUnwind;
        // A vetoed, declined or failed deletion leaves the row as it was: a later submit must
        // not delete it.
        if (status != 0) {
            d->row_command = before;
            if (d->cell_matrix != MatrixHandle{} && d->current_row > 0)
                MatrixUnmarkRow(d->cell_matrix, MatrixRow(state, d, d->current_row));
            return status;
        }
    } else {
        if (d->cell_matrix == MatrixHandle{}) return -1;
        status = static_cast<std::int16_t>(
            MatrixDeleteRow(d->cell_matrix, MatrixRow(state, d, d->current_row)));
        if (status != 0) return status;
        --d->total_rows;
        if (d->total_rows > 0) {
            // The row that moved up takes the selection, or the new last row when the last one was
            // deleted: removing row 4 of 4 selects row 3.
            BenignRowSelect(state, d->current_row > d->total_rows ? d->total_rows : d->current_row);
        } else {
            ResetRows(state, d);
        }
        if (d->row_command == kRowNew) d->row_command = kRowEdit;
        // In design mode the criteria belong to the screen, so removing a row marks the screen as
        // modified.
        if (ScreenRecord* screen = ScreenOf(state)) screen->modified = 1;
        RefreshRowCount(state, 1);
    }
    // Leftover values and the entry field's flag belonged to the deleted row and would otherwise
    // count as changes to the row now in its place.
    DestroyUpdateMatrix(d);
    ClearEntryModified(state, d);
    if (d->view_type == kViewTable) {
        // The rows below have moved up, so the whole cell area is redrawn rather than a single
        // row.
        InvalidatePart(state, nullptr, 0, kPartCellArea);
        InvalidatePart(state, nullptr, 0, kPartZCol);
        if (d->current_row > 0 && EnsureRowVisible(state, d, d->current_row) == kScriptUnwind)
            return kScriptUnwind;
    } else {
        InvalidateFormCells(state);
    }
    return 0;
}

// Editing needs shown rows that can be traced back to stored ones. Joins, own sql text, grouped
// columns and columns with calc_type 1 rule that out, as does the read-only flag. The columns
// checked are those of the result, even when a different description is current.
bool CanEditDataObject(const DataObjectState* state) {
    const DataDescription* d = state ? state->current : nullptr;
    if (!d || d->read_only || ListCount(state->joins) > 0 || (state->sql && *state->sql))
        return false;
    for (UtilListNode* n = state->result.columns ? state->result.columns->first : nullptr; n; n = n->next) {
        const auto* c = static_cast<const DataColumn*>(n->element);
        if (c->is_group || c->calc_type == 1) return false;
    }
    return true;
}

std::int16_t SetEditState(DataObjectState* state, std::uint8_t on) {
    if (!state || !state->screen_object || !state->current) return -1;
    DataDescription* d = state->current;
    // Both sides are reduced to true or false, so a nonzero value other than 1 does not look like
    // a change.
    if ((d->in_edit_state != 0) == (on != 0)) return 0;
    // Pending changes must be submitted or cancelled first, since the switch resets the row
    // command and would lose track of them.
    if (RowHasBeenModified(state, d)) return static_cast<std::int16_t>(kCannotChangeEditState);
    std::int16_t status = 0;
    if (on) {
        if (!CanEditDataObject(state)) return static_cast<std::int16_t>(kNotEditable);
        // With no right to insert, update or delete, an edit state would have no use, so it is
        // refused with -1.
        if (!(d->protection & (kProtectUpdate | kProtectInsert | kProtectDelete))) return -1;
        {
            ByteRestore busy(state->busy, 1);
            d->in_edit_state = 1;
            // Only the read-only command is replaced; another one keeps its meaning.
            if (d->row_command == kRowReadOnly) d->row_command = kRowEdit;
            status = EnterCellAgain(state, d);
        }
        if (status == 0 && !state->indicator_shows_write) {
            SwitchEditIndicator(state, 1);
            state->indicator_shows_write = 1;
        }
    } else {
        {
            ByteRestore busy(state->busy, 1);
            // Cleared before the inserted row is removed, so that SettleRowCommand inside
            // RemoveInsertedRow arrives at read-only. A new row that still has its update matrix
            // was turned back above, so one reaching this point has none.
            d->in_edit_state = 0;
            if (d->row_command == kRowNew && RemoveInsertedRow(state, d) == kScriptUnwind)
                return kScriptUnwind;
            d->row_command = kRowReadOnly;
            status = EnterCellAgain(state, d);
        }
        // The write indicator is taken down only for the result, and the flag keeps it from being
        // switched twice.
        if (state->indicator_shows_write && d == &state->result) {
            SwitchEditIndicator(state, 2);
            state->indicator_shows_write = 0;
        }
    }
    if (status == 0 && d->view_type == kViewTable) {
        kernel::RECT r;
        // The line after the last row is redrawn for the changed state, but only if it is in view.
        if (TableViewPartRect(state, kPartRowStrip, nullptr, d->total_rows + 1, &r) != kPartHidden)
            InvalidatePart(state, nullptr, d->total_rows + 1, kPartZCell);
    }
    return status;
}

// Fills the update matrix of a new row with the texts of the source row, cell by cell, as if each
// had been entered, so the script can reject single values. The new row must already be selected,
// since the cells are selected in it.
std::int16_t CopyRowIntoNewRow(DataObjectState* state, DataDescription* d, std::int32_t source) {
    const std::uint16_t selector = state->current == &state->result ? kSelectResult : kSelectQuery;
    if (d->update_matrix == MatrixHandle{} &&
        (DBPREPUPDATEMAT(state->screen_object) != 0 || d->update_matrix == MatrixHandle{})) {
        d->update_matrix = MatrixHandle{};
        return -1;
    }
    std::int32_t position = 0;
    for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next) {
        auto* c = static_cast<DataColumn*>(n->element);
        ++position;
        // Columns whose twin is a reference or read-only are left untouched in the new row. The
        // position has already been counted, so later columns still read from the right place.
        if (d == &state->result && c->twin && (c->twin->is_reference || c->twin->read_only)) continue;
        std::string text;
        CellText(state->screen_object, selector, source, position, true, text);
        // The source is read by the column's place in the list, but the value is stored under the
        // column's order, which is how the update matrix is addressed here.
        MatrixSetCell(d->update_matrix, 1, c->order, kMatrixString, text.c_str(),
                      static_cast<std::int32_t>(text.size()));
        d->selection_phase = kPhaseNone;
        // The cell is selected before the event, so the script finds the column in question as the
        // current one.
        BenignCellSelect(state, position);
        const std::int16_t veto = FireCellEditEnding(state);
        if (veto == kScriptUnwind) return kScriptUnwind;
        // A rejected value only resets its own cell; copying goes on with the next column.
        if (veto == 1) {
            MatrixInitCell(d->update_matrix, 1, c->order);
            BenignCellSelect(state, position);
        }
    }
    return 0;
}

// Takes back a row added by InsertNewRow. Such a row stands at the end, so the last row is removed
// and total_rows, not current_row, names it.
std::int16_t RemoveInsertedRow(DataObjectState* state, DataDescription* d) {
    if (d->current_row == 0) return 0;
    const bool had_column = d->current_column != nullptr;
    DataColumn* back = d->current_column;
    std::int32_t number = 0;
    if (back) {
        number = ListIndexOf(d->columns, back) + 1;
    } else {
        // Without a current column the first visible one is used, but only for the event below;
        // the selection then gets 0. A negative index means that no column is visible.
        const std::int16_t first = DBGETFIRSTVISIBLECOL(state, d->columns);
        number = first < 0 ? 0 : first + 1;
        back = number ? static_cast<DataColumn*>(ListAt(d->columns, std::uint32_t(number - 1))) : nullptr;
    }
    std::uint16_t status = 0;
    // A failure here does not stop the cleanup; the status is returned at the end.
    if (d->cell_matrix != MatrixHandle{})
        status = MatrixDeleteRow(d->cell_matrix, MatrixRow(state, d, d->total_rows));
    if (d->total_rows > 0) --d->total_rows;
    // With the new row 6 of 6 current, the total and the current row both become 5, and the
    // previous row moves back with them.
    if (d->current_row > d->total_rows) {
        --d->current_row;
        if (d->previous_row > 0) --d->previous_row;
    }
    SettleRowCommand(d);
    DestroyUpdateMatrix(d);
    if (d->view_type == kViewTable) {
        for (std::uint16_t part : {kPartZCell, kPartRowStrip}) {
            InvalidatePart(state, nullptr, d->total_rows + 2, part);
            if (d->total_rows == 0) InvalidatePart(state, nullptr, 1, part);
        }
    }
    if (d->total_rows == 0) {
        ResetRows(state, d);
    } else {
        if (BenignRowSelect(state, d->total_rows) == kScriptUnwind) return kScriptUnwind;
        if (BenignCellSelect(state, had_column ? number : 0) == kScriptUnwind) return kScriptUnwind;
    }
    if (ScreenRuns(state)) {
        // FireRowChanged shows the script the pressed column, so the column found above is stored
        // there first.
        state->pressed_column = back;
        if (FireRowChanged(state) == kScriptUnwind) return kScriptUnwind;
    }
    RefreshRowCount(state, 0);
    return static_cast<std::int16_t>(status);
}

// Drops the pending operation of the current row without sending anything: an inserted row is
// removed, a delete mark is taken back, and entered values are discarded. An unwind inside is
// returned as kScriptFailed. Each query calls this before its request is built.
std::uint16_t CancelRowOperation(DataObjectState* state) {
    if (!state || !state->current) return static_cast<std::uint16_t>(-1);
    DataDescription* d = state->current;
    DestroyUpdateMatrix(d);
    ClearEntryModified(state, d);
    state->navigating = 1;
    if (d->row_command == kRowNew) {
        if (RemoveInsertedRow(state, d) == kScriptUnwind) return kScriptFailed;
        if (d->total_rows == 0 && TakeFocus(state) == kScriptUnwind) return kScriptFailed;
    } else if (d->row_command == kRowDelete) {
        // A row marked for deletion is still in the matrix, so removing the mark is enough to
        // restore it.
        if (d->cell_matrix != MatrixHandle{} && d->current_row > 0)
            MatrixUnmarkRow(d->cell_matrix, MatrixRow(state, d, d->current_row));
        SettleRowCommand(d);
    }
    InvalidateRow(state, d, d->current_row);
    if (state->vscroll_window) user::EnableWindow(user::HWND{state->vscroll_window}, 1);
    // DBPREVIEWDATA puts the printing mark on the result before running its query, and that query
    // comes through here, so the mark must survive.
    if (state->result.row_command != kRowPrinting) SettleRowCommand(&state->result);
    RefreshEditPanes(state, 1);
    return 0;
}

}  // namespace merok::grid

using namespace merok;
using namespace merok::grid;

extern "C" {

std::uint8_t DBHASROWBEENMODIFIED(DataObjectState* state, DataDescription* description) {
    return RowHasBeenModified(state, description) ? 1 : 0;
}

std::uint16_t DBINSERTNEWROW(ScreenObjectRecord* object, DataObjectState* state, std::uint16_t,
                             std::int16_t column, std::int32_t position) {
    if (!state) return static_cast<std::uint16_t>(-1);
    // InsertNewRow refuses a state without a screen object, so the caller's object is adopted when
    // none is set.
    if (!state->screen_object) state->screen_object = object;
    return static_cast<std::uint16_t>(InsertNewRow(state, column, position));
}

// Submits the current row for a script. Unlike SubmitRow it reports a missing or forbidden row
// command as an error, passes the script context on to the request, and ends the entry in the
// current cell first.
std::uint16_t DBSUBMIT(LangContext* context, ScreenObjectRecord* object) {
    DataObjectState* state = object ? object->data_state : nullptr;
    if (!state || !state->current) return static_cast<std::uint16_t>(-1);
    DataDescription* d = state->current;
    const std::uint16_t command = d->row_command;
    // Returns the given code after reporting it, unless the report itself ended in kScriptFailed,
    // which then takes its place.
    auto report = [&](std::uint16_t code) {
        std::uint16_t answer = 0;
        const std::uint16_t reported =
            LangReportError(context, object, 2, 0, 0, kLangFlagRequest, 0, code, nullptr, &answer);
        return reported == kScriptFailed ? std::uint16_t{kScriptFailed} : code;
    };
    if (command < kRowNew || command > kRowDelete) return report(kNothingToSubmit);
    // A row command the description's protection forbids is refused as a read-only result.
    if (!(d->protection & PermissionFor(command))) return report(kRowReadOnlyResult);
    if (d->in_edit_state && d->current_column) {
        // The column is remembered because changing the phase may move the current column; the
        // entry field is then placed on the same one again. This happens before the script is
        // asked about the row.
        DataColumn* column = d->current_column;
        std::int16_t status = SetSelectionPhase(state, d, kPhaseCell, false);
        if (status == 0) status = PlaceEntryFieldOn(state, ListIndexOf(d->columns, column));
        if (status == merok::grid::kScriptUnwind) return kScriptFailed;
        if (status != 0) return kSubmitRefused;
    }
    const std::int16_t veto = FireBeforeRowSubmit(state);
    if (veto == merok::grid::kScriptUnwind) return kScriptFailed;
    if (veto == 1) return kSubmitRefused;
    // ConfirmRowDelete has already removed the mark; cancelling also discards entered values and
    // redraws the row.
    if (command == kRowDelete && d->verify_delete && ConfirmRowDelete(state, d) != 0) {
        CancelRowOperation(state);
        return kSubmitRefused;
    }
    // A failed request returns before the cleanup, so the row command and its values remain for
    // another submit.
    if (const std::uint16_t status = DBQUERYEXECUTE3(context, object, command, 1)) return status;
    SettleRowCommand(d);
    DestroyUpdateMatrix(d);
    return 0;
}

}  // extern "C"
