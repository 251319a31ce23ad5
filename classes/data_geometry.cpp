// The data class's region geometry: the table view's column widths and the form view's
// rectangles of a column's label and value cell, in the units of the object's screen (twips
// on a screen that keeps them, else pixels), changed in both descriptions or in neither.
#include "classes/data_definition.h"
#include "classes/design_time.h"
#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {
namespace {

// Every refusal in this file comes back as this value, which is also what the exported functions
// pass to WithRegion; a setter that succeeds returns 0.
constexpr std::int16_t kRefused = -1;
// The table and form methods accept the same two region numbers and refuse any other. The part
// numbers below are what DBINVALIDATE gets: a table column has separate label and cell parts,
// while one form part serves a field's label and cell together.
constexpr std::uint16_t kRegionLabel = 3, kRegionCells = 4;
constexpr std::uint16_t kPartTableLabel = 105, kPartTableCells = 113, kPartFormField = 205;

// An object without a screen counts as a pixel one, so callers can ask without checking the screen
// first.
bool Twips(const DataTarget& t) {
    return t.object->screen && t.object->screen->scale_twips;
}

// The column n of both descriptions, or neither.
struct Columns {
    DataColumn* query = nullptr;
    DataColumn* result = nullptr;
    explicit operator bool() const { return query && result; }
};
// If either lookup fails the result is emptied, so a caller that tests it once never holds a
// column it could change in one description alone.
Columns Both(const DataTarget& t, std::int32_t n) {
    Columns c{DBGETNTHDBCOL(t.state, kSelectQuery, std::uint16_t(n)),
              DBGETNTHDBCOL(t.state, kSelectResult, std::uint16_t(n))};
    return c ? c : Columns{};
}

std::int16_t SetGridWidth(const DataTarget& t, std::int16_t region, std::int32_t column,
                          std::int16_t width) {
    // A pending result row or a width below 1 is refused before anything is touched.
    if (ResultRowPending(t.state) || width < 1) return kRefused;
    // The mark comes ahead of the region and column checks, so a call that those refuse has still
    // marked the design.
    MarkDesignChanged(t);
    if (region != kRegionLabel && region != kRegionCells) return kRefused;
    // Column 0 is accepted as a success that changes no column; the getter refuses it.
    if (column == 0) return 0;
    const Columns c = Both(t, column);
    if (!c) return kRefused;
    // The region was only validated: label and cells share one width per column, so either region
    // gives the same result and both table parts are invalidated below.
    for (DataColumn* x : {c.query, c.result}) {
        if (Twips(t))
            DBCOLSETTWIPSCOLWIDTH(x, width);
        else
            DBCOLSETCOLWIDTH(x, width);
    }
    DBINVALIDATE(t.object, c.result, kPartTableLabel);
    DBINVALIDATE(t.object, c.result, kPartTableCells);
    return 0;
}

// Reads the current description alone, whereas the setter writes query and result. The value is in
// the same unit the setter stores, twips or pixels by the screen.
std::int16_t GetGridWidth(const DataTarget& t, std::int16_t region, std::int32_t column) {
    if ((region != kRegionLabel && region != kRegionCells) || column < 1) return kRefused;
    DataColumn* c = DBGETNTHDBCOL(t.state, kSelectCurrent, std::uint16_t(column));
    if (!c) return kRefused;
    return Twips(t) ? static_cast<std::int16_t>(DBCOLGETTWIPSCOLWIDTH(c)) : DBCOLGETCOLWIDTH(c);
}

// The form geometry's edits of a rectangle (value v in the screen's units).
enum class FormEdge { kTop, kLeft, kRight, kBottom, kWidth, kHeight };

// Works on a copy and serves both the twips and the pixel rectangle. Setting a position edge
// shifts the whole shape and keeps its size; setting width or height holds the left or top edge
// and moves the opposite one. T is the rectangle's own coordinate type, to which each 32-bit sum
// is narrowed.
template <typename Rect>
Rect MoveEdge(Rect r, FormEdge edge, std::int32_t v) {
    using T = decltype(r.left);
    // The old extents as 16-bit differences of the shape's own edges.
    const auto width = static_cast<std::int16_t>(r.right - r.left);
    // Both extents must be taken before the switch, since its cases overwrite the edges they are
    // computed from.
    const auto height = static_cast<std::int16_t>(r.bottom - r.top);
    switch (edge) {
        case FormEdge::kTop:
            // With top 100 and bottom 160 the height is 60, so a value of 40 gives top 40 and
            // bottom 100.
            r.top = T(v), r.bottom = T(v + height);
            break;
        case FormEdge::kLeft:
            r.left = T(v), r.right = T(v + width);
            break;
        case FormEdge::kRight:
            // With left 20 and right 100 the width is 80, so a value of 150 gives right 150 and
            // left 70.
            r.right = T(v), r.left = T(v - width);
            break;
        case FormEdge::kBottom:
            r.bottom = T(v), r.top = T(v - height);
            break;
        case FormEdge::kHeight:
            r.bottom = T(r.top + v);
            break;
        case FormEdge::kWidth:
            // With left 20 and right 100, a width of 50 leaves left at 20 and puts right at 70.
            r.right = T(r.left + v);
            break;
    }
    return r;
}
// The reading counterpart of MoveEdge: an edge just set reads back as the value given, as long as
// no coordinate overflowed its type.
template <typename Rect>
std::int16_t EdgeOf(const Rect& r, FormEdge edge) {
    switch (edge) {
        case FormEdge::kTop:
            return static_cast<std::int16_t>(r.top);
        case FormEdge::kLeft:
            return static_cast<std::int16_t>(r.left);
        case FormEdge::kRight:
            return static_cast<std::int16_t>(r.right);
        case FormEdge::kBottom:
            return static_cast<std::int16_t>(r.bottom);
        case FormEdge::kWidth:
            return static_cast<std::int16_t>(r.right - r.left);
        case FormEdge::kHeight:
            return static_cast<std::int16_t>(r.bottom - r.top);
    }
    // Reached only if the edge is none of the enumerators.
    return kRefused;
}

// Reads one column's rectangle, changes the edge and stores it back through the accessors of the
// same unit. Called once per description, it lets each keep its own extents even where the two
// differ.
void MoveShape(const DataTarget& t, DataColumn* c, bool label, FormEdge edge, std::int16_t v) {
    if (Twips(t)) {
        const DataTwipsRect r = label ? DBCOLGETTWIPSLABELSHAPE(c) : DBCOLGETTWIPSCELLSHAPE(c);
        if (label)
            DBCOLSETTWIPSLABELSHAPE(c, MoveEdge(r, edge, v));
        else
            DBCOLSETTWIPSCELLSHAPE(c, MoveEdge(r, edge, v));
    } else {
        const DataPixelRect r = label ? DBCOLGETLABELSHAPE(c) : DBCOLGETCELLSHAPE(c);
        if (label)
            DBCOLSETLABELSHAPE(c, MoveEdge(r, edge, v));
        else
            DBCOLSETCELLSHAPE(c, MoveEdge(r, edge, v));
    }
}

std::int16_t SetForm(const DataTarget& t, std::int16_t region, std::int32_t column,
                     FormEdge edge, std::int16_t v) {
    if (ResultRowPending(t.state)) return kRefused;
    // A top edit marks the design before the region and column checks, so it does so even when
    // they refuse the call; the other edges are marked only at the end.
    if (edge == FormEdge::kTop) MarkDesignChanged(t);
    if (region != kRegionLabel && region != kRegionCells) return kRefused;
    if (column != 0) {
        const Columns c = Both(t, column);
        // Checked before the first shape moves, so a column missing from one description leaves
        // the other unchanged.
        if (!c) return kRefused;
        if (region == kRegionLabel) {
            MoveShape(t, c.query, true, edge, v);
            MoveShape(t, c.result, true, edge, v);
            DBINVALIDATE(t.object, c.result, kPartFormField);
        }
        MoveShape(t, c.query, false, edge, v);
        MoveShape(t, c.result, false, edge, v);
        if (edge != FormEdge::kRight && edge != FormEdge::kBottom)
            DBINVALIDATE(t.object, c.result, kPartFormField);
    }
    // Column 0 also arrives here: no shape moves, yet the design is marked and the call succeeds.
    MarkDesignChanged(t);
    return 0;
}

std::int16_t GetForm(const DataTarget& t, std::int16_t region, std::int32_t column,
                     FormEdge edge) {
    // Column 0 is refused here although SetForm accepts it, as there is no shape to read.
    if ((region != kRegionLabel && region != kRegionCells) || column < 1) return kRefused;
    DataColumn* c = DBGETNTHDBCOL(t.state, kSelectCurrent, std::uint16_t(column));
    if (!c) return kRefused;
    const bool label = region == kRegionLabel;
    if (Twips(t)) return EdgeOf(label ? DBCOLGETTWIPSLABELSHAPE(c) : DBCOLGETTWIPSCELLSHAPE(c), edge);
    return EdgeOf(label ? DBCOLGETLABELSHAPE(c) : DBCOLGETCELLSHAPE(c), edge);
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::int16_t DBRGNSETGRIDWIDTH(std::uint32_t reference, std::int16_t region, std::int32_t column,
                               std::int16_t width) {
    // The first lambda does the work on a target; the second passes this function's own address
    // and the same arguments to AUTHORI_ILI. WithRegion chooses between them.
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return SetGridWidth(t, region, column, width); },
        [&] { return AUTHORI_ILI(&DBRGNSETGRIDWIDTH, reference, region, column, width); });
}

std::int16_t DBRGNGETGRIDWIDTH(std::uint32_t reference, std::int16_t region, std::int32_t column) {
    return WithRegion<std::int16_t>(
        reference, column, kRefused,
        [&](const DataTarget& t) { return GetGridWidth(t, region, column); },
        [&] { return AUTHORI_IL(&DBRGNGETGRIDWIDTH, reference, region, column); });
}

// Each use defines one exported setter and getter that differ from the other pairs only in the
// edge, fixed at compile time. The arguments after the function's address must stay in the order
// of its signature.
#define MEROK_FORM_METHODS(set, get, edge)                                                       \
    std::int16_t set(std::uint32_t reference, std::int16_t region, std::int32_t column,         \
                     std::int16_t value) {                                                      \
        return WithRegion<std::int16_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) { return SetForm(t, region, column, edge, value); },      \
            [&] { return AUTHORI_ILI(&set, reference, region, column, value); });               \
    }                                                                                           \
    std::int16_t get(std::uint32_t reference, std::int16_t region, std::int32_t column) {       \
        return WithRegion<std::int16_t>(                                                        \
            reference, column, kRefused,                                                        \
            [&](const DataTarget& t) { return GetForm(t, region, column, edge); },             \
            [&] { return AUTHORI_IL(&get, reference, region, column); });                       \
    }
MEROK_FORM_METHODS(DBRGNSETFORMTOP, DBRGNGETFORMTOP, FormEdge::kTop)
MEROK_FORM_METHODS(DBRGNSETFORMLEFT, DBRGNGETFORMLEFT, FormEdge::kLeft)
MEROK_FORM_METHODS(DBRGNSETFORMRIGHT, DBRGNGETFORMRIGHT, FormEdge::kRight)
MEROK_FORM_METHODS(DBRGNSETFORMBOTTOM, DBRGNGETFORMBOTTOM, FormEdge::kBottom)
MEROK_FORM_METHODS(DBRGNSETFORMWIDTH, DBRGNGETFORMWIDTH, FormEdge::kWidth)
MEROK_FORM_METHODS(DBRGNSETFORMHEIGHT, DBRGNGETFORMHEIGHT, FormEdge::kHeight)
#undef MEROK_FORM_METHODS

}  // extern "C"
