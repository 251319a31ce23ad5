// A data object on a screen of its own heap, with the screens' font list in the application
// globals, on the headless desktop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dataobject/connection_registry.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/app_globals.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "platform/user/message_box.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlhost/fonts.h"
#include "qrlhost/heap.h"
#include "testkit/desktop.h"
#include "testkit/pg_server.h"

namespace merok::grid::testing {

// Defines the connection "Shop" of the registry: three levels to an SQLite file, or, with a
// server, to its "postgres" database with its user and password.
inline void DefineShopConnection(ConnectionRegistry* registry, const std::string& sqlite_file,
                                 const testkit::PgServer* server) {
    // ASSERT_ macros return only from the function they stand in, so a failure here leaves the
    // caller running; a test that must stop has to check for itself.
    ConnectionEntry* e = CreateConnectionEntry(registry, "Shop");
    ASSERT_NE(e, nullptr);
    e->level_count = 3;
    // Passes an empty user and password with the level. An ASSERT failing in here leaves only the
    // lambda, and the next level is still set.
    auto level = [](std::uint16_t n, const char* kind, const std::string& value) {
        ASSERT_EQ(DBREGSETLEVEL(1, "Shop", n, kind, value.c_str(), "", "", 0), 0);
    };
    if (!server) {
        level(1, "Model", "LOCAL");
        level(2, "Server", "LOCAL");
        level(3, "Database", sqlite_file);
        return;
    }
    level(1, "Model", "POSTGRES");
    level(2, "Server", server->server());
    // The database level carries the login, which the lambda above cannot pass, so this call is
    // written out in full.
    ASSERT_EQ(DBREGSETLEVEL(1, "Shop", 3, "Database", "postgres", server->user().c_str(),
                            server->password().c_str(), 0),
              0);
    ASSERT_EQ(DBREGSETFLAGS(1, "Shop", 1), 0);
}

// Runs an SQL command (a VENDOR_COMMAND request) over a connection's live matrix.
inline void RunCommand(MatrixHandle live, const std::string& sql) {
    // The cells are numbered from 1, row first: row 1 holds the command's name and "1", row 2 the
    // SQL text. Cell (2, 2) is left unset.
    MatrixHandle request{};
    ASSERT_EQ(MatrixCreate(2, 2, 2, -1, -1, &request), 0);
    MatrixStoreCell(request, 1, 1, kMatrixString, "VENDOR_COMMAND", 0);
    MatrixStoreCell(request, 1, 2, kMatrixString, "1", 0);
    MatrixStoreCell(request, 2, 1, kMatrixString, sql.c_str(), 0);
    MatrixHandle result{};
    // Starts empty so that printing it after a failure is defined even if nothing was written to
    // it.
    char message[256] = "";
    // EXPECT rather than ASSERT: a failed command must still reach the two destroy calls below.
    EXPECT_EQ(RunRequest(live, request, &result, message), 0) << message;
    MatrixDestroy(result);
    MatrixDestroy(request);
}

// A result matrix with the header rows for the fields and rows data rows ("<field><row>").
inline MatrixHandle ResultMatrix(const std::vector<std::pair<const char*, const char*>>& fields,
                                 std::int32_t rows) {
    // The first five rows are the header, with the names in row 3 and the types in row 4. Data row
    // r stands in matrix row 5 + r: with rows = 2 the matrix has 7 rows, and the last cell of the
    // field "name" is "name2". The caller receives the handle; nothing here destroys it.
    MatrixHandle m{};
    MatrixCreate(3, 0, 0, -1, -1, &m);
    MatrixAddColumns(m, 0, static_cast<std::int32_t>(fields.size()));
    MatrixAddRows(m, 0, 5 + rows);
    std::int32_t j = 0;
    for (const auto& [name, type] : fields) {
        ++j;
        MatrixSetCell(m, 3, j, kMatrixString, name, 0);
        MatrixSetCell(m, 4, j, kMatrixString, type, 0);
        for (std::int32_t r = 1; r <= rows; ++r) {
            const std::string v = std::string(name) + std::to_string(r);
            MatrixSetCell(m, 5 + r, j, kMatrixString, v.c_str(), 0);
        }
    }
    return m;
}

// Tests call Make once and then Add for each column. googletest runs TearDown even when an ASSERT
// in SetUp fails, so TearDown can meet a half-built fixture.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QLCREATEHEAP(0, &heap_), 0);
        screen_dc_ = user::GetDC(user::HWND{});
        fonts_ = _QLFONTCREATELIST(nullptr, screen_dc_);
        ASSERT_NE(fonts_, nullptr);
        // This global outlives the test, so TearDown clears it before the list it points to is
        // destroyed.
        UtilGetAppGlobals()->font_list = fonts_;
        screen_.heap = heap_;
        screen_.mode = kScreenRun;
        screen_.scale_twips = 0;
        object_.screen = &screen_;
        object_.name = "Orders";
        // Answers each box at once with IDOK and keeps it as "caption: text" in boxes_ for the
        // test to compare.
        user::SetMessageBoxProvider([this](std::uint16_t, std::string_view text,
                                           std::string_view caption, std::uint16_t) {
            boxes_.push_back(std::string(caption) + ": " + std::string(text));
            return user::IDOK;
        });
    }
    void TearDown() override {
        // The state is null when the test never called Make, and then there is nothing to delete.
        if (object_.data_state) {
            EXPECT_EQ(DBDELETE(&object_), 0);
        }
        object_.data_state = nullptr;
        // The provider captured this, so it must be gone before the fixture is.
        user::SetMessageBoxProvider({});
        UtilGetAppGlobals()->font_list = nullptr;
        _QLFONTDESTROYLIST(fonts_);
        user::ReleaseDC(user::HWND{}, screen_dc_);
        ScreenFreeAliases(&screen_);
        // Destroyed last, after the object's state and the screen's aliases have been released.
        QLDESTROYHEAP(heap_);
    }

    // A failure is recorded but does not stop the test, so the result can be null.
    DataObjectState* Make(std::uint16_t view = kViewTable) {
        EXPECT_EQ(DBINITIALIZE(&object_, 0, view), 0);
        return object_.data_state;
    }
    DataColumn* Add(const char* label) { return DBCOLADD(&object_, label, label, "TEXT", 10); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    testkit::Desktop desktop_;
    HeapHandle heap_ = 0;
    gdi::HDC screen_dc_;
    FontList* fonts_ = nullptr;
    ScreenRecord screen_;
    ScreenObjectRecord object_;
    std::vector<std::string> boxes_;
};

}  // namespace merok::grid::testing
