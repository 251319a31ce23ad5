// Windows: creation and destruction sequences, the tree, words, classes and properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/messages.h"
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

using testkit::MessageLog;
using Lines = std::vector<std::string>;

class WindowTest : public ::testing::Test {
protected:
    // Other tests depend on both numbers: CS_DBLCLKS is read back as the class style, and the 6
    // extra bytes set which word and long indexes are valid.
    void SetUp() override { ASSERT_NE(testkit::RegisterLoggingClass("Logged", CS_DBLCLKS, 6), 0); }
    // The window is named only after its creation messages have been logged. That is early enough,
    // because Take() looks the names up when it is called; a window never named shows as "?".
    HWND Make(const char* name, DWORD style, HWND parent = HWND{}, UINT id = 0) {
        HWND h =
            CreateWindow("Logged", name, style, 10, 20, 200, 100, parent, ChildId(id), 1, nullptr);
        if (h) log().Name(h, name);
        return h;
    }
    MessageLog& log() { return MessageLog::Current(); }
    testkit::Desktop desktop_;
};

TEST_F(WindowTest, CreationSequences) {
    struct Case {
        const char* what;
        DWORD style;
        bool child;
        Lines sequence;
    };
    // The hidden popup shows the core of every creation. A visible window adds the messages of
    // being shown, and its first WM_SIZE and WM_MOVE come last. The overlapped window is also
    // activated, between the two position messages; the child is not, but its parent is told of
    // it.
    const Case cases[] = {
        {"visible overlapped",
         WS_OVERLAPPEDWINDOW | WS_VISIBLE,
         false,
         {"w WM_GETMINMAXINFO", "w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE",
          "w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_ACTIVATEAPP", "w WM_NCACTIVATE",
          "w WM_ACTIVATE", "w WM_SETFOCUS", "w WM_WINDOWPOSCHANGED", "w WM_SIZE", "w WM_MOVE"}},
        {"hidden popup", WS_POPUP, false, {"w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE"}},
        {"visible child",
         WS_CHILD | WS_VISIBLE,
         true,
         {"w WM_NCCREATE", "w WM_NCCALCSIZE", "w WM_CREATE", "parent WM_PARENTNOTIFY",
          "w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_WINDOWPOSCHANGED", "w WM_SIZE",
          "w WM_MOVE"}},
    };
    for (const Case& c : cases) {
        // The parent is made before the log is cleared, so of its messages only WM_PARENTNOTIFY is
        // left to compare.
        HWND parent = c.child ? Make("parent", WS_POPUP) : HWND{};
        log().Clear();
        HWND w = CreateWindow("Logged", "w", c.style, 10, 20, 200, 100, parent,
                              c.child ? ChildId(5) : HMENU{}, 1, nullptr);
        ASSERT_TRUE(w) << c.what;
        log().Name(w, "w");
        EXPECT_EQ(log().Take(), c.sequence) << c.what;
        DestroyWindow(w);
        if (parent) DestroyWindow(parent);
    }
}

TEST_F(WindowTest, ShowingAnExistingWindowSendsSizeAndMoveOnce) {
    HWND w = Make("w", WS_POPUP);
    log().Clear();
    // SW_SHOWNA shows without activating, which keeps activation and focus messages out of the
    // list. A window created hidden gets its first WM_SIZE and WM_MOVE here, at its first showing.
    ShowWindow(w, SW_SHOWNA);
    EXPECT_EQ(log().Take(), (Lines{"w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING",
                                   "w WM_WINDOWPOSCHANGED", "w WM_SIZE", "w WM_MOVE"}));
    // Hiding and showing again give three messages each, with no size or move, since neither has
    // changed.
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOWNA);
    EXPECT_EQ(log().Take(),
              (Lines{"w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_WINDOWPOSCHANGED",
                     "w WM_SHOWWINDOW", "w WM_WINDOWPOSCHANGING", "w WM_WINDOWPOSCHANGED"}));
}

TEST_F(WindowTest, SizingAndMovingSequences) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE);
    struct Case {
        const char* what;
        int x, y, cx, cy;
        UINT flags;
        Lines sequence;
    };
    // The rows build on each other, so their order matters. The third leaves the window at 31, 41
    // with size 151 x 91, which the last row asks for again. WM_NCCALCSIZE comes only where the
    // size changes.
    const Case cases[] = {
        {"size",
         0,
         0,
         150,
         90,
         SWP_NOMOVE | SWP_NOZORDER,
         {"w WM_WINDOWPOSCHANGING", "w WM_NCCALCSIZE", "w WM_WINDOWPOSCHANGED", "w WM_SIZE"}},
        {"move",
         30,
         40,
         0,
         0,
         SWP_NOSIZE | SWP_NOZORDER,
         {"w WM_WINDOWPOSCHANGING", "w WM_WINDOWPOSCHANGED", "w WM_MOVE"}},
        {"both",
         31,
         41,
         151,
         91,
         SWP_NOZORDER,
         {"w WM_WINDOWPOSCHANGING", "w WM_NCCALCSIZE", "w WM_WINDOWPOSCHANGED", "w WM_MOVE",
          "w WM_SIZE"}},
        {"nothing changes",
         31,
         41,
         151,
         91,
         SWP_NOZORDER | SWP_NOACTIVATE,
         {"w WM_WINDOWPOSCHANGING", "w WM_WINDOWPOSCHANGED"}},
    };
    for (const Case& c : cases) {
        log().Clear();
        SetWindowPos(w, HWND{}, c.x, c.y, c.cx, c.cy, c.flags);
        EXPECT_EQ(log().Take(), c.sequence) << c.what;
    }
    RECT r;
    GetWindowRect(w, &r);
    // Right and bottom are position plus size: 31 + 151 = 182 and 41 + 91 = 132.
    EXPECT_EQ(r, (RECT{31, 41, 182, 132}));
    // WM_SIZE carries the client size, WM_MOVE the client origin in the parent.
    log().Clear();
    // The window has no border or caption, so its client area is the whole window and the numbers
    // passed in come back unchanged.
    MoveWindow(w, 5, 6, 70, 80, kTrue);
    for (const auto& m : log().Entries()) {
        if (m.message == WM_SIZE) {
            EXPECT_EQ(m.lParam, MAKELONG(70, 80));
        }
        if (m.message == WM_MOVE) {
            EXPECT_EQ(m.lParam, MAKELONG(5, 6));
        }
    }
}

TEST_F(WindowTest, DestroyingSendsDestroyDownAndNcDestroyUp) {
    HWND top = Make("top", WS_POPUP);
    HWND a = Make("a", WS_CHILD, top, 1);
    HWND a1 = Make("a1", WS_CHILD, a, 2);
    HWND b = Make("b", WS_CHILD, top, 3);
    log().Clear();
    // The whole tree gets WM_DESTROY before the first WM_NCDESTROY, so a parent handling
    // WM_DESTROY still has its children. WM_NCDESTROY then goes to children before their parent,
    // and siblings keep their creation order.
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_EQ(log().Take(),
              (Lines{"top WM_DESTROY", "a WM_DESTROY", "a1 WM_DESTROY", "b WM_DESTROY",
                     "a1 WM_NCDESTROY", "a WM_NCDESTROY", "b WM_NCDESTROY", "top WM_NCDESTROY"}));
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
    // A handle of a destroyed window does no harm: sending gives 0, and posting or destroying
    // again reports failure.
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowTest, DestroyingAChildNotifiesItsParentsAndMovesTheFocusUp) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, top, 7);
    SetFocus(child);
    log().Clear();
    // The child is hidden before it is destroyed, and the focus moves to the parent during the
    // hiding, between the two position messages. By WM_DESTROY the child no longer has it.
    DestroyWindow(child);
    EXPECT_EQ(log().Take(),
              (Lines{"top WM_PARENTNOTIFY", "child WM_WINDOWPOSCHANGING", "child WM_KILLFOCUS",
                     "top WM_SETFOCUS", "child WM_WINDOWPOSCHANGED", "child WM_DESTROY",
                     "child WM_NCDESTROY"}));
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(WindowTest, ActivationAndFocusSequences) {
    HWND one = Make("one", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND two = Make("two", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND edit = Make("edit", WS_CHILD | WS_VISIBLE, two, 1);
    // A window created visible becomes the active one, so the later of the two starts out active.
    ASSERT_EQ(GetActiveWindow(), two);
    log().Clear();
    SetFocus(edit);
    EXPECT_EQ(log().Take(), (Lines{"two WM_KILLFOCUS", "edit WM_SETFOCUS"}));
    // The old window is told first, then the new one is raised and activated, and the focus moves
    // last. The focus leaves the edit, not the top-level window around it.
    SetActiveWindow(one);
    EXPECT_EQ(log().Take(),
              (Lines{"two WM_NCACTIVATE", "two WM_ACTIVATE", "one WM_WINDOWPOSCHANGING",
                     "one WM_WINDOWPOSCHANGED", "one WM_NCACTIVATE", "one WM_ACTIVATE",
                     "edit WM_KILLFOCUS", "one WM_SETFOCUS"}));
    EXPECT_EQ(GetTopWindow(HWND{}), one);
    EXPECT_EQ(GetFocus(), one);
}

TEST_F(WindowTest, ActivationMessagesCarryTheOtherWindow) {
    HWND one = Make("one", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND two = Make("two", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    log().Clear();
    SetActiveWindow(one);
    for (const auto& m : log().Entries()) {
        if (m.message == WM_ACTIVATE && m.hwnd == two) {
            EXPECT_EQ(m.wParam, WA_INACTIVE);
            // The low word of lParam holds the 16-bit image of the other window's handle, which
            // has to be turned back before comparing. WM_SETFOCUS below carries the full handle
            // value in wParam instead.
            EXPECT_EQ(HwndFromImage(LOWORD(static_cast<std::uint64_t>(m.lParam))), one);
        }
        if (m.message == WM_ACTIVATE && m.hwnd == one) {
            EXPECT_EQ(m.wParam, WA_ACTIVE);
            EXPECT_EQ(HwndFromImage(LOWORD(static_cast<std::uint64_t>(m.lParam))), two);
        }
        if (m.message == WM_SETFOCUS) {
            EXPECT_EQ(m.wParam, two.value);
        }
    }
}

TEST_F(WindowTest, CreationFailures) {
    EXPECT_FALSE(
        CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, 1, nullptr));
    // A child needs a parent that exists, and this handle names no window.
    EXPECT_FALSE(
        CreateWindow("Logged", "", WS_CHILD, 0, 0, 1, 1, HWND{0x12345}, HMENU{}, 1, nullptr));

    // An empty optional lets the message go on to its normal handling; a value becomes the answer.
    // Answering 0 to WM_NCCREATE ends the creation so early that WM_DESTROY is not sent, only
    // WM_NCDESTROY.
    log().SetHandler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCCREATE) return 0;
        return std::nullopt;
    });
    EXPECT_FALSE(CreateWindow("Logged", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, 1, nullptr));
    EXPECT_EQ(log().Take(), (Lines{"? WM_NCCREATE", "? WM_NCDESTROY"}));

    // By WM_CREATE the window is further along, so -1 takes it down with both destroy messages.
    // The handle count, read before the attempt, shows that no handle is left over.
    log().SetHandler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) return -1;
        return std::nullopt;
    });
    std::size_t live = LiveHandleCount(HandleKind::kWindow);
    EXPECT_FALSE(CreateWindow("Logged", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, 1, nullptr));
    EXPECT_EQ(log().Take(), (Lines{"? WM_NCCREATE", "? WM_NCCALCSIZE", "? WM_CREATE",
                                   "? WM_DESTROY", "? WM_NCDESTROY"}));
    EXPECT_EQ(LiveHandleCount(HandleKind::kWindow), live);
}

TEST_F(WindowTest, TreeRelationsAndZOrder) {
    HWND top = Make("top", WS_POPUP);
    HWND a = Make("a", WS_CHILD, top, 1);
    HWND b = Make("b", WS_CHILD, top, 2);
    HWND b1 = Make("b1", WS_CHILD, b, 3);
    // The parent named here is a child window, but an owner must be a top-level window, so the
    // popup ends up owned by the one above b1.
    HWND owned = Make("owned", WS_POPUP, b1);
    // Children keep their creation order; the first is in front.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
    EXPECT_EQ(GetParent(b1), b);
    EXPECT_EQ(GetParent(owned), top);  // a popup's parent is its owner, the top-level window
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_TRUE(IsChild(top, b1));
    EXPECT_FALSE(IsChild(b, a));
    EXPECT_EQ(GetDlgCtrlID(b), 2);

    std::vector<HWND> seen;
    // The callback is a plain function, so the list travels as its LPARAM. Descendants at every
    // depth are reported; the owned popup is not a child and does not appear.
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return kTrue;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, b1}));

    // HWND_TOP brings b in front of its siblings; naming a as the window to stand behind then puts
    // it back second.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);

    // The answer is the old parent. With b1 now under a, putting a under b1 would close a loop in
    // the tree.
    EXPECT_EQ(SetParent(b1, a), b);
    EXPECT_EQ(GetParent(b1), a);
    EXPECT_FALSE(SetParent(a, b1));  // never under its own descendant
    // Destroying the owner destroys what it owns.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowTest, OwnedWindowsStayInFrontOfTheirOwner) {
    HWND owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND dialog = Make("dialog", WS_POPUP | WS_VISIBLE, owner);
    HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetTopWindow(HWND{}), other);
    SetActiveWindow(owner);
    std::vector<HWND> order;
    // Walks the top-level windows from front to back. Activating the owner raises it above the
    // other window, and the dialog moves along to stay in front of it.
    for (HWND h = GetTopWindow(HWND{}); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
    EXPECT_EQ(order, (std::vector<HWND>{dialog, owner, other}));
    // When the owned window goes, its owner is active again.
    SetActiveWindow(dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(WindowTest, PlacementThroughMinimisingAndMaximising) {
    HWND w = CreateWindow("Logged", "w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 300, 200, HWND{},
                          HMENU{}, 1, nullptr);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 640);  // the frame lies outside the screen
    WINDOWPLACEMENT p;
    ASSERT_TRUE(GetWindowPlacement(w, &p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // While the window is maximised its normal place is still remembered: 30 + 300 = 330 and 40 +
    // 200 = 240.
    EXPECT_EQ(p.rcNormalPosition, (RECT{30, 40, 330, 240}));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    // The window was maximised before it was minimised, yet opening the icon gives the normal
    // rectangle.
    EXPECT_TRUE(OpenIcon(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{30, 40, 330, 240}));

    // The record was filled by GetWindowPlacement, so only the fields to change are set. The new
    // position takes effect even though the window is hidden by the same call.
    p.showCmd = SW_HIDE;
    p.rcNormalPosition = RECT{5, 6, 205, 106};
    SetWindowPlacement(w, &p);
    EXPECT_FALSE(IsWindowVisible(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT{5, 6, 205, 106}));

    HWND popup =
        CreateWindow("Logged", "p", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, w, HMENU{}, 1, nullptr);
    // The popup became active when it was shown. Once it is gone the window itself is the answer.
    EXPECT_EQ(GetLastActivePopup(w), popup);
    DestroyWindow(popup);
    EXPECT_EQ(GetLastActivePopup(w), w);
}

TEST_F(WindowTest, RectanglesAndMapping) {
    HWND top = CreateWindow("Logged", "t", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200, HWND{}, HMENU{},
                            1, nullptr);
    HWND child = CreateWindow("Logged", "c", WS_CHILD | WS_BORDER, 10, 15, 50, 40, top, ChildId(1),
                              1, nullptr);
    // Measures the frame instead of assuming it: left and top come back negative, right and bottom
    // beyond 100. With 4 on each side, the client width would be 300 - 4 - 4 = 292.
    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, kFalse);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(wr, (RECT{100, 50, 400, 250}));
    EXPECT_EQ(cr.right, 300 - (adjusted.right - 100) + adjusted.left);
    EXPECT_EQ(cr.bottom, 200 - (adjusted.bottom - 100) + adjusted.top);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // Each step adds up: the top window's corner, its frame, the child's place in the client area,
    // and 1 for the child's own border. Seen from the top window's client area that leaves 10 + 1
    // and 15 + 1.
    EXPECT_EQ(p, (POINT{100 - adjusted.left + 10 + 1, 50 - adjusted.top + 15 + 1}));
    ScreenToClient(top, &p);
    EXPECT_EQ(p, (POINT{11, 16}));
    POINT q{0, 0};
    MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q, (POINT{11, 16}));
    // The child covers 10 to 60 across and 15 to 55 down, so 12, 20 hits it, although it is not
    // visible. A point outside every child gives the parent itself.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{12, 20}), child);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), top);
}

// Subclassing: the new procedure sees each message first and hands it to the saved one.
LONG g_saved_proc = 0;
std::vector<UINT> g_subclass_seen;

LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_subclass_seen.push_back(message);
    // Answered here and not passed on, which is why the log of the old procedure lacks this
    // message.
    if (message == WM_USER + 1) return 42;
    return CallWindowProc(g_saved_proc, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedureLong) {
    HWND w = Make("w", WS_POPUP);
    g_subclass_seen.clear();
    // Procedures are stored as a LONG image, not as a pointer. The call returns the image of the
    // old one, which CallWindowProc needs in order to reach it.
    g_saved_proc = SetWindowLong(w, GWL_WNDPROC, WndProcImage(&SubclassProc));
    EXPECT_EQ(WndProcFromImage(g_saved_proc), &testkit::LoggingProc);
    EXPECT_EQ(WndProcFromImage(GetWindowLong(w, GWL_WNDPROC)), &SubclassProc);
    log().Clear();
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 42);
    SendMessage(w, WM_USER + 2, 0, 0);
    EXPECT_EQ(g_subclass_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(log().Take(), (Lines{"w WM_USER+2"}));
    // A value that is no procedure's image changes nothing.
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, 1234), 0);
    EXPECT_EQ(WndProcFromImage(GetWindowLong(w, GWL_WNDPROC)), &SubclassProc);
}

// Superclassing: a class made from a system class's record, with its own window bytes behind
// the base class's.
WNDPROC g_base_edit = nullptr;
int g_super_creates = 0;

LRESULT SuperEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE comes once for each window, so the count shows that this procedure was in place
    // from the start of creation.
    if (message == WM_NCCREATE) ++g_super_creates;
    return CallWindowProc(g_base_edit, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, SuperclassingASystemClass) {
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(0, kEditClass, &wc));
    EXPECT_GT(wc.cbWndExtra, 0);
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS);
    EXPECT_FALSE(GetClassInfo(0, "NoSuchClass", &wc));
    ASSERT_TRUE(GetClassInfo(0, "edit", &wc));  // names are found case-blind
    // The edit class uses the bytes below this index for itself. The new class must keep them and
    // put its own data at base_extra or later, or it would overwrite the control's state.
    int base_extra = wc.cbWndExtra;
    // Saved before the record is changed, since SuperEditProc hands every message to it.
    g_base_edit = wc.lpfnWndProc;
    wc.lpfnWndProc = &SuperEditProc;
    wc.hInstance = 1;
    wc.cbWndExtra = base_extra + 4;
    wc.cbClsExtra += 2;
    wc.lpszClassName = "SUPER_EDIT";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0);  // the name is taken

    HWND w = CreateWindow("super_edit", "", WS_POPUP, 0, 0, 10, 10, HWND{}, HMENU{}, 1, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(g_super_creates, 1);
    EXPECT_EQ(GetClassWord(w, GCW_CBWNDEXTRA), base_extra + 4);
    SetWindowLong(w, base_extra, 0x12345678);
    EXPECT_EQ(GetWindowLong(w, base_extra), 0x12345678);
    // The low half of the long is stored first, so the word two bytes on is the high half, 0x1234.
    EXPECT_EQ(GetWindowWord(w, base_extra + 2), 0x1234);
    // A long here would end at base_extra + 5, one byte past the 4 that were added.
    EXPECT_EQ(GetWindowLong(w, base_extra + 1), 0);  // not inside the bytes
    EXPECT_EQ(WndProcFromImage(GetClassLong(w, GCL_WNDPROC)), &SuperEditProc);
    EXPECT_FALSE(UnregisterClass("SUPER_EDIT", 1));  // a window of it still exists
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("SUPER_EDIT", 1));
    EXPECT_FALSE(UnregisterClass(kEditClass, 0));
}

TEST_F(WindowTest, WindowAndClassWordsByIndex) {
    HWND w = Make("w", WS_POPUP | WS_BORDER);
    struct Case {
        int index;
        bool fits_word, fits_long;
    };
    // With 6 extra bytes a word fits up to index 4 and a long up to index 2. Odd indexes are
    // allowed, as 3 shows. Outside the bytes a write is dropped and a read gives 0.
    const Case cases[] = {{0, true, true},  {2, true, true},   {3, true, false},
                          {4, true, false}, {5, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetWindowWord(w, c.index, 0xBEEF), 0) << c.index;
        EXPECT_EQ(GetWindowWord(w, c.index), c.fits_word ? 0xBEEF : 0) << c.index;
        // The ranges of neighbouring rows overlap, so each row clears what it wrote. Otherwise the
        // next SetWindowWord would return a leftover as the old value instead of 0.
        SetWindowWord(w, c.index, 0);
        SetWindowLong(w, c.index, 0x01020304);
        EXPECT_EQ(GetWindowLong(w, c.index), c.fits_long ? 0x01020304 : 0) << c.index;
        SetWindowLong(w, c.index, 0);
    }
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & WS_BORDER, WS_BORDER);
    SetWindowLong(w, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)), WS_POPUP);
    EXPECT_EQ(GetWindowWord(w, GWW_HINSTANCE), 1);
    HWND child = Make("c", WS_CHILD, w, 77);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 77);
    // At the same index a word read gives the 16-bit image of the parent's handle and a long read
    // gives the full value.
    EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), HwndImage(w));
    EXPECT_EQ(static_cast<std::uint32_t>(GetWindowLong(child, GWW_HWNDPARENT)), w.value);
    EXPECT_EQ(GetClassWord(w, GCW_STYLE), CS_DBLCLKS);
    EXPECT_EQ(GetClassWord(w, 0), 0);  // no class extra bytes
}

TEST_F(WindowTest, TextAndProperties) {
    HWND w = Make("caption", WS_POPUP);
    char buf[8];
    EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "caption");
    // The size counts the ending zero, so 4 leaves room for three characters.
    EXPECT_EQ(GetWindowText(w, buf, 4), 3);
    EXPECT_STREQ(buf, "cap");
    SetWindowText(w, "longer text");
    EXPECT_EQ(GetWindowTextLength(w), 11);

    EXPECT_TRUE(SetProp(w, "Owner", 7));
    // The value is replaced, but the spelling of the first call stays: the list below still shows
    // "Owner".
    EXPECT_TRUE(SetProp(w, "owner", 8));  // the same property: names are case-blind
    EXPECT_TRUE(SetProp(w, MAKEINTATOM(100), 9));
    EXPECT_EQ(GetProp(w, "OWNER"), 8u);
    EXPECT_EQ(GetProp(w, MAKEINTATOM(100)), 9u);
    std::vector<std::string> names;
    // EnumProps passes no data to its callback, so the callback reaches the list through a static
    // pointer.
    static std::vector<std::string>* out;
    out = &names;
    EnumProps(w, [](HWND, const char* name, std::uintptr_t) -> int {
        // An integer atom is a number in place of a pointer and must not be read as a string, so
        // it is tested first.
        out->push_back(
            IsIntAtom(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name);
        return 1;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"#100", "Owner"}));
    EXPECT_EQ(RemoveProp(w, "Owner"), 8u);
    EXPECT_EQ(GetProp(w, "Owner"), 0u);
    EXPECT_EQ(RemoveProp(w, "Owner"), 0u);
}

HHOOK g_cbt_hook = 0;
int g_destroy_refusals = 0;

LRESULT CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        auto* cbt = reinterpret_cast<CBT_CREATEWND*>(lParam);
        // Tested before the width is overwritten: a request for 13 is refused, any other width
        // becomes 321. Edits to the record that lpcs points to decide how the window is made.
        if (cbt->lpcs->cx == 13) return 1;
        cbt->lpcs->cx = 321;
        cbt->lpcs->style |= static_cast<LONG>(WS_BORDER);
    }
    if (code == HCBT_DESTROYWND && g_destroy_refusals > 0) {
        // Counts down, so with 1 set the first attempt to destroy is refused and the next one goes
        // through.
        --g_destroy_refusals;
        return 1;
    }
    return CallNextHookEx(g_cbt_hook, code, wParam, lParam);
}

TEST_F(WindowTest, CbtHookChangesTheCreateRecordAndCanRefuse) {
    g_cbt_hook = SetWindowsHookEx(WH_CBT, &CbtProc, 1, 0);
    ASSERT_TRUE(g_cbt_hook);
    HWND w = CreateWindow("Logged", "w", WS_POPUP, 0, 0, 50, 50, HWND{}, HMENU{}, 1, nullptr);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 321);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & WS_BORDER);
    std::size_t live = LiveHandleCount(HandleKind::kWindow);
    log().Clear();
    EXPECT_FALSE(CreateWindow("Logged", "w", WS_POPUP, 0, 0, 13, 50, HWND{}, HMENU{}, 1, nullptr));
    EXPECT_TRUE(log().Take().empty());  // refused before any message
    EXPECT_EQ(LiveHandleCount(HandleKind::kWindow), live);

    // The refused window must stay alive and usable, and the second call must then succeed.
    g_destroy_refusals = 1;
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_TRUE(UnhookWindowsHookEx(g_cbt_hook));
    EXPECT_FALSE(UnhookWindowsHookEx(g_cbt_hook));
}

}  // namespace
}  // namespace merok::user
