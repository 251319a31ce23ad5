// The form view: default field rectangles with and without the design grid, part rectangles,
// hit testing with handles, moves and resizes by injected mouse drags (minimum sizes, locked
// fields, link anchors), reading order, DBSHAPEOF's visibility codes and its painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataobject/form_view.h"
#include "dataobject/tests/window_fixture.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::grid::testing {
namespace {

using kernel::RECT;

// Drives a three-column grid in the form view and compares the rectangles its columns store with
// those the view reports, hits, drags and paints. Two coordinate systems meet here: a column's
// label_shape and cell_shape are measured from below the title, while part rectangles and
// selection handles are measured in the object's window, title included. Tests therefore go
// through PartOf to reach a field, and through Centre and At to get the screen point an injected
// mouse action needs. The query and result descriptions hold twin columns, and s->current decides
// which of the two Column, hit testing and layout work on. Resize handles can be used only once
// their field is selected.
class FormViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        view_ = kViewForm;
    }
    // n counts from 1. The answer follows s->current, so the same call gives the query's column
    // before a test switches s->current to the result and its twin afterwards.
    DataColumn* Column(DataObjectState* s, std::uint16_t n) {
        return DBGETNTHDBCOL(s, kSelectCurrent, n);
    }
    // c stays null for parts that belong to no column, such as the title and the body.
    RECT PartOf(DataObjectState* s, std::uint16_t part, DataColumn* c = nullptr) {
        RECT r;
        FormViewPartRect(s, part, c, &r);
        return r;
    }
    // A vector lets one EXPECT_EQ compare and print all four edges, in the order left, top, right,
    // bottom.
    static std::vector<int> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    static std::vector<int> Sides(const DataPixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    // A point of the object window at (x, y) of its client area, in screen coordinates.
    kernel::POINT Centre(const RECT& r) { return At((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // Meant for the handles, which are already in window coordinates. A label_shape or cell_shape
    // passed here would land too high by the title height; those go through PartOf first.
    kernel::POINT Centre(const DataPixelRect& r) { return At((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

TEST_F(FormViewTest, NewColumnsGetTheirFieldsOneRowBelowTheOther) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    EXPECT_EQ(s->query.view_type, kViewForm);
    EXPECT_EQ(s->result.view_type, kViewForm);
    // Added after the grid exists, so the loop also covers a column that joins fields already
    // placed.
    Add("fourth");
    const int r = s->query.row_height;
    for (std::uint16_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const DataColumn* q = DBGETNTHDBCOL(s, kSelectQuery, n);
        const int top = 10 + (n - 1) * r;
        // The 340 pixels between the margins are split one quarter to the label and the rest to
        // the cell: 340 / 4 = 85, so the label spans 10 to 95 and the cell 95 to 350. Each further
        // column starts one row height lower.
        EXPECT_EQ(Sides(q->label_shape), (std::vector<int>{10, top, 10 + 340 / 4, top + r}));
        EXPECT_EQ(Sides(q->cell_shape), (std::vector<int>{95, top, 350, top + r}));
        EXPECT_EQ(q->twips_label_shape.top, UtilPixelsToTwipsY(static_cast<std::int16_t>(top)));
        EXPECT_EQ(q->field_align, 0);
        const DataColumn* twin = DBGETNTHDBCOL(s, kSelectResult, n);
        // The twin must get the same rectangles, in pixels and in twips, or the two views would
        // show different forms.
        EXPECT_EQ(Sides(twin->label_shape), Sides(q->label_shape));
        EXPECT_EQ(Sides(twin->cell_shape), Sides(q->cell_shape));
        EXPECT_EQ(twin->twips_cell_shape.right, q->twips_cell_shape.right);
    }
}

TEST_F(FormViewTest, WithTheGridOnFieldsLieOnItsLines) {
    screen_.grid_on = 1;
    screen_.grid_x = 8;
    screen_.grid_y = 6;
    DataObjectState* s = MakeGrid(kScreenDesign);
    // The grid lines count from the object's top, the shapes from below the title. The title's
    // bottom is added to the vertical edges before testing them against the grid; the horizontal
    // edges need no such shift.
    const int down = s->query.title.visible ? PartOf(s, kFormTitle).bottom : 0;
    for (std::uint16_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const DataColumn* q = DBGETNTHDBCOL(s, kSelectQuery, n);
        for (const DataPixelRect& r : {q->label_shape, q->cell_shape}) {
            EXPECT_EQ(r.left % 8, 0);
            EXPECT_EQ(r.right % 8, 0);
            EXPECT_EQ((r.top + down) % 6, 0);
            EXPECT_EQ((r.bottom + down) % 6, 0);
            // Rounding both edges to the grid must not collapse a field to no height.
            EXPECT_GT(r.bottom, r.top);
        }
        EXPECT_EQ(q->cell_shape.left, q->label_shape.right);
    }
    // Rows follow each other at the row height rounded to the grid.
    const int r = (s->query.row_height + 3) / 6 * 6;
    // Adding half a step before the division rounds to the nearest multiple of 6: a row height of
    // 20 gives 23 / 6 * 6 = 18, and 21 gives 24.
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectQuery, 2)->label_shape.top -
                  DBGETNTHDBCOL(s, kSelectQuery, 1)->label_shape.top,
              r);
}

TEST_F(FormViewTest, PartsAndHitsFollowTheFieldsAndTheirHandles) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    DataColumn* c = Column(s, 2);
    const int tt = s->query.title_height;
    const DataPixelRect& l = c->label_shape;
    // A shape's right and bottom are its last pixels, while a part's RECT ends one past them,
    // hence the + 1; the title height moves it down into window coordinates.
    EXPECT_EQ(Sides(PartOf(s, kFormLabel, c)), (std::vector<int>{l.left, tt + l.top, l.right + 1, tt + l.bottom + 1}));
    const int bt = s->query.body.border_visible ? s->query.body.border_thickness : 0;
    EXPECT_EQ(Sides(PartOf(s, kFormBody)), (std::vector<int>{0, tt + 1, 360 - bt, 240 - bt}));
    const RECT cell = PartOf(s, kFormCell, c);
    c->cell.border_visible = 1;
    c->cell.border_thickness = 2;
    EXPECT_EQ(Sides(PartOf(s, kFormCellInterior, c)),
              (std::vector<int>{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2}));
    // The entry field starts one pixel further in than the cell's interior at the left and top,
    // but shares its right and bottom edges.
    EXPECT_EQ(Sides(PartOf(s, kFormEntryField, c)),
              (std::vector<int>{cell.left + 3, cell.top + 3, cell.right - 2, cell.bottom - 2}));

    const DataPoint in_label{static_cast<std::int16_t>(l.left + 4), static_cast<std::int16_t>(tt + l.top + 4)};
    // The low word is the part and the high word the column's index from 0, so column 2 answers 1
    // << 16.
    EXPECT_EQ(FormViewHitTest(s, in_label), kFormLabel | (1u << 16));
    const DataPoint in_cell{static_cast<std::int16_t>(cell.left + 4), static_cast<std::int16_t>(cell.top + 4)};
    EXPECT_EQ(FormViewHitTest(s, in_cell), kFormCell | (1u << 16));
    // Selecting the first label makes its handles, which are hit first (the top handles of a
    // lower label would lie on the label above it, which is tested first).
    c = Column(s, 1);
    // FormSetSelectionPhase is given no column, so the current column has to be set first. Phase 9
    // selects its label; a selected cell has phase 3.
    s->query.current_column = c;
    ASSERT_EQ(FormSetSelectionPhase(s, &s->query, 9, true), 0);
    EXPECT_EQ(s->query.selection_phase, 9);
    EXPECT_TRUE(c->label.selected);
    for (std::uint16_t k = 0; k < 8; ++k) {
        const DataPixelRect& h = c->label_handles[k];
        const DataPoint p{static_cast<std::int16_t>((h.left + h.right) / 2),
                          static_cast<std::int16_t>((h.top + h.bottom) / 2)};
        EXPECT_EQ(FormViewHitTest(s, p), kFormLabelHandle + k) << k;
    }
    const DataPixelRect& bottom_left = c->label_handles[0];
    // Handle 0 is centred on the label's bottom-left corner, so half a handle is added to reach
    // the corner. Its top includes the title height, unlike label_shape.
    EXPECT_EQ(bottom_left.left + kHandleSize / 2, c->label_shape.left);
    EXPECT_EQ(bottom_left.top + kHandleSize / 2, tt + c->label_shape.bottom);
    c = Column(s, 2);
    // An invisible label is not hit in the result view, but is in the criteria view.
    c->label.visible = 0;
    EXPECT_EQ(FormViewHitTest(s, in_label) & 0xFFFF, kFormLabel);
    // From here on hits are tested against the result, whose columns have visibility flags of
    // their own: the query label stays hidden, yet the twin's is hit again once it is made
    // visible.
    s->current = &s->result;
    DataColumn* twin = Column(s, 2);
    twin->label.visible = 0;
    EXPECT_NE(FormViewHitTest(s, in_label) & 0xFFFF, kFormLabel);
    twin->label.visible = 1;
    EXPECT_EQ(FormViewHitTest(s, in_label), kFormLabel | (1u << 16));
    EXPECT_EQ(DBPARTDETECT(&object_, const_cast<DataPoint*>(&in_label)), kFormLabel | (1u << 16));
}

TEST_F(FormViewTest, ShapeOfAnswersAVisibilityCode) {
    DataObjectState* s = MakeGrid(kScreenRun);
    DataColumn* c = Column(s, 1);
    RECT r;
    EXPECT_EQ(DBSHAPEOF(&object_, kFormCell, c, 0, &r), kPartVisible);
    EXPECT_EQ(Sides(r), Sides(PartOf(s, kFormCell, c)));
    // The cell still begins inside the 240-pixel-high object, so it counts as clipped and can
    // still take the entry field.
    c->cell_shape.bottom = 600;  // beyond the body
    EXPECT_EQ(DBSHAPEOF(&object_, kFormCell, c, 0, &r), kPartClipped);
    EXPECT_TRUE(CellPlaceable(s, c));
    c->cell_shape = DataPixelRect{400, 300, 450, 320};  // off the object
    EXPECT_EQ(DBSHAPEOF(&object_, kFormCell, c, 0, &r), kPartHidden);
    EXPECT_FALSE(CellPlaceable(s, c));
    // This column's rectangle is untouched and lies inside the object; the flag alone hides it.
    Column(s, 2)->cell.visible = 0;
    EXPECT_EQ(DBSHAPEOF(&object_, kFormCell, Column(s, 2), 0, &r), kPartHidden);
    EXPECT_EQ(DBSHAPEOF(&object_, kFormBody, nullptr, 0, &r), kPartVisible);
    // kPartCell is a table view part, which the form view does not answer for.
    EXPECT_EQ(DBSHAPEOF(&object_, kPartCell, c, 1, &r), kPartNone);
}

TEST_F(FormViewTest, ResizingKeepsTheSmallestLabel) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    DataColumn* c = Column(s, 1);
    // The click selects the label, which creates the handles dragged below.
    desktop_.Click(Centre(PartOf(s, kFormLabel, c)));
    ASSERT_EQ(s->query.selection_phase, 9);
    ASSERT_EQ(s->query.current_column, c);
    // Handle 6 (the bottom edge) dragged far up: one text line high.
    desktop_.Drag(Centre(c->label_handles[6]), At(Centre(c->label_handles[6]).x - 20, 0));
    EXPECT_EQ(c->label_shape.bottom - c->label_shape.top + 1, DBGETMINTEXTHEIGHT(c->label.font));
    EXPECT_EQ(Sides(c->twin->label_shape), Sides(c->label_shape));
    // Handle 5 (the right edge) dragged far left: five pixels wide.
    desktop_.Drag(Centre(c->label_handles[5]), At(0, 0));
    // Both edges are inclusive, so a width of 5 from a left edge of 10 ends at 14. The left edge
    // must not give way when the right one is pushed past it.
    EXPECT_EQ(c->label_shape.right - c->label_shape.left + 1, 5);
    EXPECT_EQ(c->label_shape.left, 10);
    // Handle 2 (bottom-right) dragged out by (30, 20): both edges follow.
    const DataPixelRect before = c->label_shape;
    const kernel::POINT from = Centre(c->label_handles[2]);
    desktop_.Drag(from, kernel::POINT{from.x + 30, from.y + 20});
    EXPECT_EQ(Sides(c->label_shape), (std::vector<int>{before.left, before.top, before.right + 30,
                                                       before.bottom + 20}));
    EXPECT_EQ(c->twips_label_shape.right, UtilPixelsToTwipsX(c->label_shape.right));
}

TEST_F(FormViewTest, MovingAFieldReanchorsItsLinksAndALockedFieldStays) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    DataColumn* c = Column(s, 2);
    const DataPixelRect before = c->cell_shape;
    const kernel::POINT from = Centre(PartOf(s, kFormCell, c));
    // Cleared so that the 1 checked below can only come from the drag.
    screen_.modified = 0;
    desktop_.Drag(from, kernel::POINT{from.x - 20, from.y + 15});
    EXPECT_EQ(Sides(c->cell_shape),
              (std::vector<int>{before.left - 20, before.top + 15, before.right - 20, before.bottom + 15}));
    EXPECT_EQ(Sides(c->twin->cell_shape), Sides(c->cell_shape));
    EXPECT_EQ(s->query.selection_phase, 3);
    EXPECT_EQ(screen_.modified, 1);
    const RECT cell = PartOf(s, kFormCell, c);
    // Anchors are in the screen window's coordinates, and the object sits at (10, 10) in it, so
    // each edge is 10 more than in the object's own window.
    EXPECT_EQ(Sides(LinkAnchorRect(c->cell_anchor)),
              (std::vector<int>{cell.left + 10, cell.top + 10, cell.right + 10, cell.bottom + 10}));
    ASSERT_NE(object_.link_anchor, nullptr);
    // A second press on the selected cell opens it rather than moving it.
    const kernel::POINT again = Centre(PartOf(s, kFormCell, c));
    desktop_.Drag(again, kernel::POINT{again.x + 30, again.y});
    // Still only the 20 pixels of the first drag: the cell was already selected, so the second
    // drag adds nothing.
    EXPECT_EQ(c->cell_shape.left, before.left - 20);
    // A label dragged beyond the body's right edge stops at it.
    const kernel::POINT label = Centre(PartOf(s, kFormLabel, c));
    desktop_.Drag(label, kernel::POINT{label.x + 400, label.y});
    EXPECT_EQ(c->label_shape.right, PartOf(s, kFormBody).right);
    EXPECT_EQ(s->query.selection_phase, 9);

    // Locked, the label stays where it is.
    DataColumn* locked = Column(s, 3);
    locked->field_locked = 1;
    const DataPixelRect kept = locked->label_shape;
    const kernel::POINT at = Centre(PartOf(s, kFormLabel, locked));
    desktop_.Drag(at, kernel::POINT{at.x + 40, at.y + 30});
    EXPECT_EQ(Sides(locked->label_shape), Sides(kept));
    EXPECT_EQ(s->query.current_column, locked);  // selected all the same
    // A refused move must not leave a drag pending on the screen.
    EXPECT_FALSE(ScreenDragActive(&screen_));
}

// Links end on query columns: with the result description shown, its fields anchor the links
// of their query twins, and keep no anchors of their own.
TEST_F(FormViewTest, AResultFieldAnchorsTheLinksOfItsQueryTwin) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    s->current = &s->result;
    s->result.view_type = kViewForm;
    DataColumn* shown = Column(s, 2);
    ASSERT_TRUE(shown && shown->twin);
    shown->cell_shape.left += 40;  // the result's field lies elsewhere than the query's
    shown->cell_shape.right += 40;
    // The shapes were written directly, so the layout has to run for the anchors to follow them.
    FormLayout(s);
    const RECT cell = PartOf(s, kFormCell, shown);
    EXPECT_EQ(Sides(LinkAnchorRect(shown->twin->cell_anchor)),
              (std::vector<int>{cell.left + 10, cell.top + 10, cell.right + 10, cell.bottom + 10}));
    EXPECT_EQ(shown->cell_anchor, nullptr);
    EXPECT_EQ(shown->label_anchor, nullptr);
    s->current = &s->query;
}

TEST_F(FormViewTest, AMoveReleasedInsideARowChangesNothing) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    DataColumn* c = Column(s, 1);
    const DataPixelRect before = c->label_shape;
    const kernel::POINT from = Centre(PartOf(s, kFormLabel, c));
    // The drag is spelled out step by step so that within_row can be set between the movement and
    // the release.
    desktop_.MoveMouse(from);
    desktop_.Press(user::MouseButton::kLeft);
    desktop_.MoveMouse(kernel::POINT{from.x + 25, from.y + 25});
    // Proves that the move is under way; otherwise the unchanged label would show nothing.
    ASSERT_EQ(s->track_mode, kFormLabel);
    s->within_row = 1;
    desktop_.Release(user::MouseButton::kLeft);
    EXPECT_EQ(Sides(c->label_shape), Sides(before));
    EXPECT_EQ(s->mouse_mode, 0);
}

TEST_F(FormViewTest, TheTitlesBottomLineSetsTheTitleHeightOfBothViews) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    const int before = s->query.title_height;
    // The line is hit at the y equal to the title height itself.
    const DataPoint line{100, static_cast<std::int16_t>(before)};
    EXPECT_EQ(FormViewHitTest(s, line), kFormTitleLine);
    desktop_.Drag(At(100, before), At(100, before + 12));
    EXPECT_EQ(s->query.title_height, before + 12);
    EXPECT_EQ(s->result.title_height, before + 12);
    EXPECT_EQ(s->result.twips_title_height, UtilPixelsToTwipsY(static_cast<std::int16_t>(before + 12)));
    // Not above five pixels below the title's top.
    desktop_.Drag(At(100, before + 12), At(100, 0));
    EXPECT_EQ(s->query.title_height, 5);
}

TEST_F(FormViewTest, FieldsAreReadInRowsFromLeftToRight) {
    DataObjectState* s = MakeGrid(kScreenRun);
    DataColumn* a = Column(s, 1);
    DataColumn* b = Column(s, 2);
    DataColumn* c = Column(s, 3);
    a->cell_shape = DataPixelRect{200, 10, 300, 30};
    b->cell_shape = DataPixelRect{10, 14, 100, 26};  // beside a: before it
    c->cell_shape = DataPixelRect{5, 50, 100, 70};   // below both
    // b's top, 14, is below a's top, 10, but its span 14 to 26 lies within a's 10 to 30. The two
    // share a row, and the smaller left edge decides.
    EXPECT_TRUE(FieldPrecedes(s, b, a));
    EXPECT_FALSE(FieldPrecedes(s, a, b));
    EXPECT_TRUE(FieldPrecedes(s, a, c));
    EXPECT_EQ(FieldInReadingOrder(s, nullptr, FieldMove::kFirst), b);
    EXPECT_EQ(FieldInReadingOrder(s, nullptr, FieldMove::kLast), c);
    EXPECT_EQ(FieldInReadingOrder(s, b, FieldMove::kNext), a);
    EXPECT_EQ(FieldInReadingOrder(s, a, FieldMove::kNext), c);
    // The order is circular: after the last field, c, comes the first, b, and before b comes c.
    EXPECT_EQ(FieldInReadingOrder(s, c, FieldMove::kNext), b);
    EXPECT_EQ(FieldInReadingOrder(s, b, FieldMove::kPrevious), c);
}

TEST_F(FormViewTest, GoldenFormViewPaintsAsTheTableView) {
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(4);
    s->result.current_row = 2;
    EXPECT_EQ(Golden("form_view"), "");
    s->query.view_type = s->result.view_type = kViewTable;
    // Compared with the same golden image as the form view above, so both views have to paint
    // alike.
    EXPECT_EQ(Golden("form_view"), "");
}

}  // namespace
}  // namespace merok::grid::testing
