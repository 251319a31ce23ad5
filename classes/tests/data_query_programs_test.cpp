// A packed application's MerokScript handler that drives a data object: vendor commands make
// and fill a table, the query shows its rows, the cells and LastVendorString are read, and a
// failing command raises its error in the script, which traps it; the same program on an
// SQLite file and on a private PostgreSQL server.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "classes/tests/packed_application.h"
#include "dataobject/connection_registry.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/user/painting.h"
#include "qrlapi/qrlapi.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"
#include "testkit/pg_server.h"

using namespace merok;

namespace {

// Runs one packed application's Go handler against a data object, once for each engine. SetUp
// moves into the temporary directory, packs the description and installs the process-wide font
// list and query session. The PostgreSQL case then packs a second description, naming its private
// server, to path_. The test opens the application, hands over the password where there is a
// server, clicks Go and judges the run by the text left in Result. TearDown undoes the shared
// state, pulling each global before the thing it refers to is destroyed.
enum class Engine { kSqlite, kPostgres };

class DataQueryProgramsTest : public adt::PackedApplicationTest,
                              public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        // The current directory belongs to the whole process, so it is saved here and put back as
        // the last step of TearDown.
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        Pack("data_queries.txt");
        ASSERT_EQ(QRLGRIDLIBMAIN(kInstance), 1);
        dc_ = user::GetDC(user::HWND{});
        fonts_ = _QLFONTCREATELIST(nullptr, dc_);
        UtilGetAppGlobals()->font_list = fonts_;
        std::uint32_t session = 0;
        ASSERT_EQ(QrlMqInit(&session, nullptr), 0);
        APISETQUERYHANDLE(session);
        // server_ stays null for SQLite, and the test body uses that as its switch.
        if (GetParam() == Engine::kPostgres) OnPostgres();
    }
    void TearDown() override {
        // The base class shuts down first, while the session, the font list and the device context
        // still exist.
        PackedApplicationTest::TearDown();
        outside::ScrnSetDataObjectLinks({});
        const auto session = static_cast<std::uint32_t>(APIGETQUERYHANDLE());
        APISETQUERYHANDLE(0);
        QrlMqTerm(session, nullptr);
        UtilGetAppGlobals()->font_list = nullptr;
        _QLFONTDESTROYLIST(fonts_);
        user::ReleaseDC(user::HWND{}, dc_);
        std::filesystem::current_path(home_);
    }

    // The application's connection names a private PostgreSQL server instead.
    void OnPostgres() {
        // The server is a member, so it is still running while TearDown ends the session.
        server_ = std::make_unique<testkit::PgServer>();
        std::ifstream in(testkit::testdata("applications/data_queries.txt"));
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string description = buffer.str();
        const std::size_t at = description.find("connection Sales\n");
        ASSERT_NE(at, std::string::npos);
        // Everything from the connection line to the end of the text is replaced, so that block
        // has to be the last one in the description.
        description.replace(at, std::string::npos,
                            "connection Sales\nrow = Sales|ANSI||||\nrow = |Model|POSTGRES|||\n"
                            "row = |Server|" +
                                server_->server() + "|||\nrow = |Database|postgres|" +
                                server_->user() + "||\nend\n");
        const std::string source = (dir_.path() / "postgres.txt").string();
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the tool reads it.
        std::ofstream(source) << description;
        const std::string tool = std::string(MEROK_BINDIR) + "/jorpack";
        ASSERT_EQ(std::system((tool + " " + source + " " + path_).c_str()), 0);
    }
    // The password as the user gives it when asked: the running application's registry keeps
    // it, never the file.
    void GivePassword(ApplicationRecord* app) {
        UtilSetCurrentApplicationRecord(app);
        // The level, value and user repeat the Database row written by OnPostgres; only the
        // password is new.
        ASSERT_EQ(DBREGSETLEVEL(1, "Sales", 3, "Database", "postgres", server_->user().c_str(),
                                server_->password().c_str(), 0),
                  0);
        ASSERT_EQ(DBREGSETFLAGS(1, "Sales", 1), 0);
    }

    std::filesystem::path home_;
    gdi::HDC dc_;
    FontList* fonts_ = nullptr;
    std::unique_ptr<testkit::PgServer> server_;
};

TEST_P(DataQueryProgramsTest, AHandlerRunsVendorCommandsAndAQueryAndTrapsAFailure) {
    ApplicationRecord* app = OpenToRun();
    ASSERT_NE(app, nullptr);
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* go = ScreenFindObject(main, "Go");
    ScreenObjectRecord* result = ScreenFindObject(main, "Result");
    ScreenObjectRecord* orders = ScreenFindObject(main, "Orders");
    ASSERT_TRUE(go && result && orders && orders->data_state);
    // This has to come before the click, because the handler connects during it.
    if (server_) GivePassword(app);
    Click(go);
    EXPECT_TRUE(desktop_.MessageBoxesShown().empty());
    const std::string text = Text(result);
    // Only the part before " SELECT" is compared exactly; the rest may differ between engines.
    EXPECT_EQ(text.substr(0, text.find(" SELECT")), " 0 0 3 O'Hara") << text;
    EXPECT_NE(text.find("orders"), std::string::npos) << text;
    EXPECT_NE(text.find(" error"), std::string::npos) << text;
    // The text " no error" would also satisfy the search for " error", so it is ruled out
    // separately.
    EXPECT_EQ(text.find("no error"), std::string::npos) << text;
    EXPECT_EQ(DBGETTOTALROWS(orders->data_state, kSelectResult), 3);
    if (server_) {
        EXPECT_EQ(text.find(server_->password()), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DataQueryProgramsTest,
                         ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) {
                             return info.param == Engine::kSqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
