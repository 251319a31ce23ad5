// The form view's geometry, hit testing, mouse, selection phases, snapping, default field
// rectangles and link anchors. Field shapes are kept relative to the form body (below the
// title), right and bottom inclusive; part rectangles are in the object window's pixels.
#include "dataobject/form_view.h"

#include <algorithm>
#include <vector>

#include "dataobject/editing.h"
#include "dataobject/grid_layout.h"
#include "dataobject/grid_view.h"
#include "dataobject/internal.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlstat/qrlstat.h"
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

// Works out where the form view's fields lie and turns presses, drags and selection changes into
// new places for them. FormViewPartRect supplies the rectangles on which hit testing, repainting,
// link anchors and reading order depend. A press finds its part through FormViewHitTest and may
// start a drag, and FormRelease uses the part the drag began on to move a field, resize it or
// shift the title line. Moves and resizes are stored in a column and its twin alike, so both
// descriptions keep one layout. FormSetSelectionPhase lets the table view change the phase first
// and then repaints the form's own parts.
constexpr int kMinFieldWidth = 5;

// Pixel measures of the object: W and H are its full size, S the height of the status bar, w and h
// the right and bottom ends of the body, and tt the title's height, 0 when the title is hidden.
struct Body {
    int W = 0, H = 0, S = 0, w = 0, h = 0, tt = 0;
};

Body Measure(const DataObjectState* state) {
    Body b;
    const DataDescription* d = state->current;
    if (const ScreenObjectRecord* o = state->screen_object) {
        b.W = o->rect.right - o->rect.left;
        b.H = o->rect.bottom - o->rect.top;
    }
    if (state->status_bar_visible && state->status_bar != StatusBarHandle{})
        b.S = StatusBarGetHeight(state->status_bar);
    // A hidden border takes no room, whatever its thickness. An object of 300 by 200 with a border
    // of 1 and a status bar of 20 gives w 299 and h 179.
    const int bt = d->body.border_visible ? d->body.border_thickness : 0;
    b.w = b.W - bt;
    b.h = b.H - b.S - bt;
    b.tt = d->title.visible ? d->title_height : 0;
    return b;
}

// Goes from a stored shape to window pixels: the top moves down by the title, and the inclusive
// right and bottom become exclusive. A shape from 10 to 29 under a title of 20 becomes 30 to 50.
RECT FromShape(const DataPixelRect& s, int tt) {
    return MakeRect(s.left, tt + s.top, s.right + 1, tt + s.bottom + 1);
}

// Takes the border off all four sides. A border thicker than the field turns the rectangle inside
// out, which FormViewPartRect then reports as hidden.
RECT Shrunk(RECT r, const DataAppearance& a) {
    if (!a.border_visible) return r;
    const int t = a.border_thickness & 0xFF;
    return MakeRect(r.left + t, r.top + t, r.right - t, r.bottom - t);
}

// The right and bottom edges are outside, so of two rectangles that only touch, just one can claim
// a point.
bool Inside(const RECT& r, DataPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Drops the visibility code. A column part asked for without a column comes back as an empty
// rectangle, which no point is inside of.
RECT Part(const DataObjectState* state, std::uint16_t part, const DataColumn* c = nullptr) {
    RECT r;
    FormViewPartRect(state, part, c, &r);
    return r;
}

// Only narrows the numbers. It does not make exclusive edges inclusive, so a caller storing a
// shape must take off the extra pixel first.
DataPixelRect ToPixelRect(const RECT& r) {
    return DataPixelRect{static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                         static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom)};
}

// Callers treat a field part that fails this test as belonging to the cell, so the eight label
// handles must be counted here.
bool IsLabelPart(std::uint16_t part) {
    return part == kFormLabel || (part >= kFormLabelHandle && part < kFormLabelHandle + 8);
}

// While the query description is current, fields whose region is not visible can still be measured
// and hit.
bool Criteria(const DataObjectState* state) {
    return state->current == &state->query;
}

// The query description can be rearranged regardless of its sizeable flag; another description
// needs the flag.
bool Sizing(const DataObjectState* state) {
    return Criteria(state) || state->current->sizeable;
}

DataColumn* ColumnOf(const DataObjectState* state, std::uint32_t index) {
    return static_cast<DataColumn*>(ListAt(state->current->columns, index));
}

// Stores a field rectangle (relative to the body) as the label's or cell's shape, in pixels
// and twips, of the column and (with_twin) of its twin.
void StoreShape(DataColumn* column, bool label, const RECT& r, bool with_twin = true) {
    UtilTwipsRect twips{};
    UtilRectPixelsToTwips(&r, &twips);
    // A column without a twin is passed over, and so is the twin when the caller asks for this
    // column alone.
    for (DataColumn* c : {column, with_twin ? column->twin : nullptr}) {
        if (!c) continue;
        (label ? c->label_shape : c->cell_shape) = ToPixelRect(r);
        (label ? c->twips_label_shape : c->twips_cell_shape) =
            DataTwipsRect{twips.left, twips.top, twips.right, twips.bottom};
    }
}

// Handles are stored, not worked out on demand. They must be made again after their field changes
// place, or hit testing would look for them at the old spot.
void MakeHandles(const RECT& r, DataPixelRect* handles) {
    RECT made[8];
    DrawMakeHandles(&r, made);
    for (int k = 0; k < 8; ++k) handles[k] = ToPixelRect(made[k]);
}

// When handles move this is needed twice, once before MakeHandles overwrites the old places and
// once after.
void InvalidateHandles(DataObjectState* state, const DataPixelRect* handles) {
    for (int k = 0; k < 8; ++k) {
        const DataPixelRect& h = handles[k];
        const RECT r = MakeRect(h.left, h.top, h.right, h.bottom);
        if (state->window) user::InvalidateRect(user::HWND{state->window}, &r, 0);
    }
}

// The count changes only together with the flag, so selecting a region twice counts once, and the
// count stops at 0.
void Select(DataDescription* d, DataAppearance& region, bool on) {
    if (region.selected == (on ? 1 : 0)) return;
    region.selected = on ? 1 : 0;
    if (on)
        ++d->selection_count;
    else if (d->selection_count)
        --d->selection_count;
}

user::HCURSOR HandleCursor(std::uint16_t handle) {
    // In handle order, which must agree with the four edge tests below: 0 bottom left, 1 top left,
    // 2 bottom right, 3 top right, 4 left, 5 right, 6 bottom, 7 top.
    static constexpr kernel::WORD kCursors[8] = {user::IDC_SIZENESW, user::IDC_SIZENWSE,
                                                 user::IDC_SIZENWSE, user::IDC_SIZENESW,
                                                 user::IDC_SIZEWE,   user::IDC_SIZEWE,
                                                 user::IDC_SIZENS,   user::IDC_SIZENS};
    return user::LoadCursor(user::HINSTANCE{}, kCursors[handle & 7]);
}

// The edges a handle moves.
bool MovesLeft(std::uint16_t k) { return k == 0 || k == 1 || k == 4; }
bool MovesRight(std::uint16_t k) { return k == 2 || k == 3 || k == 5; }
bool MovesTop(std::uint16_t k) { return k == 1 || k == 3 || k == 7; }
bool MovesBottom(std::uint16_t k) { return k == 0 || k == 2 || k == 6; }

// A press on a field: the move of the whole field.
void PressField(DataObjectState* state, DataColumn* c, std::uint16_t part, DataPoint point) {
    DataDescription* d = state->current;
    // Leaves the old selection while current_column still names the old field, because the repaint
    // goes by that column. A nonzero answer ends the press and the old field stays current.
    if (FormSetSelectionPhase(state, d, 2, false) != 0) return;
    d->current_column = c;
    const bool label = part == kFormLabel;
    FormSetSelectionPhase(state, d, label ? 9 : 3, true);
    // A locked field keeps its place: no drag starts.
    if (c->field_locked) return;
    RECT tracked = Part(state, part, c);
    // Right and bottom become inclusive here because ApplyMove stores the tracked rectangle as a
    // shape without taking anything off.
    --tracked.right;
    --tracked.bottom;
    StartDrag(state, part, kDragMove, tracked, Part(state, kFormBody), point);
}

// A press on one of a field's handles: its resize, kept to the smallest field.
void PressHandle(DataObjectState* state, DataColumn* c, std::uint16_t part, DataPoint point) {
    DataDescription* d = state->current;
    if (c->field_locked) return;
    const bool label = IsLabelPart(part);
    const std::uint16_t k = static_cast<std::uint16_t>(part - (label ? kFormLabelHandle : kFormCellHandle));
    Select(d, label ? c->label : c->cell, true);
    const RECT tracked = Part(state, label ? kFormLabel : kFormCell, c);
    // The limit starts as the whole body and is cut on the side opposite the moving edge. Dragging
    // the left edge of a field that ends at 100 sets the right limit to 95, so 5 pixels of width
    // remain; in height one line of text remains.
    RECT limit = Part(state, kFormBody);
    const int height = TextLineHeight(label ? c->label.font : c->cell.font);
    if (MovesTop(k)) limit.bottom = std::min<int>(limit.bottom, tracked.bottom - height);
    if (MovesBottom(k)) limit.top = std::max<int>(limit.top, tracked.top + height);
    if (MovesLeft(k)) limit.right = std::min<int>(limit.right, tracked.right - kMinFieldWidth);
    if (MovesRight(k)) limit.left = std::max<int>(limit.left, tracked.left + kMinFieldWidth);
    user::SetCursor(HandleCursor(k));
    // The handle number also serves as the kind of drag.
    StartDrag(state, part, k, tracked, limit, point);
}

void ApplyTitleLine(DataObjectState* state, const RECT& tracked) {
    DataDescription* d = state->current;
    if (tracked.top == d->title_height) return;
    // Both descriptions get the new height, so the line does not jump when the other one becomes
    // current.
    for (DataDescription* x : {d, d->twin}) {
        if (!x) continue;
        x->title_height = static_cast<std::int16_t>(tracked.top);
        x->twips_title_height = UtilPixelsToTwipsY(x->title_height);
    }
    if (Designing(state))
        DrawRepaintObject(state->screen_object);
    if (state->window) user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
    // Field shapes count from the title down, so a new title height shifts the open cell as well.
    PlaceEntryField(state);
}

void ApplyMove(DataObjectState* state, const RECT& tracked) {
    DataDescription* d = state->current;
    if (state->within_row) return;
    DataColumn* c = d->current_column;
    // The selection is left before the shape changes, so that the field's old place is still known
    // and gets repainted.
    if (!c || FormSetSelectionPhase(state, d, 2, false) != 0) return;
    const bool label = state->track_mode == kFormLabel;
    const int tt = Measure(state).tt;
    // Only the title's height has to come off, as the tracked edges are already inclusive.
    RECT r = MakeRect(tracked.left, tracked.top - tt, tracked.right, tracked.bottom - tt);
    SnapFieldRect(state, &r);
    StoreShape(c, label, r);
    // The column was read before the selection was left, so it is named again whatever leaving did
    // to current_column.
    d->current_column = c;
    // Entering the phase makes the handles at the new place. The layout then moves the link
    // anchors and the entry field after it.
    if (FormSetSelectionPhase(state, d, label ? 9 : 3, true) == 0) FormLayout(state);
}

void ApplyResize(DataObjectState* state, const RECT& tracked) {
    DataDescription* d = state->current;
    DataColumn* c = d->current_column;
    if (!c) return;
    const bool label = IsLabelPart(state->track_mode);
    const std::uint16_t field = label ? kFormLabel : kFormCell;
    DataPixelRect* handles = label ? c->label_handles : c->cell_handles;
    // The old field and handles are invalidated while the stored values still tell where they are;
    // the same two calls follow for the new place.
    InvalidateFormPart(state, c, field);
    InvalidateHandles(state, handles);
    const int tt = Measure(state).tt;
    // The tracked rectangle's right and bottom are exclusive, the shape's inclusive.
    RECT r = MakeRect(tracked.left, tracked.top - tt, tracked.right - 1, tracked.bottom - tt - 1);
    SnapFieldRect(state, &r);
    StoreShape(c, label, r);
    InvalidateFormPart(state, c, field);
    PlaceEntryField(state);
    MakeHandles(Part(state, field, c), handles);
    InvalidateHandles(state, handles);
}

// The column of a hit on a field: its index is the column's place in the list (its order less
// one, for the ordinary columns before the reference ones).
DataColumn* HitColumn(const DataObjectState* state, std::uint32_t hit) {
    return ColumnOf(state, hit >> 16);
}

}  // namespace

// Writes the part's rectangle in window pixels and answers how much of it shows. The rectangle is
// emptied before any argument but out is checked, so a caller who ignores the answer does not read
// stale numbers. A column is needed for field parts only.
std::int16_t FormViewPartRect(const DataObjectState* state, std::uint16_t part,
                              const DataColumn* column, RECT* out) {
    if (!out) return kPartNone;
    *out = MakeRect(0, 0, 0, 0);
    if (!state || !state->current) return kPartNone;
    const Body b = Measure(state);
    // A minimised object is a single area, so whatever part is asked for gets the full rectangle.
    if (state->is_minimised) {
        *out = MakeRect(0, 0, b.W, b.H);
        return kPartVisible;
    }
    // The rectangle is written even for a hidden field, so the code alone tells that it does not
    // show. Hidden means empty, switched off outside the query description, or wholly off the
    // body; clipped means that at least one side sticks out.
    auto field_code = [&](const RECT& r, const DataAppearance& region) -> std::int16_t {
        *out = r;
        if (r.right <= r.left || r.bottom <= r.top) return kPartHidden;
        if (!region.visible && !Criteria(state)) return kPartHidden;
        // The body begins one pixel under the title's height: at 21 for a title of 20.
        const RECT body = MakeRect(0, b.tt + 1, b.w, b.h);
        if (!Overlap(r, body)) return kPartHidden;
        return r.left < body.left || r.top < body.top || r.right > body.right || r.bottom > body.bottom
                   ? kPartClipped
                   : kPartVisible;
    };
    switch (part) {
        // Title parts lie as in the table view, so its geometry answers for them.
        case kFormMoveArea: return TableViewPartRect(state, kPartMoveArea, nullptr, 0, out);
        case kFormTitleButton: return TableViewPartRect(state, kPartTitleButton, nullptr, 0, out);
        case kFormTitle: return TableViewPartRect(state, kPartTitle, nullptr, 0, out);
        case kFormTitleLine: return TableViewPartRect(state, kPartTitleLine, nullptr, 0, out);
        case kFormBody: *out = MakeRect(0, b.tt + 1, b.w, b.h); return kPartVisible;
        default: break;
    }
    if (!column) return kPartNone;
    switch (part) {
        case kFormLabel: return field_code(FromShape(column->label_shape, b.tt), column->label);
        case kFormCell: return field_code(FromShape(column->cell_shape, b.tt), column->cell);
        case kFormField: {
            // The union is taken without the title and shifted afterwards. Whether the whole field
            // shows is decided by the cell's visible flag, not by the label's.
            const RECT l = FromShape(column->label_shape, 0), c = FromShape(column->cell_shape, 0);
            RECT u;
            UtilRectUnion(&u, &l, &c);
            return field_code(MakeRect(u.left, u.top + b.tt, u.right, u.bottom + b.tt), column->cell);
        }
        case kFormCellInterior:
            return field_code(Shrunk(FromShape(column->cell_shape, b.tt), column->cell), column->cell);
        case kFormLabelInterior:
            return field_code(Shrunk(FromShape(column->label_shape, b.tt), column->label), column->label);
        case kFormEntryField: {
            RECT r = Shrunk(FromShape(column->cell_shape, b.tt), column->cell);
            // One pixel further in than the cell's interior at left and top, and cut at the body's
            // right and bottom ends so that the edit window stays within the object.
            r = MakeRect(r.left + 1, r.top + 1, std::min<int>(r.right, b.w), std::min<int>(r.bottom, b.h));
            return field_code(r, column->cell);
        }
        default: return kPartNone;
    }
}

// The first match wins, so the order of the tests settles overlaps: the move area, then the fields
// in list order, then the title line and the title button. An answer of 0 means nothing was hit.
std::uint32_t FormViewHitTest(const DataObjectState* state, DataPoint pt) {
    if (!state || !state->current) return 0;
    const DataDescription* d = state->current;
    if (Inside(Part(state, kFormMoveArea), pt)) return kFormMoveArea;
    const bool criteria = Criteria(state);
    std::uint32_t position = 0;
    for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next, ++position) {
        const auto* c = static_cast<const DataColumn*>(n->element);
        // The column's 0-based place goes into the high word and the part into the low word. A hit
        // on the third column thus has 2 in its high word. Columns that cannot be hit still count,
        // or the index would name the wrong one.
        const std::uint32_t index = position << 16;
        const auto hit_field = [&](const DataAppearance& region, const DataPixelRect* handles,
                                   std::uint16_t handle_part, std::uint16_t part) -> std::uint32_t {
            if (!region.visible && !criteria) return 0;
            // Handles exist only for a selected region and are tried before the field itself,
            // since they can lie over its edge.
            if (region.selected)
                for (std::uint16_t k = 0; k < 8; ++k) {
                    const DataPixelRect& h = handles[k];
                    if (Inside(MakeRect(h.left, h.top, h.right, h.bottom), pt))
                        return (handle_part + k) | index;
                }
            return Inside(Part(state, part, c), pt) ? (part | index) : 0;
        };
        if (const std::uint32_t hit = hit_field(c->label, c->label_handles, kFormLabelHandle, kFormLabel))
            return hit;
        if (const std::uint32_t hit = hit_field(c->cell, c->cell_handles, kFormCellHandle, kFormCell))
            return hit;
    }
    const RECT line = Part(state, kFormTitleLine);
    // The line can be caught one pixel above or below: at 20 it answers for 19, 20 and 21.
    if (pt.y >= line.top - 1 && pt.y <= line.top + 1 && pt.x >= line.left && pt.x < line.right)
        return kFormTitleLine;
    if ((state->allow_minimise || criteria) && Inside(Part(state, kFormTitleButton), pt))
        return kFormTitleButton;
    return 0;
}

std::int16_t FormPress(DataObjectState* state, DataPoint point) {
    DataDescription* d = state->current;
    const bool design = Designing(state);
    // A refused press returns before anything is set, and without the EndPress that closes an
    // accepted one.
    if (!BeginPress(state, point)) return 0;
    state->mouse_mode = 0;
    const bool sizing = design && Sizing(state);
    const std::uint32_t hit = FormViewHitTest(state, point);
    const std::uint16_t part = static_cast<std::uint16_t>(hit & 0xFFFF);
    // Part codes from kFormLabel upward belong to fields, and only those carry a column index.
    DataColumn* c = part >= kFormLabel ? HitColumn(state, hit) : nullptr;
    switch (part) {
        case 0:
            // A press on empty ground drops the selection.
            if (sizing) FormSetSelectionPhase(state, d, 2, false);
            break;
        case kFormMoveArea:
        case kFormTitle:
            if (sizing && FormSetSelectionPhase(state, d, 2, false) == 0)
                FormSetSelectionPhase(state, d, 5, true);
            break;
        case kFormTitleButton:
            // With the capture, the release reaches this window even when the mouse has left it.
            // The capture_part set here tells FormRelease that a button is waiting.
            if (state->window) user::SetCapture(user::HWND{state->window});
            state->title_button.flag = 1;
            state->capture_part = kFormTitleButton;
            RedrawTitleButton(state);
            break;
        case kFormTitleLine:
            if (sizing) {
                user::SetCursor(AppCursor(kCursorUpDown));
                const RECT title = Part(state, kFormTitle);
                const Body b = Measure(state);
                const int bt = d->body.border_thickness;
                // The tracked rectangle has no height, as only the line moves. It can go from 5
                // pixels under the title's top down to the border above the status bar.
                StartDrag(state, part, kDragHorizontalLine,
                          MakeRect(title.left, title.bottom, title.right, title.bottom),
                          MakeRect(title.left, title.top + 5, title.right, b.H - bt - b.S), point);
            }
            break;
        default:
            if (!c) break;
            // Outside design a press opens the cell at once. In design the cell must already be
            // the selected one, so the first press selects it and the next one opens it.
            if (part == kFormCell && (!design || (d->selection_phase == 3 && d->current_column == c))) {
                state->mouse_mode = 1;
                state->saved_point = point;
                state->within_row = 1;
                d->current_column = c;
                PlaceEntryField(state);
                state->mouse_mode = 0;
            } else if (sizing && (part == kFormLabel || part == kFormCell)) {
                PressField(state, c, part, point);
            } else if (sizing) {
                // The title parts, labels and cells are dealt with above, so what is left here is
                // a handle.
                PressHandle(state, c, part, point);
            }
            break;
    }
    EndPress(state);
    return 0;
}

std::int16_t FormRelease(DataObjectState* state, DataPoint point) {
    // Neither a drag nor a pressed button is under way, so there is nothing to end.
    if (!state->mouse_mode && !state->capture_part) return 0;
    RECT tracked{}, limit{};
    const bool dragged =
        EndDragOrButton(state, point, FormViewHitTest, kFormTitleButton, &tracked, &limit);
    if (dragged && Sizing(state)) {
        // The mode is the part on which the drag began. The range tests below rely on the eight
        // handle codes following directly after the code of their label or cell.
        const std::uint16_t mode = state->track_mode;
        if (mode == kFormTitleLine && Designing(state))
            ApplyTitleLine(state, tracked);
        else if (mode == kFormLabel || mode == kFormCell)
            ApplyMove(state, tracked);
        else if ((mode > kFormLabel && mode <= kFormLabel + 8) ||
                 (mode > kFormCell && mode <= kFormCell + 8))
            ApplyResize(state, tracked);
    }
    // Reset whether or not a change was applied, so that the next press does not find an old drag.
    state->mouse_mode = 0;
    state->track_mode = 0;
    state->busy = 0;
    return 0;
}

std::int16_t FormDrag(DataObjectState* state, DataPoint point) {
    DataDescription* d = state->current;
    const bool design = Designing(state);
    std::uint32_t hit = 0;
    if (!MoveReachesParts(state, point, FormViewHitTest, kFormTitleButton, &hit)) return 0;
    const std::uint16_t part = static_cast<std::uint16_t>(hit & 0xFFFF);
    // The arrow stands unless one of the cases below replaces it, so leaving a handle or the title
    // line brings it back.
    const user::HCURSOR arrow = user::LoadCursor(user::HINSTANCE{}, user::IDC_ARROW);
    user::HCURSOR cursor = arrow;
    if (Sizing(state)) {
        if (design && part == kFormTitleLine) cursor = AppCursor(kCursorUpDown);
        if (design && part >= kFormLabelHandle && part < kFormLabelHandle + 8)
            cursor = HandleCursor(static_cast<std::uint16_t>(part - kFormLabelHandle));
        if (design && part >= kFormCellHandle && part < kFormCellHandle + 8)
            cursor = HandleCursor(static_cast<std::uint16_t>(part - kFormCellHandle));
        // The text cursor appears only over the cell that is open for editing, not over other
        // cells of the row.
        if (part == kFormCell && d->in_edit_state && state->within_row &&
            HitColumn(state, hit) == d->current_column)
            cursor = user::LoadCursor(user::HINSTANCE{}, user::IDC_IBEAM);
    }
    user::SetCursor(cursor);
    state->busy = 0;
    return 0;
}

std::int16_t FormSetSelectionPhase(DataObjectState* state, DataDescription* d, std::uint16_t kind,
                                   bool enter) {
    if (!state || !d) return -1;
    // Kind 1 stands for the current phase and is replaced before anything compares the kind.
    if (kind == 1) kind = d->selection_phase;
    const bool criteria = d == &state->query;
    DataColumn* c = d->current_column;
    // This and the phase are read before the table view's handling can change them; the repaint
    // below has to know what was being left.
    const bool inside = state->within_row;
    const std::uint16_t phase = d->selection_phase;
    const bool label = kind == 9 || kind == 10;
    // Labels can be selected only in the query description, and only with a current column to own
    // the label.
    if (label && (!criteria || !c)) return -1;
    const bool was_selected = c && c->cell.selected;
    // The phase itself is kept as in the table view; the form repaints its own parts.
    const std::int16_t answer = TableSetSelectionPhase(state, d, kind == 10 ? 9 : kind, enter);
    if (answer != 0) return answer;
    if (kind == 10 && enter) d->selection_phase = 10;
    if (!c) return 0;
    // When leaving, the parts to repaint are those of the phase that was left: kind 2 with an old
    // phase of 3 is handled as 3.
    const std::uint16_t left = kind == 2 ? phase : kind;
    if (left == 3) {
        const std::uint16_t cell = inside ? kFormCellInterior : kFormCell;
        // Made before the invalidation below, which reads the stored handle places.
        if (enter && criteria && !inside) MakeHandles(Part(state, kFormCell, c), c->cell_handles);
        InvalidateFormPart(state, c, cell);
        if (enter) {
            if (criteria) InvalidateHandles(state, c->cell_handles);
            if (!was_selected && c->label.visible && !inside)
                InvalidateFormPart(state, c, kFormLabelInterior);
        } else if (criteria) {
            if (inside) {
                InvalidateFormPart(state, c, kFormLabelInterior);
            } else {
                InvalidateHandles(state, c->cell_handles);
                if (c->label.visible) InvalidateFormPart(state, c, kFormLabel);
            }
        }
    } else if (left == 9 || left == 10) {
        if (enter) MakeHandles(Part(state, kFormLabel, c), c->label_handles);
        InvalidateFormPart(state, c, kFormLabel);
        InvalidateHandles(state, c->label_handles);
        if (c->cell.visible) InvalidateFormPart(state, c, kFormCellInterior);
    }
    if (left == 5) InvalidateFormPart(state, nullptr, kFormMoveArea);
    // A row covers every field, and leaving from within a row undoes the look of all of them too.
    if (left == 4 || (kind == 2 && inside)) InvalidateFormPart(state, nullptr, kFormAllCells);
    return 0;
}

void InvalidateFormPart(DataObjectState* state, const DataColumn* column, std::uint16_t part) {
    if (!state || !state->window || !state->current) return;
    if (part == kFormAllCells) {
        const std::uint16_t cell = state->within_row ? kFormCellInterior : kFormCell;
        const DataDescription* d = state->current;
        // Calls itself once for each column with a single cell part, so it goes no deeper than one
        // level.
        for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next)
            InvalidateFormPart(state, static_cast<const DataColumn*>(n->element), cell);
        return;
    }
    RECT r;
    // Only a part without any place stops here. A hidden one with a rectangle is still repainted,
    // which clears a field that has just been switched off.
    if (FormViewPartRect(state, part, column, &r) == kPartNone) return;
    if (r.right <= r.left || r.bottom <= r.top) return;
    user::InvalidateRect(user::HWND{state->window}, &r, 0);
    ScreenRecord* screen = ScreenOf(state);
    if (screen && screen->mode == kScreenDesign && screen->window) {
        const ScreenObjectRecord* o = state->screen_object;
        // The design screen's own window needs the same area in its coordinates: an edge at 10 in
        // an object placed at 100 becomes 110.
        const RECT moved = MakeRect(r.left + o->rect.left, r.top + o->rect.top,
                                    r.right + o->rect.left, r.bottom + o->rect.top);
        user::InvalidateRect(user::HWND{screen->window}, &moved, 0);
    }
}

void FormLayout(DataObjectState* state) {
    if (!state || !state->current) return;
    if (Designing(state)) {
        ScreenRecord* screen = ScreenOf(state);
        ScreenObjectRecord* o = state->screen_object;
        // A layout while designing counts as a change to the screen.
        if (screen) screen->modified = 1;
        auto anchored = [&](const RECT& r) {
            // When minimised, the anchors of all fields gather on the object's own rectangle, as
            // the fields have no place of their own.
            if (state->is_minimised) return o->rect;
            return MakeRect(r.left + o->rect.left, r.top + o->rect.top, r.right + o->rect.left,
                            r.bottom + o->rect.top);
        };
        const DataDescription* d = state->current;
        for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next) {
            auto* c = static_cast<DataColumn*>(n->element);
            // Links end on query columns: a field of another description anchors its twin's.
            DataColumn* owner = d == &state->query ? c : c->twin;
            // A column without a query twin has no record to hold the anchors.
            if (!owner) continue;
            RECT label = anchored(Part(state, kFormLabel, c)), cell = anchored(Part(state, kFormCell, c));
            LinkPlaceAnchor(screen, &owner->label_anchor, &label, owner);
            LinkPlaceAnchor(screen, &owner->cell_anchor, &cell, owner);
        }
        RECT whole = anchored(Part(state, kFormMoveArea));
        LinkPlaceAnchor(screen, &o->link_anchor, &whole, o);
    }
    PlaceEntryField(state);
}

void SnapFieldRect(const DataObjectState* state, RECT* rect) {
    const ScreenRecord* screen = ScreenOf(state);
    if (!screen || !screen->grid_on || !rect) return;
    // Field rectangles count from the body, so the title is added for the snapping and taken off
    // again. A top of 13 under a title ending at 20 is snapped as 33.
    const int down = state->current->title.visible ? Part(state, kFormTitle).bottom : 0;
    rect->top += down;
    rect->bottom += down;
    ScreenSnapRectToGrid(screen, rect, 1, 1);
    rect->top -= down;
    rect->bottom -= down;
}

bool CellPlaceable(const DataObjectState* state, const DataColumn* column) {
    if (!state || !state->current || !column) return false;
    // One shared pixel is enough; the cell need not lie wholly within the body.
    return Overlap(Part(state, kFormCell, column), Part(state, kFormBody));
}

bool FieldPrecedes(const DataObjectState* state, const DataColumn* a, const DataColumn* b) {
    const RECT ra = Part(state, kFormCellInterior, a), rb = Part(state, kFormCellInterior, b);
    // Fields whose heights overlap count as one line and go from left to right; otherwise the
    // higher one comes first. A field at 25 to 45 with left 50 precedes one at 10 to 30 with left
    // 200, although it starts lower.
    const bool across = ra.top < rb.bottom && rb.top < ra.bottom;
    return across ? ra.left < rb.left : ra.top < rb.top;
}

DataColumn* FieldInReadingOrder(const DataObjectState* state, const DataColumn* from,
                                FieldMove move) {
    if (!state || !state->current) return nullptr;
    std::vector<DataColumn*> fields;
    const DataDescription* d = state->current;
    for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next)
        fields.push_back(static_cast<DataColumn*>(n->element));
    if (fields.empty()) return nullptr;
    // Stable, so fields at the same place keep their list order and the step from one to the next
    // does not vary.
    std::stable_sort(fields.begin(), fields.end(), [state](const DataColumn* a, const DataColumn* b) {
        return FieldPrecedes(state, a, b);
    });
    const auto at = std::find(fields.begin(), fields.end(), from);
    switch (move) {
        case FieldMove::kFirst: return fields.front();
        case FieldMove::kLast: return fields.back();
        case FieldMove::kNext:
            // Wraps round from the last field to the first. A start that is null or not in the
            // list also gives the first field, and for a step back the last one.
            return at == fields.end() || at + 1 == fields.end() ? fields.front() : *(at + 1);
        case FieldMove::kPrevious:
            return at == fields.end() || at == fields.begin() ? fields.back() : *(at - 1);
    }
    return nullptr;
}

void PlaceFormField(DataObjectState* state, DataColumn* column, DataColumn* twin) {
    if (!state || !column) return;
    // A result field takes over the query field's shapes in pixels and twips, so no rounding can
    // set the two apart.
    if (twin) {
        column->label_shape = twin->label_shape;
        column->twips_label_shape = twin->twips_label_shape;
        column->cell_shape = twin->cell_shape;
        column->twips_cell_shape = twin->twips_cell_shape;
        column->field_align = twin->field_align;
        return;
    }
    const ScreenRecord* screen = ScreenOf(state);
    const bool grid = screen && screen->grid_on;
    const int gx = grid ? std::max<int>(1, screen->grid_x) : 1;
    const int gy = grid ? std::max<int>(1, screen->grid_y) : 1;
    // The margin of 10 is rounded down to a grid step: a grid of 4 gives 8, and a grid of 12 gives
    // 0.
    const int mx = grid ? 10 / gx * gx : 10, my = grid ? 10 / gy * gy : 10;
    int r = state->query.row_height;
    // The row height goes to the nearest grid step: with a step of 8, a height of 17 becomes 16
    // and one of 20 becomes 24.
    if (grid) r = (r + gy / 2) / gy * gy;
    // Counts the columns already listed, so the new one must not have been appended yet.
    const int n = static_cast<int>(ListCount(state->query.columns));
    const ScreenObjectRecord* o = state->screen_object;
    const int W = o ? o->rect.right - o->rect.left : 0;
    // The label takes a quarter of the width between the margins. An object 420 wide with margins
    // of 10 gives a label from 10 to 110 and a cell from there to 410. With two fields before it
    // and rows of 17, the top is 10 + 34 = 44.
    RECT label = MakeRect(mx, my + n * r, mx + (W - 2 * mx) / 4, my + n * r + r);
    SnapFieldRect(state, &label);
    // Starts from the label's edges after snapping, so the two parts stay side by side on the
    // grid.
    RECT cell = MakeRect(label.right, label.top, W - mx, label.bottom);
    SnapFieldRect(state, &cell);
    // Stored in this column alone; its twin copies the shapes when it is placed in turn.
    StoreShape(column, true, label, false);
    StoreShape(column, false, cell, false);
    column->field_align = 0;
}

}  // namespace merok::grid
