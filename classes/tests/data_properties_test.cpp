// The data class's properties on a real data object: the guards against an unsubmitted row,
// the limits, the protection bits, heights in pixels and twips, the line and label switches,
// the counts and the read-only ids.
#include <algorithm>

#include "classes/tests/data_fixture.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

// Property numbers handed to the fixture's Get, Set and SetText, which pass them to the data class
// through the cell reference. The tests set a property, then compare three things: the error codes
// collected from message boxes, the value read back, and the state of the data object underneath.
// Reading the reported codes also empties them, so each check covers only what happened since the
// one before. Tests that need rows call Columns before Result, and Result before PendingRow.
enum : std::uint16_t {
    kCurrentRow = 1001,
    kAllowModify = 1002,
    kAllowDelete = 1003,
    kAllowInsert = 1004,
    kResultRowCount = 1014,
    kResultColumnCount = 1015,
    kQueryColumnCount = 1016,
    kQueryLimit = 1019,
    kDesignLimit = 1020,
    kContents = 1023,
    kShowColumnLabels = 1031,
    kGridRowHeight = 1038,
    kTitleBarHeight = 1042,
    kHwnd = 1050,
};

class DataPropertiesTest : public DataClassTest {
protected:
    // Looks for exact "event <key> <event>" lines in the script library's call log, then clears
    // the whole log, not just the matches. A second call for another event therefore sees only
    // what was logged after the first.
    int Fired(std::uint16_t event) {
        auto& calls = merok::outside::ScrptCalls();
        const std::string want =
            "event " + std::to_string(object_.key) + " " + std::to_string(event);
        const int n = static_cast<int>(std::count(calls.begin(), calls.end(), want));
        calls.clear();
        return n;
    }
};

TEST_F(DataPropertiesTest, AnUnsubmittedRowRefusesTheRowProtectionAndContentsSets) {
    Columns({"Name", "City"});
    Result(3);
    DBSETPROTECTIONTYPE(State(), kSelectResult, kProtectUpdate);
    PendingRow();
    struct Case {
        std::uint16_t id;
        std::int32_t value;
        int code;
    };
    // Every value differs from the present state, so a set that slipped through would show: the
    // current row is 1, and only updating is allowed. Each refusal must report exactly one code,
    // 5170 for the row and 5171 for the protection switches.
    for (const Case& c : {Case{kCurrentRow, 2, 5170}, Case{kAllowModify, 0, 5171},
                          Case{kAllowDelete, -1, 5171}, Case{kAllowInsert, -1, 5171}}) {
        SCOPED_TRACE(c.id);
        Set(c.id, c.value);
        EXPECT_EQ(Reported(), std::vector<int>{c.code});
    }
    // The text holds a single row, so had it been taken, the result would no longer have the three
    // rows checked below.
    SetText(kContents, "a\tb\r\n");
    EXPECT_EQ(Reported(), std::vector<int>{5173});
    EXPECT_EQ(DBGETROWCURRENTINDEX(State(), kSelectResult), 1);
    EXPECT_EQ(DBGETPROTECTIONTYPE(State(), kSelectResult), kProtectUpdate);
    EXPECT_EQ(Get(kResultRowCount), 3);
}

TEST_F(DataPropertiesTest, CurrentRowTakesOneToTheRowCountAndRaisesRowChangedOnce) {
    Columns({"Name"});
    Result(3);
    // Called only to empty the log, so that events raised while the result was made are not
    // counted.
    Fired(0);
    // The values just outside 1 to 3, and a negative one. Each is reported as 5168, leaves row 1
    // current and raises no event.
    for (const std::int32_t row : {0, 4, -1}) {
        Set(kCurrentRow, row);
        EXPECT_EQ(Reported(), std::vector<int>{5168}) << row;
    }
    EXPECT_EQ(Get(kCurrentRow), 1);
    EXPECT_EQ(Fired(kScriptEventRowChanged), 0);
    Set(kCurrentRow, 3);
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(Get(kCurrentRow), 3);
    EXPECT_EQ(Fired(kScriptEventRowChanged), 1);
}

TEST_F(DataPropertiesTest, LimitsTakeZeroTo32767) {
    struct Case {
        std::int32_t value;
        bool accepted;
    };
    for (const std::uint16_t id : {kQueryLimit, kDesignLimit}) {
        // Starts from 77 so that accepting 0, the first case, is a visible change.
        Set(id, 77);
        for (const Case& c : {Case{0, true}, Case{32767, true}, Case{32768, false}, Case{-1, false},
                              Case{100000, false}}) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(c.value));
            Set(id, c.value);
            EXPECT_EQ(Reported(), c.accepted ? std::vector<int>{} : std::vector<int>{5040});
            if (c.accepted) {
                EXPECT_EQ(Get(id), c.value);
            }
        }
        // The refused values come after 32767, the last accepted one, which must therefore still
        // be in place.
        EXPECT_EQ(Get(id), 32767);
    }
    EXPECT_EQ(DBGETROWLIMIT(State(), kSelectResult), 32767);
    EXPECT_EQ(DBGETROWLIMIT(State(), kSelectQuery), 32767);
}

TEST_F(DataPropertiesTest, ProtectionSwitchesChangeOnlyTheirBit) {
    DBSETPROTECTIONTYPE(State(), kSelectResult, kProtectUpdate | kProtectDelete | kProtectInsert);
    // Each switch is one bit of the result's protection value. Clearing delete leaves update and
    // insert, and the switches read back as -1 for allowed and 0 for not.
    Set(kAllowDelete, 0);
    EXPECT_EQ(DBGETPROTECTIONTYPE(State(), kSelectResult), kProtectUpdate | kProtectInsert);
    EXPECT_EQ(Get(kAllowModify), -1);
    EXPECT_EQ(Get(kAllowDelete), 0);
    Set(kAllowModify, 0);
    // Any nonzero value turns a switch on, as 7 does here, not just the -1 that is read back.
    Set(kAllowDelete, 7);
    EXPECT_EQ(DBGETPROTECTIONTYPE(State(), kSelectResult), kProtectDelete | kProtectInsert);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(DataPropertiesTest, HeightsFollowTheScreensScaleAndTheFormViewKeepsGridHeights) {
    screen_.scale_twips = 1;
    Set(kGridRowHeight, 20);
    EXPECT_EQ(DBGETTWIPSROWHEIGHT(State(), kSelectQuery), 20);
    EXPECT_EQ(DBGETTWIPSROWHEIGHT(State(), kSelectResult), 20);
    EXPECT_EQ(Get(kGridRowHeight), 20);
    // In the form view a new row height is ignored, so 300 leaves the 20 set earlier, but the
    // title height still goes through to both the query and the result.
    State()->current->view_type = kViewForm;
    Set(kGridRowHeight, 300);
    Set(kTitleBarHeight, 400);
    EXPECT_EQ(DBGETTWIPSROWHEIGHT(State(), kSelectResult), 20);
    EXPECT_EQ(DBGETTWIPSTITLEHEIGHT(State(), kSelectQuery), 400);
    EXPECT_EQ(DBGETTWIPSTITLEHEIGHT(State(), kSelectResult), 400);
    // Without twips the same property is taken as pixels, and back in the table view the row
    // height can be changed again.
    screen_.scale_twips = 0;
    State()->current->view_type = kViewTable;
    Set(kGridRowHeight, 24);
    EXPECT_EQ(DBGETROWHEIGHT(State(), kSelectResult), 24);
    EXPECT_EQ(Get(kGridRowHeight), 24);
}

TEST_F(DataPropertiesTest, ColumnLabelsHideTheResultHeaderOnly) {
    Set(kShowColumnLabels, 0);
    // The property is the inverse of the stored hidden flag: 0 sets the flag on the result, and 1
    // clears it and reads back as -1.
    EXPECT_NE(DBGETCOLHDRHIDDEN(State(), kSelectResult), 0);
    EXPECT_EQ(DBGETCOLHDRHIDDEN(State(), kSelectQuery), 0);
    EXPECT_EQ(Get(kShowColumnLabels), 0);
    Set(kShowColumnLabels, 1);
    EXPECT_EQ(Get(kShowColumnLabels), -1);
}

TEST_F(DataPropertiesTest, ResultColumnsLeaveReferenceColumnsOutAndQueryColumnsCountThem) {
    Columns({"A", "B", "C"});
    Result(1);
    // List positions count from 0, so this is column B of the result. Once marked as a reference
    // it drops out of the result count, 2 of 3, while the query count stays at 3.
    auto* c = static_cast<DataColumn*>(UtilListGetAt(DBGETCOLUMNLIST(State(), kSelectResult), 1));
    ASSERT_NE(c, nullptr);
    DBCOLSETISREF(c, 1);
    EXPECT_EQ(Get(kResultColumnCount), 2);
    EXPECT_EQ(Get(kQueryColumnCount), 3);
}

TEST_F(DataPropertiesTest, ReadOnlyIdsChangeNothingAndADesignScreenIsStillMarked) {
    Columns({"A"});
    Result(2);
    screen_.mode = kScreenDesign;
    // Cleared so that the check below shows the ignored sets marking the screen: setting a
    // read-only id changes no value and reports nothing, yet modified becomes 1.
    screen_.modified = 0;
    const std::int32_t window = Get(kHwnd);
    Set(kHwnd, 99);
    Set(kResultRowCount, 50);
    EXPECT_EQ(Get(kHwnd), window);
    EXPECT_EQ(Get(kResultRowCount), 2);
    EXPECT_EQ(screen_.modified, 1);
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
