/*
 * Tests the order of start-up and shutdown in ManagerMain with a host that does no real work.
 * FakeHost writes each call into a log and can be told to fail one of them by its log text. The
 * tests build the expected log from the service and step tables and compare it with the recorded
 * one. They cover a full run, a failure at each service and each step, and command lines that
 * start nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "manager/manager_main.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/message_queue.h"
#include "qrlhost/container.h"
#include "testkit/desktop.h"

namespace {

using namespace merok::manager;

// Records every call; fails the named call.
class FakeHost : public StartupHost {
public:
    std::vector<std::string> log;
    std::string fail;
    int quit_code = 0;
    bool StartService(const char* id) override {
        log.push_back(std::string("start ") + id);
        // The entry just logged is compared whole, so a test names a service failure as "start "
        // plus the service and a step failure by the bare step name.
        return log.back() != fail;
    }
    void StopService(const char* id) override { log.push_back(std::string("stop ") + id); }
    bool Run(StartupStep step, ManagerState&) override {
        log.push_back(StartupStepName(step));
        // The last step ends the loop at once.
        if (step == StartupStep::kPostFile) merok::user::PostQuitMessage(quit_code);
        return log.back() != fail;
    }
    void RefuseFile(std::uint16_t message, const std::string& text) override {
        log.push_back("refuse " + std::to_string(message) + " " + text);
    }
    void Unhook(ManagerState&) override { log.push_back("unhook"); }
};

// With reverse set the first count services come out last to first: a count of 2 gives
// kServices[1], then kServices[0].
std::vector<std::string> Services(const char* verb, int count, bool reverse) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::string(verb) + " " + kServices[reverse ? count - 1 - i : i]);
    return out;
}

class JorStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // FakeHost merely logs the ContainerInit step, so the container library is initialised
        // here for ManagerMain to read the file.
        CONTAINERINIT();
        app_ = (std::filesystem::temp_directory_path() /
                ("jor_startup_" + std::to_string(::getpid()) + ".jor"))
                   .string();
        std::filesystem::copy_file(MEROK_TESTDATA "/container/app.jor", app_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove(app_); }
    merok::testkit::Desktop desktop_;
    std::string app_;
};

TEST_F(JorStartup, StepsRunInOrderAndTheServicesStopInReverse) {
    FakeHost host;
    host.quit_code = 7;
    // The code given to PostQuitMessage comes back as the program's exit code.
    EXPECT_EQ(ManagerMain(host, 1, app_), 7);
    std::vector<std::string> expected = Services("start", 6, false);
    for (int i = 1; i < static_cast<int>(StartupStep::kCount); ++i)  // traps stay on
        expected.push_back(StartupStepName(static_cast<StartupStep>(i)));
    expected.push_back("unhook");
    for (const auto& s : Services("stop", 6, true)) expected.push_back(s);
    EXPECT_EQ(host.log, expected);

    FakeHost off;
    EXPECT_EQ(ManagerMain(off, 1, "-noqnc " + app_), 0);
    // Entries 0 to 5 are the six service starts, so 6 is the first step. The switch adds step 0,
    // TrapsOff, which the run above left out.
    EXPECT_EQ(off.log[6], "TrapsOff");
    EXPECT_EQ(off.log[7], "FloatTrap");
}

TEST_F(JorStartup, AFailedStepStopsWhatStartedInReverse) {
    // Here started counts the services that came up before the failing one. With 2, the log holds
    // three starts, the third failing, and then stops for the second and the first; the failed
    // service is not stopped.
    for (int started = 0; started < 6; ++started) {
        FakeHost host;
        host.fail = std::string("start ") + kServices[started];
        EXPECT_EQ(ManagerMain(host, 1, app_), kExitStartup);
        std::vector<std::string> expected = Services("start", started + 1, false);
        for (const auto& s : Services("stop", started, true)) expected.push_back(s);
        EXPECT_EQ(host.log, expected) << host.fail;
    }
    for (int i = 1; i < static_cast<int>(StartupStep::kCount); ++i) {
        const auto step = static_cast<StartupStep>(i);
        FakeHost host;
        host.fail = StartupStepName(step);
        const int code = ManagerMain(host, 1, app_);
        if (!StartupStepChecked(step)) {
            // The run goes on to the last step, which posts the default quit code 0.
            EXPECT_EQ(code, 0) << host.fail;  // not checked: start-up goes on
            continue;
        }
        EXPECT_EQ(code, kExitStartup) << host.fail;
        std::vector<std::string> expected = Services("start", 6, false);
        // The failing step is in the log itself, and nothing after it but the six stops: neither a
        // later step nor the unhook.
        for (int k = 1; k <= i; ++k) expected.push_back(StartupStepName(static_cast<StartupStep>(k)));
        for (const auto& s : Services("stop", 6, true)) expected.push_back(s);
        EXPECT_EQ(host.log, expected) << host.fail;
    }
}

TEST_F(JorStartup, TheCheckedStepsAreTheRegistrationsAndTheManager) {
    std::vector<std::string> checked;
    for (int i = 0; i < static_cast<int>(StartupStep::kCount); ++i)
        if (StartupStepChecked(static_cast<StartupStep>(i)))
            checked.push_back(StartupStepName(static_cast<StartupStep>(i)));
    EXPECT_EQ(checked, (std::vector<std::string>{"FloatTrap", "DataObjectClass", "ManagerClass",
                                                 "ApplRegister", "AuthRegister", "ScreenRegister",
                                                 "ContainerInit", "ManagerWindow"}));
}

TEST_F(JorStartup, WithoutAFileOrWithABadOneNothingStarts) {
    FakeHost none;
    EXPECT_EQ(ManagerMain(none, 1, "-noqnc"), 0);
    EXPECT_TRUE(none.log.empty());
    FakeHost lib;
    // This switch ends the run with 0 and an empty log even though the file exists.
    EXPECT_EQ(ManagerMain(lib, 1, "-lib " + app_), 0);
    EXPECT_TRUE(lib.log.empty());
    FakeHost missing;
    EXPECT_EQ(ManagerMain(missing, 1, "-q /nowhere/app extra"), kExitRefused);
    // Everything after the switch counts as the file name, spaces included, so the refusal shows
    // "/nowhere/app extra". No service was started by then.
    EXPECT_EQ(missing.log, std::vector<std::string>{"refuse 111 /nowhere/app extra"});
}

}  // namespace
