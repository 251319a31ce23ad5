// The data class's cell methods on a real data object: criteria and result cells read and
// written by row and column, their range errors, and rows appended up to the cap.
#include "classes/tests/data_fixture.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

using DataCellsTest = DataClassTest;

// The tests act through the object reference from Ref() and look at the matrix behind it through
// State(), so the answer of a call and what it stored are checked apart. Reported() is compared
// after a failing call with the code of that call alone, so reading it has to empty it as well.
// MatrixRowCount gives the stored size, by which a write that appended rows is told from one that
// was refused.
std::int32_t MatrixRowCount(MatrixHandle m) {
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    MatrixGetSize(m, &kind, &rows, &columns);
    return rows;
}

TEST_F(DataCellsTest, ResultCellsAnswerTheirTextAndRefuseRowsAndColumnsOutside) {
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 1, 1)), "");
    EXPECT_TRUE(Reported().empty());  // no result: nothing reported
    Columns({"Name", "City"});
    Result(3);
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 3, 2)), "City3");
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 1, 1)), "Name1");
    struct Case {
        std::int32_t row, column;
        int code;
    };
    // With three rows and two columns each case breaks one bound while the other index is valid:
    // rows 0 and 4 give 5168, columns 0 and 3 give 5169.
    for (const Case& c : {Case{0, 1, 5168}, Case{4, 1, 5168}, Case{1, 0, 5169}, Case{1, 3, 5169}}) {
        EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), c.row, c.column)), "");
        EXPECT_EQ(Reported(), std::vector<int>{c.code}) << c.row << "," << c.column;
    }
}

TEST_F(DataCellsTest, CriteriaCellsAppendRowsUpToTheCapAndNeedADatabase) {
    Columns({"Name", "City"});
    EXPECT_EQ(DBSETQUERYCELL(Ref(), 1, 1, "x"), 5167);
    EXPECT_EQ(Reported(), std::vector<int>{5167});
    Database(2);
    const MatrixHandle m = DBGETMATRIX(State(), kSelectQuery);
    // Row 5 is written first, so rows 1 to 4 come into being unwritten and read as empty.
    EXPECT_EQ(DBSETQUERYCELL(Ref(), 5, 2, "= 'Oslo'"), 0);
    EXPECT_EQ(MatrixRowCount(m), 5);
    EXPECT_EQ(std::string(DBGETQUERYCELL(Ref(), 5, 2)), "= 'Oslo'");
    EXPECT_EQ(std::string(DBGETQUERYCELL(Ref(), 1, 1)), "");
    EXPECT_TRUE(Reported().empty());
    struct Case {
        std::int32_t row, column;
        int code;
    };
    for (const Case& c : {Case{0, 1, 5168}, Case{32768, 1, 5168}, Case{0x7FFFFFFF, 1, 5168},
                          Case{1, 0, 5169}, Case{1, 3, 5169}}) {
        EXPECT_EQ(DBSETQUERYCELL(Ref(), c.row, c.column, "y"), c.code);
        EXPECT_EQ(Reported(), std::vector<int>{c.code}) << c.row << "," << c.column;
    }
    // A refused write must not append rows, and neither does the read of row 6 below, which
    // reports 5168 instead.
    EXPECT_EQ(MatrixRowCount(m), 5);
    EXPECT_EQ(std::string(DBGETQUERYCELL(Ref(), 6, 1)), "");
    EXPECT_EQ(Reported(), std::vector<int>{5168});
}

}  // namespace
