// Menus on windows: pop-up menus and menu bars tracked through the desktop, the system menu,
// owner-drawn items, and accelerators making commands.
#include "platform/user/menu_window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/user/accel.h"
#include "platform/user/dispatch.h"
#include "platform/user/hooks.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/owner_draw.h"
#include "platform/user/resource.h"
#include "platform/user/system_metrics.h"
#include "platform/user/tests/resource_module.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"
#include "testkit/testkit.h"

namespace merok::user {
namespace {

using testkit::LoggedMessage;
using testkit::MessageLog;
using Lines = std::vector<std::string>;

// Clicks are aimed here to keep off the edges that neighbouring items share.
POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The menu messages stand out once input, painting and placement are left out.
const std::set<UINT>& Quiet() {
    // Only Sequence applies this set; Of still finds these messages in the log. WM_SYSCOMMAND is
    // left out of it on purpose of the expected sequences, which list it where a menu bar starts.
    static const std::set<UINT> quiet{WM_NCHITTEST,
                                      WM_SETCURSOR,
                                      WM_GETTEXT,
                                      WM_GETTEXTLENGTH,
                                      WM_NCPAINT,
                                      WM_ERASEBKGND,
                                      WM_PAINT,
                                      WM_MOUSEMOVE,
                                      WM_NCMOUSEMOVE,
                                      WM_KEYDOWN,
                                      WM_KEYUP,
                                      WM_CHAR,
                                      WM_SYSKEYDOWN,
                                      WM_SYSKEYUP,
                                      WM_SYSCHAR,
                                      WM_NCACTIVATE,
                                      WM_WINDOWPOSCHANGING,
                                      WM_WINDOWPOSCHANGED,
                                      WM_NCCALCSIZE,
                                      WM_SIZE,
                                      WM_MOVE,
                                      WM_NCLBUTTONDOWN,
                                      WM_NCLBUTTONUP,
                                      WM_MOUSEACTIVATE,
                                      WM_ACTIVATE,
                                      WM_SETFOCUS,
                                      WM_KILLFOCUS,
                                      WM_ACTIVATEAPP};
    return quiet;
}

// Gives each test a visible framed window whose messages are logged. A menu loop does not return
// until the menu closes, so a test queues its input with WhenIdle first and then starts the menu;
// the steps run one per wait, in the order queued. What the loop posts, such as the chosen
// command, arrives with the next Pump.
class MenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Framed"), 0);
        // The window covers 20 to 320 across and 20 to 220 down, which leaves the points near y =
        // 400 used by a later test outside it.
        owner_ = CreateWindow("Framed", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                              HWND{}, HMENU{}, 1, nullptr);
        ASSERT_TRUE(owner_);
        log().Name(owner_, "owner");
        // Messages from creation and first painting are delivered and dropped here, so that a test
        // sees just what it causes.
        desktop_.Pump();
        log().Clear();
    }
    MessageLog& log() { return MessageLog::Current(); }
    // The owner's messages of one kind among those logged so far.
    std::vector<LoggedMessage> Of(UINT message) {
        // Reads the log without emptying it, so several calls can look at the same messages.
        // Sequence does empty it, and therefore has to come after the calls that need the entries.
        std::vector<LoggedMessage> out;
        for (const LoggedMessage& m : log().Entries())
            if (m.message == message && m.hwnd == owner_) out.push_back(m);
        return out;
    }
    // Each message once, in the order first seen (WM_ENTERIDLE comes at every wait).
    Lines Sequence() {
        // A line is dropped only when it is WM_ENTERIDLE and the last line kept was the same.
        // Idle, idle, select, select becomes idle, select, select: repeated selections stay, and
        // an idle after some other message is listed again.
        Lines all = log().Take(Quiet()), out;
        for (const std::string& line : all)
            if (out.empty() || out.back() != line || line != "owner WM_ENTERIDLE")
                out.push_back(line);
        return out;
    }
    // "&One" 101, separator, "&Two" 102, "&Gray" 103 grayed.
    static HMENU Popup() {
        // The caller owns the menu and destroys it. Positions count the separator, so One is 0,
        // Two is 2 and Gray is 3.
        HMENU m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, 101, "&One");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, 102, "&Two");
        AppendMenu(m, MF_STRING | MF_GRAYED, 103, "&Gray");
        return m;
    }
    // The bar: "&File" { "&New" 2048, "&Open" 2058 grayed }, "&Window" { "&Tile" 3001 }.
    HMENU Bar() {
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 2048, "&New");
        AppendMenu(file, MF_STRING | MF_GRAYED, 2058, "&Open");
        HMENU window = CreatePopupMenu();
        AppendMenu(window, MF_STRING, 3001, "&Tile");
        HMENU bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, file.value, "&File");
        AppendMenu(bar, MF_POPUP, window.value, "&Window");
        // From here the window owns the bar, and destroying the window destroys it. The pump and
        // the clear that follow drop the messages caused by the changed frame.
        EXPECT_TRUE(SetMenu(owner_, bar));
        desktop_.Pump();
        log().Clear();
        return bar;
    }
    // A step for the menu loop: clicks item pos of a shown menu.
    void ClickItemWhenIdle(HMENU menu, int pos, HWND bar_owner = HWND{}) {
        // The rectangle is looked up when the step runs, because the menu is not on screen yet
        // when the step is queued. The captures are copies, since the step runs after this call
        // has returned.
        desktop_.WhenIdle([this, menu, pos, bar_owner] {
            RECT r;
            ASSERT_TRUE(GetShownMenuItemRect(bar_owner, menu, pos, &r)) << pos;
            desktop_.Click(Centre(r));
        });
    }
    void KeyWhenIdle(UINT vk) {
        // One key per wait, so the menu has dealt with a key before the next one goes in.
        desktop_.WhenIdle([this, vk] { desktop_.Key(vk); });
    }
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> ids;
        for (const LoggedMessage& m : Of(WM_COMMAND)) ids.push_back(m.wParam);
        return ids;
    }

    testkit::Desktop desktop_;
    HWND owner_;
};

TEST_F(MenuWindowTest, PopupItemChosenByTheMouseArrivesAsACommand) {
    HMENU popup = Popup();
    // Position 2 is Two, the first item after the separator.
    ClickItemWhenIdle(popup, 2);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 100, 100, 0, owner_, nullptr));
    EXPECT_TRUE(Of(WM_COMMAND).empty());  // posted: it comes once the menu has closed
    std::vector<LoggedMessage> idle = Of(WM_ENTERIDLE);
    ASSERT_FALSE(idle.empty());
    EXPECT_EQ(idle[0].wParam, static_cast<WPARAM>(MSGF_MENU));
    std::vector<LoggedMessage> selects = Of(WM_MENUSELECT);
    // One selection for the item under the mouse and one to say that the menu has closed.
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].wParam, 102u);
    // The high word has room for 16 bits, so the menu is compared in its HandleImage form.
    EXPECT_EQ(HIWORD(selects[0].lParam), HandleImage(popup.value));
    EXPECT_TRUE(LOWORD(selects[0].lParam) & MF_HILITE);
    EXPECT_TRUE(LOWORD(selects[0].lParam) & MF_MOUSESELECT);
    EXPECT_EQ(selects[1].lParam, MAKELONG(0xFFFF, 0));  // closed
    EXPECT_EQ(Of(WM_INITMENUPOPUP).at(0).wParam, popup.value);
    // Delivers the posted WM_COMMAND, which is why it stands last in the sequence below.
    desktop_.Pump();
    EXPECT_EQ(Sequence(),
              (Lines{"owner WM_INITMENU", "owner WM_INITMENUPOPUP", "owner WM_ENTERIDLE",
                     "owner WM_MENUSELECT", "owner WM_MENUSELECT", "owner WM_COMMAND"}));
    DestroyMenu(popup);
}

TEST_F(MenuWindowTest, PopupByKeysMnemonicsAndCancel) {
    struct Case {
        const char* what;
        std::vector<UINT> keys;
        std::vector<WPARAM> commands;
    };
    // No item is selected at first. Down goes to One, and again to Two, skipping the separator. Up
    // goes to Gray, then Two, then One, so three of them and Enter give 101. Enter on Gray leaves
    // the menu open, so that row needs Escape to end. A mnemonic chooses at once, without Enter.
    const Case cases[] = {
        {"down past the separator", {VK_DOWN, VK_DOWN, VK_RETURN}, {102}},
        {"up wraps to the last", {VK_UP, VK_UP, VK_UP, VK_RETURN}, {101}},
        {"a grayed item chooses nothing", {VK_UP, VK_RETURN, VK_ESCAPE}, {}},
        {"mnemonic", {'T'}, {102}},
        {"escape", {VK_ESCAPE}, {}},
    };
    for (const Case& c : cases) {
        HMENU popup = Popup();
        for (UINT vk : c.keys) KeyWhenIdle(vk);
        // The answer is true for a cancelled menu too; whether something was chosen shows only in
        // the commands.
        EXPECT_TRUE(TrackPopupMenu(popup, 0, 50, 50, 0, owner_, nullptr)) << c.what;
        desktop_.Pump();
        EXPECT_EQ(Commands(), c.commands) << c.what;
        // Commands reads without emptying, so without this a case would also see the commands of
        // the cases before it.
        log().Clear();
        DestroyMenu(popup);
    }
}

TEST_F(MenuWindowTest, PopupClosedByAClickBesideItButNotInTheCallersRectangle) {
    HMENU popup = Popup();
    // The rectangle spans 0 to 20 across and 390 to 410 down: the click at (5, 400) falls inside
    // and leaves the menu open, the one at (50, 400) falls outside and closes it.
    const RECT keep{0, 390, 20, 410};
    desktop_.WhenIdle([this] { desktop_.Click(POINT{5, 400}); });  // in the rectangle
    // Turns true only if the second step ran, which proves that the first click did not end the
    // loop.
    bool beside = false;
    desktop_.WhenIdle([&] {
        beside = true;  // the menu still waits
        desktop_.Click(POINT{50, 400});
    });
    EXPECT_TRUE(TrackPopupMenu(popup, 0, 50, 50, 0, owner_, &keep));
    EXPECT_TRUE(beside);
    desktop_.Pump();
    EXPECT_TRUE(Commands().empty());
    // The closing notice comes for a dismissed menu as well as for a chosen item.
    EXPECT_EQ(Of(WM_MENUSELECT).back().lParam, MAKELONG(0xFFFF, 0));
    EXPECT_FALSE(TrackPopupMenu(HMENU{}, 0, 50, 50, 0, owner_, nullptr));
    DestroyMenu(popup);
}

TEST_F(MenuWindowTest, MenuBarByTheMouse) {
    HMENU bar = Bar();
    HMENU file = GetSubMenu(bar, 0);
    RECT item;
    ASSERT_TRUE(GetShownMenuItemRect(owner_, bar, 0, &item));
    RECT window;
    GetWindowRect(owner_, &window);
    // The bar starts one border width higher than the frame and the caption together reach.
    EXPECT_EQ(item.top, window.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) -
                            GetSystemMetrics(SM_CYBORDER));
    // The press on the bar starts the loop, which takes the release and then the click.
    desktop_.WhenIdle([this] { desktop_.Release(MouseButton::kLeft); });
    // Queued before the press below, since the press leads into the loop and nothing after it
    // would run until the menu had closed.
    ClickItemWhenIdle(file, 0);
    desktop_.MoveMouse(Centre(item));
    desktop_.Press(MouseButton::kLeft);
    desktop_.Pump();
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{2048}));
    EXPECT_EQ(Of(WM_INITMENU).at(0).wParam, bar.value);
    EXPECT_EQ(Of(WM_INITMENUPOPUP).at(0).wParam, file.value);
    // The low word is the pop-up's position in the bar, File being 0; the high word would be 1 for
    // the system menu.
    EXPECT_EQ(Of(WM_INITMENUPOPUP).at(0).lParam, MAKELONG(0, 0));
    std::vector<LoggedMessage> selects = Of(WM_MENUSELECT);
    // At least three: File in the bar, New in the pop-up, and the notice of closing.
    ASSERT_GE(selects.size(), 3u);
    EXPECT_EQ(selects[0].wParam, file.value);  // the pop-up item of the bar
    EXPECT_TRUE(LOWORD(selects[0].lParam) & MF_POPUP);
    EXPECT_EQ(HIWORD(selects[0].lParam), HandleImage(bar.value));
    EXPECT_EQ(Sequence(),
              (Lines{"owner WM_SYSCOMMAND", "owner WM_INITMENU", "owner WM_MENUSELECT",
                     "owner WM_INITMENUPOPUP", "owner WM_ENTERIDLE", "owner WM_MENUSELECT",
                     "owner WM_MENUSELECT", "owner WM_COMMAND"}));
}

TEST_F(MenuWindowTest, MenuBarByTheKeyboard) {
    Bar();
    struct Case {
        const char* what;
        std::vector<UINT> keys_before;  // typed into the window
        bool alt_with_letter;
        std::vector<UINT> keys_in_loop;
        std::vector<WPARAM> commands;
    };
    // Alt alone enters the bar at File without opening it, so Down opens it with New selected and
    // Enter takes it. Alt with a letter opens the pop-up with its first item selected, and Enter
    // is enough. A grayed mnemonic does nothing, so one Escape closes the pop-up and a second
    // leaves the bar. Left from File, the first, wraps to Window.
    const Case cases[] = {
        {"Alt, then down and Enter", {}, false, {VK_DOWN, VK_RETURN}, {2048}},
        {"Alt, right to Window, down, Enter", {}, false, {VK_RIGHT, VK_DOWN, VK_RETURN}, {3001}},
        {"Alt+W opens Window", {'W'}, true, {VK_RETURN}, {3001}},
        {"Alt+F then the Open mnemonic: grayed", {'F'}, true, {'O', VK_ESCAPE, VK_ESCAPE}, {}},
        {"Alt+F, left to Window", {'F'}, true, {VK_LEFT, VK_RETURN}, {3001}},
    };
    for (const Case& c : cases) {
        // These wait for the menu loop, while the letters in keys_before go in with Alt held down
        // and are what opens a pop-up.
        for (UINT vk : c.keys_in_loop) KeyWhenIdle(vk);
        desktop_.KeyDown(VK_MENU);
        for (UINT vk : c.keys_before) desktop_.Key(vk);
        desktop_.KeyUp(VK_MENU);
        desktop_.Pump();
        EXPECT_EQ(Commands(), c.commands) << c.what;
        // Exactly one, so letting go of Alt after a letter does not enter the bar a second time.
        EXPECT_EQ(Of(WM_INITMENU).size(), 1u) << c.what;
        log().Clear();
    }
}

TEST_F(MenuWindowTest, SystemMenuCommandsComeAsSystemCommands) {
    HMENU sys = GetSystemMenu(owner_, kFalse);
    ASSERT_TRUE(sys);
    // Asking twice gives the same handle: the window keeps one system menu of its own.
    EXPECT_EQ(GetSystemMenu(owner_, kFalse), sys);
    EXPECT_EQ(GetMenuItemCount(sys), 9);
    EXPECT_EQ(GetMenuItemID(sys, 6), static_cast<UINT>(SC_CLOSE));
    // Alt+Space opens it, its items enabled as the window's state allows; its Close item by
    // mnemonic closes the window.
    UINT restore = 0, maximize = 0;
    // The states are read inside the loop, after the menu has been brought up to date for showing.
    // The window is neither minimized nor maximized, so Restore is grayed and Maximize is not.
    desktop_.WhenIdle([&] {
        restore = GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND);
        maximize = GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND);
        desktop_.Key('C');
    });
    desktop_.KeyDown(VK_MENU);
    desktop_.Key(VK_SPACE);
    desktop_.KeyUp(VK_MENU);
    desktop_.Pump();
    EXPECT_EQ(restore, MF_GRAYED);
    EXPECT_EQ(maximize, MF_ENABLED);
    std::vector<LoggedMessage> popups = Of(WM_INITMENUPOPUP);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].lParam, MAKELONG(0, 1));  // the system menu
    std::vector<LoggedMessage> commands = Of(WM_SYSCOMMAND);
    ASSERT_FALSE(commands.empty());
    // The low four bits of a WM_SYSCOMMAND wParam are for the system's own use and are masked off
    // before comparing. The last entry is taken because opening the menu may log a system command
    // of its own.
    EXPECT_EQ(commands.back().wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_FALSE(IsWindow(owner_));
    EXPECT_FALSE(IsMenu(sys));  // gone with its window
}

TEST_F(MenuWindowTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    std::vector<DRAWITEMSTRUCT> draws;
    // A value returned here answers the message; nullopt leaves the others to their usual
    // handling.
    log().SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_MEASUREITEM) {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            EXPECT_EQ(mi->CtlType, ODT_MENU);
            EXPECT_EQ(mi->itemData, 0xC0DEu);
            // The size goes back through the structure itself, and the item's rectangle is checked
            // against it below.
            mi->itemWidth = 120;
            mi->itemHeight = 30;
            return 1;
        }
        if (message == WM_DRAWITEM) {
            // Copied, because lParam points to the sender's structure, which need not last beyond
            // this call.
            draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return 1;
        }
        return std::nullopt;
    });
    HMENU popup = Popup();
    // Goes in at the front, so One moves to position 1. The pointer argument is a plain value that
    // comes back as itemData.
    InsertMenu(popup, 0, MF_BYPOSITION | MF_OWNERDRAW, 0,
               reinterpret_cast<const char*>(std::uintptr_t{0xC0DE}));
    RECT title{}, one{};
    // The rectangles are taken while the menu is up, as they can be had only for a shown menu.
    // Moving the mouse onto the item then selects it, which asks the owner for a second drawing.
    desktop_.WhenIdle([&] {
        GetShownMenuItemRect(HWND{}, popup, 0, &title);
        GetShownMenuItemRect(HWND{}, popup, 1, &one);
        desktop_.MoveMouse(Centre(title));
    });
    KeyWhenIdle(VK_ESCAPE);
    EXPECT_TRUE(TrackPopupMenu(popup, 0, 50, 50, 0, owner_, nullptr));
    EXPECT_EQ(title.bottom - title.top, 30);
    // The width is a lower bound because the items share the menu's width, which another item may
    // push further.
    EXPECT_GE(title.right - title.left, 120);
    EXPECT_EQ(one.top, title.bottom);
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[0].itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(draws[0].itemData, 0xC0DEu);
    EXPECT_EQ(draws[0].hwndItem.value, popup.value);
    EXPECT_EQ(draws[0].rcItem.bottom - draws[0].rcItem.top, 30);
    EXPECT_EQ(draws.back().itemAction, ODA_SELECT);
    EXPECT_EQ(draws.back().itemState & ODS_SELECTED, ODS_SELECTED);
    // The handler refers to the local draws, so it has to be gone before the test body ends.
    log().SetHandler({});
    DestroyMenu(popup);
}

TEST_F(MenuWindowTest, MenusOfWindowsAndOfTheirClasses) {
    std::size_t live = LiveHandleCount(HandleKind::kMenu);
    HMENU bar = Bar();
    EXPECT_EQ(GetMenu(owner_), bar);
    RECT client;
    GetClientRect(owner_, &client);
    // Taking the bar off does not destroy it: the same handle is put back a few lines on.
    EXPECT_TRUE(SetMenu(owner_, HMENU{}));  // the client area grows by the bar
    RECT bigger;
    GetClientRect(owner_, &bigger);
    EXPECT_EQ(bigger.bottom - client.bottom, GetSystemMetrics(SM_CYMENU) + 1);
    EXPECT_TRUE(SetMenu(owner_, bar));
    // A child window uses the menu argument for its id, here 7, so it has no menu to give and
    // cannot be given one.
    HWND child = CreateWindow("Framed", "c", WS_CHILD, 0, 0, 5, 5, owner_, ChildId(7), 1, nullptr);
    EXPECT_FALSE(GetMenu(child));
    EXPECT_FALSE(SetMenu(child, bar));

    // A class naming a menu of its module gives it to each top-level window made without one.
    WNDCLASS wc;
    wc.lpfnWndProc = testkit::LoggingProc;
    wc.hInstance = testing::TestInstance();
    wc.lpszMenuName = "ManagerMenu";
    wc.lpszClassName = "WithMenu";
    ASSERT_NE(RegisterClass(&wc), 0);
    // The null menu argument is what lets the class's menu name take effect.
    HWND framed = CreateWindow("WithMenu", "m", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, HWND{},
                               HMENU{}, testing::TestInstance(), nullptr);
    ASSERT_TRUE(framed);
    EXPECT_EQ(GetMenuItemCount(GetMenu(framed)), 3);
    // Asked for so that the final count covers this window's system menu as well as its bar.
    GetSystemMenu(framed, kFalse);
    DestroyWindow(framed);
    DestroyWindow(owner_);  // its bar goes with it
    EXPECT_EQ(LiveHandleCount(HandleKind::kMenu), live);
}

TEST_F(MenuWindowTest, AcceleratorsMakeCommands) {
    Bar();
    // Ctrl+N 2048 (New), Ctrl+O 2058 (Open, grayed), F5 999 (in no menu), Ctrl+'a' 3001.
    const auto bytes = testkit::hex("09 4E 00 00 08 09 4F 00 0A 08 01 74 00 E7 03 80 01 00 B9 0B");
    HACCEL table = LoadAcceleratorsIndirect(bytes.data(), bytes.size());
    ASSERT_TRUE(table);
    // Empties the queue as a program's main loop would and counts the messages taken as
    // accelerators. Ctrl+N puts four key messages in the queue, and one of them is taken.
    auto run = [&] {
        MSG msg;
        int taken = 0;
        while (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            if (TranslateAccelerator(owner_, table, &msg)) {
                ++taken;
                // A message taken as an accelerator must not be translated and dispatched too, or
                // the key would also act as ordinary typing.
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return taken;
    };
    // Keys go in without the desktop's pump, so the loop above sees them first.
    auto keys = [](std::vector<UINT> down_up, bool control) {
        if (control) InjectKey(VK_CONTROL, true);
        for (UINT vk : down_up) {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
        // Ctrl is let go again, otherwise a following F5 would arrive as Ctrl+F5 and miss its
        // entry.
        if (control) InjectKey(VK_CONTROL, false);
    };
    keys({'N'}, true);
    EXPECT_EQ(run(), 1);
    // For a command found in the window's menu, the owner first gets the init messages, its chance
    // to update the item's state, even though no menu is shown.
    EXPECT_EQ(Sequence(),
              (Lines{"owner WM_INITMENU", "owner WM_INITMENUPOPUP", "owner WM_COMMAND"}));

    keys({'O'}, true);
    EXPECT_EQ(run(), 1);  // taken, but a grayed item makes nothing
    EXPECT_TRUE(Commands().empty());
    log().Clear();

    keys({VK_F5}, false);
    EXPECT_EQ(run(), 1);
    // No init messages this time, because 999 belongs to no menu.
    EXPECT_EQ(Sequence(), (Lines{"owner WM_COMMAND"}));

    // Disabled, the window's menu commands make nothing; others still go.
    EnableWindow(owner_, kFalse);
    keys({'N'}, true);
    keys({VK_F5}, false);
    // Both keys count as taken, though the one for New makes no command while the window is
    // disabled.
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{999}));
    // The high word 1 marks a command that came from an accelerator; a menu choice has 0 there.
    EXPECT_EQ(Of(WM_COMMAND).at(0).lParam, MAKELONG(0, 1));
    DestroyAcceleratorTable(table);
}

}  // namespace
}  // namespace merok::user
