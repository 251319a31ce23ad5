// The COMBOBOX class: a list with an edit (simple, drop-down) or a static selection field
// (drop-down list), made of real child windows: the edit (id 1001) and the list (id 1000; a
// pop-up below the box for the drop-down kinds, shown by the button, F4, Alt+Down or
// CB_SHOWDROPDOWN). The CB_ messages go to the list and the edit; their notifications come back
// as CBN_ codes to the parent.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

// Builds a combo box out of a list box and, except for the drop-down list kind, an edit, and keeps
// them in step. ComboBoxProc receives the box's messages, hands most CB_ ones to the list, and
// Create replaces the children's window procedures so that keys and mouse reach OnKey, Drop and
// CloseUp before the stock controls. One ComboState per box, made in WM_CREATE and dropped in
// WM_NCDESTROY, is shared by all three procedures. The selection itself is kept only in the list;
// the edit or field is refreshed from it by ShowSelection. Notifications can run parent code that
// destroys the box, hence the checks after some of them.
struct ComboState {
    HWND edit;
    HWND list;
    bool dropped = false;
    bool focus = false;
    bool extended_ui = false;
    bool button_down = false;  // the press that dropped the list is still held
    bool showing = false;      // the box itself is setting its edit's text
    bool fitting = false;      // the box itself is setting its height
    int field_height = 0;      // the edit or selection field
    int list_height = 0;       // of the dropped list
    gdi::HFONT font;
};

// One table serves every combo box, built on the first call. The edit and list procedures look up
// the box's entry in it by the box's handle, not their own.
ControlStates<ComboState>& States() {
    static ControlStates<ComboState> states;
    return states;
}

// Read from the window's style at each call, so it works without a ComboState; Create takes the
// kind from the creation record instead.
DWORD Kind(HWND hwnd) {
    return StyleOf(hwnd) & CBS_KINDMASK;
}

HWND ComboOfList(HWND list);

void Notify(HWND combo, WORD code) {
    NotifyParent(combo, code);
}

int ButtonWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}

// What the selection field or edit shows: the selected item's text.
std::string SelectedText(const ComboState& s) {
    // A negative answer means nothing is selected, and the text is then empty; callers can't tell
    // that from a selected item with an empty text.
    LRESULT sel = SendMessage(s.list, LB_GETCURSEL, 0, 0);
    if (sel < 0) return {};
    LRESULT len = SendMessage(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
    if (len < 0) return {};
    // One byte more than the length, because LB_GETTEXT also writes the NUL; the resize below cuts
    // it off again. For "Red" the length is 3, the buffer 4 bytes and the result 3.
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(s.list, LB_GETTEXT, static_cast<WPARAM>(sel),
                reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(len));
    return text;
}

void ShowSelection(HWND hwnd, ComboState& s) {
    if (s.edit) {
        // Setting the text makes the edit send EN_UPDATE and EN_CHANGE back to the box. While the
        // flag is set OnCommand swallows them, so the parent gets CBN_EDITCHANGE for typing and
        // not for a selection copied in here.
        s.showing = true;
        SetWindowText(s.edit, SelectedText(s).c_str());
        s.showing = false;
        // The packed pair runs from 0 to 0xFFFF, which selects the whole text, so that typing
        // replaces it. This is done only while the edit has the focus.
        if (GetFocus() == s.edit) SendMessage(s.edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    }
    InvalidateRect(hwnd, nullptr, kTrue);
}

// Screen coordinates, as the pop-up needs: the list starts where the field ends and is as wide as
// the box. A box at left 10, top 20, right 110 with a field of 24 and a list height of 100 gives
// 10, 44, 110, 144.
RECT DroppedRect(HWND hwnd, const ComboState& s) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return RECT{r.left, r.top + s.field_height, r.right, r.top + s.field_height + s.list_height};
}

void Drop(HWND hwnd, ComboState& s) {
    if (s.dropped || Kind(hwnd) == CBS_SIMPLE) return;
    // Sent before the list is shown, so a parent that fills the list in answer to CBN_DROPDOWN has
    // done so by the time it appears. The handler may also destroy the box, and s must not be
    // touched after that, hence the IsWindow test.
    Notify(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) return;
    s.dropped = true;
    RECT r = DroppedRect(hwnd, s);
    SetWindowPos(s.list, HWND_TOP, r.left, r.top, Width(r), Height(r),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    LRESULT sel = SendMessage(s.list, LB_GETCURSEL, 0, 0);
    // Puts the caret on the selected item, so that the arrow keys go on from there.
    if (sel >= 0) SendMessage(s.list, LB_SETCARETINDEX, static_cast<WPARAM>(sel), 0);
    // With the capture the list gets the mouse outside its own area as well, which is how
    // ComboListProc learns of a press elsewhere and closes the list.
    SetCapture(s.list);
}

// Closes the list; with accept the list's selection becomes the box's.
void CloseUp(HWND hwnd, ComboState& s, bool accept) {
    if (!s.dropped) return;
    // Cleared before anything else is called: releasing the capture, hiding the list and notifying
    // the parent can all lead back here, and a nested call then returns at the test above instead
    // of closing and notifying twice.
    s.dropped = false;
    s.button_down = false;
    if (GetCapture() == s.list) ReleaseCapture();
    ShowWindow(s.list, SW_HIDE);
    Notify(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(hwnd)) return;
    // The edit is brought up to date between the two notifications, so a parent handling
    // CBN_CLOSEUP already reads the accepted text, while one handling CBN_SELENDOK may still read
    // the earlier one.
    if (accept) ShowSelection(hwnd, s);
    Notify(hwnd, CBN_CLOSEUP);
}

void Paint(HWND hwnd, gdi::HDC hdc, const ComboState& s) {
    RECT client;
    GetClientRect(hwnd, &client);
    DWORD kind = Kind(hwnd);
    // A simple box has no button, and its edit and list are child windows that paint themselves.
    // Leaving before the frame brush is made also means there is nothing to delete on this path.
    if (kind == CBS_SIMPLE) return;
    RECT field{0, 0, client.right, s.field_height};
    // The button takes the right end of the field. With a client width of 100 and a button width
    // of 16 it spans 84 to 100, and the text area of a drop-down list spans 0 to 84.
    RECT button{field.right - ButtonWidth(), 0, field.right, s.field_height};
    gdi::HBRUSH frame = gdi::CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    // Only this kind draws its text here; in a drop-down box the edit covers that area.
    if (kind == CBS_DROPDOWNLIST) {
        RECT text_area{0, 0, button.left, s.field_height};
        gdi::HBRUSH background = ControlColour(hwnd, hdc, CTLCOLOR_EDIT);
        gdi::FillRect(hdc, text_area, background);
        gdi::FrameRect(hdc, text_area, frame);
        RECT inner{2, 2, button.left - 2, s.field_height - 2};
        DWORD style = StyleOf(hwnd);
        LRESULT sel = SendMessage(s.list, LB_GETCURSEL, 0, 0);
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            DRAWITEMSTRUCT dis;
            dis.CtlType = ODT_COMBOBOX;
            dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
            // With no selection sel is -1, which becomes the largest UINT. The parent has to
            // expect that item number, with itemData 0, and draw an empty field.
            dis.itemID = static_cast<UINT>(sel);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = s.focus ? ODS_SELECTED | ODS_FOCUS : 0;
            dis.hwndItem = hwnd;
            dis.hDC = hdc;
            dis.rcItem = inner;
            dis.itemData = sel >= 0 ? static_cast<DWORD>(SendMessage(s.list, LB_GETITEMDATA,
                                                                     static_cast<WPARAM>(sel), 0))
                                    : 0;
            SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        } else {
            gdi::HGDIOBJ old = gdi::SelectObject(hdc, ControlFont(s.font));
            if (s.focus) {
                gdi::HBRUSH hi = gdi::CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
                gdi::FillRect(hdc, inner, hi);
                gdi::DeleteObject(hi);
                gdi::SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            DrawControlText(
                hdc, SelectedText(s), RECT{inner.left + 1, inner.top, inner.right, inner.bottom},
                gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX, IsWindowEnabled(hwnd));
            if (s.focus) gdi::DrawFocusRect(hdc, inner);
            gdi::SelectObject(hdc, old);
        }
    }
    // The button: a raised box with a down arrow over a bar.
    gdi::HBRUSH face = gdi::CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    gdi::FillRect(hdc, button, face);
    gdi::DeleteObject(face);
    gdi::FrameRect(hdc, button, frame);
    gdi::DeleteObject(frame);
    int cx = (button.left + button.right) / 2, cy = s.field_height / 2;
    // For the button from 84 to 100 and a field height of 24, cx is 92 and cy is 12, giving a
    // triangle of (88,10), (96,10) and (92,14).
    POINT arrow[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    gdi::HGDIOBJ old_brush = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::BLACK_BRUSH));
    gdi::HGDIOBJ old_pen = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::BLACK_PEN));
    gdi::Polygon(hdc, arrow);
    // The stock pen and brush are deselected in favour of what the device context held on entry,
    // so the caller gets it back as it was.
    gdi::SelectObject(hdc, old_pen);
    gdi::SelectObject(hdc, old_brush);
}

// Keys the box and its edit share: F4 and Alt+Down drop or close the list, Enter takes its
// selection, Esc drops it; up and down move the selection (in the open list, or at once).
bool OnKey(HWND hwnd, ComboState& s, WPARAM vk, bool alt) {
    // Answers true when the key is used up, in which case the calling procedure must not pass it
    // on. It is called from the box, the edit and the open list, whichever of them has the focus.
    bool dropdown = Kind(hwnd) != CBS_SIMPLE;
    if (dropdown && (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP)))) {
        if (s.dropped)
            CloseUp(hwnd, s, true);
        else
            Drop(hwnd, s);
        return true;
    }
    if (s.dropped && vk == VK_RETURN) {
        CloseUp(hwnd, s, true);
        return true;
    }
    if (s.dropped && vk == VK_ESCAPE) {
        CloseUp(hwnd, s, false);
        return true;
    }
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME ||
        vk == VK_END) {
        // With the list closed, Home and End belong to the edit, where they move the text caret.
        // Answering false lets ComboEditProc pass them on.
        if (s.edit && (vk == VK_HOME || vk == VK_END) && !s.dropped) return false;
        LRESULT before = SendMessage(s.list, LB_GETCURSEL, 0, 0);
        // Calls the list box procedure directly rather than sending the message. A sent WM_KEYDOWN
        // would go to ComboListProc, which calls OnKey while the list is open, and the two would
        // call each other without end.
        CallWindowProc(ListBoxWindowProc(), s.list, WM_KEYDOWN, vk, 0);
        // On a closed list the key changes the selection at once, and the field is refreshed only
        // if it really moved, for example not for Down on the last item. With the list open an
        // edit follows each key, while a drop-down list's field waits for LBN_SELCHANGE or the
        // closing.
        if (!s.dropped && SendMessage(s.list, LB_GETCURSEL, 0, 0) != before) ShowSelection(hwnd, s);
        if (s.dropped && s.edit) ShowSelection(hwnd, s);
        return true;
    }
    return false;
}

// The edit of a combo box: its keys go to the box first.
LRESULT ComboEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(hwnd);
    auto s = States().Find(combo);
    if (s && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
        if (OnKey(combo, *s, wParam, message == WM_SYSKEYDOWN)) return 0;
    }
    // Inside a dialog, Enter and Esc would otherwise press the default or cancel button. While the
    // list is open the edit claims them, so that OnKey can accept or cancel the list.
    if (s && message == WM_GETDLGCODE && s->dropped) return DLGC_WANTALLKEYS | DLGC_WANTARROWS;
    return CallWindowProc(EditWindowProc(), hwnd, message, wParam, lParam);
}

// The list of a drop-down box follows the mouse while open: it takes the item under the mouse,
// and a release on it (or a press outside) closes it.
LRESULT ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = ComboOfList(hwnd);
    auto s = States().Find(combo);
    // Applies only to an open pop-up. The list of a simple box never sets dropped, so it falls
    // through to plain list box behaviour.
    if (s && s->dropped) {
        RECT client;
        GetClientRect(hwnd, &client);
        POINT p = MousePoint(lParam);
        // The capture brings in positions outside the list too, so each mouse message is sorted by
        // this test before it is used.
        bool inside = Contains(client, p);
        switch (message) {
            case WM_MOUSEMOVE:
                if (inside) {
                    LRESULT before = SendMessage(hwnd, LB_GETCURSEL, 0, 0);
                    // A press and release made up at the mouse position let the list box do its
                    // own hit testing and selecting, so the item under the pointer is selected
                    // without a button being pressed.
                    CallWindowProc(ListBoxWindowProc(), hwnd, WM_LBUTTONDOWN, 0, lParam);
                    CallWindowProc(ListBoxWindowProc(), hwnd, WM_LBUTTONUP, 0, lParam);
                    // The list must hold the capture as long as it is open, and the list box has
                    // just handled a press and a release of its own. Without the capture a press
                    // outside would no longer reach this procedure.
                    SetCapture(hwnd);
                    if (SendMessage(hwnd, LB_GETCURSEL, 0, 0) != before && s->edit)
                        ShowSelection(combo, *s);
                }
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                if (!inside) {
                    // A press outside cancels. This includes one on the box's own button, which
                    // comes here and not to the box while the list holds the capture, so the same
                    // press doesn't open the list again.
                    CloseUp(combo, *s, false);
                    return 0;
                }
                CallWindowProc(ListBoxWindowProc(), hwnd, WM_LBUTTONDOWN, wParam, lParam);
                SetCapture(hwnd);
                return 0;
            case WM_LBUTTONUP:
                if (inside) {
                    // The moves before the release have already selected the item, so closing with
                    // accept is all that is left to do. This also allows one continuous gesture:
                    // press the button, drag into the list, let go.
                    CloseUp(combo, *s, true);
                } else if (s->button_down) {
                    s->button_down = false;  // the release of the press that opened it
                }
                return 0;
            case WM_KEYDOWN:
                if (OnKey(combo, *s, wParam, false)) return 0;
                break;
            default:
                break;
        }
    }
    return CallWindowProc(ListBoxWindowProc(), hwnd, message, wParam, lParam);
}

HWND ComboOfList(HWND list) {
    // A simple box's list is a child with the id 1000, so its parent is the box. A pop-up list has
    // no control id and carries its box's handle in the "ComboBox" property, which Create sets
    // before it installs ComboListProc.
    HWND owner = GetParent(list);
    if (GetDlgCtrlID(list) == kComboListId && owner) return owner;
    return HWND{static_cast<std::uint32_t>(GetProp(list, "ComboBox"))};
}

bool Create(HWND hwnd, const CREATESTRUCT* cs) {
    auto s = States().Make(hwnd);
    // Taken from the creation record because WM_NCCREATE, which comes first, has removed the
    // scroll bar bits from the window's own style, and the list still needs WS_VSCROLL.
    DWORD style = static_cast<DWORD>(cs->style);
    DWORD kind = style & CBS_KINDMASK;
    s->field_height = LineHeight(gdi::HFONT{}) + 8;
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = static_cast<UINT>(cs->hMenu.value);
        mis.itemID = static_cast<UINT>(-1);  // the selection field
        // The answer is filled in beforehand, so a parent that ignores the message leaves the
        // height as it was. With a field of 24 it is offered 18; unchanged, that gives 24 again,
        // and an answer of 30 gives 36. The same 6 is used by CB_SETITEMHEIGHT and
        // CB_GETITEMHEIGHT.
        mis.itemHeight = static_cast<UINT>(s->field_height - 6);
        SendMessage(cs->hwndParent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        s->field_height = static_cast<int>(mis.itemHeight) + 6;
    }
    // The height asked for at creation counts field and list together. A height of 124 with a
    // field of 24 leaves a list of 100; a height of just 24 would leave nothing, so the list gets
    // one field height, 24.
    s->list_height = std::max(cs->cy - s->field_height, s->field_height);
    // The box sizes its list itself; the box's WS_VSCROLL is the list's.
    DWORD list_style = WS_BORDER | (style & WS_VSCROLL) | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    if (style & CBS_SORT) list_style |= LBS_SORT;
    if (style & CBS_OWNERDRAWFIXED) list_style |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE) list_style |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_HASSTRINGS) list_style |= LBS_HASSTRINGS;
    int width = cs->cx;
    if (kind == CBS_SIMPLE) {
        s->list = CreateWindow(kListBoxClass, "", list_style | WS_CHILD | WS_VISIBLE, 0,
                               s->field_height, width, s->list_height, hwnd, ChildId(kComboListId),
                               cs->hInstance, nullptr);
    } else {
        POINT at{0, 0};
        // A pop-up because a child would be clipped to the box, which is only as high as its
        // field. It is made hidden, and its position doesn't matter, since Drop places it each
        // time.
        s->list = CreateWindow(kListBoxClass, "", list_style | WS_POPUP, at.x, at.y, width,
                               s->list_height, hwnd, HMENU{}, cs->hInstance, nullptr);
        if (s->list) SetProp(s->list, "ComboBox", hwnd.value);
    }
    if (!s->list) return false;
    SetListBoxNotify(s->list, hwnd);
    // From here on the list's messages come to ComboListProc, which falls back on
    // ListBoxWindowProc by name, so the replaced procedure needn't be stored.
    SetWindowLong(s->list, GWL_WNDPROC, WndProcImage(&ComboListProc));
    if (kind != CBS_DROPDOWNLIST) {
        DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_BORDER;
        if (style & CBS_AUTOHSCROLL) edit_style |= ES_AUTOHSCROLL;
        int edit_width = kind == CBS_SIMPLE ? width : width - ButtonWidth();
        s->edit = CreateWindow(kEditClass, "", edit_style, 0, 0, edit_width, s->field_height, hwnd,
                               ChildId(kComboEditId), cs->hInstance, nullptr);
        if (!s->edit) return false;
        SetWindowLong(s->edit, GWL_WNDPROC, WndProcImage(&ComboEditProc));
    }
    return true;
}

// The parts laid out for the box's size: the edit across the field (less the button), the
// list of a simple box below it. A drop-down box given more height than its field takes the
// rest as its dropped list's height.
void Layout(HWND hwnd, ComboState& s, int cx, int cy) {
    DWORD kind = Kind(hwnd);
    // A drop-down box already at its field's height keeps the list height it has; otherwise the
    // shrinking in FitHeight would wipe it out. With a field of 24, a height of 124 gives a list
    // of 100, 30 gives max(6, 24) = 24, and 24 changes nothing. A simple box follows every size,
    // down to a list of 0.
    if (kind == CBS_SIMPLE || cy > s.field_height)
        s.list_height = std::max(cy - s.field_height, kind == CBS_SIMPLE ? 0 : s.field_height);
    if (s.edit)
        SetWindowPos(s.edit, HWND{}, 0, 0,
                     kind == CBS_SIMPLE ? cx : std::max(cx - ButtonWidth(), 0), s.field_height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (kind == CBS_SIMPLE)
        SetWindowPos(s.list, HWND{}, 0, s.field_height, cx, s.list_height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    else if (s.dropped)
        CloseUp(hwnd, s, false);
}

// The box's own height: the field for the drop-down kinds, field and list for a simple one.
void FitHeight(HWND hwnd, ComboState& s) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // For a simple box this equals the height Layout was just given, unless that was less than the
    // field, so in general only drop-down kinds are resized.
    int height = Kind(hwnd) == CBS_SIMPLE ? s.field_height + s.list_height : s.field_height;
    if (Height(r) == height || s.fitting) return;
    // The size that comes back (a top-level box keeps a least size) is taken as it is.
    s.fitting = true;
    // This sends WM_SIZE back to the box. With fitting set it is ignored there, so the call can't
    // start another round of Layout and FitHeight.
    SetWindowPos(hwnd, HWND{}, 0, 0, Width(r), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Looked up again, because the messages sent while resizing may have destroyed the box
    // together with its state.
    if (auto kept = States().Find(hwnd)) kept->fitting = false;
}

// The CB_ messages that are the list's LB_ ones.
UINT ListMessage(UINT message) {
    // Only messages whose parameters and answer fit the list unchanged stand here. Those that also
    // change the edit or the field, such as CB_SETCURSEL, CB_SELECTSTRING and CB_RESETCONTENT, or
    // that treat the index -1 specially, are handled in ComboBoxProc. The answer 0 means the
    // message is not one of the list's.
    switch (message) {
        case CB_ADDSTRING:
            return LB_ADDSTRING;
        case CB_INSERTSTRING:
            return LB_INSERTSTRING;
        case CB_DELETESTRING:
            return LB_DELETESTRING;
        case CB_GETCOUNT:
            return LB_GETCOUNT;
        case CB_GETCURSEL:
            return LB_GETCURSEL;
        case CB_GETLBTEXT:
            return LB_GETTEXT;
        case CB_GETLBTEXTLEN:
            return LB_GETTEXTLEN;
        case CB_FINDSTRING:
            return LB_FINDSTRING;
        case CB_FINDSTRINGEXACT:
            return LB_FINDSTRINGEXACT;
        case CB_GETITEMDATA:
            return LB_GETITEMDATA;
        case CB_SETITEMDATA:
            return LB_SETITEMDATA;
        case CB_DIR:
            return LB_DIR;
        default:
            return 0;
    }
}

// Owner-drawn items are the parent's to measure and draw, as the box's.
LRESULT ForwardOwnerDraw(HWND hwnd, UINT message, LPARAM lParam) {
    // The list names itself in these records, but the parent knows only the box. The record is
    // changed in place, so whatever the parent writes into it, such as an item height, goes back
    // to the list, as does the answer of WM_COMPAREITEM.
    UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    switch (message) {
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlType = ODT_COMBOBOX;
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID = id;
            break;
        case WM_DRAWITEM:
            reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType = ODT_COMBOBOX;
            reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlID = id;
            break;
        case WM_DELETEITEM:
            reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->CtlType = ODT_COMBOBOX;
            reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->CtlID = id;
            reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem = hwnd;
            break;
        case WM_COMPAREITEM:
            reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->CtlType = ODT_COMBOBOX;
            reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->CtlID = id;
            reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem = hwnd;
            break;
        default:
            break;
    }
    return SendMessage(GetParent(hwnd), message, id, lParam);
}

void OnCommand(HWND hwnd, ComboState& s, WPARAM wParam, LPARAM lParam) {
    // The notification is packed in the 16-bit way: the code in the high word of lParam, the
    // control's handle image in the low word, the id in wParam.
    WORD code = HIWORD(static_cast<std::uint64_t>(lParam));
    HWND from = HwndFromImage(LOWORD(static_cast<std::uint64_t>(lParam)));
    if (from == s.edit) {
        if (s.showing && (code == EN_CHANGE || code == EN_UPDATE)) return;
        if (code == EN_CHANGE) Notify(hwnd, CBN_EDITCHANGE);
        if (code == EN_UPDATE) Notify(hwnd, CBN_EDITUPDATE);
        // The focus flag stands for box, edit and list together, so the parent gets one
        // CBN_SETFOCUS however the focus moves among them.
        if (code == EN_SETFOCUS && !s.focus) {
            s.focus = true;
            Notify(hwnd, CBN_SETFOCUS);
        }
        if (code == EN_KILLFOCUS) {
            // The focus may only be moving to the box or its list, which doesn't count as leaving.
            // When it really leaves, an open list is cancelled before CBN_KILLFOCUS is sent.
            HWND now = GetFocus();
            if (now != hwnd && now != s.list) {
                s.focus = false;
                if (s.dropped) CloseUp(hwnd, s, false);
                Notify(hwnd, CBN_KILLFOCUS);
            }
        }
        return;
    }
    if (from == s.list || (wParam == static_cast<WPARAM>(kComboListId))) {
        if (code == LBN_SELCHANGE) {
            // The text is shown before CBN_SELCHANGE goes out. With the list open, ComboListProc
            // and OnKey refresh the edit themselves.
            if (s.edit && !s.dropped) ShowSelection(hwnd, s);
            if (!s.edit) InvalidateRect(hwnd, nullptr, kTrue);
            Notify(hwnd, CBN_SELCHANGE);
        }
        if (code == LBN_DBLCLK) Notify(hwnd, CBN_DBLCLK);
    }
}

LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // The answer -1 makes the window's creation fail.
        if (!Create(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam))) return -1;
        if (auto s = States().Find(hwnd)) FitHeight(hwnd, *s);
        return 0;
    }
    if (message == WM_NCCREATE) {
        // The scroll bar goes to the list, not round the box.
        SetWindowLong(
            hwnd, GWL_STYLE,
            static_cast<LONG>(StyleOf(hwnd) & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL)));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto s = States().Find(hwnd);
    // Also covers messages that reach the box while Create is still making the list: they get
    // default handling, so the code below can rely on the list.
    if (!s || !s->list) return DefWindowProc(hwnd, message, wParam, lParam);
    if (UINT lb = ListMessage(message)) {
        LRESULT r = SendMessage(s->list, lb, wParam, lParam);
        if (message == CB_DELETESTRING || message == CB_INSERTSTRING || message == CB_ADDSTRING ||
            message == CB_DIR)
            InvalidateRect(hwnd, nullptr, kTrue);
        return r;
    }
    switch (message) {
        case WM_NCDESTROY:
            // A pop-up list is owned, not a child, so it is destroyed here; a simple box's list
            // goes with its parent. The property is removed first, so that ComboListProc no longer
            // finds this box while the list is being torn down.
            if (s->list && IsWindow(s->list) && Kind(hwnd) != CBS_SIMPLE) {
                RemoveProp(s->list, "ComboBox");
                DestroyWindow(s->list);
            }
            States().Drop(hwnd);
            break;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            if (s->dropped) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SIZE:
            // Sized (or first placed) anew: the parts follow, and a drop-down box keeps only
            // its field's height.
            if (s->fitting) return 0;
            // Layout must come first, as it takes the surplus height for the list before FitHeight
            // gives it up. Sizing a drop-down box with a field of 24 to 124 stores a list height
            // of 100 and then shrinks the box to 24.
            Layout(hwnd, *s, LOWORD(static_cast<std::uint64_t>(lParam)),
                   HIWORD(static_cast<std::uint64_t>(lParam)));
            FitHeight(hwnd, *s);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased; the field and button are filled by Paint, and the
            // rest is covered by the children.
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, [&](gdi::HDC hdc) { Paint(hwnd, hdc, *s); });
        case WM_SETFONT:
            s->font = FontOfMessage(wParam);
            if (s->edit) SendMessage(s->edit, WM_SETFONT, wParam, lParam);
            SendMessage(s->list, WM_SETFONT, wParam, lParam);
            if (lParam) InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(s->font.value);
        case WM_ENABLE:
            if (s->edit) EnableWindow(s->edit, wParam ? kTrue : kFalse);
            EnableWindow(s->list, wParam ? kTrue : kFalse);
            InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_SETTEXT:
            if (s->edit) return SendMessage(s->edit, message, wParam, lParam);
            {
                // Without an edit, setting the text means selecting the item with exactly that
                // text, searched from the start of the list. If there is none, the selection stays
                // and CB_ERR is answered.
                LRESULT at =
                    SendMessage(s->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
                if (at < 0) return CB_ERR;
                SendMessage(s->list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
                InvalidateRect(hwnd, nullptr, kTrue);
                return kTrue;
            }
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            if (s->edit) return SendMessage(s->edit, message, wParam, lParam);
            std::string text = SelectedText(*s);
            if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
            auto* buffer = reinterpret_cast<char*>(lParam);
            // A size of 0 must be caught before the next line, where wParam - 1 would wrap round
            // to a huge count.
            if (!buffer || wParam == 0) return 0;
            // Leaves room for the NUL: "Hello" with a size of 4 is copied as "Hel" and a NUL, and
            // 3 is answered.
            std::size_t n = std::min(text.size(), static_cast<std::size_t>(wParam - 1));
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_SETFOCUS:
            if (s->edit) {
                // The focus goes straight on to the edit. The flag and CBN_SETFOCUS are left to
                // OnCommand, which gets the edit's EN_SETFOCUS.
                SetFocus(s->edit);
                SendMessage(s->edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
                return 0;
            }
            if (!s->focus) {
                s->focus = true;
                InvalidateRect(hwnd, nullptr, kTrue);
                Notify(hwnd, CBN_SETFOCUS);
            }
            return 0;
        case WM_KILLFOCUS: {
            HWND now = HWND{static_cast<std::uint32_t>(wParam)};
            // Focus passing to the box's own edit or list stays within the box, so nothing is
            // closed or reported. This is the normal case right after WM_SETFOCUS has handed it to
            // the edit.
            if (now == s->edit || now == s->list) return 0;
            if (s->dropped) CloseUp(hwnd, *s, false);
            if (s->focus) {
                s->focus = false;
                InvalidateRect(hwnd, nullptr, kTrue);
                Notify(hwnd, CBN_KILLFOCUS);
            }
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (OnKey(hwnd, *s, wParam, message == WM_SYSKEYDOWN)) return 0;
            break;
        case WM_CHAR:
            if (!s->edit) {
                LRESULT before = SendMessage(s->list, LB_GETCURSEL, 0, 0);
                // The list picks an item for the typed character, and the field is repainted only
                // if the selection moved. A box with an edit passes the character there instead.
                SendMessage(s->list, WM_CHAR, wParam, lParam);
                if (SendMessage(s->list, LB_GETCURSEL, 0, 0) != before && !s->dropped)
                    InvalidateRect(hwnd, nullptr, kTrue);
                return 0;
            }
            return SendMessage(s->edit, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (Kind(hwnd) == CBS_SIMPLE) return 0;
            if (GetFocus() != hwnd && GetFocus() != s->edit) SetFocus(hwnd);
            // Moving the focus runs the handlers of other windows, which may destroy the box, so
            // the state is fetched anew before use.
            if (!(s = States().Find(hwnd))) return 0;
            POINT p = MousePoint(lParam);
            RECT r;
            GetClientRect(hwnd, &r);
            // With a client width of 100 and a button width of 16, x from 84 on is the button. A
            // drop-down list opens from a press anywhere in its field.
            bool on_button = p.x >= r.right - ButtonWidth();
            if (Kind(hwnd) == CBS_DROPDOWNLIST || on_button) {
                if (s->dropped) {
                    CloseUp(hwnd, *s, true);
                } else {
                    Drop(hwnd, *s);
                    s->button_down = true;
                }
            }
            return 0;
        }
        case WM_COMMAND:
            OnCommand(hwnd, *s, wParam, lParam);
            return 0;
        case WM_MEASUREITEM:
        case WM_DRAWITEM:
        case WM_DELETEITEM:
        case WM_COMPAREITEM:
            return ForwardOwnerDraw(hwnd, message, lParam);
        case CB_RESETCONTENT:
            SendMessage(s->list, LB_RESETCONTENT, 0, 0);
            if (s->edit) SetWindowText(s->edit, "");
            InvalidateRect(hwnd, nullptr, kTrue);
            return CB_OKAY;
        case CB_SETCURSEL: {
            LRESULT r = SendMessage(s->list, LB_SETCURSEL, wParam, 0);
            // Done even when the list answers a negative value, since an index of -1 clears the
            // selection and the edit must then be emptied.
            ShowSelection(hwnd, *s);
            return r;
        }
        case CB_SELECTSTRING: {
            LRESULT r = SendMessage(s->list, LB_SELECTSTRING, wParam, lParam);
            if (r >= 0) ShowSelection(hwnd, *s);
            return r;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                Drop(hwnd, *s);
            else
                CloseUp(hwnd, *s, true);
            return kTrue;
        case CB_GETDROPPEDSTATE:
            return s->dropped ? kTrue : kFalse;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return CB_ERR;
            GetWindowRect(hwnd, r);
            // The rectangle covers field and list whether the list is open or not. With the top at
            // 20, a field of 24 and a list height of 100, the bottom is 144.
            if (Kind(hwnd) != CBS_SIMPLE) r->bottom = DroppedRect(hwnd, *s).bottom;
            return CB_OKAY;
        }
        case CB_LIMITTEXT:
            if (!s->edit) return CB_ERR;
            SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
            return kTrue;
        case CB_GETEDITSEL:
            if (!s->edit) return CB_ERR;
            return SendMessage(s->edit, EM_GETSEL, 0, 0);
        case CB_SETEDITSEL:
            if (!s->edit) return CB_ERR;
            SendMessage(s->edit, EM_SETSEL, 0, lParam);
            return kTrue;
        case CB_SETITEMHEIGHT:
            // The index is a 16-bit value, so 0xFFFF counts as -1, which stands for the selection
            // field; other indexes go to the list.
            if (static_cast<std::int16_t>(wParam) < 0) {
                s->field_height = LOWORD(static_cast<std::uint64_t>(lParam)) + 6;
                // The box is fitted before the parts are laid out. If the field goes from 40 to 20
                // with a list height of 100, Layout with the old height of 40 would take the
                // surplus of 20 as the new list height. FitHeight's own WM_SIZE is ignored, so
                // Layout has to be called here.
                FitHeight(hwnd, *s);
                RECT r;
                GetClientRect(hwnd, &r);
                Layout(hwnd, *s, r.right, r.bottom);
                return CB_OKAY;
            }
            return SendMessage(s->list, LB_SETITEMHEIGHT, wParam, lParam);
        case CB_GETITEMHEIGHT:
            if (static_cast<std::int16_t>(wParam) < 0) return s->field_height - 6;
            return SendMessage(s->list, LB_GETITEMHEIGHT, wParam, 0);
        case CB_SETEXTENDEDUI:
            s->extended_ui = wParam != 0;
            return CB_OKAY;
        case CB_GETEXTENDEDUI:
            return s->extended_ui;
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

WNDPROC ComboBoxWindowProc() {
    return &ComboBoxProc;
}

}  // namespace merok::user
