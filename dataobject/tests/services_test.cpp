// A data object's live connection through its alias, and the catalogue services over an
// SQLite file, with their results in the object's result view.
#include <gtest/gtest.h>

#include <string>

#include "dataobject/connection_registry.h"
#include "dataobject/tests/grid_fixture.h"
#include "qrlgrid/services.h"
#include "testkit/testkit.h"

namespace merok::grid {
namespace {

// Gives each test a registry with one connection, "Shop", described by three levels but not yet
// connected. Connecting is left to the tests, since several of them check what happens before it.
class ServicesTest : public testing::GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        ASSERT_EQ(DBREGINIT(&registry_, 0), 0);
        app_.connections = registry_;
        screen_.application = &app_;
        screen_.name = "Main";
        // The registry is hung on the application record before that record is made current. The
        // DBREGSETLEVEL calls below are handed a connection name but no registry pointer, so this
        // order comes first.
        UtilSetCurrentApplicationRecord(&app_);
        ConnectionEntry* e = CreateConnectionEntry(registry_, "Shop");
        ASSERT_NE(e, nullptr);
        // Must agree with the levels filled in below: 1 is the model, 2 the server and 3 the
        // database, whose value is the path of the SQLite file.
        e->level_count = 3;
        ASSERT_EQ(DBREGSETLEVEL(1, "Shop", 1, "Model", "LOCAL", "", "", 0), 0);
        ASSERT_EQ(DBREGSETLEVEL(1, "Shop", 2, "Server", "LOCAL", "", "", 0), 0);
        ASSERT_EQ(DBREGSETLEVEL(1, "Shop", 3, "Database", (dir_ / "shop.db").string().c_str(),
                                "", "", 0),
                  0);
    }
    // The current record is cleared first because app_ is a member that dies with the test. The
    // registry ends last, so its connections still exist while the base class takes the grid down.
    void TearDown() override {
        UtilSetCurrentApplicationRecord(nullptr);
        GridTest::TearDown();
        EXPECT_EQ(DBREGTERM(&registry_), 0);
    }
    // Runs SQL straight on the live matrix of the connection, past the data object, to prepare
    // tables for the services under test.
    void Command(MatrixHandle live, const std::string& sql) { merok::grid::testing::RunCommand(live, sql); }
    // Counts rows over the whole result matrix, headers included: row 3 holds the column names and
    // row 6 is the first data row.
    std::string ResultCell(std::int32_t row, std::int32_t column) {
        std::string text;
        MatrixText(object_.data_state->result.cell_matrix, row, column, text);
        return text;
    }

    testkit::TempDir dir_;
    ConnectionRegistry* registry_ = nullptr;
    ApplicationRecord app_;
};

TEST_F(ServicesTest, AnObjectGetsTheLiveMatrixOfItsAliasConnectedOnce) {
    DataObjectState* s = Make();
    std::uint8_t cancelled = 7;
    MatrixHandle live{7};
    // An object without an alias is no error: the answer is 0 with an empty matrix. Both outputs
    // start as 7, so the checks prove that they were written.
    EXPECT_EQ(DBGETCONNECTIONX(&object_, &cancelled, &live), 0);
    EXPECT_EQ(live, MatrixHandle{});
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(DBGETCONNECTIONX(nullptr, &cancelled, &live), kNoConnection);

    // Setting an unknown alias succeeds. The name is looked up when the connection is asked for,
    // and the failure is then kept in last_error with the screen, the object and the alias in
    // brackets.
    ASSERT_EQ(DBSETCONNALIAS(s, 1, "nosuch"), 0);
    EXPECT_EQ(DBGETCONNECTION(&object_, &live), kNoConnection);
    ASSERT_NE(s->last_error, nullptr);
    EXPECT_STREQ(s->last_error, "Main:  Orders [nosuch]");

    // The entry was created as "Shop", so finding it by "SHOP" shows that the lookup ignores case.
    ASSERT_EQ(DBSETCONNALIAS(s, 1, "SHOP"), 0);
    ASSERT_EQ(DBGETCONNECTION(&object_, &live), 0) << s->last_error;
    ConnectionEntry* e = nullptr;
    ASSERT_EQ(FindConnection(registry_, "Shop", &e), 0);
    EXPECT_EQ(live, e->live);
    EXPECT_EQ(e->fully_connected, 1);
    EXPECT_EQ(e->reference_count, -1);
    MatrixHandle again{};
    // The second request must hand out the matrix that is already connected. A new one would open
    // the database again.
    ASSERT_EQ(DBGETCONNECTION(&object_, &again), 0);
    EXPECT_EQ(again, live);
}

TEST_F(ServicesTest, CatalogueServicesNeedAFullConnectionAndShowTheirResults) {
    Make();
    // Before the connection exists the services answer with their own error codes. The file check
    // that follows proves that not even an attempt to open the database was made, as SQLite would
    // have created the file.
    EXPECT_EQ(DBLISTOBJECTS(nullptr, &object_, 1, "Shop"), kListObjects);
    EXPECT_EQ(DBLISTCHARSETS(nullptr, &object_, 1, "Shop"), kCharsetsUnconnected);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "shop.db"));  // nothing was sent
    std::int16_t cancelled = 0, reached = 0;
    char message[256] = "";
    // Connects up to level 3, the database itself, which the catalogue services require. On
    // failure the text in message is printed with the assertion.
    ASSERT_EQ(EstablishConnection(registry_, "Shop", 0, 3, &cancelled, &reached, message), 0)
        << message;
    ConnectionEntry* e = nullptr;
    ASSERT_EQ(FindConnection(registry_, "Shop", &e), 0);
    Command(e->live, "CREATE TABLE Items (Id INTEGER, Label VARCHAR(20))");

    ASSERT_EQ(DBLISTOBJECTS(nullptr, &object_, 1, "Shop"), 0);
    EXPECT_EQ(ResultCell(3, 2), "NAME");
    EXPECT_EQ(ResultCell(6, 2), "Items");
    EXPECT_EQ(ResultCell(6, 3), "TABLE");
    EXPECT_EQ(object_.data_state->result.total_rows, 1);

    // Describing a table gives one result row for each of its columns, here two, with the column
    // name in the first field.
    ASSERT_EQ(DBDESCRIBEOBJECT(nullptr, &object_, 1, "Shop", "", "Items"), 0);
    EXPECT_EQ(object_.data_state->result.total_rows, 2);
    EXPECT_EQ(ResultCell(6, 1), "Id");
    EXPECT_EQ(ResultCell(7, 1), "Label");

    ASSERT_EQ(DBLISTCHARSETS(nullptr, &object_, 1, "Shop"), 0);
    // The number of character sets is the engine's affair, so the test asks for at least one and
    // not for a fixed count.
    EXPECT_GE(object_.data_state->result.total_rows, 1);

    // A failure keeps the engine's message as the last error and tells the user.
    EXPECT_NE(DBDESCRIBEOBJECT(nullptr, &object_, 1, "Shop", "", "{"), 0);
    ASSERT_NE(object_.data_state->last_error, nullptr);
    EXPECT_STRNE(object_.data_state->last_error, "");
    EXPECT_FALSE(boxes_.empty());
    // The list of character sets shown before the failed call is gone as well, so a failure does
    // not leave an older result that could be taken for the new one.
    EXPECT_EQ(object_.data_state->result.cell_matrix, MatrixHandle{});
}

TEST_F(ServicesTest, BrowsingTheLevelsAndExportingTheShownResult) {
    Make();
    std::uint16_t is_database = 7;
    // Without a full connection the call fails, yet it still writes is_database: the 7 becomes 0.
    EXPECT_EQ(DBBROWSE(nullptr, &object_, 1, "Shop", 3, &is_database), kBrowse);
    EXPECT_EQ(is_database, 0);
    std::int16_t cancelled = 0, reached = 0;
    char message[256] = "";
    ASSERT_EQ(EstablishConnection(registry_, "Shop", 0, 3, &cancelled, &reached, message), 0)
        << message;
    // Level 3 is the last of the three and is reported as the database. Level 1, asked for below,
    // answers 0 there and lists its entries in the result.
    ASSERT_EQ(DBBROWSE(nullptr, &object_, 1, "Shop", 3, &is_database), 0);
    EXPECT_EQ(is_database, 1);
    ASSERT_EQ(DBBROWSE(nullptr, &object_, 1, "Shop", 1, &is_database), 0)
        << object_.data_state->last_error;
    EXPECT_EQ(is_database, 0);
    EXPECT_GE(object_.data_state->result.total_rows, 1);  // the model's servers

    ConnectionEntry* e = nullptr;
    ASSERT_EQ(FindConnection(registry_, "Shop", &e), 0);
    Command(e->live, "CREATE TABLE Items (Id INTEGER, Label VARCHAR(20))");
    Command(e->live, "INSERT INTO Items VALUES (1, 'one'), (2, 'two')");
    // Loads the result that both exports below write out: the two columns of Items.
    ASSERT_EQ(DBDESCRIBEOBJECT(nullptr, &object_, 1, "Shop", "", "Items"), 0);
    EXPECT_EQ(DBEXPORTTOFILE(nullptr, nullptr, 1, "", (dir_ / "x.txt").string().c_str(), nullptr,
                             nullptr),
              kExportToFile);
    ASSERT_EQ(DBEXPORTTOFILE(nullptr, &object_, 1, "", (dir_ / "columns.txt").string().c_str(),
                             nullptr, nullptr),
              0)
        << object_.data_state->last_error;
    bool written = false;
    // Compares the start of the file name only, so the test does not depend on the exact name or
    // ending that the export gives the file.
    for (const auto& f : std::filesystem::directory_iterator(dir_.path()))
        written = written || f.path().filename().string().rfind("columns", 0) == 0;
    EXPECT_TRUE(written);
    EXPECT_NE(object_.data_state->result.cell_matrix, MatrixHandle{});  // still shown

    // Writes the shown result into a table "described" of the same connection. Describing that
    // table afterwards succeeds only if it was really created.
    ASSERT_EQ(DBEXPORT(nullptr, &object_, 1, "described", "Shop"), 0)
        << object_.data_state->last_error;
    ASSERT_EQ(DBDESCRIBEOBJECT(nullptr, &object_, 1, "Shop", "", "described"), 0);
    EXPECT_GE(object_.data_state->result.total_rows, 1);

    // Drops the boxes of earlier steps, so the single box counted below belongs to the refused
    // replication.
    boxes_.clear();
    EXPECT_EQ(DBREPLICATE(nullptr, nullptr, 1, "[Local]", "JORCONN.QDF"), 5708);
    EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace merok::grid
