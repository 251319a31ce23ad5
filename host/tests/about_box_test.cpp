// The about box: the caller's template, closed by Enter (OK) or Esc (Cancel) with 0.
#include <gtest/gtest.h>

#include "host/tests/host_test_module.h"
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
    desktop.WhenIdle([&] {
        user::GetWindowText(user::GetActiveWindow(), caption, sizeof caption);
        desktop.Key(user::VK_RETURN);
    });
    EXPECT_EQ(QLABOUT(user::HWND{}, TestInstance()), 0);
    EXPECT_STREQ(caption, "About");
    desktop.WhenIdle([&] { desktop.Key(user::VK_ESCAPE); });
    EXPECT_EQ(QLABOUT(user::HWND{}, TestInstance()), 0);
    EXPECT_EQ(QLABOUT(user::HWND{}, 0), -1);  // no template
}

}  // namespace
