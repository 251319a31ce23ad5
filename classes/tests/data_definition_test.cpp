// The data class's query definition on a real data object: source tables and joins built,
// read, changed and removed, their refusals, the guard against unsubmitted rows and the
// discarded result.
#include "classes/data_definition.h"
#include "classes/tests/data_fixture.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

class DataDefinitionTest : public DataClassTest {
protected:
    // The result row gets a pending value in its update matrix.
    void PendingRow() {
        MatrixHandle update{};
        ASSERT_EQ(MatrixCreate(2, 0, 0, -1, -1, &update), 0);
        MatrixAddRows(update, 0, 1);
        MatrixAddColumns(update, 0, ResultColumnCount(State()));
        MatrixSetCell(update, 1, 1, 2, "changed", 0);
        DBSETMATRIXUPDATE(State(), kSelectResult, update);
        ASSERT_TRUE(ResultRowPending(State()));
    }
    // The data rows of the shown result (0 without one).
    std::int32_t ResultRows() {
        std::int32_t rows = 0;
        if (MatrixGetSize(DBGETMATRIX(State(), kSelectResult), nullptr, &rows, nullptr) != 0)
            return 0;
        return rows - kResultHeaderRows;
    }
    // A class reference of the data class (no object, calls go to the designer).
    std::uint32_t ClassReference() {
        AdtCell* c = NewCell(kClassIdBase + merok::adt::testing::kDataType);
        c->class_word |= kClassReferenceBit;
        class_cells_.push_back(c);
        return c->id;
    }
    void TearDown() override {
        for (AdtCell* c : class_cells_) FreeCell(c);
        DataClassTest::TearDown();
    }
    static std::string Text(const ZSISTRINGDESC& d) { return d.text ? d.text : "(unchanged)"; }

    std::vector<AdtCell*> class_cells_;
};

TEST_F(DataDefinitionTest, SourceTablesAreAddedReadChangedAndRemoved) {
    EXPECT_EQ(DBADDTABLENAME(Ref(), "EMP", nullptr, nullptr), 1);
    EXPECT_EQ(DBADDTABLENAME(Ref(), "DEPT", "d", "hr"), 2);
    EXPECT_EQ(DBADDTABLENAME(Ref(), nullptr, "x", "y"), -1);
    EXPECT_EQ(DBADDTABLENAME(ClassReference(), nullptr, "x", "y"), -1);  // before the designer
    ZSISTRINGDESC table{}, alias{}, owner{};
    EXPECT_EQ(DBGETTBLNAME(Ref(), 1, &table, &alias, &owner), 0);
    EXPECT_EQ(Text(table) + "|" + Text(alias) + "|" + Text(owner), "EMP||");
    EXPECT_EQ(DBGETTBLNAME(Ref(), 2, &table, &alias, &owner), 0);
    EXPECT_EQ(Text(table) + "|" + Text(alias) + "|" + Text(owner), "DEPT|d|hr");
    for (std::int16_t index : {0, 3, -1}) {
        ZSISTRINGDESC untouched{};
        EXPECT_EQ(DBGETTBLNAME(Ref(), index, &untouched, &untouched, &untouched), -1) << index;
        EXPECT_EQ(Text(untouched), "(unchanged)");
    }
    EXPECT_EQ(DBSETTBLNAME(Ref(), 1, "EMPLOYEE", nullptr, "hr"), 0);
    EXPECT_EQ(DBSETTBLNAME(Ref(), 3, "X", "", ""), -1);
    EXPECT_EQ(DBGETTBLNAME(Ref(), 1, &table, &alias, &owner), 0);
    EXPECT_EQ(Text(table) + "|" + Text(alias) + "|" + Text(owner), "EMPLOYEE||hr");
    EXPECT_EQ(DBDESTROYTABLENAME(Ref(), 0), -1);
    EXPECT_EQ(DBDESTROYTABLENAME(Ref(), 1), 0);
    EXPECT_EQ(DBGETTBLNAME(Ref(), 1, &table, &alias, &owner), 0);
    EXPECT_EQ(Text(table), "DEPT");
    EXPECT_EQ(DBCLEARTABLENAMELIST(Ref()), 0);
    EXPECT_EQ(UtilListCount(DBGETTABLENAMELIST(State(), 0)), 0u);
    EXPECT_EQ(DBADDTABLENAME(Ref(), "EMP", "", ""), 1);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(DataDefinitionTest, JoinsKeepTheirFiveValuesAndRefuseUnknownOperators) {
    EXPECT_EQ(DBADDJOIN(Ref(), "EMP", "DEPTNO", 1, "DEPT", "DEPTNO"), 1);
    for (std::int16_t op : {-1, 8, 300})
        EXPECT_EQ(DBADDJOIN(Ref(), "A", "x", op, "B", "y"), -1) << op;
    EXPECT_EQ(DBADDJOIN(Ref(), "A", "x", 1, "B", nullptr), -1);
    EXPECT_EQ(DBADDJOIN(ClassReference(), "A", "x", 1, "B", nullptr), -1);
    EXPECT_EQ(DBADDJOIN(Ref(), "A", "x", 7, "B", "y"), 2);
    ZSISTRINGDESC lt{}, lc{}, rt{}, rc{};
    std::int16_t op = 99;
    EXPECT_EQ(DBGETJOIN(Ref(), 1, &lt, &lc, &op, &rt, &rc), 0);
    EXPECT_EQ(Text(lt) + "." + Text(lc) + " " + std::to_string(op) + " " + Text(rt) + "." +
                  Text(rc),
              "EMP.DEPTNO 1 DEPT.DEPTNO");
    // The data object keeps the left column first, as its request builder reads it.
    auto* entry = static_cast<DataJoinEntry*>(UtilListGetAt(DBGETJOINLIST(State(), 0), 0));
    EXPECT_STREQ(entry->first_field, "DEPTNO");
    EXPECT_STREQ(entry->second_table, "DEPT");
    EXPECT_EQ(DBSETJOIN(Ref(), 2, "C", nullptr, 8, "D", "z"), -1);
    EXPECT_EQ(DBSETJOIN(Ref(), 2, "C", nullptr, 4, "D", "z"), 0);
    EXPECT_EQ(DBGETJOIN(Ref(), 2, &lt, &lc, &op, &rt, &rc), 0);
    EXPECT_EQ(Text(lt) + "." + Text(lc) + " " + std::to_string(op) + " " + Text(rt) + "." +
                  Text(rc),
              "C. 4 D.z");
    EXPECT_EQ(DBGETJOIN(Ref(), 3, &lt, &lc, &op, &rt, &rc), -1);
    EXPECT_EQ(DBDESTROYJOIN(Ref(), 1), 0);
    EXPECT_EQ(DBDESTROYJOIN(Ref(), 2), -1);
    EXPECT_EQ(DBCLEARJOIN(Ref()), 0);
    EXPECT_EQ(UtilListCount(DBGETJOINLIST(State(), 0)), 0u);
}

TEST_F(DataDefinitionTest, UnsubmittedRowsStopTheTableChangesAndChangesDiscardTheResult) {
    Columns({"Name", "City"});
    Result(3);
    EXPECT_EQ(DBADDTABLENAME(Ref(), "EMP", "", ""), 1);
    EXPECT_EQ(DBADDJOIN(Ref(), "A", "x", 1, "B", "y"), 1);
    EXPECT_EQ(ResultRows(), 0);  // the result was discarded by the change
    Result(3);
    PendingRow();
    EXPECT_EQ(DBADDTABLENAME(Ref(), "X", "", ""), -1);
    EXPECT_EQ(DBSETTBLNAME(Ref(), 1, "X", "", ""), -1);
    EXPECT_EQ(DBDESTROYTABLENAME(Ref(), 1), -1);
    EXPECT_EQ(DBCLEARTABLENAMELIST(Ref()), -1);
    EXPECT_EQ(DBADDJOIN(Ref(), "A", "x", 1, "B", "y"), -1);
    EXPECT_EQ(UtilListCount(DBGETTABLENAMELIST(State(), 0)), 1u);
    EXPECT_EQ(ResultRows(), 3);
    ZSISTRINGDESC table{}, alias{}, owner{};
    EXPECT_EQ(DBGETTBLNAME(Ref(), 1, &table, &alias, &owner), 0);  // reading goes on
    // The join's changes go through, and drop the pending row with the result.
    EXPECT_EQ(DBSETJOIN(Ref(), 1, "A", "x", 2, "B", "y"), 0);
    EXPECT_FALSE(ResultRowPending(State()));
    EXPECT_EQ(ResultRows(), 0);
    Result(2);
    PendingRow();
    EXPECT_EQ(DBDESTROYJOIN(Ref(), 1), 0);
    Result(2);
    PendingRow();
    EXPECT_EQ(DBCLEARJOIN(Ref()), 0);
}

}  // namespace
