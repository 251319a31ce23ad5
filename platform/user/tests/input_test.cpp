// Mouse and keyboard input: targets, capture, double-clicks, non-client messages, key message
// bits, characters, the key state and the keyboard and journal hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/input.h"
#include "platform/user/key_playback.h"
#include "platform/user/keyboard.h"
#include "platform/user/messages.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {
namespace {

using testkit::LoggedMessage;
using testkit::MessageLog;
using Lines = std::vector<std::string>;

// Feeds simulated mouse and keyboard input to a test desktop and checks which window receives
// which messages, with what parameters and in what order. The fixture makes one active top-level
// window and empties the log, so a test sees mostly its own traffic. Input goes in through
// desktop_ or InjectKey; an injected key reaches a window only when the queue is pumped, so tests
// inject, clear the log, pump and then read. Take() gives the log as short lines and empties it,
// while Of() copies whole entries and leaves it alone, so Of() has to come first when both read
// the same input. The hook tests keep their state in globals, since a hook procedure gets no
// pointer to the test.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Dbl", CS_DBLCLKS), 0);
        ASSERT_NE(testkit::RegisterLoggingClass("Plain"), 0);
        main_ = Make("Dbl", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        // Creating and activating the window logs messages of its own. They are pumped through and
        // dropped here so that exact comparisons in the tests start from an empty log.
        desktop_.Pump();
        log().Clear();
    }
    // The menu argument of CreateWindow carries the control id for a child and a menu for the
    // other styles, so it is picked by WS_CHILD. The window gets its log name after creation, and
    // that name is the first word of the lines Take() returns.
    HWND Make(const char* cls, const char* name, DWORD style, int x, int y, int cx, int cy,
              HWND parent = HWND{}) {
        HWND h = CreateWindow(cls, name, style, x, y, cx, cy, parent,
                              (style & WS_CHILD) ? ChildId(1) : HMENU{}, 1, nullptr);
        log().Name(h, name);
        return h;
    }
    POINT Screen(HWND hwnd, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    // The entries of one message kind.
    std::vector<LoggedMessage> Of(UINT message) {
        // The entries are copied in log order, so the result stays valid after the log is cleared
        // or taken.
        std::vector<LoggedMessage> out;
        for (const auto& m : log().Entries())
            if (m.message == message) out.push_back(m);
        return out;
    }
    MessageLog& log() { return MessageLog::Current(); }
    testkit::Desktop desktop_;
    HWND main_;
};

// Each half of lParam is a signed 16-bit coordinate. Without the cast to int16_t, an x of -30,
// packed as 0xFFE2, would come back as 65506, and points left of or above the client area could
// not be compared.
POINT ClientPoint(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam))),
                 static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)))};
}

TEST_F(InputTest, ClickInTheClientArea) {
    desktop_.Click(Screen(main_, 30, 40));
    EXPECT_EQ(log().Take(),
              (Lines{"main WM_MOUSEMOVE", "main WM_LBUTTONDOWN", "main WM_LBUTTONUP"}));
    desktop_.Click(Screen(main_, 30, 40));  // the same place at once
    // No time is advanced between the clicks and the class has CS_DBLCLKS, so the second press
    // arrives as a double-click message in place of WM_LBUTTONDOWN.
    auto downs = Of(WM_LBUTTONDBLCLK);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, MK_LBUTTON);
    EXPECT_EQ(ClientPoint(downs[0].lParam), (POINT{30, 40}));
    auto cursor = Of(WM_SETCURSOR);
    ASSERT_EQ(cursor.size(), 3u);  // the move, the press, the release
    // WM_SETCURSOR names the window in wParam and packs the hit-test code in the low word of
    // lParam and the mouse message that caused it in the high word. Entry 1 belongs to the press.
    EXPECT_EQ(cursor[1].wParam, main_.value);
    EXPECT_EQ(cursor[1].lParam, MAKELONG(static_cast<WORD>(HTCLIENT), WM_LBUTTONDOWN));
}

TEST_F(InputTest, DoubleClicks) {
    HWND plain = Make("Plain", "plain", WS_CHILD | WS_VISIBLE, 150, 0, 100, 100, main_);
    struct Case {
        HWND target;
        DWORD pause;
        int moved;
        UINT second;
    };
    // Each row changes one condition from the first. A shift of 2 pixels still pairs the clicks
    // and 3 does not; a pause of 600 ms is past the double-click time and 100 ms is within it.
    const Case cases[] = {
        {main_, 100, 0, WM_LBUTTONDBLCLK},
        {main_, 100, 2, WM_LBUTTONDBLCLK},  // within the double-click rectangle
        {main_, 100, 3, WM_LBUTTONDOWN},
        {main_, 600, 0, WM_LBUTTONDOWN},  // too slow
        {plain, 100, 0, WM_LBUTTONDOWN},  // the class does not ask for double-clicks
    };
    for (const Case& c : cases) {
        // A full second parts this case from the last click of the one before, so the first click
        // here cannot pair with it.
        desktop_.Advance(1000);
        desktop_.Click(Screen(c.target, 20, 20));
        desktop_.Advance(c.pause);
        log().Clear();
        desktop_.Click(Screen(c.target, 20 + c.moved, 20));
        // The left button's down, up and double-click messages have consecutive numbers, so one
        // range check collects them. The release is an ordinary WM_LBUTTONUP even after a
        // double-click.
        std::vector<UINT> buttons;
        for (const auto& m : log().Entries())
            if (m.message >= WM_LBUTTONDOWN && m.message <= WM_LBUTTONDBLCLK)
                buttons.push_back(m.message);
        EXPECT_EQ(buttons, (std::vector<UINT>{c.second, WM_LBUTTONUP})) << c.pause << c.moved;
    }
}

TEST_F(InputTest, CaptureTakesTheMouseWherever) {
    HWND other = Make("Dbl", "other", WS_POPUP | WS_VISIBLE, 450, 350, 100, 100);
    desktop_.Pump();
    SetCapture(main_);
    log().Clear();
    // The point lies inside the other window and outside main, which ends at x 400 and y 300, so
    // only the capture can bring these messages to main.
    desktop_.Click(POINT{460, 360});
    EXPECT_EQ(log().Take(),
              (Lines{"main WM_MOUSEMOVE", "main WM_LBUTTONDOWN", "main WM_LBUTTONUP"}));
    ReleaseCapture();
    // With the capture gone, the same area belongs to the window under the cursor again, and the
    // press also activates it.
    desktop_.Click(POINT{461, 361});
    Lines lines = log().Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "other WM_LBUTTONUP");
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(InputTest, CapturedCoordinatesAreTheCapturingWindowsEvenOutsideIt) {
    SetCapture(main_);
    // The point is left of the client area and below it, so the x that comes back has to be
    // negative rather than clipped to the window.
    desktop_.MoveMouse(Screen(main_, -30, 250));
    auto moves = Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(ClientPoint(moves[0].lParam), (POINT{-30, 250}));
}

TEST_F(InputTest, NonClientMessagesAndCaptionActions) {
    RECT before;
    GetWindowRect(main_, &before);
    POINT caption{before.left + 100, before.top + 10};
    desktop_.MoveMouse(caption);
    auto moves = Of(WM_NCMOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(ClientPoint(moves[0].lParam), caption);  // screen coordinates

    // Dragging the caption moves the whole window by the distance of the mouse, 40 across and 25
    // down, and leaves its size alone.
    desktop_.Drag(caption, POINT{caption.x + 40, caption.y + 25});
    RECT after;
    GetWindowRect(main_, &after);
    EXPECT_EQ(after,
              (RECT{before.left + 40, before.top + 25, before.right + 40, before.bottom + 25}));

    RECT frame;
    GetWindowRect(main_, &frame);
    // The drag starts 2 pixels inside the right edge, on the sizing border, and ends 48 beyond it.
    // That is 50 pixels of travel, so the width grows from 300 to 350.
    desktop_.Drag(POINT{frame.right - 2, frame.top + 100},
                  POINT{frame.right + 48, frame.top + 100});
    GetWindowRect(main_, &after);
    EXPECT_EQ(after.right - after.left, 350);

    log().Clear();
    desktop_.DoubleClick(POINT{after.left + 100, after.top + 10});
    EXPECT_FALSE(Of(WM_NCLBUTTONDBLCLK).empty());  // no class style needed outside the client
    EXPECT_TRUE(IsZoomed(main_));
}

TEST_F(InputTest, WindowScrollBars) {
    // Setting a range that is not empty turns the window's vertical bar on, which shows as
    // WS_VSCROLL in the style.
    SetScrollRange(main_, SB_VERT, 0, 10, kFalse);
    EXPECT_TRUE(static_cast<DWORD>(GetWindowLong(main_, GWL_STYLE)) & WS_VSCROLL);
    // SetScrollPos returns the position before the call, hence 0, and not the value it stored.
    EXPECT_EQ(SetScrollPos(main_, SB_VERT, 25, kTrue), 0);
    EXPECT_EQ(GetScrollPos(main_, SB_VERT), 10);  // kept within the range
    // The middle of the range leaves room below the thumb, which the click in the shaft further
    // down needs.
    SetScrollPos(main_, SB_VERT, 5, kFalse);
    RECT client, frame;
    // The client area is measured after the bar has appeared, since the bar takes its width from
    // it. A point 5 pixels right of client.right is therefore on the bar.
    GetClientRect(main_, &client);
    GetWindowRect(main_, &frame);
    POINT bottom_arrow = Screen(main_, client.right + 5, client.bottom - 3);
    log().Clear();
    desktop_.Click(bottom_arrow);
    std::vector<WPARAM> codes;
    for (const auto& m : Of(WM_VSCROLL)) codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
    log().Clear();
    // Forty pixels up from the bottom is above the arrow but below the thumb, so the click pages
    // instead of moving a line. Releasing the button adds SB_ENDSCROLL in both cases.
    desktop_.Click(Screen(main_, client.right + 5, client.bottom - 40));
    codes.clear();
    for (const auto& m : Of(WM_VSCROLL)) codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_PAGEDOWN, SB_ENDSCROLL}));
    SetScrollRange(main_, SB_VERT, 0, 0, kTrue);  // an empty range hides the bar
    EXPECT_FALSE(static_cast<DWORD>(GetWindowLong(main_, GWL_STYLE)) & WS_VSCROLL);
    (void)frame;
}

TEST_F(InputTest, ClickingAnInactiveWindowActivatesIt) {
    HWND other = Make("Dbl", "other", WS_POPUP | WS_VISIBLE, 450, 350, 100, 100);
    SetActiveWindow(main_);
    desktop_.Pump();
    log().Clear();
    desktop_.Click(POINT{460, 360});
    auto activate = Of(WM_ACTIVATE);
    // The window losing activation is told first, so entry 0 is main's and entry 1 is the clicked
    // window's.
    ASSERT_EQ(activate.size(), 2u);
    EXPECT_EQ(activate[1].wParam, WA_CLICKACTIVE);
    // The order is the point of this list: the window is asked by WM_MOUSEACTIVATE, activation and
    // focus move over completely, and only then does the press arrive.
    EXPECT_EQ(log().Take(),
              (Lines{"other WM_MOUSEMOVE", "other WM_MOUSEACTIVATE", "main WM_NCACTIVATE",
                     "main WM_ACTIVATE", "other WM_WINDOWPOSCHANGING", "other WM_WINDOWPOSCHANGED",
                     "other WM_NCACTIVATE", "other WM_ACTIVATE", "main WM_KILLFOCUS",
                     "other WM_SETFOCUS", "other WM_LBUTTONDOWN", "other WM_LBUTTONUP"}));
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(InputTest, DisabledWindowsGetNoButtons) {
    EnableWindow(main_, kFalse);
    log().Clear();
    desktop_.Click(Screen(main_, 10, 10));
    Lines lines = log().Take({});
    // The empty argument turns off the default filter of Take(), which otherwise leaves out
    // WM_SETCURSOR. The move, the press and the release each ask for a cursor, and no mouse
    // message follows.
    EXPECT_EQ(lines, (Lines{"main WM_SETCURSOR", "main WM_SETCURSOR", "main WM_SETCURSOR"}));
    for (const auto& m : log().Entries())
        EXPECT_EQ(LOWORD(static_cast<std::uint64_t>(m.lParam)), 0);
}

TEST_F(InputTest, CursorClipAndPosition) {
    RECT clip{10, 10, 50, 50};
    ClipCursor(&clip);
    desktop_.MoveMouse(POINT{100, 5});
    POINT p;
    GetCursorPos(&p);
    // The right and bottom edges of the clip rectangle are exclusive, so x 100 stops at 49, while
    // y 5 is raised to the top edge, 10.
    EXPECT_EQ(p, (POINT{49, 10}));
    ClipCursor(nullptr);
    SetCursorPos(200, 300);
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{200, 300}));
}

// One row of the key test: the events are injected in order, and only the message of the last one
// is compared.
struct KeyCase {
    std::vector<std::pair<UINT, bool>> keys;  // virtual key, down
    UINT message;                             // of the last key
    LPARAM bits;                              // lParam bits 24-31 of the last key
};

TEST_F(InputTest, KeyMessagesAndTheirBits) {
    SetFocus(main_);
    const KeyCase cases[] = {
        {{{'A', true}}, WM_KEYDOWN, 0},
        {{{'A', true}, {'A', true}}, WM_KEYDOWN, kKeyWasDown},  // auto-repeat
        {{{'A', true}, {'A', false}}, WM_KEYUP, kKeyWasDown | kKeyReleased},
        {{{VK_MENU, true}}, WM_SYSKEYDOWN, kKeyAltDown},
        {{{VK_MENU, true}, {'F', true}}, WM_SYSKEYDOWN, kKeyAltDown},
        {{{VK_MENU, true}, {VK_MENU, false}},
         WM_SYSKEYUP,
         kKeyAltDown | kKeyWasDown | kKeyReleased},
        {{{VK_F10, true}}, WM_SYSKEYDOWN, 0},
        {{{VK_CONTROL, true}, {VK_MENU, true}, {'X', true}}, WM_KEYDOWN, 0},
    };
    for (const KeyCase& c : cases) {
        for (const auto& [vk, down] : c.keys) InjectKey(vk, down);
        // The clear comes after the injection and before the pump, so it drops what the previous
        // case's releases logged but nothing of this case.
        log().Clear();
        desktop_.Pump();
        const auto& e = log().Entries();
        ASSERT_FALSE(e.empty());
        const LoggedMessage* last = nullptr;
        // WM_CHAR is numbered between the key messages and follows a key down that types
        // something, so it must be skipped to find the last real key message. The pointer refers
        // into the log, which must not change before the checks below.
        for (const auto& m : e)
            if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP && m.message != WM_CHAR &&
                m.message != WM_SYSCHAR)
                last = &m;
        ASSERT_TRUE(last);
        EXPECT_EQ(last->message, c.message) << c.keys.size();
        EXPECT_EQ(last->lParam & static_cast<LPARAM>(0xFF000000u), c.bits) << c.keys.size();
        EXPECT_EQ(last->lParam & 0xFFFF, 1);  // the repeat count
        // Bits 16-23 hold the scan code, which has to agree with the keyboard mapping of the
        // virtual key in wParam.
        EXPECT_EQ((last->lParam >> 16) & 0xFF,
                  MapVirtualKey(static_cast<std::uint16_t>(last->wParam), 0));
        // Release everything for the next case.
        for (UINT vk : {UINT{'A'}, UINT{'F'}, UINT{'X'}, VK_MENU, VK_CONTROL, VK_F10})
            if (GetKeyState(static_cast<int>(vk)) < 0) InjectKey(vk, false);
        desktop_.Pump();
    }
}

TEST_F(InputTest, KeysGoToTheFocusOrAsSystemKeysToTheActiveWindow) {
    HWND edit = Make("Plain", "edit", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, main_);
    SetFocus(edit);
    log().Clear();
    desktop_.Key('Q');
    EXPECT_EQ(log().Take(), (Lines{"edit WM_KEYDOWN", "edit WM_CHAR", "edit WM_KEYUP"}));
    // With no focus window, the keys fall back to the active window and change to their system
    // forms.
    SetFocus(HWND{});
    log().Clear();
    desktop_.Key('Q');
    EXPECT_EQ(log().Take(), (Lines{"main WM_SYSKEYDOWN", "main WM_SYSCHAR", "main WM_SYSKEYUP"}));
}

TEST_F(InputTest, TranslateMessageCharacters) {
    SetFocus(main_);
    // One key press under a set of held keys and a caps lock state, with the single character
    // message it should give.
    struct Case {
        std::vector<UINT> held;  // pressed in order before the key, released after
        UINT vk;
        bool caps;
        UINT message;  // 0: no character
        WPARAM ch;
    };
    // Shift and caps lock cancel each other for letters. Ctrl with a letter gives its place in the
    // alphabet, so 'C' gives 3 with or without Shift. Alt alone yields WM_SYSCHAR, but Ctrl and
    // Alt together yield no character here.
    const Case cases[] = {
        {{}, 'A', false, WM_CHAR, 'a'},
        {{VK_SHIFT}, 'A', false, WM_CHAR, 'A'},
        {{}, 'A', true, WM_CHAR, 'A'},
        {{VK_SHIFT}, 'A', true, WM_CHAR, 'a'},
        {{VK_CONTROL}, 'C', false, WM_CHAR, 3},
        {{VK_CONTROL, VK_SHIFT}, 'C', false, WM_CHAR, 3},
        {{VK_SHIFT}, '1', false, WM_CHAR, '!'},
        {{}, 0xBA, false, WM_CHAR, ';'},
        {{VK_SHIFT}, 0xBA, false, WM_CHAR, ':'},
        {{VK_CONTROL}, 0xDB, false, WM_CHAR, 27},
        {{}, VK_RETURN, false, WM_CHAR, 13},
        {{VK_CONTROL}, VK_RETURN, false, WM_CHAR, 10},
        {{VK_MENU}, 'F', false, WM_SYSCHAR, 'f'},
        {{}, VK_F1, false, 0, 0},
        {{}, VK_LEFT, false, 0, 0},
        {{VK_CONTROL, VK_MENU}, 'E', false, 0, 0},
    };
    for (const Case& c : cases) {
        // Key() also pumps, so caps lock is already toggled when the keys below are queued. Its
        // own messages go with the clear before the pump.
        if (c.caps) desktop_.Key(VK_CAPITAL);
        for (UINT vk : c.held) InjectKey(vk, true);
        InjectKey(c.vk, true);
        InjectKey(c.vk, false);
        for (auto it = c.held.rbegin(); it != c.held.rend(); ++it) InjectKey(*it, false);
        log().Clear();
        desktop_.Pump();
        // Caps lock is a toggle that would carry over into the next case, so a second press undoes
        // it. The log gains key messages from this, but no characters.
        if (c.caps) desktop_.Key(VK_CAPITAL);
        std::vector<std::pair<UINT, WPARAM>> chars;
        for (const auto& m : log().Entries())
            if (m.message == WM_CHAR || m.message == WM_SYSCHAR)
                chars.push_back({m.message, m.wParam});
        if (c.message) {
            EXPECT_EQ(chars, (std::vector<std::pair<UINT, WPARAM>>{{c.message, c.ch}})) << c.vk;
        } else {
            EXPECT_TRUE(chars.empty()) << c.vk;
        }
    }
}

TEST_F(InputTest, KeyStateFollowsTheMessagesTakenAsyncStateTheKeys) {
    // Injecting changes the asynchronous state at once. The other state changes when the message
    // is taken from the queue, so the two disagree until the pump.
    InjectKey(VK_SHIFT, true);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    desktop_.Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    desktop_.KeyUp(VK_SHIFT);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // The low bit is the toggle state, separate from the sign that tells whether the key is down.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    desktop_.Key(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);  // toggled
}

// Kept in a global because DropX needs the handle to pass calls on to the next hook.
HHOOK g_keyboard_hook = 0;

// A nonzero result discards the key message. Other keys and other hook codes go on down the chain.
LRESULT DropX(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == 'X') return 1;
    return CallNextHookEx(g_keyboard_hook, code, wParam, lParam);
}

TEST_F(InputTest, KeyboardHookDiscardsKeys) {
    SetFocus(main_);
    g_keyboard_hook = SetWindowsHookEx(WH_KEYBOARD, &DropX, 1, 0);
    log().Clear();
    desktop_.Key('X');
    desktop_.Key('Y');
    // These three lines are all from 'Y'; no message of 'X' got past the hook.
    EXPECT_EQ(log().Take(), (Lines{"main WM_KEYDOWN", "main WM_CHAR", "main WM_KEYUP"}));
    EXPECT_GE(GetKeyState('X'), 0);  // what the hook took still counts as released
    UnhookWindowsHookEx(g_keyboard_hook);
}

// A journal that plays 'H', 'i' and then unhooks itself.
struct Journal {
    HHOOK hook = 0;
    std::vector<EVENTMSG> events;
    // Index of the event to play. It moves on a skip and not on a read, since the same event may
    // be asked for more than once.
    std::size_t next = 0;
} g_journal;

// Answers HC_GETNEXT by copying the current event, where a result of 0 means it is to be played
// without delay, and steps forward on HC_SKIP.
LRESULT PlayJournal(int code, WPARAM, LPARAM lParam) {
    Journal& j = g_journal;
    if (code == HC_GETNEXT) {
        *reinterpret_cast<EVENTMSG*>(lParam) = j.events[j.next];
        return 0;
    }
    // The index is raised only for HC_SKIP, because the test on the left decides whether the right
    // side runs. The sixth skip brings it to 6, the number of events, and the hook is removed
    // before a read could go past the end.
    if (code == HC_SKIP && ++j.next == j.events.size()) UnhookWindowsHookEx(j.hook);
    return 0;
}

TEST_F(InputTest, JournalPlaybackFeedsTheInput) {
    SetFocus(main_);
    // Builds a journal event whose paramL holds the scan code in the high byte and the virtual key
    // in the low byte.
    auto key = [](UINT message, UINT vk) {
        EVENTMSG e;
        e.message = static_cast<std::uint16_t>(message);
        e.paramL = static_cast<std::uint16_t>(
            (MapVirtualKey(static_cast<std::uint16_t>(vk), 0) << 8) | vk);
        e.paramH = 1;
        return e;
    };
    // Shift goes down before 'H' and comes up before 'I', so the first letter is a capital and the
    // second is not.
    g_journal.events = {key(WM_KEYDOWN, VK_SHIFT), key(WM_KEYDOWN, 'H'), key(WM_KEYUP, 'H'),
                        key(WM_KEYUP, VK_SHIFT),   key(WM_KEYDOWN, 'I'), key(WM_KEYUP, 'I')};
    g_journal.next = 0;
    g_journal.hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, &PlayJournal, 1, 0);
    ASSERT_TRUE(g_journal.hook);
    // Real keys wait while the journal plays.
    InjectKey('Z', true);
    InjectKey('Z', false);
    desktop_.Pump();
    std::string typed;
    for (const auto& m : log().Entries())
        if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
    // The 'z' comes last although it was injected before the pump played the journal.
    EXPECT_EQ(typed, "Hiz");
}

}  // namespace
}  // namespace merok::user
