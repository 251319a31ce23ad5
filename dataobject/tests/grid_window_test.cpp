// The data object's window on the headless desktop: its painting compared with golden
// pictures, scrolling by the scroll codes, and line and header drags by injected mouse input.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "dataobject/grid_layout.h"
#include "dataobject/grid_paint.h"
#include "dataobject/grid_view.h"
#include "dataobject/internal.h"
#include "dataobject/tests/window_fixture.h"
#include "platform/outside/qrllink/qrllink.h"
#include "platform/user/messages.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/ql_controls.h"
#include "testkit/message_log.h"

namespace merok::grid::testing {
namespace {

// The screen-window place of a part of the object (which stands at 10, 10).
std::array<int, 4> PlacedOnScreen(const DataObjectState* s, std::uint16_t part, const DataColumn* c) {
    // Part rectangles count from the object's corner while link anchors are kept in the screen
    // window's coordinates, hence the 10 added to each side. The row is passed as 0, so this suits
    // only parts that have no row.
    kernel::RECT r;
    TableViewPartRect(s, part, c, 0, &r);
    return std::array<int, 4>{r.left + 10, r.top + 10, r.right + 10, r.bottom + 10};
}
// Returns the sides in the same form as PlacedOnScreen, so that the two can be compared directly
// and a failure prints all four numbers.
std::array<int, 4> AnchorSides(const void* anchor) {
    const kernel::RECT r = LinkAnchorRect(anchor);
    return std::array<int, 4>{r.left, r.top, r.right, r.bottom};
}

TEST_F(WindowTest, GoldenCriteriaView) {
    MakeGrid(kScreenDesign);
    // An empty string is the passing answer; any other text is printed by the failed comparison.
    EXPECT_EQ(Golden("criteria_view"), "");
    EXPECT_GT(object_.data_state->title_button_width, 0);
}

TEST_F(WindowTest, GoldenResultViewWithACurrentCell) {
    DataObjectState* s = MakeGrid(kScreenRun);
    // More rows than the object can show, so that the picture includes the vertical scroll bar.
    Load(30);
    s->result.row_numbers = 1;
    s->result.current_row = 3;
    s->result.current_column = DBGETNTHDBCOL(s, kSelectResult, 2);
    EXPECT_EQ(Golden("result_view"), "");
    // The flag belongs to the description and the bar is a window of its own. The two can differ,
    // so both are checked.
    EXPECT_TRUE(s->result.vscroll_visible);
    EXPECT_TRUE(user::IsWindowVisible(user::HWND{s->vscroll_window}));
}

TEST_F(WindowTest, GoldenResultViewWithAHiddenColumn) {
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(5);
    DBCOLSETCOLHIDDEN(DBGETNTHDBCOL(s, kSelectResult, 2), 1);
    // Lays the columns out again so that the one after the hidden column takes its place in the
    // picture.
    LayoutColumns(s);
    EXPECT_EQ(Golden("hidden_column"), "");
}

TEST_F(WindowTest, GoldenMinimisedObject) {
    // Design mode is needed here: in run mode DBDEMINIMIZE returns 0 but leaves the object
    // minimised.
    DataObjectState* s = MakeGrid(kScreenDesign);
    ASSERT_EQ(DBMINIMIZE(&object_), 0);
    EXPECT_TRUE(s->is_minimised);
    EXPECT_EQ(object_.rect.right - object_.rect.left, 32);
    EXPECT_EQ(Golden("minimised"), "");
    ASSERT_EQ(DBDEMINIMIZE(&object_), 0);
    EXPECT_FALSE(s->is_minimised);
    // The restored rectangle must be the exact one from before, although object_.rect held the
    // icon's 32-pixel square in between.
    EXPECT_EQ((std::array{object_.rect.left, object_.rect.top, object_.rect.right, object_.rect.bottom}),
              (std::array{10, 10, 370, 250}));
}

TEST_F(WindowTest, AResultViewWhoseQueryBodyIsInvisiblePaintsNothing) {
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(30);
    Redraw();
    // Proves that the bar was showing first; otherwise the last check could pass without anything
    // having been hidden.
    ASSERT_TRUE(s->result.vscroll_visible);
    // The result is on show, yet it is the query description's body flag that decides whether the
    // view is painted.
    s->query.body.visible = 0;
    Redraw();
    EXPECT_FALSE(user::IsWindowVisible(user::HWND{s->vscroll_window}));
}

// The step keeps the bar's range within a signed 16-bit number. 100000 / 32767 is a little over 3
// and gives 4. A total of 0 still gives 1, so the step can be used as a divisor.
TEST(ScrollStep, IsTheTotalOver32767RoundedUp) {
    const std::pair<std::int32_t, std::uint16_t> cases[] = {
        {0, 1}, {1, 1}, {32767, 1}, {32768, 2}, {100000, 4}, {1000000, 31}};
    for (const auto& [total, step] : cases) EXPECT_EQ(VerticalScrollStep(total), step) << total;
}

TEST_F(WindowTest, ScrollingRowsByEachCode) {
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(100);
    Redraw();
    DataDescription* d = &s->result;
    // The number of rows visible, less the last one, which may be clipped.
    const std::int32_t V = VisibleRowCount(s) - 1;
    // At the top, up does nothing.
    EXPECT_EQ(ScrollRows(s, kScrollLineBack, 0), 1);
    EXPECT_EQ(ScrollRows(s, kScrollPageBack, 0), 1);
    // A count of 0 still moves by one line.
    EXPECT_EQ(ScrollRows(s, kScrollLineOn, 0), 0);
    // top_row is the number of rows scrolled off above, while current_row counts from 1, so the
    // row at the top of the view is top_row + 1.
    EXPECT_EQ(d->top_row, 1);
    EXPECT_EQ(d->current_row, 2);  // the current row was the top row
    EXPECT_EQ(ScrollRows(s, kScrollPageOn, 0), 0);
    // A page is V - 1 rows. With V = 9, top_row goes from 1 to 9 and the current row from 2 to 10,
    // so it stays the top row of the view.
    EXPECT_EQ(d->top_row, 1 + V - 1);
    EXPECT_EQ(d->current_row, 1 + V);
    EXPECT_EQ(ScrollRows(s, kScrollPageBack, 0), 0);
    EXPECT_EQ(d->current_row, 2);
    EXPECT_EQ(d->top_row, 1);
    // Only one row is left above, so this page is cut short at the start instead of going
    // negative.
    EXPECT_EQ(ScrollRows(s, kScrollPageBack, 0), 0);
    EXPECT_EQ(d->current_row, 1);
    EXPECT_EQ(d->top_row, 0);
    // The thumb at the end, and a line on from the last row does nothing.
    EXPECT_EQ(ScrollRows(s, kScrollThumb, 500), 0);
    EXPECT_EQ(d->top_row, 99);
    EXPECT_EQ(d->current_row, 100);
    EXPECT_EQ(ScrollRows(s, kScrollLineOn, 1), 1);
    // 7 is none of the scroll codes used here; an unknown code changes nothing and answers 1.
    EXPECT_EQ(ScrollRows(s, 7, 1), 1);
}

TEST_F(WindowTest, ThumbScrollingAHundredThousandRowsUsesTheStep) {
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(100000);
    Redraw();
    // 100000 / 32767 rounded up. The bar then counts in units of four rows, and its range ends at
    // 100000 / 4 = 25000.
    EXPECT_EQ(s->vscroll_step, 4);
    int low = 0, high = 0;
    user::GetScrollRange(user::HWND{s->vscroll_window}, user::SB_CTL, &low, &high);
    EXPECT_EQ(high, 25000);
    EXPECT_EQ(ScrollRows(s, kScrollThumb, 1000), 0);
    // The thumb's position times the step: 1000 * 4. Going back, the bar must show 1000 again, not
    // the row number.
    EXPECT_EQ(s->result.top_row, 4000);
    EXPECT_EQ(s->result.current_row, 4001);
    EXPECT_EQ(user::GetScrollPos(user::HWND{s->vscroll_window}, user::SB_CTL), 1000);
}

TEST_F(WindowTest, ScrollingColumnsStopsAtTheLastShownColumn) {
    screen_.mode = kScreenRun;
    DataObjectState* s = MakeGrid(kScreenRun);
    for (int i = 0; i < 7; ++i) Add(("extra" + std::to_string(i)).c_str());
    // The scrolling below is to be tested on the query's columns, so the query is made current and
    // laid out before the first scroll.
    s->current = &s->query;  // ten columns, all shown
    LayoutColumns(s);
    DataDescription* d = &s->query;
    EXPECT_EQ(ScrollColumns(s, kScrollLineBack, 0), 1);
    EXPECT_EQ(ScrollColumns(s, kScrollLineOn, 0), 0);
    EXPECT_EQ(d->left_column, 1);
    d->left_column = 0;
    // Twenty columns on from the first would pass the end; the scroll stops with the tenth column,
    // index 9, at the left.
    EXPECT_EQ(ScrollColumns(s, kScrollLineOn, 20), 0);
    EXPECT_EQ(d->left_column, 9);
    EXPECT_EQ(ScrollColumns(s, kScrollLineOn, 1), 1);
    // For the thumb the number is a position, not a distance: from column 9 the view goes back to
    // column 2.
    EXPECT_EQ(ScrollColumns(s, kScrollThumb, 2), 0);
    EXPECT_EQ(d->left_column, 2);
    // -1 is the layout's mark for a column scrolled off to the left, so the scroll has also laid
    // the columns out again.
    EXPECT_EQ(static_cast<const DataColumn*>(ListAt(d->columns, 1))->x_left, -1);
}

TEST_F(WindowTest, DraggingAColumnLineSetsItsWidth) {
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(10);
    s->result.sizeable = 1;
    Redraw();
    DataColumn* first = DBGETNTHDBCOL(s, kSelectResult, 1);
    const std::int16_t width = first->width;
    kernel::RECT line, row;
    TableViewPartRect(s, kPartColumnLine, first, 0, &line);
    TableViewPartRect(s, kPartRowStrip, nullptr, 3, &row);
    const int y = (row.top + row.bottom) / 2;  // away from the row lines
    // Checks the starting point before dragging: the line is hit, and the high half of the answer
    // is 0, the first column.
    EXPECT_EQ(TableViewHitTest(s, DataPoint{static_cast<std::int16_t>(line.left),
                                            static_cast<std::int16_t>(y)}),
              std::uint32_t{kPartColumnLine});
    // Released where it was pressed: unchanged.
    desktop_.Drag(At(line.left, y), At(line.left, y));
    EXPECT_EQ(first->width, width);
    desktop_.Advance(1000);  // not a double click
    // The rectangle read before is still right here, because the first drag changed nothing.
    desktop_.Drag(At(line.left, y), At(line.left + 25, y));
    EXPECT_EQ(first->width, width + 25);
    // The next column has moved along with the line, so the drag has laid the columns out again;
    // the extra 1 is the line's own pixel.
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectResult, 2)->x_left, width + 25 + 1);
}

TEST_F(WindowTest, DraggingARowLineSetsTheRowHeight) {
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(10);
    s->result.sizeable = 1;
    Redraw();
    const std::int16_t height = s->result.row_height;
    kernel::RECT line;
    TableViewPartRect(s, kPartRowLine, nullptr, 1, &line);
    // The line under row 1 is pulled down by 10, and the height it sets is the one shared by all
    // rows of the description.
    desktop_.Drag(At(100, line.top), At(100, line.top + 10));
    EXPECT_EQ(s->result.row_height, height + 10);
    // Not below the smallest height the fonts allow.
    TableViewPartRect(s, kPartRowLine, nullptr, 1, &line);
    desktop_.Advance(1000);
    // Far above the top of the row, which would make the height negative if it were not held to
    // the minimum.
    desktop_.Drag(At(100, line.top), At(100, line.top - 200));
    EXPECT_EQ(s->result.row_height, MinRowHeight(&s->result));
}

TEST_F(WindowTest, DraggingAHeaderInDesignMovesTheColumn) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    Redraw();
    DataColumn* name = DBGETNTHDBCOL(s, kSelectQuery, 1);
    kernel::RECT header, target;
    TableViewPartRect(s, kPartHeaderCell, name, 0, &header);
    TableViewPartRect(s, kPartHeaderCell, DBGETNTHDBCOL(s, kSelectQuery, 3), 0, &target);
    // Pressed 5 pixels inside the header cell, clear of the column line, where a drag would change
    // the width instead.
    desktop_.Drag(At(header.left + 5, header.top + 5), At(target.left + 5, header.top + 5));
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectQuery, 3), name);
    // The order counts from 1, as DBGETNTHDBCOL does, and has to agree with the column's new place
    // in the list.
    EXPECT_EQ(name->order, 3);
    // The twin in the result description must move too, or the two lists would no longer match.
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectResult, 3), name->twin);
}

TEST_F(WindowTest, SwitchingTheModeDropsOnlyTheResultCells) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    Load(5);
    MatrixHandle criteria{};
    MatrixCreate(3, 0, 0, -1, -1, &criteria);
    // The test never destroys this matrix; from here on it is in the hands of the object's state.
    s->query.cell_matrix = criteria;
    EXPECT_EQ(DBMODE(&object_, 0), 0);
    EXPECT_EQ(s->current, &s->query);
    EXPECT_EQ(s->result.cell_matrix, MatrixHandle{});
    // Compares the handles, so the query must keep the very same matrix, not a new one like it.
    EXPECT_EQ(s->query.cell_matrix, criteria);
    EXPECT_EQ(DBMODE(&object_, 1), 0);
    EXPECT_EQ(s->current, &s->result);
}

TEST_F(WindowTest, EntriesWithoutEffect) {
    // Called before MakeGrid, while object_.data_state is still null; both entries must answer -1
    // and not follow the pointer.
    EXPECT_EQ(DBACTIVATE(&object_), -1);  // no state yet
    EXPECT_EQ(DBMINIMIZE(&object_), -1);
    DataObjectState* s = MakeGrid(kScreenRun);
    Load(50);
    Redraw();
    EXPECT_EQ(DBACTIVATE(&object_), 0);  // no automatic query
    // Only table objects of types 16 and 33 scroll.
    object_.type = kObjectDataObjectForm;
    // The return value is 0 whether the event scrolls or is ignored, so only top_row shows the
    // difference.
    EXPECT_EQ(DBSCROLLEVENT(&object_, user::HwndImage(user::HWND{s->vscroll_window}), 1, 0), 0);
    EXPECT_EQ(s->result.top_row, 0);
    object_.type = kObjectDataObject;
    EXPECT_EQ(DBSCROLLEVENT(&object_, user::HwndImage(user::HWND{s->vscroll_window}), 1, 0), 0);
    EXPECT_EQ(s->result.top_row, 1);
    // Minimised in run mode, restoring is the designer's.
    ASSERT_EQ(DBMINIMIZE(&object_), 0);
    EXPECT_EQ(DBDEMINIMIZE(&object_), 0);
    EXPECT_TRUE(s->is_minimised);
}

TEST_F(WindowTest, RightPressesReachTheScreenOnlyInDesignMode) {
    MakeGrid(kScreenRun);
    auto& log = testkit::MessageLog::Current();
    auto screen_presses = [&] {
        int n = 0;
        for (const auto& e : log.Entries())
            if (e.hwnd.value == screen_.window && e.message == user::WM_RBUTTONDOWN) {
                ++n;
                // The position is packed with x in the low word and y in the high word. The click
                // is 50, 60 within the object, and the screen must receive it in its own
                // coordinates, with the object's corner at 10, 10 added.
                EXPECT_EQ(static_cast<std::int16_t>(e.lParam), 10 + 50);
                EXPECT_EQ(static_cast<std::int16_t>(e.lParam >> 16), 10 + 60);
            }
        return n;
    };
    log.Reset();
    desktop_.Click(At(50, 60), user::MouseButton::kRight);
    EXPECT_EQ(screen_presses(), 0);
    screen_.mode = kScreenDesign;
    // Lets enough time pass that the second press is not taken for the second half of a double
    // click.
    desktop_.Advance(1000);
    desktop_.Click(At(50, 60), user::MouseButton::kRight);
    EXPECT_EQ(screen_presses(), 1);
    screen_.objects.clear();
}

TEST_F(WindowTest, InDesignTheLinkAnchorsFollowTheColumns) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    // Enough columns to need the horizontal scroll bar, which the middle of this test depends on.
    for (int i = 0; i < 7; ++i) Add(("extra" + std::to_string(i)).c_str());
    auto* name = static_cast<DataColumn*>(ListAt(s->query.columns, 0));
    auto* city = static_cast<DataColumn*>(ListAt(s->query.columns, 1));
    // A placeholder rectangle that no column has, so an anchor found in its column's place was
    // moved there by the layout.
    const kernel::RECT start{0, 0, 1, 1};
    LinkPlaceAnchor(&screen_, &city->label_anchor, &start, city);
    LinkPlaceAnchor(&screen_, &city->cell_anchor, &start, city);
    auto placed = [&](std::uint16_t part, const DataColumn* c) { return PlacedOnScreen(s, part, c); };
    auto of = AnchorSides;
    screen_.modified = 0;
    LayoutColumns(s);
    // In design mode, moving the anchors changes the screen itself, so the layout marks it as
    // modified.
    EXPECT_EQ(screen_.modified, 1);
    EXPECT_EQ(of(city->label_anchor), placed(kPartHeaderCell, city));
    EXPECT_EQ(of(city->cell_anchor), placed(kPartColumnStrip, city));
    EXPECT_EQ(of(object_.link_anchor), placed(kPartMoveArea, nullptr));
    EXPECT_EQ(name->label_anchor, nullptr);  // only anchors that exist are placed
    EXPECT_EQ(name->cell_anchor, nullptr);
    // The shown bar is hidden until painting places it again.
    Redraw();
    ASSERT_TRUE(s->query.hscroll_visible);
    ASSERT_TRUE(user::IsWindowVisible(user::HWND{s->hscroll_window}));
    LayoutColumns(s);
    EXPECT_FALSE(user::IsWindowVisible(user::HWND{s->hscroll_window}));
    Redraw();
    EXPECT_TRUE(user::IsWindowVisible(user::HWND{s->hscroll_window}));
    // A scroll moves them and keeps the modified byte.
    screen_.modified = 0;
    const auto before = of(city->label_anchor);
    ASSERT_EQ(ScrollColumns(s, kScrollLineOn, 1), 0);
    EXPECT_EQ(s->query.left_column, 1);
    EXPECT_EQ(screen_.modified, 0);
    EXPECT_EQ(of(city->label_anchor), placed(kPartHeaderCell, city));
    // Guards the check above: the anchor really has moved and did not merely stay in a matching
    // place.
    EXPECT_NE(of(city->label_anchor), before);
    // Minimised, every anchor is the icon's rectangle; running, nothing moves.
    ASSERT_EQ(DBMINIMIZE(&object_), 0);
    // The object's corner at 10, 10 plus the 32 pixels of the icon.
    EXPECT_EQ(of(city->cell_anchor), (std::array<int, 4>{10, 10, 42, 42}));
    EXPECT_EQ(of(object_.link_anchor), (std::array<int, 4>{10, 10, 42, 42}));
    ASSERT_EQ(DBDEMINIMIZE(&object_), 0);
    EXPECT_EQ(of(city->cell_anchor), placed(kPartColumnStrip, city));
    screen_.mode = kScreenRun;
    screen_.modified = 0;
    const auto kept = of(city->cell_anchor);
    // Would move the columns back to the right, so anchors that still followed the layout would
    // leave the kept place.
    s->query.left_column = 0;
    LayoutColumns(s);
    EXPECT_EQ(screen_.modified, 0);
    EXPECT_EQ(of(city->cell_anchor), kept);
}

// While the result description is shown, a query column's links meet its twin's place there,
// and a column the result does not show is met at the whole object.
TEST_F(WindowTest, AQueryColumnsAnchorsFollowTheColumnThatShowsIt) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    for (int i = 0; i < 3; ++i) Add(("extra" + std::to_string(i)).c_str());
    auto* city = static_cast<DataColumn*>(ListAt(s->query.columns, 1));
    // The rest of the test goes through the twin, so it cannot continue without one.
    ASSERT_NE(city->twin, nullptr);
    const kernel::RECT start{0, 0, 1, 1};
    LinkPlaceAnchor(&screen_, &city->label_anchor, &start, city);
    LinkPlaceAnchor(&screen_, &city->cell_anchor, &start, city);
    auto placed = [&](std::uint16_t part, const DataColumn* c) { return PlacedOnScreen(s, part, c); };
    auto of = AnchorSides;
    LayoutColumns(s);
    const auto on_query = of(city->label_anchor);
    EXPECT_EQ(on_query, placed(kPartHeaderCell, city));
    // The result shown, scrolled one column on: the query column's own place is stale.
    s->current = &s->result;
    // Scrolled so that the twin stands somewhere other than the query column did; at the same
    // place the test could not tell which of the two was used.
    s->result.left_column = 1;
    LayoutColumns(s);
    EXPECT_EQ(of(city->label_anchor), placed(kPartHeaderCell, city->twin));
    EXPECT_EQ(of(city->cell_anchor), placed(kPartColumnStrip, city->twin));
    EXPECT_NE(of(city->label_anchor), on_query);
    EXPECT_EQ(city->twin->label_anchor, nullptr);  // the twin keeps no anchors of its own
    // Kept so that the link between the pair can be put back once the test has cut it.
    DataColumn* twin = city->twin;
    city->twin = nullptr;  // not shown by the result
    LayoutColumns(s);
    // object_.rect is already in the screen window's coordinates, so nothing is added to it.
    EXPECT_EQ(of(city->label_anchor), (std::array<int, 4>{object_.rect.left, object_.rect.top,
                                                          object_.rect.right, object_.rect.bottom}));
    city->twin = twin;
    s->current = &s->query;
}

TEST_F(WindowTest, APressOnADesignerHandleIsTheDesigners) {
    MakeGrid(kScreenDesign);
    kernel::RECT bar;
    TableViewPartRect(object_.data_state, kPartHScroll, nullptr, 0, &bar);
    // The scroll-bar point that lies on the screen's (10, 249): the object's bottom-left corner.
    const kernel::POINT corner{-bar.left, 239 - bar.top};
    // 1 lets the bar take the press, 0 leaves it to the designer. The object is not selected yet,
    // so no handle lies there.
    EXPECT_EQ(DBSHOULDHSCROLLBEHIT(&object_, &corner), 1);
    screen_.objects = {&object_};
    object_.selected = 1;  // its handles are drawn
    EXPECT_EQ(DBSHOULDHSCROLLBEHIT(&object_, &corner), 0);
    object_.type = kObjectDataObjectTable;
    EXPECT_EQ(DBSHOULDHSCROLLBEHIT(&object_, &corner), 0);
    object_.type = kObjectDataObjectForm;  // only the table objects ask
    EXPECT_EQ(DBSHOULDHSCROLLBEHIT(&object_, &corner), 1);
    object_.type = kObjectDataObject;
    object_.selected = 0;
    // The object's point (100, 100), which is (110, 110) on the screen: away from the edges, and
    // inside the handle set below.
    const kernel::POINT inside{100 - bar.left, 100 - bar.top};
    EXPECT_EQ(DBSHOULDHSCROLLBEHIT(&object_, &inside), 1);
    object_.design_handles[2] = {105, 105, 115, 115};  // the object's own handles, on the screen
    // The object is not selected now, so its own design_handles count without the selection.
    EXPECT_EQ(DBSHOULDHSCROLLBEHIT(&object_, &inside), 0);
    screen_.mode = kScreenRun;
    // The same point over the same handle: in run mode the handles are disregarded and the bar
    // gets the press.
    EXPECT_EQ(DBSHOULDHSCROLLBEHIT(&object_, &inside), 1);

    // A left press on a selected object's handle goes to the screen window; elsewhere not.
    screen_.mode = kScreenDesign;
    object_.selected = 1;
    auto& log = testkit::MessageLog::Current();
    auto screen_presses = [&] {
        int n = 0;
        for (const auto& e : log.Entries())
            n += e.hwnd.value == screen_.window && e.message == user::WM_LBUTTONDOWN;
        return n;
    };
    log.Reset();
    // The object is 360 by 240 pixels, so this is the middle of its bottom edge.
    desktop_.Click(At(179, 238));  // the bottom edge's handle
    EXPECT_EQ(screen_presses(), 1);
    desktop_.Advance(1000);
    desktop_.Click(At(100, 100));
    // Still 1, because the log was not reset: the second click added nothing.
    EXPECT_EQ(screen_presses(), 1);
}

}  // namespace
}  // namespace merok::grid::testing
