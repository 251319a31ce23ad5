// Window placement: the one path of every move, size, z-order and visibility change, with
// WM_WINDOWPOSCHANGING, WM_NCCALCSIZE and WM_WINDOWPOSCHANGED, and what builds on it.
#include "platform/user/window_pos.h"

#include <algorithm>

#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/frame_metrics.h"
#include "platform/user/hooks.h"
#include "platform/user/messages.h"
#include "platform/user/nonclient.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

// Changes where windows sit, how large they are, how they are stacked and whether they show, and
// answers questions about their rectangles and about points on the screen. ShowWindow turns a
// command into flags, a target rectangle and style bits; SetWindowPosCore then asks the window
// procedure, stores the result in the Window record, marks what must be painted, settles focus and
// activation and reports the outcome. The state they share is that record and the parent's
// children list, which holds the z-order front first. A message or hook can destroy the window, so
// the placing functions look it up again with Win before they use the record further.
bool IsTopmost(HWND hwnd) {
    Window* w = WinAny(hwnd);
    return w && (w->ex_style & WS_EX_TOPMOST);
}

// Where a non-topmost window goes when brought to the front: behind the topmost ones.
std::vector<HWND>::iterator FrontOfBand(std::vector<HWND>& list, bool topmost) {
    // A topmost window may go to the very front. Another goes before the first non-topmost entry,
    // so with [T1, T2, A, B] it lands between T2 and A, and at the end when all entries are
    // topmost.
    if (topmost) return list.begin();
    return std::find_if(list.begin(), list.end(), [](HWND h) { return !IsTopmost(h); });
}

// What the flags leave as it is takes the window's present place and size.
void KeepUnchanged(WINDOWPOS& wp, const Window* w) {
    // SetWindowPosCore runs this both before and after WM_WINDOWPOSCHANGING, so a handler that
    // sets SWP_NOMOVE or SWP_NOSIZE has its coordinates ignored, and one that clears a flag has
    // them used.
    if (wp.flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (wp.flags & SWP_NOSIZE) {
        wp.cx = Width(w->rect);
        wp.cy = Height(w->rect);
    }
}

// Follows the chain of owners, so a dialog owned by a dialog of the owner counts too. The walk
// stops at the first owner that is no longer live.
bool IsOwnedBy(HWND hwnd, HWND owner) {
    for (Window* w = Win(hwnd); w && w->owner; w = Win(w->owner))
        if (w->owner == owner) return true;
    return false;
}

// Windows a top-level window owns stay in front of it, in their order.
void KeepOwnedInFront(std::vector<HWND>& list, HWND owner) {
    // Collects the owned windows in list order, removes them and puts them back as a block
    // directly before the owner. With P1 and P2 owned by O, [O, A, P1, B, P2] becomes [P1, P2, O,
    // A, B].
    std::vector<HWND> owned;
    for (HWND h : list)
        if (IsOwnedBy(h, owner)) owned.push_back(h);
    if (owned.empty()) return;
    // The insertion point is searched only after this removal, since erasing from the vector
    // invalidates iterators into it.
    std::erase_if(list, [owner](HWND h) { return IsOwnedBy(h, owner); });
    list.insert(std::find(list.begin(), list.end(), owner), owned.begin(), owned.end());
}

}  // namespace

// Compares the window with the first entry of its own band, so a normal window right behind the
// topmost ones still counts as front. A window without a live parent has no siblings to be behind
// and answers true.
bool IsFrontOfBand(const Window* w) {
    Window* p = Win(w->parent);
    if (!p) return true;
    auto it = FrontOfBand(p->children, w->ex_style & WS_EX_TOPMOST);
    return it != p->children.end() && *it == w->hwnd;
}

namespace {

// The position a minimised window takes: along the parent's bottom edge.
RECT IconRect(Window* w) {
    const FrameMetrics& m = Frame();
    Window* p = Win(w->parent);
    int bottom = p ? Height(p->client) : ScreenSize().cy;
    // The slot is the number of other minimised siblings, hidden ones included. With a 32-pixel
    // icon and two of them, x is 8 + 2 * 75 = 158; in a client area 480 high, y is 480 - 32 - 8 =
    // 440.
    int slot = 0;
    if (p)
        for (HWND sibling : p->children)
            if (Window* s = Win(sibling); s && s != w && (s->style & WS_MINIMIZE)) ++slot;
    int x = 8 + slot * (m.cx_icon + 43), y = bottom - m.cy_icon - 8;
    return RECT{x, y, x + m.cx_icon, y + m.cy_icon};
}

// The maximised rectangle: the parent's client area with the frame outside it.
RECT MaximisedRect(HWND hwnd, Window* w) {
    Window* p = Win(w->parent);
    SIZE area = p ? SIZE{Width(p->client), Height(p->client)} : ScreenSize();
    // The scroll bar styles are masked out so that only the frame is pushed outside the area. With
    // insets of 4 left, right and bottom and 23 on top, an area of 640 by 480 gives position (-4,
    // -23) and size 648 by 507.
    RECT f = FrameInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style, false);
    MINMAXINFO info;
    info.ptMaxSize = POINT{area.cx + f.left + f.right, area.cy + f.top + f.bottom};
    info.ptMaxPosition = POINT{-f.left, -f.top};
    info.ptMinTrackSize = POINT{Frame().cx_min_track, Frame().cy_min_track};
    info.ptMaxTrackSize = info.ptMaxSize;
    // The window procedure may change the proposed size and position, and the answer is taken as
    // it stands. The two track sizes are offered but not applied here. The procedure may also
    // destroy the window, so w is not touched after this call.
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                info.ptMaxPosition.y + info.ptMaxSize.y};
}

void InvalidateAfterResize(Window* w, const RECT& old_client) {
    // A class with CS_HREDRAW or CS_VREDRAW repaints everything when that dimension changes,
    // because its drawing depends on the size.
    UINT class_style = w->cls ? w->cls->wc.style : 0;
    bool width_changed = Width(old_client) != Width(w->client);
    bool height_changed = Height(old_client) != Height(w->client);
    if ((width_changed && (class_style & CS_HREDRAW)) ||
        (height_changed && (class_style & CS_VREDRAW))) {
        InvalidateWhole(w, true);
        return;
    }
    // Only what the new client area adds is painted, and the frame.
    UpdateRegion added(RECT{0, 0, Width(w->client), Height(w->client)});
    // Both rectangles start at (0, 0), so the difference is the strip gained on the right and at
    // the bottom. Growing from 100 by 80 to 120 by 80 leaves x from 100 to 120; shrinking leaves
    // nothing, and then only the frame is pending.
    added.Subtract(RECT{0, 0, Width(old_client), Height(old_client)});
    w->update.Add(added);
    if (!added.Empty()) w->erase_pending = true;
    w->frame_pending = true;
}

}  // namespace

void LinkInZOrder(Window* w, HWND insert_after) {
    Window* p = Win(w->parent);
    if (!p) p = WinAny(w->parent);
    if (!p) return;
    auto& list = p->children;
    // The window leaves the list before any place is searched, so it can't be listed twice and the
    // search below never finds the window itself.
    std::erase(list, w->hwnd);
    // The two topmost values first change the style bit and then act as HWND_TOP, so the bit must
    // be settled before the band is chosen from it.
    if (insert_after == HWND_TOPMOST) {
        w->ex_style |= WS_EX_TOPMOST;
        insert_after = HWND_TOP;
    } else if (insert_after == HWND_NOTOPMOST) {
        w->ex_style &= ~WS_EX_TOPMOST;
        insert_after = HWND_TOP;
    }
    bool topmost = w->ex_style & WS_EX_TOPMOST;
    if (insert_after == HWND_TOP) {
        list.insert(FrontOfBand(list, topmost), w->hwnd);
        KeepOwnedInFront(list, w->hwnd);
    } else if (insert_after == HWND_BOTTOM) {
        list.push_back(w->hwnd);
    } else {
        // The window goes directly behind insert_after. If that handle isn't among the siblings,
        // the window goes to the front of its band instead.
        auto it = std::find(list.begin(), list.end(), insert_after);
        if (it == list.end())
            list.insert(FrontOfBand(list, topmost), w->hwnd);
        else
            list.insert(it + 1, w->hwnd);
    }
}

void UnlinkFromParent(Window* w) {
    // WinAny also finds a parent whose alive flag is off but whose handle still stands, so the
    // child doesn't stay in its list.
    if (Window* p = WinAny(w->parent)) std::erase(p->children, w->hwnd);
}

BOOL SetWindowPosCore(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    // Keeps the records of windows destroyed during the messages below in memory until this
    // function returns. The desktop, which has no parent, is turned away by the test that follows.
    CallDepth depth;
    Window* w = Win(hwnd);
    if (!w || !w->parent) return kFalse;
    // Positions and sizes hold 16 bits, as they did.
    WINDOWPOS wp{hwnd,          insert_after, ToShortRange(x), ToShortRange(y),
                 ToShortRange(std::max(cx, 0)), ToShortRange(std::max(cy, 0)), flags};
    // A request to show a visible window or hide a hidden one is dropped here, so further down
    // shown and hidden mean a real change and cause no needless repaint or focus move.
    if (w->style & WS_VISIBLE)
        wp.flags &= ~SWP_SHOWWINDOW;
    else
        wp.flags &= ~SWP_HIDEWINDOW;
    // Only top-level windows take activation in this function.
    if (!IsTopLevel(w)) wp.flags |= SWP_NOACTIVATE;
    // A move to the present place, or a size equal to the present one, is turned into its flag, so
    // the handler sees only what would really change.
    if (!(wp.flags & SWP_NOMOVE) && wp.x == w->rect.left && wp.y == w->rect.top)
        wp.flags |= SWP_NOMOVE;
    if (!(wp.flags & SWP_NOSIZE) && wp.cx == Width(w->rect) && wp.cy == Height(w->rect))
        wp.flags |= SWP_NOSIZE;
    KeepUnchanged(wp, w);

    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(w = Win(hwnd))) return kFalse;
    KeepUnchanged(wp, w);

    // The old rectangles are copied only now, because the handler of the message above may itself
    // have moved the window. It may also have written a negative size, so the size is held at zero
    // or more again.
    RECT old_rect = w->rect, old_client = w->client;
    RECT new_rect{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    bool sized = Width(new_rect) != Width(old_rect) || Height(new_rect) != Height(old_rect);
    bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
    // The client area is kept relative to the window, so only a new size or frame asks again.
    if (sized || (wp.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS params;
        params.rgrc[0] = new_rect;
        params.rgrc[1] = old_rect;
        // The client rectangle is stored relative to the window, while the message works in the
        // parent's client coordinates, so it is shifted on the way in and the answer is shifted
        // back. For a window at (100, 50), an answer starting at (104, 73) is stored as (4, 23).
        params.rgrc[2] = Offset(old_client, old_rect.left, old_rect.top);
        params.lppos = &wp;
        SendMessage(hwnd, WM_NCCALCSIZE, kTrue, reinterpret_cast<LPARAM>(&params));
        if (!(w = Win(hwnd))) return kFalse;
        w->client = Offset(params.rgrc[0], -new_rect.left, -new_rect.top);
    }
    // Until here the record still holds the old window rectangle, so a window destroyed by either
    // message leaves with kFalse and nothing half applied. From here on the change stands, and a
    // later loss of the window answers kTrue.
    w->rect = new_rect;
    if (!(wp.flags & SWP_NOZORDER)) LinkInZOrder(w, wp.hwndInsertAfter);
    bool shown = wp.flags & SWP_SHOWWINDOW, hidden = wp.flags & SWP_HIDEWINDOW;
    if (shown) w->style |= WS_VISIBLE;
    if (hidden) w->style &= ~WS_VISIBLE;
    if (sized || (wp.flags & SWP_FRAMECHANGED)) ResizeSurface(w);

    if (!(wp.flags & SWP_NOREDRAW)) {
        if (shown) {
            InvalidateWhole(w, true);
        } else if (hidden) {
            // The parent is exposed at the old rectangle, since that is where the window was last
            // seen even if this call also moved it.
            ExposeInParent(w, old_rect);
        } else if ((w->style & WS_VISIBLE) && (sized || moved || (wp.flags & SWP_FRAMECHANGED))) {
            // A child draws over its parent, so moving or sizing it uncovers the parent at the old
            // place and repaints the child at the new one. A top-level window that only moves
            // needs no painting here.
            if (!IsTopLevel(w) && (moved || sized)) {
                ExposeInParent(w, old_rect);
                InvalidateWhole(w, true);
            } else if (sized) {
                InvalidateAfterResize(w, old_client);
            } else if (wp.flags & SWP_FRAMECHANGED) {
                w->frame_pending = true;
            }
        }
        // A frame due with nothing in the client to paint (a window made smaller, a frame
        // changed alone) would wait for a paint that never comes: it is drawn now.
        if (w->frame_pending && w->update.Empty() && !w->internal_paint && IsReallyVisible(w)) {
            // The rectangle is empty so that no client area is added, and RDW_NOCHILDREN keeps the
            // children out of it. Painting at once runs the window procedure, hence the new
            // lookup.
            RECT none{};
            RedrawWindow(hwnd, &none, HRGN{},
                         RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN);
            if (!(w = Win(hwnd))) return kTrue;
        }
    }

    if (hidden) {
        // Input must not stay in a hidden window, so focus inside it goes to the parent.
        // Activation is passed on separately, and SWP_NOACTIVATE doesn't prevent that.
        if (IsChild(hwnd, GetFocus()) || GetFocus() == hwnd) SetFocus(GetParent(hwnd));
        if (GetActiveWindow() == hwnd) ActivateNextWindow(hwnd);
    } else if (!(wp.flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE)) {
        ActivateWindowCore(hwnd, false);
    }
    if (!(w = Win(hwnd))) return kTrue;

    // Focus and activation handlers may have moved the window again, so the record is filled from
    // its present rectangle before it is reported.
    wp.x = w->rect.left;
    wp.y = w->rect.top;
    wp.cx = Width(w->rect);
    wp.cy = Height(w->rect);
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return kTrue;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    return SetWindowPosCore(hwnd, insert_after, x, y, cx, cy, flags);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    // The empty insert_after equals HWND_TOP, but SWP_NOZORDER keeps it from being used.
    return SetWindowPosCore(hwnd, HWND{}, x, y, cx, cy,
                            SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE isn't set, so a visible top-level window is activated as well as raised. The
    // zeros are ignored because of the two flags.
    return SetWindowPosCore(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int command) {
    CallDepth depth;
    Window* w = Win(hwnd);
    if (!w || !w->parent) return kFalse;
    bool was_visible = w->style & WS_VISIBLE;
    bool child = w->style & WS_CHILD;
    UINT flags = 0;
    RECT target = w->rect;
    bool show = true;
    // The cases below only collect flags, the target and these style bits; the state bits are
    // applied in one place after the switch. The early returns in the cases leave the window's
    // state bits unchanged.
    DWORD state_set = 0, state_clear = 0;

    switch (command) {
        case SW_HIDE:
            if (!was_visible) return kFalse;
            show = false;
            flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
            // Hiding a window that isn't active leaves activation and z-order as they are.
            if (GetActiveWindow() != hwnd) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
            break;
        case SW_SHOWMINNOACTIVE:
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
            if (command != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
            if (!(w->style & WS_MINIMIZE)) {
                // A nonzero answer from the hook refuses the change. The hook may also destroy the
                // window, so it is looked up again.
                if (CallCbtHook(HCBT_MINMAX, hwnd.value, command)) return was_visible;
                if (!(w = Win(hwnd))) return was_visible;
                // Only a restored window saves its rectangle. One that is maximised keeps the
                // earlier value, so minimising it and then restoring it leads back to the place it
                // had before it was maximised.
                if (!(w->style & WS_MAXIMIZE)) w->normal = w->rect;
                // An x below zero means no icon place is remembered yet, and a free slot is
                // computed. Later minimising reuses the stored place.
                target = w->icon_pos.x >= 0
                             ? RECT{w->icon_pos.x, w->icon_pos.y, w->icon_pos.x + Frame().cx_icon,
                                    w->icon_pos.y + Frame().cy_icon}
                             : IconRect(w);
                w->icon_pos = POINT{target.left, target.top};
                state_set = WS_MINIMIZE;
                state_clear = WS_MAXIMIZE;
            } else {
                flags |= SWP_NOSIZE | SWP_NOMOVE;
            }
            break;
        case SW_SHOWMAXIMIZED:
            flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
            if (!(w->style & WS_MAXIMIZE)) {
                if (CallCbtHook(HCBT_MINMAX, hwnd.value, command)) return was_visible;
                if (!(w = Win(hwnd))) return was_visible;
                if (!(w->style & WS_MINIMIZE)) w->normal = w->rect;
                state_set = WS_MAXIMIZE;
                state_clear = WS_MINIMIZE;
                // The maximised style is set for a moment so that the frame insets and the
                // WM_GETMINMAXINFO handler see the state being entered. It is put back because the
                // lasting change comes after WM_SHOWWINDOW.
                DWORD saved = w->style;
                w->style = (w->style | state_set) & ~state_clear;
                target = MaximisedRect(hwnd, w);
                if (!(w = Win(hwnd))) return was_visible;
                w->style = saved;
                w->max_pos = POINT{target.left, target.top};
            } else {
                flags |= SWP_NOSIZE | SWP_NOMOVE;
            }
            break;
        case SW_SHOWNA:
        case SW_SHOW:
            flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
            if (command == SW_SHOWNA) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        // An unknown command is treated like SW_SHOWNORMAL.
        default:
            flags = SWP_SHOWWINDOW;
            if (command == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
                if (CallCbtHook(HCBT_MINMAX, hwnd.value, command)) return was_visible;
                if (!(w = Win(hwnd))) return was_visible;
                target = w->normal;
                state_clear = WS_MINIMIZE | WS_MAXIMIZE;
                // The frame can differ between states, so the client area must be asked for again
                // even if the size happens to be the same.
                flags |= SWP_FRAMECHANGED;
            } else {
                flags |= SWP_NOSIZE | SWP_NOMOVE;
            }
            break;
    }
    // Showing or hiding a child leaves its place among its siblings alone.
    if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;

    // WM_SHOWWINDOW goes out only on a change of visibility, and before the style changes, so its
    // handler still sees the old state.
    if (show != was_visible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? kTrue : kFalse, 0);
        if (!(w = Win(hwnd))) return was_visible;
    }
    // The state bits must be set before the call below, whose WM_NCCALCSIZE handler works from the
    // new style.
    w->style = (w->style | state_set) & ~state_clear;
    SetWindowPosCore(hwnd, HWND_TOP, target.left, target.top, Width(target), Height(target), flags);
    if (!(w = Win(hwnd))) return was_visible;
    // SW_MINIMIZE carried SWP_NOACTIVATE, so a window that was active is still active here and
    // must hand activation on.
    if (command == SW_MINIMIZE && GetActiveWindow() == hwnd) ActivateNextWindow(hwnd);

    // A window shown for the first time learns its size and place.
    if (show && !w->size_sent) {
        // Set before the messages are sent, so a handler that calls ShowWindow again doesn't cause
        // a second pair.
        w->size_sent = true;
        WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                      : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
        SendMessage(
            hwnd, WM_SIZE, kind,
            MAKELONG(static_cast<WORD>(Width(w->client)), static_cast<WORD>(Height(w->client))));
        if (!(w = Win(hwnd))) return was_visible;
        // WM_MOVE carries the client corner in the parent's client coordinates: a window at x 100
        // with a client offset of 4 reports 104. The cast keeps the low 16 bits, so -4 travels as
        // 0xFFFC.
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELONG(static_cast<WORD>(w->rect.left + w->client.left),
                             static_cast<WORD>(w->rect.top + w->client.top)));
    }
    return was_visible;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    Window* w = Win(hwnd);
    if (!w || !placement) return kFalse;
    bool iconic = w->style & WS_MINIMIZE, zoomed = w->style & WS_MAXIMIZE;
    placement->flags = 0;
    placement->showCmd = iconic   ? static_cast<UINT>(SW_SHOWMINIMIZED)
                         : zoomed ? static_cast<UINT>(SW_SHOWMAXIMIZED)
                                  : static_cast<UINT>(SW_SHOWNORMAL);
    // In the restored state normal may be out of date, so the current rectangle is answered.
    // Likewise the current corner stands for the state the window is in and the remembered one for
    // the others, (-1, -1) if it was never set.
    placement->rcNormalPosition = (iconic || zoomed) ? w->normal : w->rect;
    placement->ptMinPosition = iconic ? POINT{w->rect.left, w->rect.top} : w->icon_pos;
    placement->ptMaxPosition = zoomed ? POINT{w->rect.left, w->rect.top} : w->max_pos;
    return kTrue;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    Window* w = Win(hwnd);
    if (!w || !placement) return kFalse;
    w->normal = placement->rcNormalPosition;
    int command = static_cast<int>(placement->showCmd);
    bool to_state = command == SW_SHOWMAXIMIZED || command == SW_SHOWMINIMIZED ||
                    command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE;
    if (!to_state) {
        // Back to the restored state at the new place before showing (or hiding) it there.
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        // Because the state bits are already cleared, the ShowWindow call below finds a restored
        // window and changes only its visibility, z-order and activation, not its place. SW_HIDE
        // takes this path too.
        const RECT& r = w->normal;
        SetWindowPosCore(hwnd, HWND{}, r.left, r.top, Width(r), Height(r),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        if (!Win(hwnd)) return kFalse;
    }
    ShowWindow(hwnd, command);
    return kTrue;
}

BOOL OpenIcon(HWND hwnd) {
    if (!IsIconic(hwnd)) return kFalse;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return kTrue;
}

HWND GetLastActivePopup(HWND owner) {
    Window* w = Win(owner);
    if (!w) return HWND{};
    Window* popup = Win(w->last_active_popup);
    // The remembered handle may be dead or belong to a window with another owner, so the link back
    // is checked before it is trusted.
    return popup && popup->owner == owner ? popup->hwnd : owner;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && IsReallyVisible(w) ? kTrue : kFalse;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && (w->style & WS_MINIMIZE) ? kTrue : kFalse;
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? kTrue : kFalse;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Win(hwnd);
    if (!w) return kFalse;
    // The earlier state is kept in a local because it is the answer, and the record isn't read
    // after the messages. A call that changes nothing sends nothing.
    bool was_disabled = w->style & WS_DISABLED;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, kTrue, 0);
    } else if (!enable && !was_disabled) {
        w->style |= WS_DISABLED;
        // Focus in the window or its children and a capture it holds are given up before WM_ENABLE
        // reports the change, so a disabled window no longer receives input through them.
        if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) SetFocus(HWND{});
        if (GetCapture() == hwnd) ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, kFalse, 0);
    }
    return was_disabled ? kTrue : kFalse;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && !(w->style & WS_DISABLED) ? kTrue : kFalse;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Win(hwnd);
    if (!w || !rect) return kFalse;
    // The stored rectangle is relative to the parent, so only its size is used and the corner
    // comes from WindowOrigin.
    POINT o = WindowOrigin(w);
    *rect = RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
    return kTrue;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Win(hwnd);
    if (!w || !rect) return kFalse;
    *rect = RECT{0, 0, Width(w->client), Height(w->client)};
    return kTrue;
}

void ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = Win(hwnd);
    if (!w || !point) return;
    POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
}

void ScreenToClient(HWND hwnd, POINT* point) {
    Window* w = Win(hwnd);
    if (!w || !point) return;
    POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
}

void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    if (!points) return;
    // A handle that is 0 or not live leaves its origin at (0, 0), the screen. From a client origin
    // of (104, 73) to one of (54, 33), the point (10, 10) becomes (60, 50).
    POINT a{}, b{};
    if (Window* w = Win(from)) a = ClientOrigin(w);
    if (Window* w = Win(to)) b = ClientOrigin(w);
    for (UINT i = 0; i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
}

namespace {

// The front-most visible child under a point in the parent's client coordinates.
HWND VisibleChildAt(Window* parent, POINT p, bool enabled_only) {
    for (HWND child : parent->children) {
        Window* c = Win(child);
        if (!c || !(c->style & WS_VISIBLE) || !Contains(c->rect, p)) continue;
        // A disabled child ends the search instead of letting windows behind it be found, so the
        // point falls to the parent.
        if (enabled_only && (c->style & WS_DISABLED)) return HWND{};
        return child;
    }
    return HWND{};
}

}  // namespace

HWND WindowUnderPoint(POINT screen) {
    Window* d = Win(GetDesktopWindow());
    if (!d) return HWND{};
    // At the top level disabled windows are accepted, and the desktop itself is never the answer:
    // a point over no window gives 0.
    HWND found = VisibleChildAt(d, screen, false);
    Window* w = Win(found);
    // Each round goes one level down and works out the local point afresh from the screen point.
    // It stops at a minimised window, at a point on the frame, or where no enabled child is hit,
    // and the last window found is the answer.
    while (w && !(w->style & WS_MINIMIZE)) {
        POINT o = ClientOrigin(w);
        POINT local{screen.x - o.x, screen.y - o.y};
        if (!Contains(RECT{0, 0, Width(w->client), Height(w->client)}, local)) break;
        HWND child = VisibleChildAt(w, local, true);
        if (!child) break;
        found = child;
        w = Win(child);
    }
    return found;
}

HWND WindowFromPoint(POINT point) {
    return WindowUnderPoint(point);
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* w = Win(parent);
    if (!w) return HWND{};
    if (!Contains(RECT{0, 0, Width(w->client), Height(w->client)}, point)) return HWND{};
    // Only direct children are tested, front first. Their rectangles are already in the parent's
    // client coordinates, so the point needs no mapping.
    for (HWND child : w->children)
        if (Window* c = Win(child); c && Contains(c->rect, point)) return child;
    return parent;
}

}  // namespace merok::user
