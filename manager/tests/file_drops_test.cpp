// Files dropped on the manager window from another program: application files added and
// selected, or run while the manager is iconic; other files reported; windows that do not take
// files get none.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager/application_link.h"
#include "manager/tests/application_files.h"
#include "manager/tests/manager_window_fixture.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/drop.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"

namespace {

using namespace merok;
using namespace merok::manager;

// What the replaced open was asked for, as file name and mode. It is global because that function
// captures nothing and so cannot reach the fixture.
std::vector<std::string> g_opened;

// A manager window with three real application files and one text file to drop on it. The link to
// the applications is shared by the whole program, so it is replaced for each test and put back
// afterwards.
class ManagerDrops : public ManagerWindow {
protected:
    void SetUp() override {
        ManagerWindow::SetUp();
        CONTAINERINIT();
        desktop_.ShowMessageBoxesAsDialogs(false);
        // The real link is copied and just open is replaced, so titles and the check of a file
        // still go through the real code.
        ApplicationLink link = RealApplicationLink();
        link.open = [](void*, const char* path, std::uint16_t mode, const char*) -> ApplicationRecord* {
            g_opened.push_back(std::filesystem::path(path).filename().string() + " " + std::to_string(mode));
            // Null tells the manager that nothing was opened, so no application window appears
            // during the test.
            return nullptr;
        };
        Applications() = link;
        g_opened.clear();
        dir_ = std::filesystem::temp_directory_path() / ("jor_drops_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        for (const char* name : {"a.jor", "b.jor", "c.jor"}) WriteApplicationFile(In(name), name, {"Main"});
        std::ofstream(In("notes.txt")) << "not an application";
    }
    void TearDown() override {
        // The window goes first, while the replaced link is still in place; the real link and the
        // files follow.
        ManagerWindow::TearDown();
        Applications() = RealApplicationLink();
        std::filesystem::remove_all(dir_);
    }
    std::string In(const std::string& name) const { return (dir_ / name).string(); }
    // Drops on the middle of the client area, converted to screen coordinates as DropFiles
    // expects. Returns the window that took the files, null when none did.
    user::HWND Drop(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& n : names) paths.push_back(In(n));
        user::RECT client;
        user::GetClientRect(window_, &client);
        user::POINT p{client.right / 2, client.bottom / 2};
        user::ClientToScreen(window_, &p);
        return desktop_.DropFiles(p, paths);
    }
    std::vector<std::string> Icons() const {
        std::vector<std::string> names;
        for (const DesktopIcon* icon : record_->icons)
            names.push_back(std::filesystem::path(icon->path).filename().string());
        return names;
    }
    std::string Selected() const {
        return record_->selected ? std::filesystem::path(record_->selected->path).filename().string() : "";
    }
    std::filesystem::path dir_;
};

using Names = std::vector<std::string>;

TEST_F(ManagerDrops, ApplicationFilesAreAddedOnceAndSelectedOthersAreReported) {
    EXPECT_EQ(Drop({"a.jor"}), window_);
    EXPECT_EQ(Icons(), Names{"a.jor"});
    EXPECT_EQ(Selected(), "a.jor");
    EXPECT_EQ(record_->icons[0]->title, "a.jor");  // read from the application

    // The files are handled in the given order and each application is selected in turn, so the
    // last one, c.jor, stays selected. The text file in between gets its message and does not stop
    // the rest.
    EXPECT_EQ(Drop({"b.jor", "notes.txt", "a.jor", "c.jor"}), window_);
    EXPECT_EQ(Icons(), (Names{"a.jor", "b.jor", "c.jor"}));  // a was there: only selected on the way
    EXPECT_EQ(Selected(), "c.jor");
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_EQ(desktop_.MessageBoxesShown()[0],
              "Dravi Jor: " + In("notes.txt") + " does not exist or is not a valid Merok Dravi Jor file.");

    Drop({"b.jor"});
    // A file already on the desktop gets no second icon, just the selection.
    EXPECT_EQ(Icons().size(), 3u);
    EXPECT_EQ(Selected(), "b.jor");
    // A manager that is not iconic adds files without running them.
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(kernel::LiveHandleCount(kernel::HandleKind::kDrop), 0u);  // each drop finished
}

TEST_F(ManagerDrops, AnIconicManagerRunsWhatIsDropped) {
    user::ShowWindow(window_, user::SW_MINIMIZE);
    desktop_.Pump();
    user::RECT frame;
    // The drop goes to the middle of the whole window, since Drop aims at the client area, which a
    // minimized window does not offer.
    user::GetWindowRect(window_, &frame);
    std::vector<std::string> paths{In("a.jor"), In("notes.txt"), In("b.jor")};
    EXPECT_EQ(desktop_.DropFiles(user::POINT{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2}, paths),
              window_);
    // Both applications are opened in mode 1 and in the order dropped; the text file between them
    // never reaches open.
    EXPECT_EQ(g_opened, (Names{"a.jor 1", "b.jor 1"}));
    // Running a dropped file does not put it on the desktop.
    EXPECT_TRUE(record_->icons.empty());
}

TEST_F(ManagerDrops, AWindowThatTakesNoFilesGetsNone) {
    // A window of the desktop that never accepted files, and the manager once it no longer does.
    const user::HWND other = user::CreateWindow("STATIC", "other", user::WS_POPUP | user::WS_VISIBLE, 400, 300,
                                                100, 100, user::HWND{}, user::HMENU{}, ProgramInstance(), nullptr);
    // The point is the middle of the window above, which spans 400 to 500 across and 300 to 400
    // down.
    EXPECT_FALSE(desktop_.DropFiles(user::POINT{450, 350}, {In("a.jor")}));
    user::DragAcceptFiles(window_, kernel::kFalse);
    EXPECT_FALSE(Drop({"a.jor"}));
    // Neither refused drop may reach the manager by another way, so it has no icon and nothing was
    // opened.
    EXPECT_TRUE(record_->icons.empty());
    EXPECT_TRUE(g_opened.empty());
    user::DestroyWindow(other);
}

}  // namespace
