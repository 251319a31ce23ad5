// The table view's part rectangles, hit testing, column layout and cell visibility on a
// fixture object of fixed geometry.
#include <gtest/gtest.h>

#include <array>

#include "dataobject/grid_layout.h"
#include "dataobject/internal.h"
#include "dataobject/tests/grid_fixture.h"
#include "platform/user/system_metrics.h"

namespace merok::grid::testing {
namespace {

// Sets the geometry by hand so that the expected rectangles can be worked out. Coordinates count
// from the object's own corner, not from the screen's. The body starts at x = 31, after the
// 30-pixel z-column and its line, and at y = 40.
class LayoutTest : public GridTest {
protected:
    // 300 x 200 pixels; title 20, headers 18, z-column 30, rows 16; columns 60, 80 and 100
    // wide; no border, status bar or scroll bars.
    DataObjectState* MakeFixture() {
        DataObjectState* s = Make();
        for (const char* label : {"a", "b", "c"}) Add(label);
        object_.rect = {10, 20, 310, 220};
        s->status_bar_visible = 0;
        // Both descriptions get the same geometry, so a test can switch s->current and keep these
        // numbers.
        for (DataDescription* d : {&s->query, &s->result}) {
            d->title.visible = 1;
            d->title_height = 20;
            d->header_height.pixels = 18;
            d->zcol_width.pixels = 30;
            d->row_height = 16;
            d->body.border_visible = 0;
            d->vscroll_visible = d->hscroll_visible = 0;
            d->top_row = 0;
            // Far more rows than fit in 200 pixels, so it is the height that limits what is
            // visible, not the end of the data.
            d->total_rows = 50;
        }
        const std::int16_t widths[] = {60, 80, 100};
        // Column reads through s->current, so only the description that is current now gets these
        // widths.
        for (int i = 0; i < 3; ++i) Column(s, i)->width = widths[i];
        // Gives each column its x_left from the widths, so it has to follow them.
        LayoutColumns(s);
        return s;
    }
    static DataColumn* Column(DataObjectState* s, int i) {
        return static_cast<DataColumn*>(ListAt(s->current->columns, i));
    }
    // The answer packs the part in the low 16 bits and a row or column index in the high 16.
    static std::uint32_t Hit(DataObjectState* s, std::int16_t x, std::int16_t y) {
        return TableViewHitTest(s, DataPoint{x, y});
    }
};

// The code is what TableViewPartRect returns: 0 for a part wholly in view, 2 for one clipped at an
// edge, 3 for one out of sight, and -1 for one that does not exist now, such as a bar that is not
// shown or a header cell without a column.
struct PartCase {
    std::uint16_t part;
    int column;  // -1: none
    std::int32_t row;
    kernel::RECT rect;
    std::int16_t code;
};

TEST_F(LayoutTest, PartRectanglesFollowTheGeometry) {
    DataObjectState* s = MakeFixture();
    // No new layout is needed: x_left stays 142, and the header cell starts at 31 + 142 = 173. It
    // would end at 323, so it is cut at 300 with code 2.
    Column(s, 2)->width = 150;  // runs past the right edge
    // Rows repeat every 17 pixels, 16 for the row and 1 for its line. The strip of row 2 starts at
    // 56, so that of row 10 starts at 56 + 8 * 17 = 192 and is cut at 201 (code 2). Row 12 would
    // start at 226, below the object, and gives an empty rectangle and code 3.
    const PartCase cases[] = {
        {100, -1, 0, {0, 0, 300, 20}, 0},     {101, -1, 0, {0, 20, 300, 20}, 0},
        {102, -1, 0, {0, 21, 30, 39}, 0},     {103, -1, 0, {30, 22, 30, 40}, 0},
        {104, -1, 0, {0, 40, 30, 41}, 0},     {105, -1, 0, {31, 21, 300, 39}, 0},
        {106, 0, 0, {31, 21, 91, 39}, 0},     {107, 0, 0, {92, 21, 92, 39}, 0},
        {106, 2, 0, {173, 21, 300, 39}, 2},   {107, 2, 0, {300, 21, 300, 39}, 0},
        {108, -1, 0, {31, 39, 300, 40}, 0},   {109, -1, 0, {0, 40, 30, 201}, 0},
        {110, -1, 2, {0, 56, 30, 73}, 0},     {111, -1, 0, {30, 40, 30, 201}, 0},
        {112, -1, 1, {0, 57, 30, 57}, 0},     {113, -1, 0, {31, 40, 301, 201}, 0},
        {114, 1, 0, {92, 40, 172, 201}, 0},   {115, -1, 2, {31, 56, 301, 73}, 0},
        {115, -1, 10, {31, 192, 301, 201}, 2}, {115, -1, 12, {0, 0, 0, 0}, 3},
        {116, 0, 1, {32, 41, 90, 54}, 0},     {116, 1, 2, {93, 58, 171, 72}, 0},
        {117, 0, 0, {91, 40, 91, 201}, 0},    {118, -1, 1, {31, 57, 300, 58}, 0},
        {119, -1, 0, {0, 0, 0, 0}, -1},       {120, -1, 0, {0, 0, 0, 0}, -1},
        {106, -1, 0, {0, 0, 0, 0}, -1},       {150, -1, 0, {0, 0, 0, 0}, -1},
    };
    for (const PartCase& c : cases) {
        kernel::RECT r;
        const std::int16_t code =
            TableViewPartRect(s, c.part, c.column < 0 ? nullptr : Column(s, c.column), c.row, &r);
        EXPECT_EQ(code, c.code) << c.part << " column " << c.column << " row " << c.row;
        EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
                  (std::array{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}))
            << c.part << " column " << c.column << " row " << c.row;
    }
}

TEST_F(LayoutTest, ScrollBarsTakeRoomAndHaveParts) {
    DataObjectState* s = MakeFixture();
    s->current->vscroll_visible = s->current->hscroll_visible = 1;
    // The bars' thickness comes from the system metrics, so the expected sides are computed from
    // it. With 17-pixel bars, for example, the horizontal one would be (0, 183, 283, 200), and
    // part 121 the square where the two meet.
    const int vs = user::GetSystemMetrics(user::SM_CXVSCROLL);
    const int hs = user::GetSystemMetrics(user::SM_CYHSCROLL);
    kernel::RECT r;
    EXPECT_EQ(TableViewPartRect(s, 119, nullptr, 0, &r), 0);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
              (std::array{0, 200 - hs, 300 - vs, 200}));
    EXPECT_EQ(TableViewPartRect(s, 120, nullptr, 0, &r), 0);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
              (std::array{300 - vs, 21, 300, 200 - hs + 2}));
    EXPECT_EQ(TableViewPartRect(s, 121, nullptr, 0, &r), 0);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}),
              (std::array{300 - vs, 200 - hs, 300, 200}));
    // A point on a bar belongs to the bar's window.
    EXPECT_EQ(Hit(s, 100, static_cast<std::int16_t>(200 - hs + 2)), 0u);
}

TEST_F(LayoutTest, HitTestingAnswersTheFirstMatchingPart) {
    DataObjectState* s = MakeFixture();
    kernel::RECT button;
    // The fixture does not set this part's width, so its place is asked for and the test point is
    // taken 2 pixels inside it.
    TableViewPartRect(s, 91, nullptr, 0, &button);
    // Builds the packed answer: at(112, 1) is 112 + 65536 = 65648. Row indices start at 1, column
    // indices at 0.
    auto at = [](std::uint16_t part, std::uint32_t index) { return part | (index << 16); };
    // Many points lie where parts meet, to pin which one wins. (10, 56) is inside the strip of row
    // 2 but answers the line of row 1, drawn at y = 57, so a line is also caught one pixel off.
    // (100, 73) likewise answers the line of row 2, at y = 74.
    const struct {
        std::int16_t x, y;
        std::uint32_t hit;
    } cases[] = {
        {5, 10, 89},          {15, 30, 102},         {15, 100, 109},
        {30, 100, 103},       {30, 30, 103},         {10, 41, 104},
        {150, 39, 108},       {150, 20, 101},        {10, 56, at(112, 1)},
        {100, 73, at(118, 2)}, {92, 30, at(107, 0)}, {50, 30, at(106, 0)},
        {120, 100, at(114, 1)}, {91, 100, at(117, 0)}, {250, 150, at(114, 2)},
        {static_cast<std::int16_t>(button.left + 2), 5, 91},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hit(s, c.x, c.y), c.hit) << c.x << "," << c.y;
    // Scrolled one column on, indices count from the left column.
    s->current->left_column = 1;
    LayoutColumns(s);
    EXPECT_EQ(Hit(s, 50, 100), at(114, 0));
}

TEST_F(LayoutTest, ColumnsAreLaidOutFromTheLeftColumnUntilTheyOverflow) {
    DataObjectState* s = MakeFixture();
    auto lefts = [&] {
        return std::array{Column(s, 0)->x_left, Column(s, 1)->x_left, Column(s, 2)->x_left};
    };
    // Each column starts one line pixel after the end of the one before: 0, then 0 + 60 + 1 = 61,
    // then 61 + 80 + 1 = 142.
    EXPECT_EQ(lefts(), (std::array<std::int16_t, 3>{0, 61, 142}));
    s->current->left_column = 1;
    LayoutColumns(s);
    // -1 marks a column scrolled off to the left; the others are counted anew from the left
    // column.
    EXPECT_EQ(lefts(), (std::array<std::int16_t, 3>{-1, 0, 81}));
    s->current->left_column = 0;
    // The wide column keeps its start at 61, since part of it shows. The one after it gets -2, the
    // mark for lying beyond the right edge.
    Column(s, 1)->width = 250;  // overflows: the column after it is beyond the edge
    LayoutColumns(s);
    EXPECT_EQ(lefts(), (std::array<std::int16_t, 3>{0, 61, -2}));
    // A vertical bar narrows the room.
    Column(s, 1)->width = 80;
    s->current->vscroll_visible = 1;
    // This width ends the last column exactly where the vertical bar begins, the widest it can be
    // without overflowing, and it must still be placed.
    Column(s, 2)->width = 300 - 30 - 142 - user::GetSystemMetrics(user::SM_CXVSCROLL);
    LayoutColumns(s);
    EXPECT_EQ(lefts()[2], 142);
}

TEST_F(LayoutTest, TheResultViewPassesOverHiddenAndReferenceColumns) {
    DataObjectState* s = MakeFixture();
    s->current = &s->result;
    // MakeFixture set the widths of the description that was current then, so the result's columns
    // need their own.
    for (int i = 0; i < 3; ++i) Column(s, i)->width = 60;
    Column(s, 1)->saved_width = 60;  // hidden
    // A value no layout would give: if it is still there afterwards, the layout left the hidden
    // column untouched.
    Column(s, 1)->x_left = 77;
    LayoutColumns(s);
    EXPECT_EQ(Column(s, 0)->x_left, 0);
    EXPECT_EQ(Column(s, 1)->x_left, 77);
    // Follows the first column directly, 60 + 1, as though the hidden one were not in the list.
    EXPECT_EQ(Column(s, 2)->x_left, 61);
    // The hidden column is still counted in hit indices.
    EXPECT_EQ(Hit(s, 100, 100), 2u << 16 | 114);
}

TEST_F(LayoutTest, CellVisibilityAcrossAndDown) {
    DataObjectState* s = MakeFixture();
    // Visibility down is judged by the description's current row, while the column is passed in.
    s->current->current_row = 1;
    Column(s, 2)->width = 150;
    LayoutColumns(s);
    EXPECT_EQ(CellVisibility(s, Column(s, 0), kVisibleAcross), 0);
    // The column runs from 173 to 323 in an object 300 wide, so it is clipped at the right.
    EXPECT_EQ(CellVisibility(s, Column(s, 2), kVisibleAcross), 2);
    EXPECT_EQ(CellVisibility(s, nullptr, kVisibleAcross), -1);
    Column(s, 2)->width = 400;  // wider than the area: cannot be shown better
    // The code for wholly visible, although the column is cut: it tells a caller that scrolling
    // would gain nothing.
    EXPECT_EQ(CellVisibility(s, Column(s, 2), kVisibleAcross), 0);
    s->current->left_column = 1;
    LayoutColumns(s);
    // The column is now left of the first one shown, so no part of it can be seen.
    EXPECT_EQ(CellVisibility(s, Column(s, 0), kVisibleAcross), 3);
    s->current->current_row = 10;  // the last row that fits, clipped at the bottom
    // Row 10 starts near y = 192 and needs 17 pixels, but the object ends at 200.
    EXPECT_EQ(CellVisibility(s, Column(s, 1), kVisibleDown), 2);
    s->current->current_row = 30;
    // With both directions asked for, the worse one decides: the column is in full view, the row
    // is not on the screen at all.
    EXPECT_EQ(CellVisibility(s, Column(s, 1), kVisibleAcross | kVisibleDown), 3);
    // The clipped last row is counted: 160 pixels of body hold 9 whole rows of 17 and part of a
    // tenth.
    EXPECT_EQ(VisibleRowCount(s), 10);
}

TEST_F(LayoutTest, AMinimisedObjectIsOnePart) {
    DataObjectState* s = MakeFixture();
    // Only the flag is set, so object_.rect keeps its full size, and the body part takes all of it
    // without title, headers or z-column.
    s->is_minimised = 1;
    kernel::RECT r;
    EXPECT_EQ(TableViewPartRect(s, 113, nullptr, 0, &r), 0);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{0, 0, 300, 200}));
}

}  // namespace
}  // namespace merok::grid::testing
