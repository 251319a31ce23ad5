// The order-entry sample run by jor from start to end without a display, on SQLite and on
// PostgreSQL: what it prints, the rows it changed, the desktop file jor wrote, its status; its
// screen as the headless desktop holds it and as the display shows it; a second jor handing its
// file to the first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "manager/program.h"
#include "platform/gdi/png.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "testkit/desktop.h"
#include "testkit/pg_server.h"
#include "testkit/sql_session.h"
#include "testkit/testkit.h"
#include "testkit/virtual_display.h"

namespace merok::testkit {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = MEROK_BINDIR;

struct Finished {
    int status = -1;
    std::string output;
};

// Waits (at most a minute) until done() holds; false when it never did.
template <class F>
bool WaitFor(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Programs run without a display and with their instance channel in the directory given.
void Headless(const fs::path& runtime) {
    ::chmod(runtime.c_str(), 0700);  // a channel directory must be private
    setenv("MEROK_PRESENTER", "off", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

Finished RunToEnd(const std::vector<std::string>& argv, const fs::path& runtime) {
    Headless(runtime);
    ChildProgram child(argv, "");
    WaitFor([&] { return !child.Started() || child.Done(); });
    return {child.Done() ? child.ExitStatus() : -2, child.Output()};
}

// Makes the product directory of the sample (program, data, application) without running it.
void Prepare(const fs::path& dir) {
    ASSERT_EQ(RunToEnd({(kBin / "jorsample").string(), "--dir", dir.string(), "--prepare"}, dir).status, 0);
}

// jor started in the product directory on the file (a program of its own, so that ending the
// test ends it).
std::unique_ptr<ChildProgram> StartJor(const fs::path& dir, const std::string& argument,
                                       const std::string& display) {
    const fs::path home = fs::current_path();
    fs::current_path(dir);
    auto jor = std::make_unique<ChildProgram>(std::vector<std::string>{(dir / "jor").string(), argument}, display);
    fs::current_path(home);
    return jor;
}

const std::string kGolden = std::string(MEROK_SAMPLE_SOURCE) + "/tests/main_screen.png";
constexpr int kScreenWidth = 640, kScreenHeight = 480;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// What the demonstration prints after jorsample's first line, on either database.
std::vector<std::string> Expected() {
    std::vector<std::string> lines = Lines(read_file(fs::path(MEROK_SAMPLE_SOURCE) / "tests" / "demo.out"));
    return lines;
}

void CheckRun(const Finished& run, const fs::path& product, SqlSession& db) {
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> lines = Lines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Running ", 0), 0u) << run.output;
    lines.erase(lines.begin());
    EXPECT_EQ(lines, Expected()) << run.output;
    // The quantity typed for the first order of Lyon was saved, the new order added.
    EXPECT_EQ(db.Rows("SELECT quantity FROM orders WHERE id = 2"),
              (std::vector<std::vector<std::string>>{{"7"}}));
    EXPECT_EQ(db.Rows("SELECT customer, city, status FROM orders WHERE id = 3001"),
              (std::vector<std::vector<std::string>>{{"Customer 151", "Lyon", "open"}}));
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM orders"), (std::vector<std::vector<std::string>>{{"3001"}}));
    EXPECT_TRUE(fs::is_regular_file(product / "JORMGR.CFG"));
}

TEST(OrderEntrySample, RunsToItsEndOnSqlite) {
    TempDir dir;
    const Finished run = RunToEnd({(kBin / "jorsample").string(), "--dir", dir.path().string(), "demo"}, dir.path());
    SqlSession db((dir.path() / "orders.db").string());
    CheckRun(run, dir.path(), db);
}

TEST(OrderEntrySample, RunsToItsEndOnPostgres) {
    TempDir dir;
    PgServer server;
    const fs::path pgpass = dir.path() / ".pgpass";
    write_file(pgpass, "*:*:*:" + server.user() + ":" + server.password() + "\n");
    ::chmod(pgpass.c_str(), 0600);
    setenv("PGPASSFILE", pgpass.c_str(), 1);
    const Finished run = RunToEnd({(kBin / "jorsample").string(), "--server", server.server(), server.user(),
                                   "--dir", dir.path().string(), "demo"},
                                  dir.path());
    unsetenv("PGPASSFILE");
    SqlSession db(server);
    CheckRun(run, dir.path(), db);
}

// The program itself on the headless desktop over the prepared sample: once the application
// is open and idle, the screen is what the golden image holds.
TEST(OrderEntrySample, TheHeadlessScreenIsTheGoldenOne) {
    TempDir dir;
    Headless(dir.path());
    Prepare(dir.path());
    const fs::path home = fs::current_path();
    fs::current_path(dir.path());
    Desktop desktop(kScreenWidth, kScreenHeight);
    desktop.ShowMessageBoxesAsDialogs(false);
    ::testing::internal::CaptureStdout();
    desktop.WhenIdle([&] {
        EXPECT_EQ(desktop.CompareWithGolden(user::HWND{}, kGolden), "");
        // Ended at once: the desktop file beside the test program is not written.
        user::DestroyWindow(user::HWND{UtilGetManagerWindow()});
    });
    manager::ProgramHost host;
    EXPECT_EQ(manager::ManagerMain(host, manager::ProgramInstance(), "ORDERS.JOR"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Order entry: \n");
    fs::current_path(home);
}

// The program's window on a display shows what the desktop holds: the same golden image.
TEST(OrderEntrySample, TheDisplayShowsTheSameScreen) {
    TempDir dir;
    Headless(dir.path());
    Prepare(dir.path());
    VirtualDisplay display(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(display.Started()) << display.Error();
    unsetenv("MEROK_PRESENTER");
    setenv("MEROK_DESKTOP_SIZE", "640x480", 1);
    auto jor = StartJor(dir.path(), "ORDERS.JOR", display.Name());
    unsetenv("MEROK_DESKTOP_SIZE");
    ASSERT_TRUE(jor->Started());
    xcb_connection_t* x = xcb_connect(display.Name().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    std::vector<std::uint8_t> bytes;
    std::ifstream in(kGolden, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto golden = gdi::DecodePng(bytes);
    ASSERT_TRUE(golden);
    // The program's window, once it shows the golden image (it paints as it comes up).
    auto shown = [&] {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        if (!tree) return false;
        bool same = false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !same; ++i) {
            xcb_get_image_reply_t* image = xcb_get_image_reply(
                x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, children[i], 0, 0, kScreenWidth, kScreenHeight, ~0u),
                nullptr);
            if (!image) continue;
            if (xcb_get_image_data_length(image) >= kScreenWidth * kScreenHeight * 4) {
                gdi::Raster raster(kScreenWidth, kScreenHeight);
                const std::uint8_t* data = xcb_get_image_data(image);
                for (int y = 0; y < kScreenHeight; ++y)
                    for (int px = 0; px < kScreenWidth; ++px) {
                        std::uint32_t p;
                        std::memcpy(&p, data + (static_cast<std::size_t>(y) * kScreenWidth + px) * 4, 4);
                        raster.Set(px, y, p & 0xFFFFFF);
                    }
                same = raster == *golden;
            }
            std::free(image);
        }
        std::free(tree);
        return same;
    };
    EXPECT_TRUE(WaitFor(shown)) << jor->Output();
    xcb_disconnect(x);
}

// A second jor on the file hands it to the running one and ends; the first opens it again.
TEST(OrderEntrySample, ASecondJorHandsItsFileToTheFirst) {
    TempDir dir;
    Headless(dir.path());
    Prepare(dir.path());
    auto first = StartJor(dir.path(), "ORDERS.JOR", "");
    auto printed = [&](const std::string& line) {
        return WaitFor([&] { return first->Done() || first->Output().find(line) != std::string::npos; }) &&
               first->Output().find(line) != std::string::npos;
    };
    ASSERT_TRUE(printed("Order entry: \n")) << first->Output();
    auto second = StartJor(dir.path(), "ORDERS.JOR,again", "");
    ASSERT_TRUE(WaitFor([&] { return second->Done(); }));
    EXPECT_EQ(second->ExitStatus(), 0);
    EXPECT_EQ(second->Output(), "");
    EXPECT_TRUE(printed("Order entry: again\n")) << first->Output();
    EXPECT_FALSE(first->Done());
}

}  // namespace
}  // namespace merok::testkit
