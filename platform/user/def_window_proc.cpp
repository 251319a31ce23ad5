// The default window procedure.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw_text.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/user/caption.h"
#include "platform/user/control_base.h"
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu_bar.h"
#include "platform/user/messages.h"
#include "platform/user/nonclient.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_store.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

// The 16-bit signed casts keep coordinates left of or above the origin negative: a low word of
// 0xFFFF becomes -1, not 65535.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam))),
                 static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)))};
}

// Opposite edges and opposite corners share a shape, since they resize along the same line. Other
// frame parts, such as the caption, get the arrow.
SystemCursor SizingCursor(LRESULT hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT:
            return SystemCursor::kSizeWE;
        case HTTOP:
        case HTBOTTOM:
            return SystemCursor::kSizeNS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return SystemCursor::kSizeNWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return SystemCursor::kSizeNESW;
        default:
            return SystemCursor::kArrow;
    }
}

LRESULT OnSetCursor(HWND hwnd, Window* w, WPARAM wParam, LPARAM lParam) {
    // A child lets its parent choose first.
    if ((w->style & WS_CHILD) && w->parent) {
        // A nonzero answer from the parent settles the matter. A parent that uses the default
        // handling asks its own parent in the same way, so the question climbs the chain of child
        // windows.
        if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return kTrue;
        // The parent's procedure may have destroyed this window, so the pointer is looked up again
        // before it is used.
        if (!(w = Win(hwnd))) return kFalse;
    }
    auto hit = static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam)));
    if (hit == HTCLIENT) {
        // Without a class cursor the shape stays as it is and the answer is false, which leaves
        // the choice open.
        if (w->cls && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return kTrue;
        }
        return kFalse;
    }
    if (hit == HTERROR) return kFalse;
    SetCursor(SystemCursorHandle(SizingCursor(hit)));
    return kTrue;
}

void PaintFrame(HWND hwnd, Window* w) {
    HDC hdc = AcquireDC(hwnd, true, nullptr);
    RECT whole{0, 0, Width(w->rect), Height(w->rect)};
    // The client rectangle is relative to the window's corner, like whole, so subtracting it
    // leaves just the frame strips and the fill does not touch the client area.
    UpdateRegion frame(whole);
    frame.Subtract(w->client);
    for (const RECT& r : frame.Rects()) FillDC(hdc, r, SystemColour(15));  // button face
    // The one-pixel black edges go over the fill, so they have to come after it.
    if (w->style & (WS_BORDER | WS_THICKFRAME)) {
        FillDC(hdc, RECT{0, 0, whole.right, 1}, 0);
        FillDC(hdc, RECT{0, whole.bottom - 1, whole.right, whole.bottom}, 0);
        FillDC(hdc, RECT{0, 0, 1, whole.bottom}, 0);
        FillDC(hdc, RECT{whole.right - 1, 0, whole.right, whole.bottom}, 0);
    }
    // The window's scroll bars lie beside the client area, over the range each keeps.
    for (int which : {SB_VERT, SB_HORZ})
        DrawWindowScrollBar(hdc, hwnd, which, w->scroll[which].pos);
    DrawCaption(hdc, w);
    ReleaseAcquiredDC(hdc);
}

LRESULT OnSysCommand(HWND hwnd, Window* w, WPARAM wParam, LPARAM lParam) {
    // The low four bits carry a hit code or a sizing direction and are masked off for the choice:
    // 0xF012, a move started from the caption, is handled as SC_MOVE (0xF010).
    switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (w->cls && (w->cls->wc.style & CS_NOCLOSE)) return 0;
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_MOVE:
        case SC_SIZE:
            // Takes wParam unmasked, because its low bits tell which edge or corner is being
            // dragged.
            TrackMoveSize(hwnd, wParam);
            return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
            return CallMenuBarHandler(hwnd, WM_SYSCOMMAND, wParam, lParam);
        default:
            return 0;
    }
}

LRESULT OnNcLButtonDown(HWND hwnd, Window* w, WPARAM hit, LPARAM lParam) {
    switch (static_cast<LRESULT>(hit)) {
        case HTCAPTION:
            return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            // Turns the hit code into a direction counted from 1: HTLEFT (10) gives SC_SIZE + 1
            // and HTBOTTOMRIGHT (17) gives SC_SIZE + 8.
            return SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), lParam);
        case HTSYSMENU:
        case HTMENU:
            return SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + hit, lParam);
        case HTMINBUTTON:
        case HTMAXBUTTON:
            // The button acts when the mouse is let go over it.
            if (!TrackCaptionButton(hwnd, static_cast<LRESULT>(hit))) return 0;
            // Other procedures can run while the button is tracked, so the window is looked up
            // again before its style is read.
            if (!(w = Win(hwnd))) return 0;
            if (hit == HTMINBUTTON) return SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return SendMessage(hwnd, WM_SYSCOMMAND,
                               (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
        case HTHSCROLL:
        case HTVSCROLL:
            // The position in lParam is handed on so that tracking starts where the button went
            // down.
            TrackWindowScrollBar(hwnd, static_cast<LRESULT>(hit), PointOf(lParam));
            return 0;
        default:
            (void)w;
            return 0;
    }
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Win(hwnd);
    // A handle without a window answers 0 to any message; the cases below rely on w being valid on
    // entry.
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // A name that is an integer atom is not a pointer to characters, so it must not be
            // copied as text.
            if (cs && cs->lpszName && !IsIntAtom(cs->lpszName)) w->text = cs->lpszName;
            return kTrue;
        }
        case WM_NCCALCSIZE: {
            // A nonzero wParam means lParam points to NCCALCSIZE_PARAMS, whose first rectangle is
            // used; otherwise it points to a single RECT. Either way the window rectangle is
            // replaced in place by the client rectangle.
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                             : reinterpret_cast<RECT*>(lParam);
            if (r) *r = ClientFromWindow(w, *r);
            return 0;
        }
        case WM_NCHITTEST:
            return NonClientHitTest(hwnd, PointOf(lParam));
        case WM_NCPAINT:
            PaintFrame(hwnd, w);
            CallMenuBarHandler(hwnd, WM_NCPAINT, wParam, lParam);
            return 0;
        case WM_NCACTIVATE:
            // The caption shows the change at once.
            w->caption_active = wParam != 0;
            // A window that cannot be seen just has its frame marked as pending instead of being
            // painted now.
            if (IsReallyVisible(w))
                SendMessage(hwnd, WM_NCPAINT, 1, 0);
            else
                w->frame_pending = true;
            return kTrue;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Nothing is drawn, but the pair is still needed: it marks the update area as painted,
            // without which WM_PAINT would keep coming.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            // The 0 tells the sender that the background has not been erased.
            if (!w->cls || !w->cls->wc.hbrBackground) return 0;
            RECT client{0, 0, Width(w->client), Height(w->client)};
            FillWithClassBrush(HDC{static_cast<std::uint32_t>(wParam)}, client,
                               w->cls->wc.hbrBackground);
            return 1;
        }
        case WM_CTLCOLOR: {
            // Controls draw in the window colours; scroll bars get their own brush.
            auto hdc = HDC{static_cast<std::uint32_t>(wParam)};
            // The high word is the control kind that ControlColour packs beside the window's
            // image.
            bool scroll_bar = HIWORD(static_cast<std::uint64_t>(lParam)) == CTLCOLOR_SCROLLBAR;
            gdi::SetTextColor(hdc, SystemColour(8));  // window text
            gdi::SetBkColor(hdc, scroll_bar ? RGB(255, 255, 255) : SystemColour(5));
            // For ordinary controls the brush is the same system colour as the text background set
            // above, so text blends into the filled area.
            return static_cast<LRESULT>(SystemColourBrush(scroll_bar ? 0 : 5).value);
        }
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is
            // compared; a plain bit test would also match windows with just a border.
            if ((w->style & WS_CAPTION) == WS_CAPTION) w->frame_pending = true;
            return kTrue;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            // The check for zero must come before the subtraction below, as a wParam of 0 leaves
            // no room even for the terminator.
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminator: with a size of 5, a text of 10 characters is cut to 4
            // and the answer is 4.
            std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(wParam - 1));
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            return OnSysCommand(hwnd, w, wParam, lParam);
        case WM_NCLBUTTONDOWN:
            return OnNcLButtonDown(hwnd, w, wParam, lParam);
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
                return SendMessage(hwnd, WM_SYSCOMMAND,
                                   (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            if (wParam == HTSYSMENU) return SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
            // A second quick press on a scroll bar scrolls again.
            if (wParam == HTVSCROLL || wParam == HTHSCROLL)
                return OnNcLButtonDown(hwnd, w, wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            return OnSetCursor(hwnd, w, wParam, lParam);
        case WM_MOUSEACTIVATE:
            if ((w->style & WS_CHILD) && w->parent) {
                // A nonzero answer from the parent is final; otherwise the window is activated.
                if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            // A minimized window is left without the focus, as is one that is being deactivated.
            if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
            return 0;
        case WM_WINDOWPOSCHANGING: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            // Size limits apply to windows with a sizing frame and to those that are neither
            // pop-ups nor children, but not while minimized or maximized, whose sizes may lie
            // outside the tracking range.
            if (wp && !(wp->flags & SWP_NOSIZE) &&
                ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) &&
                !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
                MINMAXINFO info;
                SIZE screen = ScreenSize();
                info.ptMaxSize = POINT{screen.cx, screen.cy};
                info.ptMinTrackSize = POINT{Frame().cx_min_track, Frame().cy_min_track};
                info.ptMaxTrackSize = POINT{screen.cx + 8, screen.cy + 8};
                // The program can change the limits filled in above before they are applied.
                SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
                // If the program sets a maximum below the minimum, the minimum wins: with 100 and
                // 50 the upper bound becomes 100, which keeps the range valid for clamp.
                wp->cx = std::clamp(wp->cx, info.ptMinTrackSize.x,
                                    std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
                wp->cy = std::clamp(wp->cy, info.ptMinTrackSize.y,
                                    std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!wp) return 0;
            // The position sent is that of the client area, not of the frame: a window at 10 with
            // a client offset of 4 reports 14.
            if (!(wp->flags & SWP_NOMOVE))
                SendMessage(hwnd, WM_MOVE, 0,
                            MAKELONG(static_cast<WORD>(w->rect.left + w->client.left),
                                     static_cast<WORD>(w->rect.top + w->client.top)));
            // The WM_MOVE handler may have destroyed the window, so w is fetched again.
            if (!(w = Win(hwnd))) return 0;
            // A frame change can alter the client area even when the outer size stays, so it sends
            // WM_SIZE as well.
            if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
                WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                              : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                         : SIZE_RESTORED;
                // Set before the send, because the WM_SIZE handler may destroy the window and
                // leave w dangling.
                w->size_sent = true;
                SendMessage(hwnd, WM_SIZE, kind,
                            MAKELONG(static_cast<WORD>(Width(w->client)),
                                     static_cast<WORD>(Height(w->client))));
            }
            return 0;
        }
        case WM_SETREDRAW:
            // Drawing is switched through the visible style itself. Nothing is invalidated here,
            // so whoever turns drawing on again has to ask for a repaint.
            if (wParam)
                w->style |= WS_VISIBLE;
            else
                w->style &= ~WS_VISIBLE;
            return 0;
        case WM_CANCELMODE:
            // A capture held by another window is left alone.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 is the Close command of the top-level window the key reached, whichever
            // of its children has the focus.
            if (wParam == VK_F4 && (lParam & kKeyAltDown)) {
                // The command is posted, so closing starts after this key message has been
                // handled. With CS_NOCLOSE nothing is posted, yet the key still counts as handled
                // and does not reach the menu.
                HWND top = TopLevelOf(hwnd);
                Window* t = Win(top);
                if (t && !(t->cls && (t->cls->wc.style & CS_NOCLOSE)))
                    PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
                return 0;
            }
            return CallMenuBarHandler(hwnd, message, wParam, lParam);
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            return CallMenuBarHandler(hwnd, message, wParam, lParam);
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            // Agrees to the end of the session and to being restored from an icon; a window that
            // objects must handle these messages itself.
            return kTrue;
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
            // Tells the list box to carry out its own action for the key.
            return -1;
        default:
            return 0;
    }
}

}  // namespace merok::user
