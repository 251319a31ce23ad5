// The LISTBOX class: items with text and data, sorted or in order, single, multiple and
// extended selection, owner-drawn items of fixed or variable height, tab stops, one column or
// several side by side (scrolled by columns), a horizontal extent scrolled by pixels, the names
// of a directory (LB_DIR), selection by keys and mouse with scrolling to keep the caret item in
// view.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/ansi.h"
#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/list_dir.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/tab_stops.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

// Runs the list box window procedure over a per-window state that holds the items, scroll
// position, caret and selection. ListBoxProc finds the state and hands input to the key and mouse
// handlers, which change caret and selection through MoveTo or Toggle; these invalidate the window
// and then notify the owner. List messages change the same state through Insert, Delete, SelectOne
// and SelectRange, without selection notices. Item positions are worked out afresh from the top
// item and the client size. The state is made at WM_NCCREATE and dropped at WM_NCDESTROY; outside
// that span messages go to DefWindowProc.
struct Item {
    std::string text;
    DWORD data = 0;
    bool selected = false;
    // 0 means no height of its own, and ItemHeight then falls back on the list's common height.
    int height = 0;
};

constexpr int kDefaultColumnChars = 16;  // a column's width at first, in average characters

struct ListState {
    std::vector<Item> items;
    int top = 0;  // the first item that shows (of several columns: the first of a column)
    int caret = 0;
    int current = -1;  // the selected item of a single-selection list
    int anchor = 0;    // where a shift-extended selection starts
    int item_height = 0;
    bool redraw = true;
    bool focus = false;
    bool tracking = false;
    gdi::HFONT font;
    TabStops tabs;
    HWND notify;  // the window told of changes (a combo box, else the parent)
    int horizontal_extent = 0;
    int x_offset = 0;           // pixels scrolled to the left (one column)
    int column_width = 0;       // several columns
    bool scroll_bar = false;    // made with WS_VSCROLL (hidden while every item shows)
    bool h_scroll_bar = false;  // made with WS_HSCROLL
    // Set around the list's own SetWindowPos, so that a WM_SIZE it causes is not taken for a newly
    // asked height.
    bool fitting = false;       // the list is taking a whole number of items' height
    int asked_client = -1;  // the client height asked for, before the whole-item cut
};

ControlStates<ListState>& States() {
    static ControlStates<ListState> states;
    return states;
}

bool OwnerDrawn(DWORD style) {
    return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}
bool HasStrings(DWORD style) {
    return !OwnerDrawn(style) || (style & LBS_HASSTRINGS);
}
bool MultiSel(DWORD style) {
    return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}
bool Columns(DWORD style) {
    return style & LBS_MULTICOLUMN;
}
int Count(const ListState& s) {
    return static_cast<int>(s.items.size());
}

RECT Client(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// Several columns: the items of one column, the columns that show whole (at least one), and
// the first column that shows.
int Rows(HWND hwnd, const ListState& s) {
    // Both guards matter: an item height of 0 would divide by zero, and a client area lower than
    // one item would give 0 rows, by which the callers divide.
    return std::max(1, Client(hwnd).bottom / std::max(1, s.item_height));
}
int ShownColumns(HWND hwnd, const ListState& s) {
    return std::max(1, Client(hwnd).right / std::max(1, s.column_width));
}
int FirstColumn(HWND hwnd, const ListState& s) {
    // The division rounds down, so a top in the middle of a column still names that column: top 13
    // with 5 rows gives column 2.
    return s.top / Rows(hwnd, s);
}

// The window set by SetListBoxNotify comes first, and null there means the parent. Measure,
// compare, draw and delete messages for single items take the same road as the notices.
HWND Owner(HWND hwnd, const ListState& s) {
    return s.notify ? s.notify : GetParent(hwnd);
}

void Notify(HWND hwnd, const ListState& s, WORD code) {
    HWND owner = Owner(hwnd, s);
    if (!owner) return;
    // Selection and double-click notices need LBS_NOTIFY, unless a notify window was set, which
    // gets them whatever the style. Focus and out-of-space notices do not depend on the style.
    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && !(StyleOf(hwnd) & LBS_NOTIFY) && !s.notify)
        return;
    SendMessage(owner, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                CommandLParam(hwnd, code));
}

int ItemHeight(const ListState& s, int index) {
    if (index >= 0 && index < Count(s) && s.items[static_cast<std::size_t>(index)].height > 0)
        return s.items[static_cast<std::size_t>(index)].height;
    return s.item_height;
}

// The items that fit from the top item on (at least one).
int VisibleCount(HWND hwnd, const ListState& s) {
    if (Columns(StyleOf(hwnd))) return Rows(hwnd, s) * ShownColumns(hwnd, s);
    RECT r;
    GetClientRect(hwnd, &r);
    int y = 0, n = 0;
    for (int i = s.top; i < Count(s); ++i) {
        y += ItemHeight(s, i);
        // An item that shows only in part is not counted: with heights of 20 and a client height
        // of 50 the third item would end at 60, so the count is 2.
        if (y > r.bottom) break;
        ++n;
    }
    if (n == 0 && Count(s) > 0) n = 1;
    if (s.top + n >= Count(s)) n = std::max(n, std::max(1, Height(r) / std::max(1, s.item_height)));
    return std::max(1, n);
}

RECT ItemRect(HWND hwnd, const ListState& s, int index) {
    RECT client = Client(hwnd);
    if (Columns(StyleOf(hwnd))) {
        int rows = Rows(hwnd, s);
        // With 5 rows and column 1 shown first, item 13 lies in column 13 / 5 - 1 = 1 and row 3;
        // at a column width of 128 and an item height of 16 its rectangle is 128, 48, 256, 64.
        // Columns scrolled off to the left get negative x values.
        int column = index / rows - FirstColumn(hwnd, s), row = index % rows;
        return RECT{column * s.column_width, row * s.item_height, (column + 1) * s.column_width,
                    (row + 1) * s.item_height};
    }
    int y = 0;
    if (index >= s.top)
        for (int i = s.top; i < index; ++i) y += ItemHeight(s, i);
    else
        for (int i = index; i < s.top; ++i) y -= ItemHeight(s, i);
    // An item spans the whole extent, so its highlight and text scroll with it. Client width 200,
    // extent 500 and offset 120 give -120 to 380.
    int right = std::max(client.right, s.horizontal_extent);
    return RECT{-s.x_offset, y, right - s.x_offset, y + ItemHeight(s, index)};
}

int ItemAt(HWND hwnd, const ListState& s, POINT p) {
    // Answered first because the clamp below needs an upper bound of at least 0.
    if (Count(s) == 0) return -1;
    if (Columns(StyleOf(hwnd))) {
        int rows = Rows(hwnd, s);
        // A point left of the client area counts as one column before the first shown, because a
        // small negative x divided by the width would round to 0. A drag out to the left thus
        // reaches hidden columns.
        int column = (p.x < 0 ? -1 : p.x / std::max(1, s.column_width)) + FirstColumn(hwnd, s);
        int row = std::clamp(p.y < 0 ? 0 : p.y / std::max(1, s.item_height), 0, rows - 1);
        return std::clamp(column * rows + row, 0, Count(s) - 1);
    }
    // Above the client area the answer is the item before the top one, so an upward drag scrolls
    // by one item with each mouse move.
    if (p.y < 0) return std::max(0, s.top - 1);
    // Below the client area (a drag): the item after the last that shows.
    if (p.y >= Client(hwnd).bottom) return std::min(Count(s) - 1, s.top + VisibleCount(hwnd, s));
    int y = 0;
    for (int i = s.top; i < Count(s); ++i) {
        y += ItemHeight(s, i);
        if (p.y < y) return i;
    }
    return Count(s) - 1;
}

int VisibleCount(HWND hwnd, const ListState& s);

// How far the list scrolls sideways: by columns, else by pixels of the horizontal extent.
int MaxHorizontal(HWND hwnd, const ListState& s) {
    if (Columns(StyleOf(hwnd))) {
        int rows = Rows(hwnd, s);
        // Rounds up to count a last column that is partly filled: 13 items in 5 rows make (13 + 4)
        // / 5 = 3 columns, and with 2 of them shown the list scrolls by at most 1.
        int columns = (Count(s) + rows - 1) / rows;
        return std::max(0, columns - ShownColumns(hwnd, s));
    }
    return std::max(0, s.horizontal_extent - Client(hwnd).right);
}

void SyncBar(HWND hwnd, int bar, int max, int pos) {
    int old_min = 0, old_max = 0;
    GetScrollRange(hwnd, bar, &old_min, &old_max);
    // Only what differs is set, since Invalidate comes here after each small change of the list.
    if (old_min != 0 || old_max != max) SetScrollRange(hwnd, bar, 0, max, kFalse);
    if (GetScrollPos(hwnd, bar) != pos) SetScrollPos(hwnd, bar, pos, kTrue);
}

// The vertical scroll bar follows the top item: its range is the items that can come to the
// top, its position the top item. The horizontal one follows the first column shown, or the
// pixels scrolled.
void SyncScrollBar(HWND hwnd, const ListState& s) {
    bool columns = Columns(StyleOf(hwnd));
    if (s.scroll_bar && !columns)
        SyncBar(hwnd, SB_VERT, std::max(0, Count(s) - VisibleCount(hwnd, s)), s.top);
    if (s.h_scroll_bar)
        SyncBar(hwnd, SB_HORZ, MaxHorizontal(hwnd, s), columns ? FirstColumn(hwnd, s) : s.x_offset);
}

// Without LBS_NOINTEGRALHEIGHT the list is made as tall as a whole number of items (at
// least one), so that no item shows in part. The cut is made from the height asked for (at
// creation or by a resize): a new font cuts that height once more, not what an earlier cut
// with another font left.
void FitWholeItems(HWND hwnd, ListState& s, bool asked_anew) {
    if (s.fitting) return;
    int client = Client(hwnd).bottom;
    // The request is noted before the style test and before the cut, so a later font change can
    // start from it. A negative value means that nothing has been noted yet.
    if (asked_anew || s.asked_client < 0) s.asked_client = client;
    if (StyleOf(hwnd) & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) return;
    int h = std::max(1, s.item_height);
    // Asked 105 with items of 20 gives 105 - 5 = 100. A later font with items of 15 starts from
    // 105 again and keeps all of it, where starting from 100 would give 90. A height of one item
    // or less is left as asked.
    int want = s.asked_client > h ? s.asked_client - s.asked_client % h : s.asked_client;
    if (want == client) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    s.fitting = true;
    SetWindowPos(hwnd, HWND{}, 0, 0, Width(r), Height(r) + want - client,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.fitting = false;
}

void Invalidate(HWND hwnd, const ListState& s) {
    // While redraw is off the scroll bars stay untouched too, so filling a long list costs neither
    // bar updates nor painting.
    if (!s.redraw) return;
    SyncScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, kTrue);
}

void EnsureVisible(HWND hwnd, ListState& s, int index) {
    if (index < 0 || index >= Count(s)) return;
    if (Columns(StyleOf(hwnd))) {
        int rows = Rows(hwnd, s), shown = ShownColumns(hwnd, s);
        int column = index / rows, first = FirstColumn(hwnd, s);
        if (column < first) first = column;
        // Moves by as few columns as will do. With 5 rows, 2 columns shown and column 0 first,
        // item 13 in column 2 makes the first column 2 - 2 + 1 = 1 and the top item 5.
        if (column >= first + shown) first = column - shown + 1;
        s.top = first * rows;
        return;
    }
    // An item above the top becomes the top. For one below, the top rises step by step, since
    // heights may differ and VisibleCount has to be asked again each time; the climb ends at the
    // item itself at the latest.
    if (index < s.top) {
        s.top = index;
    } else {
        while (index >= s.top + VisibleCount(hwnd, s) && s.top < index) ++s.top;
    }
}

// Answers below, at or above 0 as a sorts before, with or after b. Items with strings compare
// case-blind; for others the owner decides from their data. An index of -1 marks an item that is
// not in the list yet.
int CompareItems(HWND hwnd, const ListState& s, const Item& a, int a_index, const Item& b,
                 int b_index) {
    DWORD style = StyleOf(hwnd);
    if (HasStrings(style)) return kernel::lstrcmpi(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT cis;
    cis.CtlType = ODT_LISTBOX;
    cis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    cis.hwndItem = hwnd;
    cis.itemID1 = static_cast<UINT>(a_index);
    cis.itemData1 = a.data;
    cis.itemID2 = static_cast<UINT>(b_index);
    cis.itemData2 = b.data;
    return static_cast<int>(
        SendMessage(Owner(hwnd, s), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
}

// The item must already be in the list, since its data goes out and its height comes back through
// the index. Fixed owner-drawn lists are measured once, in MakeState.
void Measure(HWND hwnd, ListState& s, int index) {
    DWORD style = StyleOf(hwnd);
    if (!(style & LBS_OWNERDRAWVARIABLE)) return;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    mis.itemID = static_cast<UINT>(index);
    // Preset with the common height, so an owner that leaves the field alone gets that height; an
    // answer of 0 has the same effect through ItemHeight.
    mis.itemHeight = static_cast<UINT>(s.item_height);
    mis.itemData = s.items[static_cast<std::size_t>(index)].data;
    SendMessage(Owner(hwnd, s), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    s.items[static_cast<std::size_t>(index)].height = static_cast<int>(mis.itemHeight);
}

LRESULT Insert(HWND hwnd, ListState& s, int index, LPARAM lParam, bool sorted) {
    DWORD style = StyleOf(hwnd);
    Item item;
    if (HasStrings(style)) {
        const char* text = reinterpret_cast<const char*>(lParam);
        item.text = text ? text : "";
    } else {
        item.data = static_cast<DWORD>(lParam);
    }
    if (sorted) {
        // Walks past the items that compare lower or equal, so a new item lands after its equals:
        // "b" into "a", "B", "c" goes to index 2. This finds the right place only while the list
        // is in order.
        index = 0;
        while (index < Count(s) && CompareItems(hwnd, s, s.items[static_cast<std::size_t>(index)],
                                                index, item, -1) <= 0)
            ++index;
    } else if (index < 0 || index > Count(s)) {
        if (index > Count(s)) return LB_ERR;
        index = Count(s);
    }
    // In keeping with the signed 16-bit indexes that ListBoxProc takes, the list stops at 32767
    // items. The owner is told as well as the caller.
    if (Count(s) >= 0x7FFF) {
        Notify(hwnd, s, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    s.items.insert(s.items.begin() + index, std::move(item));
    // The selected index and the caret stay with their items when one goes in at or before them.
    // The first item of an empty list is the exception: the caret remains 0 and so points to it.
    if (s.current >= index) ++s.current;
    if (s.caret >= index && Count(s) > 1) ++s.caret;
    Measure(hwnd, s, index);
    Invalidate(hwnd, s);
    return index;
}

// Tells the owner that an item goes, so that it can free what it keeps for it. It reads the item's
// data, so it must run before the item is erased.
void SendDeleteItem(HWND hwnd, const ListState& s, int index) {
    if (!OwnerDrawn(StyleOf(hwnd))) return;
    DELETEITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(index);
    dis.hwndItem = hwnd;
    dis.itemData = s.items[static_cast<std::size_t>(index)].data;
    SendMessage(Owner(hwnd, s), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

LRESULT Delete(HWND hwnd, ListState& s, int index) {
    if (index < 0 || index >= Count(s)) return LB_ERR;
    SendDeleteItem(hwnd, s, index);
    s.items.erase(s.items.begin() + index);
    if (s.current == index)
        s.current = -1;
    else if (s.current > index)
        --s.current;
    // A caret past the deleted item moves down with its own item, and one on the last item steps
    // back to the new last: with 3 items and the caret at 2, deleting item 2 gives 1.
    if (s.caret > index || s.caret >= Count(s)) s.caret = std::max(0, s.caret - 1);
    if (s.top >= Count(s)) s.top = std::max(0, Count(s) - 1);
    Invalidate(hwnd, s);
    return Count(s);
}

// Serves LB_RESETCONTENT and destruction alike. The owner hears of the items before anything is
// cleared, so the indexes and data in those messages still hold.
void Reset(HWND hwnd, ListState& s) {
    for (int i = 0; i < Count(s); ++i) SendDeleteItem(hwnd, s, i);
    s.items.clear();
    s.top = s.caret = s.anchor = 0;
    s.current = -1;
    Invalidate(hwnd, s);
}

// A prefix (or exact) match, case-blind, from the item after start round to start.
LRESULT Find(const ListState& s, int start, const char* text, bool exact) {
    if (!text || Count(s) == 0) return LB_ERR;
    std::size_t len = std::strlen(text);
    int n = Count(s);
    // A start of -1 or out of range searches from item 0. With 4 items and start 2 the order is 3,
    // 0, 1, 2: the start item comes last, so it is still found when it is the only match.
    int from = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        const std::string& t = s.items[static_cast<std::size_t>(i)].text;
        // The length test keeps items shorter than the prefix out. An empty prefix matches the
        // first item looked at.
        if (exact ? kernel::lstrcmpi(t.c_str(), text) == 0
                  : t.size() >= len && kernel::lstrcmpi(t.substr(0, len).c_str(), text) == 0)
            return i;
    }
    return LB_ERR;
}

// Single selection: selects one item (-1: none); answers whether it changed.
bool SelectOne(HWND hwnd, ListState& s, int index) {
    // An index past the end clears the selection, as -1 does. No notice goes out from here: MoveTo
    // sends one for user input by the answer, while LB_SETCURSEL stays silent.
    if (index >= Count(s)) index = -1;
    bool changed = s.current != index;
    s.current = index;
    if (index >= 0) {
        s.caret = index;
        EnsureVisible(hwnd, s, index);
    }
    Invalidate(hwnd, s);
    return changed;
}

// Gives the items from a to b the state select; the ends may come in either order, so anchor 5 and
// caret 2 mean 2 to 5. Items outside are cleared when only is set and keep their state otherwise.
// The answer is whether some flag changed, which spares the owner a notice for nothing.
bool SelectRange(ListState& s, int a, int b, bool select, bool only) {
    if (a > b) std::swap(a, b);
    bool changed = false;
    for (int i = 0; i < Count(s); ++i) {
        bool want = (i >= a && i <= b)
                        ? select
                        : (only ? false : s.items[static_cast<std::size_t>(i)].selected);
        if (s.items[static_cast<std::size_t>(i)].selected != want) {
            s.items[static_cast<std::size_t>(i)].selected = want;
            changed = true;
        }
    }
    return changed;
}

bool IsSelected(HWND hwnd, const ListState& s, int i) {
    if (MultiSel(StyleOf(hwnd))) return s.items[static_cast<std::size_t>(i)].selected;
    return i == s.current;
}

void DrawItem(HWND hwnd, gdi::HDC hdc, const ListState& s, int i, UINT action,
              gdi::HBRUSH background) {
    RECT r = ItemRect(hwnd, s, i);
    bool selected = IsSelected(hwnd, s, i);
    bool has_focus = s.focus && i == s.caret;
    DWORD style = StyleOf(hwnd);
    if (OwnerDrawn(style)) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = action;
        dis.itemState = (selected ? ODS_SELECTED : 0) | (has_focus ? ODS_FOCUS : 0) |
                        (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = r;
        dis.itemData = s.items[static_cast<std::size_t>(i)].data;
        SendMessage(Owner(hwnd, s), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (selected) {
        // This brush is made here and so deleted here; background belongs to the caller, which
        // uses it again for the items that follow.
        gdi::HBRUSH hi = gdi::CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        gdi::FillRect(hdc, r, hi);
        gdi::DeleteObject(hi);
        gdi::SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        gdi::FillRect(hdc, r, background);
        gdi::SetTextColor(hdc, IsWindowEnabled(hwnd) ? GetSysColor(COLOR_WINDOWTEXT)
                                                     : GetSysColor(COLOR_GRAYTEXT));
    }
    gdi::SetBkMode(hdc, gdi::TRANSPARENT);
    const std::string& text = s.items[static_cast<std::size_t>(i)].text;
    if (style & LBS_USETABSTOPS) {
        // Centres the line by hand, as DT_VCENTER does in the other branch: an item of 20 with a
        // line of 16 starts 2 pixels down.
        int y = r.top + (Height(r) - LineHeight(s.font)) / 2;
        s.tabs.Draw(hdc, r.left + 2, y, s.font, text, 0, text.size());
    } else {
        RECT text_rect{r.left + 2, r.top, r.right, r.bottom};
        gdi::DrawText(hdc, text, &text_rect,
                      gdi::DT_SINGLELINE | gdi::DT_NOPREFIX | gdi::DT_VCENTER);
    }
    if (has_focus) gdi::DrawFocusRect(hdc, r);
}

void Paint(HWND hwnd, gdi::HDC hdc, const ListState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    gdi::HBRUSH background = ControlColour(hwnd, hdc, CTLCOLOR_LISTBOX);
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, ControlFont(s.font));
    bool columns = Columns(StyleOf(hwnd));
    // WM_ERASEBKGND erases nothing, so Paint must cover the whole client area. Columns leave gaps
    // below the rows and after the last item, so everything is filled first; a single column fills
    // item by item and then only the rest below.
    if (columns) gdi::FillRect(hdc, client, background);
    int bottom = 0;
    for (int i = s.top; i < Count(s); ++i) {
        RECT r = ItemRect(hwnd, s, i);
        if (columns ? r.left >= client.right : r.top >= client.bottom) break;
        DrawItem(hwnd, hdc, s, i, ODA_DRAWENTIRE, background);
        bottom = r.bottom;
    }
    if (!columns && bottom < client.bottom)
        gdi::FillRect(hdc, RECT{0, bottom, client.right, client.bottom}, background);
    gdi::SelectObject(hdc, old);
}

// Moves the caret by keys or mouse; the selection follows as the style says.
void MoveTo(HWND hwnd, ListState& s, int index, bool shift, bool ctrl) {
    if (Count(s) == 0) return;
    // Callers pass indexes that may lie outside the list: Page Down from item 8 by 9 in a list of
    // 12 asks for 17 and lands on 11.
    index = std::clamp(index, 0, Count(s) - 1);
    DWORD style = StyleOf(hwnd);
    bool changed = false;
    if (!MultiSel(style)) {
        changed = SelectOne(hwnd, s, index);
    } else {
        s.caret = index;
        EnsureVisible(hwnd, s, index);
        // Shift selects from the anchor to the new item and drops the rest unless Ctrl is held;
        // the anchor stays, so further Shift moves grow or shrink one range. Ctrl alone moves only
        // the caret. Neither key selects this item alone and sets the anchor here. With
        // LBS_MULTIPLESEL alone the caret moves and the selection stays.
        if (style & LBS_EXTENDEDSEL) {
            if (shift)
                changed = SelectRange(s, s.anchor, index, true, !ctrl);
            else if (!ctrl) {
                changed = SelectRange(s, index, index, true, true);
                s.anchor = index;
            }
        }
        Invalidate(hwnd, s);
    }
    // Sent last, when caret, selection and view already agree, because the owner may query the
    // list from within the notice.
    if (changed) Notify(hwnd, s, LBN_SELCHANGE);
}

// Flips one item and leaves the others. The anchor comes along, so a later Shift selection starts
// here. A flip is a change in itself, so the notice needs no test.
void Toggle(HWND hwnd, ListState& s, int index) {
    if (index < 0 || index >= Count(s)) return;
    Item& item = s.items[static_cast<std::size_t>(index)];
    item.selected = !item.selected;
    s.caret = s.anchor = index;
    Invalidate(hwnd, s);
    Notify(hwnd, s, LBN_SELCHANGE);
}

void OnKeyDown(HWND hwnd, ListState& s, WPARAM vk) {
    DWORD style = StyleOf(hwnd);
    // The owner may take the key first: -2 means it did all the work, 0 or more names the item to
    // move to, and another negative answer, such as -1, lets the default handling below go on.
    if (style & LBS_WANTKEYBOARDINPUT) {
        LRESULT r = SendMessage(Owner(hwnd, s), WM_VKEYTOITEM, vk,
                                MAKELONG(HwndImage(hwnd), static_cast<WORD>(s.caret)));
        if (r == -2) return;
        if (r >= 0) {
            MoveTo(hwnd, s, static_cast<int>(r), false, false);
            return;
        }
    }
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // In one column a page is one item short of the window, so that an item of the old view stays
    // in sight: 10 visible give steps of 9. Several columns step by the full window.
    int page = std::max(1, VisibleCount(hwnd, s) - (Columns(style) ? 0 : 1));
    int from = !MultiSel(style) && s.current >= 0 ? s.current : s.caret;
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
            // Several columns: a column to either side.
            if (Columns(style))
                MoveTo(hwnd, s, from + (vk == VK_LEFT ? -1 : 1) * Rows(hwnd, s), shift, ctrl);
            else
                MoveTo(hwnd, s, from + (vk == VK_LEFT ? -1 : 1), shift, ctrl);
            break;
        case VK_UP:
            MoveTo(hwnd, s, from - 1, shift, ctrl);
            break;
        case VK_DOWN:
            // With nothing selected, Down picks item 0 instead of stepping past it to item 1.
            MoveTo(hwnd, s, (!MultiSel(style) && s.current < 0) ? 0 : from + 1, shift, ctrl);
            break;
        case VK_PRIOR:
            MoveTo(hwnd, s, from - page, shift, ctrl);
            break;
        case VK_NEXT:
            MoveTo(hwnd, s, from + page, shift, ctrl);
            break;
        case VK_HOME:
            MoveTo(hwnd, s, 0, shift, ctrl);
            break;
        case VK_END:
            MoveTo(hwnd, s, Count(s) - 1, shift, ctrl);
            break;
        case VK_SPACE:
            if (MultiSel(style)) Toggle(hwnd, s, s.caret);
            break;
        default:
            break;
    }
}

void OnChar(HWND hwnd, ListState& s, WPARAM ch) {
    DWORD style = StyleOf(hwnd);
    // Items without text cannot be searched, so the owner may name an item for the character; a
    // negative answer changes nothing.
    if (!HasStrings(style)) {
        if (style & LBS_WANTKEYBOARDINPUT) {
            LRESULT r = SendMessage(Owner(hwnd, s), WM_CHARTOITEM, ch,
                                    MAKELONG(HwndImage(hwnd), static_cast<WORD>(s.caret)));
            if (r >= 0) MoveTo(hwnd, s, static_cast<int>(r), false, false);
        }
        return;
    }
    if (ch <= ' ') return;
    char prefix[2] = {static_cast<char>(ch), '\0'};
    int from = !MultiSel(style) && s.current >= 0 ? s.current : s.caret;
    // The search starts after the present item, so pressing the same letter again steps through
    // the items that begin with it and wraps round at the end.
    LRESULT found = Find(s, from, prefix, false);
    if (found >= 0) MoveTo(hwnd, s, static_cast<int>(found), false, false);
}

void OnButtonDown(HWND hwnd, ListState& s, WPARAM keys, POINT p, bool dblclk) {
    int index = ItemAt(hwnd, s, p);
    DWORD style = StyleOf(hwnd);
    if (index >= 0) {
        if (style & LBS_MULTIPLESEL)
            Toggle(hwnd, s, index);
        else
            MoveTo(hwnd, s, index, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
        // For Ctrl alone MoveTo has only moved the caret, so the flip is made here.
        if ((style & LBS_EXTENDEDSEL) && (keys & MK_CONTROL) && !(keys & MK_SHIFT))
            Toggle(hwnd, s, index);
    }
    // The selection is settled before this notice, so the owner can read the chosen item at once.
    // A double click starts no drag.
    if (dblclk && index >= 0) {
        Notify(hwnd, s, LBN_DBLCLK);
        return;
    }
    // With the capture, mouse moves outside the window still arrive, and ItemAt turns them into
    // items beyond the edge; that is how a drag scrolls the list.
    s.tracking = true;
    SetCapture(hwnd);
}

LRESULT CopyText(const ListState& s, int index, char* buffer, DWORD style) {
    if (index < 0 || index >= Count(s) || !buffer) return LB_ERR;
    const Item& item = s.items[static_cast<std::size_t>(index)];
    if (!HasStrings(style)) {
        std::memcpy(buffer, &item.data, sizeof item.data);
        return sizeof item.data;
    }
    // Copies the closing zero too, though the answer leaves it out. The message carries no buffer
    // size, so the caller must provide at least the length from LB_GETTEXTLEN plus one byte.
    std::memcpy(buffer, item.text.c_str(), item.text.size() + 1);
    return static_cast<LRESULT>(item.text.size());
}

void MakeState(HWND hwnd, const CREATESTRUCT* cs) {
    auto s = States().Make(hwnd);
    s->item_height = LineHeight(gdi::HFONT{});
    if (cs && (cs->style & LBS_OWNERDRAWFIXED)) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = static_cast<UINT>(cs->hMenu.value);
        mis.itemHeight = static_cast<UINT>(s->item_height);
        // The parent is asked directly from the creation data, since no notify window has been set
        // on this new state. An answer of 0 is ignored, and the line height stays.
        SendMessage(cs->hwndParent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0) s->item_height = static_cast<int>(mis.itemHeight);
    }
    if (cs && (cs->style & LBS_NOREDRAW)) s->redraw = false;
    s->scroll_bar = cs && (cs->style & static_cast<LONG>(WS_VSCROLL));
    s->h_scroll_bar = cs && (cs->style & static_cast<LONG>(WS_HSCROLL));
    // A starting value that LB_SETCOLUMNWIDTH replaces: an average character width of 8 gives 16 *
    // 8 = 128 pixels.
    s->column_width = kDefaultColumnChars * AverageCharWidth(gdi::HFONT{});
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) MakeState(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
    auto s = States().Find(hwnd);
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    DWORD style = StyleOf(hwnd);
    // The low word is read as signed, so a wParam of 0xFFFF means index -1.
    auto index = static_cast<int>(static_cast<std::int16_t>(wParam));
    switch (message) {
        case WM_NCDESTROY:
            Reset(hwnd, *s);
            States().Drop(hwnd);
            break;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, [&](gdi::HDC hdc) {
                if (s->redraw) Paint(hwnd, hdc, *s);
            });
        case WM_SETREDRAW:
            s->redraw = wParam != 0;
            if (s->redraw) InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_SETFONT:
            s->font = FontOfMessage(wParam);
            // An owner-drawn list keeps its item height whatever the font.
            if (!OwnerDrawn(style)) s->item_height = LineHeight(s->font);
            FitWholeItems(hwnd, *s, false);
            if (lParam) InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_CREATE:
        case WM_SIZE:
            FitWholeItems(hwnd, *s, true);
            if (message == WM_SIZE) Invalidate(hwnd, *s);
            break;
        case WM_GETFONT:
            return static_cast<LRESULT>(s->font.value);
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_SETFOCUS:
            s->focus = true;
            Invalidate(hwnd, *s);
            Notify(hwnd, *s, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focus = false;
            Invalidate(hwnd, *s);
            Notify(hwnd, *s, LBN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, *s, wParam);
            return 0;
        case WM_CHAR:
            OnChar(hwnd, *s, wParam);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!s->notify && GetFocus() != hwnd) SetFocus(hwnd);
            // SetFocus sends messages whose handlers may destroy this window, so the state is
            // looked up again before use.
            if (!(s = States().Find(hwnd))) return 0;
            OnButtonDown(hwnd, *s, wParam, MousePoint(lParam), message == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            // A drag in an extended list extends from the anchor as Shift does; in a
            // single-selection list it carries the selection along. Moves within the caret item
            // are skipped.
            if (s->tracking && !(style & LBS_MULTIPLESEL)) {
                int at = ItemAt(hwnd, *s, MousePoint(lParam));
                if (at >= 0 && at != s->caret)
                    MoveTo(hwnd, *s, at, (style & LBS_EXTENDEDSEL) != 0, false);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                s->tracking = false;
                ReleaseCapture();
            }
            return 0;
        case WM_VSCROLL: {
            if (Columns(style)) return 0;  // several columns scroll sideways only
            int visible = VisibleCount(hwnd, *s);
            // Scrolling moves only the top; caret and selection stay, even out of view. The limit
            // is the count less the visible items: 12 items with 5 visible stop at top 7.
            s->top = ScrollTarget(LOWORD(wParam), s->top, 1, visible,
                                  LOWORD(static_cast<std::uint64_t>(lParam)), Count(*s) - visible);
            Invalidate(hwnd, *s);
            return 0;
        }
        case WM_HSCROLL: {
            // Several columns scroll by columns, one column by pixels of its extent.
            bool columns = Columns(style);
            int at =
                ScrollTarget(LOWORD(wParam), columns ? FirstColumn(hwnd, *s) : s->x_offset,
                             columns ? 1 : AverageCharWidth(s->font),
                             columns ? ShownColumns(hwnd, *s) : std::max(1, Client(hwnd).right),
                             LOWORD(static_cast<std::uint64_t>(lParam)), MaxHorizontal(hwnd, *s));
            // For columns the target is a column number, so it is turned back into that column's
            // first item: column 2 with 5 rows gives top 10.
            if (columns)
                s->top = at * Rows(hwnd, *s);
            else
                s->x_offset = at;
            Invalidate(hwnd, *s);
            return 0;
        }
        case LB_ADDSTRING:
            return Insert(hwnd, *s, -1, lParam, (style & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            // Ignores LBS_SORT, so an item put in here can break the order that LB_ADDSTRING's
            // search for a place depends on. An index of -1 appends.
            return Insert(hwnd, *s, index, lParam, false);
        case LB_DELETESTRING:
            return Delete(hwnd, *s, index);
        case LB_RESETCONTENT:
            Reset(hwnd, *s);
            return LB_OKAY;
        case LB_GETCOUNT:
            return Count(*s);
        case LB_SETCURSEL:
            if (MultiSel(style)) return LB_ERR;
            SelectOne(hwnd, *s, index);
            // Clearing the selection with -1 also answers LB_ERR, although it did its work.
            return index < 0 || index >= Count(*s) ? LB_ERR : index;
        case LB_GETCURSEL:
            // In multiple selection the answer is the caret item, selected or not.
            if (MultiSel(style)) return Count(*s) ? s->caret : LB_ERR;
            return s->current;
        case LB_SETSEL: {
            if (!MultiSel(style)) return LB_ERR;
            int at = static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam)));
            if (at >= Count(*s)) return LB_ERR;
            // -1 addresses all items at once and leaves the caret where it is.
            if (at < 0)
                SelectRange(*s, 0, Count(*s) - 1, wParam != 0, false);
            else {
                s->items[static_cast<std::size_t>(at)].selected = wParam != 0;
                s->caret = at;
            }
            Invalidate(hwnd, *s);
            return LB_OKAY;
        }
        case LB_GETSEL:
            if (index < 0 || index >= Count(*s)) return LB_ERR;
            return IsSelected(hwnd, *s, index) ? 1 : 0;
        case LB_GETSELCOUNT:
            if (!MultiSel(style)) return LB_ERR;
            return std::count_if(s->items.begin(), s->items.end(),
                                 [](const Item& i) { return i.selected; });
        case LB_GETSELITEMS: {
            if (!MultiSel(style)) return LB_ERR;
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            for (int i = 0; i < Count(*s) && n < static_cast<int>(wParam); ++i)
                if (s->items[static_cast<std::size_t>(i)].selected) out[n++] = i;
            return n;
        }
        case LB_SELITEMRANGE: {
            if (!MultiSel(style)) return LB_ERR;
            int first = LOWORD(static_cast<std::uint64_t>(lParam));
            int last = std::min(static_cast<int>(HIWORD(static_cast<std::uint64_t>(lParam))),
                                Count(*s) - 1);
            // The test keeps SelectRange from swapping the ends: with 3 items, first 5 and last 9,
            // last is cut to 2, and a swapped range of 2 to 5 would touch item 2.
            if (first <= last) SelectRange(*s, first, last, wParam != 0, false);
            Invalidate(hwnd, *s);
            return LB_OKAY;
        }
        case LB_GETTEXT:
            return CopyText(*s, index, reinterpret_cast<char*>(lParam), style);
        case LB_GETTEXTLEN:
            if (index < 0 || index >= Count(*s)) return LB_ERR;
            return HasStrings(style)
                       ? static_cast<LRESULT>(s->items[static_cast<std::size_t>(index)].text.size())
                       : static_cast<LRESULT>(sizeof(DWORD));
        case LB_FINDSTRING:
            return Find(*s, index, reinterpret_cast<const char*>(lParam), false);
        case LB_FINDSTRINGEXACT:
            return Find(*s, index, reinterpret_cast<const char*>(lParam), true);
        case LB_SELECTSTRING: {
            LRESULT found = Find(*s, index, reinterpret_cast<const char*>(lParam), false);
            if (found < 0) return LB_ERR;
            // In multiple selection the found item joins those already selected; in single
            // selection it replaces the old one.
            if (MultiSel(style)) {
                s->items[static_cast<std::size_t>(found)].selected = true;
                s->caret = static_cast<int>(found);
                EnsureVisible(hwnd, *s, s->caret);
                Invalidate(hwnd, *s);
            } else {
                SelectOne(hwnd, *s, static_cast<int>(found));
            }
            return found;
        }
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            if (index < 0 || index >= Count(*s)) return LB_ERR;
            // Several columns need the first item of a column on top: index 13 with 5 rows becomes
            // 13 / 5 * 5 = 10.
            s->top = Columns(style) ? index / Rows(hwnd, *s) * Rows(hwnd, *s) : index;
            Invalidate(hwnd, *s);
            return LB_OKAY;
        case LB_GETITEMHEIGHT:
            return ItemHeight(*s, index);
        case LB_SETITEMHEIGHT: {
            int h = LOWORD(static_cast<std::uint64_t>(lParam));
            if (h <= 0 || h > 255) return LB_ERR;
            if ((style & LBS_OWNERDRAWVARIABLE) && index >= 0 && index < Count(*s))
                s->items[static_cast<std::size_t>(index)].height = h;
            else
                s->item_height = h;
            Invalidate(hwnd, *s);
            return LB_OKAY;
        }
        case LB_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || index < 0 || index >= Count(*s)) return LB_ERR;
            *r = ItemRect(hwnd, *s, index);
            return LB_OKAY;
        }
        case LB_GETITEMDATA:
            if (index < 0 || index >= Count(*s)) return LB_ERR;
            return s->items[static_cast<std::size_t>(index)].data;
        case LB_SETITEMDATA:
            if (index < 0 || index >= Count(*s)) return LB_ERR;
            s->items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lParam);
            return LB_OKAY;
        case LB_SETCARETINDEX:
            if (index < 0 || index >= Count(*s)) return LB_ERR;
            s->caret = index;
            EnsureVisible(hwnd, *s, index);
            Invalidate(hwnd, *s);
            return LB_OKAY;
        case LB_GETCARETINDEX:
            return s->caret;
        case LB_SETTABSTOPS:
            if (!(style & LBS_USETABSTOPS)) return kFalse;
            if (!s->tabs.Set(reinterpret_cast<const int*>(lParam), static_cast<int>(wParam)))
                return kFalse;
            Invalidate(hwnd, *s);
            return kTrue;
        case LB_SETHORIZONTALEXTENT:
            s->horizontal_extent = static_cast<int>(static_cast<WORD>(wParam));
            // A smaller extent pulls the view back: at client width 200, offset 300 and a new
            // extent of 300 the offset becomes 100.
            s->x_offset = std::min(s->x_offset, MaxHorizontal(hwnd, *s));
            Invalidate(hwnd, *s);
            return 0;
        case LB_SETCOLUMNWIDTH:
            s->column_width = std::max(1, static_cast<int>(static_cast<WORD>(wParam)));
            Invalidate(hwnd, *s);
            return LB_OKAY;
        case LB_DIR: {
            std::vector<std::string> names;
            if (!DirectoryNames(reinterpret_cast<const char*>(lParam), static_cast<UINT>(wParam),
                                names))
                return LB_ERR;
            // Stays LB_ERR when there is no name to add. Otherwise the answer is the index of the
            // name added last, which in a sorted list need not be the last item.
            LRESULT last = LB_ERR;
            for (const std::string& name : names) {
                last = Insert(hwnd, *s, -1, reinterpret_cast<LPARAM>(name.c_str()),
                              (style & LBS_SORT) != 0);
                if (last == LB_ERRSPACE) return LB_ERRSPACE;
                // An insertion can send messages to the owner, whose handlers may destroy the
                // list, so the state is looked up again before the next name.
                if (!(s = States().Find(hwnd))) return LB_ERR;
            }
            return last;
        }
        case LB_GETHORIZONTALEXTENT:
            return s->horizontal_extent;
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

WNDPROC ListBoxWindowProc() {
    return &ListBoxProc;
}

// Redirects the notices and item messages, lifts the LBS_NOTIFY condition and stops clicks from
// taking the focus. A null target brings the parent back, and a handle without list box state is
// ignored.
void SetListBoxNotify(HWND list, HWND target) {
    if (auto s = States().Find(list)) s->notify = target;
}

}  // namespace merok::user
