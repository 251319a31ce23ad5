// The record-set status bar of a data object's window: its panes, the row text, which panes
// are enabled when, what clicks do, the refused refreshes and the throw to the main loop.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dataobject/tests/window_fixture.h"
#include "merok/recovery.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "qrlgrid/status_bar.h"

namespace merok::grid::testing {
namespace {

// Runs the window tests with the status bar switched on. The flag is set after the base class
// set-up and before a test makes its grid, since the bar is created along with the window.
class StatusBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        status_bar_ = true;
    }
    void TearDown() override {
        // Tests store the address of a local variable here. Clearing it also covers a test that
        // left early; otherwise the next failed click would throw towards a loop that no longer
        // exists.
        UtilGetAppGlobals()->recovery_buffer = nullptr;
        WindowTest::TearDown();
    }
    // A running grid of ten rows at row 3.
    DataObjectState* Running(std::int32_t rows = 10) {
        // The current row is set directly, without navigation and its events. It is 3 for a loaded
        // grid and 0 for an empty one, so a caller asks for no rows or for at least three.
        DataObjectState* s = MakeGrid(kScreenRun);
        Load(rows);
        s->result.current_row = rows ? 3 : 0;
        return s;
    }
    std::string Text(DataObjectState* s) {
        // Starts as "x" so that an empty answer has to be written by the call and cannot be left
        // over from the buffer.
        char text[kStatusTextBuffer] = "x";
        EXPECT_EQ(DBOBJSBGETTEXT(kPaneRowOfRows, text, s), 0);
        return text;
    }
    // Asks the bar's picture of every pane, as painting does; answers the panes enabled.
    std::vector<std::uint16_t> Enabled(DataObjectState* s) {
        // Asking for a picture also brings the pane's enabled state up to date, so the request
        // must come before the state is read. The panes are listed in their order on the bar,
        // without 9 and 2, and the expected lists below rely on that order.
        std::vector<std::uint16_t> on;
        for (std::uint16_t pane : {8, 6, 7, 5, 12, 13, 14, 15, 10}) {
            // The bitmap belongs to the caller and has to be deleted, or each pass would leak one
            // for every pane that has a picture.
            if (gdi::HBITMAP b = DBOBJSBGETGRAPHIC(pane, s)) gdi::DeleteObject(b);
            if (StatusBarPaneState(s->status_bar, pane, nullptr) == 1) on.push_back(pane);
        }
        return on;
    }
    // The current row counts as modified: an inserted row with its update matrix.
    void Modify(DataObjectState* s) {
        // Works on the description the object currently shows, so the caller must have made the
        // grid first. A test that goes on afterwards has to remove the update matrix and the row
        // command together with it.
        DataDescription* d = s->current;
        ASSERT_EQ(MatrixCreate(2, 1, 3, -1, -1, &d->update_matrix), 0);
        d->row_command = kRowNew;
    }
};

TEST_F(StatusBarTest, TheWindowCarriesTheElevenPanesAndTheRowText) {
    DataObjectState* s = Running();
    ASSERT_NE(s->status_bar, StatusBarHandle{});
    EXPECT_TRUE(StatusBarIsVisible(s->status_bar));
    EXPECT_TRUE(s->indicator_shows_write == 0);  // run mode showed the read indicator
    std::map<std::uint16_t, std::uint16_t> at;
    // Tries the numbers 1 to 15. A pane that is not on the bar answers a negative state and stays
    // out of the map, so the comparison also proves that there are no panes beyond the eleven.
    for (std::uint16_t pane = 1; pane <= 15; ++pane) {
        std::uint16_t position = 0;
        if (StatusBarPaneState(s->status_bar, pane, &position) >= 0) at[pane] = position;
    }
    EXPECT_EQ(at, (std::map<std::uint16_t, std::uint16_t>{{8, 0}, {6, 1}, {7, 2}, {5, 3}, {9, 4},
                                                          {12, 5}, {13, 6}, {14, 7}, {15, 8},
                                                          {10, 9}, {2, 10}}));
    EXPECT_EQ(Text(s), "3 of 10");
    s->navigation = 0;
    EXPECT_EQ(Text(s), "");
    char other[kStatusTextBuffer] = "x";
    s->navigation = 1;
    // Only the row pane has a text. For another pane the call still writes the buffer, replacing
    // the "x" with an empty text.
    DBOBJSBGETTEXT(kPaneRefresh, other, s);
    EXPECT_STREQ(other, "");
}

TEST_F(StatusBarTest, TheDesignedObjectKeepsTheWriteIndicator) {
    DataObjectState* s = MakeGrid(kScreenDesign);
    EXPECT_EQ(s->indicator_shows_write, 1);
    std::uint16_t position = 0;
    EXPECT_GE(StatusBarPaneState(s->status_bar, kPaneEditOn, &position), 0);
    // Position 10 is the last place on the bar. The two edit indicators share it, so when one is
    // there the other is missing, which is answered by -1.
    EXPECT_EQ(position, 10);
    EXPECT_EQ(StatusBarPaneState(s->status_bar, kPaneEditOff, nullptr), -1);
}

TEST_F(StatusBarTest, PanesAreEnabledByTheObjectsState) {
    struct Case {
        const char* name;
        bool design, navigation, edit, modified;
        std::uint16_t protection;
        std::vector<std::uint16_t> enabled;
    };
    // With navigation off nothing is enabled, whatever the permissions. A changed row enables 12
    // and 13 but takes away 14, 15 and 10 until the change is settled, and without edit mode even
    // 12 and 13 stay off. In design 14 and 15 are enabled with protection 0, because they act on
    // criteria and not on stored rows.
    const std::vector<Case> cases = {
        {"navigation off", false, false, true, false, 0xE, {}},
        {"browsing", false, true, false, false, 0xE, {8, 6, 7, 5, 10}},
        {"editing, no permission", false, true, true, false, 0, {8, 6, 7, 5, 10}},
        {"editing, insert", false, true, true, false, kProtectInsert, {8, 6, 7, 5, 14, 10}},
        {"editing, delete", false, true, true, false, kProtectDelete, {8, 6, 7, 5, 15, 10}},
        {"a changed row", false, true, true, true, 0xE, {8, 6, 7, 5, 12, 13}},
        {"a changed row, not editing", false, true, false, true, 0xE, {8, 6, 7, 5}},
        {"design, criteria", true, true, true, false, 0, {8, 6, 7, 5, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataObjectState* s = c.design ? MakeGrid(kScreenDesign) : Running();
        s->navigation = c.navigation;
        s->current->in_edit_state = c.edit;
        s->result.protection = c.protection;
        if (c.modified) Modify(s);
        EXPECT_EQ(Enabled(s), c.enabled);
        // The navigation panes show their picture only while enabled; the others always.
        gdi::HBITMAP first = DBOBJSBGETGRAPHIC(kPaneFirstRow, s);
        // The bitmap serves as the sign of the state here: with navigation off the first pane
        // answers an empty handle, while the cancel pane below still gives a picture when it is
        // disabled.
        EXPECT_EQ(first != gdi::HBITMAP{}, c.navigation);
        if (first) gdi::DeleteObject(first);
        gdi::HBITMAP cancel = DBOBJSBGETGRAPHIC(kPaneCancel, s);
        EXPECT_TRUE(cancel);
        gdi::DeleteObject(cancel);
        EXPECT_EQ(DBOBJSBGETGRAPHIC(kPaneTableView, s), gdi::HBITMAP{});
        EXPECT_EQ(DBOBJSBGETGRAPHIC(kPaneRowOfRows, s), gdi::HBITMAP{});
        // Each case needs a new window and state, so the fixture is restarted by hand. The last
        // SetUp is matched by the TearDown that gtest runs after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(StatusBarTest, NavigationClicksMoveWithinTheRows) {
    struct Case {
        std::uint16_t pane;
        std::int32_t from, to;
        bool modified;
    };
    // The cases cover the four moves from row 3, both ends, where the row stays as it is, and a
    // modified row, which may not be left. In these refused moves the click still answers 0.
    const Case cases[] = {
        {kPaneFirstRow, 3, 1, false},    {kPaneLastRow, 3, 10, false},
        {kPanePreviousRow, 3, 2, false}, {kPaneNextRow, 3, 4, false},
        {kPanePreviousRow, 1, 1, false}, {kPaneNextRow, 10, 10, false},
        {kPaneFirstRow, 3, 3, true},     {kPaneNextRow, 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pane " << c.pane << " from " << c.from);
        DataObjectState* s = Running();
        s->result.current_row = c.from;
        if (c.modified) Modify(s);
        // Cleared before the click so that the check afterwards speaks of the guard the click
        // itself set and put back.
        s->busy = 0;
        EXPECT_EQ(DBOBJSBSGLCLICK(c.pane, s), 0);
        EXPECT_EQ(s->result.current_row, c.to);
        EXPECT_EQ(Text(s), std::to_string(c.to) + " of 10");
        EXPECT_EQ(s->busy, 0);
        EXPECT_EQ(screen_.status_flags & kScreenStatusBarBusy, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(StatusBarTest, AClickOnTheBarsLastPaneMovesToTheLastRow) {
    DataObjectState* s = Running();
    // Painting asks for the pictures of the panes and thereby refreshes their enabled state, so it
    // has to happen before the simulated click.
    Redraw();
    const user::HWND bar = user::GetWindow(Window(), user::GW_CHILD);
    ASSERT_TRUE(bar);
    kernel::RECT r;
    user::GetWindowRect(bar, &r);
    // The fourth pane: 2 pixels in, three panes of 20 and their gaps before it.
    desktop_.Click(kernel::POINT{r.left + 2 + 3 * 22 + 10, r.top + (r.bottom - r.top) / 2});
    EXPECT_EQ(s->result.current_row, 10);
    // Golden answers an empty text when the picture matches the stored one, so anything else is a
    // description of the difference.
    EXPECT_EQ(Golden("status_bar_last_row"), "");
}

TEST_F(StatusBarTest, RefreshIsRefusedWhileTheRowHasChangesOrAPrintRuns) {
    DataObjectState* s = Running();
    s->result.in_edit_state = 1;
    Modify(s);
    // Kept for comparison: a refused refresh must leave the pending change in place under the same
    // handle and must not move the current row.
    const MatrixHandle kept = s->result.update_matrix;
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneRefresh, s), 5173);
    EXPECT_EQ(s->result.update_matrix, kept);
    EXPECT_EQ(s->result.current_row, 3);
    // The pending change has to go before the second case. If it stayed, the click could be
    // refused for the same reason as before and the printing row would not be tested.
    MatrixDestroy(s->result.update_matrix);
    s->result.update_matrix = MatrixHandle{};
    s->result.row_command = kRowPrinting;
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneRefresh, s), 5164);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[0].find("5173"), std::string::npos) << boxes_[0];
    EXPECT_NE(boxes_[1].find("5164"), std::string::npos) << boxes_[1];
}

TEST_F(StatusBarTest, CommitAndCancelActOnlyOnARowBeingEdited) {
    DataObjectState* s = Running();
    s->result.row_command = kRowReadOnly;
    s->navigating = 0;
    // Nothing is being edited, so the commit answers 0 without doing anything. The navigating
    // flag, cleared just before, shows this by staying 0, whereas the cancel below sets it to 1.
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneCommit, s), 0);
    EXPECT_EQ(s->navigating, 0);
    // Cancel reverts the row: the pending insert's update matrix goes.
    s->result.in_edit_state = 1;
    Modify(s);
    s->result.current_column = DBGETNTHDBCOL(s, kSelectResult, 1);
    DBOBJSBSGLCLICK(kPaneCancel, s);
    EXPECT_EQ(s->result.update_matrix, MatrixHandle{});
    EXPECT_EQ(s->navigating, 1);
    EXPECT_EQ(s->esc_toggle, 0);
}

TEST_F(StatusBarTest, NewRecordInsertsARowOnlyWithInsertPermission) {
    DataObjectState* s = Running();
    ASSERT_EQ(DBSETISINEDITSTATE(s, kSelectResult, 1), 0);
    s->result.protection = kProtectUpdate;
    // Without the insert permission the click is ignored silently: it answers 0, and the unchanged
    // row count is the sign that nothing happened.
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneNewRecord, s), 0);
    EXPECT_EQ(s->result.total_rows, 10);
    s->result.protection = kProtectUpdate | kProtectInsert;
    s->result.current_column = DBGETNTHDBCOL(s, kSelectResult, 2);
    // The current row was 3, but the new row is added behind the last one: 10 rows become 11 and
    // the current row moves to 11.
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneNewRecord, s), 0);
    EXPECT_EQ(s->result.total_rows, 11);
    EXPECT_EQ(s->result.current_row, 11);
    EXPECT_EQ(s->result.row_command, kRowNew);
    EXPECT_EQ(s->pressed_column, nullptr);  // put back after the click
    EXPECT_EQ(Text(s), "11 of 11");
}

TEST_F(StatusBarTest, AFailedEventWithoutAScriptThrowsToTheWaitingLoop) {
    DataObjectState* s = Running();
    // Nothing waits: the failure is answered.
    EXPECT_EQ(EndPaneClick(s, kScriptUnwind), kScriptUnwind);
    int loop = 0;
    // What matters is that the pointer is set, which says that a main loop waits to be thrown to.
    // The value of the variable is of no interest.
    UtilGetAppGlobals()->recovery_buffer = &loop;
    // A running script takes the failure itself.
    LangContext* context = LangEnterContext(&screen_, 0, 0);
    EXPECT_EQ(EndPaneClick(s, kScriptUnwind), kScriptUnwind);
    LangLeaveContext(context);
    try {
        EndPaneClick(s, kScriptUnwind);
        // Reached only when the call returns normally, so a missing throw fails the test instead
        // of passing unnoticed.
        ADD_FAILURE() << "no throw";
    } catch (const RecoveryThrow& thrown) {
        EXPECT_EQ(thrown.value, 18);
    }
    // The loop is still waiting here, so this shows that success does not throw.
    EXPECT_EQ(EndPaneClick(s, 0), 0);
}

TEST_F(StatusBarTest, GoldenBarOfARunningObject) {
    Running();
    EXPECT_EQ(Golden("status_bar"), "");
}

}  // namespace
}  // namespace merok::grid::testing
