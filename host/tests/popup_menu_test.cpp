// Popup menus: the title item measured and drawn for the owner, the menu loaded and destroyed,
// the title's colours by the design state.
#include <gtest/gtest.h>

#include "host/tests/host_test_module.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "qrlhost/popup_menu.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace {

namespace user = merok::user;
using merok::host::testing::TestInstance;
using merok::kernel::RGB;

// Gives each test a visible owner window whose handler passes the owner-draw messages on to the
// library and counts them.
class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(merok::testkit::RegisterLoggingClass("MenuOwner"), 0);
        owner_ = user::CreateWindow("MenuOwner", "owner", user::WS_POPUP | user::WS_VISIBLE, 20, 20,
                                    300, 200, user::HWND{}, user::HMENU{}, 1, nullptr);
        // Lets the messages from creating the window run out before the handler is set, so that
        // none of them reaches the counters.
        desktop_.Pump();
        // The handler takes only the two owner-draw messages and answers each with the library's
        // own result. An empty optional means that it hasn't dealt with the message.
        merok::testkit::MessageLog::Current().SetHandler(
            [this](user::HWND, user::UINT m, user::WPARAM,
                   user::LPARAM l) -> std::optional<user::LRESULT> {
                if (m == user::WM_MEASUREITEM) {
                    auto* mi = reinterpret_cast<user::MEASUREITEMSTRUCT*>(l);
                    ++measured_;
                    measured_id_ = mi->itemID;
                    return QLPOPUPMEASUREPOPUPMENUITEM(mi);
                }
                if (m == user::WM_DRAWITEM) {
                    ++drawn_;
                    return QLPOPUPDRAWPOPUPMENUITEM(
                        reinterpret_cast<const user::DRAWITEMSTRUCT*>(l));
                }
                return std::nullopt;
            });
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture and must go first: destroying the window
        // sends it messages, and the log outlives the test.
        merok::testkit::MessageLog::Current().SetHandler(nullptr);
        user::DestroyWindow(owner_);
        // These globals are shared by the whole process, so the design state set in one test would
        // otherwise colour the title in the next.
        UtilGetAppGlobals()->screen_in_design = 0;
        UtilGetAppGlobals()->active_screen_window = 0;
    }
    // A 100 x 20 item drawn straight into the owner's context.
    static user::DRAWITEMSTRUCT Item(user::UINT id, user::UINT action, merok::gdi::HDC hdc) {
        user::DRAWITEMSTRUCT di;
        di.itemID = id;
        di.itemAction = action;
        di.hDC = hdc;
        di.rcItem = {0, 0, 100, 20};
        return di;
    }
    merok::testkit::Desktop desktop_;
    user::HWND owner_;
    int measured_ = 0, drawn_ = 0;
    // Starts at a value that isn't the title's, so the 0 expected later proves that a measure
    // message was seen.
    user::UINT measured_id_ = 99;
};

TEST_F(PopupMenuTest, TitleItemIsMeasuredAndDrawn) {
    const merok::kernel::POINT at{40, 60};
    // This has to be queued before the call below, which runs the menu until it is closed. The
    // Escape key pressed in the idle step is what lets it return.
    desktop_.WhenIdle([&] { desktop_.Key(user::VK_ESCAPE); });
    // Answers 1 although Escape chose no item: the result tells that the menu was found and shown.
    EXPECT_EQ(QLPOPUPMENUCALL(TestInstance(), "ObjectMenu", owner_, &at, "Button1"), 1);
    EXPECT_GE(measured_, 1);
    EXPECT_EQ(measured_id_, 0u);
    EXPECT_GE(drawn_, 1);
    // Without a title nothing is owner-drawn; an unknown menu answers 0.
    measured_ = drawn_ = 0;
    desktop_.WhenIdle([&] { desktop_.Key(user::VK_ESCAPE); });
    EXPECT_EQ(QLPOPUPMENUCALL(TestInstance(), "ObjectMenu", owner_, &at, nullptr), 1);
    EXPECT_EQ(measured_, 0);
    // No Escape is queued here, because a menu that isn't found is never opened and nothing waits
    // for a key.
    EXPECT_EQ(QLPOPUPMENUCALL(TestInstance(), "NoMenu", owner_, &at, nullptr), 0);
}

TEST_F(PopupMenuTest, TitleColourFollowsTheDesignState) {
    auto hdc = user::GetDC(owner_);
    user::DRAWITEMSTRUCT di = Item(0, user::ODA_DRAWENTIRE, hdc);
    EXPECT_EQ(QLPOPUPDRAWPOPUPMENUITEM(&di), 1);
    // The point lies at the right edge, clear of the title text, so it shows the background:
    // yellow now, red in design. The pixel read next, in row 19, is the black line along the
    // bottom.
    EXPECT_EQ(merok::gdi::GetPixel(hdc, 99, 2), RGB(255, 255, 0));
    EXPECT_EQ(merok::gdi::GetPixel(hdc, 50, 19), RGB(0, 0, 0));
    // Three things are set for the red title: the active screen window in the globals, the design
    // flag, and the same window made active on the desktop.
    UtilGetAppGlobals()->active_screen_window = owner_.value;
    UtilGetAppGlobals()->screen_in_design = 1;
    user::SetActiveWindow(owner_);
    EXPECT_EQ(QLPOPUPDRAWPOPUPMENUITEM(&di), 1);
    EXPECT_EQ(merok::gdi::GetPixel(hdc, 99, 2), RGB(255, 0, 0));
    // A selection change of the title draws nothing.
    di.itemAction = user::ODA_SELECT;
    EXPECT_EQ(QLPOPUPDRAWPOPUPMENUITEM(&di), 0);
    user::ReleaseDC(owner_, hdc);
}

TEST_F(PopupMenuTest, OtherItemsAreCheckeredUntilSelected) {
    auto hdc = user::GetDC(owner_);
    // Identifier 7 is an ordinary item. For it a selection change draws and answers 1, whereas for
    // the title, identifier 0, the same action answers 0.
    user::DRAWITEMSTRUCT di = Item(7, user::ODA_SELECT, hdc);
    const auto grey = RGB(192, 192, 192), white = RGB(255, 255, 255);
    EXPECT_EQ(QLPOPUPDRAWPOPUPMENUITEM(&di), 1);
    // Not selected: white top line, grey bottom line, a white and grey checkerboard between.
    EXPECT_EQ(merok::gdi::GetPixel(hdc, 50, 0), white);
    EXPECT_EQ(merok::gdi::GetPixel(hdc, 50, 19), grey);
    // Which of two neighbours is white depends on where the pattern starts, so the test asks only
    // that they differ and that one is white and the other grey.
    const auto a = merok::gdi::GetPixel(hdc, 98, 10), b = merok::gdi::GetPixel(hdc, 99, 10);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == white && b == grey) || (a == grey && b == white));
    // One step right and one down lands on the same colour, which tells a checkerboard from
    // vertical stripes.
    EXPECT_EQ(merok::gdi::GetPixel(hdc, 99, 11), a);
    // Selected: solid grey under a dark grey top line.
    di.itemState = user::ODS_SELECTED;
    EXPECT_EQ(QLPOPUPDRAWPOPUPMENUITEM(&di), 1);
    EXPECT_EQ(merok::gdi::GetPixel(hdc, 50, 0), RGB(128, 128, 128));
    // Both columns of the former pattern are read, since one of them was grey already and alone
    // would prove nothing.
    for (int x : {98, 99}) EXPECT_EQ(merok::gdi::GetPixel(hdc, x, 10), grey) << x;
    // A focus change alone draws nothing.
    di.itemAction = user::ODA_FOCUS;
    EXPECT_EQ(QLPOPUPDRAWPOPUPMENUITEM(&di), 0);
    user::ReleaseDC(owner_, hdc);
}

}  // namespace
