// A packed application's MerokScript handler that drives a data object: vendor commands make
// and fill a table, the query shows its rows, the cells and LastVendorString are read, and a
// failing command raises its error in the script, which traps it.
#include <filesystem>

#include "classes/tests/packed_application.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/user/painting.h"
#include "qrlapi/qrlapi.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"

using namespace merok;

namespace {

class DataQueryProgramsTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override {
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
    }
    void TearDown() override {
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

    std::filesystem::path home_;
    gdi::HDC dc_;
    FontList* fonts_ = nullptr;
};

TEST_F(DataQueryProgramsTest, AHandlerRunsVendorCommandsAndAQueryAndTrapsAFailure) {
    ApplicationRecord* app = OpenToRun();
    ASSERT_NE(app, nullptr);
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* go = ScreenFindObject(main, "Go");
    ScreenObjectRecord* result = ScreenFindObject(main, "Result");
    ScreenObjectRecord* orders = ScreenFindObject(main, "Orders");
    ASSERT_TRUE(go && result && orders && orders->data_state);
    Click(go);
    EXPECT_TRUE(desktop_.MessageBoxesShown().empty());
    const std::string text = Text(result);
    EXPECT_EQ(text.substr(0, text.find(" SELECT")), " 0 0 3 O'Hara") << text;
    EXPECT_NE(text.find("orders"), std::string::npos) << text;
    EXPECT_NE(text.find(" error"), std::string::npos) << text;
    EXPECT_EQ(text.find("no error"), std::string::npos) << text;
    EXPECT_EQ(DBGETTOTALROWS(orders->data_state, kSelectResult), 3);
}

}  // namespace
