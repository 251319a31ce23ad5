// The same data objects query an SQLite file and a private PostgreSQL server through a named
// connection and show the same rows; edits change the database and the shown result; a
// failure is reported and can be retried.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataobject/connection_registry.h"
#include "dataobject/internal.h"
#include "dataobject/requests.h"
#include "dataobject/tests/grid_fixture.h"
#include "qrlgrid/services.h"
#include "testkit/pg_server.h"
#include "testkit/testkit.h"

namespace merok::grid {
namespace {

// Runs data object queries end to end. The parameterized tests repeat the same steps on each
// engine through the connection named Shop, so both must produce identical row text; the local
// tests run with no database behind the object. A test fills the table, column and join lists,
// puts criteria into the query matrix, executes a request and reads the result matrix back. Edits
// go the other way: an update matrix is prepared, filled and sent with an insert or update
// request, and the same result is then read again.
enum class Engine { kSqlite, kPostgres };

class QueryTest : public testing::GridTest, public ::testing::WithParamInterface<Engine> {
protected:
    // The order matters: the registry must exist before the connection is defined in it, and the
    // object must carry the alias before the first Command, because Command reaches the database
    // through the object.
    void SetUp() override {
        GridTest::SetUp();
        ASSERT_EQ(DBREGINIT(&registry_, 0), 0);
        app_.connections = registry_;
        screen_.application = &app_;
        UtilSetCurrentApplicationRecord(&app_);
        if (GetParam() == Engine::kPostgres) server_ = std::make_unique<testkit::PgServer>();
        // The server pointer is null in the SQLite run, where only the file path in the temporary
        // directory is of use.
        testing::DefineShopConnection(registry_, (dir_ / "shop.db").string(), server_.get());
        Make();
        object_.data_state->screen_object = &object_;
        ASSERT_EQ(DBSETCONNALIAS(object_.data_state, 1, "Shop"), 0);
        Command("CREATE TABLE items (id INTEGER, label VARCHAR(20))");
        Command("CREATE TABLE sales (item INTEGER, qty INTEGER)");
        Command("INSERT INTO items VALUES (1, 'pear'), (2, 'apple'), (3, 'fig'), (4, 'kiwi')");
        Command("INSERT INTO sales VALUES (2, 10), (3, 5)");
    }
    // The base fixture is torn down while the registry still exists; the registry is closed last,
    // and a nonzero code there fails the test.
    void TearDown() override {
        GridTest::TearDown();
        UtilSetCurrentApplicationRecord(nullptr);
        EXPECT_EQ(DBREGTERM(&registry_), 0);
    }
    // Uses the object's own connection, so the set-up statements and the queries under test work
    // on the same database.
    void Command(const std::string& sql) {
        MatrixHandle live{};
        ASSERT_EQ(DBGETCONNECTION(&object_, &live), 0) << object_.data_state->last_error;
        merok::grid::testing::RunCommand(live, sql);
    }
    char* Str(const char* text) {
        char* s = UtilStringNew(heap_);
        UtilStringAssign(&s, text);
        return s;
    }
    void Table(const char* table) {
        void* block = nullptr;
        ASSERT_EQ(QLALLOC(heap_, sizeof(DataTableEntry), &block), 0);
        auto* t = static_cast<DataTableEntry*>(block);
        *t = DataTableEntry{Str(table), Str(""), Str("")};
        UtilListAppend(object_.data_state->tables, t);
    }
    // The label doubles as the column name. Without a table the column's table stays as DBCOLADD
    // left it; the join test names one for each column.
    DataColumn* Column(const char* label, const char* type, const char* table = nullptr) {
        DataColumn* c = DBCOLADD(&object_, label, label, type, 10);
        if (table) UtilStringAssign(&c->table, table);
        return c;
    }
    // Criteria on different rows are alternatives, so a row number here picks the OR branch.
    void Criterion(std::int32_t row, std::int32_t column, const char* text) {
        ASSERT_EQ(MatrixStoreCell(object_.data_state->query.cell_matrix, row, column,
                                  kMatrixString, text, 0),
                  0);
    }
    // The shown result's data rows, "a,b" each.
    std::string Rows() {
        const DataDescription& r = object_.data_state->result;
        std::int32_t columns = 0;
        MatrixGetSize(r.cell_matrix, nullptr, nullptr, &columns);
        std::string out;
        for (std::int32_t row = 1; row <= r.total_rows; ++row) {
            for (std::int32_t c = 1; c <= columns; ++c) {
                std::string text;
                // Data rows start below five leading matrix rows: data row 1 is matrix row 6.
                MatrixText(r.cell_matrix, row + 5, c, text);
                out += (c > 1 ? "," : "") + text;
            }
            out += ";";
        }
        return out;
    }
    std::uint16_t Run(std::uint16_t kind) { return DBQUERYEXECUTE3(nullptr, &object_, kind, 1); }

    // Members are destroyed in reverse order, so the server goes before the directory; TearDown
    // has closed the registry before either.
    testkit::TempDir dir_;
    std::unique_ptr<testkit::PgServer> server_;
    ConnectionRegistry* registry_ = nullptr;
    ApplicationRecord app_;
};

// The criteria read as id >= 3 OR label = apple: ids 3 and 4 match the first, id 2 the second, and
// pear matches neither.
TEST_P(QueryTest, CriteriaOrRowsSortingAndALimitGiveTheSameRows) {
    Table("items");
    DataColumn* id = Column("id", "INTEGER");
    DataColumn* label = Column("label", "TEXT");
    label->sort_direction = kSortAscending;
    label->sort_order = 1;
    Criterion(1, 1, ">= 3");
    Criterion(2, 2, "apple");
    ASSERT_EQ(Run(kRequestQuery), 0) << object_.data_state->last_error;
    EXPECT_EQ(Rows(), "2,apple;3,fig;4,kiwi;");
    EXPECT_STRNE(object_.data_state->last_query, "");
    // The criterion's value must not appear in the recorded query text.
    EXPECT_EQ(std::string(object_.data_state->last_query).find("apple"), std::string::npos);

    // Descending order gives kiwi, fig, apple; the limit of 2 then cuts apple, which shows that
    // sorting comes before the limit.
    object_.data_state->current->row_limit = 2;
    label->sort_direction = kSortDescending;
    ASSERT_EQ(Run(kRequestQuery), 0) << object_.data_state->last_error;
    EXPECT_EQ(Rows(), "4,kiwi;3,fig;");
    (void)id;
}

// Only ids 2 and 3 occur in sales, so pear and kiwi drop out; ascending qty puts fig with 5 before
// apple with 10.
TEST_P(QueryTest, AJoinOfTwoTablesIsReadOnly) {
    Table("items");
    Table("sales");
    Column("label", "TEXT", "items");
    DataColumn* qty = Column("qty", "INTEGER", "sales");
    qty->sort_direction = kSortAscending;
    void* block = nullptr;
    ASSERT_EQ(QLALLOC(heap_, sizeof(DataJoinEntry), &block), 0);
    auto* j = static_cast<DataJoinEntry*>(block);
    *j = DataJoinEntry{Str("id"), Str("item"), 1, Str("items"), Str("sales")};
    UtilListAppend(object_.data_state->joins, j);
    ASSERT_EQ(Run(kRequestQuery), 0) << object_.data_state->last_error;
    EXPECT_EQ(Rows(), "fig,5;apple,10;");
    EXPECT_EQ(object_.data_state->result.read_only, 1);
    EXPECT_EQ(Run(kRequestDelete), kRequestReadOnly);
}

TEST_P(QueryTest, InsertUpdateAndDeleteChangeTheDatabaseAndTheShownResult) {
    Table("items");
    DataColumn* id = Column("id", "INTEGER");
    Column("label", "TEXT");
    id->sort_direction = kSortAscending;
    ASSERT_EQ(Run(kRequestQuery), 0) << object_.data_state->last_error;
    DataObjectState* s = object_.data_state;
    // From here on the requests act on the result description instead of the query.
    s->current = &s->result;

    ASSERT_EQ(DBPREPUPDATEMAT(&object_), 0);
    const std::int32_t nine = 9;
    MatrixStoreCell(s->result.update_matrix, 1, 1, kMatrixLong, &nine, 4);
    MatrixStoreCell(s->result.update_matrix, 1, 2, kMatrixString, "plum", 0);
    ASSERT_EQ(Run(kRequestInsert), 0) << s->last_error;
    EXPECT_EQ(Rows(), "1,pear;2,apple;3,fig;4,kiwi;9,plum;");
    // A successful insert uses up the update matrix, so the next edit has to prepare a new one.
    EXPECT_EQ(s->result.update_matrix, MatrixHandle{});

    s->result.current_row = 2;
    ASSERT_EQ(DBPREPUPDATEMAT(&object_), 0);
    // Only the label is stored; the id cell is left untouched and the row keeps id 2.
    MatrixStoreCell(s->result.update_matrix, 1, 2, kMatrixString, "grape", 0);
    ASSERT_EQ(Run(kRequestUpdate), 0) << s->last_error;
    EXPECT_EQ(Rows(), "1,pear;2,grape;3,fig;4,kiwi;9,plum;");

    s->result.current_row = 1;
    ASSERT_EQ(Run(kRequestDelete), 0) << s->last_error;
    EXPECT_EQ(Rows(), "2,grape;3,fig;4,kiwi;9,plum;");

    // Querying again proves that the edits reached the database and not just the shown matrix.
    ASSERT_EQ(Run(kRequestQuery), 0) << s->last_error;
    EXPECT_EQ(Rows(), "2,grape;3,fig;4,kiwi;9,plum;");
}

TEST_P(QueryTest, AFailureIsReportedAndARetryRunsAgain) {
    Table("nosuch");
    Column("id", "INTEGER");
    int shown = 0;
    user::SetMessageBoxProvider([&shown](std::uint16_t, std::string_view, std::string_view,
                                         std::uint16_t) {
        // Retry on the first message box and Cancel on the second: two boxes mean that the request
        // ran twice and then gave up.
        return ++shown == 1 ? user::IDRETRY : user::IDCANCEL;
    });
    const std::uint16_t status = Run(kRequestQuery);
    EXPECT_NE(status, 0);
    EXPECT_EQ(shown, 2);
    EXPECT_STRNE(object_.data_state->last_error, "");
    EXPECT_EQ(object_.data_state->result.cell_matrix, MatrixHandle{});
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryTest, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) {
                             // Gives the test names a readable engine suffix in place of an index.
                             return info.param == Engine::kSqlite ? "Sqlite" : "Postgres";
                         });

class LocalQueryTest : public testing::GridTest {};

TEST_F(LocalQueryTest, WithoutADatabaseAQueryIsRefusedAndAnInsertIsShown) {
    DataObjectState* s = Make();
    UtilStringAssign(&s->server, "LOCAL");
    Add("Name");
    // A query needs a database and is refused, while the insert below succeeds by changing the
    // shown result alone.
    EXPECT_EQ(DBQUERYEXECUTE3(nullptr, &object_, kRequestQuery, 0), kRequestNoDatabase);
    s->current = &s->result;
    ASSERT_EQ(DBPREPUPDATEMAT(&object_), 0);
    MatrixStoreCell(s->result.update_matrix, 1, 1, kMatrixString, "local", 0);
    ASSERT_EQ(DBQUERYEXECUTE3(nullptr, &object_, kRequestInsert, 0), 0);
    EXPECT_EQ(s->result.total_rows, 1);
    std::string text;
    MatrixText(s->result.cell_matrix, 6, 1, text);
    EXPECT_EQ(text, "local");
}

}  // namespace
}  // namespace merok::grid

namespace merok::grid {
namespace {

TEST_F(LocalQueryTest, APreviewWithoutADatabaseShowsOneSampleRow) {
    DataObjectState* s = Make();
    UtilStringAssign(&s->server, "LOCAL");
    DataColumn* n = Add("N");
    UtilStringAssign(&n->data_type, "INTEGER");
    Add("Name");
    // Although 5 is passed, a single sample row appears, its values following the column types,
    // and no row limit is left on the current description.
    ASSERT_EQ(DBPREVIEWDATA(&object_, 5), 0);
    EXPECT_EQ(s->result.total_rows, 1);
    std::string text;
    MatrixText(s->result.cell_matrix, 6, 1, text);
    EXPECT_EQ(text, "123");
    MatrixText(s->result.cell_matrix, 6, 2, text);
    EXPECT_EQ(text, "Merok");
    EXPECT_EQ(s->current->row_limit, 0);
}

TEST_F(LocalQueryTest, AResultWhoseHeaderCannotBeReadIsDestroyed) {
    Make();
    Add("Name");
    MatrixHandle m{};
    ASSERT_EQ(MatrixCreate(3, 2, 1, -1, -1, &m), 0);
    MatrixStoreCell(m, 2, 1, kMatrixString, "short", 0);
    EXPECT_EQ(ApplyResultMatrix(&object_, m, 0), static_cast<std::uint16_t>(-1));
    EXPECT_EQ(object_.data_state->result.cell_matrix, MatrixHandle{});
    // The handle is already invalid: ApplyResultMatrix destroys the matrix even when it fails, so
    // the caller must not use or free it afterwards.
    EXPECT_EQ(MatrixGetSize(m, nullptr, nullptr, nullptr), kMatrixBadHandle);
}

}  // namespace
}  // namespace merok::grid
