/*
 * Exercises the hand-over of a file from a later manager instance to the one already running, over
 * a socket in the user's runtime directory. The fixture points XDG_RUNTIME_DIR at a private
 * temporary directory and gives a test window the manager record. A test claims the channel in
 * this process, forks a child that sends a path, and serves requests until the child exits with
 * the answer as its exit code. An accepted path is posted to the window and reaches ManagerProc
 * when the desktop is pumped, so g_posted is read after Pump.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "manager/instance.h"
#include "manager/program.h"
#include "platform/outside/qrllang/lang_heap.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/container.h"
#include "qrlhost/heap.h"
#include "testkit/desktop.h"

namespace {

using namespace merok;
using namespace merok::manager;

TEST(JorInstanceRequest, DecodesOnlyWholeRequests) {
    const auto bytes = EncodeInstanceRequest({"/apps/sales.jor,first text"});
    const auto back = DecodeInstanceRequest(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, "/apps/sales.jor,first text");
    ASSERT_TRUE(DecodeInstanceRequest(EncodeInstanceRequest({""})));

    // Each case changes a fresh copy of the good request, so a refusal comes from that one change.
    auto with = [&](auto change) {
        std::vector<std::uint8_t> b = bytes;
        change(b);
        return DecodeInstanceRequest(b).has_value();
    };
    EXPECT_FALSE(with([](auto& b) { b[0] = 2; }));          // version
    EXPECT_FALSE(with([](auto& b) { b[1] = 9; }));          // kind
    EXPECT_FALSE(with([](auto& b) { b.pop_back(); }));      // cut short
    EXPECT_FALSE(with([](auto& b) { b.push_back('x'); }));  // trailing bytes
    EXPECT_FALSE(with([](auto& b) { b[6] = 0; }));          // a NUL in the path
    EXPECT_FALSE(with([](auto& b) {
        b[2] = 0xFF;
        b[3] = 0xFF;
    }));  // longer than any path
    EXPECT_FALSE(DecodeInstanceRequest({}));
}

std::vector<std::string> g_posted;
bool g_in_heap = false;

user::LRESULT ManagerProc(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                          user::LPARAM lParam) {
    if (message == kMgrRunFile) {
        char* text = reinterpret_cast<char*>(lParam);
        g_posted.push_back(text);
        // The block size has to be asked before the text is freed. A block larger than the text
        // length has room for its closing NUL.
        g_in_heap = LangHeapBlockSize(text) > std::string(text).size();
        UtilStringFree(&text);
        return 0;
    }
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

class JorInstance : public ::testing::Test {
protected:
    void SetUp() override {
        g_posted.clear();
        CONTAINERINIT();
        // The process id keeps test programs running side by side out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("jor_instance_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ::chmod(dir_.c_str(), 0700);
        // Saved for TearDown, where an empty value is handled like an unset one.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        app_ = (dir_ / "app.jor").string();
        std::filesystem::copy_file(MEROK_TESTDATA "/container/app.jor", app_);

        user::WNDCLASS wc{};
        wc.style = user::CS_GLOBALCLASS;
        wc.lpfnWndProc = ManagerProc;
        wc.lpszClassName = "JorInstanceTest";
        user::RegisterClass(&wc);
        manager_ = user::CreateWindow("JorInstanceTest", "Manager", user::WS_OVERLAPPEDWINDOW, 0,
                                      0, 200, 100, user::HWND{}, user::HMENU{}, 0, nullptr);
        QLCREATEHEAP(0, &record_.heap);
        // Stores a bare pointer, so the property has to go before record_ does; TearDown also
        // removes it before destroying the heap.
        user::SetProp(manager_, kManagerRecordProperty, reinterpret_cast<std::uintptr_t>(&record_));
    }
    void TearDown() override {
        user::RemoveProp(manager_, kManagerRecordProperty);
        QLDESTROYHEAP(record_.heap);
        if (old_runtime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }

    // A later instance in a process of its own; answers what it was told.
    pid_t Later(const std::string& path) {
        const pid_t pid = ::fork();
        // _exit ends the child without running the test program's exit handlers or flushing its
        // copied output buffers. The answer travels as the exit status, of which the parent sees
        // the low eight bits.
        if (pid == 0) _exit(static_cast<int>(InstanceChannel::Send({path})));
        return pid;
    }
    // Serves until the later instance has its answer.
    int ServeUntilDone(InstanceChannel& first, pid_t pid) {
        // At most 500 rounds with a 10 ms pause, about five seconds. After that the child is
        // killed and reaped, and -1 is returned, which no exit status from 0 to 255 can equal.
        for (int i = 0; i < 500; ++i) {
            first.ServePending(manager_);
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) return WEXITSTATUS(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }

    testkit::Desktop desktop_;
    std::filesystem::path dir_;
    std::string old_runtime_;
    std::string app_;
    user::HWND manager_;
    ManagerRecord record_;
};

TEST_F(JorInstance, SocketIsTheUsersAlone) {
    InstanceChannel first;
    ASSERT_TRUE(first.Claim());
    ASSERT_TRUE(first.listening());
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "jor-instance.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    InstanceChannel second;
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.listening());
}

TEST_F(JorInstance, ARuntimeDirectoryOthersMayEnterIsNotUsed) {
    ::chmod(dir_.c_str(), 0755);
    // Mode 0755 lets other users enter, so another directory is chosen; with 0700 the same path is
    // accepted again.
    EXPECT_NE(InstanceDirectory(), dir_);
    ::chmod(dir_.c_str(), 0700);
    EXPECT_EQ(InstanceDirectory(), dir_);
}

TEST_F(JorInstance, TwoStartedAtOnceMakeExactlyOneFirst) {
    // Used only for its end of file: nothing is written. Each read blocks until the last write end
    // is closed, so each child must close its inherited copy, or the children would wait for good.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            char c;
            ::close(go[1]);
            (void)::read(go[0], &c, 1);  // all start together
            InstanceChannel channel;
            const bool first = channel.Claim();
            // Holds the claim while the slower children try theirs; a first instance that left at
            // once could be followed by another.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            _exit(first ? 1 : 0);
        }
        pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // releases them all at once
    int firsts = 0;
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child exits with 1 when it was first, so the sum counts the winners.
        firsts += WEXITSTATUS(status);
    }
    EXPECT_EQ(firsts, 1);
}

TEST_F(JorInstance, ALaterInstanceHandsItsFileToTheFirst) {
    InstanceChannel first;
    ASSERT_TRUE(first.Claim());
    const std::string argument = app_ + ",some text";
    EXPECT_EQ(ServeUntilDone(first, Later(argument)), static_cast<int>(InstanceAnswer::kPosted));
    desktop_.Pump();
    EXPECT_EQ(g_posted, std::vector<std::string>{argument});  // once
    EXPECT_TRUE(g_in_heap);
}

TEST_F(JorInstance, ThePathIsCheckedAgainInTheFirst) {
    InstanceChannel first;
    ASSERT_TRUE(first.Claim());
    std::filesystem::copy_file(MEROK_TESTDATA "/container/app.jor", dir_ / "copy.jor");
    // A file that does not exist, a relative name and a file that is no container.
    for (const std::string& path :
         {(dir_ / "missing.jor").string(), std::string("app.jor"), std::string("/etc/passwd")})
        EXPECT_EQ(ServeUntilDone(first, Later(path)), static_cast<int>(InstanceAnswer::kRefused))
            << path;
    // Nothing to run: answered, nothing posted.
    EXPECT_EQ(ServeUntilDone(first, Later("")), static_cast<int>(InstanceAnswer::kPosted));
    desktop_.Pump();
    EXPECT_TRUE(g_posted.empty());
}

TEST_F(JorInstance, ADisabledManagerBringsItsPopupForward) {
    InstanceChannel first;
    ASSERT_TRUE(first.Claim());
    // Owned by manager_ and visible, so it stands for the dialog that disabled the manager.
    const user::HWND popup =
        user::CreateWindow("JorInstanceTest", "Dialog", user::WS_POPUP | user::WS_VISIBLE, 10, 10,
                           50, 50, manager_, user::HMENU{}, 0, nullptr);
    EXPECT_FALSE(FindEnabledPopup(manager_));  // the manager is enabled
    user::EnableWindow(manager_, 0);
    EXPECT_EQ(FindEnabledPopup(manager_), popup);
    EXPECT_EQ(ServeUntilDone(first, Later(app_)),
              static_cast<int>(InstanceAnswer::kBroughtForward));
    desktop_.Pump();
    EXPECT_TRUE(g_posted.empty());
    user::EnableWindow(manager_, 1);
    user::DestroyWindow(popup);
}

}  // namespace
