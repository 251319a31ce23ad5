// Columns in their descriptions: walking, renumbering, moving and deleting pairs, and the
// table view's column geometry.
#include "dataobject/internal.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {

// Keeps the columns of a data object's two descriptions, query and result, in step. A query column
// and its result column point at each other through twin, so moving or deleting one changes both
// lists, and RenumberColumns then restores the order fields that the position lookups rely on. The
// small helpers at the top accept null and answer with neutral values, which spares their callers
// the checks. The exported walkers go through a list in sequence and let Counts decide which
// columns a view includes.
DataDescription* SelectDescription(DataObjectState* state, std::uint16_t selector) {
    if (!state) return nullptr;
    if (selector == kSelectQuery) return &state->query;
    if (selector == kSelectResult) return &state->result;
    return state->current;
}

ScreenRecord* ScreenOf(const DataObjectState* state) {
    return state && state->screen_object ? state->screen_object->screen : nullptr;
}

// Without a screen the heap is 0.
std::uint32_t HeapOf(const DataObjectState* state) {
    ScreenRecord* screen = ScreenOf(state);
    return screen ? screen->heap : 0;
}

bool Designing(const DataObjectState* state) {
    ScreenRecord* screen = ScreenOf(state);
    return screen && screen->mode == kScreenDesign;
}

// The index is zero-based, so callers holding one-based column numbers subtract 1 first.
void* ListAt(const UtilList* list, std::uint32_t index) {
    return list ? UtilListGetAt(list, index) : nullptr;
}

std::int32_t ListIndexOf(const UtilList* list, const void* element) {
    return list ? UtilListFind(list, element) : -1;
}

std::uint32_t ListCount(const UtilList* list) {
    return list ? list->count : 0;
}

// Query columns are numbered through, while result columns are numbered over the ordinary ones
// only. With A, a reference B, and C, the query orders are 1, 2, 3, and the twins of A and C get 1
// and 2; B's twin keeps its old number.
void RenumberColumns(DataObjectState* state) {
    std::uint16_t position = 0, ordinary = 0;
    for (UtilListNode* n = state->query.columns ? state->query.columns->first : nullptr; n;
         n = n->next) {
        auto* c = static_cast<DataColumn*>(n->element);
        c->order = ++position;
        if (!c->is_reference && c->twin) c->twin->order = ++ordinary;
    }
}

// Both indexes are zero-based, and to is the position after the column has been taken out: moving
// 0 to 2 in A B C D gives B C A D. The order fields are not updated here; that is the work of
// RenumberColumns.
std::int16_t MoveColumnPair(DataObjectState* state, std::uint32_t from, std::uint32_t to) {
    auto* q = static_cast<DataColumn*>(ListAt(state->query.columns, from));
    // A column without a twin is refused before either list has changed.
    if (!q || !q->twin) return -1;
    DataColumn* r = q->twin;
    UtilListRemoveAt(state->query.columns, from);
    UtilListInsertAt(state->query.columns, to, q);
    // The result column's place is looked up rather than taken from from, since the two lists need
    // not line up.
    const std::int32_t rfrom = ListIndexOf(state->result.columns, r);
    if (rfrom >= 0) UtilListRemoveAt(state->result.columns, std::uint32_t(rfrom));
    UtilListInsertAt(state->result.columns, to, r);
    // The criteria cells follow their column, one neighbour at a time.
    for (MatrixHandle m : {state->query.cell_matrix, state->query.update_matrix}) {
        if (m == MatrixHandle{}) continue;
        // Matrix columns count from 1, list indexes from 0.
        std::int32_t at = static_cast<std::int32_t>(from) + 1;
        const std::int32_t target = static_cast<std::int32_t>(to) + 1;
        // Swapping neighbours shifts the columns in between by one and keeps their sequence, where
        // a single swap of the two ends would not. From 3 to 1 swaps matrix columns 4 and 3, then
        // 3 and 2.
        while (at != target) {
            const std::int32_t next = at < target ? at + 1 : at - 1;
            if (const std::uint16_t code = MatrixSwapColumns(m, at, next))
                return static_cast<std::int16_t>(code);
            at = next;
        }
    }
    return 0;
}

namespace {

// Label and cell are counted as separate selections, so a column with both selected lowers the
// count by two. The tests of selection_count stop it at zero.
void DropSelection(DataDescription* d, const DataColumn* c) {
    if (c->label.selected && d->selection_count) --d->selection_count;
    if (c->cell.selected && d->selection_count) --d->selection_count;
}

}  // namespace

// position counts from 1 in the current description; 0 means the first column whose label is
// selected. The answer is false, with nothing changed, when no column matches.
bool DeleteColumnPair(ScreenObjectRecord* object, std::uint16_t position) {
    DataObjectState* state = object ? object->data_state : nullptr;
    if (!state || !state->current) return false;
    DataDescription* self = state->current;
    DataDescription* other = self->twin;
    std::uint32_t p = 0;
    DataColumn* match = nullptr;
    for (UtilListNode* n = self->columns ? self->columns->first : nullptr; n; n = n->next) {
        // p stays at the match's one-based position after the break and later names the matrix
        // column to delete.
        ++p;
        auto* c = static_cast<DataColumn*>(n->element);
        if (position == 0 ? c->label.selected != 0 : p == position) {
            match = c;
            break;
        }
    }
    if (!match) return false;
    DataColumn* twin = match->twin;
    // The selected flags live in the columns, so the counts must be corrected before the columns
    // are freed.
    DropSelection(self, match);
    if (twin) DropSelection(other, twin);
    UtilListRemove(self->columns, match);
    if (twin) UtilListRemove(other->columns, twin);
    // Both descriptions must let go of the columns before FreeColumn, or current_column would
    // point at freed memory.
    if (self->current_column == match) self->current_column = nullptr;
    if (twin && other->current_column == twin) other->current_column = nullptr;
    FreeColumn(match);
    FreeColumn(twin);
    for (DataDescription* d : {self, other})
        if (d->cell_matrix != MatrixHandle{}) MatrixDeleteColumn(d->cell_matrix, std::int32_t(p));
    // The columns behind the gap still carry their old order values, from which
    // DBGETFIRSTVISIBLECOL and DBGETLASTVISIBLECOL compute their answers.
    RenumberColumns(state);
    LayoutColumns(state);
    // Cleared even when a different column was current, so a deletion leaves this description
    // without a current column.
    self->current_column = nullptr;
    DrawRepaintObject(object);
    return true;
}

void RepaintObject(DataObjectState* state) {
    ScreenRecord* screen = ScreenOf(state);
    if (screen && screen->mode == kScreenRun) {
        // The null rectangle marks the whole client area, and the 1 asks for the background to be
        // erased. In run mode an object without a window is not repainted.
        if (state->window) user::InvalidateRect(user::HWND{state->window}, nullptr, 1);
    } else {
        DrawRepaintObject(state->screen_object);
    }
}

}  // namespace merok::grid

using namespace merok::grid;

namespace {

// The result view walks only shown ordinary columns; every other view walks all of them.
bool Counts(const DataObjectState* state, const UtilList* list, const DataColumn* c) {
    // The view is recognised by the list's address, so callers must pass the result description's
    // own list, not a copy, to get the filtering.
    const bool result_view = state && list == state->result.columns;
    // A nonzero saved_width marks a column as hidden.
    return !result_view || (!c->is_reference && c->saved_width == 0);
}

}  // namespace

extern "C" {

DataColumn* DBGETNTHDBCOL(DataObjectState* state, std::uint16_t selector, std::uint16_t n) {
    DataDescription* d = SelectDescription(state, selector);
    // n counts from 1, so 0 names no column and must not reach the subtraction below.
    if (!d || n == 0) return nullptr;
    return static_cast<DataColumn*>(ListAt(d->columns, n - 1u));
}

std::uint16_t DBGETNUMVISIBLECOLUMNS(DataObjectState* state, UtilList* list) {
    std::uint16_t count = 0;
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
        if (Counts(state, list, static_cast<DataColumn*>(n->element))) ++count;
    return count;
}

DataColumn* DBCOLFIRST(DataObjectState* state, UtilList* list) {
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
        if (Counts(state, list, static_cast<DataColumn*>(n->element)))
            return static_cast<DataColumn*>(n->element);
    return nullptr;
}

// The list is followed forwards to its end, keeping the latest column that counts.
DataColumn* DBCOLLAST(DataObjectState* state, UtilList* list) {
    DataColumn* last = nullptr;
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
        if (Counts(state, list, static_cast<DataColumn*>(n->element)))
            last = static_cast<DataColumn*>(n->element);
    return last;
}

std::int16_t DBGETFIRSTVISIBLECOL(DataObjectState* state, UtilList* list) {
    if (!state || list != state->result.columns) return ListCount(list) ? 0 : -1;
    DataColumn* c = DBCOLFIRST(state, list);
    // Turns the one-based order into a zero-based index among the ordinary columns, hidden ones
    // included: if the first is hidden and the second shown, the answer is 1.
    return c ? static_cast<std::int16_t>(c->order - 1) : -1;
}

std::int16_t DBGETLASTVISIBLECOL(DataObjectState* state, UtilList* list) {
    if (!state || list != state->result.columns)
        return static_cast<std::int16_t>(ListCount(list)) - 1;
    DataColumn* c = DBCOLLAST(state, list);
    return c ? static_cast<std::int16_t>(c->order - 1) : -1;
}

// A null column starts the walk, so a loop can begin with null and feed each answer back in. The
// given column need not be visible itself, but one that is not in the list ends the walk with
// null.
DataColumn* DBCOLNEXT(DataObjectState* state, UtilList* list, DataColumn* column) {
    if (!column) return DBCOLFIRST(state, list);
    UtilListNode* n = list ? list->first : nullptr;
    while (n && n->element != column) n = n->next;
    if (!n) return nullptr;
    for (n = n->next; n; n = n->next)
        if (Counts(state, list, static_cast<DataColumn*>(n->element)))
            return static_cast<DataColumn*>(n->element);
    return nullptr;
}

DataColumn* DBCOLPREV(DataObjectState* state, UtilList* list, DataColumn* column) {
    if (!column) return DBCOLLAST(state, list);
    DataColumn* previous = nullptr;
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next) {
        auto* c = static_cast<DataColumn*>(n->element);
        // Compared before previous is updated, so the column never returns itself; the first
        // visible column gets null.
        if (c == column) return previous;
        if (Counts(state, list, c)) previous = c;
    }
    return nullptr;
}

// Hidden columns are included, unlike in DBGETNUMVISIBLECOLUMNS; only reference columns are left
// out.
std::uint16_t DBGETNUMRESULTCOLUMNS(DataObjectState*, UtilList* list) {
    std::uint16_t count = 0;
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
        if (!static_cast<DataColumn*>(n->element)->is_reference) ++count;
    return count;
}

// Reference columns count here; only those marked run_only are left out.
std::uint16_t DBGETNUMQUERYCOLUMNS(DataObjectState*, UtilList* list) {
    std::uint16_t count = 0;
    for (UtilListNode* n = list ? list->first : nullptr; n; n = n->next)
        if (!static_cast<DataColumn*>(n->element)->run_only) ++count;
    return count;
}

}  // extern "C"
