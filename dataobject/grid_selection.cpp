// Selection and the entry field: the selection phases of a description, rows and cells
// selected with and without script events, the entry field (a data-bound edit control of the
// host services) laid over the current cell, filled, committed to the update matrix and
// reverted, and the focus.
#include <algorithm>
#include <string>
#include <vector>

#include "dataobject/cell_text.h"
#include "dataobject/editing.h"
#include "dataobject/form_view.h"
#include "dataobject/grid_layout.h"
#include "dataobject/grid_paint.h"
#include "dataobject/grid_view.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/handles.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/control_styles.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/editing.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/ql_controls.h"

namespace merok::grid {
namespace {

using kernel::RECT;

// Number of the string resource that SetFieldText shows when the control refuses a text.
constexpr std::uint16_t kErrorText = 112;

user::HWND Field(const DataObjectState* state) {
    return user::HWND{state->entry_field};
}

// Answers false when there is no entry field, so callers need not test for one first.
bool FieldModified(const DataObjectState* state) {
    return state->entry_field && user::SendMessage(Field(state), user::EM_GETMODIFY, 0, 0);
}

// In the result's matrix the data starts five rows down: row 1 of the result is matrix row 6.
// Other descriptions use the row number as it is.
std::int32_t MatrixRow(const DataObjectState* state, const DataDescription* d, std::int32_t row) {
    return d == &state->result ? row + 5 : row;
}

// Whether a column takes part in moving between columns.
bool Shown(const DataObjectState* state, const DataDescription* d, const DataColumn* c) {
    return d != &state->result || (!c->is_reference && c->saved_width == 0);
}

// Gives a position counted from 0, or -1 when no column is shown. BenignRowSelect adds 1 to it, so
// that -1 turns into cell number 0, which stands for "no cell".
std::int32_t FirstShown(const DataObjectState* state, const DataDescription* d) {
    const std::int32_t count = static_cast<std::int32_t>(ListCount(d->columns));
    for (std::int32_t i = 0; i < count; ++i)
        if (Shown(state, d, static_cast<const DataColumn*>(ListAt(d->columns, std::uint32_t(i))))) return i;
    return -1;
}

std::int32_t LastShown(const DataObjectState* state, const DataDescription* d) {
    for (std::int32_t i = static_cast<std::int32_t>(ListCount(d->columns)) - 1; i >= 0; --i)
        if (Shown(state, d, static_cast<const DataColumn*>(ListAt(d->columns, std::uint32_t(i))))) return i;
    return -1;
}

// The control is made on first need and then reused until CloseEntryField destroys it, so calling
// this repeatedly is cheap. It starts hidden, since its place is not known until ShowField works
// it out. Without a screen, a screen object or a window the answer is false and nothing is
// created.
bool CreateEntryField(DataObjectState* state) {
    if (state->entry_field) return true;
    ScreenRecord* screen = ScreenOf(state);
    if (!screen || !state->screen_object || !state->window) return false;
    const user::HWND field = QLCREATEWINDOW_QL_DBEDIT(
        "",
        user::WS_CHILD | user::WS_CLIPSIBLINGS | user::ES_MULTILINE | user::ES_AUTOHSCROLL |
            user::ES_AUTOVSCROLL,
        screen, state->screen_object);
    if (!field) return false;
    user::ShowWindow(field, user::SW_HIDE);
    state->entry_field = field.value;
    return true;
}

// Sets the field's text; a text the control refuses leaves it read-only with the error text.
void SetFieldText(DataObjectState* state, const char* text) {
    if (user::SendMessage(Field(state), user::WM_SETTEXT, 0, reinterpret_cast<kernel::LPARAM>(text)))
        return;
    // The field is made read-only before the error text goes in, so the user cannot edit that text
    // and have it committed as data. The next ShowField sets the read-only state afresh, which
    // ends this condition.
    char error[64] = "*** Error ***";
    user::LoadString(LibraryInstance(), kErrorText, error, sizeof error);
    user::SendMessage(Field(state), user::EM_SETREADONLY, 1, 0);
    user::SendMessage(Field(state), user::WM_SETTEXT, 0, reinterpret_cast<kernel::LPARAM>(error));
}

// The stored text of the current row's cell in the column, as the entry field shows it.
std::string StoredText(DataObjectState* state, DataDescription* d, const DataColumn* c) {
    // The formatted text is asked for just when the result is shown outside the edit state. In the
    // edit state the field gets the unformatted text, which is also what a commit writes back.
    const std::uint16_t selector = d == &state->result ? kSelectResult : kSelectQuery;
    const bool formatted = d == &state->result && !d->in_edit_state;
    std::string text;
    // Read past the entry field: the phase stands at 0 while the cell is read.
    const std::uint16_t phase = d->selection_phase;
    d->selection_phase = kPhaseNone;
    CellText(state->screen_object, selector, d->current_row, ListIndexOf(d->columns, c) + 1,
             formatted, text);
    d->selection_phase = phase;
    return text;
}

// The entry field's rectangle and clip rectangle for the current row's cell in the column.
bool FieldRect(DataObjectState* state, const DataDescription* d, const DataColumn* c, RECT* rect,
               RECT* clip) {
    if (d->view_type == kViewTable) {
        if (TableViewPartRect(state, kPartCellInterior, c, d->current_row, rect) == kPartNone) return false;
        TableViewPartRect(state, kPartCellArea, nullptr, 0, clip);
        return true;
    }
    // In the form view a column that cannot be placed has no rectangle, so the answer is false and
    // both rectangles stay unset.
    if (!CellPlaceable(state, c)) return false;
    FormViewPartRect(state, kFormEntryField, c, rect);
    FormViewPartRect(state, kFormBody, nullptr, clip);
    return true;
}

// Shows the entry field over the current row's cell in the column; with text set, the text
// replaces what the field shows unless the field was edited.
std::int16_t ShowField(DataObjectState* state, DataDescription* d, DataColumn* c, bool with_text) {
    // A minimised object answers 0, so callers carry on as if the field had been shown. A missing
    // column, a column without description, or a field or rectangle that cannot be had answers -1.
    if (state->is_minimised) return 0;
    if (!c || !c->description || !CreateEntryField(state)) return -1;
    RECT rect, clip;
    if (!FieldRect(state, d, c, &rect, &clip)) return -1;
    std::uint8_t read_only = 0;
    if (d == &state->result) {
        // The permission comes from the column's twin when it has one. The result is read-only
        // outside the edit state, and inside it for reference and read-only columns; for other
        // descriptions the field stays writable.
        const DataColumn* q = c->twin ? c->twin : c;
        read_only = !d->in_edit_state ? 1 : (q->is_reference || q->read_only) ? 1 : 0;
    }
    const user::HWND field = Field(state);
    user::SendMessage(field, user::EM_SETREADONLY, read_only, 0);
    // The field is cut at the right and bottom edges of the clip rectangle while its left and top
    // stay put. A cell from 150 to 260 with the clip ending at 200 gives a width of 50. A cell
    // starting beyond the edge gives a negative size, which is raised to 0 below.
    const int width = std::min(clip.right, rect.right) - rect.left;
    const int height = std::min(clip.bottom, rect.bottom) - rect.top;
    const bool modified = FieldModified(state);
    std::string text;
    if (!modified && with_text) {
        // A limit of 0 lifts the control's text limit to its maximum, and has to come before the
        // text is set for a long cell to be accepted whole.
        user::SendMessage(field, user::EM_LIMITTEXT, 0, 0);
        const gdi::HFONT font = CellFont(c->cell.font);
        // The field owns its font. The old one is fetched before the change and deleted after it,
        // so that the control never holds a deleted font; CloseEntryField deletes the last one.
        const auto old = static_cast<std::uint32_t>(user::SendMessage(field, user::WM_GETFONT, 0, 0));
        if (font) {
            user::SendMessage(field, user::WM_SETFONT, font.value, 0);
            if (old && old != font.value) gdi::DeleteObject(gdi::HFONT{old});
        }
        text = StoredText(state, d, c);
        SetFieldText(state, text.c_str());
    }
    state->entry_field_rect = DataPixelRect{static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                                            static_cast<std::int16_t>(rect.left + std::max(width, 0)),
                                            static_cast<std::int16_t>(rect.top + std::max(height, 0))};
    user::SetWindowPos(field, user::HWND{}, rect.left, rect.top, std::max(width, 0), std::max(height, 0),
                       user::SWP_NOZORDER | user::SWP_SHOWWINDOW);
    user::InvalidateRect(field, nullptr, 0);
    user::UpdateWindow(field);
    // Takes the field's rectangle out of the parent's pending paint, as the field has just painted
    // itself there.
    if (state->window) user::ValidateRect(user::HWND{state->window}, &rect);
    // In mouse mode, on an editable description, the caret goes to the start. After moving by row
    // or scrolling, the whole text is selected so that typing replaces it. Text is empty when no
    // new text was loaded, so merely moving the field leaves the user's selection alone.
    if (state->mouse_mode && d->in_edit_state && (d->protection & (kProtectUpdate | kProtectInsert)))
        user::SendMessage(field, user::EM_SETSEL, 0, 0);
    else if (state->navigating && !modified && !text.empty())
        user::SendMessage(field, user::EM_SETSEL, 0, kernel::MAKELONG(0, 0xFFFF));
    return 0;
}

// Hides the control but keeps it, with its text and font, for the next ShowField.
void HideField(DataObjectState* state) {
    if (state->entry_field) user::ShowWindow(Field(state), user::SW_HIDE);
}

// The table view repaints one cell; the form view marks its cells as a whole.
void InvalidateCell(DataObjectState* state, const DataDescription* d, const DataColumn* c) {
    if (d->view_type == kViewTable) InvalidatePart(state, c, d->current_row, kPartCell);
    else InvalidateFormCells(state);
}

void InvalidateRowParts(DataObjectState* state, const DataDescription* d, std::int32_t row) {
    // Row 0 means there was no current row before, so there is nothing to repaint.
    if (row <= 0) return;
    InvalidatePart(state, nullptr, row, kPartZCell);
    InvalidatePart(state, nullptr, row, kPartRowStrip);
    (void)d;
}

// Keeps selection_count in step with the flags: a flag that already has the wanted value is not
// counted again, and the count does not go below 0.
void SelectCellFlag(DataDescription* d, DataColumn* c, bool on) {
    if (!c || (c->cell.selected != 0) == on) return;
    c->cell.selected = on ? 1 : 0;
    if (on) ++d->selection_count;
    else if (d->selection_count) --d->selection_count;
}

// Header selection belongs to the current column's label and is counted in selection_count, like a
// selected cell. The title and the two Z regions carry a flag of their own and are not counted.
void SelectRegion(DataObjectState* state, DataDescription* d, std::uint16_t kind, bool on) {
    const std::uint8_t v = on ? 1 : 0;
    switch (kind) {
        case kPhaseTitle: d->title.selected = v; break;
        case kPhaseZLabel:
            d->zlabel.selected = v;
            InvalidatePart(state, nullptr, 0, kPartZLabel);
            break;
        case kPhaseZColumn:
            d->zcol.selected = v;
            InvalidatePart(state, nullptr, 0, kPartZCol);
            break;
        case kPhaseHeader:
            if (d->current_column && (d->current_column->label.selected != 0) != on) {
                d->current_column->label.selected = v;
                if (on) ++d->selection_count;
                else if (d->selection_count) --d->selection_count;
            }
            InvalidatePart(state, d->current_column, 0, kPartHeaderCell);
            break;
        default: break;
    }
}

// Answers 0 when the cell was left, 1 when a script vetoed it, kScriptUnwind, or the negative
// status of a failed commit. Unless the answer is 0 the cell stays selected and its field is not
// hidden here. The current column is kept in each case; TableSetSelectionPhase is what clears it.
std::int16_t LeaveCell(DataObjectState* state, DataDescription* d) {
    if (d->selection_phase != kPhaseCell) return 0;
    DataColumn* c = d->current_column;
    if (!c) {
        d->selection_phase = kPhaseNone;
        return 0;
    }
    if (state->entry_field && d->in_edit_state) {
        const std::int16_t committed = CommitEntryField(state, d);
        if (committed < 0) return committed;
        // The event fires just when a changed text was really stored; an untouched field makes
        // CommitEntryField answer 1, which skips it. The phase stands at none while the script
        // runs, so a nested LeaveCurrentCell finds no cell and does not commit again. A veto puts
        // the phase back.
        if (committed == 0 && ScreenRuns(state)) {
            d->selection_phase = kPhaseNone;
            const std::int16_t veto = FireCellEditEnding(state);
            if (veto == kScriptUnwind) return kScriptUnwind;
            d->selection_phase = kPhaseCell;
            if (veto) return 1;
        }
        // Clears the modified mark so that the text just stored is not committed a second time,
        // and so that the next ShowField may load another cell's text.
        user::SendMessage(Field(state), user::EM_SETMODIFY, 0, 0);
    }
    d->selection_phase = kPhaseNone;
    HideField(state);
    SelectCellFlag(d, c, false);
    InvalidateCell(state, d, c);
    return 0;
}

// The cell goes first, because committing it can be what makes the row modified. A modified row is
// then submitted, and a refusal stops the leaving. An inserted row left unchanged is removed
// again, unless it is the sole row.
std::int16_t LeaveRow(DataObjectState* state, DataDescription* d) {
    if (d->selection_phase == kPhaseCell)
        if (const std::int16_t s = LeaveCell(state, d)) return s;
    if (RowHasBeenModified(state, d)) {
        if (const std::int16_t s = SubmitRow(state, d)) return s;
    } else if (d->row_command == kRowNew && d->total_rows > 1) {
        if (RemoveInsertedRow(state, d) == kScriptUnwind) return kScriptUnwind;
    }
    d->selection_phase = kPhaseNone;
    state->within_row = 0;
    // The form view keeps the update matrix here.
    if (d->view_type != kViewForm) DestroyUpdateMatrix(d);
    if (d->view_type == kViewTable) InvalidatePart(state, nullptr, d->current_row, kPartRowStrip);
    return 0;
}

// Keeps TakeFocus from selecting the row again from inside its own selection.
int g_focus_depth = 0;

// Another data object is entered through DBSETFOCUS, so that it can place its own entry field or
// pass the focus on; other objects get the plain window focus.
void FocusObject(ScreenObjectRecord* object) {
    if (IsDataObjectType(object->type) && object->data_state) DBSETFOCUS(object);
    else if (object->window) user::SetFocus(user::HWND{object->window});
}

// Goes to the next object in tab order, or to the screen's window when there is no other object to
// go to.
void GiveFocusAway(ScreenObjectRecord* object) {
    ScreenRecord* screen = object ? object->screen : nullptr;
    if (!screen) return;
    ScreenObjectRecord* next = ScreenNextTabObject(screen, object);
    if (next && next != object) FocusObject(next);
    else if (screen->window) user::SetFocus(user::HWND{screen->window});
}

}  // namespace

// Without a matrix, or for row 0, the row counts as empty. A cell whose information cannot be read
// counts as empty too, so one readable cell with a length above 0 decides the answer.
bool CellRowIsEmpty(const DataObjectState* state, const DataDescription* d, std::int32_t row) {
    if (d->cell_matrix == MatrixHandle{} || row <= 0) return true;
    const std::int32_t count = static_cast<std::int32_t>(ListCount(d->columns));
    for (std::int32_t i = 1; i <= count; ++i) {
        std::uint16_t type = 0;
        std::int32_t length = 0;
        if (MatrixGetCellInfo(d->cell_matrix, MatrixRow(state, d, row), i, &type, &length) == 0 &&
            length > 0)
            return false;
    }
    return true;
}

// Puts the description into its state without rows, dropping pending changes and the field. The
// answer is a constant -1, which TakeFocus passes on as its own.
std::int16_t ResetRows(DataObjectState* state, DataDescription* d) {
    d->total_rows = d->current_row = d->previous_row = 0;
    d->selection_phase = kPhaseNone;
    state->within_row = 0;
    d->row_command = kRowReadOnly;
    DestroyUpdateMatrix(d);
    CloseEntryField(state);
    return -1;
}

void CloseEntryField(DataObjectState* state) {
    if (!state || !state->entry_field) return;
    const user::HWND field = Field(state);
    // The font is asked for while the window still exists and deleted once the window is gone,
    // since a control must not be left with a deleted font.
    const auto font = static_cast<std::uint32_t>(user::SendMessage(field, user::WM_GETFONT, 0, 0));
    user::DestroyWindow(field);
    state->entry_field = 0;
    if (font) gdi::DeleteObject(gdi::HFONT{font});
    if (state->edit_global_handle) {
        // The block behind edit_global_handle is released after the window is destroyed, and the
        // stored handle is zeroed so that a second call does not free it again.
        const kernel::HGLOBAL block{
            kernel::HandleFromImage(state->edit_global_handle, kernel::HandleKind::kGlobal)};
        if (block) {
            kernel::GlobalUnlock(block);
            kernel::GlobalFree(block);
        }
        state->edit_global_handle = 0;
    }
    // A selected cell depends on the field, so the phase falls back to none together with it.
    if (state->current && state->current->selection_phase == kPhaseCell)
        state->current->selection_phase = kPhaseNone;
}

// Moves an existing field to where its cell now is, without reloading the text, and never creates
// one. It hides the field when no cell is selected or when the cell is out of sight. A partly
// visible cell keeps its field, which ShowField cuts to size.
void PlaceEntryField(DataObjectState* state) {
    if (!state || !state->entry_field || !state->current) return;
    DataDescription* d = state->current;
    if (d->selection_phase != kPhaseCell || !d->current_column || d->current_row <= 0) {
        HideField(state);
        return;
    }
    if (d->view_type == kViewTable &&
        CellVisibility(state, d->current_column, kVisibleAcross | kVisibleDown) == kPartHidden) {
        HideField(state);
        return;
    }
    ShowField(state, d, d->current_column, false);
}

// True also means there was no cell to leave. False covers each kind of refusal, a script unwind
// included, so callers that must tell them apart have to call LeaveCell.
bool LeaveCurrentCell(DataObjectState* state) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d || d->selection_phase != kPhaseCell) return true;
    DataColumn* kept = d->current_column;
    if (LeaveCell(state, d) != 0) return false;
    d->current_column = kept;
    return true;
}

void EnterCurrentCell(DataObjectState* state) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d || !d->current_column || d->current_row <= 0) return;
    // PlaceEntryFieldOn refuses to work unless within_row is set, so it is set first.
    if (!state->within_row) state->within_row = 1;
    PlaceEntryFieldOn(state, ListIndexOf(d->columns, d->current_column));
}

void SelectCurrentRow(DataObjectState* state) {
    if (state && state->current) BenignRowSelect(state, state->current->current_row);
}

// Answers 0 when the text was stored, 1 when there was nothing to store (no edit state, or a field
// not modified) and -1 on failure. LeaveCell relies on the difference: it fires its event for 0
// and gives up on a negative answer.
std::int16_t CommitEntryField(DataObjectState* state, DataDescription* d) {
    if (!d->in_edit_state) return 1;
    if (!state->entry_field) return -1;
    if (!FieldModified(state)) return 1;
    DataColumn* c = d->current_column;
    if (!c) return -1;
    const int length = user::GetWindowTextLength(Field(state));
    // One character more than the text, for the closing zero; a negative length is treated as 0.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    user::GetWindowText(Field(state), text.data(), length + 1);
    if (Designing(state))
        if (ScreenRecord* screen = ScreenOf(state)) screen->modified = 1;
    // The update matrix is made when the first change is stored. Both the status and the handle
    // are tested, so a call that reports success without leaving a matrix still counts as failed.
    if (d->update_matrix == MatrixHandle{} &&
        (DBPREPUPDATEMAT(state->screen_object) != 0 || d->update_matrix == MatrixHandle{}))
        return -1;
    // A new row stays marked as new, however many of its cells are edited; any other row becomes
    // an edited one.
    if (d->row_command != kRowNew) d->row_command = kRowEdit;
    const std::int32_t n = static_cast<std::int32_t>(std::char_traits<char>::length(text.data()));
    // The pending changes of the current row live in row 1 of the update matrix, at the column's
    // order. RevertEdit clears single cells at the same place.
    if (MatrixSetCell(d->update_matrix, 1, c->order, kMatrixString, text.data(), n) != 0) return -1;
    return 0;
}

std::int16_t SetSelectionPhase(DataObjectState* state, DataDescription* d, std::uint16_t kind,
                               bool enter) {
    // A null description goes on to the table version, which answers -1 for it.
    if (d && d->view_type == kViewForm) return FormSetSelectionPhase(state, d, kind, enter);
    return TableSetSelectionPhase(state, d, kind, enter);
}

// Enters or leaves one selection phase. The result is 0 when done, kScriptUnwind when a script
// asked for it, and another nonzero status when the change was refused or failed. A successful
// leave also clears the current column, except for kPhaseNone, which just resets the phase, and
// for kPhaseCell when no cell was selected.
std::int16_t TableSetSelectionPhase(DataObjectState* state, DataDescription* d, std::uint16_t kind,
                                    bool enter) {
    if (!state || !d) return -1;
    if (!enter) state->esc_toggle = 0;
    const std::uint16_t phase = d->selection_phase;
    if (kind == kPhaseCurrent) kind = phase;
    std::int16_t status = 0;
    switch (kind) {
        case kPhaseNone: d->selection_phase = kPhaseNone; return 0;
        // Leaves whatever is selected: the cell and then its row, or else a region. The column is
        // remembered because the cell has already been given up when the row refuses. In that case
        // its phase, flag and field are put back, so the user stays in the cell that has to be
        // corrected.
        case kPhaseLeave:
            if (phase == kPhaseCell || phase == kPhaseRow) {
                DataColumn* column = d->current_column;
                if (phase == kPhaseCell) status = LeaveCell(state, d);
                if (status == 0) {
                    status = LeaveRow(state, d);
                    if (status != 0 && status != kScriptUnwind && phase == kPhaseCell && column) {
                        d->current_column = column;
                        d->selection_phase = kPhaseCell;
                        SelectCellFlag(d, column, true);
                        PlaceEntryField(state);
                        return status;
                    }
                }
            } else if (phase >= kPhaseTitle) {
                SelectRegion(state, d, phase, false);
            }
            break;
        case kPhaseCell:
            // The field is shown here just in the edit state; otherwise the cell is merely marked
            // as selected. PlaceEntryFieldOn shows the field itself later when the object is busy.
            if (enter) {
                if (!d->current_column) return -1;
                if (d->in_edit_state) ShowField(state, d, d->current_column, true);
                SelectCellFlag(d, d->current_column, true);
                InvalidateCell(state, d, d->current_column);
            } else {
                if (phase != kPhaseCell) return 0;
                status = LeaveCell(state, d);
            }
            break;
        case kPhaseRow:
            if (enter) {
                // Set before the event, so that a script that places a cell from inside it finds
                // the row already entered.
                state->within_row = 1;
                status = FireRowChanged(state);
            } else {
                status = LeaveRow(state, d);
            }
            break;
        default:
            if (kind >= kPhaseTitle) SelectRegion(state, d, kind, enter);
            break;
    }
    // An unwind goes straight out with no further work on the view. A plain refusal to leave a
    // cell first puts its field back in place.
    if (status == kScriptUnwind) return kScriptUnwind;
    if (status != 0) {
        if (phase == kPhaseCell && !enter) PlaceEntryField(state);
        return status;
    }
    // Reached on success alone. As leaving forgets the current column here, a caller that wants to
    // return to it must have kept it beforehand, as SelectRowWithEvents does.
    if (!enter) {
        d->selection_phase = kPhaseNone;
        d->current_column = nullptr;
    } else if (kind >= kPhaseCell) {
        d->selection_phase = kind;
    }
    return 0;
}

// Leaves the present cell and row, makes target the current row, appending one if needed, fires
// the row event and enters the same column again. A refusal to leave comes back unchanged, with
// the old row still current.
std::int16_t SelectRowWithEvents(DataObjectState* state, std::int32_t target) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d) return -1;
    DataColumn* column = d->current_column;
    const std::int32_t removed = d->current_row, total_before = d->total_rows;
    if (const std::int16_t left = SetSelectionPhase(state, d, kPhaseLeave, false)) return left;
    // Leaving took the empty inserted row (always the last) away: the rows after it moved up.
    if (d->total_rows < total_before && target > removed) target -= total_before - d->total_rows;
    if (d->total_rows < total_before && target == removed && target > d->total_rows)
        target = d->total_rows;
    bool appended = false;
    // Any target past the end means the one row after the last: with 4 rows, target 9 gives row 5.
    // Without insert rights the answer is 1. Outside the edit state, without a matrix, or in
    // design with an empty last row, the last row is taken instead of a new one.
    if (target > d->total_rows) {
        if (!(d->protection & kProtectInsert)) return 1;
        if (!d->in_edit_state || d->cell_matrix == MatrixHandle{} ||
            (Designing(state) && CellRowIsEmpty(state, d, d->total_rows))) {
            target = d->total_rows;
        } else {
            if (MatrixAddRows(d->cell_matrix, 0, 1) != 0) return -1;
            ++d->total_rows;
            target = d->total_rows;
            // The mark is what lets LeaveRow take the row away again if nothing is entered in it.
            d->row_command = kRowNew;
            appended = true;
        }
    }
    const std::int32_t old = d->current_row;
    d->current_row = d->previous_row = target;
    // The new row is already current when the script runs. Selecting the same row again fires
    // nothing. The column is handed over through pressed_column, because leaving has cleared
    // current_column.
    if (target != old && ScreenRuns(state)) {
        state->pressed_column = column;
        if (FireRowChanged(state) == kScriptUnwind) return kScriptUnwind;
    }
    state->within_row = 1;
    // Repainting and scrolling are done here just while busy is set, as it is during ScrollRows
    // and TakeFocus. While scrolling is in progress the top row is left as the scroll chose it.
    if (state->busy) {
        if (d->view_type == kViewTable) {
            InvalidateRowParts(state, d, old);
            InvalidateRowParts(state, d, target);
            if (appended) InvalidatePart(state, nullptr, target + 1, kPartZCell);
            if (!state->scroll_in_progress && EnsureRowVisible(state, d, target) == kScriptUnwind)
                return kScriptUnwind;
        } else {
            InvalidateFormCells(state);
        }
    }
    // Without a column to return to, the row is current but no cell is selected; TakeFocus then
    // picks the first shown column.
    if (column) return PlaceEntryFieldOn(state, ListIndexOf(d->columns, column));
    return 0;
}

// Selects a row without firing the row event and without leaving the old cell or submitting its
// row. The number is brought into range, so with 4 rows a request for 9 selects row 4. Row 0, or a
// description without rows, changes nothing and answers 0.
std::int16_t BenignRowSelect(DataObjectState* state, std::int32_t row) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d) return -1;
    row = std::clamp<std::int32_t>(row, 0, std::max<std::int32_t>(d->total_rows, 0));
    if (row == 0 || d->total_rows == 0) return 0;
    const std::int32_t old = d->current_row;
    d->current_row = d->previous_row = row;
    state->within_row = 1;
    if (d->view_type == kViewTable) {
        if (!state->scroll_in_progress && EnsureRowVisible(state, d, row) == kScriptUnwind)
            return kScriptUnwind;
        InvalidateRowParts(state, d, old);
        InvalidateRowParts(state, d, row);
        // When the last row is selected, the row place below it is repainted as well.
        if (row == d->total_rows) InvalidateRowParts(state, d, row + 1);
    } else {
        InvalidateFormCells(state);
    }
    if (state->entry_field) {
        if (d->current_column) {
            d->selection_phase = kPhaseCell;
            ShowField(state, d, d->current_column, true);
        } else {
            // FirstShown counts from 0 and BenignCellSelect from 1. With no column shown, -1 + 1
            // gives 0, which closes the field.
            const std::int32_t first = FirstShown(state, d);
            if (BenignCellSelect(state, first + 1) == kScriptUnwind) return kScriptUnwind;
        }
        d->selection_phase = kPhaseCell;
    } else {
        d->selection_phase = kPhaseRow;
    }
    RefreshRowCount(state, 1);
    return 0;
}

// The number counts from 1. Numbers out of range are ignored; 0, or a description without a
// current row, closes the field and ends the cell selection. The previous cell is not committed
// first.
std::int16_t BenignCellSelect(DataObjectState* state, std::int32_t number) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d) return -1;
    const std::int32_t count = static_cast<std::int32_t>(ListCount(d->columns));
    if (number < 0 || number > count) return 0;
    if (number == 0 || d->current_row <= 0 || d->total_rows <= 0) {
        CloseEntryField(state);
        d->current_column = nullptr;
        d->selection_phase = kPhaseNone;
        return 0;
    }
    auto* c = static_cast<DataColumn*>(ListAt(d->columns, std::uint32_t(number - 1)));
    if (d->view_type == kViewTable && !state->scroll_in_progress) {
        // EnsureColumnVisible clears the phase to keep the scrolling from leaving the cell, so the
        // phase is kept over the call. The current column is set after the scrolling for a like
        // reason, as ScrollColumns can move it.
        const std::uint16_t phase = d->selection_phase;
        if (EnsureColumnVisible(state, d, c) == kScriptUnwind) return kScriptUnwind;
        d->selection_phase = phase;
    } else if (d->view_type == kViewForm && Designing(state)) {
        InvalidateFormCells(state);
    }
    d->current_column = c;
    d->selection_phase = kPhaseCell;
    ShowField(state, d, c, true);
    return 0;
}

// Enters the cell at a position counted from 0 in the current row, which must already be entered
// (within_row). Any other cell still selected is left first, and a refusal to leave it is handed
// back with the old cell kept.
std::int16_t PlaceEntryFieldOn(DataObjectState* state, std::int32_t index) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d || !state->within_row) return -1;
    const std::int32_t count = static_cast<std::int32_t>(ListCount(d->columns));
    if (count == 0 || d->current_row <= 0 || index < 0 || index >= count) return -1;
    // An unset or read-only row command becomes kRowEdit in the edit state. A row already marked
    // kRowNew keeps its mark, so that it can still be removed if left untouched.
    if (d->row_command == 0) d->row_command = d->in_edit_state ? kRowEdit : kRowReadOnly;
    else if (d->row_command == kRowReadOnly && d->in_edit_state) d->row_command = kRowEdit;
    auto* c = static_cast<DataColumn*>(ListAt(d->columns, std::uint32_t(index)));
    if (d->view_type == kViewForm && !CellPlaceable(state, c)) return -1;
    if (d->selection_phase == kPhaseCell && d->current_column != c)
        if (const std::int16_t left = SetSelectionPhase(state, d, kPhaseCell, false)) return left;
    // Set after the old cell was left, because leaving it clears the current column.
    d->current_column = c;
    if (const std::int16_t entered = SetSelectionPhase(state, d, kPhaseCell, true)) return entered;
    // Outside a busy stretch the phase change is enough; bringing the column into view, loading
    // the text and taking the focus are left out.
    if (!state->busy) return 0;
    if (d->view_type == kViewTable && !state->scroll_in_progress) {
        if (EnsureColumnVisible(state, d, c) == kScriptUnwind) return kScriptUnwind;
        // Scrolling to the column can move the current column and clears the phase, so both are
        // set once more before the field is shown at its new place.
        d->current_column = c;
        d->selection_phase = kPhaseCell;
    } else if (d->view_type == kViewForm && Designing(state)) {
        InvalidateFormCells(state);
    }
    if (const std::int16_t shown = ShowField(state, d, c, true)) return shown;
    return TakeFocus(state) == kScriptUnwind ? kScriptUnwind : 0;
}

// A nonzero order takes back the change in one column, 0 the whole row. The answer is the
// placement's status while other changes remain, and -1 when nothing was or is left modified or a
// step failed, so -1 alone does not mean failure.
std::int16_t RevertEdit(DataObjectState* state, std::uint16_t order) {
    DataDescription* d = state->current;
    if (!RowHasBeenModified(state, d)) return -1;
    DataColumn* back = d->current_column;
    if (order) {
        if (d->update_matrix != MatrixHandle{} && MatrixInitCell(d->update_matrix, 1, order) != 0)
            return -1;
        // With the modified mark gone, ShowField loads the stored text again; otherwise it would
        // keep what the user typed.
        if (state->entry_field && d->in_edit_state)
            user::SendMessage(Field(state), user::EM_SETMODIFY, 0, 0);
        // When the cleared cell held the last change, the matrix goes too, so that an empty one
        // does not linger as a pending row.
        if (d->update_matrix != MatrixHandle{} && !RowHasBeenModified(state, d)) DestroyUpdateMatrix(d);
    } else {
        if (CancelRowOperation(state) == kScriptFailed) return kScriptUnwind;
        // Cancelling can leave no current column, for instance when the row it belonged to is
        // given up; the first column in the list is taken then.
        back = d->current_column ? d->current_column : static_cast<DataColumn*>(ListAt(d->columns, 0));
    }
    std::int16_t placed = 0;
    if (back) {
        placed = PlaceEntryFieldOn(state, ListIndexOf(d->columns, back));
        if (placed == kScriptUnwind) return kScriptUnwind;
    }
    if (RowHasBeenModified(state, d)) return placed;
    // The row is unmodified again, so the vertical bar may be used; ScrollRows refuses to move
    // while changes are pending.
    if (state->vscroll_window) user::EnableWindow(user::HWND{state->vscroll_window}, 1);
    RefreshEditPanes(state, 1);
    return -1;
}

// Puts the keyboard focus on the current cell's field, selecting a row and a cell first if needed,
// or passes it to another object. The answer is the visibility code when a selected cell gets the
// focus directly, 0 when the field already has it or the row was entered anew, -1 when the object
// cannot take it, and kScriptUnwind from a script. Callers in this document look for the last one.
std::int16_t TakeFocus(DataObjectState* state) {
    ScreenObjectRecord* object = state ? state->screen_object : nullptr;
    if (!object) return -1;
    DataDescription* d = state->current;
    const bool runs = ScreenRuns(state);
    // On a running screen a disabled, minimised or invisible object passes the focus on. In design
    // these conditions do not hold it back.
    if (runs && (!object->enabled || state->is_minimised || !d || !d->body.visible)) {
        GiveFocusAway(object);
        return -1;
    }
    // Busy makes PlaceEntryFieldOn go all the way to showing the field when it is called from the
    // selection below.
    ByteRestore busy(state->busy, 1);
    if (!d || ListCount(d->columns) == 0 || !CreateEntryField(state)) {
        GiveFocusAway(object);
        return -1;
    }
    // PlaceEntryFieldOn calls back into this method, so a field that already has the focus ends
    // the matter here.
    if (user::GetFocus() == Field(state) || state->scroll_in_progress) return 0;
    std::int16_t answer = 0;
    bool keep = true, in_field = false;
    ++g_focus_depth;
    if (d->selection_phase == kPhaseCell && d->current_column && d->total_rows > 0) {
        const std::int16_t v = d->view_type == kViewTable
                                   ? CellVisibility(state, d->current_column, kVisibleAcross | kVisibleDown)
                                   : CellPlaceable(state, d->current_column) ? std::int16_t{kPartVisible}
                                                                            : std::int16_t{kPartHidden};
        if (v == kPartVisible || (v == kPartClipped && state->scroll_in_progress)) {
            answer = v;
            if (!user::IsWindowVisible(Field(state))) user::ShowWindow(Field(state), user::SW_SHOW);
            user::SetFocus(Field(state));
            in_field = true;
        }
    }
    // The direct way failed, so the current row is selected afresh with its events. That selection
    // reaches TakeFocus again at depth 2, where this block is skipped; without the depth test the
    // two would call each other over and over.
    if (!in_field && !Designing(state) && g_focus_depth == 1) {
        RECT area;
        if (d->total_rows <= 0) {
            answer = ResetRows(state, d);
            // An empty description keeps the focus in the edit state, where a first row can still
            // be added; otherwise the focus moves on.
            keep = d->in_edit_state != 0;
        } else if (d->view_type == kViewTable &&
                   TableViewPartRect(state, kPartCellArea, nullptr, 0, &area) == kPartNone) {
            keep = false;
        } else {
            std::int16_t s = SelectRowWithEvents(state, d->current_row);
            if (s == 0 && !d->current_column) s = PlaceEntryFieldOn(state, FirstShown(state, d));
            if (s == kScriptUnwind) {
                // Each way out past the increment has to lower the depth again, or later calls
                // would never select a row.
                --g_focus_depth;
                return kScriptUnwind;
            }
            if (s != 0) keep = false;
            // The nested call may have set the focus already, so the real focus is asked for
            // instead of being assumed.
            in_field = user::GetFocus() == Field(state);
        }
    }
    --g_focus_depth;
    if (!keep) {
        GiveFocusAway(object);
        return answer;
    }
    // Without a field to type in, the object's own window takes the focus, so that the keyboard
    // still reaches it.
    if (!in_field && state->window && user::GetFocus() != Field(state))
        user::SetFocus(user::HWND{state->window});
    kernel::POINT pointer{};
    user::GetCursorPos(&pointer);
    RECT frame{};
    user::GetWindowRect(Field(state), &frame);
    const bool over = pointer.x >= frame.left && pointer.x < frame.right && pointer.y >= frame.top &&
                      pointer.y < frame.bottom;
    // Windows asks for a new cursor when the mouse moves, so the shape is set here for a pointer
    // that rests where the field has just appeared or gone.
    user::SetCursor(user::LoadCursor(user::HINSTANCE{},
                                     d->in_edit_state && over ? user::IDC_IBEAM : user::IDC_ARROW));
    return answer;
}

// The form view's fields in reading order, wrapping.
std::int32_t FieldTarget(DataObjectState* state, DataDescription* d, ColumnMove move) {
    // Indexed by the value of ColumnMove, so the entries must stay in that enumeration's order.
    // With no current field, next and previous both begin at the first field.
    static constexpr FieldMove kMoves[] = {FieldMove::kFirst, FieldMove::kPrevious, FieldMove::kNext,
                                           FieldMove::kLast};
    const DataColumn* from = d->current_column;
    const FieldMove m = !from && (move == ColumnMove::kNext || move == ColumnMove::kPrevious)
                            ? FieldMove::kFirst
                            : kMoves[static_cast<int>(move)];
    return ListIndexOf(d->columns, FieldInReadingOrder(state, from, m));
}

// Answers 0 when a cell was entered, kScriptUnwind from a script and -1 for anything else, a veto
// included. The form view wraps round at its ends, while the table view stops at its first and
// last shown columns.
std::int16_t MoveToColumn(DataObjectState* state, ColumnMove move) {
    DataDescription* d = state->current;
    const std::int32_t count = static_cast<std::int32_t>(ListCount(d->columns));
    if (count == 0) return -1;
    if (d->view_type == kViewForm) {
        const std::int16_t placed = PlaceEntryFieldOn(state, FieldTarget(state, d, move));
        if (placed == kScriptUnwind) return kScriptUnwind;
        if (placed != 0) return -1;
        if (state->window) user::UpdateWindow(user::HWND{state->window});
        return 0;
    }
    // When no column is shown both are -1, which PlaceEntryFieldOn turns down.
    const std::int32_t first = FirstShown(state, d), last = LastShown(state, d);
    const std::int32_t at = d->current_column ? ListIndexOf(d->columns, d->current_column) : -1;
    std::int32_t target = first;
    // Looks for the nearest shown column in one direction. With column 2 of 0 to 3 hidden, next
    // from 1 gives 3; next from 3 finds nothing and falls back to the last, so the cell stays.
    auto step = [&](int dir, std::int32_t fallback) {
        for (std::int32_t i = at + dir; i >= 0 && i < count; i += dir)
            if (Shown(state, d, static_cast<DataColumn*>(ListAt(d->columns, std::uint32_t(i))))) return i;
        return fallback;
    };
    if (d->view_type == kViewForm) {
        // The form's fields by their place: in rows, from left to right, wrapping.
        static constexpr FieldMove kByPlace[] = {FieldMove::kFirst, FieldMove::kPrevious,
                                                 FieldMove::kNext, FieldMove::kLast};
        const DataColumn* field =
            FieldInReadingOrder(state, d->current_column, kByPlace[static_cast<int>(move)]);
        if (field) target = ListIndexOf(d->columns, field);
    } else if (at >= 0) {
        switch (move) {
            case ColumnMove::kFirst: target = first; break;
            case ColumnMove::kLast: target = last; break;
            case ColumnMove::kNext: target = step(1, last); break;
            case ColumnMove::kPrevious: target = step(-1, first); break;
        }
    } else if (move == ColumnMove::kLast) {
        target = last;
    }
    const std::int16_t placed = PlaceEntryFieldOn(state, target);
    if (placed == kScriptUnwind) return kScriptUnwind;
    if (placed != 0) return -1;
    if (state->window) user::UpdateWindow(user::HWND{state->window});
    return 0;
}

// Works out the target and leaves the rest to SelectRowWithEvents, which commits the present cell
// and row first. At either end the target can be the present row; no row event fires then, but
// pending changes are still submitted. With navigating set, ShowField selects the whole text of
// the cell reached.
std::int16_t MoveToRow(DataObjectState* state, RowMove move) {
    DataDescription* d = state->current;
    state->navigating = 1;
    if (ListCount(d->columns) == 0) return 0;
    std::int32_t target = d->current_row;
    switch (move) {
        case RowMove::kFirst: target = 1; break;
        case RowMove::kPrevious: target = std::max<std::int32_t>(d->current_row - 1, 1); break;
        case RowMove::kLast: target = d->total_rows; break;
        case RowMove::kNext:
            // Past the last row a new row is appended, which leaving unchanged takes away again.
            if (d->current_row < d->total_rows ||
                (d->in_edit_state && (d->protection & kProtectInsert) &&
                 (ScreenRuns(state) || (Designing(state) && !CellRowIsEmpty(state, d, d->total_rows)))))
                target = d->current_row + 1;
            break;
    }
    // Held for the length of the selection, so that event handling can still find the column, and
    // cleared on each way out.
    state->pressed_column = d->current_column;
    const std::int16_t status = SelectRowWithEvents(state, target);
    state->pressed_column = nullptr;
    if (status == kScriptUnwind) return kScriptUnwind;
    RefreshRowCount(state, 0);
    if (state->window) user::UpdateWindow(user::HWND{state->window});
    return status;
}

}  // namespace merok::grid

using namespace merok;
using namespace merok::grid;

namespace {

DataObjectState* StateOf(ScreenObjectRecord* object) {
    return object ? object->data_state : nullptr;
}

// Turns an unwind into kScriptFailed; refusals and other failures are reported as 0 as well.
std::uint16_t Status(std::int16_t answer) {
    return answer == kScriptUnwind ? kScriptFailed : 0;
}

}  // namespace

extern "C" {

// Uses the same tests for a running screen as TakeFocus, without changing anything. There must be
// a column, and either a current row or the edit state, in which a row can still come.
std::uint8_t DBCANGETFOCUS(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (!state || !IsDataObjectType(object->type) || !state->current) return 0;
    const DataDescription* d = state->current;
    if (ScreenRuns(state) && (!object->enabled || state->is_minimised || !d->body.visible)) return 0;
    return ListCount(d->columns) > 0 && (d->current_row > 0 || d->in_edit_state) ? 1 : 0;
}

std::int16_t DBSETFOCUS(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (!state) {
        GiveFocusAway(object);
        return -1;
    }
    // TakeFocus gives up without a screen object, so a state that has none yet is tied to the
    // object asked for.
    if (!state->screen_object) state->screen_object = object;
    return TakeFocus(state);
}

// An unwind is reported with 0xFFFF in the high word and kScriptFailed in the low one; each other
// outcome is 0.
std::uint32_t DBBENIGNROWSELECT(ScreenObjectRecord* object, std::int32_t row) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return 0;
    return BenignRowSelect(state, row) == kScriptUnwind ? 0xFFFF0000u | kScriptFailed : 0;
}

// The column counts from 1, and 0 closes the entry field.
std::uint16_t DBBENIGNCELLSELECT(ScreenObjectRecord* object, std::int32_t column) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return 0;
    return Status(BenignCellSelect(state, column));
}

// Selects the row quietly and fires the row event afterwards, if the result's current row really
// changed. Selecting the same row again, or a row of another description, therefore fires nothing.
std::int32_t DBSIGNALROWSELECT(ScreenObjectRecord* object, std::int32_t row) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return 0;
    const std::int32_t before = state->result.current_row;
    if (BenignRowSelect(state, row) == kScriptUnwind) return kScriptUnwind;
    if (state->result.current_row != before) {
        state->pressed_column = state->current->current_column;
        const std::int16_t fired = FireRowChanged(state);
        state->pressed_column = nullptr;
        if (fired == kScriptUnwind) return kScriptUnwind;
    }
    return 0;
}

std::uint16_t DBSETEDITTEXT(DataObjectState* state, const char* text) {
    if (!state || !state->entry_field) return 0;
    // A null text empties the field. Nothing is written to the update matrix here.
    SetFieldText(state, text ? text : "");
    return 0;
}

std::uint16_t DBREVERTENTRYFIELD(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    DataDescription* d = state ? state->current : nullptr;
    if (!d || !state->entry_field || !d->current_column) return 0;
    // Loads the stored text over what was typed. Clearing the modified mark afterwards matters,
    // because the next leaving of the cell would otherwise commit the field's text again.
    const std::string text = StoredText(state, d, d->current_column);
    SetFieldText(state, text.c_str());
    user::SendMessage(Field(state), user::EM_SETMODIFY, 0, 0);
    return 0;
}

std::uint16_t DBSELECTOFF(ScreenObjectRecord* object) {
    DataObjectState* state = StateOf(object);
    if (!state || !state->current) return 0;
    const std::int16_t status = SetSelectionPhase(state, state->current, kPhaseLeave, false);
    // Hands the status on as it is, unlike the calls that go through Status: a refusal comes back
    // as 1 and a failure of -1 as 65535. On success the current column is cleared too.
    return static_cast<std::uint16_t>(status);
}

}  // extern "C"
