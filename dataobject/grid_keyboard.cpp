// The keyboard of the entry field: the keys its window procedure hands the data object, which
// moves between cells and rows, commits, reverts, inserts and deletes rows, or leaves the key
// to the edit control.
#include "dataobject/editing.h"
#include "dataobject/grid_layout.h"
#include "dataobject/grid_view.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "qrlgrid/editing.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

constexpr std::uint16_t kPlusKey = 0xBB, kMinusKey = 0xBD;  // the "= +" and "- _" keys

// GetKeyState sets the top bit of its 16-bit result while the key is held, which makes the value
// negative. The low toggle bit does not change the sign, so it has no effect here.
bool Down(int key) {
    return user::GetKeyState(key) < 0;
}

// MAKELONG packs the selection's two ends into one value, start 0 in the low word and the end in
// the high word. An end of 0xFFFF takes in the whole text, while 0 selects nothing.
void SelectAllText(const DataObjectState* state, bool all) {
    if (state->entry_field)
        user::SendMessage(user::HWND{state->entry_field}, user::EM_SETSEL, 0,
                          kernel::MAKELONG(0, all ? 0xFFFF : 0));
}

// Ctrl+Tab: the next or previous control of the screen, when one takes the focus.
std::int16_t NextControl(DataObjectState* state, bool back) {
    // The result is 0 whether or not the focus moved, so Ctrl+Tab does not reach the edit control.
    // With no screen, or when the walk comes back to this object, the focus stays put.
    ScreenRecord* screen = ScreenOf(state);
    ScreenObjectRecord* self = state->screen_object;
    ScreenObjectRecord* to = !screen ? nullptr
                             : back  ? ScreenPrevTabObject(screen, self)
                                     : ScreenNextTabObject(screen, self);
    if (to && to != self) {
        // Another data object takes the focus through its own entry point; a plain control gets it
        // through its window. A target with neither is passed up.
        if (IsDataObjectType(to->type) && to->data_state) DBSETFOCUS(to);
        else if (to->window) user::SetFocus(user::HWND{to->window});
    }
    return 0;
}

std::int16_t Enter(DataObjectState* state, DataDescription* d) {
    // Without Shift, or when the row is neither new nor being edited, Enter is swallowed with no
    // effect.
    if (!Down(user::VK_SHIFT) || (d->row_command != kRowNew && d->row_command != kRowEdit)) return 0;
    state->navigating = 1;
    // Set just for the duration of the call below and cleared before the status is examined, so an
    // unwinding script leaves no stale column behind.
    state->pressed_column = d->current_column;
    const std::int16_t status = SelectRowWithEvents(state, d->current_row);
    state->pressed_column = nullptr;
    return status == kScriptUnwind ? kScriptUnwind : 0;
}

std::int16_t Escape(DataObjectState* state, DataDescription* d) {
    // Escape works in two steps. The first press sets the flag and reverts with the current
    // column's order; the next finds the flag set, clears it and reverts with 0 in place of a
    // column. The test for rows and a current column guards the first step alone.
    if (state->esc_toggle) {
        state->esc_toggle = 0;
        state->navigating = 1;
        return RevertEdit(state, 0);
    }
    if (d->total_rows <= 0 || !d->current_column) return -1;
    state->esc_toggle = 1;
    state->navigating = 1;
    return RevertEdit(state, d->current_column->order);
}

std::int16_t CopyRow(DataObjectState* state, DataDescription* d) {
    // A failed condition still returns 0, so Ctrl+Plus is consumed without inserting anything.
    if (!d->in_edit_state || !(d->protection & kProtectInsert) || d->current_row <= 0 ||
        RowHasBeenModified(state, d))
        return 0;
    // Read before the insert, because the copy needs the number of the row the user was on and
    // inserting may change current_row.
    const std::int32_t source = d->current_row;
    const std::int16_t inserted = InsertNewRow(state, 1, 0);
    if (inserted == kScriptUnwind) return kScriptUnwind;
    // Any other nonzero result means there is no new row to fill, so nothing is copied, yet the
    // key counts as handled.
    if (inserted != 0) return 0;
    if (CopyRowIntoNewRow(state, d, source) == kScriptUnwind) return kScriptUnwind;
    if (PlaceEntryFieldOn(state, 0) == kScriptUnwind) return kScriptUnwind;
    InvalidatePart(state, nullptr, d->total_rows, kPartRowStrip);
    return 0;
}

std::int16_t DeleteRow(DataObjectState* state, DataDescription* d) {
    const std::int16_t deleted = DeleteCurrentRow(state, d);
    if (deleted == kScriptUnwind) return kScriptUnwind;
    // The field returns to the column it was in when the delete reports 1; any other outcome, or
    // no current column, places it on index 0.
    const std::int32_t index = deleted == 1 && d->current_column ? ListIndexOf(d->columns, d->current_column) : 0;
    return PlaceEntryFieldOn(state, index) == kScriptUnwind ? kScriptUnwind : 0;
}

std::int16_t PageKey(DataObjectState* state, DataDescription* d, bool down) {
    // Without a usable scroll bar there is nothing to page through: a modified row leaves the key
    // to the edit control, and an unmodified one has its text selected instead.
    if (d->vscroll_visible && state->vscroll_window) {
        const std::int16_t s = ScrollRows(state, down ? kScrollPageOn : kScrollPageBack, 0);
        return s == kScriptUnwind ? kScriptUnwind : 0;
    }
    if (RowHasBeenModified(state, d)) return -1;
    SelectAllText(state, true);
    return 0;
}

std::int16_t KeyDown(DataObjectState* state, DataDescription* d, std::uint16_t key) {
    const bool ctrl = Down(user::VK_CONTROL), shift = Down(user::VK_SHIFT);
    const bool form = d->view_type == kViewForm;
    switch (key) {
        case user::VK_LEFT:
        case user::VK_RIGHT:
        case user::VK_UP:
        case user::VK_DOWN:
        case user::VK_HOME:
        case user::VK_END:
        case user::VK_F2:
            // Typed changes end navigation before the key is examined, so Left, Right, Home and
            // End then move the caret inside the text. F2 passes here too: on edited text the flag
            // drops to 0 and the toggle below turns it back to 1.
            if (state->entry_field &&
                user::SendMessage(user::HWND{state->entry_field}, user::EM_GETMODIFY, 0, 0))
                state->navigating = 0;
            break;
        default: break;
    }
    switch (key) {
        // A plain Tab is declined here because its move is made in Character, when the '\t'
        // arrives as WM_CHAR.
        case user::VK_TAB: return ctrl ? NextControl(state, shift) : -1;
        case user::VK_LEFT:
        case user::VK_RIGHT:
            if (!state->navigating) return -1;
            return MoveToColumn(state, key == user::VK_LEFT ? ColumnMove::kPrevious : ColumnMove::kNext);
        case user::VK_UP:
        case user::VK_DOWN: {
            const bool up = key == user::VK_UP;
            // In a form Up and Down step between fields and need navigating; in a table they
            // change rows and are held back by a modified row instead.
            if (form) {
                if (!state->navigating) return -1;
                return MoveToColumn(state, up ? ColumnMove::kPrevious : ColumnMove::kNext);
            }
            if (RowHasBeenModified(state, d)) return -1;
            if (ctrl) return MoveToRow(state, up ? RowMove::kFirst : RowMove::kLast);
            return MoveToRow(state, up ? RowMove::kPrevious : RowMove::kNext);
        }
        case user::VK_HOME:
        case user::VK_END: {
            if (!state->navigating) return -1;
            const bool home = key == user::VK_HOME;
            // A modified row blocks just the row change; the move to the first or last column
            // still follows. Apart from an unwind, the outcome of the row move is ignored as well.
            if (ctrl && !RowHasBeenModified(state, d)) {
                const std::int16_t moved = MoveToRow(state, home ? RowMove::kFirst : RowMove::kLast);
                if (moved == kScriptUnwind) return kScriptUnwind;
            }
            return MoveToColumn(state, home ? ColumnMove::kFirst : ColumnMove::kLast);
        }
        case user::VK_PRIOR:
        case user::VK_NEXT:
            if (form) return MoveToRow(state, key == user::VK_PRIOR ? RowMove::kPrevious : RowMove::kNext);
            return PageKey(state, d, key == user::VK_NEXT);
        case user::VK_F2:
            state->navigating = state->navigating ? 0 : 1;
            SelectAllText(state, state->navigating != 0);
            return 1;
        case user::VK_ADD:
        case kPlusKey:
            if (ctrl) return CopyRow(state, d);
            break;
        case user::VK_SUBTRACT:
        case kMinusKey:
            if (ctrl) return DeleteRow(state, d);
            break;
        default: break;
    }
    ScreenRecord* screen = ScreenOf(state);
    // Keys without a case of their own, and plus or minus without Ctrl, are offered to the running
    // screen. A result of 0 means it took the key. Delete is withheld so that it stays with the
    // edit control.
    if (ScreenRuns(state) && key != user::VK_DELETE && screen &&
        ScrnRouteKey(screen, screen->window, user::WM_KEYDOWN, key) == 0)
        return 0;
    return -1;
}

std::int16_t Character(DataObjectState* state, DataDescription* d, std::uint16_t key) {
    switch (key) {
        case '\t': {
            const bool back = Down(user::VK_SHIFT);
            if (d->view_type == kViewForm)  // reading order, wrapping
                return MoveToColumn(state, back ? ColumnMove::kPrevious : ColumnMove::kNext);
            // With no current column this is -1, which the at >= 0 tests keep from wrapping. If
            // the visible columns run from 1 to 4, Tab on 4 goes to the first column and Shift+Tab
            // on 1 to the last.
            const std::int32_t at = d->current_column ? ListIndexOf(d->columns, d->current_column) : -1;
            const std::int32_t last = DBGETLASTVISIBLECOL(state, d->columns);
            const std::int32_t first = DBGETFIRSTVISIBLECOL(state, d->columns);
            // From the last column on to the first, and back (the form's fields wrap by place).
            const bool table = d->view_type != kViewForm;
            if (table && !back && at >= 0 && at >= last) return MoveToColumn(state, ColumnMove::kFirst);
            if (table && back && at >= 0 && at <= first) return MoveToColumn(state, ColumnMove::kLast);
            return MoveToColumn(state, back ? ColumnMove::kPrevious : ColumnMove::kNext);
        }
        case '\r': return Enter(state, d);
        case 0x1B: return Escape(state, d);
        default: return -1;
    }
}

}  // namespace
}  // namespace merok::grid

using namespace merok;
using namespace merok::grid;

extern "C" {

std::int16_t DBPROCESSCHAR(DataObjectState* state, std::uint32_t, std::uint16_t message,
                           std::uint16_t key) {
    if (!state || !state->current || !state->screen_object) return -1;
    // A disabled object refuses keys while the screen runs; in other modes the enabled flag is not
    // consulted.
    if (ScreenRuns(state) && !state->screen_object->enabled) return -1;
    // It has to be a named local: it lasts until the function returns and so covers the whole of
    // either handler, whichever return is taken.
    ByteRestore busy(state->busy, 1);
    if (message == user::WM_KEYDOWN) return KeyDown(state, state->current, key);
    if (message == user::WM_CHAR) return Character(state, state->current, key);
    return -1;
}

}  // extern "C"
