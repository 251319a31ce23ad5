// EDITWNDPROC3D, LISTWNDPROC3D and COMBOWNDPROC3D: the replaced procedure paints, then a sunken
// border is drawn around the control in its parent.
#include <cstring>

#include "dialog3d/colours.h"
#include "dialog3d/control_classes.h"
#include "dialog3d/frame_paint.h"
#include "platform/user/caret.h"
#include "platform/user/control_styles.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"

using namespace merok::dialog3d;

namespace {

using namespace merok::user;

// Length without the terminator; the buffer in IsComboBox is one longer.
constexpr int kClassNameLength = 64;
enum class BorderKind { kEdit, kList, kCombo };

// GetWindowRect answers in screen coordinates, so both corners are converted to the client
// coordinates of the window that will be drawn in.
RECT RectIn(HWND window, HWND in) {
    RECT r;
    GetWindowRect(window, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(in, &a);
    ScreenToClient(in, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

bool IsComboBox(HWND window) {
    char name[kClassNameLength + 1] = {};
    GetClassName(window, name, sizeof name);
    return std::strcmp(name, kComboBoxClass) == 0;
}

// Draws in an ancestor's device context because the border lies around the control, outside its
// own client area. The control must have painted first. Lists without WS_BORDER, hidden controls
// and controls without a parent get nothing.
void DrawBorder(HWND control, BorderKind kind) {
    if (Lib().win396 || !IsWindowVisible(control)) return;
    const DWORD style = StyleOf(control);
    if (kind == BorderKind::kList && !(style & WS_BORDER)) return;
    HWND parent = GetParent(control);
    if (!parent) return;
    HWND draw_in = parent;
    WORD sides = kAllSides;
    // A side that carries a scroll bar is left out of the sunken border here and gets its own
    // lines further down.
    if (style & WS_HSCROLL) sides &= ~kSideBottom;
    if (style & WS_VSCROLL) sides &= ~kSideRight;
    const int id = GetDlgCtrlID(control);
    // The edit and list inside a combo box are recognised by control id together with the parent's
    // class, since the id alone could belong to an ordinary dialog control. Their border goes into
    // the combo box's parent, one level further up.
    const bool combo_edit = kind == BorderKind::kEdit && id == kComboEditId && IsComboBox(parent);
    const bool combo_list = kind == BorderKind::kList && id == kComboListId && IsComboBox(parent);
    if (combo_edit || combo_list) {
        draw_in = GetParent(parent);
        if (!draw_in) return;
    }
    RECT r = RectIn(control, draw_in);
    HDC hdc = GetDC(draw_in);
    if (!hdc) return;
    // In a simple combo box the edit's bottom edge is drawn separately, shortened by the width of
    // the combo's first child. With the edit from 10 to 110 and a first child 80 wide, the edge's
    // rectangle ends at 110 - 80 = 30.
    if (combo_edit && (StyleOf(parent) & 3) == CBS_SIMPLE) {
        sides &= ~kSideBottom;
        RECT under = r;
        if (HWND first = GetWindow(parent, GW_CHILD)) {
            RECT f;
            GetWindowRect(first, &f);
            under.right -= f.right - f.left;
        }
        SunkenBorder(hdc, under, kSideBottom | kBottomShort);
    }
    // The list of a combo box has no top side, and its remaining sides begin one pixel lower.
    if (combo_list) {
        ++r.top;
        sides &= ~kSideTop;
    }
    SunkenBorder(hdc, r, sides);
    // Such a combo box has a drop button at its right end, as wide as a vertical scroll bar, and
    // only that strip gets the extra frame lines.
    if (kind == BorderKind::kCombo && (style & 3) == CBS_DROPDOWNLIST) {
        int cx = GetSystemMetrics(SM_CXVSCROLL);
        EdgeLines(hdc, RECT{r.right - cx, r.top, r.right, r.bottom}, kFrame, kFrame,
                  kSideRight | kSideBottom);
    } else {
        if (style & WS_VSCROLL) {
            int cx = GetSystemMetrics(SM_CXVSCROLL);
            // The rectangle is one pixel larger on each side, so the highlight falls just outside
            // the control, where the omitted right side of the sunken border would have been. The
            // frame line after it closes the scroll bar's strip at the bottom.
            EdgeLines(hdc, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, kHighlight,
                      kHighlight, kSideRight);
            EdgeLines(hdc, RECT{r.right - cx, r.top, r.right, r.bottom}, kFrame, kFrame,
                      kSideBottom);
        }
        if (style & WS_HSCROLL) {
            int cx = GetSystemMetrics(SM_CXHSCROLL);
            EdgeLines(hdc, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, kHighlight,
                      kHighlight, kSideBottom);
            EdgeLines(hdc, RECT{r.left, r.bottom - cx, r.right, r.bottom}, kFrame, kFrame,
                      kSideRight);
        }
    }
    ReleaseDC(draw_in, hdc);
}

// What a move or resize of the control uncovers of its border, invalidated in the parent.
void InvalidateBorderArea(HWND control, const WINDOWPOS* wp) {
    if (!wp || !IsWindowVisible(control)) return;
    const UINT f = wp->flags;
    // Nothing of the border is uncovered when the control is neither shown, hidden, moved nor
    // resized.
    if (!(f & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && (f & SWP_NOMOVE) && (f & SWP_NOSIZE)) return;
    HWND parent = GetParent(control);
    if (!parent) return;
    RECT r = RectIn(control, parent);
    RECT area{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    if (StyleOf(control) & WS_VSCROLL) ++area.right;
    // For a resize without a move only the part below the new bottom needs repainting. With top
    // 20, old bottom 140 and a new height of 100, the area runs from 121 to 141.
    if ((f & SWP_NOMOVE) && !(f & SWP_NOSIZE)) area.top = r.top + wp->cy + 1;
    InvalidateRect(parent, &area, kFalse);
}

LRESULT BorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WORD class_index,
                   BorderKind kind) {
    // Looked up before the switch because each branch passes the message on to this procedure,
    // directly or through DestroyedSubclass.
    const LONG replaced = ReplacedProc(hwnd, class_index);
    switch (message) {
        case WM_PAINT: {
            LRESULT result = CallWindowProc(replaced, hwnd, message, wParam, lParam);
            // The replaced procedure may have led to the window's destruction, and then there is
            // nothing left to draw around.
            if (!IsWindow(hwnd)) return result;
            if (kind == BorderKind::kList) {
                DrawBorder(hwnd, kind);
            } else if (kind == BorderKind::kEdit || (StyleOf(hwnd) & 3) != CBS_SIMPLE) {
                HideCaret(hwnd);
                DrawBorder(hwnd, kind);
                ShowCaret(hwnd);
            }
            return result;
        }
        case WM_WINDOWPOSCHANGING:
            // This must come before the replaced procedure: while WM_WINDOWPOSCHANGING is handled
            // the window still has its old place, so the rectangle read is that of the old border.
            InvalidateBorderArea(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
            return CallWindowProc(replaced, hwnd, message, wParam, lParam);
        case WM_NCDESTROY:
            return DestroyedSubclass(hwnd, replaced, wParam, lParam);
        default:
            return CallWindowProc(replaced, hwnd, message, wParam, lParam);
    }
}

}  // namespace

LRESULT EDITWNDPROC3D(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return BorderProc(hwnd, message, wParam, lParam, kClassEdit, BorderKind::kEdit);
}

LRESULT LISTWNDPROC3D(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return BorderProc(hwnd, message, wParam, lParam, kClassListBox, BorderKind::kList);
}

LRESULT COMBOWNDPROC3D(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return BorderProc(hwnd, message, wParam, lParam, kClassComboBox, BorderKind::kCombo);
}
