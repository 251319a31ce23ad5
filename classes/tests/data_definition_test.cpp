// The data class's query definition on a real data object: source tables and joins built,
// read, changed and removed, their refusals, the guard against unsubmitted rows and the
// discarded result.
#include "classes/data_definition.h"
#include "classes/tests/data_fixture.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

// The tests build a query definition through calls that take a reference, then read it back both
// through those calls and through the lists and column records in State(), so answers and stored
// data are checked apart. Column tests watch pairs: a query column and its sibling in the result
// description, as a call may write one or both. The fixture adds a count of result rows, by which
// a discarded result is noticed, and class references, whose cells stay allocated until TearDown.
class DataDefinitionTest : public DataClassTest {
protected:
    // The data rows of the shown result (0 without one).
    std::int32_t ResultRows() {
        std::int32_t rows = 0;
        // A failing size call counts as no rows, so callers need not tell a missing result from an
        // empty one.
        if (MatrixGetSize(DBGETMATRIX(State(), kSelectResult), nullptr, &rows, nullptr) != 0)
            return 0;
        // The matrix size includes the header rows; without the subtraction Result(3) would not
        // count as 3.
        return rows - kResultHeaderRows;
    }
    // A class reference of the data class (no object, calls go to the designer).
    std::uint32_t ClassReference() {
        AdtCell* c = NewCell(kClassIdBase + merok::adt::testing::kDataType);
        // The bit marks the cell as naming the class itself; the class id alone is not enough.
        c->class_word |= kClassReferenceBit;
        // The caller gets only the id, so the cell is kept here for TearDown to free.
        class_cells_.push_back(c);
        return c->id;
    }
    void TearDown() override {
        for (AdtCell* c : class_cells_) FreeCell(c);
        DataClassTest::TearDown();
    }
    // A null text means that the call never wrote the descriptor, which must stay distinct from an
    // empty text it did write.
    static std::string Text(const ZSISTRINGDESC& d) { return d.text ? d.text : "(unchanged)"; }

    // Owns the cells made by ClassReference.
    std::vector<AdtCell*> class_cells_;
};

TEST_F(DataDefinitionTest, SourceTablesAreAddedReadChangedAndRemoved) {
    // The answer is the position of the new entry, counted from 1; null alias and owner are
    // accepted and read back as empty texts.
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
        // One descriptor stands for all three outputs, so a write to any of them on a refused
        // index would show.
        ZSISTRINGDESC untouched{};
        EXPECT_EQ(DBGETTBLNAME(Ref(), index, &untouched, &untouched, &untouched), -1) << index;
        EXPECT_EQ(Text(untouched), "(unchanged)");
    }
    EXPECT_EQ(DBSETTBLNAME(Ref(), 1, "EMPLOYEE", nullptr, "hr"), 0);
    EXPECT_EQ(DBSETTBLNAME(Ref(), 3, "X", "", ""), -1);
    EXPECT_EQ(DBGETTBLNAME(Ref(), 1, &table, &alias, &owner), 0);
    EXPECT_EQ(Text(table) + "|" + Text(alias) + "|" + Text(owner), "EMPLOYEE||hr");
    EXPECT_EQ(DBDESTROYTABLENAME(Ref(), 0), -1);
    // Positions are not lasting ids: with entry 1 gone, DEPT moves from 2 to 1.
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
    // Position 2 shows that the refused joins above left no entry behind; operator 7 is taken
    // where 8 was not.
    EXPECT_EQ(DBADDJOIN(Ref(), "A", "x", 7, "B", "y"), 2);
    ZSISTRINGDESC lt{}, lc{}, rt{}, rc{};
    // The start value 99 is no answer the test expects, so the 1 below must come from the call.
    std::int16_t op = 99;
    EXPECT_EQ(DBGETJOIN(Ref(), 1, &lt, &lc, &op, &rt, &rc), 0);
    EXPECT_EQ(Text(lt) + "." + Text(lc) + " " + std::to_string(op) + " " + Text(rt) + "." +
                  Text(rc),
              "EMP.DEPTNO 1 DEPT.DEPTNO");
    // The data object keeps the left column first, as its request builder reads it.
    auto* entry = static_cast<DataJoinEntry*>(UtilListGetAt(DBGETJOINLIST(State(), 0), 0));
    // The list counts from 0, so its entry 0 is the join that DBGETJOIN calls 1.
    EXPECT_STREQ(entry->first_field, "DEPTNO");
    EXPECT_STREQ(entry->second_table, "DEPT");
    EXPECT_EQ(DBSETJOIN(Ref(), 2, "C", nullptr, 8, "D", "z"), -1);
    // The null left column is accepted and reads back as an empty text, while DBADDJOIN refused a
    // null right column above.
    EXPECT_EQ(DBSETJOIN(Ref(), 2, "C", nullptr, 4, "D", "z"), 0);
    EXPECT_EQ(DBGETJOIN(Ref(), 2, &lt, &lc, &op, &rt, &rc), 0);
    EXPECT_EQ(Text(lt) + "." + Text(lc) + " " + std::to_string(op) + " " + Text(rt) + "." +
                  Text(rc),
              "C. 4 D.z");
    EXPECT_EQ(DBGETJOIN(Ref(), 3, &lt, &lc, &op, &rt, &rc), -1);
    EXPECT_EQ(DBDESTROYJOIN(Ref(), 1), 0);
    // Only one join is left after the removal, so position 2 is now outside.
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
    // The accepted changes dropped the first result, so a new one is needed before a row of it can
    // be pending.
    Result(3);
    PendingRow();
    EXPECT_EQ(DBADDTABLENAME(Ref(), "X", "", ""), -1);
    EXPECT_EQ(DBSETTBLNAME(Ref(), 1, "X", "", ""), -1);
    EXPECT_EQ(DBDESTROYTABLENAME(Ref(), 1), -1);
    EXPECT_EQ(DBCLEARTABLENAMELIST(Ref()), -1);
    // Adding a join is stopped like the table changes, although changing, removing and clearing
    // joins go through below.
    EXPECT_EQ(DBADDJOIN(Ref(), "A", "x", 1, "B", "y"), -1);
    // The refused calls must leave both sides as they were: one table and all three result rows.
    EXPECT_EQ(UtilListCount(DBGETTABLENAMELIST(State(), 0)), 1u);
    EXPECT_EQ(ResultRows(), 3);
    ZSISTRINGDESC table{}, alias{}, owner{};
    EXPECT_EQ(DBGETTBLNAME(Ref(), 1, &table, &alias, &owner), 0);  // reading goes on
    // The join's changes go through, and drop the pending row with the result.
    EXPECT_EQ(DBSETJOIN(Ref(), 1, "A", "x", 2, "B", "y"), 0);
    EXPECT_FALSE(ResultRowPending(State()));
    EXPECT_EQ(ResultRows(), 0);
    // The join change dropped the result and its pending row, so both are set up again before each
    // further call; otherwise the call would not show that a pending row does not stop it.
    Result(2);
    PendingRow();
    EXPECT_EQ(DBDESTROYJOIN(Ref(), 1), 0);
    Result(2);
    PendingRow();
    EXPECT_EQ(DBCLEARJOIN(Ref()), 0);
}

}  // namespace

namespace {

using namespace merok::adt;

TEST(ColumnTypeNamesTest, NamesMapToCodesWithoutCaseAndBack) {
    struct Case {
        const char* name;
        std::uint16_t code;
    };
    // Code 1 is the answer for UNDEFINED and also for unknown, empty and null names, so it cannot
    // tell them apart. NUMBER and Double share code 3.
    for (const Case& c : {Case{"TEXT", 2}, Case{"text", 2}, Case{"DateTime", 7}, Case{"DATE", 5},
                          Case{"time", 6}, Case{"NUMBER", 3}, Case{"Double", 3},
                          Case{"integer", 4}, Case{"BYTE", 8}, Case{"rtf", 9},
                          Case{"GRAPHIC", 10}, Case{"UNDEFINED", 1}, Case{"NUMERIC", 1},
                          Case{"", 1}, Case{nullptr, 1}})
        EXPECT_EQ(ColumnTypeFromName(c.name), c.code) << (c.name ? c.name : "(null)");
    // The index is the code. Codes 0 and 11 lie outside the named ones and answer UNDEFINED. The
    // way back is not exact: NUMBER gives 3, and 3 gives DOUBLE.
    const char* names[] = {"UNDEFINED", "UNDEFINED", "TEXT", "DOUBLE", "INTEGER", "DATE",
                           "TIME",      "DATETIME",  "BYTE", "RTF",    "GRAPHIC", "UNDEFINED"};
    for (std::uint16_t code = 0; code < std::size(names); ++code)
        EXPECT_STREQ(ColumnTypeName(code), names[code]) << code;
}

using DataColumnsTest = DataDefinitionTest;

TEST_F(DataColumnsTest, ColumnsTakeTheirTypesFlagsAndTextsInBothDescriptions) {
    Columns({"Name", "Qty", "City"});
    // Takes a column position counted from 1 and answers the result column paired with that query
    // column, to show what a call stored on the other side.
    auto twin = [&](std::int32_t n) {
        return DBCOLGETPDBCOLSIBLING(DBGETNTHDBCOL(State(), kSelectQuery, std::uint16_t(n)));
    };
    // Type names: the text as given, the code by name; an unknown name changes nothing.
    EXPECT_EQ(DBSETCOLTYPE(Ref(), 2, "integer"), 0);
    EXPECT_STREQ(DBGETCOLTYPE(Ref(), 2), "integer");
    EXPECT_EQ(DBCOLGETDATATYPEVAL(twin(2)), 4);
    // UNDEFINED is refused like an unknown name; all three texts map to code 1.
    for (const char* bad : {"UNDEFINED", "NUMERIC", ""})
        EXPECT_EQ(DBSETCOLTYPE(Ref(), 2, bad), -1) << bad;
    EXPECT_STREQ(DBGETCOLTYPE(Ref(), 2), "integer");
    DataColumn* name = DBGETNTHDBCOL(State(), kSelectQuery, 1);
    for (const auto& [code, text] : {std::pair{4, "INTEGER"}, std::pair{3, "DOUBLE"},
                                     std::pair{12, "UNDEFINED"}}) {
        // A stored type text is answered before the code, as "integer" was above. It is emptied
        // here so that the answer is derived from the code: 4 gives INTEGER, and the unnamed 12
        // gives UNDEFINED.
        DBCOLSETDATATYPE(name, "");
        DBCOLSETDATATYPEVAL(name, std::uint8_t(code));
        EXPECT_STREQ(DBGETCOLTYPE(Ref(), 1), text) << code;
    }

    // Sort direction: -1 stored as 0xFF in both, 2 refused.
    EXPECT_EQ(DBSETCOLSORTDIRECTION(Ref(), 3, 2), -1);
    EXPECT_EQ(DBSETCOLSORTDIRECTION(Ref(), 3, -1), 0);
    EXPECT_EQ(DBCOLGETSORTDIRECTION(twin(3)), 0xFF);
    // The stored byte has to be read as signed, or 0xFF would come back as 255.
    EXPECT_EQ(DBGETCOLSORTDIRECTION(Ref(), 3), -1);
    EXPECT_EQ(DBSETCOLSORTPRIORITY(Ref(), 3, 1), 0);
    EXPECT_EQ(DBGETCOLSORTPRIORITY(Ref(), 3), 1);
    // The flag is normalised on both ways: 5 is stored as 1 and read back as -1.
    EXPECT_EQ(DBSETCOLGROUP(Ref(), 1, 5), 0);
    EXPECT_EQ(DBGETCOLGROUP(Ref(), 1), -1);
    EXPECT_EQ(DBCOLGETISGROUP(twin(1)), 1);
    EXPECT_EQ(DBSETCOLREADONLY(Ref(), 1, 1), 0);
    EXPECT_EQ(DBGETCOLREADONLY(Ref(), 1), -1);
    EXPECT_EQ(DBSETCOLFORMATTYPE(Ref(), 1, 0x1203), 0);
    // Of 0x1203 only the low part, 3, comes back.
    EXPECT_EQ(DBGETCOLFORMATTYPE(Ref(), 1), 3);
    // Here -1 means that there is no column 9, whereas from the flag getters above it means that
    // the flag is set.
    EXPECT_EQ(DBGETCOLFORMATTYPE(Ref(), 9), -1);
    EXPECT_EQ(DBSETCOLFORMAT(Ref(), 1, "0.00"), 0);
    EXPECT_STREQ(DBGETCOLFORMAT(Ref(), 1), "0.00");  // the stored format string comes back
    // 40000 does not fit a signed 16-bit number and must be refused, not cut down to another
    // column's position. The getter answers 0, since its -1 would read as a set flag.
    EXPECT_EQ(DBSETCOLREF(Ref(), 40000, 1), -1);
    EXPECT_EQ(DBGETCOLREF(Ref(), 40000), 0);

    // Hidden walks the result description; 0 the first column whose label is selected.
    EXPECT_EQ(DBGETCOLHIDDEN(Ref(), 0), 0);
    EXPECT_EQ(DBSETCOLHIDDEN(Ref(), 2, 1), 0);
    EXPECT_EQ(DBGETCOLHIDDEN(Ref(), 2), -1);
    // Column 2 is already hidden, so once its label is selected, position 0 resolves to it and the
    // answer turns from 0 to -1.
    DBCOLSETLABELISSELECTED(twin(2), 1);
    EXPECT_EQ(DBGETCOLHIDDEN(Ref(), 0), -1);

    // Names, labels, aliases and tables.
    EXPECT_EQ(DBSETCOLALIAS(Ref(), 1, "nm"), 0);
    EXPECT_STREQ(DBCOLGETALIAS(twin(1)), "nm");
    // An alias must be an identifier: a leading digit, a reserved word and a blank are each
    // refused.
    for (const char* bad : {"1x", "SELECT", "a b"}) EXPECT_EQ(DBSETCOLALIAS(Ref(), 1, bad), -1);
    EXPECT_EQ(DBSETCOLALIAS(Ref(), 1, nullptr), -1);
    EXPECT_EQ(DBSETCOLNAME(Ref(), 1, "FullName"), 0);
    EXPECT_STREQ(DBGETCOLNAME(Ref(), 1), "FullName");
    EXPECT_STREQ(DBCOLGETLABELSTRING(twin(1)), "Name");  // the twin keeps its label
    EXPECT_EQ(DBSETCOLLABEL(Ref(), 1, "Full name"), 0);
    EXPECT_STREQ(DBGETCOLLABEL(Ref(), 1), "Full name");
    EXPECT_EQ(DBSETCOLTABLE(Ref(), 1, "EMP"), 0);
    EXPECT_STREQ(DBCOLGETTABLE(twin(1)), "EMP");
    EXPECT_STREQ(DBGETCOLTABLE(Ref(), 1), "");  // stored in the result column only
    // A column is found by its alias as well as by its name, with case counting; 0 means not
    // found.
    EXPECT_EQ(DBGETCOLID(Ref(), "nm"), 1);
    EXPECT_EQ(DBGETCOLID(Ref(), "FullName"), 1);
    EXPECT_EQ(DBGETCOLID(Ref(), "fullname"), 0);
    EXPECT_EQ(DBGETCOLID(Ref(), "City"), 3);
    EXPECT_EQ(DBGETCOLID(Ref(), nullptr), 0);
    const std::int32_t id = DBGETCOLUNIQUEID(Ref(), 3);
    EXPECT_NE(id, 0);
    // The unique id is a value of its own and has to be turned back into a position before it can
    // be used as one.
    EXPECT_EQ(DBGETCOLPOSFROMID(Ref(), id), 3);
    EXPECT_EQ(DBGETCOLPOSFROMID(Ref(), 0x7FFF), 0);

    // Nothing changes while the result row has unsubmitted changes.
    Result(2);
    PendingRow();
    EXPECT_EQ(DBSETCOLTYPE(Ref(), 1, "TEXT"), -1);
    EXPECT_EQ(DBSETCOLSORTPRIORITY(Ref(), 1, 2), -1);
    EXPECT_EQ(DBSETCOLNAME(Ref(), 1, "x"), -1);
    EXPECT_EQ(DBADTDELETECOLUMN(Ref(), 1), -1);
    // This call answers and reports its code, while the refused setters above answer -1 and report
    // nothing, so 5173 is the only entry.
    EXPECT_EQ(DBADTCOLUMNNEW(Ref(), 0, "Extra", ""), 5173);
    EXPECT_EQ(Reported(), std::vector<int>{5173});
}

TEST_F(DataColumnsTest, CalculatedColumnsAreCheckedBeforeTheyAreMade) {
    Columns({"Name", "Qty"});
    // A calculated column: the type of its formula in both, the formula as query label, the
    // name as result label and alias.
    EXPECT_EQ(DBADTCOLUMNNEW(Ref(), 1, "Len", "LENGTH(Name)"), 3);
    DataColumn* c = DBGETNTHDBCOL(State(), kSelectQuery, 3);
    // Kept for the type check after the formula change below, so the record must stay in place
    // while further columns are added.
    DataColumn* twin = DBCOLGETPDBCOLSIBLING(c);
    EXPECT_EQ(DBCOLGETDATATYPEVAL(c), 4);
    EXPECT_STREQ(DBCOLGETDATATYPE(twin), "INTEGER");
    EXPECT_EQ(DBCOLGETCALCTYPE(twin), 1);
    EXPECT_STREQ(DBCOLGETLABELSTRING(c), "LENGTH(Name)");
    EXPECT_STREQ(DBCOLGETLABELSTRING(twin), "Len");
    EXPECT_STREQ(DBCOLGETALIAS(twin), "Len");
    EXPECT_STREQ(DBGETCOLNAME(Ref(), 3), "Len");
    EXPECT_STREQ(DBCOLGETFORMULA(Ref(), 3), "LENGTH(Name)");
    EXPECT_EQ(DBCOLGETUSERCALC(Ref(), 3), -1);
    EXPECT_EQ(DBCOLGETDRAVICALC(Ref(), 3), 0);
    EXPECT_EQ(DBGETCOLID(Ref(), "Len"), 3);

    // Refused names and formulas make no column and are reported.
    const std::size_t before = UtilListCount(DBGETCOLUMNLIST(State(), kSelectQuery));
    struct Case {
        const char *name, *formula;
    };
    // Each case fails for its own reason: a blank in the name, a formula that uses the column
    // being made, an unfinished expression and a missing formula.
    for (const Case& k : {Case{"Bad name", "1 + 2"}, Case{"Twice", "Twice * 2"},
                          Case{"Broken", "1 +"}, Case{"NoFormula", nullptr}}) {
        EXPECT_EQ(DBADTCOLUMNNEW(Ref(), 1, k.name, k.formula), 5180) << k.name;
        EXPECT_EQ(Reported(), std::vector<int>{5180}) << k.name;
    }
    // An ordinary column needs a name too.
    EXPECT_EQ(DBADTCOLUMNNEW(Ref(), 0, nullptr, "EMP"), 5180);
    EXPECT_EQ(Reported(), std::vector<int>{5180});
    EXPECT_EQ(UtilListCount(DBGETCOLUMNLIST(State(), kSelectQuery)), before);

    // An ordinary column: its text is the table of both, an empty text none.
    EXPECT_EQ(DBADTCOLUMNNEW(Ref(), 0, "City", "EMP"), 4);
    EXPECT_STREQ(DBGETCOLTABLE(Ref(), 4), "EMP");
    EXPECT_EQ(DBADTCOLUMNNEW(Ref(), 0, "Zip", ""), 5);
    EXPECT_STREQ(DBGETCOLTABLE(Ref(), 5), "");
    EXPECT_STREQ(DBCOLGETFORMULA(Ref(), 4), "");
    EXPECT_EQ(DBCOLGETUSERCALC(Ref(), 4), 0);

    // Formulas: only on calculated columns, checked, the type following them.
    EXPECT_EQ(DBCOLSETFORMULA(Ref(), 4, "1 + 1"), -1);
    EXPECT_EQ(DBCOLSETFORMULA(Ref(), 3, "Len + 1"), -1);  // names its own column
    // The type is worked out anew from the formula: LENGTH gave INTEGER, UPPER gives TEXT.
    EXPECT_EQ(DBCOLSETFORMULA(Ref(), 3, "UPPER(Name)"), 0);
    EXPECT_STREQ(DBCOLGETDATATYPE(twin), "TEXT");
    EXPECT_STREQ(DBCOLGETFORMULA(Ref(), 3), "UPPER(Name)");
    EXPECT_EQ(DBSETCOLNAME(Ref(), 3, "Up"), 0);  // a calculated column's name is its alias
    EXPECT_STREQ(DBGETCOLNAME(Ref(), 3), "Up");
    EXPECT_EQ(DBSETCOLNAME(Ref(), 3, "no good"), -1);
    EXPECT_EQ(DBCHECKFORMULA(Ref(), "Qty * 2"), 0);
    EXPECT_EQ(DBCHECKFORMULA(Ref(), "Qty *"), -1);
    // The check fails when the formula uses the given field: Qty occurs in it, Name does not.
    EXPECT_EQ(DBCHECKFORMULAFIELD(Ref(), "Qty * 2", "Qty"), -1);
    EXPECT_EQ(DBCHECKFORMULAFIELD(Ref(), "Qty * 2", "Name"), 0);
    EXPECT_EQ(DBCHECKID(Ref(), "Good_1"), 0);
    EXPECT_EQ(DBCHECKID(Ref(), "LIKE"), -1);
    // Refused formula changes and failed checks answer -1 without a report, unlike a refused
    // DBADTCOLUMNNEW.
    EXPECT_TRUE(Reported().empty());
}

TEST_F(DataColumnsTest, RemovingAColumnKeepsTheOthersInOrderAndDiscardsTheResult) {
    Columns({"A", "B", "C"});
    Result(2);
    EXPECT_EQ(DBADTDELETECOLUMN(Ref(), 4), -1);
    EXPECT_EQ(DBADTDELETECOLUMN(Ref(), 3), 0);
    EXPECT_EQ(UtilListCount(DBGETCOLUMNLIST(State(), kSelectQuery)), 2u);
    EXPECT_EQ(ResultRows(), 0);
    // With C and then A removed, B moves up from position 2 to 1.
    EXPECT_EQ(DBADTDELETECOLUMN(Ref(), 1), 0);
    EXPECT_EQ(DBGETCOLID(Ref(), "B"), 1);
}

}  // namespace

namespace {

using namespace merok::adt;

// Through a class reference the methods reach the designer's data objects: without a current
// object, a region method (pending byte 1) the first selected one only, ColumnNew (pending
// byte 0) every selected one.
TEST_F(DataDefinitionTest, ClassReferencesReachTheDesignersDataObjects) {
    ApplicationRecord app;
    screen_.application = &app;
    screen_.mode = kScreenDesign;
    ScreenObjectRecord other;
    other.type = merok::adt::testing::kDataType;
    other.screen = &screen_;
    ASSERT_EQ(DBINITIALIZE(&other, 0, 0), 0);
    screen_.objects.push_back(&other);
    ScrnObjectKey(&other);
    // Both objects are selected, so that a call reaching one can be told from a call reaching
    // both.
    for (ScreenObjectRecord* o : {&object_, &other}) o->selected = 1;
    screen_.current_object = nullptr;
    // The class reference names no object; the design screen and the application set here are what
    // lead its calls to one.
    UtilSetDesignScreen(&screen_);
    UtilSetCurrentApplicationRecord(&app);

    const std::uint32_t reference = ClassReference();
    EXPECT_EQ(DBRGNSETBACKCOLOR(reference, 1, 0, 0x0000FF), 0);
    EXPECT_EQ(DBGETTITLEBACKCOLOR(State(), kSelectResult), 0x0000FFu);
    EXPECT_NE(DBGETTITLEBACKCOLOR(other.data_state, kSelectResult), 0x0000FFu);
    // The getter picks its object the same way as the setter, so it reads the colour just written.
    EXPECT_EQ(DBRGNGETBACKCOLOR(reference, 1, 0), 0x0000FF);
    // Both objects had no columns, so the new one is at position 1 in each.
    EXPECT_EQ(DBADTCOLUMNNEW(reference, 0, "Added", ""), 1);
    for (ScreenObjectRecord* o : {&object_, &other})
        EXPECT_EQ(UtilListCount(DBGETCOLUMNLIST(o->data_state, kSelectQuery)), 1u);

    // The application and the second object are locals, while the screen belongs to the fixture
    // and outlives them, so each pointer to them has to be taken back before the test ends.
    UtilSetDesignScreen(nullptr);
    UtilSetCurrentApplicationRecord(nullptr);
    // This removes the second object only because it was the last one pushed.
    screen_.objects.pop_back();
    ScrnForgetObject(&other);
    EXPECT_EQ(DBDELETE(&other), 0);
    screen_.application = nullptr;
}

}  // namespace
