// The control classes of the screens: the object in the window words past the system class's,
// design-mode routing of focus and presses to the screen window, run-mode focus reports and
// key routing (a refused key-down also refuses its character), combo-box children.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/control_styles.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/ql_controls.h"
#include "qrlhost/superclass.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace {

namespace user = merok::user;
using merok::outside::ScrnCalls;
using user::HWND;

constexpr user::HINSTANCE kInstance = 9;

class QlControlsTest : public ::testing::Test {
protected:
    // The desktop of each test starts with the system classes only.
    static void RegisterClasses() {
        ASSERT_EQ(QLREGISTER_QL_BUTTON(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_GROUP(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_LISTBOX(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_COMBOBOX(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_EDIT(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_DBEDIT(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_SCROLLBAR(kInstance), 1);
        ASSERT_EQ(QLREGISTER_QL_OLE(kInstance), 1);
    }
    void SetUp() override {
        RegisterClasses();
        ASSERT_NE(merok::testkit::RegisterLoggingClass("ScreenWindow"), 0);
        HWND w = user::CreateWindow("ScreenWindow", "screen", user::WS_POPUP | user::WS_VISIBLE, 50,
                                    40, 400, 300, HWND{}, user::HMENU{}, 1, nullptr);
        ASSERT_TRUE(w);
        screen_.window = w.value;
        screen_.instance = kInstance;
        object_.screen = &screen_;
        object_.rect = {0, 0, 120, 24};
        ScrnCalls().clear();
        merok::outside::ScrnSetKeyAnswer(-1);
        desktop_.Pump();
        merok::testkit::MessageLog::Current().Clear();
    }
    void TearDown() override {
        user::DestroyWindow(HWND{screen_.window});
        ScrnForgetObject(&object_);
    }
    HWND Edit() {
        HWND e = QLCREATEWINDOW_QL_EDIT("", user::WS_CHILD | user::WS_VISIBLE | user::WS_BORDER,
                                        &screen_, &object_);
        user::MoveWindow(e, 10, 20, 120, 24, 1);
        desktop_.Pump();
        return e;
    }
    std::vector<std::string> ScreenMessages(user::UINT message) {
        std::vector<std::string> out;
        for (const auto& e : merok::testkit::MessageLog::Current().Entries())
            if (e.hwnd.value == screen_.window && e.message == message)
                out.push_back(std::to_string(e.wParam) + " " +
                              std::to_string(static_cast<std::int16_t>(e.lParam)) + "," +
                              std::to_string(static_cast<std::int16_t>(e.lParam >> 16)));
        return out;
    }
    static std::string Text(HWND hwnd) {
        char buf[64] = {};
        user::GetWindowText(hwnd, buf, sizeof buf);
        return buf;
    }
    merok::testkit::Desktop desktop_;
    ScreenRecord screen_;
    ScreenObjectRecord object_;
};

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

}  // namespace
