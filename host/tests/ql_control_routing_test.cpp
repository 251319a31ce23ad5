// The routing tables of the control classes: for each class and mode, which focus, key and
// mouse messages reach the system control, which go to the screen window as presses, and what
// the screen, script and OLE modules hear of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/ql_controls_fixture.h"
#include "platform/user/control_styles.h"
#include "platform/user/focus.h"
#include "qrlhost/neighbour_links.h"

namespace {

namespace user = merok::user;
using merok::host::testing::BaseSpy;
using merok::host::testing::ControlsTest;
using merok::outside::ScrnCalls;
using user::HWND;

enum class Class { kButton, kGroup, kListBox, kComboBox, kEdit, kDbEdit, kScrollBar, kOle };

const char* Name(Class c) {
    constexpr const char* kNames[] = {"button", "group",  "list box",   "combo box",
                                      "edit",   "dbedit", "scroll bar", "ole"};
    return kNames[static_cast<int>(c)];
}

HWND g_data_window;
std::vector<std::string> g_data_calls;

// What one message does: whether the system control sees it ('-': not asked, the OLE class has
// no base class), the press the screen window is posted (0: none), and the module calls made
// ('@' for the object's key).
struct Route {
    Class cls;
    user::UINT message;
    user::WPARAM keys;
    char base;
    user::UINT posted;
    std::vector<std::string> calls;
};

// The point (5, 6) of the control's client area, as the message wants it.
user::LPARAM Point(HWND control, user::UINT message) {
    merok::kernel::POINT p{5, 6};
    if (message >= user::WM_NCMOUSEMOVE && message <= user::WM_NCMBUTTONDBLCLK)
        user::ClientToScreen(control, &p);
    return static_cast<user::LPARAM>((p.x & 0xFFFF) | ((p.y & 0xFFFF) << 16));
}

class RoutingTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        g_data_window = ScreenWindow();
        g_data_calls.clear();
        merok::host::DataObjectLinks links;
        links.get_window = [](DataObjectState*, std::uint16_t) { return g_data_window; };
        links.set_is_navigating = [](DataObjectState*, std::uint16_t, std::uint16_t flag) {
            g_data_calls.push_back("navigating " + std::to_string(flag));
            return std::int16_t{0};
        };
        merok::host::SetDataObjectLinks(links);
    }
    void TearDown() override {
        merok::host::SetDataObjectLinks({});
        ControlsTest::TearDown();
    }
    HWND Make(Class c) {
        const user::DWORD child = user::WS_CHILD | user::WS_VISIBLE;
        HWND h;
        switch (c) {
            case Class::kButton:
                h = QLCREATEWINDOW_QL_BUTTON("b", child | user::BS_PUSHBUTTON, &screen_, &object_);
                break;
            case Class::kGroup:
                h = QLCREATEWINDOW_QL_GROUP("g", child | user::BS_GROUPBOX, &screen_, &object_);
                break;
            case Class::kListBox:
                h = QLCREATEWINDOW_QL_LISTBOX("", child | user::WS_BORDER, &screen_, &object_);
                break;
            case Class::kComboBox:
                h = QLCREATEWINDOW_QL_COMBOBOX("", static_cast<std::uint16_t>(child >> 16),
                                               static_cast<std::uint16_t>(user::CBS_DROPDOWNLIST),
                                               &screen_, &object_);
                break;
            case Class::kEdit:
                h = QLCREATEWINDOW_QL_EDIT("", child | user::WS_BORDER, &screen_, &object_);
                break;
            case Class::kDbEdit:
                object_.type = 16;  // the in-cell editor's object is the data object
                h = QLCREATEWINDOW_QL_DBEDIT("", child, &screen_, &object_);
                break;
            case Class::kScrollBar:
                h = QLCREATEWINDOW_QL_SCROLLBAR("", child | user::SBS_HORZ, &screen_, &object_);
                break;
            case Class::kOle:
                h = QLCREATEWINDOW_QL_OLE("", child, &screen_, &object_);
                break;
        }
        EXPECT_TRUE(h) << Name(c);
        if (c != Class::kOle) BaseSpy::Current().Install(h);
        Place(h, 10, 20, 120, 24);
        Log().Clear();
        ScrnCalls().clear();
        BaseSpy::Current().seen.clear();
        return h;
    }
    void Check(HWND control, const Route& r) {
        SCOPED_TRACE(std::string(Name(r.cls)) + " " + std::to_string(r.message));
        user::SendMessage(control, r.message, r.keys, Point(control, r.message));
        desktop_.Pump();
        if (r.base != '-') {
            EXPECT_EQ(BaseSpy::Current().Saw(control, r.message), r.base == 'Y');
        }
        for (user::UINT press : {user::WM_LBUTTONDOWN, user::WM_LBUTTONDBLCLK, user::WM_RBUTTONDOWN,
                                 user::WM_RBUTTONDBLCLK}) {
            const auto got = ScreenMessages(press);
            if (press == r.posted) {
                // At the same place of the desktop.
                merok::kernel::POINT p{5, 6};
                user::MapWindowPoints(control, ScreenWindow(), &p, 1);
                const user::WPARAM keys =
                    r.message == user::WM_NCLBUTTONDOWN ? user::MK_LBUTTON : r.keys;
                EXPECT_EQ(got, (std::vector<std::string>{std::to_string(keys) + " " +
                                                         std::to_string(p.x) + "," +
                                                         std::to_string(p.y)}));
            } else {
                EXPECT_TRUE(got.empty()) << press;
            }
        }
        std::vector<std::string> calls = ScrnCalls();
        for (const auto& l : merok::outside::ScrptCalls()) calls.push_back(l);
        for (const auto& l : g_data_calls) calls.push_back(l);
        // '@' stands for the object's key.
        std::vector<std::string> want = r.calls;
        for (auto& w : want)
            if (auto at = w.find('@'); at != std::string::npos) w.replace(at, 1, Key(object_));
        EXPECT_EQ(calls, want);
    }

    void RunTable(const std::vector<Route>& table) {
        for (const Route& r : table) {
            HWND control = Make(r.cls);
            merok::outside::ScrptCalls().clear();
            g_data_calls.clear();
            Check(control, r);
            user::DestroyWindow(control);
        }
    }
};

TEST_F(RoutingTest, DesignModeHandsTheMouseToTheDesigner) {
    screen_.mode = kScreenDesign;
    // The control's client point (5, 6) in the screen window: (15, 26), (16, 27) with a border.
    const std::string moved = "design-mouse 0 15,26", bordered = "design-mouse 0 16,27";
    using C = Class;
    const user::UINT kMove = user::WM_MOUSEMOVE, kDown = user::WM_LBUTTONDOWN,
                     kRight = user::WM_RBUTTONDOWN, kDouble = user::WM_LBUTTONDBLCLK,
                     kNcDown = user::WM_NCLBUTTONDOWN, kNcDouble = user::WM_NCRBUTTONDBLCLK;
    RunTable({
        // Mouse moves: the designer hears them; buttons and groups still see
        // them, the in-cell editor keeps them.
        {C::kButton, kMove, 0, 'Y', 0, {moved}},
        {C::kGroup, kMove, 0, 'Y', 0, {moved}},
        {C::kListBox, kMove, 0, 'N', 0, {bordered}},
        {C::kComboBox, kMove, 0, 'N', 0, {moved}},
        {C::kEdit, kMove, 0, 'N', 0, {bordered}},
        {C::kScrollBar, kMove, 0, 'N', 0, {moved}},
        {C::kOle, kMove, 0, '-', 0, {moved}},
        {C::kDbEdit, kMove, 0, 'Y', 0, {}},
        // Presses go to the screen window at the same place instead.
        {C::kButton, kDown, user::MK_LBUTTON, 'N', kDown, {}},
        {C::kGroup, kDown, user::MK_LBUTTON, 'N', kDown, {}},
        {C::kListBox, kDouble, user::MK_LBUTTON, 'N', kDouble, {}},
        {C::kComboBox, kDown, user::MK_LBUTTON, 'N', kDown, {}},
        {C::kEdit, kRight, user::MK_RBUTTON, 'N', kRight, {}},
        {C::kScrollBar, kDown, user::MK_LBUTTON, 'N', kDown, {}},
        {C::kOle, kRight, user::MK_RBUTTON, '-', kRight, {}},
        // The in-cell editor takes a left press itself and stops navigating.
        {C::kDbEdit, kDown, user::MK_LBUTTON, 'Y', 0, {"navigating 0"}},
        {C::kDbEdit, kRight, user::MK_RBUTTON, 'N', kRight, {}},
        // Presses on the frame: only list and text boxes pass them to the
        // screen, as client presses.
        {C::kListBox, kNcDown, 0, 'N', kDown, {}},
        {C::kEdit, kNcDown, 0, 'N', kDown, {}},
        {C::kEdit, kNcDouble, 0, 'N', user::WM_RBUTTONDBLCLK, {}},
        {C::kButton, kNcDown, 0, 'Y', 0, {}},
        {C::kComboBox, kNcDown, 0, 'Y', 0, {}},
    });
}

TEST_F(RoutingTest, DesignModeKeepsTheFocusOnTheScreen) {
    screen_.mode = kScreenDesign;
    for (Class c : {Class::kButton, Class::kListBox, Class::kComboBox, Class::kEdit,
                    Class::kScrollBar, Class::kOle, Class::kGroup, Class::kDbEdit}) {
        SCOPED_TRACE(Name(c));
        HWND control = Make(c);
        user::SetFocus(ScreenWindow());
        ScrnCalls().clear();
        user::SendMessage(control, user::WM_SETFOCUS, 0, 0);
        // A group does not care; the in-cell editor takes the focus in either mode.
        const bool kept = c != Class::kGroup && c != Class::kDbEdit;
        EXPECT_EQ(user::GetFocus(), ScreenWindow());
        if (c != Class::kOle) {
            EXPECT_EQ(BaseSpy::Current().Saw(control, user::WM_SETFOCUS), !kept);
        }
        EXPECT_EQ(ScrnCalls().size(), c == Class::kDbEdit ? 1u : 0u);
        // Losing the focus: a list box still reports it.
        ScrnCalls().clear();
        user::SendMessage(control, user::WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(ScrnCalls().size(), c == Class::kListBox || c == Class::kDbEdit ? 1u : 0u);
        user::DestroyWindow(control);
    }
}

TEST_F(RoutingTest, RunModeReportsAndRoutes) {
    screen_.mode = kScreenRun;
    using C = Class;
    const user::UINT kDown = user::WM_LBUTTONDOWN, kRight = user::WM_RBUTTONDOWN,
                     kDouble = user::WM_LBUTTONDBLCLK;
    auto key = [](int message, int vk) {
        return "key " + std::to_string(message) + " " + std::to_string(vk);
    };
    const int kF = 'F';
    RunTable({
        // Presses reach the live control (which takes the focus); a button keeps its right
        // button and double clicks to itself.
        {C::kListBox, kDown, user::MK_LBUTTON, 'Y', 0, {"focus-in @"}},
        {C::kEdit, kRight, user::MK_RBUTTON, 'Y', 0, {}},
        {C::kButton, kRight, user::MK_RBUTTON, 'N', 0, {}},
        {C::kButton, kDouble, user::MK_LBUTTON, 'N', 0, {}},
        {C::kDbEdit, kDown, user::MK_LBUTTON, 'Y', 0, {"navigating 0"}},
        // An OLE object's presses are script events 0, 1 and 2.
        {C::kOle, kDown, user::MK_LBUTTON, '-', 0, {"event @ 0"}},
        {C::kOle, kRight, user::MK_RBUTTON, '-', 0, {"event @ 1"}},
        {C::kOle, kDouble, user::MK_LBUTTON, '-', 0, {"event @ 2"}},
        // Keys go through the screen module's routing.
        {C::kListBox, user::WM_KEYDOWN, kF, 'Y', 0, {key(user::WM_KEYDOWN, kF)}},
        {C::kScrollBar, user::WM_CHAR, kF, 'Y', 0, {key(user::WM_CHAR, kF)}},
        {C::kGroup, user::WM_SYSCHAR, kF, 'Y', 0, {key(user::WM_SYSCHAR, kF)}},
        {C::kOle, user::WM_KEYDOWN, kF, '-', 0, {key(user::WM_KEYDOWN, kF)}},
    });
}

TEST_F(RoutingTest, ARefusedKeyNeverReachesTheControl) {
    screen_.mode = kScreenRun;
    merok::outside::ScrnSetKeyAnswer(0);
    for (Class c : {Class::kButton, Class::kListBox, Class::kComboBox, Class::kScrollBar,
                    Class::kGroup, Class::kEdit}) {
        SCOPED_TRACE(Name(c));
        HWND control = Make(c);
        user::SendMessage(control, user::WM_KEYDOWN, 'F', 0);
        user::SendMessage(control, user::WM_CHAR, 'f', 0);
        EXPECT_FALSE(BaseSpy::Current().Saw(control, user::WM_KEYDOWN));
        EXPECT_FALSE(BaseSpy::Current().Saw(control, user::WM_CHAR));
        user::DestroyWindow(control);
    }
}

}  // namespace
