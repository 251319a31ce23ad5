// The data class's region geometry on a real data object: column widths and the form view's
// label and cell rectangles, in pixels and, on a screen that keeps twips with different
// horizontal and vertical resolutions, in twips converted along each axis.
#include "classes/data_definition.h"
#include "classes/tests/data_fixture.h"
#include "platform/outside/qrlutil/app_globals.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

// Drives the data class's region calls through a cell reference and reads the effect back from the
// column records themselves. Each column exists twice, once in the query list and once in the
// result list, and the tests read one or the other to see that a single call reaches both. Regions
// 3 and 4 are the accepted ones: for grid widths they are interchangeable, while in the form view
// 3 addresses the label and 4 the cell. Rectangles carry over from one expectation to the next, so
// the order of calls within a test matters.
class DataGeometryTest : public DataClassTest {
protected:
    // The base class has to make the data object first, because Columns adds to its state.
    void SetUp() override {
        DataClassTest::SetUp();
        Columns({"Name", "City"});
    }
    // The resolutions live in the process-wide application globals, so they are put back to 0
    // here, or the values set by the twips test would reach later tests.
    void TearDown() override {
        UtilGetAppGlobals()->logpixels_x = UtilGetAppGlobals()->logpixels_y = 0;
        DataClassTest::TearDown();
    }
    DataColumn* Query(std::uint16_t n) { return DBGETNTHDBCOL(State(), kSelectQuery, n); }
    DataColumn* Result(std::uint16_t n) { return DBGETNTHDBCOL(State(), kSelectResult, n); }
    // A template because pixel and twips rectangles are separate types that share the same four
    // edge names.
    template <typename Rect>
    static std::string Text(const Rect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
};

TEST_F(DataGeometryTest, GridWidthsChangeBothColumnsInTheScreensUnits) {
    EXPECT_EQ(DBRGNSETGRIDWIDTH(Ref(), 3, 2, 40), 0);
    EXPECT_EQ(DBCOLGETCOLWIDTH(Query(2)), 40);
    EXPECT_EQ(DBCOLGETCOLWIDTH(Result(2)), 40);
    EXPECT_EQ(DBRGNGETGRIDWIDTH(Ref(), 4, 2), 40);
    struct Case {
        std::int16_t region;
        std::int32_t column;
        std::int16_t width, answer;
    };
    // Width 0, region 5 and columns outside the two that exist are refused with -1. Column 0 is
    // the exception: the set answers 0, yet column 2 keeps its 40, and reading the width of column
    // 0 answers -1.
    for (const Case& c : {Case{3, 2, 0, -1}, Case{3, 0, 30, 0}, Case{5, 1, 30, -1},
                          Case{3, 3, 30, -1}, Case{3, 40000, 30, -1}, Case{3, -1, 30, -1}})
        EXPECT_EQ(DBRGNSETGRIDWIDTH(Ref(), c.region, c.column, c.width), c.answer)
            << c.region << " " << c.column << " " << c.width;
    EXPECT_EQ(DBCOLGETCOLWIDTH(Query(2)), 40);
    EXPECT_EQ(DBRGNGETGRIDWIDTH(Ref(), 3, 0), -1);
    EXPECT_EQ(DBRGNGETGRIDWIDTH(Ref(), 2, 1), -1);
    // Qualified because this class's own Result, which fetches a column, hides the base method
    // that makes the rows. The rows must exist before PendingRow, and from then on a width change
    // is refused.
    DataClassTest::Result(2);
    PendingRow();
    EXPECT_EQ(DBRGNSETGRIDWIDTH(Ref(), 3, 2, 60), -1);
    EXPECT_EQ(DBCOLGETCOLWIDTH(Query(2)), 40);
}

TEST_F(DataGeometryTest, FormRectanglesMoveByTheirEdgesAndALabelTakesItsCell) {
    for (DataColumn* c : {Query(1), Result(1)}) {
        DBCOLSETLABELSHAPE(c, DataPixelRect{10, 10, 90, 30});
        DBCOLSETCELLSHAPE(c, DataPixelRect{100, 20, 180, 40});
    }
    // Setting one edge shifts the rectangle instead of stretching it: the cell was 100 to 180, 80
    // wide, so a right edge of 300 gives a left edge of 220.
    EXPECT_EQ(DBRGNSETFORMRIGHT(Ref(), 4, 1, 300), 0);
    EXPECT_EQ(Text(DBCOLGETCELLSHAPE(Query(1))), "220,20,300,40");
    EXPECT_EQ(Text(DBCOLGETCELLSHAPE(Result(1))), "220,20,300,40");
    EXPECT_EQ(Text(DBCOLGETLABELSHAPE(Result(1))), "10,10,90,30");
    EXPECT_EQ(DBRGNGETFORMHEIGHT(Ref(), 3, 1), 20);
    EXPECT_EQ(DBRGNGETFORMHEIGHT(Ref(), 3, 0), -1);
    EXPECT_EQ(DBRGNGETFORMWIDTH(Ref(), 4, 1), 80);
    // A label's top moves the label and its cell, each keeping its own height.
    EXPECT_EQ(DBRGNSETFORMTOP(Ref(), 3, 1, 50), 0);
    EXPECT_EQ(Text(DBCOLGETLABELSHAPE(Result(1))), "10,50,90,70");
    EXPECT_EQ(Text(DBCOLGETCELLSHAPE(Query(1))), "220,50,300,70");
    struct Case {
        std::int16_t (*set)(std::uint32_t, std::int16_t, std::int32_t, std::int16_t);
        std::int16_t value;
        const char* cell;
    };
    // Each case starts from the rectangle the previous one left. Left and bottom move the cell at
    // its old size, so bottom 100 with height 20 gives top 80; width and height keep the left and
    // top edges and move the opposite one, so height 5 gives bottom 85.
    for (const Case& c : {Case{DBRGNSETFORMLEFT, 0, "0,50,80,70"},
                          Case{DBRGNSETFORMBOTTOM, 100, "0,80,80,100"},
                          Case{DBRGNSETFORMWIDTH, 30, "0,80,30,100"},
                          Case{DBRGNSETFORMHEIGHT, 5, "0,80,30,85"}}) {
        EXPECT_EQ(c.set(Ref(), 4, 1, c.value), 0) << c.cell;
        EXPECT_EQ(Text(DBCOLGETCELLSHAPE(Result(1))), c.cell);
    }
    EXPECT_EQ(Text(DBCOLGETLABELSHAPE(Query(1))), "10,50,90,70");  // region 4: the cell only
    EXPECT_EQ(DBRGNGETFORMTOP(Ref(), 4, 1) + DBRGNGETFORMLEFT(Ref(), 4, 1), 80);
    EXPECT_EQ(DBRGNGETFORMRIGHT(Ref(), 3, 1) + DBRGNGETFORMBOTTOM(Ref(), 3, 1), 160);
    EXPECT_EQ(DBRGNSETFORMTOP(Ref(), 6, 1, 5), -1);
    // As with grid widths, column 0 is answered with 0 by a set, whereas column 9, which does not
    // exist, gives -1.
    EXPECT_EQ(DBRGNSETFORMTOP(Ref(), 4, 0, 5), 0);
    EXPECT_EQ(DBRGNSETFORMTOP(Ref(), 4, 9, 5), -1);
    DataClassTest::Result(2);
    PendingRow();
    EXPECT_EQ(DBRGNSETFORMLEFT(Ref(), 4, 1, 7), -1);
    EXPECT_EQ(Text(DBCOLGETCELLSHAPE(Result(1))), "0,80,30,85");
}

TEST_F(DataGeometryTest, OnATwipsScreenValuesAreTwipsConvertedAlongEachAxis) {
    screen_.scale_twips = 1;
    // Unequal resolutions show a mixed-up axis: an inch is 1440 twips, which makes 96 pixels
    // across but 192 down.
    UtilGetAppGlobals()->logpixels_x = 96;
    UtilGetAppGlobals()->logpixels_y = 192;
    EXPECT_EQ(DBRGNSETGRIDWIDTH(Ref(), 4, 1, 1440), 0);
    EXPECT_EQ(DBCOLGETTWIPSCOLWIDTH(Result(1)), 1440);
    EXPECT_EQ(DBCOLGETCOLWIDTH(Result(1)), 96);
    EXPECT_EQ(DBRGNGETGRIDWIDTH(Ref(), 3, 1), 1440);
    for (DataColumn* c : {Query(1), Result(1)}) {
        DBCOLSETTWIPSLABELSHAPE(c, DataTwipsRect{0, 0, 1440, 720});
        DBCOLSETTWIPSCELLSHAPE(c, DataTwipsRect{1440, 0, 2880, 720});
    }
    // The label is 720 twips high, so top 1440 gives bottom 2160; at 192 per inch these are pixels
    // 192 and 288, while its right edge of 1440 becomes 96.
    EXPECT_EQ(DBRGNSETFORMTOP(Ref(), 3, 1, 1440), 0);
    EXPECT_EQ(Text(DBCOLGETTWIPSLABELSHAPE(Query(1))), "0,1440,1440,2160");
    EXPECT_EQ(Text(DBCOLGETLABELSHAPE(Query(1))), "0,192,96,288");
    EXPECT_EQ(Text(DBCOLGETTWIPSCELLSHAPE(Result(1))), "1440,1440,2880,2160");
    // The cell is 1440 wide, so left 720 gives right 2160, which is 48 and 144 pixels at 96 per
    // inch.
    EXPECT_EQ(DBRGNSETFORMLEFT(Ref(), 4, 1, 720), 0);
    EXPECT_EQ(Text(DBCOLGETCELLSHAPE(Result(1))), "48,192,144,288");
    EXPECT_EQ(DBRGNGETFORMWIDTH(Ref(), 4, 1), 1440);
    EXPECT_EQ(DBRGNGETFORMBOTTOM(Ref(), 3, 1), 2160);
}

}  // namespace
