// The BUTTON class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons; their check and push states, clicks by mouse and space bar, and their looks.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

// Holds what the window's text and style do not. While the mouse is dragged off a held button,
// tracking stays true and pushed is false.
struct ButtonState {
    WORD check = BST_UNCHECKED;
    bool pushed = false;
    bool focus = false;
    bool tracking = false;  // the mouse button went down on it
    bool space_down = false;
    gdi::HFONT font;
};

// A window's state is made at WM_NCCREATE and dropped at WM_NCDESTROY; Find gives nothing outside
// that span.
ControlStates<ButtonState>& States() {
    static ControlStates<ButtonState> states;
    return states;
}

// Read from the style at each use, because BM_SETSTYLE can change the kind of a living button.
DWORD Kind(HWND hwnd) {
    return StyleOf(hwnd) & BS_TYPEMASK;
}

bool IsCheckKind(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// LineTo leaves out the end point, so callers pass a coordinate one past the last pixel. The old
// pen goes back before the delete, since a selected pen must not be deleted.
void Line(gdi::HDC hdc, int x0, int y0, int x1, int y1, COLORREF colour) {
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, colour);
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, pen);
    gdi::MoveToEx(hdc, x0, y0, nullptr);
    gdi::LineTo(hdc, x1, y1);
    gdi::SelectObject(hdc, old);
    gdi::DeleteObject(pen);
}

void Fill(gdi::HDC hdc, RECT r, COLORREF colour) {
    gdi::HBRUSH brush = gdi::CreateSolidBrush(colour);
    gdi::FillRect(hdc, r, brush);
    gdi::DeleteObject(brush);
}

// A push button: a black frame with cut corners (two pixels wide for the default button), a
// raised face, or a sunken one while pushed; the text centred, the focus frame around it.
void PaintPush(HWND hwnd, gdi::HDC hdc, const ButtonState& s, RECT r, bool is_default) {
    const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    Fill(hdc, r, GetSysColor(COLOR_BTNFACE));
    int w = r.right, h = r.bottom;
    // Each side stops short of the corners, which keep the face colour. With a width of 50 the top
    // line covers x 1 to 48.
    Line(hdc, 1, 0, w - 1, 0, black);
    Line(hdc, 1, h - 1, w - 1, h - 1, black);
    Line(hdc, 0, 1, 0, h - 1, black);
    Line(hdc, w - 1, 1, w - 1, h - 1, black);
    int inset = 1;
    // The default button gets a second frame just inside the first, and the face moves in by one
    // more pixel.
    if (is_default) {
        gdi::HBRUSH frame = gdi::CreateSolidBrush(black);
        gdi::FrameRect(hdc, RECT{1, 1, w - 1, h - 1}, frame);
        gdi::DeleteObject(frame);
        inset = 2;
    }
    RECT face{inset, inset, w - inset, h - inset};
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (s.pushed) {
        Line(hdc, face.left, face.top, face.right, face.top, shadow);
        Line(hdc, face.left, face.top, face.left, face.bottom, shadow);
    } else {
        // Each pass draws one ring of the bevel. The light lines get shorter with i so that light
        // and shadow meet on a diagonal: on a face 10 wide, the first row is light for 9 pixels
        // and the second for 8.
        for (int i = 0; i < 2; ++i) {
            Line(hdc, face.left, face.top + i, face.right - 1 - i, face.top + i, light);
            Line(hdc, face.left + i, face.top, face.left + i, face.bottom - 1 - i, light);
            Line(hdc, face.left + i, face.bottom - 1 - i, face.right, face.bottom - 1 - i, shadow);
            Line(hdc, face.right - 1 - i, face.top + i, face.right - 1 - i, face.bottom, shadow);
        }
    }
    gdi::SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    std::string text = WindowTextOf(hwnd);
    RECT text_rect = face;
    // The text moves with the pressed face. The focus frame is worked out from the same rectangle
    // and moves too.
    if (s.pushed) text_rect = Offset(text_rect, 1, 1);
    DrawControlText(hdc, text, text_rect, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE,
                    IsWindowEnabled(hwnd));
    if (s.focus && !text.empty()) {
        // DT_CALCRECT only measures. The rectangle starts at 0, so its right and bottom are the
        // text's width and height.
        RECT calc{0, 0, 0, 0};
        gdi::DrawText(hdc, text, &calc, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
        // With a text rectangle from 2 to 78 and a text 30 wide, cx is 25 and the focus frame runs
        // from 24 to 56.
        int cx = (text_rect.left + text_rect.right - calc.right) / 2;
        int cy = (text_rect.top + text_rect.bottom - calc.bottom) / 2;
        gdi::DrawFocusRect(hdc, RECT{cx - 1, cy - 1, cx + calc.right + 1, cy + calc.bottom + 1});
    }
}

constexpr int kBoxSize = 13;

// A check box or radio button: the box (a square with a cross, or a circle with a dot) and
// the text beside it, on the left with BS_LEFTTEXT.
void PaintCheck(HWND hwnd, gdi::HDC hdc, const ButtonState& s, RECT r, DWORD style,
                gdi::HBRUSH background) {
    // WM_ERASEBKGND paints nothing for this class, so the whole area is filled here before the box
    // and text are drawn.
    gdi::FillRect(hdc, r, background);
    DWORD kind = style & BS_TYPEMASK;
    bool left_text = style & BS_LEFTTEXT;
    // The box is centred in height: a control 20 high puts it at 3.
    int top = (r.bottom - kBoxSize) / 2;
    int left = left_text ? r.right - kBoxSize : 0;
    RECT box{left, top, left + kBoxSize, top + kBoxSize};
    const COLORREF black = GetSysColor(COLOR_WINDOWFRAME);
    if (IsRadio(kind)) {
        gdi::HBRUSH fill = gdi::CreateSolidBrush(s.pushed ? GetSysColor(COLOR_BTNFACE)
                                                          : GetSysColor(COLOR_WINDOW));
        gdi::HGDIOBJ old_brush = gdi::SelectObject(hdc, fill);
        gdi::HGDIOBJ old_pen = gdi::SelectObject(hdc, gdi::GetStockObject(gdi::BLACK_PEN));
        gdi::Ellipse(hdc, box.left, box.top, box.right - 1, box.bottom - 1);
        if (s.check) {
            gdi::SelectObject(hdc, gdi::GetStockObject(gdi::BLACK_BRUSH));
            gdi::Ellipse(hdc, box.left + 3, box.top + 3, box.right - 4, box.bottom - 4);
        }
        // The old pen and brush are selected again before the fill brush is deleted.
        gdi::SelectObject(hdc, old_pen);
        gdi::SelectObject(hdc, old_brush);
        gdi::DeleteObject(fill);
    } else {
        // The indeterminate state shows as a filled box without a cross, and a pressed box has the
        // same fill.
        Fill(hdc, box,
             s.check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNFACE)
             : s.pushed                   ? GetSysColor(COLOR_BTNFACE)
                                          : GetSysColor(COLOR_WINDOW));
        gdi::HBRUSH frame = gdi::CreateSolidBrush(black);
        gdi::FrameRect(hdc, box, frame);
        gdi::DeleteObject(frame);
        // The two diagonals stay inside the frame, because the end point of each line is not
        // drawn.
        if (s.check == BST_CHECKED) {
            Line(hdc, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, black);
            Line(hdc, box.right - 2, box.top + 1, box.left, box.bottom - 1, black);
        }
    }
    std::string text = WindowTextOf(hwnd);
    // Four pixels separate box and text: a box on the left ends at 13 and its text starts at 17.
    RECT text_rect =
        left_text ? RECT{0, 0, box.left - 4, r.bottom} : RECT{box.right + 4, 0, r.right, r.bottom};
    gdi::SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    DrawControlText(hdc, text, text_rect, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE,
                    IsWindowEnabled(hwnd));
    if (s.focus && !text.empty()) {
        RECT calc{0, 0, 0, 0};
        gdi::DrawText(hdc, text, &calc, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
        int cy = (r.bottom - calc.bottom) / 2;
        gdi::DrawFocusRect(hdc, RECT{text_rect.left - 1, cy - 1, text_rect.left + calc.right + 1,
                                     cy + calc.bottom + 1});
    }
}

// A group box: a frame with the text in a gap at its top left.
void PaintGroup(HWND hwnd, gdi::HDC hdc, RECT r, gdi::HBRUSH background) {
    std::string text = WindowTextOf(hwnd);
    RECT probe{0, 0, 0, 0};
    // A fixed letter is measured, so the line height is known even when the box has no text.
    int line_h = gdi::DrawText(hdc, "X", &probe, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
    // The top edge runs through the middle of the text line: at a line height of 16 it lies at y
    // 8.
    int top = line_h / 2;
    gdi::HBRUSH frame = gdi::CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    gdi::FrameRect(hdc, RECT{0, top, r.right, r.bottom}, frame);
    gdi::DeleteObject(frame);
    if (text.empty()) return;
    RECT calc{0, 0, 0, 0};
    gdi::DrawText(hdc, text, &calc, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
    // The gap leaves two pixels on both sides of the text. A text 40 wide gives a gap from 8 to 52
    // with the text from 10 to 50. The inside of the frame is not filled, so what is drawn there
    // stays.
    RECT gap{8, 0, 8 + calc.right + 4, line_h};
    gdi::FillRect(hdc, gap, background);
    gdi::SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    DrawControlText(hdc, text, RECT{10, 0, gap.right, line_h}, gdi::DT_LEFT | gdi::DT_SINGLELINE,
                    IsWindowEnabled(hwnd));
}

// Leaves the drawing to the parent. The structure is on the stack and is valid only until
// SendMessage returns, so the parent must not keep its address.
void DrawOwner(HWND hwnd, gdi::HDC hdc, const ButtonState& s, UINT action) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    GetClientRect(hwnd, &dis.rcItem);
    SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void Paint(HWND hwnd, gdi::HDC hdc, const ButtonState& s, UINT owner_action) {
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = StyleOf(hwnd);
    DWORD kind = style & BS_TYPEMASK;
    // Owner-drawn buttons leave before the font and background are set up, so the parent gets the
    // device context without them.
    if (kind == BS_OWNERDRAW) return DrawOwner(hwnd, hdc, s, owner_action);
    gdi::HGDIOBJ old_font = gdi::SelectObject(hdc, ControlFont(s.font));
    gdi::HBRUSH background = ControlColour(hwnd, hdc, CTLCOLOR_BTN);
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON)
        PaintPush(hwnd, hdc, s, r, kind == BS_DEFPUSHBUTTON);
    else if (kind == BS_GROUPBOX)
        PaintGroup(hwnd, hdc, r, background);
    else
        PaintCheck(hwnd, hdc, s, r, style, background);
    gdi::SelectObject(hdc, old_font);
}

// Draws at once and does not wait for WM_PAINT, so a press shows immediately. The action tells an
// owner what changed. A hidden window is skipped, as its state is already stored and shows at the
// next paint.
void Redraw(HWND hwnd, UINT owner_action) {
    auto s = States().Find(hwnd);
    if (!s || !IsWindowVisible(hwnd)) return;
    gdi::HDC hdc = GetDC(hwnd);
    Paint(hwnd, hdc, *s, owner_action);
    ReleaseDC(hwnd, hdc);
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
    // Mouse moves send the same state again and again; this stops repeated notices and drawing.
    if (s.pushed == pushed) return;
    s.pushed = pushed;
    if (Kind(hwnd) == BS_USERBUTTON) NotifyParent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
    Redraw(hwnd, ODA_SELECT);
}

void SetCheck(HWND hwnd, ButtonState& s, WORD check) {
    DWORD kind = Kind(hwnd);
    if (!IsCheckKind(kind)) return;
    // Kinds with two states have no third one: a 2 sent to a BS_CHECKBOX is stored as 1.
    if (kind != BS_3STATE && kind != BS_AUTO3STATE && check > BST_CHECKED) check = BST_CHECKED;
    if (s.check == check) return;
    s.check = check;
    Redraw(hwnd, ODA_SELECT);
}

// What a click does before BN_CLICKED: auto check boxes step their state, an auto radio
// button is checked and the others of its group unchecked. Clicks and keys change the check
// and the pushed state through BM_SETCHECK and BM_SETSTATE, so a subclassing procedure sees
// them.
void Clicked(HWND hwnd) {
    auto s = States().Find(hwnd);
    if (!s) return;
    DWORD kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        SendMessage(hwnd, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (kind == BS_AUTO3STATE) {
        // Steps 0, 1, 2 and back to 0.
        SendMessage(hwnd, BM_SETCHECK, static_cast<WORD>((s->check + 1) % 3), 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        HWND parent = GetParent(hwnd);
        // The search wraps around within the group, so the loop ends when it comes back to hwnd or
        // finds nothing. Radio buttons of other kinds are left as they are.
        for (HWND other = GetNextDlgGroupItem(parent, hwnd, kFalse); other && other != hwnd;
             other = GetNextDlgGroupItem(parent, other, kFalse)) {
            if (Kind(other) == BS_AUTORADIOBUTTON) SendMessage(other, BM_SETCHECK, 0, 0);
        }
    }
    // Sent last, so a parent that asks for the check state in its handler gets the new one.
    NotifyParent(hwnd, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state must exist before the lookup below. The message itself then goes on to the default
    // procedure.
    if (message == WM_NCCREATE) States().Make(hwnd);
    auto s = States().Find(hwnd);
    // Messages that arrive before the state is made or after it is dropped get default handling
    // only.
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_NCDESTROY:
            States().Drop(hwnd);
            break;
        // Tells the dialog code how to treat the button, such as whether it can take or give up
        // the default frame. A group box answers as static text.
        case WM_GETDLGCODE: {
            DWORD kind = Kind(hwnd);
            if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (kind == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        }
        // Nonzero reports the background as done, so it is not wiped before each paint; the push
        // and check painters fill their own area.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, [&](gdi::HDC hdc) { Paint(hwnd, hdc, *s, ODA_DRAWENTIRE); });
        case WM_SETFONT:
            s->font = FontOfMessage(wParam);
            if (lParam) InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(s->font.value);
        // The painters read the window's text and enabled state, so a change of either needs a new
        // drawing.
        case WM_SETTEXT:
        case WM_ENABLE:
            return DefaultThenRepaint(hwnd, message, wParam, lParam);
        case WM_SETFOCUS:
            s->focus = true;
            Redraw(hwnd, ODA_FOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focus = false;
            // Losing the focus drops a press in progress without a click. The flags are cleared
            // first, so a later button or key release finds nothing to finish.
            if (s->tracking || s->space_down) {
                s->tracking = s->space_down = false;
                if (GetCapture() == hwnd) ReleaseCapture();
                SendMessage(hwnd, BM_SETSTATE, false, 0);
            }
            Redraw(hwnd, ODA_FOCUS);
            return 0;
        case WM_LBUTTONDBLCLK: {
            DWORD kind = Kind(hwnd);
            // These kinds report the double click and do not start a press. For the others the
            // second press counts as an ordinary one, so quick clicking loses none.
            if (IsRadio(kind) || kind == BS_OWNERDRAW || kind == BS_USERBUTTON) {
                NotifyParent(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        }
        case WM_LBUTTONDOWN:
            if (Kind(hwnd) == BS_GROUPBOX) return 0;
            // With the capture, moves and the release reach this window even when the pointer has
            // left it.
            SetCapture(hwnd);
            if (GetFocus() != hwnd) SetFocus(hwnd);
            s->tracking = true;
            SendMessage(hwnd, BM_SETSTATE, true, 0);
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) {
                RECT r;
                GetClientRect(hwnd, &r);
                // Dragging off the button raises it and dragging back presses it again; tracking
                // is unchanged.
                SendMessage(hwnd, BM_SETSTATE, Contains(r, MousePoint(lParam)), 0);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!s->tracking) return 0;
            s->tracking = false;
            // Read before BM_SETSTATE clears it. It tells whether the pointer was still over the
            // button, and a release elsewhere makes no click.
            bool was_pushed = s->pushed;
            ReleaseCapture();
            SendMessage(hwnd, BM_SETSTATE, false, 0);
            if (was_pushed) Clicked(hwnd);
            return 0;
        }
        case WM_KEYDOWN:
            // A held key repeats WM_KEYDOWN; space_down lets only the first one through.
            if (wParam == VK_SPACE && !s->space_down && Kind(hwnd) != BS_GROUPBOX) {
                s->space_down = true;
                SendMessage(hwnd, BM_SETSTATE, true, 0);
            }
            return 0;
        case WM_KEYUP:
            // A release counts only when its press came here, not when the focus arrived with the
            // key already held.
            if (wParam == VK_SPACE && s->space_down) {
                s->space_down = false;
                SendMessage(hwnd, BM_SETSTATE, false, 0);
                Clicked(hwnd);
            }
            return 0;
        case BM_GETCHECK:
            return s->check;
        case BM_SETCHECK:
            SetCheck(hwnd, *s, static_cast<WORD>(wParam));
            return 0;
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
        case BM_SETSTATE:
            SetPushed(hwnd, *s, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            DWORD style = StyleOf(hwnd);
            // Only the low 16 bits, which hold the button's own styles, are replaced: 0x50010000
            // with a wParam of 1 becomes 0x50010001.
            style = (style & ~DWORD{0xFFFF}) | (static_cast<DWORD>(wParam) & 0xFFFF);
            SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
            if (lParam) InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

WNDPROC ButtonWindowProc() {
    return &ButtonProc;
}

// Does the work of a click without its looks: the pushed state, the focus and the capture are not
// touched here.
void ClickButton(HWND hwnd) {
    Clicked(hwnd);
}

}  // namespace merok::user
