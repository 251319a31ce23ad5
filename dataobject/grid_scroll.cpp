// Scrolling the table view by columns and by rows, from the scroll bars, the keyboard and
// code, and bringing a row or a column into view.
#include <algorithm>

#include "dataobject/editing.h"
#include "dataobject/grid_layout.h"
#include "dataobject/grid_paint.h"
#include "dataobject/grid_view.h"
#include "dataobject/internal.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/focus.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window_pos.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

using kernel::RECT;

// Whether the column at list position i takes part in horizontal scrolling.
bool Shown(const DataObjectState* state, std::uint32_t i) {
    // A null list entry counts as not shown, which lets callers use Width straight after this
    // test. The result description leaves out reference columns and columns with a saved_width;
    // for the other descriptions each column found in the list takes part.
    const auto* c = static_cast<const DataColumn*>(ListAt(state->current->columns, i));
    if (!c) return false;
    return state->current != &state->result || (!c->is_reference && c->saved_width == 0);
}

// The shown column n steps on (dir 1) or back (dir -1) from position from, stopping at the
// last shown column that way.
std::int32_t Step(const DataObjectState* state, std::int32_t from, int dir, std::int32_t n) {
    // With no shown column in that direction, or with n at 0, the answer is from itself, which
    // callers take as "cannot move". With columns 0 to 4 and column 2 hidden, two steps on from 1
    // pass over 2, count 3 and then 4, and answer 4.
    const std::int32_t count = static_cast<std::int32_t>(ListCount(state->current->columns));
    std::int32_t at = from;
    for (std::int32_t i = from + dir; n > 0 && i >= 0 && i < count; i += dir)
        if (Shown(state, static_cast<std::uint32_t>(i))) {
            at = i;
            --n;
        }
    return at;
}

int CellAreaWidth(const DataObjectState* state) {
    RECT area;
    TableViewPartRect(state, kPartCellArea, nullptr, 0, &area);
    return area.right - area.left;
}

// The entry is dereferenced without a null check, so the index must be one that Shown has just
// accepted.
std::int16_t Width(const DataObjectState* state, std::int32_t i) {
    return static_cast<const DataColumn*>(ListAt(state->current->columns, std::uint32_t(i)))->width;
}

// The rectangle is stretched up to the top of the header band, because the headers move sideways
// together with the cells and would otherwise keep their old places on the screen.
void InvalidateCells(DataObjectState* state, bool erase) {
    if (!state->window) return;
    RECT area, band;
    TableViewPartRect(state, kPartCellArea, nullptr, 0, &area);
    TableViewPartRect(state, kPartHeaderBand, nullptr, 0, &band);
    area.top = band.top;
    user::InvalidateRect(user::HWND{state->window}, &area, erase);
}

// Scrolling by rows leaves the header band where it is, so just the cells and the Z column are
// marked for painting.
void InvalidateRows(DataObjectState* state) {
    InvalidatePart(state, nullptr, 0, kPartCellArea);
    InvalidatePart(state, nullptr, 0, kPartZCol);
}

void HideEntryField(DataObjectState* state) {
    if (state->entry_field) user::ShowWindow(user::HWND{state->entry_field}, user::SW_HIDE);
}

// Lays the columns out again with the screen's modified byte kept.
void Relayout(DataObjectState* state) {
    // The byte is read before the layout and written back after it, so that scrolling alone does
    // not leave the screen marked as modified.
    ScreenRecord* screen = ScreenOf(state);
    const std::uint8_t modified = screen ? screen->modified : 0;
    LayoutColumns(state);
    if (screen) screen->modified = modified;
}

void SetVerticalPosition(DataObjectState* state) {
    if (!state->current->vscroll_visible || !state->vscroll_window) return;
    user::SetScrollPos(user::HWND{state->vscroll_window}, user::SB_CTL,
                       VerticalScrollPosition(state), 1);
}

}  // namespace

// Answers 0 when the view scrolled, and also when there is no description, the code is out of
// range or there is no cell area. Answers 1 when the left column would stay the same, and -1 when
// the current cell could not be left. For kScrollThumb the amount is a column position, for the
// line codes a number of columns.
std::int16_t ScrollColumns(DataObjectState* state, std::uint16_t code, std::int32_t amount) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d || code > kScrollThumb) return 0;
    RECT area;
    if (TableViewPartRect(state, kPartCellArea, nullptr, 0, &area) == kPartNone) return 0;
    amount = std::max<std::int32_t>(amount, 0);
    if ((code == kScrollLineBack || code == kScrollLineOn) && amount == 0) amount = 1;
    amount = std::min<std::int32_t>(amount, DBGETNUMVISIBLECOLUMNS(state, d->columns) - 1);
    DataColumn* current = d->current_column;
    // The cell is left before anything moves, since leaving commits the entry field and can be
    // refused. After a refusal the same column is made current and entered again, and the view
    // does not scroll.
    if (!LeaveCurrentCell(state)) {
        d->current_column = current;
        EnterCurrentCell(state);
        return -1;
    }
    const std::int32_t first = DBGETFIRSTVISIBLECOL(state, d->columns);
    const std::int32_t last = DBGETLASTVISIBLECOL(state, d->columns);
    const std::int32_t left = d->left_column;
    const int room = CellAreaWidth(state);
    std::int32_t target = left;
    switch (code) {
        case kScrollLineBack:
            if (left != first) target = std::max(Step(state, left, -1, amount), first);
            break;
        case kScrollLineOn:
            if (left != last) target = std::min(Step(state, std::max(left, first), 1, amount), last);
            break;
        // Walks back from the column before the left one, adding each width plus 1, and keeps the
        // farthest column that still fits. With room 200 and widths of 90 the sums are 91, 182 and
        // 273, so the view goes back two columns. If not even one fits, it goes back a single
        // shown column so that paging cannot get stuck.
        case kScrollPageBack: {
            if (left <= first) break;
            int sum = 0;
            target = left;
            for (std::int32_t i = left - 1; i >= 0; --i) {
                if (!Shown(state, std::uint32_t(i))) continue;
                sum += Width(state, i) + 1;
                if (sum > room) break;
                target = i;
            }
            if (target == left) target = Step(state, left, -1, 1);
            break;
        }
        // The first column that does not fit whole becomes the new left one: with room 200 and
        // three columns of 90, the third brings the sum to 273 and is chosen. A left column wider
        // than the area is simply stepped over. If everything up to the last column fits, the last
        // column becomes the left one.
        case kScrollPageOn: {
            int sum = 0;
            target = last;
            for (std::int32_t i = left; i <= last; ++i) {
                if (!Shown(state, std::uint32_t(i))) continue;
                sum += Width(state, i) + 1;
                if (sum > room) {
                    target = i == left ? Step(state, left, 1, 1) : i;
                    break;
                }
            }
            break;
        }
        // The inner max calls turn a negative first or last position into 0, so the clamp never
        // gives a negative target here.
        case kScrollThumb: target = std::clamp<std::int32_t>(amount, std::max(first, 0), std::max(last, 0)); break;
    }
    if (target == left || target < 0) {
        if (d->current_column) PlaceEntryField(state);
        return 1;
    }
    d->left_column = static_cast<std::uint16_t>(target);
    HideEntryField(state);
    Relayout(state);
    // Line scrolling takes the current column along: it moves in the scroll direction until it is
    // wholly visible across, or until Step finds no further column. This has to follow Relayout,
    // so that visibility is asked with the new left column in place. The guard bounds the loop.
    if (code == kScrollLineBack || code == kScrollLineOn) {
        const int dir = code == kScrollLineOn ? 1 : -1;
        for (int guard = 0; d->current_column && guard < 1000; ++guard) {
            if (CellVisibility(state, d->current_column, kVisibleAcross) == kPartVisible) break;
            const std::int32_t at = ListIndexOf(d->columns, d->current_column);
            const std::int32_t next = Step(state, at, dir, 1);
            if (next == at) break;
            d->current_column = static_cast<DataColumn*>(ListAt(d->columns, std::uint32_t(next)));
        }
    }
    if (!d->current_column)
        d->current_column = static_cast<DataColumn*>(ListAt(d->columns, d->left_column));
    if (!state->within_row) SelectCurrentRow(state);
    UpdateScrollBars(state);
    InvalidateCells(state, true);
    if (state->window) user::UpdateWindow(user::HWND{state->window});
    return 0;
}

// Rows are numbered from 1 but top_row from 0, so the first row in view is top_row + 1. Answers 0
// after scrolling, 1 when nothing moved or when the current row holds changes, and kScriptUnwind
// when an event asked for it.
std::int16_t ScrollRows(DataObjectState* state, std::uint16_t code, std::int32_t amount) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d || code > kScrollThumb) return 1;
    if (RowModified(state)) return 1;
    RECT area;
    TableViewPartRect(state, kPartCellArea, nullptr, 0, &area);
    const int height = std::max(area.bottom - area.top, d->row_height + 1);
    const int P = d->row_height + 1;
    const std::int32_t V = std::max<std::int32_t>(VisibleRowCount(state) - 1, 1);
    const std::int32_t total = d->total_rows;
    const std::uint16_t step = state->vscroll_step ? state->vscroll_step : 1;
    // The bar counts in units of vscroll_step rows, so its position is turned back into rows
    // first. With a step of 4, thumb position 500 stands for row offset 2000.
    if (step > 1) amount *= step;
    amount = std::clamp<std::int32_t>(amount, 0, std::max<std::int32_t>(total - 1, 0));
    if (code == kScrollLineBack || code == kScrollLineOn) {
        if (amount == 0) amount = 1;
        if (amount > V) amount = V;
    }
    const std::int32_t old_top = d->top_row, old_current = d->current_row;
    std::int32_t top = old_top, current = old_current;
    switch (code) {
        // The current row is pulled up when it drops just below the view. With V = 5 and top going
        // from 10 to 9, the view covers rows 10 to 14, so current row 15 equals top + V + 1 and
        // becomes 14.
        case kScrollLineBack: {
            int distance = 0;
            for (std::int32_t n = 0; n < amount && top > 0; ++n) {
                distance += P;
                if (distance > height) break;
                --top;
                if (current == top + V + 1) --current;
            }
            break;
        }
        // Here the current row is pushed down when it slips off the top: with top going from 3 to
        // 4, row 4 is gone from view and the current row becomes 5. A current row farther away is
        // left alone.
        case kScrollLineOn: {
            int distance = 0;
            for (std::int32_t n = 0; n < amount && top < total - 1; ++n) {
                distance += P;
                if (distance > height) break;
                ++top;
                if (current == top) ++current;
            }
            break;
        }
        // One row of the old page stays in view. With V = 5 and top 10, current becomes 7 and top
        // 6, so rows 7 to 11 show and the old first row 11 is now the last. When V is 1 there is
        // no overlap and the view goes back one row.
        case kScrollPageBack:
            if (top > 0) {
                current = top >= V ? top - V + (V == 1 ? 1 : 2) : 1;
                top = current - 1;
            }
            break;
        // The mirror of paging back: with V = 5 and top 10, current becomes 15 and top 14, so the
        // old last row 15 is now the first. When V is 1, one more is added, because otherwise the
        // same row would stay on top.
        case kScrollPageOn:
            if (top + V < total) {
                current = std::min(top + std::min(V, total) + (V == 1 ? 1 : 0), total);
                top = current - 1;
            }
            break;
        case kScrollThumb:
            top = std::min(amount, std::max<std::int32_t>(total - 1, 0));
            if (current < top + 1) current = top + 1;
            else if (current > top + V) current = top + V;
            break;
    }
    if (top == old_top && current == old_current) return 1;
    d->top_row = top;
    state->navigating = 1;
    // Asked before the selection and the hiding below, both of which can change the answer. It
    // decides whether the field is brought back at the end.
    const bool shown = state->entry_field && user::IsWindowVisible(user::HWND{state->entry_field});
    if (current != old_current) {
        // The new current row is selected with its events, the view left where it scrolled.
        state->pressed_column = d->current_column;
        std::int16_t selected = 0;
        {
            // With scroll_in_progress set, SelectRowWithEvents does not call EnsureRowVisible, and
            // TakeFocus returns early, so neither undoes the top row chosen above.
            ByteRestore busy(state->busy, 1), scrolling(state->scroll_in_progress, 1);
            selected = SelectRowWithEvents(state, current);
        }
        state->pressed_column = nullptr;
        if (selected == kScriptUnwind) return kScriptUnwind;
    }
    HideEntryField(state);
    SetVerticalPosition(state);
    InvalidateRows(state);
    if (state->window) user::UpdateWindow(user::HWND{state->window});
    if (shown && d->current_column) {
        const std::int16_t v = CellVisibility(state, d->current_column, kVisibleAcross | kVisibleDown);
        if (v == kPartVisible || v == kPartClipped) {
            PlaceEntryField(state);
            user::SetFocus(user::HWND{state->entry_field});
        }
    }
    return 0;
}

// The row is numbered from 1, and 0 is ignored. A row above the view becomes the top one, a row
// cut off at the bottom moves the view by one, and a row out of sight below becomes the top one:
// with top 4, row 12 gives top 11.
std::int16_t EnsureRowVisible(DataObjectState* state, DataDescription* d, std::int32_t row) {
    if (!state || !d || row == 0 || row - 1 == d->top_row) return 0;
    std::int32_t top = d->top_row;
    if (row - 1 < top) {
        top = row - 1;
    } else {
        RECT r;
        const std::int16_t code = TableViewPartRect(state, kPartRowStrip, nullptr, row, &r);
        if (code == kPartVisible) return 0;
        top = code == kPartClipped ? top + 1 : row - 1;
    }
    if (top == d->top_row) return 0;
    d->top_row = top;
    InvalidateRows(state);
    SetVerticalPosition(state);
    if (state->window) user::UpdateWindow(user::HWND{state->window});
    return 0;
}

std::int16_t EnsureColumnVisible(DataObjectState* state, DataDescription* d, DataColumn* column) {
    if (!state || !d || !column) return 0;
    const std::int32_t o = ListIndexOf(d->columns, column) + 1;
    if (o <= 0) return 0;
    // With the phase cleared, ScrollColumns finds no cell to leave and so neither commits the
    // field nor fires an event. Callers must put the phase back afterwards, and the current column
    // too, as line scrolling can change it.
    d->selection_phase = 0;
    if (o - 1 < d->left_column) {
        std::int32_t count = 0;
        for (std::int32_t i = o - 1; i < d->left_column; ++i)
            if (Shown(state, std::uint32_t(i))) ++count;
        return ScrollColumns(state, kScrollLineBack, count);
    }
    if (column->x_left >= 0 && CellVisibility(state, column, kVisibleAcross) == kPartVisible)
        return 0;
    // The columns to pass at the left until the column's right edge fits the area.
    const int room = CellAreaWidth(state);
    int span = 0;
    for (std::int32_t i = d->left_column; i <= o - 1; ++i)
        if (Shown(state, std::uint32_t(i))) span += Width(state, i) + 1;
    std::int32_t count = 0;
    // Drops shown columns from the left until the span fits. With room 200 and three columns of
    // 90, the span of 273 falls to 182 after one, so the view scrolls on by one. The loop ends
    // before the wanted column, which is thus never scrolled past, even when it is wider than the
    // area.
    for (std::int32_t i = d->left_column; i < o - 1 && span > room; ++i)
        if (Shown(state, std::uint32_t(i))) {
            span -= Width(state, i) + 1;
            ++count;
        }
    return count ? ScrollColumns(state, kScrollLineOn, count) : 0;
}

}  // namespace merok::grid
