// List boxes: adding, sorting, finding, item data, single, multiple and extended selection by
// message, keys and mouse, scrolling to the caret, owner-drawn items and notifications.
#include <gtest/gtest.h>

#include "platform/kernel/dos_file.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/tests/control_fixture.h"
#include "testkit/testkit.h"

namespace merok::user {
namespace {

// Works list boxes by message, key and mouse, then reads the result back through LB_ queries and
// the notification codes that Notes() returns and empties. MakeList fills a list, gives it the
// focus and clears the log, so later keys reach it and its set-up leaves no notes behind. Mouse
// tests turn an index into a screen point with ItemPoint, which uses the present scroll position
// and so has to be asked again after scrolling. The derived fixture near the end maps a temporary
// directory as a drive and checks the listing of files, directories and drives on top of the same
// helpers.
class ListBoxTest : public ControlTest {
protected:
    // Items go in with LB_ADDSTRING, so with LBS_SORT their final order is the list's and not that
    // of the argument.
    HWND MakeList(DWORD style, std::vector<const char*> items, int cy = 100) {
        HWND l = Make(kListBoxClass, "", style, 10, 10, 150, cy);
        for (const char* item : items)
            SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SetFocus(l);
        desktop_.Pump();
        log().Clear();
        return l;
    }
    std::string ItemText(HWND l, int i) {
        // LB_GETTEXT is not told the size of the buffer, so items read through this helper must be
        // shorter than 64 characters.
        char buffer[64] = {};
        SendMessage(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    // The item rectangle is in client coordinates and is moved just inside its top left corner
    // before conversion. The item has to be in view for a click there to hit it.
    POINT ItemPoint(HWND l, int i) {
        RECT r;
        SendMessage(l, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return Screen(l, r.left + 3, r.top + 1);
    }
};

TEST_F(ListBoxTest, ItemsSortFindAndData) {
    HWND l = MakeList(LBS_SORT, {"pear", "Apple", "fig"});
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(l, 0), "Apple");
    EXPECT_EQ(ItemText(l, 2), "pear");
    EXPECT_EQ(SendMessage(l, LB_GETTEXTLEN, 2, 0), 4);
    // LB_INSERTSTRING ignores LBS_SORT. The list is now Apple, zz, fig, pear, and an index of -1
    // then appends "end" as item 4.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);  // in place
    EXPECT_EQ(
        SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("end")),
        4);
    // The search matches the start of an item without regard to case, so "PE" finds pear. A start
    // of -1 searches from the first item.
    EXPECT_EQ(
        SendMessage(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PE")), 3);
    // The search begins after item 3, finds nothing in "end" and goes on from the top to Apple at
    // 0.
    EXPECT_EQ(SendMessage(l, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("a")), 0);  // round
    EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("FIG")),
              2);
    // The exact search wants the whole string, so "fi" does not find fig, though the prefix search
    // would.
    EXPECT_EQ(
        SendMessage(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("fi")),
        LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 2, 0x1234), LB_OKAY);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 0x1234);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 9, 0), LB_ERR);
    // The answer is the number of items left. Deleting zz moves fig from 2 to 1, and its item data
    // has to move with it.
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 1, 0), 4);
    EXPECT_EQ(ItemText(l, 1), "fig");
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 1, 0), 0x1234);
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 9, 0), LB_ERR);
    SendMessage(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, SingleSelectionByMessageKeysAndMouse) {
    HWND l = MakeList(LBS_NOTIFY | WS_VSCROLL,
                      {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}, 60);
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Notes().empty());  // no notification for a selection by message
    EXPECT_EQ(SendMessage(l, LB_GETSEL, 2, 0), 1);
    // The count of selected items exists only for lists with multiple selection, so a
    // single-selection list answers with an error.
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), LB_ERR);

    desktop_.Key(VK_DOWN);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Notes(), std::vector<WORD>{LBN_SELCHANGE});
    desktop_.Key(VK_END);
    // There are twelve items, so the last index is 11; at a height of 60 it cannot show while item
    // 0 is at the top.
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 11);
    EXPECT_GT(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);  // scrolled to show it
    int top = static_cast<int>(SendMessage(l, LB_GETTOPINDEX, 0, 0));
    EXPECT_EQ(GetScrollPos(l, SB_VERT), top);  // the scroll bar follows
    desktop_.Key(VK_HOME);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(GetScrollPos(l, SB_VERT), 0);
    desktop_.Type("g");  // the next item starting with the character
    // From item 0, typing "g" goes to the seventh item, index 6.
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 6);
    // Throws away the notes from End, Home and the typed character, so the next check sees those
    // of the click alone.
    Notes();

    // Read again because typing the character may have scrolled the list.
    top = static_cast<int>(SendMessage(l, LB_GETTOPINDEX, 0, 0));
    // The pause keeps this click from pairing with an earlier or later one as a double-click.
    desktop_.Advance(1000);
    desktop_.Click(ItemPoint(l, top + 1));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), top + 1);
    EXPECT_EQ(Notes(), std::vector<WORD>{LBN_SELCHANGE});
    desktop_.Advance(1000);
    desktop_.DoubleClick(ItemPoint(l, top));
    // The first click of the pair selects the item and the second reports the double-click.
    EXPECT_EQ(Notes(), (std::vector<WORD>{LBN_SELCHANGE, LBN_DBLCLK}));
    // An index of -1 removes the selection. The answer is LB_ERR even though the request is
    // carried out, as the next query shows.
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, WithoutNotifyNoSelectionNotes) {
    HWND l = MakeList(0, {"a", "b"});
    desktop_.Key(VK_DOWN);
    // A new list has no selection, so the first Down selects item 0 rather than item 1.
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(ListBoxTest, MultipleSelectionToggles) {
    HWND l = MakeList(LBS_MULTIPLESEL | LBS_NOTIFY, {"a", "b", "c", "d"});
    desktop_.Click(ItemPoint(l, 1));
    desktop_.Advance(1000);
    desktop_.Click(ItemPoint(l, 3));
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
    desktop_.Key(VK_SPACE);  // the caret item, 3, toggles off
    // The answer is the number of indexes written, so just items[0] is filled here.
    int items[4] = {};
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 1);
    EXPECT_EQ(items[0], 1);
    // The index is in the low word of lParam, where 0xFFFF stands for -1 and selects or clears the
    // whole list.
    SendMessage(l, LB_SETSEL, kTrue, MAKELONG(0xFFFF, 0));  // all
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 4);
    // The range includes both ends. Clearing 1 to 2 out of four selected items leaves 0 and 3.
    SendMessage(l, LB_SELITEMRANGE, kFalse, MAKELONG(1, 2));
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
    // LB_SETCURSEL is for single-selection lists and fails here.
    EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 1, 0), LB_ERR);
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndCtrl) {
    HWND l = MakeList(LBS_EXTENDEDSEL | LBS_NOTIFY, {"a", "b", "c", "d", "e"});
    // A plain click selects item 1 and sets the anchor. Two Down keys with Shift stretch the
    // selection from there to item 3, which makes three items.
    desktop_.Click(ItemPoint(l, 1));
    desktop_.KeyDown(VK_SHIFT);
    desktop_.Key(VK_DOWN);
    desktop_.Key(VK_DOWN);
    desktop_.KeyUp(VK_SHIFT);
    int items[5] = {};
    EXPECT_EQ(SendMessage(l, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(items)), 3);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[2], 3);
    desktop_.KeyDown(VK_CONTROL);
    desktop_.Advance(1000);
    desktop_.Click(ItemPoint(l, 0));  // adds one
    desktop_.KeyUp(VK_CONTROL);
    // Ctrl keeps the three items of the range and adds item 0 to them.
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 4);
    desktop_.Key(VK_END);  // a plain move selects only the caret item
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(l, LB_GETCARETINDEX, 0, 0), 4);
}

TEST_F(ListBoxTest, OwnerDrawnVariableAsksForHeightsAndDrawing) {
    std::vector<UINT> drawn;
    // The handler must be in place before the items are added, since the list asks for each height
    // through WM_MEASUREITEM. Messages it does not handle return nullopt and get their usual
    // treatment.
    log().SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Heights grow with the index: 10, 15 and 20 for items 0, 1 and 2.
            mis->itemHeight = 10 + mis->itemID * 5;
            return kTrue;
        }
        if (message == WM_DRAWITEM) {
            drawn.push_back(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->itemID);
            return kTrue;
        }
        return std::nullopt;
    });
    HWND l = Make(kListBoxClass, "", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 10, 10, 100, 100);
    for (const char* s : {"x", "y", "z"})
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 2, 0), 20);
    RECT r;
    SendMessage(l, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    // Item 2 starts below the two before it, at 10 + 15 = 25.
    EXPECT_EQ(r.top, 25);
    // Forces the paint now. The three items take 45 pixels in all and fit in the list, so each is
    // drawn once and in order.
    UpdateWindow(l);
    EXPECT_EQ(drawn, (std::vector<UINT>{0, 1, 2}));
    // The handler holds a reference to the local vector, so it is taken out before the vector goes
    // away.
    log().SetHandler(nullptr);
}

TEST_F(ListBoxTest, RedrawOffStillKeepsItems) {
    HWND l = MakeList(0, {});
    SendMessage(l, WM_SETREDRAW, kFalse, 0);
    // Adding items while drawing is off must still update the count and the scrolling limits,
    // which the checks after it rely on.
    for (int i = 0; i < 50; ++i) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    SendMessage(l, WM_SETREDRAW, kTrue, 0);
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), 50);
    EXPECT_EQ(SendMessage(l, LB_SETTOPINDEX, 10, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 10);
}

TEST_F(ListBoxTest, SeveralColumnsFlowDownThenAcross) {
    HWND l = Make(kListBoxClass, "", LBS_MULTICOLUMN | LBS_NOTIFY | WS_HSCROLL, 10, 10, 150, 100);
    for (int i = 0; i < 20; ++i) {
        std::string text = "item " + std::to_string(i);
        SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    EXPECT_EQ(SendMessage(l, LB_SETCOLUMNWIDTH, 50, 0), LB_OKAY);
    RECT client;
    GetClientRect(l, &client);
    const int h = static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    // Only whole rows count, as a column holds no partly visible item. The tests below are written
    // in terms of rows because the item height depends on the font.
    const int rows = client.bottom / h;
    ASSERT_GT(rows, 1);
    RECT r;
    // Item rows + 1 is the second item of the second column, so it starts one column width across
    // and one item height down.
    SendMessage(l, LB_GETITEMRECT, static_cast<WPARAM>(rows + 1), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, h);
    EXPECT_EQ(r.right, 100);

    // The mouse and the keys: left and right go a column, up and down an item.
    SetFocus(l);
    // An x of 60 is in the second column, which covers 50 to 99, and h + 2 is in its second row.
    desktop_.Click(Screen(l, 60, h + 2));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), rows + 1);
    desktop_.Key(VK_RIGHT);
    // A step right keeps the row and adds a column's worth of items, so the index grows by rows.
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2 * rows + 1);
    desktop_.Key(VK_UP);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2 * rows);
    desktop_.Key(VK_LEFT);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), rows);

    // Choosing the last item brings its column in, as the last of the three that show.
    const int columns = (20 + rows - 1) / rows;
    SendMessage(l, LB_SETCURSEL, 19, 0);
    // With 5 rows, for example, 20 items make 4 columns and item 19 is in column 3. Three columns
    // of 50 fit in the width of 150, so column 1 becomes the first to show and the top index is (3
    // - 2) * 5 = 5.
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), (19 / rows - 2) * rows);
    int min = 0, max = 0;
    GetScrollRange(l, SB_HORZ, &min, &max);
    // The bar counts columns, not items or pixels. Its maximum is the first column at which the
    // last three fill the list; with 4 columns that is 1.
    EXPECT_EQ(max, columns - 3);
    EXPECT_EQ(GetScrollPos(l, SB_HORZ), 19 / rows - 2);
    // The scroll bar moves by columns and keeps within them.
    SendMessage(l, WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), (19 / rows - 3) * rows);
    // The line to the right after going to the end must change nothing, as the position is already
    // the highest allowed.
    SendMessage(l, WM_HSCROLL, SB_RIGHT, 0);
    SendMessage(l, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), (columns - 3) * rows);
    SendMessage(l, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 0);
    // A top index names the column that holds it.
    SendMessage(l, LB_SETTOPINDEX, static_cast<WPARAM>(rows + 1), 0);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), rows);
}

TEST_F(ListBoxTest, HorizontalExtentScrollsByPixels) {
    HWND l = MakeList(WS_HSCROLL, {"a", "b"});
    RECT client;
    GetClientRect(l, &client);
    SendMessage(l, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(SendMessage(l, LB_GETHORIZONTALEXTENT, 0, 0), 400);
    int min = 0, max = 0;
    GetScrollRange(l, SB_HORZ, &min, &max);
    // The range covers just the part of the extent that does not fit in the client area.
    EXPECT_EQ(max, 400 - client.right);
    // A page is the width of the client area, so item rectangles move left by that much and keep
    // their full width of 400.
    SendMessage(l, WM_HSCROLL, SB_PAGERIGHT, 0);
    RECT r;
    SendMessage(l, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, -client.right);
    EXPECT_EQ(r.right, 400 - client.right);
    SendMessage(l, WM_HSCROLL, SB_PAGERIGHT, 0);
    SendMessage(l, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    // The second page is cut short at the end of the range. For a client width of 150 the view
    // stops at 250, not 300.
    EXPECT_EQ(r.left, -(400 - client.right));
    EXPECT_EQ(GetScrollPos(l, SB_HORZ), 400 - client.right);
    // A smaller extent pulls the view back.
    SendMessage(l, LB_SETHORIZONTALEXTENT, 0, 0);
    // With no extent there is nothing to scroll, so the offset has to return to 0 and not keep its
    // old value.
    SendMessage(l, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 0);
    // Tab stops only for a list made to use them.
    int stops[] = {20, 40};
    EXPECT_FALSE(SendMessage(l, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
    HWND tabbed = MakeList(LBS_USETABSTOPS, {"a\tb"});
    EXPECT_TRUE(SendMessage(tabbed, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
}

TEST_F(ListBoxTest, DraggingBelowTheListScrollsAnItemAtATime) {
    std::vector<const char*> items(20, "item");
    HWND l = MakeList(LBS_NOTIFY, items, 60);
    // The number of whole items that fit. The list shows 0 to visible - 1, so item "visible" is
    // the first one hidden.
    const int visible = 60 / static_cast<int>(SendMessage(l, LB_GETITEMHEIGHT, 0, 0));
    // The drag ends at y 70, below the list's height of 60. The list moves by one item and selects
    // the one that came into view.
    desktop_.Drag(ItemPoint(l, 0), Screen(l, 5, 70));
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), visible);
    EXPECT_EQ(SendMessage(l, LB_GETTOPINDEX, 0, 0), 1);
}

TEST_F(ListBoxTest, WholeItemsUnlessToldOtherwise) {
    auto client_height = [](HWND l) {
        RECT r;
        GetClientRect(l, &r);
        return r.bottom;
    };
    HWND fitted = MakeList(WS_BORDER, {"a"}, 75);
    const int h = static_cast<int>(SendMessage(fitted, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(client_height(fitted) % h, 0);
    // The border takes one pixel at the top and one at the bottom, and what is left is rounded
    // down to whole items. An item height of 16 would give 73 / 16 = 4 items, or 64 pixels.
    EXPECT_EQ(client_height(fitted), (75 - 2) / h * h);
    // Asks for three items and a half, to show that the rounding applies to later resizing as well
    // as to creation.
    SetWindowPos(fitted, HWND{}, 0, 0, 150, 3 * h + 2 + h / 2, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(client_height(fitted), 3 * h);
    HWND exact = MakeList(WS_BORDER | LBS_NOINTEGRALHEIGHT, {"a"}, 75);
    // LBS_NOINTEGRALHEIGHT leaves the height as asked, less the border.
    EXPECT_EQ(client_height(exact), 75 - 2);
}

// Adds a drive D backed by a temporary directory with four files and a subdirectory. The drive
// mapping belongs to the process and not to a window, so TearDown has to remove it.
class ListDirTest : public ListBoxTest {
protected:
    // Drives are numbered from 1 for A, which makes D number 4.
    static constexpr int kDriveD = 4;
    void SetUp() override {
        // The base set-up comes first, since the tests here also need its window and log.
        ListBoxTest::SetUp();
        for (const char* name : {"a.txt", "b.doc", "ro.txt", ".hid"})
            testkit::write_file(dir_ / name, "x");
        std::filesystem::create_directory(dir_ / "sub");
        ASSERT_EQ(kernel::dos::MapDrive(kDriveD, dir_.path()), kernel::dos::kOk);
        // The attribute is set through a path on drive D, so this has to follow the mapping.
        ASSERT_EQ(kernel::dos::SetAttributes("D:\\ro.txt", kernel::dos::kAttrReadOnly),
                  kernel::dos::kOk);
    }
    void TearDown() override {
        // This also needs the path on drive D, so it comes before the drive is unmapped.
        kernel::dos::SetAttributes("D:\\ro.txt", 0);
        kernel::dos::UnmapDrive(kDriveD);
    }
    // Builds the expected drive entries from what is mapped at the time, because the machine may
    // have drives besides D. Number 4 becomes "[-d-]".
    static std::vector<std::string> Drives() {
        std::vector<std::string> out;
        for (int d = 1; d <= 26; ++d)
            if (kernel::dos::IsDriveMapped(d))
                out.push_back(std::string("[-") + static_cast<char>('a' + d - 1) + "-]");
        return out;
    }
    std::vector<std::string> Items(HWND l) {
        std::vector<std::string> out;
        int n = static_cast<int>(SendMessage(l, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) out.push_back(ItemText(l, i));
        return out;
    }
    testkit::TempDir dir_;
};

TEST_F(ListDirTest, NamesByAttributes) {
    using Names = std::vector<std::string>;
    Names drives = Drives();
    // Directories are listed before drives, so the drives are appended to this list.
    Names dirs_and_drives{"[sub]"};
    dirs_and_drives.insert(dirs_and_drives.end(), drives.begin(), drives.end());
    struct Case {
        // Without DDL_EXCLUSIVE the attributes add to the ordinary files; with it only matching
        // entries are listed. The name starting with a dot counts as hidden, and "[..]" appears in
        // the subdirectory but not at the root.
        const char* spec;
        UINT attributes;
        Names want;
    } cases[] = {
        {"D:\\*.*", DDL_READWRITE, {"a.txt", "b.doc", "ro.txt"}},
        {"D:\\*.*", DDL_DIRECTORY, {"a.txt", "b.doc", "ro.txt", "[sub]"}},
        {"D:\\*.*", DDL_DIRECTORY | DDL_EXCLUSIVE, {"[sub]"}},
        {"D:\\*.*", DDL_READONLY | DDL_EXCLUSIVE, {"ro.txt"}},
        {"D:\\*.*", DDL_HIDDEN, {".hid", "a.txt", "b.doc", "ro.txt"}},
        {"D:\\*.txt", DDL_READWRITE, {"a.txt", "ro.txt"}},
        {"D:\\*.*", DDL_DRIVES | DDL_EXCLUSIVE, drives},
        {"D:\\*.*", DDL_DRIVES | DDL_DIRECTORY | DDL_EXCLUSIVE, dirs_and_drives},
        {"D:\\sub\\*.*", DDL_DIRECTORY | DDL_EXCLUSIVE, {"[..]"}},
    };
    for (const Case& c : cases) {
        // Each case gets an empty list, so the index of the last name is one less than the number
        // of names.
        HWND l = MakeList(0, {});
        LRESULT last = SendMessage(l, LB_DIR, c.attributes, reinterpret_cast<LPARAM>(c.spec));
        EXPECT_EQ(Items(l), c.want) << c.spec << " " << c.attributes;
        // The answer is the index of the last name added.
        EXPECT_EQ(last, static_cast<LRESULT>(c.want.size()) - 1) << c.spec << " " << c.attributes;
        DestroyWindow(l);
    }
    // A directory or drive that does not exist adds nothing and answers LB_ERR.
    HWND l = MakeList(0, {"kept"});
    EXPECT_EQ(SendMessage(l, LB_DIR, 0, reinterpret_cast<LPARAM>("D:\\none\\*.*")), LB_ERR);
    EXPECT_EQ(SendMessage(l, LB_DIR, 0, reinterpret_cast<LPARAM>("Q:\\*.*")), LB_ERR);
    EXPECT_EQ(Items(l), (Names{"kept"}));
    // Names join a sorted list in their places; a combo box lists them in its list.
    HWND sorted = MakeList(LBS_SORT, {"m.txt"});
    // Of the two names added, ro.txt is the last and lands after m.txt, so the answer is its
    // sorted place, 2, and not the number added.
    EXPECT_EQ(SendMessage(sorted, LB_DIR, 0, reinterpret_cast<LPARAM>("D:\\*.txt")), 2);
    EXPECT_EQ(Items(sorted), (Names{"a.txt", "m.txt", "ro.txt"}));
    HWND combo = Make(kComboBoxClass, "", CBS_DROPDOWNLIST, 10, 120, 150, 100, 101);
    // Only the subdirectory matches, so the last index is 0.
    EXPECT_EQ(SendMessage(combo, CB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE,
                          reinterpret_cast<LPARAM>("D:\\*.*")),
              0);
    char text[32] = {};
    SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "[sub]");
}

}  // namespace
}  // namespace merok::user
