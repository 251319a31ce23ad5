// The queue and dispatch: posted and sent order, filters, WM_QUIT, re-entrant sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/task.h"
#include "platform/user/dispatch.h"
#include "platform/user/hooks.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

using testkit::MessageLog;
using Lines = std::vector<std::string>;

// Gives each test two logging popup windows, a_ and b_, owned by the task that runs the test.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Logged"), 0);
        a_ = Make("a");
        b_ = Make("b");
        // Creating the windows logs messages too; dropping them here lets the tests compare the
        // whole log.
        log().Clear();
    }
    HWND Make(const char* name) {
        HWND h = CreateWindow("Logged", name, WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, 1, nullptr);
        // A window can be named only once its handle exists, so what it receives during creation
        // comes before the name.
        log().Name(h, name);
        return h;
    }
    MessageLog& log() { return MessageLog::Current(); }
    testkit::Desktop desktop_;
    HWND a_, b_;
};

TEST_F(QueueTest, SentMessagesRunAtOncePostedOnesWhenTaken) {
    PostMessage(a_, WM_USER + 1, 0, 0);
    SendMessage(a_, WM_USER + 2, 0, 0);
    PostMessage(b_, WM_USER + 3, 0, 0);
    PostMessage(a_, WM_USER + 4, 0, 0);
    // Nothing has been pumped yet, so only the sent message has reached a window procedure.
    EXPECT_EQ(log().Take(), (Lines{"a WM_USER+2"}));
    desktop_.Pump();
    EXPECT_EQ(log().Take(), (Lines{"a WM_USER+1", "b WM_USER+3", "a WM_USER+4"}));
}

TEST_F(QueueTest, PeekMessageFilters) {
    PostMessage(a_, WM_USER + 1, 1, 0);
    PostMessage(b_, WM_USER + 2, 2, 0);
    PostMessage(a_, WM_USER + 3, 3, 0);
    PostMessage(HWND{}, WM_USER + 4, 4, 0);
    struct Case {
        HWND filter;
        UINT first, last;
        UINT remove;
        UINT expected;  // 0: none
    };
    // The cases share one queue and depend on their order. After messages 1 and 3 are removed, 2
    // and 4 are left for the last rows. A range of 0 to 0 lets every message number through.
    const Case cases[] = {
        {b_, 0, 0, PM_NOREMOVE, WM_USER + 2},                          // a window's messages only
        {HWND{}, WM_USER + 3, WM_USER + 4, PM_NOREMOVE, WM_USER + 3},  // a range
        {a_, WM_USER + 2, WM_USER + 2, PM_NOREMOVE, 0},
        {HWND{}, 0, 0, PM_NOREMOVE, WM_USER + 1},  // not removed: still first
        {HWND{}, 0, 0, PM_REMOVE, WM_USER + 1},
        {a_, 0, 0, PM_REMOVE, WM_USER + 3},  // taken past b's message
        {a_, 0, 0, PM_REMOVE, 0},            // a window filter skips windowless ones
        {HWND{}, 0, 0, PM_REMOVE, WM_USER + 2},
        {HWND{}, 0, 0, PM_REMOVE, WM_USER + 4},
        {HWND{}, 0, 0, PM_REMOVE, 0},
    };
    for (const Case& c : cases) {
        MSG msg;
        BOOL got = PeekMessage(&msg, c.filter, c.first, c.last, c.remove);
        EXPECT_EQ(got ? msg.message : 0u, c.expected) << c.expected;
    }
}

TEST_F(QueueTest, QuitComesAfterPostedMessages) {
    // The quit request is made first but held back until the posted message has been taken.
    PostQuitMessage(3);
    PostMessage(a_, WM_USER + 1, 0, 0);
    MSG msg;
    EXPECT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // GetMessage returns false for WM_QUIT but still fills in msg, with the exit code in wParam.
    EXPECT_FALSE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // WM_QUIT is delivered once; taking it clears the request.
    EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetMessage(&msg, HWND{0x7777}, 0, 0), -1);  // a stale window filter
}

TEST_F(QueueTest, SendMessageIsReentrant) {
    log().SetHandler([this](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // Each level sends to the other window with w one higher. At w = 3 the handler declines
        // and the default result 0 comes back, so the three levels above add up to 30.
        if (m == WM_USER + 1 && w < 3) {
            LRESULT inner = SendMessage(h == a_ ? b_ : a_, WM_USER + 1, w + 1, 0);
            return inner + 10;
        }
        return std::nullopt;
    });
    EXPECT_EQ(SendMessage(a_, WM_USER + 1, 0, 0), 30);
    EXPECT_EQ(log().Take(), (Lines{"a WM_USER+1", "b WM_USER+1", "a WM_USER+1", "b WM_USER+1"}));
}

TEST_F(QueueTest, DestroyingAWindowInsideItsOwnMessageIsSafe) {
    log().SetHandler([](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) {
            // WM_DESTROY and WM_NCDESTROY are handled inside this call, before the handler
            // returns. The 5 must still reach the sender although the window is gone by then.
            DestroyWindow(h);
            return 5;
        }
        return std::nullopt;
    });
    PostMessage(a_, WM_USER + 2, 0, 0);
    EXPECT_EQ(SendMessage(a_, WM_USER + 1, 0, 0), 5);
    EXPECT_FALSE(IsWindow(a_));
    desktop_.Pump();  // the posted message went with the window
    EXPECT_EQ(log().Take(), (Lines{"a WM_USER+1", "a WM_DESTROY", "a WM_NCDESTROY"}));
}

TEST_F(QueueTest, InSendMessageWhenSentFromAnotherTask) {
    // Starts as neither kFalse nor kTrue, so the first check also proves that the handler ran.
    static BOOL seen = -1;
    log().SetHandler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) seen = InSendMessage();
        return std::nullopt;
    });
    SendMessage(a_, WM_USER + 1, 0, 0);
    EXPECT_EQ(seen, kFalse);
    {
        // Makes task 77 the current one until the end of the block. The windows still belong to
        // the fixture's task, so this send crosses tasks.
        kernel::TaskContext other(77);
        SendMessage(a_, WM_USER + 1, 0, 0);
        EXPECT_EQ(seen, kTrue);
        // Posted messages go to the window's own task.
        PostMessage(a_, WM_USER + 2, 0, 0);
        MSG msg;
        // Task 77's own queue is empty; the message turns up below, once the first task is current
        // again.
        EXPECT_FALSE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    }
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2);
}

TEST_F(QueueTest, MessageTimeAndPosition) {
    // The time is stamped when a message is posted, not when it is taken. The clock starts at
    // 1000, so 250 more gives 1250, and the later 100 does not count.
    desktop_.Advance(250);
    PostMessage(a_, WM_USER, 0, 0);
    desktop_.Advance(100);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.time, 1250u);
    EXPECT_EQ(GetMessageTime(), 1250);
    EXPECT_EQ(GetMessagePos(), 0u);
}

TEST_F(QueueTest, GetMessageHookSeesAndChangesMessages) {
    // Static because the hook procedure is a plain function pointer: its lambda can capture
    // nothing, yet needs the handle to call the next hook.
    static HHOOK hook = 0;
    hook = SetWindowsHookEx(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* msg = reinterpret_cast<MSG*>(lParam);
            // lParam points to the very message GetMessage is about to return, so the change from
            // 1 to 99 reaches the caller.
            if (msg->message == WM_USER + 1) msg->wParam = 99;
            return CallNextHookEx(hook, code, wParam, lParam);
        },
        1, 0);
    PostMessage(a_, WM_USER + 1, 1, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.wParam, 99u);
    // The hook would otherwise stay installed after this test.
    UnhookWindowsHookEx(hook);
}

TEST_F(QueueTest, WaitingLoopRunsScriptedStepsAndStopsWhenNoneIsLeft) {
    // The queue is empty when GetMessage starts to wait, so the wait runs this step, and the
    // message it posts ends the wait.
    desktop_.WhenIdle([this] { PostMessage(b_, WM_USER + 5, 0, 0); });
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 5);
    // With no step left, waiting on would hang the test, so the desktop throws instead.
    EXPECT_THROW(GetMessage(&msg, HWND{}, 0, 0), testkit::DesktopIdle);
}

}  // namespace
}  // namespace merok::user
