// The desktop on a virtual X display: what it shows, and the keyboard and mouse of the display
// reaching the system's windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/presenter/presenter.h"
#include "platform/presenter/tests/presenter_fixture.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"
#include "testkit/message_log.h"

namespace merok::presenter::testing {
namespace {

using namespace merok::user;
using testkit::MessageLog;

struct DialogRecord {
    std::vector<int> clicked;
    int closes = 0;
};
DialogRecord g_dialog;

BOOL EntryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return kTrue;
        case WM_COMMAND:
            if (HIWORD(static_cast<std::uint64_t>(lParam)) == BN_CLICKED)
                g_dialog.clicked.push_back(static_cast<int>(wParam));
            return kTrue;
        case WM_CLOSE:
            ++g_dialog.closes;
            return kTrue;
        default:
            (void)hwnd;
            return kFalse;
    }
}

// Equal pixels, or where the first difference is.
::testing::AssertionResult SameImage(const gdi::Raster& a, const gdi::Raster& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure() << "sizes " << a.Width() << "x" << a.Height()
                                             << " and " << b.Width() << "x" << b.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y))
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

class ShownDialog : public PresenterTest {
protected:
    void SetUp() override {
        PresenterTest::SetUp();
        if (HasFatalFailure()) return;
        g_dialog = {};
        dialog_ = CreateDialog(TestInstance(), "ENTRY", HWND{}, &EntryProc);
        ASSERT_TRUE(dialog_);
        ShowWindow(dialog_, SW_SHOW);
        Pump();
    }
    std::string EditText() {
        char text[64] = {};
        GetDlgItemText(dialog_, kNameId, text, sizeof text);
        return text;
    }

    HWND dialog_;
};

TEST_F(ShownDialog, ScreenshotEqualsTheHeadlessRenderingWithAndWithoutSharedMemory) {
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "ordinary requests");
        ASSERT_TRUE(AttachWith(shared));
        EXPECT_EQ(UsingSharedMemory(), shared);
        Pump();
        Present();
        gdi::Raster before = Screenshot();
        EXPECT_TRUE(SameImage(before, ComposeScreen()));
        // The dialog's own pixels are the ones the headless desktop renders of it.
        RECT r;
        GetWindowRect(dialog_, &r);
        gdi::Raster own = WindowImage(dialog_);
        gdi::Raster part(r.right - r.left, r.bottom - r.top);
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x) part.Set(x, y, before.At(r.left + x, r.top + y));
        EXPECT_TRUE(SameImage(part, own));
        // A change pushes what it damaged, and the screen follows.
        SetDlgItemText(dialog_, kNameId, shared ? "Changed" : "Again");
        Pump();
        Present();
        gdi::Raster after = Screenshot();
        EXPECT_FALSE(SameImage(after, before));
        EXPECT_TRUE(SameImage(after, ComposeScreen()));
    }
}

TEST_F(ShownDialog, KeysTypedReachTheEditAsTheirCharacters) {
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), kNameId);
    std::string id = std::to_string(WindowId());
    ASSERT_EQ(Run({"xdotool", "windowfocus", "--sync", id}), 0);
    // A plain, a shifted and an accented letter, a shifted digit, and a space.
    ASSERT_EQ(Run({"env", "LC_ALL=C.UTF-8", "xdotool", "type", "--delay", "40", "aB \xC3\xA9!"}),
              0);
    EXPECT_TRUE(PumpUntil([&] { return EditText() == "aB \xE9!"; })) << EditText();
    // The editing keys come as keys: BackSpace takes the last character away.
    ASSERT_EQ(Run({"xdotool", "key", "BackSpace"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return EditText() == "aB \xE9"; })) << EditText();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(ShownDialog, AClickOnAButtonArrivesAsBnClicked) {
    std::vector<std::string> argv = {"xdotool", "mousemove"};
    for (auto& v : Centre(GetDlgItem(dialog_, kPressId))) argv.push_back(v);
    argv.insert(argv.end(), {"click", "1"});
    ASSERT_EQ(Run(argv), 0);
    EXPECT_TRUE(PumpUntil([&] { return !g_dialog.clicked.empty(); }));
    EXPECT_EQ(g_dialog.clicked, std::vector<int>{kPressId});
}

TEST_F(ShownDialog, TheWindowManagersCloseArrivesAsWmClose) {
    SendDeleteWindow();
    EXPECT_TRUE(PumpUntil([&] { return g_dialog.closes == 1; }));
    EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(PresenterTest, TheWheelScrollsTheWindowUnderTheMouseAndCaptureGrabsThePointer) {
    testkit::RegisterLoggingClass("Scrolled");
    HWND w = CreateWindow("Scrolled", "List", WS_OVERLAPPED | WS_VSCROLL | WS_VISIBLE, 10, 10, 200,
                          150, HWND{}, HMENU{}, 1, nullptr);
    ASSERT_TRUE(w);
    Pump();
    MessageLog::Current().Clear();
    std::vector<std::string> argv = {"xdotool", "mousemove"};
    for (auto& v : Centre(w)) argv.push_back(v);
    argv.insert(argv.end(), {"click", "5", "click", "4"});
    ASSERT_EQ(Run(argv), 0);
    std::vector<WPARAM> codes;
    PumpUntil([&] {
        codes.clear();
        for (const auto& m : MessageLog::Current().Entries())
            if (m.message == WM_VSCROLL) codes.push_back(m.wParam);
        return codes.size() >= 8;
    });
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL,
                                          SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));

    // With the capture, moves beyond the desktop's window still come to the captured window.
    SetCapture(w);
    Pump();
    MessageLog::Current().Clear();
    ASSERT_EQ(Run({"xdotool", "mousemove", "900", "700"}), 0);
    bool moved = PumpUntil([&] {
        for (const auto& m : MessageLog::Current().Entries())
            if (m.message == WM_MOUSEMOVE && m.hwnd == w) return true;
        return false;
    });
    EXPECT_TRUE(moved);
    ReleaseCapture();
    DestroyWindow(w);
}

TEST_F(PresenterTest, GetMessageWaitsOnTheDisplayAndTheNextTimer) {
    testkit::RegisterLoggingClass("Waiter");
    HWND w = CreateWindow("Waiter", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND{}, HMENU{}, 1,
                          nullptr);
    Pump();
    // Nothing is there: the timer ends the wait.
    SetTimer(w, 7, 30, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    KillTimer(w, 7);
    // A key from another client ends it.
    std::string id = std::to_string(WindowId());
    ASSERT_EQ(Run({"xdotool", "windowfocus", "--sync", id}), 0);
    testkit::ChildProgram typist({"xdotool", "key", "x"}, display_->Name());
    do {
        ASSERT_TRUE(GetMessage(&msg, HWND{}, 0, 0));
    } while (msg.message != WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('X'));
    while (!typist.Done()) Pump();
    DestroyWindow(w);
}

TEST(PresenterOff, NoDisplayOrTurnedOffLeavesTheSystemHeadless) {
    Options options;
    options.display = ":65000";
    EXPECT_FALSE(Attach(options));
    EXPECT_FALSE(Attached());
    EXPECT_FALSE(AttachIfDisplay(true));
    setenv("MEROK_PRESENTER", "off", 1);
    EXPECT_FALSE(AttachIfDisplay());
    unsetenv("MEROK_PRESENTER");
    EXPECT_EQ(WindowId(), 0u);
}

}  // namespace
}  // namespace merok::presenter::testing
