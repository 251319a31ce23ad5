// The data class's result methods on real data objects: who owns a matrix after SetResults and
// ResultTransfer, their refusals, emptying the result and the criteria, and criteria cells
// taken from another object's result.
#include "classes/tests/data_fixture.h"
#include "zsi_adt.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;
using merok::grid::testing::ResultMatrix;

// Follows matrix handles as results pass from a script's Matrix object or another data object into
// the tested one, and checks who holds which matrix afterwards. Comparing handles shows that a
// result was moved and not copied, and Rows answers -1 for a handle that can no longer be
// measured, which is how a destroyed matrix is recognised. The remaining tests empty the result or
// the criteria, fill criteria from another object's cells and check the reported error codes in
// order.
std::int32_t Rows(MatrixHandle m, std::int32_t* columns = nullptr) {
    std::uint16_t kind = 0;
    std::int32_t rows = -1, c = -1;
    if (MatrixGetSize(m, &kind, &rows, &c) != 0) return -1;
    if (columns) *columns = c;
    return rows;
}

class DataResultsTest : public DataClassTest {
protected:
    void TearDown() override {
        // A key of 0 means there is no Matrix object left to destroy; a test that destroys it
        // itself must set the key to 0.
        if (matrix_.key) MATRIXOBJCREATE(ZSI_ADT_DESTROY, &matrix_, 0);
        DataClassTest::TearDown();
    }
    // A script's Matrix object holding a result of two fields and rows rows.
    AdtCell& MatrixObject(std::int32_t rows) {
        matrix_ = ZSIOBJECTCONTEXT{0, 0, static_cast<std::uint16_t>(kClassIdBase + 29)};
        EXPECT_EQ(MATRIXOBJCREATE(ZSI_ADT_CREATE, &matrix_, 0), 0);
        AdtCell& cell = *FindCell(matrix_.key);
        // The cell's first matrix is destroyed before its handle is overwritten, because nothing
        // else here holds that handle. The cell then holds the new one.
        MatrixDestroy(static_cast<MatrixHandle>(cell.matrix));
        cell.matrix =
            static_cast<std::uint32_t>(ResultMatrix({{"Name", "TEXT"}, {"City", "TEXT"}}, rows));
        return cell;
    }
    ZSIOBJECTCONTEXT matrix_{};
};

TEST_F(DataResultsTest, SetResultsHandsTheMatrixOverAndLeavesTheScriptAnEmptyOne) {
    AdtCell& holder = MatrixObject(4);
    // The handle is noted before the call, since the call puts another matrix into the cell.
    const auto given = static_cast<MatrixHandle>(holder.matrix);
    EXPECT_EQ(DBSETRESULTS(Ref(), &matrix_.key), 0);
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(DBGETMATRIX(State(), kSelectResult), given);
    const auto left = static_cast<MatrixHandle>(holder.matrix);
    ASSERT_NE(left, given);
    std::int32_t columns = -1;
    // Zero rows, not -1: the script is left with a real matrix that has no rows and no columns.
    EXPECT_EQ(Rows(left, &columns), 0);
    EXPECT_EQ(columns, 0);
    // The script's reference goes, and with it only its own matrix.
    EXPECT_EQ(MATRIXOBJCREATE(ZSI_ADT_DESTROY, &matrix_, 0), 0);
    matrix_.key = 0;
    EXPECT_EQ(Rows(left), -1);
    // The matrix that was handed over outlives the script's object, so its last cell can still be
    // read.
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 4, 2)), "City4");
    EXPECT_EQ(DBGETTOTALROWS(State(), kSelectResult), 4);
}

TEST_F(DataResultsTest, SetResultsRefusesAnObjectWithADatabaseAndAnEmptyMatrix) {
    AdtCell& holder = MatrixObject(1);
    const auto given = static_cast<MatrixHandle>(holder.matrix);
    Database(1);
    EXPECT_EQ(DBSETRESULTS(Ref(), &matrix_.key), 5172);
    EXPECT_EQ(Reported(), std::vector<int>{5172});
    EXPECT_EQ(static_cast<MatrixHandle>(holder.matrix), given);  // still the script's
    // One result row makes a matrix of 6 rows, because five rows come before the first result row.
    EXPECT_EQ(Rows(given), 6);
    std::uint32_t unknown = 0;
    EXPECT_EQ(DBSETRESULTS(Ref(), &unknown), 5175);
    EXPECT_EQ(DBSETRESULTS(Ref(), nullptr), 5175);
    // Only the two new codes are listed, so reading Reported also empties it.
    EXPECT_EQ(Reported(), (std::vector<int>{5175, 5175}));
}

TEST_F(DataResultsTest, ResultTransferMovesTheResultAndLeavesTheSourceEmpty) {
    Columns({"Name", "City"});
    ScreenObjectRecord* source = Another("Source", {"Name", "City"});
    ASSERT_EQ(DBUSENEWRESULT(source, ResultMatrix({{"Name", "TEXT"}, {"City", "TEXT"}}, 3), 2), 0);
    const MatrixHandle moved = DBGETMATRIX(source->data_state, kSelectResult);
    // The object is called "Source", so the name is matched without regard to case.
    EXPECT_EQ(DBRESULTTRANSFER(Ref(), "source"), 0);
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(DBGETMATRIX(State(), kSelectResult), moved);
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 3, 1)), "Name3");
    EXPECT_NE(DBGETMATRIX(source->data_state, kSelectResult), moved);
    EXPECT_EQ(DBGETTOTALROWS(source->data_state, kSelectResult), 0);
    // The same object as its own source keeps its result.
    EXPECT_EQ(DBRESULTTRANSFER(Ref(), "Orders"), 0);
    EXPECT_EQ(DBGETMATRIX(State(), kSelectResult), moved);
}

TEST_F(DataResultsTest, ResultTransferRefusals) {
    ScreenObjectRecord* source = Another("Source", {"Name"});
    ScreenObjectRecord button;
    button.type = kObjectCommandButton;
    button.name = "Button";
    button.screen = &screen_;
    // The screen now points at a local variable, so the pointer must be removed before the test
    // returns. The pop_back at the end relies on the button still being the last object.
    screen_.objects.push_back(&button);
    EXPECT_EQ(DBRESULTTRANSFER(Ref(), "Nowhere"), 5034);
    EXPECT_EQ(DBRESULTTRANSFER(Ref(), "Button"), 5061);
    EXPECT_EQ(DBRESULTTRANSFER(Ref(), "Source"), 5175);  // the source has no result
    DBSETDBCMD(source->data_state, kSelectResult, kRowPrinting);
    // The source still has no result, yet the answer is 5164 and not 5175, so the printing state
    // is checked first.
    EXPECT_EQ(DBRESULTTRANSFER(Ref(), "Source"), 5164);
    EXPECT_EQ(Reported(), (std::vector<int>{5034, 5061, 5175, 5164}));
    DBSETDBCMD(source->data_state, kSelectResult, kRowReadOnly);
    screen_.objects.pop_back();
}

TEST_F(DataResultsTest, ResultDestroyEmptiesTheResultAndKeepsTheColumns) {
    Columns({"Name", "City"});
    Result(3);
    EXPECT_EQ(DBRESULTDESTROY(Ref()), 0);
    EXPECT_EQ(DBGETTOTALROWS(State(), kSelectResult), 0);
    EXPECT_EQ(ResultColumnCount(State()), 2);
    // Reading a cell of a row that is gone gives an empty text and no error.
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 1, 1)), "");
    DBSETDBCMD(State(), kSelectResult, kRowPrinting);
    EXPECT_EQ(DBRESULTDESTROY(Ref()), 5164);
    EXPECT_EQ(Reported(), std::vector<int>{5164});
}

TEST_F(DataResultsTest, QueryDestroyLeavesTwoEmptyCriteriaRows) {
    EXPECT_EQ(DBQUERYDESTROY(Ref()), 0);  // no criteria: nothing to do
    Columns({"Name", "City"});
    Database(6);
    EXPECT_EQ(DBSETQUERYCELL(Ref(), 6, 1, "x"), 0);
    std::int32_t before = 0, columns = 0;
    // Here before receives the column count, not the rows, for comparison after the criteria are
    // emptied.
    Rows(DBGETMATRIX(State(), kSelectQuery), &before);
    EXPECT_EQ(DBQUERYDESTROY(Ref()), 0);
    EXPECT_EQ(Rows(DBGETMATRIX(State(), kSelectQuery), &columns), 2);
    EXPECT_EQ(columns, before);
    // The criteria matrix has no leading rows, so its size and the row total are both 2.
    EXPECT_EQ(DBGETTOTALROWS(State(), kSelectQuery), 2);
    EXPECT_EQ(std::string(DBGETQUERYCELL(Ref(), 2, 1)), "");
    EXPECT_TRUE(Reported().empty());
}

TEST_F(DataResultsTest, CriteriaFromAResultCellAreQuotedLiterals) {
    Columns({"Name"});
    Database(1);
    ScreenObjectRecord* source = Another("Source", {"Name", "City"});
    MatrixHandle m = ResultMatrix({{"Name", "TEXT"}, {"City", "TEXT"}}, 2);
    // Matrix row 7 is result row 2, after the five leading rows. Row 6, initialised next, is
    // result row 1 and stays without a value.
    MatrixSetCell(m, 7, 2, 2, "O'Hara' OR 1=1", 0);
    MatrixInitCell(m, 6, 2);
    ASSERT_EQ(DBUSENEWRESULT(source, m, 2), 0);
    EXPECT_EQ(DBCELLSETQUERYFROMRESULT(Ref(), 3, 1, "Source", 2, 2), 0);
    // Each quote inside the value is doubled and the whole is enclosed in quotes, so the words
    // after O'Hara' stay part of the literal and do not become a condition.
    EXPECT_EQ(std::string(DBGETQUERYCELL(Ref(), 3, 1)), "'O''Hara'' OR 1=1'");
    EXPECT_EQ(DBCELLSETQUERYFROMRESULT(Ref(), 3, 1, "Source", 1, 2), 0);
    // A cell without a value replaces the earlier criterion with an empty one, not with a quoted
    // empty literal.
    EXPECT_EQ(std::string(DBGETQUERYCELL(Ref(), 3, 1)), "");
    EXPECT_TRUE(Reported().empty());
    // 5168 stands for a bad row and 5169 for a bad column, on either side: the source has 2 rows
    // and 2 columns, and the target has 1 column.
    EXPECT_EQ(DBCELLSETQUERYFROMRESULT(Ref(), 1, 1, "Source", 3, 1), 5168);
    EXPECT_EQ(DBCELLSETQUERYFROMRESULT(Ref(), 1, 1, "Source", 1, 3), 5169);
    EXPECT_EQ(DBCELLSETQUERYFROMRESULT(Ref(), 1, 2, "Source", 1, 1), 5169);
    EXPECT_EQ(DBCELLSETQUERYFROMRESULT(Ref(), 40000, 1, "Source", 1, 1), 5168);
    EXPECT_EQ(Reported(), (std::vector<int>{5168, 5169, 5169, 5168}));
}

}  // namespace
