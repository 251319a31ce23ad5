// Buttons and statics: check and push states by message, mouse and space bar, the
// notifications, auto radio groups, owner drawing; statics keep text and icons.
#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/tests/control_fixture.h"

namespace merok::user {
namespace {

using ButtonTest = ControlTest;

// Each row clicks one button three times and checks its state after every click. BS_AUTO3STATE
// goes 1, 2, 0, back to unchecked on the third, while an auto radio button stays checked however
// often it is clicked.
TEST_F(ButtonTest, ClickKindsStepTheirCheckAndNotify) {
    struct Case {
        DWORD style;
        std::vector<LRESULT> checks;  // after each of three clicks
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, {0, 0, 0}},
        {BS_CHECKBOX, {0, 0, 0}},  // the parent checks it
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED, BST_CHECKED}},
    };
    for (const Case& c : cases) {
        HWND b = Make(kButtonClass, "&Go", c.style, 10, 10, 80, 24);
        for (LRESULT want : c.checks) {
            // Without the pause, clicks at the same point would fall within the double-click time
            // and the second would arrive as a double click.
            desktop_.Advance(1000);  // single clicks, never a double click
            desktop_.Click(Screen(b, 5, 5));
            EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), want) << c.style;
            // One entry is expected per pass, so this relies on Notes() not carrying over the
            // notifications of earlier clicks.
            EXPECT_EQ(Notes(), std::vector<WORD>{BN_CLICKED}) << c.style;
        }
        EXPECT_EQ(GetFocus(), b);
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, PressShowsPushedAndReleaseOutsideDoesNotClick) {
    HWND b = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 80, 24);
    desktop_.MoveMouse(Screen(b, 5, 5));
    desktop_.Press(MouseButton::kLeft);
    // The press both pushes the button and gives it the focus, so the two bits come together.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    desktop_.MoveMouse(Screen(b, 200, 5));
    // Dragging off the button lifts it but leaves the focus; the button still holds the capture,
    // which is how it learns of the release outside.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_FOCUS);
    desktop_.Release(MouseButton::kLeft);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(GetCapture(), HWND{});

    // The space bar pushes on the way down and clicks on the way up.
    desktop_.KeyDown(VK_SPACE);
    // Masked because the state also carries the focus bit here.
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    desktop_.KeyUp(VK_SPACE);
    EXPECT_EQ(Notes(), std::vector<WORD>{BN_CLICKED});
}

TEST_F(ButtonTest, MessagesSetStateAndStyle) {
    HWND b = Make(kButtonClass, "x", BS_3STATE, 10, 10, 80, 24);
    SendMessage(b, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    SendMessage(b, BM_SETSTATE, kTrue, 0);
    // The check state sits in the low bits and the pushed bit beside them, so setting one leaves
    // the other as it was.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), BST_INDETERMINATE | BST_PUSHED);
    SendMessage(b, BM_SETSTATE, kFalse, 0);
    EXPECT_TRUE(Notes().empty());  // no notification for state set by message

    HWND plain = Make(kButtonClass, "x", BS_CHECKBOX, 10, 40, 80, 24, 101);
    // Any nonzero check value counts as checked on a two-state button: 2 goes in and 1 comes back.
    SendMessage(plain, BM_SETCHECK, BST_INDETERMINATE, 0);  // two states only
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_CHECKED);

    HWND push = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 70, 80, 24, 102);
    // A dialog tells default from ordinary push buttons by this code, so it has to follow the
    // style when BM_SETSTYLE changes it below.
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, kTrue);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // Button styles live in the low word; the mask drops the window styles above them.
    EXPECT_EQ(GetWindowLong(push, GWL_STYLE) & 0xFFFF, static_cast<LONG>(BS_DEFPUSHBUTTON));
}

TEST_F(ButtonTest, AutoRadioClearsTheOthersOfItsGroup) {
    // WS_GROUP opens a group that runs up to the next control with that style, so a, b and c
    // belong together and the fourth button starts another.
    HWND a = Make(kButtonClass, "a", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 1);
    HWND b = Make(kButtonClass, "b", BS_AUTORADIOBUTTON, 10, 30, 80, 20, 2);
    HWND c = Make(kButtonClass, "c", BS_AUTORADIOBUTTON, 10, 50, 80, 20, 3);
    HWND other = Make(kButtonClass, "d", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 80, 20, 4);
    // Checked beforehand, so that clearing beyond the group's end would show.
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    desktop_.Click(Screen(a, 3, 3));
    desktop_.Advance(1000);
    desktop_.Click(Screen(c, 3, 3));
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
}

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheParentToDraw) {
    std::vector<UINT> actions, states;
    // Returning no value leaves every other message to its usual handling; only WM_DRAWITEM is
    // recorded and answered.
    log().SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_DRAWITEM) return std::nullopt;
        auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        EXPECT_EQ(dis->CtlType, ODT_BUTTON);
        EXPECT_EQ(dis->CtlID, 100u);
        actions.push_back(dis->itemAction);
        states.push_back(dis->itemState);
        return kTrue;
    });
    // The handler is set before the button is made so that its first drawing is recorded too.
    HWND b = Make(kButtonClass, "", BS_OWNERDRAW, 10, 10, 40, 40);
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), ODA_DRAWENTIRE);
    actions.clear();
    states.clear();
    desktop_.MoveMouse(Screen(b, 5, 5));
    desktop_.Press(MouseButton::kLeft);
    desktop_.Release(MouseButton::kLeft);
    // The press yields the focus change first, then the selection with both bits set; the release
    // yields a second ODA_SELECT with only the focus bit left.
    std::vector<UINT> want_actions{ODA_FOCUS, ODA_SELECT, ODA_SELECT};
    std::vector<UINT> want_states{ODS_FOCUS, ODS_FOCUS | ODS_SELECTED, ODS_FOCUS};
    // Paints of the whole button may come between.
    std::vector<UINT> got_actions, got_states;
    // Actions and states were pushed in pairs, so one index filters both lists and keeps them
    // aligned.
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i] != ODA_DRAWENTIRE) {
            got_actions.push_back(actions[i]);
            got_states.push_back(states[i]);
        }
    EXPECT_EQ(got_actions, want_actions);
    EXPECT_EQ(got_states, want_states);
    // The handler refers to this test's local vectors, so it must be gone before they are.
    log().SetHandler(nullptr);
}

TEST_F(ButtonTest, DoubleClickOnRadioNotifies) {
    HWND r = Make(kButtonClass, "r", BS_RADIOBUTTON, 10, 10, 80, 20);
    desktop_.DoubleClick(Screen(r, 3, 3));
    // The first click notifies as usual and the second press adds only BN_DOUBLECLICKED; its
    // release does not count as another click.
    EXPECT_EQ(Notes(), (std::vector<WORD>{BN_CLICKED, BN_DOUBLECLICKED}));
}

TEST_F(ButtonTest, StaticsKeepTextAndIcon) {
    HWND s = Make(kStaticClass, "&Name:", SS_LEFT, 10, 10, 80, 20);
    // The ampersand marks the mnemonic when drawn but stays part of the text.
    EXPECT_EQ(Text(s), "&Name:");
    EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    SetWindowText(s, "Other");
    EXPECT_EQ(Text(s), "Other");
    HWND icon = Make(kStaticClass, "", SS_ICON, 10, 40, 32, 32, 101);
    // STM_SETICON answers the previous icon, and there was none yet.
    EXPECT_EQ(SendMessage(icon, STM_SETICON, 77, 0), 0);
    EXPECT_EQ(SendMessage(icon, STM_GETICON, 0, 0), 77);
}

}  // namespace
}  // namespace merok::user
