// Buttons and groups of the screens: a command button drawn by the drawing module with its
// pressed, focus and disabled state, its click asked of the drawing module only for a release
// inside it, the default-button mark, check marks repainted where they show, and groups that
// paint themselves, colour their members and pass their members' notifications on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/ql_controls_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/user/control_styles.h"
#include "platform/user/controls.h"
#include "platform/user/focus.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"

namespace {

namespace user = merok::user;
using merok::host::testing::ControlsTest;
using merok::host::testing::kScreenX;
using merok::host::testing::kScreenY;
using merok::outside::DrawCalls;
using merok::outside::ScrnCalls;
using user::HWND;

// The shared record object_ stands for the control under test, and screen_ for the window that
// owns it. Because each test has just one object_, a test that builds several windows from it
// destroys one before making the next; further controls take a record from Another().
class ButtonsTest : public ControlsTest {
protected:
    // A command button at (10, 20), 80 x 24, in the screen window.
    HWND CommandButton() {
        // The type is set before the window exists, so creation already gets a record that says
        // command button.
        object_.type = kObjectCommandButton;
        return Place(
            QLCREATEWINDOW_QL_BUTTON("OK", user::WS_CHILD | user::WS_VISIBLE | user::BS_OWNERDRAW,
                                     &screen_, &object_),
            10, 20, 80, 24);
    }
    // The desktop point of the screen window's client point.
    static merok::kernel::POINT At(int x, int y) { return {kScreenX + x, kScreenY + y}; }
    // Builds the line expected in DrawCalls() for one drawing of the button: its key, then the
    // state flags combined into one number.
    std::string Drawn(int state) const {
        return "button " + Key(object_) + " " + std::to_string(state);
    }
    // Searches the whole log for a WM_COMMAND sent to the screen window with BN_CLICKED in the
    // high word of lParam. An earlier click still counts, so the log must be cleared before asking
    // about a later one.
    bool Clicked() {
        for (const auto& e : Log().Entries())
            if (e.hwnd.value == screen_.window && e.message == user::WM_COMMAND &&
                (e.lParam >> 16) == user::BN_CLICKED)
                return true;
        return false;
    }
    // Finds the line anywhere in the list, so extra calls and their order don't matter. Tests that
    // care about order compare the whole list, or its front or back.
    static bool Has(const std::vector<std::string>& calls, const std::string& line) {
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
};

TEST_F(ButtonsTest, AReleaseInsideAsksTheDrawingModuleForTheClick) {
    screen_.mode = kScreenRun;
    HWND button = CommandButton();
    // With the button's corner at (10, 20), this point is (5, 6) inside it.
    desktop_.MoveMouse(At(15, 26));
    desktop_.Press(user::MouseButton::kLeft);
    desktop_.Pump();
    // Focused and pressed while held.
    EXPECT_TRUE(Has(DrawCalls(), Drawn(kDrawButtonFocused | kDrawButtonPressed)));
    EXPECT_EQ(object_.mouse_capture, 1);
    // Forgets the calls of the press, so that the click line found below can only come from the
    // release.
    DrawCalls().clear();
    desktop_.Release(user::MouseButton::kLeft);
    desktop_.Pump();
    EXPECT_EQ(object_.mouse_capture, 0);
    // The question carries the point relative to the button: 15 - 10 = 5 and 26 - 20 = 6.
    EXPECT_TRUE(Has(DrawCalls(), "click " + Key(object_) + " 5,6"));
    EXPECT_TRUE(Clicked());
    EXPECT_EQ(user::GetFocus(), button);

    // The drawing module may keep the release: no click then.
    Log().Clear();
    // The answer 0 is the only thing that differs from the first click. The log was cleared just
    // before, or Clicked() would find the first BN_CLICKED again.
    merok::outside::DrawSetClickAnswer(0);
    desktop_.Click(At(15, 26));
    desktop_.Pump();
    EXPECT_FALSE(Clicked());
}

TEST_F(ButtonsTest, AReleaseOutsideFiresNothing) {
    screen_.mode = kScreenRun;
    CommandButton();
    desktop_.MoveMouse(At(15, 26));
    desktop_.Press(user::MouseButton::kLeft);
    desktop_.Pump();
    // Cleared after the press, so that a focused but unpressed drawing found below must come from
    // the move and not from the button taking the focus.
    DrawCalls().clear();
    // The button covers x 10 to 89 and y 20 to 43, so (200, 200) is well outside, while the mouse
    // button is still down.
    desktop_.MoveMouse(At(200, 200));
    desktop_.Pump();
    // Out of the button while held: shown released again.
    EXPECT_TRUE(Has(DrawCalls(), Drawn(kDrawButtonFocused)));
    desktop_.Release(user::MouseButton::kLeft);
    desktop_.Pump();
    // rfind with position 0 gives 0 only when the line begins with "click". The drawing module
    // must not even be asked, which is stricter than finding no BN_CLICKED.
    for (const auto& line : DrawCalls()) EXPECT_NE(line.rfind("click", 0), 0u) << line;
    EXPECT_FALSE(Clicked());
    // The capture mark must be dropped on this path too, although no click follows.
    EXPECT_EQ(object_.mouse_capture, 0);
}

TEST_F(ButtonsTest, FocusFromAnotherControlResetsTheDefaultMark) {
    screen_.mode = kScreenRun;
    // A second control is needed to hold the focus, since the test is about focus passing between
    // two controls of the same screen.
    ScreenObjectRecord& list = Another();
    list.type = kObjectListBox;
    HWND list_window =
        Place(QLCREATEWINDOW_QL_LISTBOX("", user::WS_CHILD | user::WS_VISIBLE, &screen_, &list), 10,
              60, 80, 60);
    HWND button = CommandButton();
    struct Case {
        std::uint8_t is_default;
        bool reset;
    };
    // A button that is not the default (0) has the mark reset when it gains the focus; one that is
    // the default already (1) does not.
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        object_.is_default = c.is_default;
        // Puts the focus back on the list, as the button kept it after the previous round. The
        // calls are cleared only afterwards, so each round sees just the button's gain.
        user::SetFocus(list_window);
        DrawCalls().clear();
        ScrnCalls().clear();
        user::SetFocus(button);
        // Stops the test here if nothing was drawn, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(DrawCalls().empty());
        // The reset has to be the first call, ahead of the button's own drawing, so only the front
        // of the list is compared.
        EXPECT_EQ(DrawCalls().front() == "reset-default", c.reset);
        EXPECT_TRUE(Has(DrawCalls(), Drawn(kDrawButtonFocused)));
        EXPECT_TRUE(Has(ScrnCalls(), "focus-in " + Key(object_)));
    }
    // Leaving for the other control resets the mark too, and reports the focus going.
    DrawCalls().clear();
    ScrnCalls().clear();
    // The last round left is_default at 1, so this shows that leaving resets the mark even for a
    // default button.
    user::SetFocus(list_window);
    EXPECT_TRUE(Has(DrawCalls(), "reset-default"));
    EXPECT_TRUE(Has(ScrnCalls(), "focus-out " + Key(object_)));
    // Disabled, the button is drawn with state 6.
    DrawCalls().clear();
    // The focus has already moved to the list, so the state expected is the disabled flag alone,
    // without the focused one.
    user::EnableWindow(button, 0);
    EXPECT_TRUE(Has(DrawCalls(), Drawn(kDrawButtonDisabled)));
}

TEST_F(ButtonsTest, PaintDrawsTheStateInRunModeOnly) {
    for (std::int16_t mode : {kScreenRun, kScreenDesign}) {
        screen_.mode = mode;
        HWND button = CommandButton();
        // Only the run mode round gives the button the focus, which is why the expected states
        // below are focused in run mode and 0 in design mode.
        if (mode == kScreenRun) user::SetFocus(button);
        // Taking the focus draws the button as well. Without this clear, the exact comparison
        // below would see more than the one drawing of the paint.
        DrawCalls().clear();
        user::InvalidateRect(button, nullptr, 1);
        user::UpdateWindow(button);
        EXPECT_EQ(DrawCalls(),
                  (std::vector<std::string>{Drawn(mode == kScreenRun ? kDrawButtonFocused : 0)}));
        // Pressed by BM_SETSTATE: run mode draws it so, design mode ignores it.
        DrawCalls().clear();
        user::SendMessage(button, user::BM_SETSTATE, 1, 0);
        EXPECT_EQ(DrawCalls().empty(), mode == kScreenDesign);
        if (mode == kScreenRun) {
            EXPECT_EQ(DrawCalls().back(), Drawn(kDrawButtonFocused | kDrawButtonPressed));
        }
        // The next round makes a new window from the same object_, so this one has to go first.
        user::DestroyWindow(button);
    }
}

TEST_F(ButtonsTest, ACheckChangeRepaintsTheMarkWhereItShows) {
    screen_.mode = kScreenRun;
    std::vector<merok::kernel::RECT> painted;
    // The handler notes the update rectangle of each WM_PAINT of the screen window, since the mark
    // is repainted through the parent. It reads the rectangle on arrival, before painting
    // validates it, and returns no result of its own.
    Log().SetHandler([&](HWND hwnd, user::UINT message, user::WPARAM,
                         user::LPARAM) -> std::optional<user::LRESULT> {
        if (message == user::WM_PAINT && hwnd == ScreenWindow()) {
            merok::kernel::RECT r;
            user::GetUpdateRect(hwnd, &r, 0);
            painted.push_back(r);
        }
        return std::nullopt;
    });
    object_.type = kObjectOptionButton;
    struct Case {
        user::DWORD style;
        merok::kernel::RECT mark;
    };
    // The mark is 12 wide and as high as the control. It normally starts at the left edge, 10 to
    // 22; with BS_LEFTTEXT it ends at the right edge, 10 + 100 = 110, and so starts at 98.
    for (const Case& c : {Case{user::BS_RADIOBUTTON, {10, 20, 22, 36}},
                          Case{user::BS_RADIOBUTTON | user::BS_LEFTTEXT, {98, 20, 110, 36}}}) {
        HWND option =
            Place(QLCREATEWINDOW_QL_BUTTON("Option", user::WS_CHILD | user::WS_VISIBLE | c.style,
                                           &screen_, &object_),
                  10, 20, 100, 16);
        // Drops the paints caused by creating and placing the window, so the count below covers
        // the check change alone.
        painted.clear();
        user::SendMessage(option, user::BM_SETCHECK, 1, 0);
        // No pump runs in between, so the paint must happen within the SendMessage itself. The
        // assertion also guards the indexing of painted[0].
        ASSERT_EQ(painted.size(), 1u);
        EXPECT_EQ(painted[0].left, c.mark.left);
        EXPECT_EQ(painted[0].top, c.mark.top);
        EXPECT_EQ(painted[0].right, c.mark.right);
        EXPECT_EQ(painted[0].bottom, c.mark.bottom);
        EXPECT_EQ(user::SendMessage(option, user::BM_GETCHECK, 0, 0), 1);
        // The same state again changes nothing.
        user::SendMessage(option, user::BM_SETCHECK, 1, 0);
        EXPECT_EQ(painted.size(), 1u);
        user::DestroyWindow(option);
        // Lets the paint left by the destroyed window finish, so that its area cannot join the
        // update rectangle measured in the next round.
        desktop_.Pump();
    }
}

TEST_F(ButtonsTest, ATransparentOptionIsRepaintedWhenReleased) {
    screen_.mode = kScreenRun;
    object_.type = kObjectCheckBox;
    object_.transparent = 1;
    HWND check = Place(
        QLCREATEWINDOW_QL_BUTTON("Check", user::WS_CHILD | user::WS_VISIBLE | user::BS_CHECKBOX,
                                 &screen_, &object_),
        10, 20, 100, 16);
    user::SendMessage(check, user::BM_SETSTATE, 1, 0);
    // The press alone asks for no drawing, and nothing was cleared before, so creating and placing
    // the check box must have made no drawing calls either.
    EXPECT_TRUE(DrawCalls().empty());
    user::SendMessage(check, user::BM_SETSTATE, 0, 0);
    // Going from pressed to released asks for exactly one repaint of the object.
    EXPECT_EQ(DrawCalls(), (std::vector<std::string>{"repaint " + Key(object_)}));
    // Not pressed before: nothing to repaint.
    user::SendMessage(check, user::BM_SETSTATE, 0, 0);
    EXPECT_EQ(DrawCalls().size(), 1u);
}

// Here object_ is the group itself and members use records from Another(). CommandButton() would
// turn the group's record into a button, so these tests don't call it.
class GroupsTest : public ButtonsTest {
protected:
    void SetUp() override {
        // The base set-up runs first, because the lines after it use screen_ and object_.
        ButtonsTest::SetUp();
        object_.type = kObjectGroup;
        group_ = Place(
            QLCREATEWINDOW_QL_GROUP("Group", user::WS_CHILD | user::WS_VISIBLE, &screen_, &object_),
            10, 10, 300, 200);
    }
    // A member of the group with its window in the group.
    HWND Member(ScreenObjectRecord& m, std::uint16_t type, user::DWORD style, int y) {
        // The record is linked to its group before the window is created. Creation is given the
        // screen, yet the window must end up as a child of the group, which is checked below.
        m.type = type;
        m.group = &object_;
        m.rect = {0, 0, 100, 20};
        // The group keeps a plain pointer, so the record must live as long as the group uses its
        // members.
        object_.members.push_back(&m);
        // Any type other than list box or scroll bar becomes a button window, and the style then
        // decides its kind.
        HWND w = type == kObjectListBox     ? QLCREATEWINDOW_QL_LISTBOX("", style, &screen_, &m)
                 : type == kObjectScrollBar ? QLCREATEWINDOW_QL_SCROLLBAR("", style, &screen_, &m)
                                            : QLCREATEWINDOW_QL_BUTTON("", style, &screen_, &m);
        EXPECT_EQ(user::GetParent(w), group_);
        return Place(w, 10, y, 100, 20);
    }
    HWND group_;
};

TEST_F(GroupsTest, MembersAreColouredWithTheScreensBrush) {
    screen_.mode = kScreenRun;
    ScreenObjectRecord &option = Another(), &list = Another();
    const user::DWORD child = user::WS_CHILD | user::WS_VISIBLE;
    HWND option_window = Member(option, kObjectOptionButton, child | user::BS_RADIOBUTTON, 10);
    HWND list_window = Member(list, kObjectListBox, child, 40);
    struct Case {
        HWND window;
        ScreenObjectRecord* member;
        std::uint32_t brush_color;  // the colour the screen's brush was made for
        int back_mode;
    };
    // Both members get the same transparency and back colour, so only their types can explain the
    // different results.
    option.transparent = list.transparent = 1;
    option.back_color = list.back_color = 0x00336699;
    list.text_color = 0x000000FF;
    // Only option buttons and check boxes show the group through.
    for (const Case& c : {Case{option_window, &option, 0xFFFFFFFF, merok::gdi::TRANSPARENT},
                          Case{list_window, &list, 0x00336699, merok::gdi::OPAQUE}}) {
        const merok::gdi::HDC dc = user::GetDC(c.window);
        // Sends the message as a control would, with the DC in wParam, and the window in the low
        // word and the control kind in the high word of lParam. The list box is sent as
        // CTLCOLOR_BTN too, so the kind in the message cannot be what tells the two apart.
        const auto brush = user::SendMessage(
            group_, user::WM_CTLCOLOR, dc.value,
            static_cast<user::LPARAM>(user::HwndImage(c.window) | (user::CTLCOLOR_BTN << 16)));
        EXPECT_NE(brush, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(brush), screen_.control_brush);
        // The screen holds one brush and the colour it was made for. The option leaves 0xFFFFFFFF
        // there, then the list box replaces it with its own 0x00336699.
        EXPECT_EQ(screen_.control_brush_color, c.brush_color);
        EXPECT_EQ(merok::gdi::GetBkMode(dc), c.back_mode);
        EXPECT_EQ(merok::gdi::GetTextColor(dc), c.member->text_color);
        user::ReleaseDC(c.window, dc);
    }
    // The brush left by the last case is still held by the screen record, so the test deletes it.
    merok::gdi::DeleteObject(merok::gdi::HBRUSH{screen_.control_brush});
}

TEST_F(GroupsTest, PaintingRepaintsMemberGroupsAsTheModeSays) {
    ScreenObjectRecord &inner = Another(), &plain = Another();
    inner.type = kObjectGroup;
    plain.type = kObjectGroup;
    plain.transparent = 1;
    // The members are put in the list directly and have no windows; the group needs only their
    // records to ask for their repaint.
    object_.members = {&inner, &plain};
    ScrnObjectKey(&inner);
    ScrnObjectKey(&plain);
    for (std::int16_t mode : {kScreenDesign, kScreenRun}) {
        screen_.mode = mode;
        DrawCalls().clear();
        user::InvalidateRect(group_, nullptr, 1);
        user::UpdateWindow(group_);
        std::vector<std::string> want{"group " + Key(object_) + " none"};
        // The group paints itself first, then its members in list order. Design mode repaints both
        // inner groups, giving three lines; run mode repaints only the transparent one, giving
        // two.
        if (mode == kScreenDesign) want.push_back("repaint " + Key(inner));
        want.push_back("repaint " + Key(plain));
        EXPECT_EQ(DrawCalls(), want);
    }
    // Nothing is erased; owner-drawn members' items are answered.
    EXPECT_EQ(user::SendMessage(group_, user::WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(user::SendMessage(group_, user::WM_DRAWITEM, 5, 0), 1);
}

TEST_F(GroupsTest, MembersNotificationsReachTheScreenModule) {
    screen_.mode = kScreenRun;
    ScreenObjectRecord &bar = Another(), &off = Another();
    const user::DWORD child = user::WS_CHILD | user::WS_VISIBLE;
    HWND bar_window = Member(bar, kObjectScrollBar, child | user::SBS_HORZ, 10);
    HWND off_window = Member(off, kObjectCheckBox, child | user::BS_CHECKBOX, 40);
    // Creating and placing the members may already have reported calls, and the comparison below
    // is exact.
    ScrnCalls().clear();
    user::SendMessage(group_, user::WM_COMMAND, 77, 0);
    // The scroll bar's window is in the high word of lParam. The group has to find the member from
    // it, since the call expected below names the bar's key and not its window.
    user::SendMessage(group_, user::WM_HSCROLL, user::SB_LINEDOWN,
                      static_cast<user::LPARAM>(user::HwndImage(bar_window)) << 16);
    EXPECT_EQ(ScrnCalls(),
              (std::vector<std::string>{"command 77", "scroll " + Key(bar) + " " +
                                                          std::to_string(user::WM_HSCROLL) + " " +
                                                          std::to_string(user::SB_LINEDOWN)}));
    // Enabling the group enables each member as its own flag says.
    off.enabled = 0;
    user::EnableWindow(group_, 0);
    // The group is disabled first because enabling an enabled window changes nothing. The members
    // then differ: the bar comes back enabled, while the check box stays disabled because its flag
    // is 0.
    user::EnableWindow(group_, 1);
    EXPECT_TRUE(user::IsWindowEnabled(bar_window));
    EXPECT_FALSE(user::IsWindowEnabled(off_window));
}

}  // namespace
