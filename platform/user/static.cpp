// The STATIC class: text (left, centred, right, simple, without prefixes), icons, frames and
// filled rectangles. An icon static's text names the icon among its instance's resources; the
// control takes the icon's size.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/control_base.h"
#include "platform/user/control_procs.h"
#include "platform/user/dispatch.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

// Both are handles stored as the messages give them; the procedure deletes neither, not even when
// the window goes.
struct StaticState {
    gdi::HFONT font;
    HICON icon;
};

ControlStates<StaticState>& States() {
    static ControlStates<StaticState> states;
    return states;
}

// The colour of a rectangle or frame kind: black the frame colour, grey the desktop's, white
// the window's.
int KindColour(DWORD kind) {
    switch (kind) {
        case SS_BLACKRECT:
        case SS_BLACKFRAME:
            return COLOR_WINDOWFRAME;
        case SS_GRAYRECT:
        case SS_GRAYFRAME:
            return COLOR_BACKGROUND;
        // Paint asks only for rectangle and frame kinds, so what is left here is the white pair.
        default:
            return COLOR_WINDOW;
    }
}

void Paint(HWND hwnd, gdi::HDC hdc, const StaticState& s) {
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = StyleOf(hwnd);
    DWORD kind = style & SS_TYPEMASK;
    // Relies on the order of the SS_* values: the three rectangles come first, then the three
    // frames. That is also why one comparison with SS_WHITERECT tells filling from framing.
    if (kind >= SS_BLACKRECT && kind <= SS_WHITEFRAME) {
        gdi::HBRUSH brush = gdi::CreateSolidBrush(GetSysColor(KindColour(kind)));
        if (kind <= SS_WHITERECT)
            gdi::FillRect(hdc, r, brush);
        else
            gdi::FrameRect(hdc, r, brush);
        gdi::DeleteObject(brush);
        return;
    }
    gdi::HBRUSH background = ControlColour(hwnd, hdc, CTLCOLOR_STATIC);
    if (kind == SS_ICON) {
        // Filled even without an icon, since WM_ERASEBKGND erases nothing and an earlier icon
        // would stay visible.
        gdi::FillRect(hdc, r, background);
        if (s.icon) DrawIcon(hdc, 0, 0, s.icon);
        return;
    }
    UINT format = gdi::DT_EXPANDTABS;
    switch (kind) {
        case SS_CENTER:
            format |= gdi::DT_CENTER | gdi::DT_WORDBREAK;
            break;
        case SS_RIGHT:
            format |= gdi::DT_RIGHT | gdi::DT_WORDBREAK;
            break;
        case SS_SIMPLE:
            // Replaces the flags instead of adding to them: one line, no tab expansion and no
            // clipping.
            format = gdi::DT_SINGLELINE | gdi::DT_NOCLIP;
            break;
        case SS_LEFTNOWORDWRAP:
            // Keeps tab expansion but does not wrap, unlike the default case.
            break;
        default:
            format |= gdi::DT_WORDBREAK;
            break;
    }
    if (style & SS_NOPREFIX) format |= gdi::DT_NOPREFIX;
    // The other text kinds cover what was there before; SS_SIMPLE draws its text without filling
    // the rectangle.
    if (kind != SS_SIMPLE) gdi::FillRect(hdc, r, background);
    gdi::HGDIOBJ old = gdi::SelectObject(hdc, ControlFont(s.font));
    DrawControlText(hdc, WindowTextOf(hwnd), r, format, IsWindowEnabled(hwnd));
    gdi::SelectObject(hdc, old);
}

bool IsIconStatic(HWND hwnd) {
    return (StyleOf(hwnd) & SS_TYPEMASK) == SS_ICON;
}

// An icon static is as large as its icon.
void FitIcon(HWND hwnd, HICON icon) {
    const IconImage* image = GetIconImage(icon);
    // No image behind the handle: the control keeps its size.
    if (!image) return;
    // Only the size changes: the flags make the call ignore the zero position and the empty HWND.
    SetWindowPos(hwnd, HWND{}, 0, 0, image->width, image->height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) States().Make(hwnd);
    auto s = States().Find(hwnd);
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_NCDESTROY:
            States().Drop(hwnd);
            break;
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // The text is the icon's resource name, so without one there is nothing to load. The
            // window is still created, and STM_SETICON can supply an icon later.
            if (!IsIconStatic(hwnd) || !cs || !cs->lpszName || !*cs->lpszName) break;
            s->icon = LoadIcon(cs->hInstance, ResourceName(cs->lpszName));
            FitIcon(hwnd, s->icon);
            break;
        }
        case WM_GETDLGCODE:
            // Tells a dialog that this control takes no keyboard input.
            return DLGC_STATIC;
        case WM_ERASEBKGND:
            // Paint fills the background itself.
            return 1;
        case WM_PAINT:
            return PaintControl(hwnd, [&](gdi::HDC hdc) { Paint(hwnd, hdc, *s); });
        case WM_SETFONT:
            s->font = FontOfMessage(wParam);
            // For WM_SETFONT lParam says whether to redraw now.
            if (lParam) InvalidateRect(hwnd, nullptr, kTrue);
            return 0;
        case WM_GETFONT:
            return static_cast<LRESULT>(s->font.value);
        case WM_SETTEXT:
        case WM_ENABLE:
            // The default procedure has to store the new text or state first, because Paint reads
            // both back from the window.
            return DefaultThenRepaint(hwnd, message, wParam, lParam);
        case STM_SETICON: {
            // Answered to the sender, who can then put the old icon back or destroy it.
            HICON old = s->icon;
            s->icon = HICON{static_cast<std::uint32_t>(wParam)};
            // Other kinds store the handle too, but keep their size.
            if (IsIconStatic(hwnd)) FitIcon(hwnd, s->icon);
            // Needed even after FitIcon, as an icon of the same size leaves the window's size
            // unchanged.
            InvalidateRect(hwnd, nullptr, kTrue);
            return static_cast<LRESULT>(old.value);
        }
        case STM_GETICON:
            return static_cast<LRESULT>(s->icon.value);
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

WNDPROC StaticWindowProc() {
    return &StaticProc;
}

}  // namespace merok::user
