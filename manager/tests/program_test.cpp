/*
 * Runs the whole program in the test process, from its command line to its exit code, with the
 * real start-up steps on a headless desktop. ManagerMain blocks in its message loop, so the checks
 * on the globals sit in an idle callback queued before the call. That callback ends by destroying
 * the manager window, which lets the loop finish and ManagerMain return. A second test looks up
 * the program's exported callbacks by ordinal.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "manager/desktop_file.h"
#include "manager/program.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlapi/qrlapi.h"
#include "qrlhost/container.h"
#include "testkit/desktop.h"

namespace {

using namespace merok;
using namespace merok::manager;

// The program's host, telling which step failed.
class TellingHost : public ProgramHost {
public:
    bool StartService(const char* id) override {
        const bool ok = ProgramHost::StartService(id);
        if (!ok) ADD_FAILURE() << "service " << id;
        return ok;
    }
    bool Run(StartupStep step, ManagerState& state) override {
        const bool ok = ProgramHost::Run(step, state);
        // A step that start-up does not check may fail without ending the run, so its failure is
        // not reported here either.
        if (!ok && StartupStepChecked(step)) ADD_FAILURE() << StartupStepName(step);
        return ok;
    }
};

// The program's own start-up over the real libraries, on the headless desktop.
TEST(JorProgram, StartsEveryLibraryPublishesTheGlobalsAndEndsWithTheManager) {
    testkit::Desktop desktop;
    desktop.ShowMessageBoxesAsDialogs(false);
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("jor_program_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    const std::string app = (dir / "app.jor").string();
    std::filesystem::copy_file(MEROK_TESTDATA "/container/app.jor", app);

    SetDesktopFileDirectory(dir.string());  // the manager that closes itself writes it

    ApplicationGlobals* g = UtilGetAppGlobals();
    // Declared outside the callback because the handle is needed again after ManagerMain returns,
    // to see that the window is gone.
    user::HWND manager;
    desktop.WhenIdle([&] {
        manager = user::HWND{UtilGetManagerWindow()};
        ASSERT_TRUE(user::IsWindow(manager));
        EXPECT_FALSE(user::IsWindowVisible(manager));  // no desktop file kept it maximised
        EXPECT_NE(g->recovery_buffer, nullptr);
        EXPECT_NE(g->manager_accelerators, 0u);
        EXPECT_NE(g->designer_accelerators, 0u);
        EXPECT_NE(g->editor_accelerators, 0u);
        EXPECT_NE(g->dbedit_accelerators, 0u);
        for (int i = 0; i < kCursorCount; ++i) EXPECT_NE(g->cursors[i], 0u) << "cursor " << i;
        EXPECT_EQ(g->cursors[kCursorLinkFirst], g->cursors[kCursorLinkFirst + 5]);  // loaded twice
        EXPECT_NE(g->language_handle, 0u);
        EXPECT_NE(g->designer_list, nullptr);
        EXPECT_NE(g->font_list, nullptr);
        EXPECT_NE(g->work_directory, nullptr);
        EXPECT_NE(APIGETQUERYHANDLE(), 0u);
        EXPECT_TRUE(UtilIsStartupDone());
        user::DestroyWindow(manager);  // the manager's end posts WM_QUIT(0)
    });
    TellingHost host;
    // The 0 is the code carried by the WM_QUIT that the manager's destruction posts.
    EXPECT_EQ(ManagerMain(host, ProgramInstance(), "-noqnc " + app), 0);
    EXPECT_FALSE(user::IsWindow(manager));
    std::filesystem::remove_all(dir);
    // The directory setting is global to the process and would otherwise still name the removed
    // directory.
    SetDesktopFileDirectory({});
}

}  // namespace

namespace {

TEST(JorProgram, CallbacksAreExportedByOrdinal) {
    const auto instance = merok::manager::ProgramInstance();
    using merok::kernel::GetProcAddress;
    using merok::kernel::Ordinal;
    // Callers that import by number depend on these exact pairs, so renumbering an export breaks
    // them even when its name stays the same.
    EXPECT_EQ(GetProcAddress(instance, Ordinal(13)), reinterpret_cast<void*>(&QLKEYFILTERHOOK));
    EXPECT_EQ(GetProcAddress(instance, Ordinal(17)),
              reinterpret_cast<void*>(&QLSPECIALPRINTMESSAGELOOP));
    EXPECT_EQ(GetProcAddress(instance, Ordinal(10)), reinterpret_cast<void*>(&QLMANAGERWNDPROC));
}

}  // namespace
