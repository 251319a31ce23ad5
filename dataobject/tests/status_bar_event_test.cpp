// The status bar over the row operations of editing: the delete pane asks first and deletes on
// Yes; a click whose script event fails while no script runs ends by the throw to the main
// loop's recovery point, after every guard of the click was put back.
#include <gtest/gtest.h>

#include <string_view>

#include "dataobject/tests/editing_fixture.h"
#include "merok/recovery.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "qrlgrid/status_bar.h"

namespace merok::grid::testing {
namespace {

TEST_F(EditingTest, TheDeletePaneDeletesTheCurrentRowOnYes) {
    DataObjectState* s = MakeGrid(kScreenRun, 3);
    Edit();
    Result().protection = kProtectUpdate | kProtectDelete;
    int asked = 0;
    user::UINT answer = user::IDNO;
    user::SetMessageBoxProvider([&](std::uint16_t, std::string_view, std::string_view, std::uint16_t) {
        ++asked;
        return static_cast<int>(answer);
    });
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneDeleteRecord, s), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Result().total_rows, 3);
    answer = user::IDYES;
    EXPECT_EQ(DBOBJSBSGLCLICK(kPaneDeleteRecord, s), 0);
    EXPECT_EQ(Result().total_rows, 2);
    EXPECT_EQ(Cell(1, 1), "name2");
    EXPECT_EQ(Result().selection_phase, kPhaseCell);  // the entry field is on a cell again
    user::SetMessageBoxProvider({});
}

TEST_F(EditingTest, AStatusBarClickWhoseEventFailsThrowsToTheLoopWithItsGuardsPutBack) {
    Script("SUB D_Row\n  ERROR 5\nEND SUB\n", {{kScriptEventRowChanged, "D_Row"}});
    DataObjectState* s = MakeGrid(kScreenRun, 3);
    Edit();
    ASSERT_NE(s->status_bar, StatusBarHandle{});
    int loop = 0;
    UtilGetAppGlobals()->recovery_buffer = &loop;
    s->busy = 0;
    screen_.status_flags = 0;
    bool thrown = false;
    try {
        DBOBJSBSGLCLICK(kPaneNextRow, s);
    } catch (const RecoveryThrow& t) {
        thrown = t.value == kRecoveryValue;
    }
    UtilGetAppGlobals()->recovery_buffer = nullptr;
    EXPECT_TRUE(thrown);
    EXPECT_EQ(s->busy, 0);
    EXPECT_EQ(s->event_guard, 0);
    EXPECT_EQ(s->pressed_column, nullptr);
    EXPECT_EQ(screen_.status_flags, 0);
    // Without a loop waiting, the failure is the click's answer.
    EXPECT_EQ(DBOBJSBSGLCLICK(kPanePreviousRow, s), kScriptUnwind);
    EXPECT_EQ(s->busy, 0);
}

}  // namespace
}  // namespace merok::grid::testing
