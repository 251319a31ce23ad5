// A cell typed through the desktop into a running data object over an SQLite file and over a
// private PostgreSQL server: clicked, typed, committed with Shift+Enter, and found changed in
// the database; a row filled in past the last one is inserted, and one deleted goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "dataobject/connection_registry.h"
#include "dataobject/grid_layout.h"
#include "dataobject/requests.h"
#include "dataobject/tests/editing_fixture.h"
#include "qrlgrid/services.h"
#include "testkit/pg_server.h"
#include "testkit/sql_session.h"
#include "testkit/testkit.h"

namespace merok::grid::testing {
namespace {

enum class Engine { kSqlite, kPostgres };

class EditingDatabaseTest : public EditingTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        ASSERT_EQ(DBREGINIT(&registry_, 0), 0);
        app_.connections = registry_;
        screen_.application = &app_;
        UtilSetCurrentApplicationRecord(&app_);
        if (GetParam() == Engine::kPostgres) server_ = std::make_unique<testkit::PgServer>();
        DefineShopConnection(registry_, (dir_.path() / "shop.db").string(), server_.get());
        ASSERT_EQ(Session()->Run("CREATE TABLE items (id INTEGER, label VARCHAR(20))"), "");
        ASSERT_EQ(Session()->Run("INSERT INTO items VALUES (1, 'pear'), (2, 'apple'), (3, 'fig')"), "");
    }
    void TearDown() override {
        EditingTest::TearDown();
        UtilSetCurrentApplicationRecord(nullptr);
        EXPECT_EQ(DBREGTERM(&registry_), 0);
    }
    // A session of the engine on the database; a server's password opens one request's
    // connection, so each statement has a session of its own.
    std::unique_ptr<testkit::SqlSession> Session() {
        if (server_) return std::make_unique<testkit::SqlSession>(*server_);
        return std::make_unique<testkit::SqlSession>((dir_.path() / "shop.db").string());
    }
    // The object over the table, running, its window made; no rows read yet.
    DataObjectState* Prepare() {
        screen_.mode = kScreenRun;
        DataObjectState* s = Make();
        s->screen_object = &object_;
        EXPECT_EQ(DBSETCONNALIAS(s, 1, "Shop"), 0);
        void* block = nullptr;
        EXPECT_EQ(QLALLOC(heap_, sizeof(DataTableEntry), &block), 0);
        auto* t = static_cast<DataTableEntry*>(block);
        *t = DataTableEntry{UtilStringNew(heap_), UtilStringNew(heap_), UtilStringNew(heap_)};
        UtilStringAssign(&t->table, "items");
        UtilListAppend(s->tables, t);
        DBCOLADD(&object_, "id", "id", "INTEGER", 6)->sort_direction = kSortAscending;
        DBCOLADD(&object_, "label", "label", "TEXT", 12);
        object_.rect = {10, 10, 370, 250};
        s->status_bar_visible = 0;
        QLCREATEWINDOW_QL_DATAOBJ("", 0, &screen_, &object_);
        user::MoveWindow(Window(), 10, 10, 360, 240, 1);
        DBMODE(&object_, 1);
        return s;
    }
    // The object over the table, running, its rows read in id order and in edit state.
    DataObjectState* Open() {
        DataObjectState* s = Prepare();
        EXPECT_EQ(DBQUERYEXECUTE3(nullptr, &object_, kRequestQuery, 1), 0) << s->last_error;
        EXPECT_EQ(DBSETISINEDITSTATE(s, kSelectResult, 1), 0);
        desktop_.Pump();
        return s;
    }
    // Clicks the cell of the column (1-based) in the row.
    void ClickCell(std::int32_t row, std::int32_t column) {
        kernel::RECT r;
        ASSERT_NE(TableViewPartRect(State(), kPartCell,
                                    static_cast<DataColumn*>(ListAt(Result().columns, column - 1)),
                                    row, &r),
                  kPartNone);
        kernel::POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        user::ClientToScreen(Window(), &p);
        desktop_.Click(p);
    }
    void ShiftEnter() {
        desktop_.KeyDown(user::VK_SHIFT);
        desktop_.Key(user::VK_RETURN);
        desktop_.KeyUp(user::VK_SHIFT);
        desktop_.Pump();
    }
    std::string Labels() {
        std::string out;
        for (const auto& row : Session()->Rows("SELECT id, label FROM items ORDER BY id"))
            out += row[0] + "=" + row[1] + ";";
        return out;
    }

    testkit::TempDir dir_;
    std::unique_ptr<testkit::PgServer> server_;
    ConnectionRegistry* registry_ = nullptr;
    ApplicationRecord app_;
};

TEST_P(EditingDatabaseTest, ACellTypedAndLeftIsSavedAndARowAddedAndOneDeleted) {
    DataObjectState* s = Open();
    ASSERT_EQ(Result().total_rows, 3);
    ClickCell(2, 2);
    ASSERT_NE(s->entry_field, 0u);
    EXPECT_EQ(user::GetFocus(), Field());
    EXPECT_EQ(Result().current_row, 2);
    EXPECT_EQ(FieldText(), "apple");
    // The press selects the cell's whole text, which typing replaces.
    EXPECT_EQ(s->navigating, 1);
    desktop_.Type("grape");
    EXPECT_EQ(Labels(), "1=pear;2=apple;3=fig;");  // nothing sent while the row is edited
    outside::ScrptCalls().clear();
    ShiftEnter();
    // The cell's and the row's events before the request, "request completed" after it.
    const auto fired = Fired();
    ASSERT_GE(fired.size(), 3u);
    EXPECT_EQ(fired[0], kScriptEventCellEditEnding);
    EXPECT_EQ(fired[1], kScriptEventBeforeRowSubmit);
    EXPECT_NE(std::find(fired.begin(), fired.end(), kScriptEventQueryDone), fired.end());
    EXPECT_EQ(Labels(), "1=pear;2=grape;3=fig;") << s->last_error;
    EXPECT_EQ(Cell(2, 2), "grape");
    EXPECT_FALSE(DBHASROWBEENMODIFIED(s, &Result()));

    // Down past the last row, a new row typed in and left.
    EXPECT_EQ(s->navigating, 1);  // the arrows move between rows and cells
    desktop_.Key(user::VK_DOWN);
    desktop_.Key(user::VK_DOWN);
    ASSERT_EQ(Result().total_rows, 4);
    EXPECT_EQ(Result().row_command, kRowNew);
    desktop_.Key(user::VK_HOME);
    desktop_.Type("7\tplum");
    ShiftEnter();
    EXPECT_EQ(Labels(), "1=pear;2=grape;3=fig;7=plum;") << s->last_error;
    EXPECT_EQ(Result().total_rows, 4);
    EXPECT_EQ(Result().row_command, kRowEdit);

    // Ctrl+Minus on the first row, the question answered Yes.
    user::SetMessageBoxProvider([](std::uint16_t, std::string_view, std::string_view, std::uint16_t) {
        return user::IDYES;
    });
    desktop_.KeyDown(user::VK_CONTROL);
    desktop_.Key(user::VK_HOME);
    desktop_.Key(user::VK_SUBTRACT);
    desktop_.KeyUp(user::VK_CONTROL);
    desktop_.Pump();
    EXPECT_EQ(Labels(), "2=grape;3=fig;7=plum;") << s->last_error;
    EXPECT_EQ(Result().total_rows, 3);
}

TEST_P(EditingDatabaseTest, ActivationRunsTheQueryUnlessTheScreenSuppressesIt) {
    DataObjectState* s = Prepare();
    s->auto_execute = 1;
    screen_.suppress_auto_query = 1;
    EXPECT_EQ(DBACTIVATE(&object_), 0);
    EXPECT_EQ(Result().total_rows, 0);
    screen_.suppress_auto_query = 0;
    s->auto_execute = 0;
    EXPECT_EQ(DBACTIVATE(&object_), 0);
    EXPECT_EQ(Result().total_rows, 0);
    s->auto_execute = 1;
    EXPECT_EQ(DBACTIVATE(&object_), 0) << s->last_error;
    EXPECT_EQ(Result().total_rows, 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, EditingDatabaseTest,
                         ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) {
                             return info.param == Engine::kSqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace merok::grid::testing
