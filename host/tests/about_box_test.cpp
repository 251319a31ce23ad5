// The about box: the caller's template, closed by Enter (OK) or Esc (Cancel) with 0.
#include <gtest/gtest.h>

#include "host/tests/host_test_module.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/window.h"
#include "qrlhost/about_box.h"
#include "testkit/desktop.h"

namespace {

namespace user = merok::user;
using merok::host::testing::TestInstance;

TEST(AboutBox, ClosesOnOkAndCancel) {
    merok::testkit::Desktop desktop;
    char caption[32] = {};
    std::int16_t depth = 0;
    desktop.WhenIdle([&] {
        user::GetWindowText(user::GetActiveWindow(), caption, sizeof caption);
        depth = UtilModalDepth();
        desktop.Key(user::VK_RETURN);
    });
    EXPECT_EQ(QLABOUT(user::HWND{}, TestInstance()), 0);
    EXPECT_STREQ(caption, "About");
    // The box runs in the utility module's modal state.
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(UtilModalDepth(), 0);
    desktop.WhenIdle([&] { desktop.Key(user::VK_ESCAPE); });
    EXPECT_EQ(QLABOUT(user::HWND{}, TestInstance()), 0);
    EXPECT_EQ(QLABOUT(user::HWND{}, 0), -1);  // no template
}

}  // namespace
