/*
 * Drives the manager's message loop with a test window and reads the order of events from g_log.
 * TestProc and IdleWork write to the log, and WhenIdle callbacks supply further messages once a
 * loop has nothing left and waits. Messages go before idle work, a jump to the recovery point lets
 * the loop go on, and WM_QUIT ends it with the posted code. Help on F1 and the separate print loop
 * are checked the same way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/manager_main.h"
#include "manager/program.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"

namespace {

using namespace merok;
using namespace merok::manager;

std::vector<std::string> g_log;
ManagerState* g_state = nullptr;

constexpr user::UINT kThrow = 0x0500, kNote = 0x0501;

user::LRESULT TestProc(user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                       user::LPARAM lParam) {
    if (message == kNote) g_log.push_back("note " + std::to_string(wParam));
    if (message == kMgrHelp) g_log.push_back("help");
    if (message == kThrow) {
        g_log.push_back("throw");
        // Leaves the handler by a jump, so the return below is not reached for this message.
        ThrowToRecovery(g_state->recovery, kRecoveryValue);
    }
    return user::DefWindowProc(hwnd, message, wParam, lParam);
}

class JorLoop : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        user::WNDCLASS wc{};
        wc.style = user::CS_GLOBALCLASS;
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "JorLoopTest";
        user::RegisterClass(&wc);
        window_ = user::CreateWindow("JorLoopTest", "Manager", user::WS_OVERLAPPEDWINDOW, 0, 0,
                                     200, 100, user::HWND{}, user::HMENU{}, 0, nullptr);
        state_.manager = window_;
        state_.recovery = &recovery_;
        g_state = &state_;
    }
    testkit::Desktop desktop_;
    user::HWND window_;
    ManagerState state_;
    RecoveryBuffer recovery_;
};

int g_idle_calls = 0;

// Returns 0 to stay queued and 1 when done. Queued with the counter at 0 it runs twice; queued
// again without a reset it ends on its first run, as call 3 returns 1.
std::int16_t IdleWork(void* data) {
    auto* window = static_cast<user::HWND*>(data);
    ++g_idle_calls;
    g_log.push_back("idle " + std::to_string(g_idle_calls));
    user::SetWindowText(*window, "Busy");
    if (g_idle_calls == 1) return 0;  // more to do: the loop stays idle
    return 1;
}

TEST_F(JorLoop, IdleThenWaitingAThrowResumesIdleAndWmQuitGivesTheCode) {
    g_idle_calls = 0;
    UtilQueueIdleWork(IdleWork, &window_);
    user::PostMessage(window_, kNote, 1, 0);
    // Waiting in GetMessage: a message whose handler jumps to the recovery point.
    desktop_.WhenIdle([&] {
        char caption[32];
        user::GetWindowText(window_, caption, sizeof caption);
        g_log.push_back(std::string("waiting, caption ") + caption);
        UtilQueueIdleWork(IdleWork, &window_);
        user::PostMessage(window_, kThrow, 0, 0);
    });
    // Callbacks are used in the order given: this one serves the second wait, after the throw and
    // idle 3, and ends the loop.
    desktop_.WhenIdle([&] { user::PostQuitMessage(5); });
    EXPECT_EQ(RunMainLoop(state_), 5);
    // The caption reads Manager at the first wait although IdleWork had set Busy, so the loop
    // restored it before waiting.
    EXPECT_EQ(g_log, (std::vector<std::string>{"note 1", "idle 1", "idle 2",
                                               "waiting, caption Manager", "throw", "idle 3"}));
}

TEST_F(JorLoop, QuitWhileIdleWorkRemainsEndsWithoutRestoringTheCaption) {
    g_idle_calls = 0;
    UtilQueueIdleWork(IdleWork, &window_);
    user::SetWindowText(window_, "Manager");
    user::PostMessage(window_, kNote, 2, 0);
    user::PostQuitMessage(9);
    EXPECT_EQ(RunMainLoop(state_), 9);
    EXPECT_EQ(g_log, std::vector<std::string>{"note 2"});
    // Runs the work the quit left queued; it points at this fixture's window_ and must not outlive
    // it.
    while (!UtilIdleStep()) {
    }
}

TEST_F(JorLoop, F1HelpIsPostedOncePerKeyPress) {
    UtilManagerCreated(window_.value);
    user::ShowWindow(window_, user::SW_SHOW);
    user::SetActiveWindow(window_);
    const user::HHOOK hook =
        user::SetWindowsHookEx(user::WH_KEYBOARD, QLKEYFILTERHOOK, 0, 0);
    // Three downs without an up are one press and give one help; the up ends it, and Key makes the
    // second.
    desktop_.KeyDown(0x70);
    desktop_.KeyDown(0x70);  // held: a repeat
    desktop_.KeyDown(0x70);
    desktop_.KeyUp(0x70);
    desktop_.Key(0x70);
    desktop_.Pump();
    user::UnhookWindowsHookEx(hook);
    UtilManagerCreated(0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"help", "help"}));
}

TEST_F(JorLoop, SpecialPrintLoopWaitsAndPassesWmQuitOn) {
    // Without a preview open the loop ends after the first message it delivers.
    desktop_.WhenIdle([&] { user::PostMessage(window_, kNote, 3, 0); });
    QLSPECIALPRINTMESSAGELOOP();
    EXPECT_EQ(g_log, std::vector<std::string>{"note 3"});
    user::PostQuitMessage(4);
    QLSPECIALPRINTMESSAGELOOP();
    user::MSG msg{};
    // The WM_QUIT is still in the queue with its code, so a loop around the print loop can end as
    // well.
    ASSERT_TRUE(user::PeekMessage(&msg, user::HWND{}, 0, 0, user::PM_REMOVE));
    EXPECT_EQ(msg.message, user::WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
}

}  // namespace
