// Timers on the stepped clock, and the hooks of the modal loops and of every task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/task.h"
#include "platform/user/dispatch.h"
#include "platform/user/hooks.h"
#include "platform/user/messages.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

using testkit::MessageLog;
using Lines = std::vector<std::string>;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Logged"), 0);
        w_ = CreateWindow("Logged", "w", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, 1, nullptr);
        log().Name(w_, "w");
        log().Clear();
    }
    // Counts the WM_TIMER entries since the last call, as it empties the log each time.
    int Timers() {
        int n = 0;
        for (const auto& m : log().Entries()) n += m.message == WM_TIMER;
        log().Clear();
        return n;
    }
    MessageLog& log() { return MessageLog::Current(); }
    testkit::Desktop desktop_;
    HWND w_;
};

TEST_F(TimerTest, StepsOfTheClock) {
    EXPECT_EQ(SetTimer(w_, 5, 100, nullptr), 5u);
    struct Step {
        DWORD advance;
        int timers;
    };
    // On the clock: nothing at 99, a message at 100, nothing at 150. The step to 500 passes the
    // due times 200, 300, 400 and 500 but brings one message. Then nothing at 599 and one at 600.
    const Step steps[] = {
        {99, 0}, {1, 1}, {50, 0}, {350, 1},  // a timer overdue many times comes once
        {99, 0},                             // the next period started when the message was taken
        {1, 1},
    };
    for (const Step& s : steps) {
        desktop_.Advance(s.advance);
        desktop_.Pump();
        EXPECT_EQ(Timers(), s.timers) << desktop_.Now();
    }
    // Setting the id again restarts it.
    desktop_.Advance(90);
    // Set again at 690, the timer is due at 790. At 710 nothing has come, though the old period
    // would have ended at 700.
    SetTimer(w_, 5, 100, nullptr);
    desktop_.Advance(20);
    desktop_.Pump();
    EXPECT_EQ(Timers(), 0);
    EXPECT_TRUE(KillTimer(w_, 5));
    EXPECT_FALSE(KillTimer(w_, 5));
    desktop_.Advance(1000);
    desktop_.Pump();
    EXPECT_EQ(Timers(), 0);
}

TEST_F(TimerTest, TimerMessagesComeAfterPostedOnes) {
    SetTimer(w_, 1, 10, nullptr);
    // The timer is already due when the message is posted, yet the posted one is taken first.
    desktop_.Advance(10);
    PostMessage(w_, WM_USER, 0, 0);
    desktop_.Pump();
    EXPECT_EQ(log().Take(), (Lines{"w WM_USER", "w WM_TIMER"}));
}

// A timer procedure is a plain function with no data of its own, so the ids it sees go through
// this global.
std::vector<UINT> g_fired;

void OnTimer(HWND hwnd, UINT message, UINT id, DWORD) {
    EXPECT_EQ(message, WM_TIMER);
    EXPECT_FALSE(hwnd);
    g_fired.push_back(id);
}

TEST_F(TimerTest, TimerProceduresAndDestroyedWindows) {
    g_fired.clear();
    // Without a window the id passed in is not used: the call picks a nonzero one, different for
    // each timer, and KillTimer needs that returned value.
    UINT a = SetTimer(HWND{}, 0, 30, &OnTimer);
    UINT b = SetTimer(HWND{}, 0, 50, &OnTimer);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(SetTimer(HWND{}, 0, 30, nullptr), 0u);  // neither window nor procedure
    desktop_.Advance(50);
    desktop_.Pump();
    EXPECT_EQ(g_fired, (std::vector<UINT>{a, b}));
    KillTimer(HWND{}, a);
    KillTimer(HWND{}, b);

    SetTimer(w_, 9, 10, nullptr);
    // The timer goes with its window. It would have been due at 10, so Pump() finding nothing
    // after 100 shows that it is gone.
    DestroyWindow(w_);
    desktop_.Advance(100);
    EXPECT_EQ(desktop_.Pump(), 0);
}

HHOOK g_filter_hook = 0;
std::vector<int> g_filter_codes;

// A nonzero answer stops the message here and makes CallMsgFilter return true; otherwise the
// answer is left to the next hook in the chain.
LRESULT Filter(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    g_filter_codes.push_back(code);
    if (msg->message == WM_USER + 1) return 1;
    return CallNextHookEx(g_filter_hook, code, wParam, lParam);
}

TEST(Hooks, MessageFilterSeesTheLoopsMessages) {
    testkit::Desktop desktop;
    g_filter_codes.clear();
    g_filter_hook = SetWindowsHookEx(WH_MSGFILTER, &Filter, 1, kernel::GetCurrentTask());
    ASSERT_TRUE(g_filter_hook);
    MSG msg;
    msg.message = WM_USER + 1;
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    msg.message = WM_USER + 2;
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_MENU));
    EXPECT_EQ(g_filter_codes, (std::vector<int>{MSGF_DIALOGBOX, MSGF_MENU}));
    {
        // Another task's loop does not see this task's hook.
        kernel::TaskContext other(55);
        // The same message was stopped by the hook above, so false here means the hook was not
        // called. The unchanged count of codes below confirms it.
        msg.message = WM_USER + 1;
        EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    }
    EXPECT_EQ(g_filter_codes.size(), 2u);
    EXPECT_TRUE(UnhookWindowsHookEx(g_filter_hook));
    // An unknown kind of hook and a missing procedure are both refused.
    EXPECT_FALSE(SetWindowsHookEx(99, &Filter, 1, 0));
    EXPECT_FALSE(SetWindowsHookEx(WH_CBT, nullptr, 1, 0));
}

std::vector<std::string> g_chain;
HHOOK g_first = 0, g_second = 0;

TEST(Hooks, ChainsRunNewestFirstAndCallOnByChoice) {
    testkit::Desktop desktop;
    g_chain.clear();
    // The procedures are lambdas without captures, as a hook must be a plain function. Each reads
    // its own handle from a global, because CallNextHookEx finds the next older hook from the
    // handle it is given.
    g_first = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            g_chain.push_back("first");
            return CallNextHookEx(g_first, code, w, l);
        },
        1, 0);
    g_second = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            g_chain.push_back("second");
            return CallNextHookEx(g_second, code, w, l);
        },
        1, 0);
    MSG msg;
    CallMsgFilter(&msg, MSGF_DIALOGBOX);
    EXPECT_EQ(g_chain, (std::vector<std::string>{"second", "first"}));
    // Taking out the newer hook leaves the older one in place and still called.
    UnhookWindowsHookEx(g_second);
    g_chain.clear();
    CallMsgFilter(&msg, MSGF_DIALOGBOX);
    EXPECT_EQ(g_chain, (std::vector<std::string>{"first"}));
    UnhookWindowsHookEx(g_first);
}

}  // namespace
}  // namespace merok::user
