// The table view's geometry, recomputed from the current description on every call: part
// rectangles, hit testing, column positions, rows that fit, and invalidating parts.
#include "dataobject/grid_layout.h"

#include <algorithm>

#include "dataobject/internal.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window_pos.h"

namespace merok::grid {
namespace {

using kernel::RECT;

// The layout quantities of the table view, in pixels.
struct Geometry {
    int W = 0, H = 0;
    // T and K are the title and header heights with their one-pixel lines included, or 0 when
    // absent; F, their sum, is where the rows begin. S, Hs and Vs are the room taken by the status
    // bar and the scroll bars.
    int th = 0, T = 0, hh = 0, K = 0, F = 0, S = 0, Hs = 0, Vs = 0;
    // R and B are the right and bottom limits left after the bars, and U is B + 1, used as an
    // exclusive bottom. Z is the z-column's width, P the distance from one row to the next, and bt
    // the border thickness.
    int R = 0, B = 0, U = 0, Z = 0, rh = 0, P = 1, bt = 0;
    std::int32_t top = 0;
    bool border = false;
};

// Reads state->current without a test, so callers must have checked it. A missing screen object
// leaves W and H at 0.
Geometry Measure(const DataObjectState* state) {
    Geometry g;
    const DataDescription* d = state->current;
    const ScreenObjectRecord* o = state->screen_object;
    if (o) {
        g.W = o->rect.right - o->rect.left;
        g.H = o->rect.bottom - o->rect.top;
    }
    g.th = d->title_height;
    // The extra pixel is the line under the title. A title of 20 and a header of 18 give T = 21, K
    // = 19 and F = 40.
    g.T = d->title.visible ? g.th + 1 : 0;
    g.hh = d->header_height.pixels;
    g.K = g.hh ? g.hh + 1 : 0;
    g.F = g.T + g.K;
    if (state->status_bar_visible && state->status_bar != StatusBarHandle{})
        g.S = StatusBarGetHeight(state->status_bar);
    g.Hs = d->hscroll_visible ? user::GetSystemMetrics(user::SM_CYHSCROLL) : 0;
    g.Vs = d->vscroll_visible ? user::GetSystemMetrics(user::SM_CXVSCROLL) : 0;
    g.R = g.W - g.Vs;
    g.B = g.H - g.Hs - g.S;
    g.U = g.B + 1;
    g.Z = d->zcol_width.pixels;
    g.rh = d->row_height;
    // Each row is followed by a one-pixel line, so rows of 16 pixels repeat every 17.
    g.P = g.rh + 1;
    g.border = d->body.border_visible != 0;
    // Zero without a border, so bt can be subtracted from an edge with no further test.
    g.bt = g.border ? d->body.border_thickness : 0;
    g.top = d->top_row;
    return g;
}

RECT Rect(int l, int t, int r, int b) {
    return MakeRect(l, t, r, b);
}

// Clears the rectangle and hands the code back, so a caller can refuse a part in one return
// statement and still leave the output defined.
std::int16_t Empty(RECT* out, std::int16_t code) {
    *out = Rect(0, 0, 0, 0);
    return code;
}

// Right and bottom are exclusive, so an empty rectangle contains no point. Lines given as
// zero-width or zero-height rectangles therefore have to be matched with Near.
bool Inside(const RECT& r, DataPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Accepts one pixel to either side, which makes a one-pixel line a three-pixel target.
bool Near(int a, int b) {
    return a - b <= 1 && b - a <= 1;
}

// Columns a view walks past in the table: the result view's reference and hidden columns.
bool PassedOver(const DataObjectState* state, const DataColumn* c) {
    return state->current == &state->result && (c->is_reference || c->saved_width != 0);
}

std::int16_t CellArea(const Geometry& g, RECT* out) {
    // The area runs one pixel past R, except that a border with no vertical bar takes its
    // thickness off. With R = 300 the right edge is 301 plain and 299 with a border of 2.
    const int right = g.border && !g.Vs ? g.R - g.bt + 1 : g.R + 1;
    *out = Rect(g.Z + 1, g.F, right, g.U);
    if (out->right <= out->left || out->bottom <= out->top) return Empty(out, kPartNone);
    return kPartVisible;
}

std::int16_t RowStrip(const DataObjectState* state, const Geometry& g, std::int32_t row,
                      RECT* out) {
    // Rows count from 1 and p from 0, so the row top_row + 1 has p = 0. Rows above that give
    // kPartNone; rows too far below give kPartHidden.
    const std::int32_t p = row - g.top - 1;
    if (row - 1 < g.top) return Empty(out, kPartNone);
    if (p > VisibleRowCount(state)) return Empty(out, kPartHidden);
    RECT area;
    CellArea(g, &area);
    // The strip starts one pixel early and is P high, so neighbouring strips meet without a gap.
    // With F = 40 and P = 17, p = 2 covers 73 up to 90.
    const int top = g.F + static_cast<int>(p) * g.P - 1;
    *out = Rect(area.left, top, area.right, top + g.P);
    const int limit = g.border ? g.U - g.bt : g.U;
    if (limit < top) return Empty(out, kPartHidden);
    if (limit < out->bottom) {
        out->bottom = limit;
        return kPartClipped;
    }
    return kPartVisible;
}

// The right edge of a column's header cell or strip, limited by R; clipped when limited.
std::int16_t ColumnSpan(const Geometry& g, const DataColumn* c, int top, int bottom, RECT* out) {
    // Negative values are the marks PlaceColumns leaves: -1 for a column scrolled off to the left,
    // -2 for one past the right edge.
    if (c->x_left < 0) return Empty(out, kPartHidden);
    // The added pixel steps over the line at Z. With Z = 30, x_left = 0 and width 100 the span is
    // 31 to 131; if R is 120 it is cut there and reported as clipped.
    const int x = g.Z + c->x_left + 1;
    *out = Rect(x, top, std::min(g.R, x + c->width), bottom);
    if (out->right <= out->left) return Empty(out, kPartHidden);
    return x + c->width > g.R ? kPartClipped : kPartVisible;
}

}  // namespace

RECT MakeRect(int left, int top, int right, int bottom) {
    RECT rc;
    rc.left = left;
    rc.top = top;
    rc.right = right;
    rc.bottom = bottom;
    return rc;
}

// The query description shows the button even when minimising is not allowed.
bool TitleButtonShown(const DataObjectState* state) {
    return state->allow_minimise || state->current == &state->query;
}

// Callers may use the rectangle without looking at the code, since it is filled, or zeroed, on
// each path where out is given. Column is needed by the parts that belong to one column, row by
// those that belong to one row. Column parts rely on x_left, so PlaceColumns must have run after
// any change to widths or scrolling.
std::int16_t TableViewPartRect(const DataObjectState* state, std::uint16_t part,
                               const DataColumn* column, std::int32_t row, RECT* out) {
    if (!state || !state->current || !out) {
        if (out) *out = Rect(0, 0, 0, 0);
        return kPartNone;
    }
    const Geometry g = Measure(state);
    // Minimised, whatever part is asked for is the whole object, so this must come before the
    // switch.
    if (state->is_minimised) {
        *out = Rect(0, 0, g.W, g.H);
        return kPartVisible;
    }
    const int p = static_cast<int>(row - g.top - 1);
    const int bw = state->title_button_width, bh = state->title_button_height;
    switch (part) {
        case kPartTitle: *out = Rect(0, 0, g.W, g.th); return kPartVisible;
        // Top and bottom are equal: the rectangle tells where the line lies and how far it runs,
        // not an area.
        case kPartTitleLine: *out = Rect(0, g.th, g.W, g.th); return kPartVisible;
        case kPartTitleButton:
            *out = Rect(g.W - bw - 5, 0, g.W, std::min(bh + 5, g.th));
            return kPartVisible;
        case kPartMoveArea:
            *out = Rect(0, 0, g.W, g.th);
            // Stops where the button's rectangle starts, so the two do not overlap. With W = 300
            // and a button 16 wide, the move area ends at 279 and the button takes the rest.
            if (TitleButtonShown(state)) out->right = g.W - bw - 5;
            return kPartVisible;
        case kPartZLabel: *out = Rect(0, g.T, g.Z, g.T + g.hh); return kPartVisible;
        case kPartZLabelVLine: *out = Rect(g.Z, g.T + 1, g.Z, g.T + g.hh + 1); return kPartVisible;
        case kPartZLabelHLine: *out = Rect(0, g.F, g.Z, g.F + 1); return kPartVisible;
        case kPartHeaderBand:
            *out = Rect(g.Z + 1, g.T, g.border && !g.Vs ? g.R - g.bt : g.R, g.T + g.hh);
            return kPartVisible;
        case kPartHeaderCell:
            if (!column) return Empty(out, kPartNone);
            return ColumnSpan(g, column, g.T, g.T + g.hh, out);
        case kPartHeaderVLine: {
            if (!column) return Empty(out, kPartNone);
            if (column->x_left < 0) return Empty(out, kPartHidden);
            const int x = std::min(g.R, g.Z + column->x_left + column->width + 2);
            *out = Rect(x, g.T, x, g.T + g.hh);
            return kPartVisible;
        }
        case kPartHeaderHLine: *out = Rect(g.Z + 1, g.T + g.hh, g.R, g.T + g.hh + 1); return kPartVisible;
        case kPartZCol:
            *out = Rect(g.border ? g.bt : 0, g.F, g.Z, g.border && !g.Hs ? g.U - g.bt : g.U);
            return kPartVisible;
        case kPartZCell: {
            RECT strip;
            // Top and bottom come from the row's strip, clipping included, which keeps the
            // z-column cell level with its row.
            const std::int16_t code = RowStrip(state, g, row, &strip);
            if (code == kPartNone || code == kPartHidden) return Empty(out, code);
            *out = Rect(g.border ? g.bt : 0, strip.top, g.Z, strip.bottom);
            return code;
        }
        case kPartZColVLine: *out = Rect(g.Z, g.F, g.Z, g.U); return kPartVisible;
        case kPartZRowLine: {
            const int y = g.F + (p + 1) * g.P;
            *out = Rect(0, y, g.Z, y);
            return kPartVisible;
        }
        case kPartCellArea: return CellArea(g, out);
        case kPartColumnStrip:
            if (!column) return Empty(out, kPartNone);
            return ColumnSpan(g, column, g.F, g.U, out);
        case kPartRowStrip: return RowStrip(state, g, row, out);
        case kPartCell:
        case kPartCellInterior: {
            RECT area;
            if (CellArea(g, &area) == kPartNone || !column) return Empty(out, kPartNone);
            if (column->x_left < 0) return Empty(out, kPartHidden);
            // Worked case: Z = 30, x_left = 0, width 100, R = 300, no border, F = 40, row height
            // 16 and p = 1. Here x is 31, the right edge 131 less 1, and y is 73, giving a
            // rectangle of 32, 58, 130, 72.
            const int x = g.Z + column->x_left + 1;
            const int limit = g.R - g.bt;
            int right = std::min(limit, x + column->width);
            if (x + column->width < limit) --right;
            // A row scrolled off the top has a negative p and gets a rectangle above the cell area
            // rather than a refusal; CellVisibility compares it with that area.
            int y = g.F + p * g.P + g.rh;
            if (p == 0) --y;
            const int bottom = y < g.U ? y - 1 : g.U;
            *out = Rect(x + 1, g.F + p * g.P + 1, right, bottom);
            // A row far below the view has its bottom held at U while its top lies beyond, so it
            // ends up empty and is reported hidden.
            if (out->right <= out->left || out->bottom <= out->top) return Empty(out, kPartHidden);
            return x + column->width > limit || y >= g.U ? kPartClipped : kPartVisible;
        }
        case kPartColumnLine: {
            if (!column) return Empty(out, kPartNone);
            if (column->x_left < 0) return Empty(out, kPartHidden);
            const int x = std::min(g.R, g.Z + column->x_left + column->width + 1);
            *out = Rect(x, g.F, x, g.U);
            return kPartVisible;
        }
        case kPartRowLine: {
            RECT area;
            CellArea(g, &area);
            const int y = g.F + (p + 1) * g.P;
            *out = Rect(g.Z + 1, y, g.R, y + 1);
            return kPartVisible;
        }
        case kPartHScroll: {
            if (!g.Hs) return Empty(out, kPartNone);
            // With a status bar shown the scroll bar starts one pixel lower, at U instead of B.
            const int y = g.S ? g.U : g.B;
            *out = Rect(0, y, g.R, y + g.Hs);
            return kPartVisible;
        }
        case kPartVScroll:
            if (!g.Vs) return Empty(out, kPartNone);
            *out = Rect(g.R, g.T, g.W, g.Hs ? g.B + 2 : g.U);
            return kPartVisible;
        case kPartScrollCorner:
            // The corner exists just where both bars meet; with a single bar there is no such
            // part.
            if (!g.Hs || !g.Vs) return Empty(out, kPartNone);
            *out = Rect(g.R, g.B, g.W, g.H - g.S);
            return kPartVisible;
        default: return Empty(out, kPartNone);
    }
}

std::int16_t VisibleRowCount(const DataObjectState* state) {
    if (!state || !state->current) return 0;
    const Geometry g = Measure(state);
    RECT area;
    CellArea(g, &area);
    // The extra 1 allows for a partly shown row at the bottom: an area of 145 with P = 17 gives 8
    // + 1 = 9. A collapsed area still yields 1. RowStrip uses the count as its limit.
    return static_cast<std::int16_t>((area.bottom - area.top) / g.P + 1);
}

// The low word of the result is the part and the high word an index for row and column parts; 0
// means nothing was hit. The order of the tests matters: lines lie on the edges of cells and
// strips, so they have to be tried before the areas around them.
std::uint32_t TableViewHitTest(const DataObjectState* state, DataPoint pt) {
    if (!state || !state->current) return 0;
    const DataDescription* d = state->current;
    const Geometry g = Measure(state);
    auto rect = [&](std::uint16_t part, const DataColumn* c = nullptr, std::int32_t row = 0) {
        RECT r;
        TableViewPartRect(state, part, c, row, &r);
        return r;
    };
    auto with = [](std::uint16_t part, std::uint32_t index) { return part | (index << 16); };
    const RECT zcol = rect(kPartZCol), area = rect(kPartCellArea), band = rect(kPartHeaderBand);
    // 1. Row lines, in the z-column or across the cells.
    if (Inside(Rect(zcol.left, area.top, area.right, zcol.bottom), pt)) {
        // Counts places on screen from 1, not row numbers, so a caller has to add top_row to get
        // the row. With F = 40 and a row height of 16 the lines are sought at 56, 73, 90 and so
        // on.
        std::uint32_t i = 1;
        for (int y = g.F + g.rh; y < area.bottom; y += g.P, ++i)
            if (Near(pt.y, y)) return with(pt.x < g.Z ? kPartZRowLine : kPartRowLine, i);
    }
    // 2. Column lines, header cells and strips.
    if (Inside(Rect(band.left, band.top, std::max(band.right, area.right),
                    std::max(band.bottom, area.bottom)), pt)) {
        std::uint32_t j = 0;
        for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next) {
            auto* c = static_cast<const DataColumn*>(n->element);
            // The increment happens for skipped columns too, so j - 1 is the place in the whole
            // list. With left_column 2, the column at place 4 gets index 2 even if the one at
            // place 3 is passed over.
            if (j++ < d->left_column || PassedOver(state, c)) continue;
            const std::uint32_t index = j - 1 - d->left_column;
            RECT r;
            // The column's two lines are tried before its header cell and strip, so a point within
            // a pixel of a line resizes nothing by accident of falling inside a cell: it is
            // reported as the line.
            if (TableViewPartRect(state, kPartHeaderVLine, c, 0, &r) == kPartVisible &&
                Near(pt.x, r.left) && pt.y > r.top && pt.y <= r.bottom)
                return with(kPartHeaderVLine, index);
            if (TableViewPartRect(state, kPartColumnLine, c, 0, &r) == kPartVisible &&
                Near(pt.x, r.left) && pt.y > r.top && pt.y < r.bottom)
                return with(kPartColumnLine, index);
            if (TableViewPartRect(state, kPartHeaderCell, c, 0, &r) >= 0 && Inside(r, pt))
                return with(kPartHeaderCell, index);
            if (TableViewPartRect(state, kPartColumnStrip, c, 0, &r) >= 0 && Inside(r, pt))
                return with(kPartColumnStrip, index);
        }
    }
    // 3. The title.
    if (Inside(rect(kPartMoveArea), pt)) return kPartMoveArea;
    // The move area was tried first, so with a title height of 20 a point at y = 19 inside it
    // belongs to the move area, while under the title button the same y gives the line.
    if (Near(pt.y, g.th)) return kPartTitleLine;
    if (TitleButtonShown(state) && Inside(rect(kPartTitleButton), pt)) return kPartTitleButton;
    // 4. The lines of the z-column label and the header band.
    const RECT zv = rect(kPartZLabelVLine), zc = rect(kPartZColVLine);
    // The line beside the label and its continuation down the z-column are reported as the same
    // part, so the whole vertical edge behaves as one.
    if (Near(pt.x, zv.left) && pt.y >= zv.top && pt.y <= zv.bottom) return kPartZLabelVLine;
    if (Near(pt.x, zc.left) && pt.y >= zc.top && pt.y <= zc.bottom) return kPartZLabelVLine;
    const RECT zh = rect(kPartZLabelHLine);
    if (pt.x >= zh.left && pt.x < zh.right && Near(pt.y, zh.top)) return kPartZLabelHLine;
    if (Near(pt.y, rect(kPartHeaderHLine).top)) return kPartHeaderHLine;
    // 5. The scroll bars are windows of their own.
    if (g.Hs) {
        const RECT h = rect(kPartHScroll);
        if (pt.x >= h.left && pt.y >= h.top) return 0;
    }
    if (g.Vs) {
        const RECT v = rect(kPartVScroll);
        if (pt.x >= v.left && pt.y >= v.top) return 0;
    }
    // 6. The z-column and its label.
    if (Inside(zcol, pt)) return kPartZCol;
    if (Inside(rect(kPartZLabel), pt)) return kPartZLabel;
    return 0;
}

// Expects a valid state with a current description. Just the height of the point counts; above or
// below the cell area the answer is the first row shown.
std::int32_t RowAtPoint(const DataObjectState* state, DataPoint pt) {
    const DataDescription* d = state->current;
    std::int32_t row = d->top_row + 1;
    RECT area;
    if (TableViewPartRect(state, kPartCellArea, nullptr, 0, &area) == kPartNone ||
        pt.y < area.top || pt.y >= area.bottom)
        return row;
    const Geometry g = Measure(state);
    for (;; ++row) {
        RECT r;
        TableViewPartRect(state, kPartRowStrip, nullptr, row, &r);
        // The full P is used instead of r.bottom, so a strip clipped at the lower edge still
        // counts at its whole height. A hidden row comes back with top 0, and the test against
        // total_rows then ends the walk.
        if (r.top >= g.H || row > d->total_rows || (pt.y >= r.top && pt.y < r.top + g.P)) break;
    }
    // In edit state the answer may be one past the last row. With three rows, a point below them
    // gives 4 in edit state and 3 otherwise; an empty table gives 0.
    if (row > d->total_rows && !d->in_edit_state) row = d->total_rows;
    return row;
}

// Judges the cell of the current row, along the axes named in flags. With neither flag the code
// from TableViewPartRect stands. With both, a hidden result across is final, and otherwise the
// result down replaces it.
std::int16_t CellVisibility(const DataObjectState* state, const DataColumn* column,
                            std::uint16_t flags) {
    if (!state || !state->current || !column) return kPartNone;
    RECT area, cell;
    if (TableViewPartRect(state, kPartCellArea, nullptr, 0, &area) == kPartNone) return kPartNone;
    std::int16_t code =
        TableViewPartRect(state, kPartCell, column, state->current->current_row, &cell);
    if (code == kPartHidden) return kPartHidden;
    // The rectangle was cut at the right limit; the full width is put back so that the comparison
    // below can tell a cut column from a whole one.
    cell.right = cell.left + column->width;
    // A column at least as wide as the area counts as visible once any of it shows, since no
    // scrolling could fit it: 400 pixels in an area of 270 is visible, while 100 pixels cut at an
    // edge is clipped.
    if (flags & kVisibleAcross) {
        if (column->x_left < 0 || cell.right <= area.left || cell.left >= area.right)
            code = kPartHidden;
        else if (cell.left > area.left && cell.right < area.right)
            code = kPartVisible;
        else
            code = column->width < area.right - area.left ? kPartClipped : kPartVisible;
    }
    if ((flags & kVisibleDown) && code != kPartHidden) {
        const int P = state->current->row_height + 1;
        if (cell.bottom <= area.top || cell.top >= area.bottom)
            code = kPartHidden;
        else if (cell.top > area.top && cell.bottom < area.bottom)
            code = kPartVisible;
        else
            code = P < area.bottom - area.top ? kPartClipped : kPartVisible;
    }
    return code;
}

void InvalidatePart(DataObjectState* state, const DataColumn* column, std::int32_t row,
                    std::uint16_t part) {
    if (!state || !state->window || !state->current) return;
    RECT r;
    const std::int16_t code = TableViewPartRect(state, part, column, row, &r);
    // Hidden and absent parts have a zeroed rectangle, so there is nothing to repaint.
    if (code != kPartVisible && code != kPartClipped) return;
    user::InvalidateRect(user::HWND{state->window}, &r, 0);
    ScreenRecord* screen = ScreenOf(state);
    // In design mode the screen's own window is invalidated as well, with the rectangle moved from
    // the object's coordinates to the screen's.
    if (screen && screen->mode == kScreenDesign && screen->window) {
        const ScreenObjectRecord* o = state->screen_object;
        RECT moved = Rect(r.left + o->rect.left, r.top + o->rect.top, r.right + o->rect.left,
                          r.bottom + o->rect.top);
        user::InvalidateRect(user::HWND{screen->window}, &moved, 0);
    }
}

void InvalidateParts(DataObjectState* state, std::initializer_list<std::uint16_t> parts) {
    if (!state || !state->window) return;
    // The part rectangles describe the table view, so any other view repaints its whole window.
    if (!state->current || state->current->view_type != kViewTable) {
        user::InvalidateRect(user::HWND{state->window}, nullptr, 0);
        return;
    }
    // Passes no column and row 0, so parts tied to one column or row resolve to nothing; list here
    // the parts that stand alone.
    for (std::uint16_t part : parts) InvalidatePart(state, nullptr, 0, part);
}

// Gives each column its offset from the z-column, one pixel apart for the lines. With W = 300, no
// vertical bar, Z = 30 and four columns of 100, the offsets are 0, 101 and 202, and the fourth
// gets -2.
void PlaceColumns(DataObjectState* state) {
    DataDescription* d = state ? state->current : nullptr;
    if (!d) return;
    const Geometry g = Measure(state);
    const int a = g.W - g.Vs;
    int sum = 0;
    bool overflowed = false;
    std::uint32_t i = 0;
    for (UtilListNode* n = d->columns ? d->columns->first : nullptr; n; n = n->next, ++i) {
        auto* c = static_cast<DataColumn*>(n->element);
        // A passed-over column takes no width and keeps its old x_left, but i still counts it, so
        // left_column is a place in the whole list, as in the hit test.
        if (PassedOver(state, c)) continue;
        if (i < d->left_column) {
            c->x_left = -1;
        } else if (overflowed) {
            c->x_left = -2;
        } else {
            c->x_left = static_cast<std::int16_t>(sum);
            sum += c->width + 1;
            // Set after the column has been placed, so the one that crosses the edge keeps its
            // offset and is drawn clipped; those after it are marked -2.
            if (a < g.Z + sum) overflowed = true;
        }
        c->twips_x_left = UtilPixelsToTwipsX(c->x_left);
    }
}

void LayoutColumns(DataObjectState* state) {
    PlaceColumns(state);
    // Comes after placing, because the link anchors are computed from the new x_left values.
    if (state && state->current && state->current->view_type == kViewTable) UpdateDesignLinks(state);
}

void UpdateDesignLinks(DataObjectState* state) {
    if (!state || !Designing(state) || !state->screen_object) return;
    ScreenRecord* screen = ScreenOf(state);
    ScreenObjectRecord* o = state->screen_object;
    // Every call that gets this far marks the screen as changed, even if no anchor moves.
    if (screen) screen->modified = 1;
    // Screen-window places: the object's whole rectangle while it is minimised, or for a
    // column the description shown has no field of.
    auto on_screen = [&](std::uint16_t part, const DataColumn* column) {
        if (state->is_minimised || (part != kPartMoveArea && !column)) return o->rect;
        RECT r;
        // The code is not examined: a hidden column's zeroed rectangle shifts to an empty one at
        // the object's top left corner, and its links meet there.
        TableViewPartRect(state, part, column, 0, &r);
        return MakeRect(r.left + o->rect.left, r.top + o->rect.top, r.right + o->rect.left,
                        r.bottom + o->rect.top);
    };
    // A query column's links meet the column that shows it: itself while the query
    // description is current, else its twin in the description shown.
    const bool query_shown = state->current == &state->query;
    for (UtilListNode* n = state->query.columns ? state->query.columns->first : nullptr; n; n = n->next) {
        auto* c = static_cast<DataColumn*>(n->element);
        const DataColumn* shown = query_shown ? c : c->twin;
        if (c->label_anchor) {
            const RECT header = on_screen(kPartHeaderCell, shown);
            LinkPlaceAnchor(screen, &c->label_anchor, &header, c);
        }
        if (c->cell_anchor) {
            const RECT strip = on_screen(kPartColumnStrip, shown);
            LinkPlaceAnchor(screen, &c->cell_anchor, &strip, c);
        }
    }
    const RECT whole = on_screen(kPartMoveArea, nullptr);
    LinkPlaceAnchor(screen, &o->link_anchor, &whole, o);
    // Painting shows and places the bars again.
    if (state->query.hscroll_visible && state->hscroll_window)
        user::ShowWindow(user::HWND{state->hscroll_window}, user::SW_HIDE);
    if (state->query.vscroll_visible && state->vscroll_window)
        user::ShowWindow(user::HWND{state->vscroll_window}, user::SW_HIDE);
    PlaceEntryField(state);
}

}  // namespace merok::grid
