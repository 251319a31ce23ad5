// The control classes of the screens: the object in the window words past the system class's,
// design-mode routing of focus and presses to the screen window, run-mode focus reports and
// key routing (a refused key-down also refuses its character), combo-box children.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/tests/ql_controls_fixture.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/control_styles.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/neighbour_links.h"
#include "qrlhost/ql_controls.h"
#include "qrlhost/superclass.h"

namespace {

namespace user = merok::user;
using merok::outside::ScrnCalls;
using user::HWND;

class QlControlsTest : public merok::host::testing::ControlsTest {};

TEST_F(QlControlsTest, ObjectLiesBehindTheEditBytes) {
    HWND e = Edit();
    user::WNDCLASS edit;
    ASSERT_TRUE(user::GetClassInfo(0, user::kEditClass, &edit));
    EXPECT_EQ(static_cast<std::uint32_t>(QLGETSCWINDOWLONG(e, 0)), object_.key);
    EXPECT_EQ(static_cast<std::uint32_t>(user::GetWindowLong(e, edit.cbWndExtra)), object_.key);
    EXPECT_EQ(QLGETSCWINDOWLONG(e, user::GWL_STYLE), user::GetWindowLong(e, user::GWL_STYLE));
    EXPECT_EQ(user::GetParent(e).value, screen_.window);
    EXPECT_EQ(object_.window, e.value);
}

TEST_F(QlControlsTest, DesignModeSendsFocusAndPressesToTheScreen) {
    screen_.mode = kScreenDesign;
    HWND e = Edit();
    user::SetFocus(e);
    EXPECT_EQ(user::GetFocus().value, screen_.window);
    // A press on the control reaches the screen window at the same place; the control stays
    // without focus and caret.
    desktop_.Click({50 + 10 + 5, 40 + 20 + 6});
    desktop_.Pump();
    EXPECT_EQ(ScreenMessages(user::WM_LBUTTONDOWN), (std::vector<std::string>{"1 15,26"}));
    EXPECT_EQ(user::GetFocus().value, screen_.window);
    EXPECT_TRUE(ScrnCalls().empty() || ScrnCalls()[0].rfind("design-mouse", 0) == 0);
}

TEST_F(QlControlsTest, RunModeReportsFocusAndRoutesKeys) {
    screen_.mode = kScreenRun;
    HWND e = Edit();
    user::SetFocus(e);
    EXPECT_EQ(user::GetFocus(), e);
    EXPECT_EQ(ScrnCalls(), (std::vector<std::string>{"focus-in " + std::to_string(object_.key)}));
    EXPECT_EQ(screen_.current_object, &object_);

    ScrnCalls().clear();
    desktop_.Type("a");
    EXPECT_EQ(Text(e), "a");
    EXPECT_EQ(object_.change_flags & 1, 1);
    // Refused at key-down: neither the key nor its character reaches the control.
    merok::outside::ScrnSetKeyAnswer(0);
    ScrnCalls().clear();
    desktop_.Type("b");
    EXPECT_EQ(Text(e), "a");
    const auto routed = ScrnCalls();
    EXPECT_EQ(std::count_if(routed.begin(), routed.end(),
                            [](const std::string& l) { return l.rfind("key 258 ", 0) == 0; }),
              0);
    // Any other answer than 0, -1 and -4002 swallows the key too.
    merok::outside::ScrnSetKeyAnswer(5);
    desktop_.Type("c");
    EXPECT_EQ(Text(e), "a");
}

TEST_F(QlControlsTest, ComboBoxChildrenAreSubclassed) {
    screen_.mode = kScreenDesign;
    HWND combo = QLCREATEWINDOW_QL_COMBOBOX("", static_cast<std::uint16_t>(user::WS_CHILD >> 16),
                                            static_cast<std::uint16_t>(user::CBS_DROPDOWN),
                                            &screen_, &object_);
    ASSERT_TRUE(combo);
    user::MoveWindow(combo, 10, 20, 150, 120, 1);
    desktop_.Pump();
    const int slots = QLGETSCCLASSWORD(combo, 0);
    EXPECT_GE(slots, 2);
    int subclassed = 0;
    for (HWND c = user::GetWindow(combo, user::GW_CHILD); c;
         c = user::GetWindow(c, user::GW_HWNDNEXT))
        subclassed += user::GetWindowLong(c, user::GWL_WNDPROC) ==
                      user::WndProcImage(QL_COMBOBOXCHILDWNDPROC);
    EXPECT_GE(subclassed, 1);
    // A press on the edit child goes through the combo box to the screen window.
    desktop_.Click({50 + 10 + 5, 40 + 20 + 5});
    desktop_.Pump();
    EXPECT_EQ(ScreenMessages(user::WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(QlControlsTest, EscapeOrEnterClosesADroppedList) {
    screen_.mode = kScreenRun;
    HWND combo = QLCREATEWINDOW_QL_COMBOBOX(
        "", static_cast<std::uint16_t>((user::WS_CHILD | user::WS_VISIBLE) >> 16),
        static_cast<std::uint16_t>(user::CBS_DROPDOWN), &screen_, &object_);
    ASSERT_TRUE(combo);
    user::SendMessage(combo, user::CB_ADDSTRING, 0, reinterpret_cast<user::LPARAM>("one"));
    HWND edit = user::GetWindow(combo, user::GW_CHILD);
    ASSERT_TRUE(edit);
    // Typed into the box or its edit child: the list closes and the key goes nowhere else.
    for (HWND to : {combo, edit}) {
        for (user::WPARAM key : {user::VK_ESCAPE, user::VK_RETURN}) {
            user::SendMessage(combo, user::CB_SHOWDROPDOWN, 1, 0);
            ASSERT_TRUE(user::SendMessage(combo, user::CB_GETDROPPEDSTATE, 0, 0));
            ScrnCalls().clear();
            EXPECT_EQ(user::SendMessage(to, user::WM_KEYDOWN, key, 0), 1);
            EXPECT_FALSE(user::SendMessage(combo, user::CB_GETDROPPEDSTATE, 0, 0));
            EXPECT_TRUE(ScrnCalls().empty()) << key;
        }
    }
    // With the list closed the key is routed as usual.
    ScrnCalls().clear();
    user::SendMessage(combo, user::WM_KEYDOWN, user::VK_ESCAPE, 0);
    EXPECT_FALSE(ScrnCalls().empty());
    user::DestroyWindow(combo);
}

TEST_F(QlControlsTest, ScrollBarsTakeTheFocusAndDataObjectsKeepTheirClicks) {
    const auto bar = [&] {
        return QLCREATEWINDOW_QL_SCROLLBAR("", user::WS_CHILD | user::WS_VISIBLE | user::SBS_HORZ,
                                           &screen_, &object_);
    };
    const auto press = [](HWND h, user::WPARAM keys) {
        user::SendMessage(h, user::WM_LBUTTONDOWN, keys, (6 << 16) | 5);
    };
    // Run mode: a press focuses a bar whose object can take the focus, and only then.
    screen_.mode = kScreenRun;
    for (std::uint8_t focusable : {0, 1}) {
        object_.can_take_focus = focusable;
        HWND h = bar();
        ASSERT_TRUE(h);
        user::SetFocus(ScreenWindow());
        press(h, user::MK_LBUTTON);
        EXPECT_EQ(user::GetFocus() == h, focusable == 1);
        user::DestroyWindow(h);
    }
    // Design mode, a data object's bar: the data object decides whether the bar keeps the
    // press (the object is selected, extended with Shift) or the screen window gets it.
    screen_.mode = kScreenDesign;
    object_.type = 16;
    static std::uint16_t keeps;
    merok::host::DataObjectLinks links;
    links.should_hscroll_be_hit = [](ScreenObjectRecord*, const merok::kernel::POINT* p) {
        return static_cast<std::uint16_t>(p && p->x == 5 && p->y == 6 ? keeps : 0);
    };
    merok::host::SetDataObjectLinks(links);
    HWND h = bar();
    ASSERT_TRUE(h);
    keeps = 1;
    ScrnCalls().clear();
    press(h, user::MK_LBUTTON | user::MK_SHIFT);
    desktop_.Pump();
    EXPECT_EQ(ScrnCalls(), (std::vector<std::string>{"select " + Key(object_) + " 1"}));
    EXPECT_TRUE(ScreenMessages(user::WM_LBUTTONDOWN).empty());
    keeps = 0;
    ScrnCalls().clear();
    press(h, user::MK_LBUTTON);
    desktop_.Pump();
    EXPECT_TRUE(ScrnCalls().empty());
    EXPECT_EQ(ScreenMessages(user::WM_LBUTTONDOWN).size(), 1u);
    user::DestroyWindow(h);
    merok::host::SetDataObjectLinks({});
}

TEST_F(QlControlsTest, WithoutAScreenAControlIsPlain) {
    ScreenObjectRecord loose;
    loose.rect = {0, 0, 100, 20};
    ScreenRecord other = screen_;
    other.mode = kScreenDesign;
    HWND e = QLCREATEWINDOW_QL_EDIT("", user::WS_CHILD | user::WS_VISIBLE, &other, &loose);
    ASSERT_TRUE(e);
    loose.screen = nullptr;  // the object lost its screen
    user::SetFocus(e);
    EXPECT_EQ(user::GetFocus(), e);
    desktop_.Type("xy");
    EXPECT_EQ(Text(e), "xy");
    EXPECT_TRUE(ScrnCalls().empty());
    user::DestroyWindow(e);
    ScrnForgetObject(&loose);
    EXPECT_EQ(QLCREATEWINDOW_QL_EDIT("", 0, nullptr, &loose), HWND{});
}

TEST_F(QlControlsTest, AnOleWindowIsTheOleModulesObject) {
    screen_.mode = kScreenRun;
    object_.type = kObjectOle;
    HWND ole = QLCREATEWINDOW_QL_OLE("", user::WS_CHILD | user::WS_VISIBLE, &screen_, &object_);
    ASSERT_TRUE(ole);
    const std::string w = std::to_string(ole.value);
    EXPECT_EQ(merok::outside::LinkOleCalls(),
              (std::vector<std::string>{"create " + w + " " + std::to_string(kObjectOle)}));
    user::MoveWindow(ole, 10, 20, 100, 50, 1);
    merok::outside::LinkOleCalls().clear();
    desktop_.Pump();
    EXPECT_EQ(merok::outside::LinkOleCalls(), (std::vector<std::string>{"paint " + w}));

    // The current OLE window's messages are the OLE module's first; what it takes ends there.
    UtilGetAppGlobals()->ole_window = ole.value;
    merok::outside::LinkOleSetMessageAnswer(1);
    merok::outside::LinkOleCalls().clear();
    user::SendMessage(ole, user::WM_LBUTTONDOWN, user::MK_LBUTTON, 0);
    EXPECT_EQ(merok::outside::LinkOleCalls(),
              (std::vector<std::string>{"message " + std::to_string(user::WM_LBUTTONDOWN)}));
    EXPECT_TRUE(merok::outside::ScrptCalls().empty());
    merok::outside::LinkOleSetMessageAnswer(0);
    user::SendMessage(ole, user::WM_LBUTTONDOWN, user::MK_LBUTTON, 0);
    EXPECT_EQ(merok::outside::ScrptCalls(),
              (std::vector<std::string>{"event " + std::to_string(object_.key) + " 0"}));
    UtilGetAppGlobals()->ole_window = 0;

    merok::outside::LinkOleCalls().clear();
    user::DestroyWindow(ole);
    EXPECT_EQ(merok::outside::LinkOleCalls(), (std::vector<std::string>{"close " + w}));
}

}  // namespace
