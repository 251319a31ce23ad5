// The EDIT class: single-line and multi-line text with a caret and a selection, edited by keys
// (characters arrive as WM_CHAR, so that a subclass can filter them), by the mouse and through
// the clipboard, with one level of undo, a text limit and scrolling to keep the caret in view.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/ansi.h"
#include "platform/user/caret.h"
#include "platform/user/clipboard.h"
#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/tab_stops.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

constexpr std::size_t kDefaultLimit = 30000;
// The highest limit EM_LIMITTEXT can set. Positions up to it still fit the 16-bit halves that
// SelLResult packs.
constexpr std::size_t kMaxLimit = 0xFFFE;
constexpr int kMargin = 1;
constexpr int kScrollRange = 100;  // the scroll bars show the place as a percentage

// A line as offsets into the text, not a copy. It holds only until the text, font or width
// changes, so callers compute the lines afresh.
struct Line {
    std::size_t start = 0;
    std::size_t length = 0;  // without the line break
};

struct EditState {
    std::string text;
    // The caret is the end that moves and the anchor the one that stays. Equal values mean no
    // selection; anchor 7 and caret 3 select positions 3 to 7.
    std::size_t anchor = 0, caret = 0;  // the selection runs between them
    std::size_t limit = kDefaultLimit;
    bool modified = false;
    bool can_undo = false;
    // The whole earlier text, not a difference. It counts only while can_undo is set.
    std::string undo_text;
    std::size_t undo_anchor = 0, undo_caret = 0;
    int first_line = 0;
    int x_offset = 0;  // pixels scrolled to the left
    gdi::HFONT font;
    char password = '*';
    bool focus = false;
    // Set from the button going down until it is released or the focus is lost; mouse moves extend
    // the selection meanwhile.
    bool tracking = false;
    TabStops tabs;             // multi-line controls expand tabs to these
    bool soft_breaks = false;  // EM_FMTLINES: the text read back marks wrapped lines
    bool own_rect = false;     // EM_SETRECT gave the formatting rectangle
    // Read only while own_rect is set.
    RECT rect;

    std::size_t SelStart() const { return std::min(anchor, caret); }
    std::size_t SelEnd() const { return std::max(anchor, caret); }
};

// One state per window, made at WM_NCCREATE and dropped at WM_NCDESTROY by EditProc.
ControlStates<EditState>& States() {
    static ControlStates<EditState> states;
    return states;
}

bool Multi(HWND hwnd) {
    return StyleOf(hwnd) & ES_MULTILINE;
}

// The area the text is laid out in, from which wrapping, alignment, scrolling and hit testing all
// start. The right edge is never left of the left one: a client 1 pixel wide gives 1 to 1, a width
// of 0 and not a negative one.
RECT FormatRect(HWND hwnd, const EditState& s) {
    if (s.own_rect) return s.rect;
    RECT r;
    GetClientRect(hwnd, &r);
    return RECT{r.left + kMargin, r.top, std::max(r.left + kMargin, r.right - kMargin), r.bottom};
}

// The width of a line's first characters: tabs reach the next stop in a multi-line control.
int RunWidth(HWND hwnd, const EditState& s, std::string_view text) {
    return Multi(hwnd) ? s.tabs.Width(s.font, text) : TextWidth(s.font, text);
}

// What is shown of the text: the password character in place of each one.
std::string Shown(HWND hwnd, const EditState& s) {
    // The string keeps the length of the real text, so offsets from Lines and the selection fit
    // both. A password character of 0 shows the text itself.
    if ((StyleOf(hwnd) & ES_PASSWORD) && !Multi(hwnd) && s.password)
        return std::string(s.text.size(), s.password);
    return s.text;
}

// The lines: broken at CR LF, and for a multi-line control without ES_AUTOHSCROLL also between
// words where the next would pass the right edge.
std::vector<Line> Lines(HWND hwnd, const EditState& s) {
    std::vector<Line> lines;
    if (!Multi(hwnd)) {
        lines.push_back(Line{0, s.text.size()});
        return lines;
    }
    bool wrap = !(StyleOf(hwnd) & ES_AUTOHSCROLL);
    int width = Width(FormatRect(hwnd, s));
    std::size_t at = 0;
    // Each pass handles the text up to one CR LF. There is always at least one line, which callers
    // rely on when they index the result: an empty text gives {0, 0}, and "ab" with a CR LF after
    // it gives {0, 2} and {4, 0}.
    while (true) {
        std::size_t end = s.text.find("\r\n", at);
        std::size_t hard_end = end == std::string::npos ? s.text.size() : end;
        std::size_t start = at;
        while (wrap && hard_end > start &&
               s.tabs.Width(s.font, std::string_view(s.text).substr(start, hard_end - start)) >
                   width) {
            // Break after the last space that keeps the line inside, else where it passes.
            std::size_t fit = start + 1;
            // At least one character is taken even if it is wider than the rectangle; otherwise
            // start would not advance and the loop would not end.
            while (fit < hard_end && s.tabs.Width(s.font, std::string_view(s.text).substr(
                                                              start, fit + 1 - start)) <= width)
                ++fit;
            std::size_t brk = fit;
            // The space stays at the end of the upper line. If 9 characters of "one two three"
            // fit, the search goes back from 9 to the space at 7, so the lines are {0, 8} and {8,
            // 5}.
            for (std::size_t i = fit; i > start; --i)
                if (s.text[i - 1] == ' ') {
                    brk = i;
                    break;
                }
            lines.push_back(Line{start, brk - start});
            // A wrapped line begins exactly where the one before ends, while a CR LF leaves a gap
            // of two. TextAsRead tells the two kinds apart by this.
            start = brk;
        }
        lines.push_back(Line{start, hard_end - start});
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

// Searches from the end for the last line starting at or before the index. With lines {0, 8} and
// {8, 5}, index 8 belongs to the second. An index past the text gives the last line.
int LineOf(const std::vector<Line>& lines, std::size_t index) {
    for (std::size_t i = lines.size(); i-- > 0;)
        if (lines[i].start <= index) return static_cast<int>(i);
    return 0;
}

// Where a line's text begins, in client pixels (before scrolling).
int LineLeft(HWND hwnd, const EditState& s, const std::string& shown, const Line& line) {
    RECT fr = FormatRect(hwnd, s);
    DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    if (align == ES_LEFT) return fr.left;
    int w = RunWidth(hwnd, s, std::string_view(shown).substr(line.start, line.length));
    // In a rectangle from 1 to 101, a text 40 wide starts at 61 when right-aligned and at 31 when
    // centred.
    return align == ES_RIGHT ? fr.right - w : fr.left + (Width(fr) - w) / 2;
}

// The client position of a character, with both kinds of scrolling taken off. It may lie outside
// the rectangle, which is how ScrollToCaret sees that it has to scroll.
POINT PosOf(HWND hwnd, const EditState& s, std::size_t index) {
    std::string shown = Shown(hwnd, s);
    std::vector<Line> lines = Lines(hwnd, s);
    int li = LineOf(lines, index);
    const Line& line = lines[static_cast<std::size_t>(li)];
    // An index inside a CR LF is past the line's length and is held to the line's end.
    std::size_t n = std::min(index - line.start, line.length);
    int x = LineLeft(hwnd, s, shown, line) +
            RunWidth(hwnd, s, std::string_view(shown).substr(line.start, n)) - s.x_offset;
    return POINT{x, FormatRect(hwnd, s).top + (li - s.first_line) * LineHeight(s.font)};
}

// The reverse of PosOf: the position between characters nearest to a point. Points beyond the text
// are held to the first or last line and to the line's ends.
std::size_t IndexAt(HWND hwnd, const EditState& s, POINT p) {
    std::string shown = Shown(hwnd, s);
    std::vector<Line> lines = Lines(hwnd, s);
    int y = p.y - FormatRect(hwnd, s).top;
    // Any point above the rectangle means the line before the first visible one, so dragging
    // upwards scrolls a line at a time.
    int li = std::clamp(s.first_line + (y < 0 ? -1 : y / LineHeight(s.font)), 0,
                        static_cast<int>(lines.size()) - 1);
    const Line& line = lines[static_cast<std::size_t>(li)];
    int left = LineLeft(hwnd, s, shown, line) - s.x_offset;
    std::size_t best = 0;
    for (std::size_t n = 0; n <= line.length; ++n) {
        int x = left + RunWidth(hwnd, s, std::string_view(shown).substr(line.start, n));
        int next = n < line.length
                       ? left + RunWidth(hwnd, s, std::string_view(shown).substr(line.start, n + 1))
                       : x;
        best = n;
        // Stops at the first character whose middle lies right of the point. For one from 10 to 16
        // the middle is 13: x of 12 gives the position before it, 13 goes on to the next. If none
        // stops the loop, best is the line's end.
        if (p.x < (x + next + 1) / 2) break;
    }
    return line.start + best;
}

void PlaceCaret(HWND hwnd, const EditState& s) {
    // The caret may belong to another window by now, and moving it then would disturb that window.
    if (!s.focus || CaretOwner() != hwnd) return;
    POINT p = PosOf(hwnd, s, s.caret);
    SetCaretPos(p.x, p.y);
}

int VisibleLines(HWND hwnd, const EditState& s) {
    // At least 1, so a page step still moves when the control is lower than one line of text.
    return std::max(1, Height(FormatRect(hwnd, s)) / LineHeight(s.font));
}

// How far the text can scroll to the left: the widest line's overhang.
int MaxOffset(HWND hwnd, const EditState& s) {
    std::string shown = Shown(hwnd, s);
    int widest = 0;
    for (const Line& line : Lines(hwnd, s))
        widest = std::max(
            widest, RunWidth(hwnd, s, std::string_view(shown).substr(line.start, line.length)));
    return std::max(0, widest - Width(FormatRect(hwnd, s)));
}

// The scroll bars a multi-line control was made with show the first line and the horizontal
// offset as a percentage of how far they can go.
void SyncScrollBars(HWND hwnd, const EditState& s) {
    DWORD style = StyleOf(hwnd);
    if (!Multi(hwnd) || !(style & (WS_VSCROLL | WS_HSCROLL))) return;
    auto show = [&](int bar, int at, int most) {
        int min = 0, max = 0;
        GetScrollRange(hwnd, bar, &min, &max);
        // Range and position are set only when they differ, so ordinary typing does not redraw the
        // bars.
        if (min != 0 || max != kScrollRange) SetScrollRange(hwnd, bar, 0, kScrollRange, kFalse);
        int pos = most > 0 ? std::min(kScrollRange, at * kScrollRange / most) : 0;
        if (GetScrollPos(hwnd, bar) != pos) SetScrollPos(hwnd, bar, pos, kTrue);
    };
    if (style & WS_VSCROLL)
        show(SB_VERT, s.first_line, static_cast<int>(Lines(hwnd, s).size()) - 1);
    if (style & WS_HSCROLL) show(SB_HORZ, s.x_offset, MaxOffset(hwnd, s));
}

// Scrolls so that the caret shows (single-line: by a third of the width at a time).
void ScrollToCaret(HWND hwnd, EditState& s) {
    std::vector<Line> lines = Lines(hwnd, s);
    RECT fr = FormatRect(hwnd, s);
    int line_h = LineHeight(s.font);
    if (Multi(hwnd)) {
        int visible = std::max(1, Height(fr) / line_h);
        int li = LineOf(lines, s.caret);
        if (li < s.first_line) s.first_line = li;
        if (li >= s.first_line + visible) s.first_line = li - visible + 1;
    }
    bool hscroll = !Multi(hwnd) || (StyleOf(hwnd) & ES_AUTOHSCROLL);
    // Wrapped lines are broken to the width, so there is nothing to scroll to sideways.
    if (!hscroll) {
        s.x_offset = 0;
        return;
    }
    // Measured after the vertical change and with the present x_offset taken off, so it compares
    // directly with the rectangle's edges.
    POINT p = PosOf(hwnd, s, s.caret);
    int step = std::max(1, Width(fr) / 3);
    if (p.x < fr.left) s.x_offset = std::max(0, s.x_offset - (fr.left - p.x) - step);
    // The extra third saves scrolling at every character. In a rectangle from 1 to 91 the step is
    // 30; a caret at 100 adds 9 + 30 to the offset and comes to stand at 61.
    if (p.x > fr.right) s.x_offset += (p.x - fr.right) + step;
    // At the very start of the text the whole left side should show, whatever the step left over.
    if (s.caret == 0) s.x_offset = 0;
}

// Used after the caret or layout changes but the text does not, so the parent is not notified.
// Scrolling comes first because the bars and the caret are placed from first_line and x_offset.
void Refresh(HWND hwnd, EditState& s) {
    ScrollToCaret(hwnd, s);
    SyncScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, kTrue);
    PlaceCaret(hwnd, s);
}

// Either end may be beyond the text and is cut to its size. The order of the two is kept, as the
// caret may come before the anchor.
void SetSelection(HWND hwnd, EditState& s, std::size_t anchor, std::size_t caret) {
    s.anchor = std::min(anchor, s.text.size());
    s.caret = std::min(caret, s.text.size());
    Refresh(hwnd, s);
}

// Has to run before the text is replaced. The text is copied first, so if memory runs out there
// the saved positions and can_undo are still as they were.
void SaveUndo(EditState& s) {
    s.undo_text = s.text;
    s.undo_anchor = s.anchor;
    s.undo_caret = s.caret;
    s.can_undo = true;
}

// After a change: EN_UPDATE before the new text shows, EN_CHANGE after.
void Changed(HWND hwnd, EditState& s) {
    ScrollToCaret(hwnd, s);
    SyncScrollBars(hwnd, s);
    NotifyParent(hwnd, EN_UPDATE);
    // The parent's handler for EN_UPDATE may have destroyed the window.
    if (!IsWindow(hwnd)) return;
    InvalidateRect(hwnd, nullptr, kTrue);
    PlaceCaret(hwnd, s);
    NotifyParent(hwnd, EN_CHANGE);
}

// Replaces the selection with text, within the limit (and, for a single-line control without
// ES_AUTOHSCROLL, the width); EN_MAXTEXT when some of it does not fit.
void ReplaceSelection(HWND hwnd, EditState& s, std::string insert, bool by_user) {
    // A single-line control keeps only what comes before the first line break, so pasting several
    // lines inserts the first.
    if (!Multi(hwnd)) {
        std::size_t brk = insert.find_first_of("\r\n");
        if (brk != std::string::npos) insert.resize(brk);
    }
    std::size_t start = s.SelStart(), end = s.SelEnd();
    // The selected characters are about to go, so their room counts as free: with limit 10, 9
    // characters and 2 of them selected, 7 are kept and 3 may be inserted.
    std::size_t kept = s.text.size() - (end - start);
    bool truncated = false;
    if (kept + insert.size() > s.limit) {
        // SetText does not look at the limit, so the kept text can already exceed it. The test
        // stops the unsigned subtraction from wrapping.
        insert.resize(s.limit > kept ? s.limit - kept : 0);
        truncated = true;
    }
    if (!Multi(hwnd) && !(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
        int width = Width(FormatRect(hwnd, s));
        std::string shown_rest = s.text.substr(0, start) + s.text.substr(end);
        // Takes characters off the end of the insertion until the whole text fits. The existing
        // text is not shortened, and a plain deletion skips the loop.
        while (!insert.empty()) {
            std::string candidate = s.text.substr(0, start) + insert + s.text.substr(end);
            // A password is measured as it is drawn, since its character may be wider or narrower
            // than the real ones.
            if ((StyleOf(hwnd) & ES_PASSWORD) && s.password)
                candidate.assign(candidate.size(), s.password);
            if (TextWidth(s.font, candidate) <= width) break;
            insert.pop_back();
            truncated = true;
        }
    }
    if (Multi(hwnd) && !(StyleOf(hwnd) & (ES_AUTOVSCROLL | WS_VSCROLL))) {
        // Without vertical scrolling the text may not grow past the lines that show.
        EditState candidate;
        // A trial state with just the fields that Lines reads, so line counts can be tried without
        // touching the real text.
        candidate.font = s.font;
        candidate.tabs = s.tabs;
        candidate.own_rect = s.own_rect;
        candidate.rect = s.rect;
        candidate.text = s.text;
        // A text that already has more lines than show may keep that many; it just may not gain
        // another. Otherwise nothing could be typed into it.
        std::size_t fits =
            std::max(Lines(hwnd, s).size(), static_cast<std::size_t>(VisibleLines(hwnd, s)));
        while (!insert.empty()) {
            candidate.text = s.text.substr(0, start) + insert + s.text.substr(end);
            if (Lines(hwnd, candidate).size() <= fits) break;
            insert.pop_back();
            // If the LF was just taken off, its CR goes too, so that no half line break is left in
            // the text.
            if (!insert.empty() && insert.back() == '\r') insert.pop_back();
            truncated = true;
        }
    }
    // Nothing would change, so no undo is saved and no change reported. An empty insertion with a
    // selection goes on, as that is how deleting works.
    if (insert.empty() && start == end) {
        if (truncated) NotifyParent(hwnd, EN_MAXTEXT);
        return;
    }
    try {
        // The new text is built in full before the undo state and the text are touched, so running
        // out of memory here changes neither.
        std::string changed = s.text.substr(0, start) + insert + s.text.substr(end);
        SaveUndo(s);
        s.text = std::move(changed);
    } catch (const std::bad_alloc&) {
        // No room for the new text: it stays as it was.
        NotifyParent(hwnd, EN_ERRSPACE);
        return;
    }
    // The selection collapses to a caret behind the inserted text. This has to come before
    // Changed, which scrolls to the caret.
    s.anchor = s.caret = start + insert.size();
    if (by_user) s.modified = true;
    Changed(hwnd, s);
    // Sent after EN_UPDATE and EN_CHANGE, and only if the window has outlived their handlers.
    if (truncated && IsWindow(hwnd)) NotifyParent(hwnd, EN_MAXTEXT);
}

// ReplaceSelection does not ask this itself; commands that should respect the style check it
// first.
bool ReadOnly(HWND hwnd) {
    return StyleOf(hwnd) & ES_READONLY;
}

void Copy(HWND hwnd, const EditState& s) {
    // With nothing selected the clipboard keeps what it had, because the return comes before it is
    // emptied. Password text is not copied at all.
    if (s.SelStart() == s.SelEnd() || (StyleOf(hwnd) & ES_PASSWORD)) return;
    if (!OpenClipboard(hwnd)) return;
    EmptyClipboard();
    SetClipboardText(std::string_view(s.text).substr(s.SelStart(), s.SelEnd() - s.SelStart()));
    CloseClipboard();
}

void Paste(HWND hwnd, EditState& s) {
    if (ReadOnly(hwnd) || !OpenClipboard(hwnd)) return;
    std::optional<std::string> text = GetClipboardText();
    // Closed before the text is replaced, as that notifies the parent, whose handler may want to
    // open the clipboard.
    CloseClipboard();
    if (text) ReplaceSelection(hwnd, s, *text, true);
}

void Undo(HWND hwnd, EditState& s) {
    if (!s.can_undo || ReadOnly(hwnd)) return;
    // Swapping keeps the undone state as the new undo state, so a second undo brings the change
    // back. can_undo stays set for this.
    std::swap(s.text, s.undo_text);
    std::swap(s.anchor, s.undo_anchor);
    std::swap(s.caret, s.undo_caret);
    s.modified = true;
    Changed(hwnd, s);
}

// The character positions of a CR LF count as one step.
std::size_t StepLeft(const EditState& s, std::size_t i) {
    if (i == 0) return 0;
    // In "a", CR, LF, "b" a step left from 3 goes to 1, so the caret does not stop between CR and
    // LF.
    if (i >= 2 && s.text[i - 1] == '\n' && s.text[i - 2] == '\r') return i - 2;
    return i - 1;
}

std::size_t StepRight(const EditState& s, std::size_t i) {
    if (i >= s.text.size()) return s.text.size();
    if (s.text[i] == '\r' && i + 1 < s.text.size() && s.text[i + 1] == '\n') return i + 2;
    return i + 1;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Passes white space first, then the word before it: in "one two " from 8 it goes over the space
// to 7 and on to 4, the start of "two".
std::size_t WordLeft(const EditState& s, std::size_t i) {
    while (i > 0 && IsSpace(s.text[i - 1])) --i;
    while (i > 0 && !IsSpace(s.text[i - 1])) --i;
    return i;
}

// Passes the rest of the word, then the space after it, to land on the next word's start: from 0
// in "one two" it goes to 4.
std::size_t WordRight(const EditState& s, std::size_t i) {
    while (i < s.text.size() && !IsSpace(s.text[i])) ++i;
    while (i < s.text.size() && IsSpace(s.text[i])) ++i;
    return i;
}

// Without extend the anchor follows and the selection is given up; with it the anchor stays and
// the selection grows or shrinks.
void MoveCaret(HWND hwnd, EditState& s, std::size_t to, bool extend) {
    s.caret = std::min(to, s.text.size());
    if (!extend) s.anchor = s.caret;
    Refresh(hwnd, s);
}

void DeleteSelection(HWND hwnd, EditState& s) {
    ReplaceSelection(hwnd, s, std::string{}, true);
}

void OnKeyDown(HWND hwnd, EditState& s, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    std::vector<Line> lines = Lines(hwnd, s);
    int li = LineOf(lines, s.caret);
    const Line& line = lines[static_cast<std::size_t>(li)];
    // Keeps the caret's x and lets IndexAt pick the nearest character. No column is remembered, so
    // after passing a short line the caret goes on from that line's end.
    auto to_line = [&](int target) {
        target = std::clamp(target, 0, static_cast<int>(lines.size()) - 1);
        POINT p = PosOf(hwnd, s, s.caret);
        p.y = (target - s.first_line) * LineHeight(s.font);
        MoveCaret(hwnd, s, IndexAt(hwnd, s, p), shift);
    };
    int page = std::max(1, Height(FormatRect(hwnd, s)) / LineHeight(s.font));
    switch (vk) {
        case VK_LEFT:
            MoveCaret(hwnd, s, ctrl ? WordLeft(s, s.caret) : StepLeft(s, s.caret), shift);
            break;
        case VK_RIGHT:
            MoveCaret(hwnd, s, ctrl ? WordRight(s, s.caret) : StepRight(s, s.caret), shift);
            break;
        case VK_HOME:
            MoveCaret(hwnd, s, ctrl ? 0 : line.start, shift);
            break;
        case VK_END:
            MoveCaret(hwnd, s, ctrl ? s.text.size() : line.start + line.length, shift);
            break;
        case VK_UP:
            if (Multi(hwnd))
                to_line(li - 1);
            else
                MoveCaret(hwnd, s, StepLeft(s, s.caret), shift);
            break;
        case VK_DOWN:
            if (Multi(hwnd))
                to_line(li + 1);
            else
                MoveCaret(hwnd, s, StepRight(s, s.caret), shift);
            break;
        case VK_PRIOR:
            if (Multi(hwnd)) to_line(li - page);
            break;
        case VK_NEXT:
            if (Multi(hwnd)) to_line(li + page);
            break;
        case VK_DELETE:
            if (ReadOnly(hwnd)) break;
            if (shift) {
                Copy(hwnd, s);
                DeleteSelection(hwnd, s);
            } else {
                // With no selection the next step is selected first, so deleting a character and
                // deleting a selection share one path, and a CR LF goes as a whole.
                if (s.anchor == s.caret) s.caret = StepRight(s, s.caret);
                DeleteSelection(hwnd, s);
            }
            break;
        case VK_INSERT:
            if (ctrl)
                Copy(hwnd, s);
            else if (shift)
                Paste(hwnd, s);
            break;
        default:
            break;
    }
}

void OnChar(HWND hwnd, EditState& s, WPARAM ch) {
    // Ctrl with a letter arrives as a control character. Copying is handled before the read-only
    // check below, so it works in a read-only control.
    switch (ch) {
        case 0x03:  // Ctrl+C
            Copy(hwnd, s);
            return;
        case 0x16:  // Ctrl+V
            Paste(hwnd, s);
            return;
        case 0x18:  // Ctrl+X
            if (ReadOnly(hwnd)) return;
            Copy(hwnd, s);
            DeleteSelection(hwnd, s);
            return;
        case 0x1A:  // Ctrl+Z
            Undo(hwnd, s);
            return;
        default:
            break;
    }
    if (ReadOnly(hwnd)) return;
    if (ch == VK_BACK) {
        // Selects the step to the left before deleting. At the start of the text the selection
        // stays empty and nothing happens.
        if (s.anchor == s.caret) s.anchor = StepLeft(s, s.caret);
        DeleteSelection(hwnd, s);
        return;
    }
    if (ch == VK_RETURN) {
        // A break is stored as CR LF, the only form Lines recognises. In a single-line control the
        // key is swallowed.
        if (Multi(hwnd)) ReplaceSelection(hwnd, s, "\r\n", true);
        return;
    }
    if (ch == VK_TAB) {
        if (Multi(hwnd)) ReplaceSelection(hwnd, s, "\t", true);
        return;
    }
    // Drops the remaining control characters and anything that does not fit in one byte.
    if (ch < 0x20 || ch > 0xFF) return;
    char c = static_cast<char>(ch);
    DWORD style = StyleOf(hwnd);
    // The case of the code page's letters, accented ones too.
    if (style & ES_UPPERCASE) c = static_cast<char>(kernel::AnsiUpperChar(static_cast<BYTE>(c)));
    if (style & ES_LOWERCASE) c = static_cast<char>(kernel::AnsiLowerChar(static_cast<BYTE>(c)));
    ReplaceSelection(hwnd, s, std::string(1, c), true);
}

void Paint(HWND hwnd, gdi::HDC hdc, const EditState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    gdi::HBRUSH background = ControlColour(hwnd, hdc, CTLCOLOR_EDIT);
    // The whole client area is filled here because WM_ERASEBKGND leaves it alone.
    gdi::FillRect(hdc, client, background);
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, ControlFont(s.font));
    // Read after ControlColour has had the device context, so a text colour set there is used. A
    // disabled control is grey regardless.
    COLORREF text_colour =
        IsWindowEnabled(hwnd) ? gdi::GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    std::string shown = Shown(hwnd, s);
    std::vector<Line> lines = Lines(hwnd, s);
    int line_h = LineHeight(s.font);
    // The selection is hidden without the focus unless ES_NOHIDESEL asks for it; it still exists
    // and can be copied.
    bool show_sel = s.focus || (StyleOf(hwnd) & ES_NOHIDESEL);
    std::size_t sel_a = s.SelStart(), sel_b = s.SelEnd();
    // Letters are drawn without a background of their own, so they do not cover the brush or the
    // highlight.
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    RECT fr = FormatRect(hwnd, s);
    if (s.own_rect) gdi::IntersectClipRect(hdc, fr.left, fr.top, fr.right, fr.bottom);
    for (int li = s.first_line; li < static_cast<int>(lines.size()); ++li) {
        int y = fr.top + (li - s.first_line) * line_h;
        // A last line that shows only in part is still drawn.
        if (y >= fr.bottom) break;
        const Line& line = lines[static_cast<std::size_t>(li)];
        int x = LineLeft(hwnd, s, shown, line) - s.x_offset;
        std::string_view text = std::string_view(shown).substr(line.start, line.length);
        // Draws part of a line where it stands in the whole, measured from the line's start, so
        // that selected text falls exactly on the text drawn before.
        auto draw = [&](std::size_t from, std::size_t to) {
            if (Multi(hwnd))
                s.tabs.Draw(hdc, x, y, s.font, text, from, to);
            else
                gdi::TextOut(hdc, x + TextWidth(s.font, text.substr(0, from)), y,
                             text.substr(from, to - from));
        };
        gdi::SetTextColor(hdc, text_colour);
        draw(0, text.size());
        // Cuts the selection to this line. For the line {8, 5} a selection from 3 to 20 becomes 8
        // to 13; one from 0 to 5 becomes 8 to 8 and is not drawn.
        std::size_t a = std::clamp(sel_a, line.start, line.start + line.length);
        std::size_t b = std::clamp(sel_b, line.start, line.start + line.length);
        if (show_sel && a < b) {
            int xa = x + RunWidth(hwnd, s, text.substr(0, a - line.start));
            int xb = x + RunWidth(hwnd, s, text.substr(0, b - line.start));
            gdi::HBRUSH hi = gdi::CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            gdi::FillRect(hdc, RECT{xa, y, xb, y + line_h}, hi);
            gdi::DeleteObject(hi);
            gdi::SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            draw(a - line.start, b - line.start);
        }
    }
    gdi::SelectObject(hdc, old);
}

// Sets the text without notifying or redrawing: WM_SETTEXT calls Changed afterwards, while
// WM_NCCREATE does not. A null text counts as empty. The old undo text no longer belongs to this
// one, so undo is switched off.
void SetText(HWND hwnd, EditState& s, const char* text) {
    s.text = text ? text : "";
    if (!Multi(hwnd)) {
        std::size_t brk = s.text.find_first_of("\r\n");
        if (brk != std::string::npos) s.text.resize(brk);
    }
    s.anchor = s.caret = 0;
    s.first_line = 0;
    s.x_offset = 0;
    s.modified = false;
    s.can_undo = false;
}

// The text as WM_GETTEXT gives it: with EM_FMTLINES on, CR CR LF ends each wrapped line.
std::string TextAsRead(HWND hwnd, const EditState& s) {
    if (!s.soft_breaks || !Multi(hwnd)) return s.text;
    std::string out;
    std::size_t at = 0;
    bool first = true;
    for (const Line& line : Lines(hwnd, s)) {
        // A wrapped line follows the one before without a break of its own.
        if (!first && line.start == at) out += "\r\r\n";
        first = false;
        std::size_t end = line.start + line.length;
        // Starts from the end of the previous line, so a real CR LF between the two is copied
        // along. "one two three" wrapped at 8 reads as "one two ", CR CR LF, "three".
        out += s.text.substr(at, end - at);
        at = end;
    }
    out += s.text.substr(at);
    return out;
}

// Moves the first visible line by delta (kept within the text); answers the lines moved.
int ScrollLines(HWND hwnd, EditState& s, int delta) {
    int count = static_cast<int>(Lines(hwnd, s).size());
    // The last line may become the top one, which leaves empty space below it.
    int first = std::clamp(s.first_line + delta, 0, std::max(0, count - 1));
    int moved = first - s.first_line;
    s.first_line = first;
    return moved;
}

// A scroll-bar code (WM_VSCROLL, EM_SCROLL) on the lines; answers the lines moved.
int ScrollVertically(HWND hwnd, EditState& s, WPARAM code, int thumb) {
    int page = VisibleLines(hwnd, s);
    int count = static_cast<int>(Lines(hwnd, s).size());
    switch (code) {
        case SB_LINEUP:
            return ScrollLines(hwnd, s, -1);
        case SB_LINEDOWN:
            return ScrollLines(hwnd, s, 1);
        case SB_PAGEUP:
            return ScrollLines(hwnd, s, -page);
        case SB_PAGEDOWN:
            return ScrollLines(hwnd, s, page);
        case SB_TOP:
            return ScrollLines(hwnd, s, -s.first_line);
        case SB_BOTTOM:
            // Stops with the last page filling the view, unlike stepping by lines, which can go
            // further.
            return ScrollLines(hwnd, s, std::max(0, count - page) - s.first_line);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            return ScrollLines(hwnd, s, thumb * (count - 1) / kScrollRange - s.first_line);
        default:
            return 0;
    }
}

void ScrollHorizontally(HWND hwnd, EditState& s, WPARAM code, int thumb) {
    int most = MaxOffset(hwnd, s);
    int step = AverageCharWidth(s.font), page = std::max(step, Width(FormatRect(hwnd, s)) / 3);
    // ScrollToCaret adds a step and may leave the offset beyond the widest line, so the upper
    // bound is at least the present offset and the view does not jump back.
    s.x_offset = ScrollTarget(code, s.x_offset, step, page, thumb * most / kScrollRange,
                              std::max(most, s.x_offset));
}

// After scrolling that did not move the caret: repaint and show the new place.
void Scrolled(HWND hwnd, EditState& s) {
    SyncScrollBars(hwnd, s);
    InvalidateRect(hwnd, nullptr, kTrue);
    PlaceCaret(hwnd, s);
}

// Start in the low word and end in the high one: a selection from 3 to 7 answers 0x00070003.
LRESULT SelLResult(const EditState& s) {
    return MAKELONG(static_cast<WORD>(s.SelStart()), static_cast<WORD>(s.SelEnd()));
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state has to exist before the lookup below. Messages that come before this one, or after
    // WM_NCDESTROY, find none and get the default handling.
    if (message == WM_NCCREATE) {
        auto made = States().Make(hwnd);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName) SetText(hwnd, *made, cs->lpszName);
    }
    auto s = States().Find(hwnd);
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_NCDESTROY:
            // The caret is given up while the window still exists. After the drop s is not used
            // again; the message goes on to DefWindowProc.
            if (CaretOwner() == hwnd) DestroyCaret();
            States().Drop(hwnd);
            break;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (Multi(hwnd)) {
                code |= DLGC_WANTALLKEYS;
                const auto* msg = reinterpret_cast<const MSG*>(lParam);
                // In a dialog, Escape, Tab and, without ES_WANTRETURN, Return are left to the
                // dialog. Without a message in lParam the general answer is given.
                if (msg && msg->message == WM_KEYDOWN &&
                    ((msg->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN)) ||
                     msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB))
                    code &= ~DLGC_WANTALLKEYS;
            }
            return code;
        }
        case WM_ERASEBKGND:
            // Claims the erasing as done. Paint fills the background itself, which avoids a flash
            // between the two.
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, [&](gdi::HDC hdc) { Paint(hwnd, hdc, *s); });
        case WM_SETFONT:
            s->font = FontOfMessage(wParam);
            // A caret's height is fixed when it is created, so a new font needs a new one, and a
            // new caret is hidden until ShowCaret.
            if (s->focus) CreateCaret(hwnd, gdi::HBITMAP{}, 1, LineHeight(s->font));
            if (s->focus) ShowCaret(hwnd);
            if (lParam) Refresh(hwnd, *s);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(s->font.value);
        case WM_SETTEXT:
            SetText(hwnd, *s, reinterpret_cast<const char*>(lParam));
            Changed(hwnd, *s);
            return kTrue;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0) return 0;
            std::string text = TextAsRead(hwnd, *s);
            // wParam counts the NUL as well. It is not 0 here, so the subtraction cannot wrap.
            std::size_t n = std::min(text.size(), static_cast<std::size_t>(wParam - 1));
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            // Measured on the same string WM_GETTEXT copies, so the CR CR LF marks are counted and
            // a buffer of this size plus one is enough.
            return static_cast<LRESULT>(TextAsRead(hwnd, *s).size());
        case WM_SIZE:
            s->own_rect = false;  // the formatting rectangle follows the new size
            Refresh(hwnd, *s);
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL: {
            if (!Multi(hwnd)) return 0;
            WPARAM code = LOWORD(wParam);
            if (code == SB_ENDSCROLL) return 0;
            NotifyParent(hwnd, message == WM_VSCROLL ? EN_VSCROLL : EN_HSCROLL);
            // The parent has just been notified and may have destroyed the window, so the state is
            // looked up again before use.
            if (!(s = States().Find(hwnd))) return 0;
            int thumb = LOWORD(static_cast<std::uint64_t>(lParam));
            if (message == WM_VSCROLL)
                ScrollVertically(hwnd, *s, code, thumb);
            else
                ScrollHorizontally(hwnd, *s, code, thumb);
            Scrolled(hwnd, *s);
            return 0;
        }
        case EM_SCROLL: {
            if (!Multi(hwnd)) return kFalse;
            // Only the line and page codes are taken, as this message carries no thumb position.
            if (wParam > SB_PAGEDOWN) return kFalse;
            int moved = ScrollVertically(hwnd, *s, wParam, 0);
            Scrolled(hwnd, *s);
            // The lines moved are a signed 16-bit number in the low word: three lines up answer
            // 0xFFFD there.
            return MAKELONG(static_cast<WORD>(static_cast<std::int16_t>(moved)), kTrue);
        }
        case EM_SETTABSTOPS: {
            if (!Multi(hwnd)) return kFalse;
            if (!s->tabs.Set(reinterpret_cast<const int*>(lParam), static_cast<int>(wParam)))
                return kFalse;
            // Tab widths affect where lines wrap, so the scrolling, bars and caret are worked out
            // again.
            Refresh(hwnd, *s);
            return kTrue;
        }
        case EM_FMTLINES:
            if (!Multi(hwnd)) return kFalse;
            // Changes only what WM_GETTEXT and WM_GETTEXTLENGTH answer. The stored text never
            // holds the soft breaks.
            s->soft_breaks = wParam != 0;
            return wParam != 0 ? kTrue : kFalse;
        case EM_SETRECT:
        case EM_SETRECTNP: {
            if (!Multi(hwnd)) return 0;
            const auto* r = reinterpret_cast<const RECT*>(lParam);
            // A null rectangle returns to the client area with its margins.
            s->own_rect = r != nullptr;
            if (r) {
                RECT client;
                GetClientRect(hwnd, &client);
                s->rect = Intersect(*r, client);
            }
            ScrollToCaret(hwnd, *s);
            // EM_SETRECTNP differs only in leaving out the repaint.
            if (message == EM_SETRECT) InvalidateRect(hwnd, nullptr, kTrue);
            PlaceCaret(hwnd, *s);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_SETFOCUS:
            // PlaceCaret does nothing unless the focus flag is set and the caret is owned, so both
            // come before it.
            s->focus = true;
            CreateCaret(hwnd, gdi::HBITMAP{}, 1, LineHeight(s->font));
            PlaceCaret(hwnd, *s);
            ShowCaret(hwnd);
            InvalidateRect(hwnd, nullptr, kTrue);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focus = false;
            s->tracking = false;
            // The window gaining the focus may already have made its own caret, which must not be
            // destroyed.
            if (CaretOwner() == hwnd) DestroyCaret();
            InvalidateRect(hwnd, nullptr, kTrue);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_CHAR:
            OnChar(hwnd, *s, wParam);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, *s, wParam);
            return 0;
        case WM_SYSCHAR:
            if (wParam == VK_BACK) {  // Alt+Backspace
                Undo(hwnd, *s);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            // SetFocus runs other windows' handlers and the parent's, any of which may destroy
            // this control.
            if (!(s = States().Find(hwnd))) return 0;
            std::size_t at = IndexAt(hwnd, *s, MousePoint(lParam));
            MoveCaret(hwnd, *s, at, (wParam & MK_SHIFT) != 0);
            s->tracking = true;
            // The capture keeps the moves coming when the mouse leaves the control, so a drag can
            // select and scroll beyond its edges.
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->tracking) MoveCaret(hwnd, *s, IndexAt(hwnd, *s, MousePoint(lParam)), true);
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                s->tracking = false;
                ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            std::size_t at = IndexAt(hwnd, *s, MousePoint(lParam));
            // Grows both ways from the click to the nearest white space: position 5 in "one two"
            // selects 4 to 7. On white space with none but white space around, the selection stays
            // empty.
            std::size_t a = at, b = at;
            while (a > 0 && !IsSpace(s->text[a - 1])) --a;
            while (b < s->text.size() && !IsSpace(s->text[b])) ++b;
            SetSelection(hwnd, *s, a, b);
            return 0;
        }
        case WM_CUT:
            if (!ReadOnly(hwnd)) {
                Copy(hwnd, *s);
                DeleteSelection(hwnd, *s);
            }
            return 0;
        case WM_COPY:
            Copy(hwnd, *s);
            return 0;
        case WM_PASTE:
            Paste(hwnd, *s);
            return 0;
        case WM_CLEAR:
            if (!ReadOnly(hwnd)) DeleteSelection(hwnd, *s);
            return 0;
        case WM_UNDO:
        case EM_UNDO:
            if (!s->can_undo) return kFalse;
            Undo(hwnd, *s);
            return kTrue;
        case EM_CANUNDO:
            return s->can_undo;
        case EM_EMPTYUNDOBUFFER:
            s->can_undo = false;
            s->undo_text.clear();
            return 0;
        case EM_GETSEL:
            return SelLResult(*s);
        case EM_SETSEL: {
            // The halves are signed so that -1 can be told apart. Start 0 with end -1 selects the
            // whole text.
            auto start = static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam)));
            auto end = static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)));
            std::size_t size = s->text.size();
            if (start < 0) {  // no selection: the caret stays
                SetSelection(hwnd, *s, s->caret, s->caret);
                return kTrue;
            }
            std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(start), size);
            std::size_t b =
                end < 0 ? size : std::min<std::size_t>(static_cast<std::size_t>(end), size);
            SetSelection(hwnd, *s, a, b);
            return kTrue;
        }
        case EM_REPLACESEL:
            // A null string deletes the selection. The read-only style is not looked at, so a
            // program can still change such a control.
            ReplaceSelection(hwnd, *s, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
            return 0;
        case EM_GETMODIFY:
            return s->modified;
        case EM_SETMODIFY:
            s->modified = wParam != 0;
            return 0;
        case EM_LIMITTEXT:
            // 0 asks for the highest limit. Text already longer is not cut; only later insertions
            // are held to it.
            s->limit = wParam == 0 ? kMaxLimit : std::min<std::size_t>(wParam, kMaxLimit);
            return 0;
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(Lines(hwnd, *s).size());
        case EM_LINEINDEX: {
            std::vector<Line> lines = Lines(hwnd, *s);
            // -1 asks for the caret's line. A line past the last answers -1.
            int li = static_cast<std::int16_t>(wParam) < 0 ? LineOf(lines, s->caret)
                                                           : static_cast<int>(wParam);
            if (li >= static_cast<int>(lines.size())) return -1;
            return static_cast<LRESULT>(lines[static_cast<std::size_t>(li)].start);
        }
        case EM_LINEFROMCHAR: {
            std::vector<Line> lines = Lines(hwnd, *s);
            std::size_t at = static_cast<std::int16_t>(wParam) < 0 ? s->SelStart() : wParam;
            return LineOf(lines, at);
        }
        case EM_LINELENGTH: {
            std::vector<Line> lines = Lines(hwnd, *s);
            if (static_cast<std::int16_t>(wParam) < 0) {
                // The characters of the selection's lines that are not selected.
                const Line& first = lines[static_cast<std::size_t>(LineOf(lines, s->SelStart()))];
                const Line& last = lines[static_cast<std::size_t>(LineOf(lines, s->SelEnd()))];
                // Counts before the selection on its first line plus after it on its last: in a
                // single line "one two three" with 4 to 7 selected, 4 + 6 = 10.
                return static_cast<LRESULT>((s->SelStart() - first.start) +
                                            (last.start + last.length - s->SelEnd()));
            }
            // wParam is a character position here, not a line number.
            return static_cast<LRESULT>(
                lines[static_cast<std::size_t>(LineOf(lines, wParam))].length);
        }
        case EM_GETLINE: {
            std::vector<Line> lines = Lines(hwnd, *s);
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam >= lines.size()) return 0;
            // The buffer's first word holds its size.
            std::size_t size =
                static_cast<unsigned char>(buffer[0]) |
                (static_cast<std::size_t>(static_cast<unsigned char>(buffer[1])) << 8);
            const Line& line = lines[wParam];
            std::size_t n = std::min(size, line.length);
            // No NUL is added; the answered count tells the caller where the line ends.
            std::memcpy(buffer, s->text.data() + line.start, n);
            return static_cast<LRESULT>(n);
        }
        case EM_LINESCROLL: {
            if (!Multi(hwnd)) return kFalse;
            int lines = static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam)));
            int chars = static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)));
            ScrollLines(hwnd, *s, lines);
            // Characters are turned into pixels by the average width, as x_offset is kept in
            // pixels.
            s->x_offset = std::max(0, s->x_offset + chars * AverageCharWidth(s->font));
            Scrolled(hwnd, *s);
            return kTrue;
        }
        case EM_GETFIRSTVISIBLELINE:
            return s->first_line;
        case EM_GETRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (r) *r = FormatRect(hwnd, *s);
            return 0;
        }
        case EM_SETREADONLY: {
            DWORD style = StyleOf(hwnd);
            style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
            // ReadOnly looks at the window style each time, so the change takes effect at once.
            SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
            return kTrue;
        }
        case EM_SETPASSWORDCHAR:
            s->password = static_cast<char>(wParam);
            InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case EM_GETPASSWORDCHAR:
            // Goes through unsigned char so that a character above 0x7F does not come back
            // negative.
            return static_cast<unsigned char>(s->password);
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

WNDPROC EditWindowProc() {
    return &EditProc;
}

}  // namespace merok::user
