// An application that jorpack made, run headless, whose screen holds a data object of the data
// object library itself (its calls handed to the screen module as the library starts): the
// object is made on the screen's heap, read back from its record with its columns and texts,
// and deleted with the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/container.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"
#include "qrlhost/ql_controls.h"
#include "testkit/desktop.h"
#include "testkit/sql_session.h"
#include "testkit/testkit.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

constexpr user::HINSTANCE kInstance = 11;

class ApplicationDataObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        ASSERT_TRUE(CONTAINERINIT() & 0xFF);
        desktop_.ShowMessageBoxesAsDialogs(false);
        ASSERT_EQ(QLREGISTER_QL_BUTTON(kInstance), 1);
        ASSERT_TRUE(ScreenRegister(kInstance) & 0xFF);
        ASSERT_TRUE(ApplRegister(kInstance));
        UtilSetMainInstance(kInstance);
        ASSERT_EQ(QRLGRIDLIBMAIN(kInstance), 1);
        dc_ = user::GetDC(user::HWND{});
        fonts_ = _QLFONTCREATELIST(nullptr, dc_);
        UtilGetAppGlobals()->font_list = fonts_;
        // The application's connection names sales.db in its directory: the one the query
        // engine's session begins in.
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        testkit::SqlSession db((dir_.path() / "sales.db").string());
        ASSERT_EQ(db.Run("CREATE TABLE orders (id INTEGER, name TEXT)"), "");
        ASSERT_EQ(db.Run("INSERT INTO orders VALUES (4, 'd'), (6, 'f'), (7, 'g')"), "");
    }
    void TearDown() override {
        if (app_) ApplFree(app_);
        outside::ScrnSetDataObjectLinks({});
        UtilGetAppGlobals()->font_list = nullptr;
        _QLFONTDESTROYLIST(fonts_);
        user::ReleaseDC(user::HWND{}, dc_);
        ScreenTerminate();
        std::filesystem::current_path(home_);
    }
    // The file jorpack makes of the data object fixture.
    std::string Pack() {
        const std::string path = (dir_.path() / "data.jor").string();
        const std::string tool = std::string(MEROK_BINDIR) + "/jorpack";
        const std::string sample = testkit::testdata("applications/data_object.txt").string();
        EXPECT_EQ(std::system((tool + " " + sample + " " + path).c_str()), 0);
        return path;
    }
    static std::string Cell(ScreenObjectRecord* o, std::uint16_t selector, std::int32_t row, std::int32_t column) {
        char* text = nullptr;
        if (DBGETCELLVALUE(o, selector, row, column, &text) != 0) return "?";
        std::string out = text ? text : "";
        UtilStringFree(&text);
        return out;
    }

    testkit::Desktop desktop_;
    testkit::TempDir dir_;
    std::filesystem::path home_;
    gdi::HDC dc_;
    FontList* fonts_ = nullptr;
    ApplicationRecord* app_ = nullptr;
};

TEST_F(ApplicationDataObjectTest, TheDataObjectIsMadeAndReadBackFromItsRecord) {
    const std::string path = Pack();
    app_ = ApplOpen(nullptr, path.c_str(), kApplicationRun);
    ASSERT_NE(app_, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ASSERT_EQ(app_->screens.size(), 1u);
    ScreenRecord* screen = app_->screens[0];
    EXPECT_NE(screen->heap, 0u);
    ScreenObjectRecord* orders = ScreenFindObject(screen, "Orders");
    ASSERT_NE(orders, nullptr);
    DataObjectState* s = orders->data_state;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(DBGETDRAWPTR(s, 0), orders);
    EXPECT_TRUE(orders->data_record.empty());

    // The columns in pairs with their labels, types and widths.
    ASSERT_EQ(DBGETNUMQUERYCOLUMNS(s, DBGETCOLUMNLIST(s, kSelectQuery)), 2);
    const struct {
        const char *query, *result, *type;
        std::int32_t twips;
    } columns[] = {{"Id", "Id", "INTEGER", 1440}, {"Name", "Customer", "TEXT", 2000}};
    for (std::uint16_t n = 1; n <= 2; ++n) {
        const auto& want = columns[n - 1];
        SCOPED_TRACE(want.query);
        DataColumn* q = DBGETNTHDBCOL(s, kSelectQuery, n);
        ASSERT_NE(q, nullptr);
        DataColumn* r = DBCOLGETPDBCOLSIBLING(q);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(DBCOLGETLABELSTRING(q), want.query);
        EXPECT_STREQ(DBCOLGETLABELSTRING(r), want.result);
        EXPECT_STREQ(DBCOLGETDATATYPE(q), want.type);
        EXPECT_EQ(DBCOLGETTWIPSCOLWIDTH(q), want.twips);
        EXPECT_EQ(DBCOLGETTWIPSCOLWIDTH(r), want.twips);
        EXPECT_EQ(DBCOLGETCOLID(q), DBCOLGETCOLID(r));
    }
    // The texts: the SQL, the criteria cells, the options and the source tables.
    EXPECT_STREQ(DBGETSQL(s, 0), "SELECT id, name FROM orders");
    EXPECT_EQ(Cell(orders, kSelectQuery, 1, 1), "> 5");
    EXPECT_EQ(Cell(orders, kSelectQuery, 2, 2), "'x'");
    EXPECT_EQ(Cell(orders, kSelectQuery, 1, 2), "");
    EXPECT_EQ(DBGETAUTOEXECUTE(s, 0), 1);
    EXPECT_EQ(DBGETPROTECTIONTYPE(s, kSelectResult), 14);
    ASSERT_EQ(DBGETTABLENAMELIST(s, 0)->count, 1u);
    EXPECT_STREQ(static_cast<DataTableEntry*>(DBGETTABLENAMELIST(s, 0)->first->element)->table, "orders");
    EXPECT_STREQ(DBGETTITLESTRING(s, kSelectQuery), "Orders");
    EXPECT_STREQ(s->connection_alias, "Sales");
    EXPECT_TRUE(desktop_.MessageBoxesShown().empty());
    // Activated with its screen, it ran its query over the application's connection.
    EXPECT_EQ(DBGETTOTALROWS(s, kSelectResult), 3);
    EXPECT_EQ(Cell(orders, kSelectResult, 2, 2), "f");

    // The screen closes and takes the data object with it (its record goes too); the
    // application ends.
    EXPECT_EQ(ScreenCloseWindow(screen), 0);
    EXPECT_TRUE(app_->screens.empty());
}

}  // namespace
