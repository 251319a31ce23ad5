// Captions as a person sees them: the active window's caption against the others', and the
// control-menu box and the minimise and maximise buttons, raised, pressed while held, and the
// restore button of a maximised window.
#include <gtest/gtest.h>

#include <string>

#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/message_box_dialog.h"
#include "platform/user/sys_colors.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Framed"), 0);
        first_ = Make("First", 10, 10);
        desktop_.Pump();
    }
    void TearDown() override { testkit::MessageLog::Current().SetHandler(nullptr); }
    HWND Make(const char* title, int x, int y) {
        HWND h = CreateWindow("Framed", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 150, 60,
                              HWND{}, HMENU{}, 1, nullptr);
        desktop_.Pump();
        return h;
    }
    // The caption's colour at a point of its bar clear of the boxes and the title.
    static gdi::Pixel CaptionPixel(HWND hwnd) {
        int x = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXSIZE) + 3;
        int y = GetSystemMetrics(SM_CYFRAME) + 3;
        return WindowImage(hwnd).At(x, y);
    }
    static gdi::Pixel Colour(int index) { return gdi::PixelFromColor(GetSysColor(index)); }
    // The middle of a caption box: the control-menu box (0) or the n-th button from the right.
    static POINT Box(HWND hwnd, int from_right) {
        RECT r;
        GetWindowRect(hwnd, &r);
        int size = GetSystemMetrics(SM_CXSIZE), y = r.top + GetSystemMetrics(SM_CYFRAME) + 8;
        if (from_right == 0) return POINT{r.left + GetSystemMetrics(SM_CXFRAME) + size / 2, y};
        return POINT{r.right - GetSystemMetrics(SM_CXFRAME) - size * from_right + size / 2, y};
    }
    std::string Golden(HWND hwnd, const char* name) {
        return desktop_.CompareWithGolden(
            hwnd, std::string(MEROK_TESTDATA) + "/user/caption_" + name + ".png");
    }
    testkit::Desktop desktop_{320, 240};
    HWND first_;
};

TEST_F(CaptionTest, DeactivationRepaintsTheCaptionAtOnce) {
    EXPECT_EQ(GetActiveWindow(), first_);
    EXPECT_EQ(CaptionPixel(first_), Colour(COLOR_ACTIVECAPTION));
    HWND second = Make("Second", 10, 100);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(CaptionPixel(first_), Colour(COLOR_INACTIVECAPTION));
    EXPECT_EQ(CaptionPixel(second), Colour(COLOR_ACTIVECAPTION));
    SetActiveWindow(first_);
    EXPECT_EQ(CaptionPixel(first_), Colour(COLOR_ACTIVECAPTION));
    EXPECT_EQ(CaptionPixel(second), Colour(COLOR_INACTIVECAPTION));
    // A message box is the active window while it is up; its owner's caption is inactive.
    gdi::Pixel owner{}, box{};
    desktop_.WhenIdle([&] {
        owner = CaptionPixel(first_);
        box = WindowImage(GetActiveWindow())
                  .At(GetSystemMetrics(SM_CXDLGFRAME) + 24, GetSystemMetrics(SM_CYDLGFRAME) + 3);
        desktop_.Key(VK_RETURN);
    });
    EXPECT_EQ(DialogMessageBox(first_, "Done.", "", MB_OK), IDOK);
    EXPECT_EQ(owner, Colour(COLOR_INACTIVECAPTION));
    EXPECT_EQ(box, Colour(COLOR_ACTIVECAPTION));
    EXPECT_EQ(CaptionPixel(first_), Colour(COLOR_ACTIVECAPTION));
}

TEST_F(CaptionTest, TheBoxesRaisedAndPressedWhileHeld) {
    EXPECT_EQ(Golden(first_, "raised"), "");
    // The maximise button shows pressed while the mouse holds it, raised again when the mouse
    // leaves it, and acts when let go over it.
    const POINT max = Box(first_, 1), min = Box(first_, 2);
    desktop_.WhenIdle([&] {
        EXPECT_EQ(Golden(first_, "maximize_pressed"), "");
        InjectMouseMove(POINT{max.x - 40, max.y});
    });
    desktop_.WhenIdle([&] {
        EXPECT_EQ(Golden(first_, "raised"), "");
        InjectMouseMove(max);
    });
    desktop_.WhenIdle([&] { InjectMouseButton(MouseButton::kLeft, false); });
    desktop_.MoveMouse(max);
    desktop_.Press(MouseButton::kLeft);
    EXPECT_TRUE(IsZoomed(first_));
    EXPECT_EQ(Golden(first_, "restore"), "");
    ShowWindow(first_, SW_RESTORE);
    desktop_.Pump();
    // Let go away from it, the minimise button does nothing.
    desktop_.WhenIdle([&] {
        EXPECT_EQ(Golden(first_, "minimize_pressed"), "");
        InjectMouseMove(POINT{min.x, min.y + 60});
    });
    desktop_.WhenIdle([&] { InjectMouseButton(MouseButton::kLeft, false); });
    desktop_.MoveMouse(min);
    desktop_.Press(MouseButton::kLeft);
    EXPECT_FALSE(IsIconic(first_));
    EXPECT_EQ(Golden(first_, "raised"), "");
    // The control-menu box shows pressed while its menu is open.
    desktop_.WhenIdle([&] {
        EXPECT_EQ(Golden(first_, "system_menu_open"), "");
        desktop_.Key(VK_ESCAPE);
    });
    desktop_.Click(Box(first_, 0));
    desktop_.RunSteps();
    EXPECT_EQ(Golden(first_, "raised"), "");
}

}  // namespace
}  // namespace merok::user
