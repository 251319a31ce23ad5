// CellSetData from the data class against real MerokScript handlers of cell edit ending (55):
// a handler that leaves -1 in its answer vetoes the change, which is reverted; one that raises
// an error makes the method answer -1 with the previous current column put back first.
#include "classes/cells.h"
#include "classes/data_class.h"
#include "classes/tests/data_fixture.h"
#include "dataobject/tests/editing_fixture.h"

namespace {

using namespace merok;
using namespace merok::adt;

class DataEditEventsTest : public grid::testing::EditingTest {
protected:
    void TearDown() override {
        if (cell_) FreeCell(cell_);
        EditingTest::TearDown();
    }
    // A running grid of two columns and three rows, bound to a data class reference, row 1
    // open for editing with its first column current.
    void Open() {
        MakeGrid(kScreenRun, 3);
        ScrnObjectKey(&object_);
        cell_ = NewCell(kClassIdBase + object_.type);
        ASSERT_TRUE(SetCellObject(*cell_, &object_));
        Edit();
        ASSERT_EQ(DBADTOPENROW(cell_->id, 1), 1);
        first_ = DBGETNTHDBCOL(State(), kSelectResult, 1);
        DBSETDBCOLCURRENTPTR(State(), kSelectResult, first_);
    }
    std::string UpdateCell(std::int32_t column) {
        return adt::testing::UpdateCellText(State(), column);
    }

    AdtCell* cell_ = nullptr;
    DataColumn* first_ = nullptr;
};

TEST_F(DataEditEventsTest, AVetoRevertsTheCellAndPutsThePreviousColumnBack) {
    Script("SUB D_Edit(Answer AS INTEGER)\n  Answer = -1\nEND SUB\n",
           {{kScriptEventCellEditEnding, "D_Edit"}});
    Open();
    EXPECT_EQ(DBADTSETDATACELL(cell_->id, 1, 2, "Oslo"), -1);
    EXPECT_EQ(UpdateCell(2), "(empty)");
    EXPECT_EQ(DBGETDBCOLCURRENTPTR(State(), kSelectResult), first_);
}

TEST_F(DataEditEventsTest, AFailingHandlerAnswersMinusOneWithThePreviousColumnBack) {
    Script("SUB D_Edit(Answer AS INTEGER)\n  ERROR 5\nEND SUB\n",
           {{kScriptEventCellEditEnding, "D_Edit"}});
    Open();
    EXPECT_EQ(DBADTSETDATACELL(cell_->id, 1, 2, "Oslo"), -1);
    EXPECT_EQ(DBGETDBCOLCURRENTPTR(State(), kSelectResult), first_);
    EXPECT_EQ(UpdateCell(2), "Oslo");  // not reverted: the handler failed, it did not veto
}

TEST_F(DataEditEventsTest, AnAcceptingHandlerKeepsTheValue) {
    Script("SUB D_Edit(Answer AS INTEGER)\n  Answer = 0\nEND SUB\n",
           {{kScriptEventCellEditEnding, "D_Edit"}});
    Open();
    EXPECT_EQ(DBADTSETDATACELL(cell_->id, 1, 2, "Oslo"), 0);
    EXPECT_EQ(UpdateCell(2), "Oslo");
    EXPECT_EQ(DBGETDBCOLCURRENTPTR(State(), kSelectResult), first_);
}

}  // namespace
