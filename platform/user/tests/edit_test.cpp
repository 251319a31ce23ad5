// Edit controls: typing, keys and mouse editing, selection, undo, clipboard, limits, the
// modify flag, lines of a multi-line control and the notifications.
#include <gtest/gtest.h>

#include "platform/user/caret.h"
#include "platform/user/clipboard.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/keyboard.h"
#include "platform/user/proc_table.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/tests/control_fixture.h"

namespace merok::user {
namespace {

// Adds edit control helpers to the shared control fixture. Tests drive a control either through
// simulated input, which goes to the window with the focus, or through messages sent straight to
// it, and then compare text, selection and logged notifications.
class EditTest : public ControlTest {
protected:
    // Gives the new control the focus, so later typing reaches it and no longer an edit made
    // before. The log is cleared last, after the pump, so that creation and focus notifications do
    // not show up in a test's expectations.
    HWND MakeEdit(DWORD style, const char* text = "", int cx = 200, int cy = 24) {
        HWND e = Make(kEditClass, text, style, 10, 10, cx, cy);
        SetFocus(e);
        desktop_.Pump();
        log().Clear();
        return e;
    }
    // EM_GETSEL packs the start into the low word and the end into the high word. Equal values
    // mean a bare caret with nothing selected.
    std::pair<int, int> Sel(HWND e) {
        auto r = static_cast<std::uint64_t>(SendMessage(e, EM_GETSEL, 0, 0));
        return {LOWORD(r), HIWORD(r)};
    }
    // Start and end travel as two 16-bit words in lParam. An end of -1 becomes 0xFFFF, and
    // SetSel(e, 0, -1) thus selects the whole text.
    void SetSel(HWND e, int a, int b) {
        SendMessage(e, EM_SETSEL, 0, MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b)));
    }
    // The modifier stays down for the whole key press and is released afterwards, so it does not
    // affect the keys that follow.
    void Chord(UINT modifier, UINT vk) {
        desktop_.KeyDown(modifier);
        desktop_.Key(vk);
        desktop_.KeyUp(modifier);
    }
};

TEST_F(EditTest, TypingInsertsAndNotifies) {
    HWND e = MakeEdit(ES_AUTOHSCROLL);
    desktop_.Type("Hi");
    EXPECT_EQ(Text(e), "Hi");
    // Each typed character brings its own EN_UPDATE and EN_CHANGE pair, in that order. Reading the
    // notes also empties them, which is why the check after SetWindowText sees one pair and not
    // three.
    EXPECT_EQ(Notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(Sel(e), std::make_pair(2, 2));
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(CaretOwner(), e);

    // WM_SETTEXT replaces the text and clears the modify flag and undo.
    SetWindowText(e, "Other");
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
    EXPECT_EQ(Notes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
}

TEST_F(EditTest, KeysMoveSelectAndDelete) {
    HWND e = MakeEdit(ES_AUTOHSCROLL, "one two three");
    desktop_.Key(VK_END);
    EXPECT_EQ(Sel(e), std::make_pair(13, 13));
    // The words start at 0, 4 and 8, so from the end at 13 the caret steps to 8 and then to 4.
    Chord(VK_CONTROL, VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(8, 8));
    Chord(VK_CONTROL, VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(4, 4));
    desktop_.KeyDown(VK_SHIFT);
    desktop_.Key(VK_RIGHT);
    desktop_.Key(VK_RIGHT);
    desktop_.KeyUp(VK_SHIFT);
    // Two steps right with Shift held keep the start at 4 and select "tw". Delete then removes
    // just those two chars and leaves the caret at 4, where Backspace takes the space before it.
    EXPECT_EQ(Sel(e), std::make_pair(4, 6));
    desktop_.Key(VK_DELETE);
    EXPECT_EQ(Text(e), "one o three");
    desktop_.Key(VK_BACK);
    EXPECT_EQ(Text(e), "oneo three");
    desktop_.Key(VK_HOME);
    desktop_.Key(VK_DELETE);
    EXPECT_EQ(Text(e), "neo three");
    Chord(VK_CONTROL, VK_RIGHT);
    // From 0 in "neo three" the caret passes the word and its space, landing on the "t" at 4.
    EXPECT_EQ(Sel(e), std::make_pair(4, 4));
}

TEST_F(EditTest, UndoSwapsTheLastChange) {
    HWND e = MakeEdit(ES_AUTOHSCROLL, "abc");
    SetSel(e, 0, -1);
    // Typing over a selection counts as one change, so a single undo brings back all of "abc" and
    // not just removes the "x".
    desktop_.Type("x");
    EXPECT_EQ(Text(e), "x");
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(e), "abc");
    EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));  // undoing the undo
    EXPECT_EQ(Text(e), "x");
    SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessage(e, EM_UNDO, 0, 0));
}

TEST_F(EditTest, ClipboardCutCopyPaste) {
    HWND e = MakeEdit(ES_AUTOHSCROLL, "hello world");
    SetSel(e, 0, 5);
    SendMessage(e, WM_COPY, 0, 0);
    OpenClipboard(HWND{});
    EXPECT_EQ(GetClipboardText(), "hello");
    CloseClipboard();
    // Takes " world" with its leading space. Pasted at the start in front of "hello", it gives "
    // worldhello".
    SetSel(e, 5, 11);
    Chord(VK_SHIFT, VK_DELETE);  // cut
    EXPECT_EQ(Text(e), "hello");
    desktop_.Key(VK_HOME);
    Chord(VK_SHIFT, VK_INSERT);  // paste
    EXPECT_EQ(Text(e), " worldhello");

    // A password control gives nothing to the clipboard.
    HWND pw = MakeEdit(ES_PASSWORD | ES_AUTOHSCROLL, "secret");
    SetSel(pw, 0, -1);
    SendMessage(pw, WM_COPY, 0, 0);
    OpenClipboard(HWND{});
    // The clipboard still holds what the earlier cut put there, which shows that the refused copy
    // did not empty it either.
    EXPECT_EQ(GetClipboardText(), " world");
    CloseClipboard();
}

TEST_F(EditTest, LimitStylesAndReadOnly) {
    HWND e = MakeEdit(ES_AUTOHSCROLL | ES_UPPERCASE);
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    desktop_.Type("abcd");
    EXPECT_EQ(Text(e), "ABC");
    std::vector<WORD> notes = Notes();
    // The first three characters are taken, and the fourth goes over the limit and is reported by
    // EN_MAXTEXT as the last note.
    EXPECT_EQ(notes.back(), EN_MAXTEXT);

    HWND lower = MakeEdit(ES_AUTOHSCROLL | ES_LOWERCASE);
    desktop_.Type("AbC");
    EXPECT_EQ(Text(lower), "abc");
    // Letters of the code page beyond ASCII change case too.
    SendMessage(lower, WM_CHAR, 0xC9, 0);  // E acute
    EXPECT_EQ(Text(lower), "abc\xE9");
    // Selects and clears the accented letter, so the read-only check below starts from "abc"
    // again.
    SendMessage(lower, EM_SETSEL, 0, MAKELONG(3, 4));
    SendMessage(lower, WM_CLEAR, 0, 0);

    SendMessage(lower, EM_SETREADONLY, kTrue, 0);
    desktop_.Type("z");
    desktop_.Key(VK_BACK);
    EXPECT_EQ(Text(lower), "abc");
    EXPECT_TRUE(GetWindowLong(lower, GWL_STYLE) & static_cast<LONG>(ES_READONLY));

    // Without ES_AUTOHSCROLL a single line takes only what fits.
    HWND narrow = MakeEdit(0, "", 30);
    desktop_.Type("wwwwwwwwwwwwwwww");
    EXPECT_LT(Text(narrow).size(), 16u);
    EXPECT_EQ(Notes().back(), EN_MAXTEXT);
}

TEST_F(EditTest, SubclassFiltersCharacters) {
    // Static because the lambda below must stay without captures to convert to a plain window
    // procedure, and a captureless lambda can still reach a static local.
    static WNDPROC original = nullptr;
    HWND e = MakeEdit(ES_AUTOHSCROLL);
    // Must be read before SetWindowLong replaces the procedure, or the filter would end up calling
    // itself.
    original = WndProcFromImage(GetWindowLong(e, GWL_WNDPROC));
    auto digits_only = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // Codes below the space pass through, so control characters such as Backspace still reach
        // the edit. Of "a1b2" only "12" gets by.
        if (message == WM_CHAR && wParam >= ' ' && (wParam < '0' || wParam > '9')) return 0;
        return CallWindowProc(original, hwnd, message, wParam, lParam);
    };
    SetWindowLong(e, GWL_WNDPROC, WndProcImage(+digits_only));
    desktop_.Type("a1b2");
    EXPECT_EQ(Text(e), "12");
}

TEST_F(EditTest, MouseSetsCaretAndDragSelects) {
    HWND e = MakeEdit(ES_AUTOHSCROLL, "abcdefgh");
    desktop_.Click(Screen(e, 0, 5));
    EXPECT_EQ(Sel(e), std::make_pair(0, 0));
    // Lets the clock run on so that the next press at the same spot is not taken as the second
    // half of a double click.
    desktop_.Advance(1000);
    desktop_.Drag(Screen(e, 0, 5), Screen(e, 190, 5));
    EXPECT_EQ(Sel(e), std::make_pair(0, 8));
    // The drag must release the mouse capture when the button goes up.
    EXPECT_EQ(GetCapture(), HWND{});
    desktop_.Advance(1000);
    SetWindowText(e, "one two");
    desktop_.DoubleClick(Screen(e, 1, 5));
    // A double click selects the word under it, here "one" at 0 to 3, without the space that
    // follows.
    EXPECT_EQ(Sel(e), std::make_pair(0, 3));
}

TEST_F(EditTest, MultiLineLines) {
    HWND e = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, "first\r\nsecond line\r\n",
                      200, 100);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), -1);
    // The argument is a character index and not a line number: 8 lies in the second line.
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 8, 0), 11);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 9, 0), 1);
    char buffer[32] = {};
    buffer[0] = 4;  // the buffer's size in its first word
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 4);
    // The copy fills the 4 chars without a terminator, so the length has to be given explicitly.
    EXPECT_EQ(std::string(buffer, 4), "seco");

    // Enter makes a line; down and up keep to the lines.
    SetSel(e, 5, 5);
    desktop_.Key(VK_RETURN);
    EXPECT_EQ(Text(e), "first\r\n\r\nsecond line\r\n");
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 7);
    desktop_.Key(VK_DOWN);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 2);
    // The low word of lParam counts lines to scroll vertically, the high word is the horizontal
    // part.
    EXPECT_TRUE(SendMessage(e, EM_LINESCROLL, 0, MAKELONG(1, 0)));
    EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);

    // Without ES_AUTOHSCROLL words wrap.
    HWND wrap = MakeEdit(ES_MULTILINE, "aaaa bbbb cccc dddd eeee ffff", 60, 100);
    EXPECT_GT(SendMessage(wrap, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, FocusNotificationsAndDialogCodes) {
    HWND e = Make(kEditClass, "", ES_AUTOHSCROLL, 10, 10, 100, 24);
    HWND m = Make(kEditClass, "", ES_MULTILINE, 10, 40, 100, 40, 101);
    log().Clear();
    SetFocus(e);
    SetFocus(m);
    // The control losing the focus reports EN_KILLFOCUS before the one gaining it reports
    // EN_SETFOCUS.
    EXPECT_EQ(Notes(), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS, EN_SETFOCUS}));
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    // The key message goes along in lParam so that the control can answer for this key in
    // particular. A multi-line edit claims Enter only with ES_WANTRETURN.
    MSG enter{m, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(SendMessage(m, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)) &
                 DLGC_WANTALLKEYS);
    SetWindowLong(m, GWL_STYLE, GetWindowLong(m, GWL_STYLE) | static_cast<LONG>(ES_WANTRETURN));
    EXPECT_TRUE(SendMessage(m, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)) &
                DLGC_WANTALLKEYS);
}

TEST_F(EditTest, ScrollingByMessageAndScrollBar) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\r\n";
    HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, text.c_str(), 200, 80);
    auto first = [&] { return SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0); };
    // EM_SCROLL answers the lines moved in the low word and TRUE in the high word.
    EXPECT_EQ(SendMessage(e, EM_SCROLL, SB_LINEDOWN, 0), MAKELONG(1, kTrue));
    EXPECT_EQ(first(), 1);
    LRESULT page = SendMessage(e, EM_SCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(HIWORD(static_cast<std::uint64_t>(page)), kTrue);
    // The page size is measured here, not assumed, as it depends on the font height. The scroll
    // bar checks below use it as the number of lines that show.
    int page_lines = LOWORD(static_cast<std::uint64_t>(page));
    EXPECT_GT(page_lines, 1);
    EXPECT_EQ(first(), 1 + page_lines);
    EXPECT_EQ(SendMessage(e, EM_SCROLL, SB_PAGEUP, 0),
              MAKELONG(static_cast<WORD>(-page_lines), kTrue));
    EXPECT_EQ(SendMessage(e, EM_SCROLL, SB_LINEUP, 0), MAKELONG(static_cast<WORD>(-1), kTrue));
    EXPECT_EQ(SendMessage(e, EM_SCROLL, SB_LINEUP, 0), MAKELONG(0, kTrue));  // already at the top
    EXPECT_EQ(SendMessage(e, EM_SCROLL, SB_THUMBPOSITION, 0), kFalse);       // not a code it takes
    HWND single = MakeEdit(ES_AUTOHSCROLL, "x");
    EXPECT_EQ(SendMessage(single, EM_SCROLL, SB_LINEDOWN, 0), kFalse);
    SetFocus(e);
    log().Clear();

    // The scroll bar: EN_VSCROLL first, then the lines move; its thumb follows as a percentage.
    SendMessage(e, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(Notes(), (std::vector<WORD>{EN_VSCROLL}));
    int lines = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
    // The bottom position puts the last line at the lower edge, so the top line is the line count
    // less one page.
    EXPECT_EQ(first(), lines - page_lines);
    int min = 0, max = 0;
    GetScrollRange(e, SB_VERT, &min, &max);
    EXPECT_EQ(max, 100);
    // The thumb shows the top line as a percentage of the last line's index, rounded down. With 21
    // lines and a page of 5, it would be 16 * 100 / 20 = 80.
    EXPECT_EQ(GetScrollPos(e, SB_VERT), (lines - page_lines) * 100 / (lines - 1));
    SendMessage(e, WM_VSCROLL, MAKELONG(SB_THUMBTRACK, 50), MAKELONG(50, 0));
    EXPECT_EQ(first(), 50 * (lines - 1) / 100);
    SendMessage(e, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(first(), 0);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
    // The caret's moves scroll and the thumb goes along.
    desktop_.KeyDown(VK_CONTROL);
    desktop_.Key(VK_END);
    desktop_.KeyUp(VK_CONTROL);
    EXPECT_GT(first(), 0);
    EXPECT_GT(GetScrollPos(e, SB_VERT), 0);
}

TEST_F(EditTest, TabStopsOfAMultiLineControl) {
    HWND e = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, "a\tb", 300, 60);
    // The low word is the average character width in pixels, which equals 4 horizontal dialog
    // units. A stop at n units is therefore n * base / 4 pixels from the text's left edge.
    const int base = LOWORD(static_cast<std::uint64_t>(GetDialogBaseUnits()));
    // Measures through the caret: an empty selection puts it at the index, and its x is where that
    // character starts. Subtracting the x of index 0 takes out the left margin.
    auto caret_x_at = [&](int index) {
        SetSel(e, index, index);
        POINT p;
        GetCaretPos(&p);
        return p.x;
    };
    const int left = caret_x_at(0);
    // By default every 32 dialog units (eight average characters).
    EXPECT_EQ(caret_x_at(2) - left, 32 * base / 4);
    // One stop: every that many.
    int every = 20;
    EXPECT_TRUE(SendMessage(e, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&every)));
    EXPECT_EQ(caret_x_at(2) - left, 20 * base / 4);
    SetWindowText(e, "a\t\tb");
    // Two tabs in a row reach the second multiple of 20, so the "b" at index 3 starts at 40 units.
    EXPECT_EQ(caret_x_at(3) - left, 40 * base / 4);
    // A list: each in turn.
    int stops[] = {10, 50};
    EXPECT_TRUE(SendMessage(e, EM_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));
    EXPECT_EQ(caret_x_at(2) - left, 10 * base / 4);
    EXPECT_EQ(caret_x_at(3) - left, 50 * base / 4);
    // A click just right of the stop lands after the tab.
    desktop_.Click(Screen(e, left + 50 * base / 4 + 1, 4));
    EXPECT_EQ(Sel(e), std::make_pair(3, 3));
    // Stops that do not grow, and a single-line control, are refused.
    int bad[] = {40, 20};
    EXPECT_FALSE(SendMessage(e, EM_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(bad)));
    // The refused list leaves the earlier stops in force, so the second tab still ends at 50.
    EXPECT_EQ(caret_x_at(3) - left, 50 * base / 4);
    // A count of 0 brings back the default spacing of 32 units.
    EXPECT_TRUE(SendMessage(e, EM_SETTABSTOPS, 0, 0));
    EXPECT_EQ(caret_x_at(2) - left, 32 * base / 4);
    HWND single = MakeEdit(ES_AUTOHSCROLL, "a\tb");
    EXPECT_FALSE(SendMessage(single, EM_SETTABSTOPS, 0, 0));
}

TEST_F(EditTest, SoftLineBreaksAndTheFormattingRectangle) {
    HWND e = MakeEdit(ES_MULTILINE, "aaaa bbbb cccc\r\ndd", 60, 100);
    int lines = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
    // The hard break alone makes two lines, so more than two proves that at least one line
    // wrapped.
    ASSERT_GT(lines, 2);
    std::string plain = Text(e);
    // With EM_FMTLINES on, CR CR LF ends each wrapped line; hard breaks stay as they are.
    EXPECT_TRUE(SendMessage(e, EM_FMTLINES, kTrue, 0));
    std::string want;
    int at = 0;
    for (int i = 1; i < lines; ++i) {
        int start = static_cast<int>(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
        want += plain.substr(at, start - at);
        // Builds the expected text line by line. A slice that ends at a hard break already carries
        // its CR LF, so only the wrapped lines get CR CR LF added. The line indices apply to the
        // plain text even while the soft breaks are on.
        if (plain.compare(start - 2, 2, "\r\n") != 0) want += "\r\r\n";
        at = start;
    }
    want += plain.substr(at);
    EXPECT_EQ(Text(e), want);
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(want.size()));
    // Hard and soft breaks each hold exactly one LF, so there is one for every line but the last.
    EXPECT_EQ(std::count(want.begin(), want.end(), '\n'), lines - 1);
    EXPECT_FALSE(SendMessage(e, EM_FMTLINES, kFalse, 0));
    EXPECT_EQ(Text(e), plain);

    // EM_SETRECT: lines wrap to the rectangle and the text starts at its top.
    RECT wide{4, 10, 58, 90};
    SendMessage(e, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&wide));
    RECT got{};
    SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.left, 4);
    EXPECT_EQ(got.top, 10);
    SetSel(e, 0, 0);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 10);
    RECT narrow{0, 0, 30, 90};
    SendMessage(e, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&narrow));
    // The rectangle is now 30 pixels wide, less than the control offers by default, so the text
    // wraps into more lines.
    EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), lines);
    // A new size brings the default rectangle back.
    SetWindowPos(e, HWND{}, 0, 0, 60, 101, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), lines);
}

TEST_F(EditTest, WithoutVerticalScrollingTheTextKeepsToTheLinesThatShow) {
    const int line_h = HIWORD(static_cast<std::uint64_t>(GetDialogBaseUnits()));
    // Two and a half line heights leave room for two full lines, so a third one does not fit.
    HWND e = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, "", 200, line_h * 2 + line_h / 2);
    desktop_.Type("one");
    desktop_.Key(VK_RETURN);
    desktop_.Type("two");
    // Empties the log of the typing so far, so that the next check sees only what the refused
    // Enter sends.
    Notes();
    desktop_.Key(VK_RETURN);
    EXPECT_EQ(Text(e), "one\r\ntwo");
    // A refused change sends EN_MAXTEXT alone, with no EN_UPDATE or EN_CHANGE, as the text stays
    // the same.
    EXPECT_EQ(Notes(), (std::vector<WORD>{EN_MAXTEXT}));
    // The insertion is cut, not refused outright: "!" still fits on the second line, while the
    // break and "three" would need a third.
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("!\r\nthree"));
    EXPECT_EQ(Text(e), "one\r\ntwo!");
    // ES_AUTOVSCROLL lets it grow and scroll.
    HWND grows =
        MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, "", 200, line_h * 2 + line_h / 2);
    desktop_.Type("one");
    desktop_.Key(VK_RETURN);
    desktop_.Type("two");
    desktop_.Key(VK_RETURN);
    desktop_.Type("three");
    EXPECT_EQ(Text(grows), "one\r\ntwo\r\nthree");
    // Three lines in a space for two: following the caret to the last one pushes the first line
    // out of view.
    EXPECT_EQ(SendMessage(grows, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
}

}  // namespace
}  // namespace merok::user
