// The table view's mouse: presses, releases and moves. Lines are dragged through the screen's
// drag record (the title's bottom, the header band's bottom, the z-column's right, a column's
// right, a row's bottom); in design mode a header is dragged to move its column.
#include <algorithm>

#include "dataobject/editing.h"
#include "dataobject/grid_layout.h"
#include "dataobject/grid_paint.h"
#include "dataobject/grid_view.h"
#include "dataobject/internal.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

using kernel::RECT;

// The visibility code is dropped here, so callers get coordinates only and decide for themselves
// whether the part matters.
RECT Part(const DataObjectState* state, std::uint16_t part, const DataColumn* c = nullptr,
          std::int32_t row = 0) {
    RECT r;
    TableViewPartRect(state, part, c, row, &r);
    return r;
}

// The query description can always be sized; any other description needs its own sizeable flag.
// TableDrag repeats this test when it picks a cursor.
bool Sizing(const DataObjectState* state) {
    return state->current == &state->query || state->current->sizeable;
}

// The column at left column + index in the current list.
DataColumn* ColumnAt(const DataObjectState* state, std::uint32_t index) {
    // A hit index counts from the first scrolled-in column, not from the start of the list: with
    // left_column 3, index 2 is list item 5. Callers check the result for null.
    return static_cast<DataColumn*>(ListAt(state->current->columns, state->current->left_column + index));
}

// After a change of size: the columns laid out, the bars placed and the object repainted.
void Repaint(DataObjectState* state) {
    LayoutColumns(state);
    UpdateScrollBars(state);
    // In design mode the screen object is repainted as well as the table's own window.
    if (Designing(state)) {
        DrawRepaintObject(state->screen_object);
        if (state->window) user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
    } else if (state->window) {
        user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
    }
    // The entry field goes last, because the new layout may have moved the cell it covers.
    PlaceEntryField(state);
}

// Begins a line drag. Each case passes StartDrag a rectangle of zero thickness as the line and a
// second rectangle as the range it may travel; ApplyDrag later turns the line's final position
// into a size. The index is used only for row and column lines.
void PressLine(DataObjectState* state, std::uint16_t part, std::uint32_t index, DataPoint point) {
    const DataDescription* d = state->current;
    const ScreenObjectRecord* o = state->screen_object;
    const int W = o->rect.right - o->rect.left, H = o->rect.bottom - o->rect.top;
    const int bt = d->body.border_visible ? d->body.border_thickness : 0;
    RECT band = Part(state, kPartHeaderBand), zcol = Part(state, kPartZCol);
    const RECT area = Part(state, kPartCellArea);
    // Horizontal lines may go down to the lower of the cell area and the z-column, less the
    // border.
    const int bottom = std::max<int>(area.bottom, zcol.bottom) - bt;
    switch (part) {
        case kPartTitleLine: {
            const RECT title = Part(state, kPartTitle);
            // The line stays at least 5 pixels below the title's top. The max keeps the range from
            // turning upside down in a very short table: with title.top 0 and bottom 3, the range
            // is 5 to 5.
            StartDrag(state, part, kDragHorizontalLine,
                      MakeRect(0, title.bottom, W, title.bottom),
                      MakeRect(0, title.top + 5, W, std::max(bottom, title.top + 5)), point);
            break;
        }
        case kPartZLabelHLine:
        case kPartHeaderHLine:
            StartDrag(state, part, kDragHorizontalLine,
                      MakeRect(bt, band.bottom, band.right, band.bottom),
                      MakeRect(bt, band.top + 5, band.right, std::max(bottom, band.top + 5)), point);
            break;
        case kPartZRowLine:
        case kPartRowLine: {
            // The hit index counts rows from the top shown one: top_row 11 and index 2 give
            // absolute row 13. Lines in the z-column use the same row line rectangle.
            const RECT line = Part(state, kPartRowLine, nullptr, d->top_row + index);
            // The highest position allowed is where the row would have its minimum height. With
            // the line at 120, a row height of 20 and a minimum of 8, it is 108. ApplyDrag works
            // back from this limit, so the two formulas must change together.
            const int top = line.top - d->row_height + MinRowHeight(d);
            StartDrag(state, part, kDragHorizontalLine, MakeRect(bt, line.top, line.right, line.top),
                      MakeRect(bt, top, line.right, std::max(bottom, top)), point);
            break;
        }
        case kPartZLabelVLine:
        case kPartZColVLine: {
            const RECT label = Part(state, kPartZLabel);
            // The line runs through both the label and the z-column, whichever of the two was
            // pressed, and leaves the z-column at least 5 pixels wide.
            StartDrag(state, part, kDragVerticalLine,
                      MakeRect(zcol.right, label.top, zcol.right, zcol.bottom),
                      MakeRect(zcol.left + 5, label.top, band.right - bt, zcol.bottom), point);
            break;
        }
        case kPartHeaderVLine:
        case kPartColumnLine: {
            DataColumn* c = ColumnAt(state, index);
            if (!c) return;
            // The current column carries the dragged one through to ApplyDrag, so the real current
            // column is kept aside and put back there when the drag ends.
            state->column_before_drag = state->current->current_column;
            state->current->current_column = c;
            const RECT strip = Part(state, kPartColumnStrip, c);
            StartDrag(state, part, kDragVerticalLine,
                      MakeRect(strip.right, band.top, strip.right, strip.bottom),
                      MakeRect(strip.left + 5, band.top, band.right, strip.bottom), point);
            break;
        }
        default: break;
    }
    (void)H;
}

// Outside design mode a header press only makes the column current and moves the entry field to
// it. In design mode it selects the label and starts a drag that DropColumn finishes.
void PressHeader(DataObjectState* state, std::uint32_t index, DataPoint point) {
    DataColumn* c = ColumnAt(state, index);
    if (!c) return;
    DataDescription* d = state->current;
    if (!Designing(state)) {
        // The mode is nonzero only while the entry field is placed. It must be zero again before
        // EndPress, which otherwise takes it for a running drag and leaves busy set.
        state->mouse_mode = 1;
        d->current_column = c;
        PlaceEntryField(state);
        state->mouse_mode = 0;
        return;
    }
    if (!Sizing(state)) return;
    d->current_column = c;
    d->selection_phase = 9;
    // The count rises only for a label not yet selected, so pressing the same header twice does
    // not count it twice.
    if (!c->label.selected) {
        c->label.selected = 1;
        ++d->selection_count;
    }
    InvalidatePart(state, nullptr, 0, kPartHeaderBand);
    // A reference column can be selected but not dragged; DropTarget likewise refuses to go past
    // one.
    if (c->is_reference) return;
    const RECT cell = Part(state, kPartHeaderCell, c), band = Part(state, kPartHeaderBand);
    // The range is as wide as the band but only as high as the cell, so the header moves sideways
    // only.
    StartDrag(state, kPartHeaderCell, kDragColumn, cell,
              MakeRect(band.left, cell.top, band.right, cell.bottom), point);
}

// Whether a press past the last row appends a new row there.
bool CanInsertAtEnd(const DataObjectState* state) {
    // Needs edit state and the insert bit set in the protection flags. In design mode the last row
    // must also hold something, so repeated presses do not pile up empty rows.
    const DataDescription* d = state->current;
    return d->in_edit_state && (d->protection & kProtectInsert) &&
           (!Designing(state) || !CellRowIsEmpty(state, d, d->total_rows));
}

// A new row after the last one, its cell of the column order opened and focused.
std::int16_t InsertAtEnd(DataObjectState* state, std::int16_t order) {
    // An order below 1 becomes 1. A nonzero status from the insert is returned as it is and the
    // focus is not taken; of the focus results only kScriptUnwind is passed on.
    const std::int16_t inserted = InsertNewRow(state, order > 0 ? order : 1, 0);
    if (inserted != 0) return inserted;
    return TakeFocus(state) == kScriptUnwind ? kScriptUnwind : 0;
}

// A press in the z-column selects or appends a whole row, while a press in a cell also brings the
// entry field to the pressed column. TablePress acts only on a returned kScriptUnwind.
std::int16_t PressCells(DataObjectState* state, std::uint16_t part, std::uint32_t index, DataPoint point) {
    DataDescription* d = state->current;
    const std::int32_t row = RowAtPoint(state, point);
    std::int16_t status = 0;
    if (part == kPartZCol || part == kPartZCell) {
        state->mouse_mode = 0;
        // While the current row has changes, a press in the z-column does nothing at all.
        if (RowModified(state)) return 0;
        // Here any position past the last row appends, whereas the cell branch below wants exactly
        // the next one. With 10 rows, a press at row 13 appends from the z-column but not from a
        // cell.
        if (row > d->total_rows && CanInsertAtEnd(state))
            status = InsertAtEnd(state, d->current_column ? std::int16_t(d->current_column->order) : 1);
        else if (row >= 1 && row <= d->total_rows)
            status = SelectRowWithEvents(state, row);
        RefreshRowCount(state, 0);
        return status;
    }
    // With changes in the current row, only presses in that same row get through.
    if (row < 1 || (RowModified(state) && row != d->current_row)) return 0;
    state->navigating = 1;
    state->saved_point = point;
    state->pressed_column = ColumnAt(state, index);
    // The local copy is used from here on, so the calls below cannot change which column this
    // press is about.
    DataColumn* pressed = state->pressed_column;
    if (row <= d->total_rows) {
        // The leave phase and the row change are skipped when the press stays within the current
        // row; then only the entry field moves. A nonzero status from leaving stops the rest, with
        // the current column unchanged.
        if (row != d->current_row || !state->within_row) {
            status = SetSelectionPhase(state, d, kPhaseLeave, false);
            if (status == 0) {
                d->current_column = pressed;
                status = SelectRowWithEvents(state, row);
            }
        }
        // The column pointer is turned back into a list index, which is what PlaceEntryFieldOn
        // takes.
        if (status == 0 && pressed) status = PlaceEntryFieldOn(state, ListIndexOf(d->columns, pressed));
    } else if (row == d->total_rows + 1 && CanInsertAtEnd(state)) {
        // A press that hit no column opens the new row at order 1.
        status = InsertAtEnd(state, pressed ? std::int16_t(pressed->order) : 1);
    }
    RefreshRowCount(state, 0);
    // pressed_column is meaningful only while a cell press is being handled.
    state->pressed_column = nullptr;
    return status;
}

// Where a dragged header was dropped: the column whose span holds x, else the last walked.
std::int32_t DropTarget(const DataObjectState* state, int x) {
    // Spans start at the z-column's right. With a z-column of 20 and widths 50, 60 and 40, x = 100
    // falls in 70 to 130, the second shown column. An x left of the first span or right of the
    // last matches none and gives the last column walked. The result is -1 when there is no column
    // to walk or the first is a reference.
    const DataDescription* d = state->current;
    int at = d->zcol_width.pixels;
    std::int32_t target = -1;
    for (std::uint32_t i = d->left_column; i < ListCount(d->columns); ++i) {
        const auto* c = static_cast<const DataColumn*>(ListAt(d->columns, i));
        if (c->is_reference) break;
        target = static_cast<std::int32_t>(i);
        if (x >= at && x < at + c->width) break;
        at += c->width;
    }
    return target;
}

// Moves the dragged header's column to the drop position. Both columns must be found in the
// current list, else nothing changes.
void DropColumn(DataObjectState* state, DataPoint point) {
    DataDescription* d = state->current;
    DataColumn* dragged = d->current_column;
    const std::int32_t target = DropTarget(state, point.x);
    const std::int32_t from = ListIndexOf(d->columns, dragged);
    if (target < 0 || from < 0) return;
    // Dropping a header on its own column is a plain selection, with the same phase PressHeader
    // sets.
    if (target == from) {
        d->selection_phase = 9;
        return;
    }
    // Pairs move by their query column's position.
    const bool query = d == &state->query;
    DataColumn* target_column = static_cast<DataColumn*>(ListAt(d->columns, std::uint32_t(target)));
    // When the current description is not the query, both positions are looked up through the
    // columns' twins, because the two lists may differ in order or length. A twin that is not
    // found cancels the move.
    const std::int32_t qfrom = query ? from : ListIndexOf(state->query.columns, dragged->twin);
    const std::int32_t qto = query ? target : ListIndexOf(state->query.columns, target_column->twin);
    if (qfrom < 0 || qto < 0) return;
    MoveColumnPair(state, std::uint32_t(qfrom), std::uint32_t(qto));
    // Numbering, layout and scroll bars are all derived from the list, so they are redone after
    // the move and before the repaint.
    RenumberColumns(state);
    LayoutColumns(state);
    UpdateScrollBars(state);
    if (state->window) user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
    SelectCurrentRow(state);
}

// Applies a finished line drag to the size it changes.
void ApplyDrag(DataObjectState* state, const RECT& tracked, const RECT& limit, DataPoint point) {
    DataDescription* d = state->current;
    // In design mode a new size goes to the description and its twin, so both stay alike.
    // Otherwise twin is null and the loops below change only the current description.
    DataDescription* twin = Designing(state) ? d->twin : nullptr;
    const bool design = Designing(state);
    // The header band begins below the title and its one-pixel line: a title height of 20 gives T
    // = 21, so a header line dropped at 45 makes the band 24 high.
    const int T = d->title.visible ? d->title_height + 1 : 0;
    switch (state->track_mode) {
        case kPartTitleLine:
            if (design && tracked.top != d->title_height) {
                for (DataDescription* x : {d, twin})
                    if (x) {
                        x->title_height = static_cast<std::int16_t>(tracked.top);
                        // Pixels and twips are stored side by side here and for each size below,
                        // so one must not be changed without the other.
                        x->twips_title_height = UtilPixelsToTwipsY(x->title_height);
                    }
                Repaint(state);
            }
            break;
        case kPartZLabelVLine:
        case kPartZColVLine:
            // The line's x position is itself the new width.
            if (tracked.left != d->zcol_width.pixels) {
                for (DataDescription* x : {d, twin})
                    if (x) {
                        x->zcol_width.pixels = static_cast<std::int16_t>(tracked.left);
                        x->zcol_width.twips = UtilPixelsToTwipsX(x->zcol_width.pixels);
                    }
                Repaint(state);
            }
            break;
        case kPartZLabelHLine:
        case kPartHeaderHLine: {
            const int height = tracked.top - T;
            if (design && height != d->header_height.pixels) {
                for (DataDescription* x : {d, twin})
                    if (x) {
                        x->header_height.pixels = static_cast<std::int16_t>(height);
                        x->header_height.twips = UtilPixelsToTwipsY(x->header_height.pixels);
                    }
                Repaint(state);
            }
            break;
        }
        case kPartHeaderCell:
            // A header drop depends only on the release point; the tracked rectangle and the limit
            // are not used.
            if (design) DropColumn(state, point);
            break;
        case kPartHeaderVLine:
        case kPartColumnLine: {
            DataColumn* c = d->current_column;
            if (!c) break;
            // x_left counts from the z-column's right edge, and one pixel is taken off for the
            // line. With a z-column of 20, x_left 50 and the line at 131, the width is 60.
            const int width = tracked.left - c->x_left - d->zcol_width.pixels - 1;
            if (width != c->width && width > 0) {
                for (DataColumn* x : {c, twin ? c->twin : nullptr})
                    if (x) {
                        x->width = static_cast<std::int16_t>(width);
                        x->twips_width = UtilPixelsToTwipsX(x->width);
                        // A nonzero saved width follows the new one; zero means none is kept and
                        // stays zero.
                        if (x->saved_width) {
                            x->saved_width = static_cast<std::uint16_t>(width);
                            x->twips_saved_width = x->twips_width;
                        }
                    }
                Repaint(state);
            }
            // Ends the loan made in PressLine. If no column was current before the drag, the
            // resized one stays current.
            if (state->column_before_drag) d->current_column = state->column_before_drag;
            state->column_before_drag = nullptr;
            // Resizing may have pushed the current column out of view.
            EnsureColumnVisible(state, d, d->current_column);
            SelectCurrentRow(state);
            break;
        }
        case kPartZRowLine:
        case kPartRowLine: {
            // Reverses the limit set in PressLine: with a minimum of 8 and a limit top of 108, a
            // line dropped at 130 gives 30, the old height of 20 plus the 10 pixels dragged from
            // 120.
            const int height = tracked.top + MinRowHeight(d) - limit.top;
            if (height != d->row_height && height > 0) {
                for (DataDescription* x : {d, twin})
                    if (x) {
                        x->row_height = static_cast<std::int16_t>(height);
                        x->twips_row_height = UtilPixelsToTwipsY(x->row_height);
                    }
                Repaint(state);
                SelectCurrentRow(state);
            }
            break;
        }
        default: break;
    }
}

}  // namespace

void RedrawTitleButton(DataObjectState* state) {
    InvalidatePart(state, nullptr, 0, kPartTitleButton);
    // Paints at once instead of waiting for the next paint message, so the button follows the
    // mouse without delay.
    if (state->window) user::UpdateWindow(user::HWND{state->window});
}

// Fills the screen's drag record before ScreenDragStart, which is passed only the kind and the
// point. A nonzero result takes both modes back, so the press does not count as a drag.
void StartDrag(DataObjectState* state, std::uint16_t part, std::uint16_t kind, const RECT& line,
               const RECT& limit, DataPoint point) {
    ScreenRecord* screen = ScreenOf(state);
    if (!screen) return;
    state->mouse_mode = 1;
    state->track_mode = part;
    screen->drag.limit = limit;
    screen->drag.tracked = line;
    screen->drag.object = state->screen_object;
    if (ScreenDragStart(screen, kind, kernel::POINT{point.x, point.y}) != 0) {
        state->mouse_mode = 0;
        state->track_mode = 0;
        return;
    }
    // Capture keeps the moves and the release coming to this window when the pointer leaves it.
    if (state->window) user::SetCapture(user::HWND{state->window});
}

// A zero entry in the cursor table falls back to the system arrow.
user::HCURSOR AppCursor(std::uint16_t index) {
    const std::uint32_t value = UtilGetAppGlobals()->cursors[index];
    return value ? user::HCURSOR{value} : user::LoadCursor(user::HINSTANCE{}, user::IDC_ARROW);
}

// The common start of a press; on false the caller must stop and must not call EndPress. On true
// busy is set, and EndPress or the release clears it.
bool BeginPress(DataObjectState* state, DataPoint point) {
    const DataDescription* d = state->current;
    const ScreenObjectRecord* o = state->screen_object;
    ScreenRecord* screen = ScreenOf(state);
    // Outside design mode a hidden or disabled object, or one with a hidden body, ignores the
    // press; in design mode it still responds.
    if (!Designing(state) && (!o->visible || !o->enabled || !d->body.visible)) return false;
    if (state->is_minimised) {
        if (screen && screen->window) user::UpdateWindow(user::HWND{screen->window});
        state->mouse_mode = 0;
        if (state->window) user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
        return false;
    }
    state->busy = 1;
    state->saved_point = point;
    state->track_mode = 0;
    return true;
}

void EndPress(DataObjectState* state) {
    // The focus moves to the window unless a drag is running or the entry field already has it,
    // which would take the caret away from the user.
    if (!Designing(state) && !state->is_minimised && !ScreenDragActive(ScreenOf(state)) &&
        state->window && user::GetFocus() != user::HWND{state->entry_field})
        user::SetFocus(user::HWND{state->window});
    // During a drag or a held title button busy stays set, and TableRelease clears it.
    if (!state->mouse_mode && !state->capture_part) state->busy = 0;
}

// Returns true only when a drag has ended, and only then fills the two rectangles. A title button
// release is handled completely here and gives false, so the caller has nothing to apply.
bool EndDragOrButton(DataObjectState* state, DataPoint point, ViewHitTest hit,
                     std::uint16_t button, RECT* tracked, RECT* limit) {
    ScreenRecord* screen = ScreenOf(state);
    if (ScreenDragActive(screen)) {
        // One last move brings the tracked rectangle to the release point, even if no move message
        // came just before it.
        ScreenDragMove(screen, kernel::POINT{point.x, point.y});
        *tracked = screen->drag.tracked;
        *limit = screen->drag.limit;
        // The rectangles are copied out above, before the drag record is ended.
        ScreenDragEnd(screen);
        screen->drag.object = nullptr;
        user::ReleaseCapture();
        return true;
    }
    if (state->capture_part == button) {
        user::ReleaseCapture();
        state->capture_part = 0;
        state->title_button.flag = 0;
        // The button acts only when released over itself; elsewhere it is just redrawn as not
        // pressed.
        if ((hit(state, point) & 0xFFFF) == button)
            DBMINIMIZE(state->screen_object);
        else
            RedrawTitleButton(state);
    }
    return false;
}

// Returns true only when the caller still has to choose a cursor. Drags, the minimised state and a
// held title button are dealt with here, and the hit result should be read only on true.
bool MoveReachesParts(DataObjectState* state, DataPoint point, ViewHitTest hit,
                      std::uint16_t button, std::uint32_t* found) {
    const DataDescription* d = state->current;
    if (!Designing(state) && (!d->body.visible || !state->screen_object->enabled)) return false;
    if (state->mouse_mode) {
        ScreenDragMove(ScreenOf(state), kernel::POINT{point.x, point.y});
        return false;
    }
    if (state->is_minimised) {
        user::SetCursor(user::LoadCursor(user::HINSTANCE{}, user::IDC_ARROW));
        return false;
    }
    state->busy = 1;
    *found = hit(state, point);
    if (state->capture_part == button) {
        const std::uint8_t pressed = (*found & 0xFFFF) == button ? 1 : 0;
        // Redraws only when the pointer crosses the button's edge, not on each move.
        if (pressed != state->title_button.flag) {
            state->title_button.flag = pressed;
            RedrawTitleButton(state);
        }
        return false;
    }
    return true;
}

std::int16_t TablePress(DataObjectState* state, DataPoint point) {
    DataDescription* d = state->current;
    const bool design = Designing(state);
    if (!BeginPress(state, point)) return 0;
    const bool sizing = Sizing(state);
    const std::uint32_t hit = TableViewHitTest(state, point);
    const std::uint16_t part = static_cast<std::uint16_t>(hit & 0xFFFF);
    // The hit packs two values: 0x00020075 is part 117, a column line, with index 2.
    const std::uint32_t index = hit >> 16;
    std::int16_t status = 0;
    switch (part) {
        case 0: state->mouse_mode = 0; break;
        case kPartMoveArea:
        case kPartTitle:
            if (design && sizing) d->selection_phase = 5;
            break;
        case kPartTitleButton:
            // The title button does not respond while the current row has changes. Otherwise
            // capture_part marks it as held, and the moves and the release are judged by that.
            if (!RowModified(state)) {
                if (state->window) user::SetCapture(user::HWND{state->window});
                state->title_button.flag = 1;
                state->capture_part = kPartTitleButton;
                RedrawTitleButton(state);
            }
            break;
        case kPartTitleLine:
        case kPartZLabelHLine:
        case kPartHeaderHLine:
            // The title and header heights can be dragged in design mode only, while the row and
            // column lines below need just a sizeable description. ApplyDrag checks design mode
            // again for these.
            if (design && sizing) PressLine(state, part, index, point);
            break;
        case kPartZRowLine:
        case kPartRowLine:
        case kPartZLabelVLine:
        case kPartZColVLine:
        case kPartHeaderVLine:
        case kPartColumnLine:
            if (sizing) PressLine(state, part, index, point);
            break;
        case kPartHeaderCell: PressHeader(state, index, point); break;
        case kPartZCol:
        case kPartZCell:
        case kPartColumnStrip:
        case kPartCell: status = PressCells(state, part, index, point); break;
        default: break;
    }
    // An unwind leaves at once, without EndPress touching the focus or the state. Any other status
    // ends here and the caller gets 0.
    if (status == kScriptUnwind) return kScriptUnwind;
    EndPress(state);
    return 0;
}

std::int16_t TableRelease(DataObjectState* state, DataPoint point) {
    // A release that ends neither a drag nor a held title button is ignored.
    if (!state->mouse_mode && !state->capture_part) return 0;
    if (state->is_minimised && state->capture_part != kPartTitleButton) {
        state->mouse_mode = 0;
        return 0;
    }
    RECT tracked{}, limit{};
    if (EndDragOrButton(state, point, TableViewHitTest, kPartTitleButton, &tracked, &limit))
        ApplyDrag(state, tracked, limit, point);
    // The modes are cleared only after ApplyDrag, which chooses what to resize by track_mode.
    state->mouse_mode = 0;
    state->track_mode = 0;
    state->busy = 0;
    return 0;
}

// Runs on each move, not only during a drag: MoveReachesParts takes the moves of a running drag,
// and the rest of the method picks the cursor for the part under the pointer.
std::int16_t TableDrag(DataObjectState* state, DataPoint point) {
    DataDescription* d = state->current;
    const bool design = Designing(state);
    std::uint32_t hit = 0;
    if (!MoveReachesParts(state, point, TableViewHitTest, kPartTitleButton, &hit)) return 0;
    const std::uint16_t part = static_cast<std::uint16_t>(hit & 0xFFFF);
    const user::HCURSOR arrow = user::LoadCursor(user::HINSTANCE{}, user::IDC_ARROW);
    user::HCURSOR cursor = arrow;
    if (state->current == &state->query || d->sizeable) {
        switch (part) {
            case kPartHeaderVLine:
            case kPartZColVLine:
            case kPartColumnLine:
            case kPartZLabelVLine: cursor = AppCursor(kCursorLeftRight); break;
            case kPartZRowLine:
            case kPartRowLine: cursor = AppCursor(kCursorUpDown); break;
            case kPartTitleLine:
            case kPartZLabelHLine:
            case kPartHeaderHLine:
                // The cursor follows the rule in TablePress, so these lines show it only where
                // they can be dragged.
                if (design) cursor = AppCursor(kCursorUpDown);
                break;
            case kPartHeaderCell: cursor = AppCursor(kCursorPointRight); break;
            case kPartColumnStrip:
            case kPartRowStrip:
            case kPartCell:
                // The text cursor appears only when there is an entry field to type in and the
                // description is in edit state.
                if (d->in_edit_state && state->entry_field && state->within_row)
                    cursor = user::LoadCursor(user::HINSTANCE{}, user::IDC_IBEAM);
                break;
            default: break;
        }
    }
    user::SetCursor(cursor);
    state->busy = 0;
    return 0;
}

}  // namespace merok::grid
