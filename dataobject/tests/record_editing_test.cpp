// Record editing on a running data object: the entry field over the current cell, committed
// into the update matrix and reverted, the keys of the entry field per view, rows appended by
// the Down key and taken away again, submitting and deleting with their codes, protection and
// question, and MerokScript handlers that veto, fail or look at the object while they run.
#include <gtest/gtest.h>

#include <cstring>

#include "dataobject/grid_layout.h"
#include "dataobject/requests.h"
#include "dataobject/tests/editing_fixture.h"
#include "platform/user/control_styles.h"
#include "platform/user/proc_table.h"
#include "zsi_register.h"

namespace merok::grid::testing {
namespace {

using user::WM_CHAR;
using user::WM_KEYDOWN;

// An edit control that refuses the texts that say they are too long.
user::LONG g_original_edit = 0;
kernel::LRESULT Refusing(user::HWND hwnd, kernel::UINT message, kernel::WPARAM wParam,
                         kernel::LPARAM lParam) {
    if (message == user::WM_SETTEXT && std::strstr(reinterpret_cast<const char*>(lParam), "long"))
        return 0;
    return user::CallWindowProc(g_original_edit, hwnd, message, wParam, lParam);
}

TEST_F(EditingTest, TheEntryFieldOpensOverTheCurrentCellCommitsAndReverts) {
    DataObjectState* s = MakeGrid(kScreenRun, 3);
    Edit();
    ASSERT_NE(s->entry_field, 0u);
    EXPECT_EQ(user::GetFocus(), Field());
    EXPECT_TRUE(user::IsWindowVisible(Field()));
    EXPECT_EQ(Result().selection_phase, kPhaseCell);
    EXPECT_EQ(CurrentOrder(), 1);
    EXPECT_EQ(FieldText(), "name1");
    EXPECT_EQ(Result().row_command, kRowEdit);
    EXPECT_FALSE(DBHASROWBEENMODIFIED(s, &Result()));

    // Typing marks the row modified; Tab commits the cell into the update matrix.
    desktop_.Type("pear");
    EXPECT_TRUE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(Press(WM_CHAR, '\t'), 0);
    EXPECT_EQ(CurrentOrder(), 2);
    EXPECT_EQ(FieldText(), "city1");
    ASSERT_NE(Result().update_matrix, MatrixHandle{});
    std::string text;
    MatrixText(Result().update_matrix, 1, 1, text);
    EXPECT_EQ(text, "pear");
    EXPECT_TRUE(DBHASROWBEENMODIFIED(s, &Result()));
    // The cell shows the pending value, not the stored one.
    char* value = nullptr;
    ASSERT_EQ(DBGETCELLVALUE(&object_, kSelectResult, 1, 1, &value), 0);
    EXPECT_STREQ(value, "pear");
    UtilStringFree(&value);

    // Esc twice: the first reverts the cell being typed in only, the second the whole row.
    desktop_.Type("x");
    EXPECT_EQ(Press(WM_CHAR, 0x1B), 0);  // the row still has the committed cell
    EXPECT_EQ(s->esc_toggle, 1);
    EXPECT_EQ(FieldText(), "city1");
    EXPECT_TRUE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(Press(WM_CHAR, 0x1B), -1);  // reverted: the edit control sees the key too
    EXPECT_EQ(s->esc_toggle, 0);
    EXPECT_EQ(Result().update_matrix, MatrixHandle{});
    EXPECT_FALSE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(Cell(1, 1), "name1");
    // Esc on an unchanged row answers -1 and still flips the toggle.
    EXPECT_EQ(Press(WM_CHAR, 0x1B), -1);
    EXPECT_EQ(s->esc_toggle, 1);
}

TEST_F(EditingTest, TheKeysOfTheTableView) {
    DataObjectState* s = MakeGrid(kScreenRun, 3, {"a", "b", "c"});
    Edit();
    s->navigating = 0;
    struct Case {
        std::uint16_t message, key;
        std::vector<user::UINT> held;
        std::uint8_t navigating;
        std::int16_t answer;
        std::int32_t row;
        std::uint16_t order;
    };
    const Case cases[] = {
        {WM_KEYDOWN, user::VK_TAB, {}, 0, -1, 1, 1},          // plain Tab: the control's
        {WM_KEYDOWN, user::VK_TAB, {user::VK_CONTROL}, 0, 0, 1, 1},  // no next control: stays
        {WM_CHAR, 'z', {}, 0, -1, 1, 1},                       // other characters: the control's
        {WM_KEYDOWN, user::VK_RIGHT, {}, 0, -1, 1, 1},         // arrows edit text while not navigating
        {WM_KEYDOWN, user::VK_F2, {}, 1, 1, 1, 1},             // F2 turns navigating on
        {WM_KEYDOWN, user::VK_RIGHT, {}, 1, 0, 1, 2},
        {WM_KEYDOWN, user::VK_END, {}, 1, 0, 1, 3},
        {WM_KEYDOWN, user::VK_RIGHT, {}, 1, 0, 1, 3},          // stays on the last column
        {WM_CHAR, '\t', {}, 1, 0, 1, 1},                        // Tab wraps to the first
        {WM_CHAR, '\t', {user::VK_SHIFT}, 1, 0, 1, 3},          // and back
        {WM_KEYDOWN, user::VK_DOWN, {}, 1, 0, 2, 3},
        {WM_KEYDOWN, user::VK_DOWN, {user::VK_CONTROL}, 1, 0, 3, 3},
        {WM_KEYDOWN, user::VK_HOME, {user::VK_CONTROL}, 1, 0, 1, 1},
        {WM_KEYDOWN, user::VK_UP, {}, 1, 0, 1, 1},              // no row before the first
        {WM_CHAR, '\r', {}, 1, 0, 1, 1},                         // Enter alone does nothing
        {WM_KEYDOWN, user::VK_F2, {}, 0, 1, 1, 1},               // F2 again: text editing
        {WM_KEYDOWN, user::VK_LEFT, {}, 0, -1, 1, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        EXPECT_EQ(Press(c.message, c.key, c.held), c.answer);
        EXPECT_EQ(s->navigating, c.navigating);
        EXPECT_EQ(Result().current_row, c.row);
        EXPECT_EQ(CurrentOrder(), c.order);
        EXPECT_EQ(Result().selection_phase, kPhaseCell);
        EXPECT_EQ(user::GetFocus(), Field());
    }
    // Typing turns navigating off before an arrow key: the arrow then moves in the text.
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_F2), 1);
    desktop_.Type("q");
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_RIGHT), -1);
    EXPECT_EQ(s->navigating, 0);
    // Up and Down do not leave a modified row; Shift+Enter commits and submits it.
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), -1);
    EXPECT_EQ(Result().current_row, 1);
    EXPECT_EQ(Press(WM_CHAR, '\r', {user::VK_SHIFT}), 0);
    EXPECT_EQ(Cell(1, 1), "q");
    EXPECT_FALSE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(Result().update_matrix, MatrixHandle{});
    EXPECT_EQ(Result().row_command, kRowEdit);
}

TEST_F(EditingTest, InTheFormViewKeysMoveBetweenFieldsInReadingOrderAndPageKeysBetweenRows) {
    DataObjectState* s = MakeGrid(kScreenRun, 3, {"a", "b", "c"}, kViewForm);
    ASSERT_EQ(Result().view_type, kViewForm);
    Edit();
    EXPECT_EQ(FieldText(), "a1");
    s->navigating = 1;
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), 0);
    EXPECT_EQ(CurrentOrder(), 2);
    EXPECT_EQ(Result().current_row, 1);
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_UP), 0);
    EXPECT_EQ(CurrentOrder(), 1);
    EXPECT_EQ(Press(WM_CHAR, '\t', {user::VK_SHIFT}), 0);  // wraps to the last field
    EXPECT_EQ(CurrentOrder(), 3);
    EXPECT_EQ(Press(WM_CHAR, '\t'), 0);
    EXPECT_EQ(CurrentOrder(), 1);
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_NEXT), 0);
    EXPECT_EQ(Result().current_row, 2);
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_PRIOR), 0);
    EXPECT_EQ(Result().current_row, 1);
    // A field typed in and its row left: the row is submitted.
    EXPECT_EQ(FieldText(), "a1");
    desktop_.Type("z");
    EXPECT_TRUE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_NEXT), 0);
    EXPECT_EQ(Result().current_row, 2);
    EXPECT_EQ(Cell(1, 1), "z");
    EXPECT_FALSE(DBHASROWBEENMODIFIED(s, &Result()));
    s->navigating = 0;
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), -1);
}

TEST_F(EditingTest, DownOnTheLastRowAppendsARowThatLeavingUnchangedTakesAway) {
    DataObjectState* s = MakeGrid(kScreenRun, 2);
    Edit();
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN, {user::VK_CONTROL}), 0);
    ASSERT_EQ(Result().current_row, 2);
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), 0);
    EXPECT_EQ(Result().total_rows, 3);
    EXPECT_EQ(Result().current_row, 3);
    EXPECT_EQ(Result().row_command, kRowNew);
    EXPECT_EQ(FieldText(), "");
    EXPECT_EQ(user::GetFocus(), Field());
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_UP), 0);
    EXPECT_EQ(Result().total_rows, 2);
    EXPECT_EQ(Result().current_row, 2);
    EXPECT_EQ(Result().row_command, kRowEdit);

    // Without insert permission Down stays on the last row.
    Result().protection = kProtectUpdate;
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), 0);
    EXPECT_EQ(Result().total_rows, 2);
    EXPECT_EQ(Result().current_row, 2);

    // A row filled in and left is inserted; Esc twice takes an inserted row away.
    Result().protection = kProtectUpdate | kProtectInsert | kProtectDelete;
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), 0);
    desktop_.Type("fig");
    EXPECT_EQ(Press(WM_CHAR, '\r', {user::VK_SHIFT}), 0);
    EXPECT_EQ(Result().total_rows, 3);
    EXPECT_EQ(Cell(3, 1), "fig");
    EXPECT_EQ(Result().row_command, kRowEdit);
    ASSERT_EQ(DBINSERTNEWROW(&object_, s, 0, 2, 0), 0);
    EXPECT_EQ(Result().total_rows, 4);
    EXPECT_EQ(CurrentOrder(), 2);
    desktop_.Type("x");
    EXPECT_EQ(Press(WM_CHAR, 0x1B), 0);
    EXPECT_EQ(Result().total_rows, 4);
    EXPECT_EQ(Press(WM_CHAR, 0x1B), -1);
    EXPECT_EQ(Result().total_rows, 3);
    EXPECT_EQ(Result().current_row, 3);
    EXPECT_EQ(Result().row_command, kRowEdit);
}

TEST_F(EditingTest, InsertingNewRowsAndCopyingTheCurrentOne) {
    DataObjectState* s = MakeGrid(kScreenRun, 2);
    Edit();
    EXPECT_EQ(static_cast<std::int16_t>(DBINSERTNEWROW(&object_, s, 0, 1, 2)), -1);  // not past the end
    EXPECT_EQ(Result().total_rows, 2);
    EXPECT_EQ(Result().row_command, kRowEdit);
    EXPECT_EQ(static_cast<std::int16_t>(DBINSERTNEWROW(nullptr, nullptr, 0, 1, 0)), -1);
    EXPECT_EQ(SubmitRow(s, &Result()), 1);  // nothing to submit
    // Past the last row is where a new row goes; leaving it unchanged takes it away.
    ASSERT_EQ(DBINSERTNEWROW(&object_, s, 0, 1, 3), 0);
    EXPECT_EQ(Result().total_rows, 3);
    EXPECT_EQ(Result().row_command, kRowNew);
    EXPECT_EQ(CancelRowOperation(s), 0);
    EXPECT_EQ(Result().total_rows, 2);
    EXPECT_EQ(Result().current_row, 2);

    // Ctrl+Plus copies the current row into a new one.
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_ADD, {user::VK_CONTROL}), 0);
    EXPECT_EQ(Result().total_rows, 3);
    EXPECT_EQ(Result().row_command, kRowNew);
    EXPECT_EQ(CurrentOrder(), 1);
    std::string text;
    MatrixText(Result().update_matrix, 1, 2, text);
    EXPECT_EQ(text, "city2");
    EXPECT_EQ(FieldText(), "name2");
    EXPECT_EQ(Press(WM_CHAR, '\r', {user::VK_SHIFT}), 0);
    EXPECT_EQ(Cell(3, 1), "name2");
    EXPECT_EQ(Cell(3, 2), "city2");
}

TEST_F(EditingTest, SwitchingTheEditState) {
    DataObjectState* s = MakeGrid(kScreenRun, 2);
    EXPECT_EQ(SetEditState(s, 1), 0);
    EXPECT_EQ(Result().row_command, kRowEdit);
    EXPECT_EQ(SetEditState(s, 1), 0);
    DBSETFOCUS(&object_);
    desktop_.Type("z");
    EXPECT_EQ(SetEditState(s, 0), 5171);  // pending changes
    EXPECT_EQ(Press(WM_CHAR, 0x1B), -1);
    EXPECT_EQ(SetEditState(s, 0), 0);
    EXPECT_EQ(Result().row_command, kRowReadOnly);
    EXPECT_EQ(user::SendMessage(Field(), user::EM_GETMODIFY, 0, 0), 0);
    // Joins, SQL text and calculated columns cannot be edited; nothing changes.
    UtilStringAssign(&s->sql, "SELECT 1");
    EXPECT_EQ(SetEditState(s, 1), 5105);
    EXPECT_EQ(Result().in_edit_state, 0);
    UtilStringAssign(&s->sql, "");
    static_cast<DataColumn*>(ListAt(Result().columns, 1))->calc_type = 1;
    EXPECT_EQ(SetEditState(s, 1), 5105);
    static_cast<DataColumn*>(ListAt(Result().columns, 1))->calc_type = 0;
    Result().protection = 0;
    EXPECT_EQ(SetEditState(s, 1), -1);
}

TEST_F(EditingTest, SubmitCodesProtectionAndTheDeletionQuestion) {
    DataObjectState* s = MakeGrid(kScreenRun, 3);
    EXPECT_EQ(DBSUBMIT(nullptr, &object_), 5166);  // browsing: nothing to submit
    Edit();
    Result().protection = kProtectInsert | kProtectDelete;
    EXPECT_EQ(DBSUBMIT(nullptr, &object_), kRequestReadOnly);  // updates are not allowed
    Result().protection = kProtectUpdate | kProtectInsert | kProtectDelete;

    desktop_.Type("kiwi");
    EXPECT_EQ(DBSUBMIT(nullptr, &object_), 0);
    EXPECT_EQ(Cell(1, 1), "kiwi");
    EXPECT_EQ(Result().update_matrix, MatrixHandle{});
    EXPECT_EQ(Result().selection_phase, kPhaseCell);

    // Deleting asks first; No keeps the row and its command, and a later submit does not
    // delete it.
    std::vector<std::string> asked;
    user::SetMessageBoxProvider([&](std::uint16_t, std::string_view text, std::string_view caption,
                                    std::uint16_t style) {
        asked.push_back(std::string(caption) + ": " + std::string(text));
        EXPECT_EQ(style & 0xF, user::MB_YESNO);
        return user::IDNO;
    });
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_SUBTRACT, {user::VK_CONTROL}), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Dravi Jor Data Object: Should the current record be deleted?");
    EXPECT_EQ(Result().total_rows, 3);
    EXPECT_EQ(Result().row_command, kRowEdit);
    EXPECT_EQ(CurrentOrder(), 1);

    // Marked for deletion, a submit asks too; No reverts the row: the mark goes.
    Result().row_command = kRowDelete;
    MatrixMarkRow(Result().cell_matrix, Result().current_row + 5);
    EXPECT_TRUE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(DBSUBMIT(nullptr, &object_), 5006);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Result().row_command, kRowEdit);
    EXPECT_FALSE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(Result().total_rows, 3);

    // Yes deletes.
    user::SetMessageBoxProvider([](std::uint16_t, std::string_view, std::string_view, std::uint16_t) {
        return user::IDYES;
    });
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_SUBTRACT, {user::VK_CONTROL}), 0);
    EXPECT_EQ(Result().total_rows, 2);
    EXPECT_EQ(Cell(1, 1), "name2");
    // Without delete permission the key beeps and deletes nothing.
    Result().protection = kProtectUpdate;
    EXPECT_EQ(DeleteCurrentRow(s, &Result()), -1);
    EXPECT_EQ(Result().total_rows, 2);
}

TEST_F(EditingTest, HandlersVetoTheCellAndTheRowSubmit) {
    Script("DIM Seen AS INTEGER\n"
           "SUB D_Edit(Answer AS INTEGER)\n  Answer = -1\nEND SUB\n"
           "SUB D_Submit(RowCmd AS INTEGER, Answer AS INTEGER)\n  Seen = RowCmd\n  Answer = -1\nEND SUB\n",
           {{kScriptEventBeforeRowSubmit, "D_Submit"}, {kScriptEventCellEditEnding, "D_Edit"}});
    DataObjectState* s = MakeGrid(kScreenRun, 3);
    Edit();
    // The cell's leave is refused: the field stays where it is, the text is kept.
    desktop_.Type("plum");
    EXPECT_EQ(Press(WM_CHAR, '\t'), -1);
    EXPECT_EQ(CurrentOrder(), 1);
    EXPECT_EQ(Result().selection_phase, kPhaseCell);
    EXPECT_EQ(FieldText(), "plum");
    EXPECT_EQ(DBSUBMIT(nullptr, &object_), 5006);
    EXPECT_EQ(s->event_guard, 0);

    // Without the cell's veto, the row's submit is refused: the update matrix stays.
    object_.events = {{kScriptEventBeforeRowSubmit, "D_Submit"}};
    EXPECT_EQ(Press(WM_CHAR, '\t'), 0);
    EXPECT_EQ(DBSUBMIT(nullptr, &object_), 5006);
    EXPECT_NE(Result().update_matrix, MatrixHandle{});
    EXPECT_EQ(SubmitRow(s, &Result()), 1);
    EXPECT_EQ(Cell(1, 1), "name1");
    ZSIVARINFO seen{};
    ASSERT_EQ(ZSIDEBUGVARINFO(session_, screen_.script_module, "Seen", 1, 0, &seen), ZSI_S_OK);
    EXPECT_EQ(*static_cast<std::int16_t*>(seen.value), kRowEdit);
    const auto fired = Fired();
    EXPECT_NE(std::find(fired.begin(), fired.end(), kScriptEventBeforeRowSubmit), fired.end());

    // A vetoed deletion puts the row command back and unmarks the row.
    EXPECT_EQ(Press(WM_CHAR, 0x1B, {}), 0);
    EXPECT_EQ(Press(WM_CHAR, 0x1B, {}), -1);
    EXPECT_EQ(DeleteCurrentRow(s, &Result()), 1);
    EXPECT_EQ(Result().row_command, kRowEdit);
    EXPECT_EQ(Result().total_rows, 3);
    std::int32_t marked = 0;
    MatrixLocateMarkedRow(Result().cell_matrix, 0, &marked);
    EXPECT_EQ(marked, 0);
}

TEST_F(EditingTest, AFailingHandlerUnwindsWithTheGuardsPutBack) {
    Script("SUB D_Row\n  ERROR 5\nEND SUB\n"
           "SUB D_Submit(RowCmd AS INTEGER, Answer AS INTEGER)\n  ERROR 5\nEND SUB\n",
           {{kScriptEventRowChanged, "D_Row"}, {kScriptEventBeforeRowSubmit, "D_Submit"}});
    object_.events = {{kScriptEventRowChanged, "D_Row"}};
    DataObjectState* s = MakeGrid(kScreenRun, 3);
    Edit();
    s->navigating = 1;
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), kScriptUnwind);
    EXPECT_EQ(s->busy, 0);
    EXPECT_EQ(s->event_guard, 0);
    EXPECT_EQ(static_cast<std::uint16_t>(DBSIGNALROWSELECT(&object_, 3)), kScriptFailed);
    EXPECT_EQ(s->event_guard, 0);

    object_.events = {{kScriptEventBeforeRowSubmit, "D_Submit"}};
    DBSETFOCUS(&object_);
    desktop_.Type("x");
    EXPECT_TRUE(DBHASROWBEENMODIFIED(s, &Result()));
    EXPECT_EQ(DBSUBMIT(nullptr, &object_), kScriptFailed);
    EXPECT_EQ(Press(WM_CHAR, '\r', {user::VK_SHIFT}), kScriptUnwind);
    EXPECT_EQ(s->busy, 0);
    EXPECT_EQ(s->event_guard, 0);
}

TEST_F(EditingTest, ARowChangedHandlerSeesThePressedColumnAndTheColumnComesBack) {
    // The handler calls back into the data object through a host procedure.
    std::vector<std::uint16_t> seen;
    host_.answer = [&](ZSISESSION, const testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code != ZSI_EVENT_HOST_PROCEDURE) return 0;
        DataDescription& r = Result();
        seen.push_back(r.current_column ? r.current_column->order : 0);
        r.current_column = static_cast<DataColumn*>(ListAt(r.columns, 0));
        return 0;
    };
    ASSERT_EQ(ZSIOPEN("Grid tests", "", host_.proc(), &session_), 0);
    host_.attach(session_);
    static const ZSITYPEENTRY types[] = {{10, 0}};
    ASSERT_EQ(ZSIPROCREGISTER(session_, "Look", nullptr, 1, ZSI_PROC_HOST, 0, types), ZSI_S_OK);
    const ZSIMODULE module = Compile("SUB D_Row\n  Look\nEND SUB\n", 0);
    ASSERT_NE(module, 0u);
    screen_.script_session = session_;
    screen_.script_module = module;
    object_.events = {{kScriptEventRowChanged, "D_Row"}};
    DataObjectState* s = MakeGrid(kScreenRun, 3, {"a", "b", "c"});
    Edit();
    s->navigating = 1;
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_END), 0);
    seen.clear();
    EXPECT_EQ(Press(WM_KEYDOWN, user::VK_DOWN), 0);
    EXPECT_EQ(seen, std::vector<std::uint16_t>{3});
    EXPECT_EQ(CurrentOrder(), 3);
    EXPECT_EQ(Result().current_row, 2);
}

TEST_F(EditingTest, SelectionsWithoutEventsAndTheErrorText) {
    DataObjectState* s = MakeGrid(kScreenRun, 3, {"a", "b"});
    Edit();
    EXPECT_EQ(DBBENIGNCELLSELECT(&object_, 3), 0);  // past the columns: nothing changes
    EXPECT_EQ(CurrentOrder(), 1);
    EXPECT_EQ(DBBENIGNCELLSELECT(&object_, 2), 0);
    EXPECT_EQ(CurrentOrder(), 2);
    EXPECT_EQ(FieldText(), "b1");
    EXPECT_EQ(DBBENIGNROWSELECT(&object_, 9), 0u);  // clamped to the last row
    EXPECT_EQ(Result().current_row, 3);
    EXPECT_EQ(FieldText(), "b3");
    EXPECT_EQ(Result().selection_phase, kPhaseCell);
    EXPECT_TRUE(Fired().empty());
    EXPECT_EQ(DBSELECTOFF(&object_), 0);
    EXPECT_EQ(Result().selection_phase, kPhaseNone);
    EXPECT_EQ(Result().current_column, nullptr);
    EXPECT_FALSE(user::IsWindowVisible(Field()));
    EXPECT_EQ(DBBENIGNCELLSELECT(&object_, 0), 0);  // no cell: the field goes
    EXPECT_EQ(s->entry_field, 0u);

    EXPECT_EQ(DBBENIGNCELLSELECT(&object_, 1), 0);
    ASSERT_NE(s->entry_field, 0u);
    EXPECT_EQ(DBSETEDITTEXT(s, "typed"), 0);
    EXPECT_EQ(FieldText(), "typed");
    EXPECT_EQ(DBREVERTENTRYFIELD(&object_), 0);
    EXPECT_EQ(FieldText(), "a3");
    // A control that refuses the text (as one whose text heap is full).
    g_original_edit = user::SetWindowLong(Field(), user::GWL_WNDPROC, user::WndProcImage(Refusing));
    EXPECT_EQ(DBSETEDITTEXT(s, "far too long"), 0);
    EXPECT_EQ(FieldText(), "*** Error ***");
    EXPECT_NE(user::GetWindowLong(Field(), user::GWL_STYLE) & user::ES_READONLY, 0);
}

TEST_F(EditingTest, FocusFollowsTheObjectsState) {
    DataObjectState* s = MakeGrid(kScreenRun, 0);
    EXPECT_EQ(DBCANGETFOCUS(&object_), 0);  // no rows and not editing
    Result().in_edit_state = 1;
    EXPECT_EQ(DBCANGETFOCUS(&object_), 1);
    object_.enabled = 0;
    EXPECT_EQ(DBCANGETFOCUS(&object_), 0);
    EXPECT_EQ(DBSETFOCUS(&object_), -1);
    EXPECT_EQ(user::GetFocus(), user::HWND{screen_.window});  // no other control: the screen
    object_.enabled = 1;
    // Without rows the rows are reset; an object in edit state keeps the focus.
    EXPECT_EQ(DBSETFOCUS(&object_), -1);
    EXPECT_EQ(user::GetFocus(), Window());
    EXPECT_EQ(s->busy, 0);
}

}  // namespace
}  // namespace merok::grid::testing

namespace merok::grid::testing {
namespace {

TEST_F(EditingTest, PageDownSelectsTheRowWithItsEventAndRefillsTheField) {
    DataObjectState* s = MakeGrid(kScreenRun, 30);
    Edit();
    ASSERT_TRUE(Result().vscroll_visible);
    outside::ScrptCalls().clear();
    EXPECT_EQ(Press(user::WM_KEYDOWN, user::VK_NEXT), 0);
    EXPECT_GT(Result().current_row, 1);
    EXPECT_EQ(Fired(), std::vector<std::uint16_t>{kScriptEventRowChanged});
    EXPECT_EQ(FieldText(), "name" + std::to_string(Result().current_row));
    EXPECT_TRUE(user::IsWindowVisible(Field()));
    EXPECT_EQ(user::GetFocus(), Field());
    EXPECT_EQ(s->scroll_in_progress, 0);
    EXPECT_EQ(s->busy, 0);
}

TEST_F(EditingTest, APressPastTheLastRowInsertsARow) {
    DataObjectState* s = MakeGrid(kScreenRun, 2);
    Edit();
    kernel::RECT r;
    ASSERT_NE(TableViewPartRect(s, kPartCell, static_cast<DataColumn*>(ListAt(Result().columns, 1)), 3, &r),
              kPartNone);
    kernel::POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    user::ClientToScreen(Window(), &p);
    outside::ScrptCalls().clear();
    desktop_.Click(p);
    EXPECT_EQ(Result().total_rows, 3);
    EXPECT_EQ(Result().current_row, 3);
    EXPECT_EQ(Result().row_command, kRowNew);
    EXPECT_EQ(CurrentOrder(), 2);
    EXPECT_EQ(user::GetFocus(), Field());
    EXPECT_EQ(Fired(), (std::vector<std::uint16_t>{kScriptEventRowChanged, kScriptEventRowInserted}));
    // Esc twice takes it away; outside edit state a press there inserts nothing.
    EXPECT_EQ(Press(user::WM_CHAR, 0x1B), 0);
    EXPECT_EQ(Press(user::WM_CHAR, 0x1B), -1);
    ASSERT_EQ(Result().total_rows, 2);
    ASSERT_EQ(SetEditState(s, 0), 0);
    desktop_.Click(p);
    EXPECT_EQ(Result().total_rows, 2);
}

TEST_F(EditingTest, ActivatingAQueryThatCannotBeEditedMakesItReadOnly) {
    DataObjectState* s = MakeGrid(kScreenRun, 2);
    ASSERT_EQ(SetEditState(s, 1), 0);
    EXPECT_EQ(DBACTIVATE(&object_), 0);
    EXPECT_EQ(Result().in_edit_state, 1);  // editable: nothing changes
    UtilStringAssign(&s->sql, "SELECT name, city FROM people");
    EXPECT_EQ(DBACTIVATE(&object_), 0);
    EXPECT_EQ(Result().read_only, 1);
    EXPECT_EQ(Result().in_edit_state, 0);
    EXPECT_EQ(Result().row_command, kRowReadOnly);
}

TEST_F(EditingTest, InDesignAClearedCriteriaRowIsDeletedAndTheResultDropped) {
    DataObjectState* s = MakeGrid(kScreenDesign, 0);
    DataDescription& q = s->query;
    ASSERT_EQ(s->current, &q);
    ASSERT_EQ(MatrixStoreCell(q.cell_matrix, 1, 1, kMatrixString, ">= 3", 0), 0);
    ASSERT_EQ(MatrixStoreCell(q.cell_matrix, 2, 1, kMatrixString, "apple", 0), 0);
    q.total_rows = 2;
    ASSERT_EQ(DBCREATEFAKERESULT(s), 0);
    ASSERT_EQ(BenignRowSelect(s, 2), 0);
    {
        ByteRestore busy(s->busy, 1);
        ASSERT_EQ(PlaceEntryFieldOn(s, 0), 0);
    }
    EXPECT_EQ(FieldText(), "apple");
    EXPECT_EQ(user::SendMessage(Field(), user::EM_GETSEL, 0, 0) & 0xFFFF, 0);
    user::SetWindowText(Field(), "");
    user::SendMessage(Field(), user::EM_SETMODIFY, 1, 0);
    screen_.modified = 0;
    EXPECT_EQ(SelectRowWithEvents(s, 1), 0);
    EXPECT_EQ(q.total_rows, 1);
    EXPECT_EQ(q.current_row, 1);
    EXPECT_EQ(s->result.cell_matrix, MatrixHandle{});
    EXPECT_EQ(screen_.modified, 1);
    std::string text;
    MatrixText(q.cell_matrix, 1, 1, text);
    EXPECT_EQ(text, ">= 3");
    EXPECT_EQ(FieldText(), ">= 3");
}

TEST_F(EditingTest, RegionPhasesSetAndClearTheirSelections) {
    DataObjectState* s = MakeGrid(kScreenDesign, 0);
    DataDescription& q = s->query;
    q.current_column = static_cast<DataColumn*>(ListAt(q.columns, 0));
    for (std::uint16_t kind : {kPhaseTitle, kPhaseZLabel, kPhaseZColumn, kPhaseHeader}) {
        SCOPED_TRACE(kind);
        DataColumn* c = static_cast<DataColumn*>(ListAt(q.columns, 0));
        q.current_column = c;
        const std::uint16_t count = q.selection_count;
        ASSERT_EQ(SetSelectionPhase(s, &q, kind, true), 0);
        EXPECT_EQ(q.selection_phase, kind);
        const std::uint8_t* selected = kind == kPhaseTitle    ? &q.title.selected
                                       : kind == kPhaseZLabel ? &q.zlabel.selected
                                       : kind == kPhaseZColumn ? &q.zcol.selected
                                                               : &c->label.selected;
        EXPECT_EQ(*selected, 1);
        EXPECT_EQ(q.selection_count, count + (kind == kPhaseHeader ? 1 : 0));
        ASSERT_EQ(DBSELECTOFF(&object_), 0);
        EXPECT_EQ(*selected, 0);
        EXPECT_EQ(q.selection_phase, kPhaseNone);
        EXPECT_EQ(q.selection_count, count);
    }
    // A cell cannot be entered without a current column.
    q.current_column = nullptr;
    EXPECT_EQ(SetSelectionPhase(s, &q, kPhaseCell, true), -1);
}

}  // namespace
}  // namespace merok::grid::testing
