/*
 * Builds menus by hand and from template bytes, then checks what the menu calls answer about
 * counts, ids, states and texts. Three of the tests share one sample bar and reach its items
 * either by command, which searches down through the submenus, or by position within one menu.
 * Destroying a menu takes the submenus still attached to it along, so a test usually destroys just
 * the root. Tests concerned with ownership read the number of live menu handles before creating
 * anything and compare it at the end, which makes a leaked menu show up as a higher count.
 */
#include "platform/user/menu.h"

#include <gtest/gtest.h>

#include "testkit/testkit.h"

namespace merok::user {
namespace {

using merok::testkit::hex;

// The text is taken from buf and not from the returned length, so the rows for items that do not
// exist rest on GetMenuString leaving an empty string behind.
std::string Text(HMENU m, UINT item, UINT flags) {
    char buf[64];
    GetMenuString(m, item, buf, sizeof buf, flags);
    return buf;
}

// A bar with File (New 100, Open 101 grayed, separator, Exit 102) and Edit (Undo 200 checked,
// a submenu More with Deep 300).
HMENU SampleBar() {
    // The innermost menu comes first, because MF_POPUP takes the handle of a finished menu in the
    // place of an id. Once attached, a submenu belongs to its parent, and destroying the bar frees
    // all four.
    HMENU more = CreatePopupMenu();
    AppendMenu(more, MF_STRING, 300, "&Deep");
    HMENU edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING | MF_CHECKED, 200, "&Undo");
    AppendMenu(edit, MF_POPUP, more.value, "&More");
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&New");
    AppendMenu(file, MF_STRING | MF_GRAYED, 101, "&Open");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 102, "E&xit");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, file.value, "&File");
    AppendMenu(bar, MF_POPUP, edit.value, "&Edit");
    return bar;
}

TEST(Menus, ItemsByCommandThroughSubmenusAndByPosition) {
    HMENU bar = SampleBar();
    HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1), more = GetSubMenu(edit, 1);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_TRUE(IsPopupMenu(file));
    EXPECT_FALSE(IsPopupMenu(bar));
    EXPECT_FALSE(GetSubMenu(file, 0));
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);  // separator
    // A pop-up item has no id of its own, and position 4 is one past the last of File's four
    // items; both give kNoMenuItem, unlike the separator's 0.
    EXPECT_EQ(GetMenuItemID(bar, 0), kNoMenuItem);
    EXPECT_EQ(GetMenuItemID(file, 4), kNoMenuItem);

    struct Case {
        UINT item;
        UINT flags;
        UINT state;
        const char* text;
    };
    // For a pop-up the state holds the flags in the low byte and the submenu's item count above
    // them: More has one item, hence 1 << 8, and Edit has two, hence 2 << 8.
    const Case cases[] = {
        {101, MF_BYCOMMAND, MF_GRAYED, "&Open"},
        {300, MF_BYCOMMAND, 0, "&Deep"},  // two levels down
        {200, MF_BYCOMMAND, MF_CHECKED, "&Undo"},
        {2, MF_BYPOSITION, MF_SEPARATOR, ""},
        {more.value, MF_BYCOMMAND, MF_POPUP | (1 << 8), "&More"},  // a pop-up by its handle
        {1, MF_BYPOSITION, MF_POPUP | (2 << 8), "&Edit"},
        {999, MF_BYCOMMAND, kNoMenuItem, ""},
        {9, MF_BYPOSITION, kNoMenuItem, ""},
    };
    for (const Case& c : cases) {
        // Lookups by command start at the bar. By position, 1 means Edit in the bar, while 2 and 9
        // are meant for File, where 2 is the separator and 9 is out of range.
        HMENU in = c.flags & MF_BYPOSITION ? (c.item == 1 ? bar : file) : bar;
        EXPECT_EQ(GetMenuState(in, c.item, c.flags), c.state) << c.item;
        EXPECT_EQ(Text(in, c.item, c.flags), c.text) << c.item;
    }
    // With no buffer the answer is the full length, ampersand included: "E&xit" is 5. Three bytes
    // leave room for two characters and the terminator, so the second call answers 2.
    EXPECT_EQ(GetMenuString(bar, 102, nullptr, 0, MF_BYCOMMAND), 5);
    char small[3];
    EXPECT_EQ(GetMenuString(bar, 102, small, sizeof small, MF_BYCOMMAND), 2);
    EXPECT_STREQ(small, "E&");

    HMENU holder;
    int pos = -1;
    // The holder is the menu that directly contains the item, not the one the search began from.
    ASSERT_TRUE(FindMenuItem(bar, 300, holder, pos));
    EXPECT_EQ(holder, more);
    EXPECT_EQ(pos, 0);
    DestroyMenu(bar);
}

TEST(Menus, EnableAndCheckAnswerThePreviousState) {
    HMENU bar = SampleBar();
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_DISABLED), 0);
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED), 0);  // the File pop-up itself
    // Masked to the low byte, because the bits above it carry File's item count.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & 0xFF, MF_POPUP | MF_GRAYED);
    // An unknown item has to answer -1, as 0 already means that the item was enabled before.
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND), -1);
    EXPECT_EQ(CheckMenuItem(bar, 200, MF_BYCOMMAND | MF_UNCHECKED), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(bar, 100, MF_BYCOMMAND | MF_CHECKED), 0);
    EXPECT_EQ(GetMenuState(bar, 100, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), -1);
    DestroyMenu(bar);
}

TEST(Menus, InsertModifyDeleteAndRemove) {
    std::size_t live = LiveHandleCount(HandleKind::kMenu);
    HMENU bar = SampleBar();
    HMENU file = GetSubMenu(bar, 0);
    // Before a command, at a position, past the end.
    EXPECT_TRUE(InsertMenu(bar, 102, MF_BYCOMMAND | MF_STRING, 110, "&Save"));
    EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 90, "&Top"));
    EXPECT_TRUE(InsertMenu(file, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 120, "End"));
    EXPECT_FALSE(InsertMenu(bar, 999, MF_BYCOMMAND | MF_STRING, 1, "x"));
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(file); ++i) ids.push_back(GetMenuItemID(file, i));
    // File began as 100, 101, 0, 102. Save was asked for through the bar yet landed in File, right
    // before 102; Top went to the front, and position -1 appended End.
    EXPECT_EQ(ids, (std::vector<UINT>{90, 100, 101, 0, 110, 102, 120}));

    EXPECT_TRUE(ModifyMenu(bar, 101, MF_BYCOMMAND | MF_STRING, 105, "&Reopen"));
    EXPECT_EQ(GetMenuState(bar, 105, MF_BYCOMMAND), 0u);  // the new item's own state
    EXPECT_EQ(Text(bar, 105, MF_BYCOMMAND), "&Reopen");
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), kNoMenuItem);

    // Owner-drawn and bitmap items carry a value in place of a text.
    EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_OWNERDRAW, 0,
                           reinterpret_cast<const char*>(std::uintptr_t{0xBEEF})));
    MenuItemInfo info;
    ASSERT_TRUE(GetMenuItem(file, 0, info));
    EXPECT_EQ(info.flags, MF_OWNERDRAW);
    EXPECT_EQ(info.data, 0xBEEFu);
    EXPECT_EQ(GetMenuString(file, 0, nullptr, 0, MF_BYPOSITION), 0);

    // Modifying the Edit pop-up into a command destroys its submenus; RemoveMenu leaves them.
    HMENU edit = GetSubMenu(bar, 1);
    HMENU more = GetSubMenu(edit, 1);
    // RemoveMenu only detaches More, so from here on the test owns it and must destroy it itself.
    EXPECT_TRUE(RemoveMenu(edit, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(more));
    EXPECT_TRUE(ModifyMenu(bar, 1, MF_BYPOSITION | MF_STRING, 7, "&Edit"));
    EXPECT_FALSE(IsMenu(edit));
    EXPECT_EQ(GetMenuItemID(bar, 1), 7u);
    EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(DeleteMenu(bar, 5, MF_BYPOSITION));
    // The handle died with the File item above, and a dead handle is refused as a submenu.
    EXPECT_FALSE(AppendMenu(bar, MF_POPUP, file.value, "stale"));
    DestroyMenu(more);
    DestroyMenu(bar);
    EXPECT_EQ(LiveHandleCount(HandleKind::kMenu), live);
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
}

TEST(Menus, DestroyingAMenuInsideItselfEnds) {
    std::size_t live = LiveHandleCount(HandleKind::kMenu);
    HMENU a = CreatePopupMenu();
    // The menu is its own submenu, so a plain recursive walk would never end. The id sought below
    // does not exist, which forces the search through the whole cycle before it can give up.
    AppendMenu(a, MF_POPUP, a.value, "self");
    HMENU holder;
    int pos;
    EXPECT_FALSE(FindMenuItem(a, 12345, holder, pos));
    EXPECT_TRUE(DestroyMenu(a));
    EXPECT_EQ(LiveHandleCount(HandleKind::kMenu), live);
}

TEST(Menus, TemplatesLoadAndMalformedOnesAreRefused) {
    std::size_t live = LiveHandleCount(HandleKind::kMenu);
    // "&F" { "&N" 5, separator, "S" { "x" 6 } }, "H" 7 HELP
    const std::vector<std::uint8_t> bytes =
        hex("00 00 00 00 10 00 26 46 00 01 00 05 00 26 4E 00 00 00 00 00 00"
            "90 00 53 00 80 00 06 00 78 00 80 40 07 00 48 00");
    HMENU m = LoadMenuIndirect(bytes.data(), bytes.size());
    ASSERT_TRUE(m);
    EXPECT_EQ(GetMenuItemCount(m), 2);
    HMENU f = GetSubMenu(m, 0);
    EXPECT_EQ(GetMenuItemCount(f), 3);
    EXPECT_EQ(GetMenuState(f, 0, MF_BYPOSITION), MF_GRAYED);
    EXPECT_EQ(GetMenuState(f, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(f, 2), 0), 6u);
    EXPECT_EQ(GetMenuState(m, 7, MF_BYCOMMAND), MF_HELP);
    DestroyMenu(m);
    EXPECT_EQ(LiveHandleCount(HandleKind::kMenu), live);

    // Every cut-short template, and one nested past the limit, is refused with nothing left.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(LoadMenuIndirect(bytes.data(), cut)) << cut;
    // Forty pop-ups nested one inside another, with a leaf command at the bottom, so that the
    // depth is what gets refused. The final handle count also covers the cut templates above.
    std::vector<std::uint8_t> deep = hex("00 00 00 00");
    for (int i = 0; i < 40; ++i) {
        std::vector<std::uint8_t> popup = hex("90 00 70 00");
        deep.insert(deep.end(), popup.begin(), popup.end());
    }
    std::vector<std::uint8_t> leaf = hex("80 00 01 00 78 00");
    deep.insert(deep.end(), leaf.begin(), leaf.end());
    EXPECT_FALSE(LoadMenuIndirect(deep.data(), deep.size()));
    EXPECT_EQ(LiveHandleCount(HandleKind::kMenu), live);
}

}  // namespace
}  // namespace merok::user
