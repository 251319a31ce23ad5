// MerokScript handlers of a packed application using the button, scroll bar, line, group and
// timer classes on the headless desktop: a scroll bar moved with the mouse reaches its Change
// handler; a click sets and reads their properties, traps a refused style, fires a group's
// check state changed through an option button's State and starts a timer whose ticks reach
// the script until it disables itself; the screen is compared with a golden image.
#include "classes/tests/packed_application.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

class ControlProgramsTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override { Pack("control_classes.txt"); }
};

TEST_F(ControlProgramsTest, AClickSetsTheControlsAndStartsATimerThatStopsItself) {
    ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* press = ScreenFindObject(main, "Press");
    ScreenObjectRecord* result = ScreenFindObject(main, "Result");
    ScreenObjectRecord* count = ScreenFindObject(main, "Count");
    ScreenObjectRecord* line = ScreenFindObject(main, "Diagonal");
    ASSERT_TRUE(press && result && count && line);

    // No interval yet: the timer does not run.
    desktop_.Advance(500);
    desktop_.Pump();
    EXPECT_EQ(Text(count), "0");

    // The scroll bar's right arrow moves it by its SmallChange, the track right of the thumb
    // by its LargeChange; each move reaches the Change handler.
    ScreenObjectRecord* bar = ScreenFindObject(main, "Bar");
    ASSERT_NE(bar, nullptr);
    user::RECT r;
    user::GetWindowRect(user::HWND{bar->window}, &r);
    const int middle = (r.top + r.bottom) / 2;
    desktop_.Click({r.right - 3, middle});
    desktop_.Pump();
    desktop_.Click({r.left + (r.right - r.left) * 3 / 4, middle});
    desktop_.Pump();
    EXPECT_EQ(Text(result), "waiting 1 11");

    Click(press);
    EXPECT_EQ(Text(result), " 5 50 0-1 2 1000 One Two . error 5040") << ApplLastErrorText();
    EXPECT_EQ(line->twips.right, 1000);
    EXPECT_EQ(line->rect.right, UtilTwipsToPixelsX(1000));
    // Two's State set fired check state changed on its group, whose handler ran.
    EXPECT_EQ(Text(count), "changed");

    // The new interval restarted the timer: a tick each 100 ms, until the second disables it.
    for (int i = 0; i < 5; ++i) {
        desktop_.Advance(100);
        desktop_.Pump();
    }
    EXPECT_EQ(Text(count), " 2");
    // The scroll bar at the end of its new range, the greyed three-state box, the moved line
    // and the checked option button.
    EXPECT_EQ(desktop_.CompareWithGolden(
                  user::HWND{main->window},
                  testkit::testdata("applications/control_classes_main.png").string()),
              "");
    ApplFree(app);
}

}  // namespace
