// Combo boxes: their child windows, the CB_ messages, selection by keys and mouse in the
// three kinds, the drop-down list and the notifications.
#include <gtest/gtest.h>

#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/system_metrics.h"
#include "platform/user/tests/control_fixture.h"

namespace merok::user {
namespace {

class ComboBoxTest : public ControlTest {
protected:
    HWND MakeCombo(DWORD style) {
        HWND c = Make(kComboBoxClass, "", style | WS_VSCROLL, 10, 10, 150, 120);
        for (const char* item : {"red", "green", "blue"})
            SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        desktop_.Pump();
        log().Clear();
        return c;
    }
    std::string LbText(HWND c, int i) {
        char buffer[32] = {};
        SendMessage(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
};

TEST_F(ComboBoxTest, ChildrenAndListMessages) {
    HWND c = MakeCombo(CBS_DROPDOWN | CBS_SORT);
    HWND edit = GetDlgItem(c, kComboEditId);
    ASSERT_TRUE(edit);
    char cls[16];
    GetClassName(edit, cls, sizeof cls);
    EXPECT_STREQ(cls, kEditClass);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(LbText(c, 0), "blue");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 1, 0), 5);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("r")),
              2);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("GREEN")),
              1);
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 1, 99), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 99);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(c), "green");  // the edit shows the selection
    EXPECT_EQ(
        SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("bl")),
        0);
    EXPECT_EQ(Text(edit), "blue");
    EXPECT_TRUE(Notes().empty());  // selections by message are not notified
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ComboBoxTest, DropDownListOpensChoosesAndCloses) {
    HWND c = MakeCombo(CBS_DROPDOWNLIST);
    EXPECT_EQ(GetDlgItem(c, kComboEditId), HWND{});
    RECT box;
    GetWindowRect(c, &box);
    EXPECT_LT(box.bottom - box.top, 120);  // the field only
    SetFocus(c);
    Notes();

    // Keys change the selection at once while closed.
    desktop_.Key(VK_DOWN);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(c), "red");
    EXPECT_EQ(Notes(), std::vector<WORD>{CBN_SELCHANGE});

    // F4 drops it; down moves in the list; Enter takes it.
    desktop_.Key(VK_F4);
    EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    RECT dropped;
    SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_GT(dropped.bottom, box.bottom);
    desktop_.Key(VK_DOWN);
    desktop_.Key(VK_RETURN);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // A click drops it, a click on an item chooses it.
    desktop_.Advance(1000);
    desktop_.Click(Screen(c, 10, 5));
    ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = HWND{};
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char cls[16];
        GetClassName(w, cls, sizeof cls);
        if (IsWindowVisible(w) && std::string(cls) == kListBoxClass) list = w;
    }
    ASSERT_TRUE(list);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    desktop_.Advance(1000);
    desktop_.Click(Screen(list, 5, item.top + 2));
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Text(c), "blue");
    std::vector<WORD> notes = Notes();
    EXPECT_EQ(notes.front(), CBN_DROPDOWN);
    EXPECT_EQ(notes.back(), CBN_CLOSEUP);

    // Esc closes without taking the list's move.
    SendMessage(c, CB_SHOWDROPDOWN, kTrue, 0);
    desktop_.Key(VK_UP);
    desktop_.Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    notes = Notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), CBN_SELENDCANCEL), notes.end());
}

TEST_F(ComboBoxTest, EditOfDropDownNotifiesAndArrowsSelect) {
    HWND c = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    SetFocus(c);
    EXPECT_EQ(GetFocus(), GetDlgItem(c, kComboEditId));
    EXPECT_EQ(Notes(), std::vector<WORD>{CBN_SETFOCUS});
    desktop_.Type("x");
    EXPECT_EQ(Text(c), "x");
    EXPECT_EQ(Notes(), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    desktop_.Key(VK_DOWN);
    EXPECT_EQ(Text(c), "red");
    EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0), MAKELONG(0, 3));
    std::vector<WORD> notes = Notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), CBN_SELCHANGE), notes.end());
    SendMessage(c, CB_LIMITTEXT, 4, 0);
    SendMessage(c, CB_SETEDITSEL, 0, MAKELONG(3, 3));
    desktop_.Type("abc");
    EXPECT_EQ(Text(c), "reda");
}

TEST_F(ComboBoxTest, SimpleKeepsItsListShownAndNotifiesDoubleClicks) {
    HWND c = MakeCombo(CBS_SIMPLE);
    HWND list = GetDlgItem(c, kComboListId);
    ASSERT_TRUE(list);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    desktop_.DoubleClick(Screen(list, 5, item.top + 2));
    EXPECT_EQ(Text(c), "green");
    std::vector<WORD> notes = Notes();
    EXPECT_EQ(notes.back(), CBN_DBLCLK);
}

}  // namespace
}  // namespace merok::user

namespace merok::user {
namespace {

// Screens make their boxes at 200 x 200 and place them after: the parts follow the box.
TEST_F(ComboBoxTest, PlacedAfterCreationItsPartsFollow) {
    for (DWORD vscroll : {WS_VSCROLL, DWORD{0}}) {
        HWND c = Make(kComboBoxClass, "", CBS_DROPDOWN | vscroll, 0, 0, 200, 200);
        for (int i = 0; i < 20; ++i)  // more than the list shows
            SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("red"));
        EXPECT_FALSE(StyleOf(c) & WS_VSCROLL);  // the box has no scroll bar round it
        SetWindowPos(c, HWND{}, 30, 40, 120, 90, SWP_NOZORDER);
        desktop_.Pump();
        RECT box, edit;
        GetWindowRect(c, &box);
        GetWindowRect(GetDlgItem(c, kComboEditId), &edit);
        const int field = box.bottom - box.top;
        EXPECT_LT(field, 90);
        EXPECT_EQ(box.right - box.left, 120);
        EXPECT_EQ(edit.left, box.left);
        EXPECT_EQ(edit.right, box.right - GetSystemMetrics(SM_CXVSCROLL));  // the button's room
        EXPECT_EQ(edit.bottom - edit.top, field);
        // The button at the new right edge drops a list as wide as the box and as tall as the
        // rest of the height it was given, with the box's scroll bar.
        desktop_.Click(POINT{box.right - 3, box.top + field / 2});
        ASSERT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0)) << vscroll;
        RECT dropped;
        SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        EXPECT_EQ(dropped, (RECT{box.left, box.top, box.right, box.top + 90}));
        HWND list = WindowFromPoint(POINT{box.left + 5, box.bottom + 5});
        EXPECT_NE(list, holder_);
        EXPECT_EQ(StyleOf(list) & WS_VSCROLL, vscroll);
        desktop_.Key(VK_ESCAPE);
        DestroyWindow(c);
    }
    // A simple box's list fills the height below its edit.
    HWND simple = Make(kComboBoxClass, "", CBS_SIMPLE | WS_VSCROLL, 0, 0, 200, 200);
    SetWindowPos(simple, HWND{}, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
    RECT box, list;
    GetWindowRect(simple, &box);
    GetWindowRect(GetDlgItem(simple, kComboListId), &list);
    EXPECT_EQ(box, (RECT{box.left, box.top, box.left + 100, box.top + 80}));
    EXPECT_EQ(list.right - list.left, 100);
    EXPECT_EQ(list.bottom, box.bottom);
}

}  // namespace
}  // namespace merok::user
