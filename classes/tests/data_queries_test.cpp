// The data class's requests over a named connection, the same on an SQLite file and on a
// private PostgreSQL server: a vendor command sent as written and sent again when the user
// answers the failure with Retry, a query whose rows the cell methods then read, and a failure
// whose report carries the engine's message and never the connection's password.
#include <functional>
#include <memory>

#include "classes/tests/data_fixture.h"
#include "dataobject/connection_registry.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "qrlapi/qrlapi.h"
#include "qrlgrid/services.h"
#include "testkit/pg_server.h"
#include "testkit/testkit.h"

namespace {

using namespace merok::adt;
using merok::adt::testing::DataClassTest;

enum class Engine { kSqlite, kPostgres };

class DataQueriesTest : public DataClassTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        DataClassTest::SetUp();
        // One query session for the process, as the program makes it.
        std::uint32_t session = 0;
        ASSERT_EQ(QrlMqInit(&session, nullptr), 0);
        APISETQUERYHANDLE(session);
        ASSERT_EQ(DBREGINIT(&registry_, 0), 0);
        app_.connections = registry_;
        screen_.application = &app_;
        UtilSetCurrentApplicationRecord(&app_);
        if (GetParam() == Engine::kPostgres) server_ = std::make_unique<merok::testkit::PgServer>();
        merok::grid::testing::DefineShopConnection(registry_, (dir_.path() / "shop.db").string(),
                                                   server_.get());
        State()->screen_object = &object_;
        ASSERT_EQ(DBSETCONNALIAS(State(), 1, "Shop"), 0);
        Columns({"id", "label"});
        boxes_.clear();
        merok::user::SetMessageBoxProvider(
            [this](std::uint16_t, std::string_view text, std::string_view, std::uint16_t) {
                boxes_.emplace_back(text);
                return answers_.empty() ? merok::user::IDCANCEL : Next();
            });
    }
    void TearDown() override {
        DataClassTest::TearDown();
        UtilSetCurrentApplicationRecord(nullptr);
        EXPECT_EQ(DBREGTERM(&registry_), 0);
        const auto session = static_cast<std::uint32_t>(APIGETQUERYHANDLE());
        APISETQUERYHANDLE(0);
        QrlMqTerm(session, nullptr);
    }
    int Next() {
        const int a = answers_.front();
        answers_.erase(answers_.begin());
        if (before_answer_) before_answer_();
        return a;
    }
    std::int16_t Vendor(const std::string& sql) { return DBADTEXECUTECMD(Ref(), sql.c_str()); }

    merok::testkit::TempDir dir_;
    std::unique_ptr<merok::testkit::PgServer> server_;
    ConnectionRegistry* registry_ = nullptr;
    ApplicationRecord app_;
    std::vector<std::string> boxes_;
    std::vector<int> answers_;
    std::function<void()> before_answer_;
};

TEST_P(DataQueriesTest, VendorCommandsRunAsWrittenAndAQueryShowsTheirRows) {
    EXPECT_EQ(Vendor("CREATE TABLE items (id INTEGER, label VARCHAR(20))"), 0);
    EXPECT_EQ(Vendor("INSERT INTO items VALUES (1, 'pear'), (2, 'O''Hara'), (3, 'fig')"), 0);
    EXPECT_TRUE(boxes_.empty());
    DBSETSQL(State(), 0, "SELECT id, label FROM items ORDER BY id");
    DBSETCURRENTDATA(State(), kSelectResult);
    EXPECT_EQ(DBREFRESH(Ref()), 0);
    EXPECT_EQ(DBGETTOTALROWS(State(), kSelectResult), 3);
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 2, 2)), "O'Hara");
    EXPECT_EQ(std::string(DBGETRESULTCELL(Ref(), 3, 1)), "3");
    EXPECT_TRUE(boxes_.empty());
}

TEST_P(DataQueriesTest, AFailedVendorCommandIsRetriedAsTheUserAsksAndBuiltAnew) {
    // The first answer is Retry: before it, the missing table is made, so the command sent
    // again succeeds.
    answers_ = {merok::user::IDRETRY};
    before_answer_ = [this] {
        MatrixHandle live{};
        ASSERT_EQ(DBGETCONNECTION(&object_, &live), 0);
        merok::grid::testing::RunCommand(live, "CREATE TABLE later (n INTEGER)");
    };
    EXPECT_EQ(Vendor("INSERT INTO later VALUES (7)"), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("Error "), std::string::npos) << boxes_[0];
    // Cancel answers the failure's code; the report carries the engine's message only.
    const std::int16_t failed = Vendor("INSERT INTO nowhere VALUES (1)");
    EXPECT_GT(failed, 0);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[1].find("nowhere"), std::string::npos) << boxes_[1];
    if (server_) {
        EXPECT_EQ(boxes_[1].find(server_->password()), std::string::npos);
    }
    DBSETSQL(State(), 0, "SELECT n, n FROM later");
    EXPECT_EQ(DBREFRESH(Ref()), 0);
    EXPECT_EQ(DBGETTOTALROWS(State(), kSelectResult), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DataQueriesTest,
                         ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) {
                             return info.param == Engine::kSqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
