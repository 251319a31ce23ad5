// The non-client area: frame sizes by style, WM_NCCALCSIZE and hit-testing.
#include "platform/user/nonclient.h"

#include "platform/user/frame_metrics.h"
#include "platform/user/messages.h"
#include "platform/user/system_metrics.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"

namespace merok::user {

// Works out how much room a window's frame, caption, menu bar and scroll bars take, and names the
// part under a screen point. Frame refills one record per thread at each call, so the reference it
// returns shows new values after the next call. FrameInsets turns styles into four margins;
// ClientFromWindow takes them off a window rectangle and AdjustWindowRectEx adds them to a client
// one. NonClientHitTest repeats the same sums part by part, so a change to the insets must be made
// there too.
const FrameMetrics& Frame() {
    // Read anew from the system metrics, which a change of the border width moves.
    thread_local FrameMetrics m;
    m.cx_border = GetSystemMetrics(SM_CXBORDER);
    m.cy_border = GetSystemMetrics(SM_CYBORDER);
    m.cx_dlgframe = GetSystemMetrics(SM_CXDLGFRAME);
    m.cy_dlgframe = GetSystemMetrics(SM_CYDLGFRAME);
    m.cx_frame = GetSystemMetrics(SM_CXFRAME);
    m.cy_frame = GetSystemMetrics(SM_CYFRAME);
    m.cy_caption = GetSystemMetrics(SM_CYCAPTION);
    m.cx_size = GetSystemMetrics(SM_CXSIZE);
    m.cy_size = GetSystemMetrics(SM_CYSIZE);
    m.cy_menu = GetSystemMetrics(SM_CYMENU);
    m.cx_vscroll = GetSystemMetrics(SM_CXVSCROLL);
    m.cy_hscroll = GetSystemMetrics(SM_CYHSCROLL);
    m.cx_icon = GetSystemMetrics(SM_CXICON);
    m.cy_icon = GetSystemMetrics(SM_CYICON);
    m.cx_min_track = GetSystemMetrics(SM_CXMINTRACK);
    m.cy_min_track = GetSystemMetrics(SM_CYMINTRACK);
    m.cx_double_click = GetSystemMetrics(SM_CXDOUBLECLK);
    m.cy_double_click = GetSystemMetrics(SM_CYDOUBLECLK);
    return m;
}

namespace {

bool HasThickFrame(DWORD style) {
    return style & WS_THICKFRAME;
}
bool HasDialogFrame(DWORD style, DWORD ex_style) {
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the second test holds for WS_DLGFRAME
    // without WS_BORDER; a full caption does not pass it.
    return (ex_style & WS_EX_DLGMODALFRAME) || ((style & WS_CAPTION) == WS_DLGFRAME);
}
bool HasThinBorder(DWORD style) {
    return style & WS_BORDER;
}

}  // namespace

RECT FrameInsets(DWORD style, DWORD ex_style, bool has_menu) {
    const FrameMetrics& m = Frame();
    RECT f;
    if (HasThickFrame(style)) {
        f = RECT{m.cx_frame, m.cy_frame, m.cx_frame, m.cy_frame};
    } else if (HasDialogFrame(style, ex_style)) {
        f = RECT{m.cx_dlgframe, m.cy_dlgframe, m.cx_dlgframe, m.cy_dlgframe};
    } else if (HasThinBorder(style)) {
        f = RECT{m.cx_border, m.cy_border, m.cx_border, m.cy_border};
    }
    // The caption shares one border's height with the frame. With a frame of 4, caption 20, border
    // 1 and menu 18, the top is 4 + 19 = 23, and 42 with the menu.
    if ((style & WS_CAPTION) == WS_CAPTION) f.top += m.cy_caption - m.cy_border;
    if (has_menu) f.top += m.cy_menu + m.cy_border;
    if (style & WS_VSCROLL) f.right += m.cx_vscroll;
    if (style & WS_HSCROLL) f.bottom += m.cy_hscroll;
    return f;
}

bool HasMenuBar(const Window* w) {
    // A child window keeps a control id here, not a menu handle, so children are ruled out before
    // the lookup.
    return !(w->style & WS_CHILD) && !(w->style & WS_MINIMIZE) &&
           LookupHandle(w->id, HandleKind::kMenu) != nullptr;
}

RECT ClientFromWindow(const Window* w, const RECT& window_rect) {
    if (w->style & WS_MINIMIZE)
        return RECT{window_rect.left, window_rect.top, window_rect.left, window_rect.top};
    RECT f = FrameInsets(w->style, w->ex_style, HasMenuBar(w));
    RECT c{window_rect.left + f.left, window_rect.top + f.top, window_rect.right - f.right,
           window_rect.bottom - f.bottom};
    // In a window smaller than its frame the client area becomes empty rather than inverted: width
    // 10 with insets of 4 and 8 gives left 4 and right 2, which is raised to 4.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
    if (!rect) return;
    // Scroll bars are not added: they lie inside the rectangle the caller asks for.
    RECT f = FrameInsets(style & ~(WS_VSCROLL | WS_HSCROLL), ex_style, menu);
    rect->left -= f.left;
    rect->top -= f.top;
    rect->right += f.right;
    rect->bottom += f.bottom;
}

void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    AdjustWindowRectEx(rect, style, menu, 0);
}

LRESULT NonClientHitTest(HWND hwnd, POINT screen) {
    Window* w = Win(hwnd);
    if (!w) return HTERROR;
    POINT origin = WindowOrigin(w);
    POINT p{screen.x - origin.x, screen.y - origin.y};
    RECT whole{0, 0, Width(w->rect), Height(w->rect)};
    if (!Contains(whole, p)) return HTNOWHERE;
    if (w->style & WS_MINIMIZE) return HTCAPTION;
    // The client rectangle counts from the window's top left corner, as p does; past this test
    // only non-client parts remain.
    if (Contains(w->client, p)) return HTCLIENT;

    const FrameMetrics& m = Frame();
    int cx = Width(whole), cy = Height(whole);
    if (HasThickFrame(w->style)) {
        bool left = p.x < m.cx_frame, right = p.x >= cx - m.cx_frame;
        bool top = p.y < m.cy_frame, bottom = p.y >= cy - m.cy_frame;
        // The corners reach along the edges as far as a caption button is wide.
        bool near_left = p.x < m.cx_size, near_right = p.x >= cx - m.cx_size;
        bool near_top = p.y < m.cy_size, near_bottom = p.y >= cy - m.cy_size;
        // Corners come before the edges, as their points satisfy both. In a large window with a
        // frame of 4 and cx_size 20, (10, 2) is the top left corner and (30, 2) the top edge.
        if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
        if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
        if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
        if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // Scroll bars and menu are left out because they get their own tests below; the top, which
    // would include the caption, is worked out apart.
    RECT f = FrameInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style, false);
    RECT inner{f.left, 0, cx - f.right, cy - f.bottom};
    int caption_top = HasThickFrame(w->style)                 ? m.cy_frame
                      : HasDialogFrame(w->style, w->ex_style) ? m.cy_dlgframe
                      : HasThinBorder(w->style)               ? m.cy_border
                                                              : 0;
    if (p.x < inner.left || p.x >= inner.right || p.y < caption_top || p.y >= inner.bottom)
        return HTBORDER;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int caption_bottom = caption_top + m.cy_caption - m.cy_border;
        if (p.y < caption_bottom) {
            if ((w->style & WS_SYSMENU) && p.x < inner.left + m.cx_size) return HTSYSMENU;
            int right = inner.right;
            // Buttons are laid out from the right, cx_size each: with inner.right 196 and cx_size
            // 20, maximize takes 176 to 195 and minimize 156 to 175, or 176 to 195 without a
            // maximize box.
            if (w->style & WS_MAXIMIZEBOX) {
                if (p.x >= right - m.cx_size) return HTMAXBUTTON;
                right -= m.cx_size;
            }
            if ((w->style & WS_MINIMIZEBOX) && p.x >= right - m.cx_size) return HTMINBUTTON;
            return HTCAPTION;
        }
    }
    // The bar is the strip right above the client area, as high as FrameInsets made it: client.top
    // 42, menu 18 and border 1 give rows 23 to 41.
    if (HasMenuBar(w) && p.y < w->client.top && p.y >= w->client.top - m.cy_menu - m.cy_border)
        return HTMENU;
    if ((w->style & WS_VSCROLL) && p.x >= w->client.right && p.y >= w->client.top &&
        p.y < w->client.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && p.y >= w->client.bottom && p.x >= w->client.left &&
        p.x < w->client.right)
        return HTHSCROLL;
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL) && p.x >= w->client.right &&
        p.y >= w->client.bottom)
        return HTSIZE;
    return HTNOWHERE;
}

}  // namespace merok::user
