// Update regions, WM_PAINT, BeginPaint/EndPaint and scrolling.
#include "platform/user/painting.h"

#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/regions.h"
#include "platform/user/caret.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"
#include "platform/user/window_surface.h"

namespace merok::user {
namespace {

// Keeps for each window what must be redrawn, as a region plus flags for background, frame and
// internal paint, and turns that into messages. Mark records or removes damage down the window
// tree; PaintNow delivers it at once, while TakePaintMessage makes up a WM_PAINT for the first
// window found needing one. BeginPaint then sends the frame and erase messages, empties the region
// and hands out a context clipped to it, and EndPaint must follow to let the caret return.
// Procedures may destroy windows, so pointers are looked up again after messages are sent.
RECT ClientArea(const Window* w) {
    return RECT{0, 0, Width(w->client), Height(w->client)};
}

bool NeedsPaint(const Window* w) {
    return !w->update.Empty() || w->internal_paint;
}

bool IncludesChildren(const Window* w, UINT flags) {
    // RDW_NOCHILDREN wins over RDW_ALLCHILDREN; with neither, WS_CLIPCHILDREN decides.
    if (flags & RDW_NOCHILDREN) return false;
    return (flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN);
}

// Applies RedrawWindow's invalidation and validation to a window and, as the flags say, its
// children; area is in the window's client coordinates.
void Mark(Window* w, UpdateRegion area, UINT flags) {
    area.IntersectWith(ClientArea(w));
    if (flags & RDW_INVALIDATE) {
        w->update.Add(area);
        if ((flags & RDW_ERASE) && !area.Empty()) w->erase_pending = true;
        if (flags & RDW_FRAME) w->frame_pending = true;
    } else if (flags & RDW_VALIDATE) {
        w->update.Subtract(area);
        // With nothing left to paint there is nothing left to erase.
        if ((flags & RDW_NOERASE) || w->update.Empty()) w->erase_pending = false;
        if (flags & RDW_NOFRAME) w->frame_pending = false;
    }
    if (flags & RDW_INTERNALPAINT) w->internal_paint = true;
    if (flags & RDW_NOINTERNALPAINT) w->internal_paint = false;
    if (!IncludesChildren(w, flags)) return;
    for (HWND child : w->children) {
        Window* c = Win(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        UpdateRegion part = area;
        part.IntersectWith(c->rect);
        // Frame and internal paint flags do not depend on the area, so they reach visible children
        // outside it.
        if (part.Empty() && !(flags & (RDW_FRAME | RDW_INTERNALPAINT))) continue;
        // From the parent's client coordinates to the child's: with rect.left 50 and client.left
        // 2, x 60 becomes 8.
        part.OffsetBy(-c->rect.left - c->client.left, -c->rect.top - c->client.top);
        Mark(c, part, flags);
    }
}

void SendNcPaintIfDue(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !w->frame_pending) return;
    // Cleared before the send, so a procedure that gets back here does not send it again.
    w->frame_pending = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
}

// Erases now: WM_ERASEBKGND with a device context clipped to the update region; answers
// whether the window erased.
bool SendErase(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !w->erase_pending) return true;
    w->erase_pending = false;
    // A copy, since the procedure may change the region or destroy the window while the context is
    // in use.
    UpdateRegion clip = w->update;
    HoldCaretFor(hwnd);
    HDC hdc = AcquireDC(hwnd, false, &clip);
    bool erased = SendMessage(hwnd, WM_ERASEBKGND, hdc.value, 0) != 0;
    ReleaseAcquiredDC(hdc);
    ReleaseCaretFor(hwnd);
    return erased;
}

void PaintNow(HWND hwnd, UINT flags) {
    Window* w = Win(hwnd);
    if (!w || !IsReallyVisible(w)) return;
    if (flags & (RDW_ERASENOW | RDW_UPDATENOW)) {
        SendNcPaintIfDue(hwnd);
        // With RDW_UPDATENOW the erasing is left to BeginPaint in the WM_PAINT sent below.
        if ((w = Win(hwnd)) && w->erase_pending && (flags & RDW_ERASENOW) &&
            !(flags & RDW_UPDATENOW))
            SendErase(hwnd);
    }
    if ((flags & RDW_UPDATENOW) && (w = Win(hwnd)) && NeedsPaint(w))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!(w = Win(hwnd))) return;
    if (!IncludesChildren(w, flags) && !(flags & RDW_ALLCHILDREN)) return;
    // A copy, because procedures run by PaintNow can add or remove children; a handle gone stale
    // ends at the Win check.
    std::vector<HWND> children = w->children;
    for (HWND child : children) PaintNow(child, flags);
}

// Pre-order, front first: the first window of the task that needs painting.
HWND FindPaintable(Window* w, kernel::HTASK task, HWND filter) {
    for (HWND child : w->children) {
        Window* c = Win(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        // Windows of other tasks are passed over, but their children are still searched.
        if (c->task == task && NeedsPaint(c) && (!filter || child == filter)) return child;
        if (HWND inner = FindPaintable(c, task, filter)) return inner;
    }
    return HWND{};
}

void RedrawAll(UINT flags) {
    Window* d = Win(GetDesktopWindow());
    if (!d) return;
    std::vector<HWND> tops = d->children;
    for (HWND top : tops) RedrawWindow(top, nullptr, HRGN{}, flags | RDW_ALLCHILDREN);
}

}  // namespace

void InvalidateWhole(Window* w, bool erase) {
    if (w->hwnd == GetDesktopWindow()) return;
    Mark(w, UpdateRegion(ClientArea(w)),
         RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | (erase ? RDW_ERASE : 0));
}

void ExposeInParent(Window* w, const RECT& rect_in_parent) {
    Window* p = Win(w->parent);
    if (!p || p->hwnd == GetDesktopWindow()) return;
    RECT in_client = Intersect(rect_in_parent, ClientArea(p));
    if (!IsEmpty(in_client)) {
        p->update.Add(in_client);
        p->erase_pending = true;
    }
    for (HWND sibling : p->children) {
        Window* s = Win(sibling);
        if (!s || s == w || !(s->style & WS_VISIBLE)) continue;
        RECT overlap = Intersect(rect_in_parent, s->rect);
        if (IsEmpty(overlap)) continue;
        // Set here and not by RDW_FRAME, which Mark would hand on to the sibling's children.
        s->frame_pending = true;
        UpdateRegion part(overlap);
        part.OffsetBy(-s->rect.left - s->client.left, -s->rect.top - s->client.top);
        Mark(s, part, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

bool PaintPending() {
    Window* d = Win(GetDesktopWindow());
    return d && FindPaintable(d, kernel::GetCurrentTask(), HWND{});
}

bool TakePaintMessage(MSG* msg, HWND filter) {
    Window* d = Win(GetDesktopWindow());
    if (!d) return false;
    HWND hwnd = FindPaintable(d, kernel::GetCurrentTask(), filter);
    if (!hwnd) return false;
    *msg = MSG{};
    // The window's state stays as it is, so the same window is found again until BeginPaint or a
    // validation clears it.
    msg->hwnd = hwnd;
    msg->message = WM_PAINT;
    return true;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
    CallDepth depth;
    if (!hwnd) {
        RedrawAll(flags);
        return kTrue;
    }
    Window* w = Win(hwnd);
    if (!w) return kFalse;
    UpdateRegion area;
    // A region takes precedence over a rectangle.
    if (region) {
        if (!RegionRects(region, &area)) return kFalse;
    } else if (rect) {
        area.Add(*rect);
    } else {
        area.Add(ClientArea(w));
    }
    Mark(w, area, flags);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(hwnd, flags);
    return kTrue;
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    RedrawWindow(hwnd, rect, HRGN{}, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    RedrawWindow(hwnd, rect, HRGN{}, RDW_VALIDATE | RDW_NOCHILDREN);
}

void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void ValidateRgn(HWND hwnd, HRGN region) {
    RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    Window* w = Win(hwnd);
    if (!w) return kFalse;
    if (erase && w->erase_pending) {
        SendErase(hwnd);
        if (!(w = Win(hwnd))) return kFalse;
    }
    if (rect) *rect = w->update.Bounds();
    return w->update.Empty() ? kFalse : kTrue;
}

int ExcludeUpdateRgn(HDC hdc, HWND hwnd) {
    const Window* w = Win(hwnd);
    if (!w) return gdi::ERROR;
    int kind = gdi::NULLREGION;
    const UpdateRegion area = w->update;
    for (const RECT& r : area.Rects())
        kind = gdi::ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
    // The loop did not run, so the kind comes from the unchanged clip.
    if (area.Empty()) {
        RECT box;
        kind = gdi::GetClipBox(hdc, &box);
    }
    return kind;
}

void UpdateWindow(HWND hwnd) {
    // Without invalidate or validate flags Mark changes nothing, so only windows with damage
    // already pending get messages.
    RedrawWindow(hwnd, nullptr, HRGN{}, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    CallDepth depth;
    Window* w = Win(hwnd);
    if (!w || !ps) return HDC{};
    SendNcPaintIfDue(hwnd);
    if (!(w = Win(hwnd))) return HDC{};
    // The caret stays out of the pixels until EndPaint.
    if (!w->painting) HoldCaretFor(hwnd);
    // Kept before the region is cleared: rcPaint and the context's clip both need it.
    UpdateRegion area = w->update;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = area.Bounds();
    ps->fErase = SendErase(hwnd) ? kFalse : kTrue;
    if (!(w = Win(hwnd))) return HDC{};
    // Only after SendErase, which clips its context to this region.
    w->update.Clear();
    w->internal_paint = false;
    w->painting = true;
    ps->hdc = AcquireDC(hwnd, false, &area);
    return ps->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps) ReleaseAcquiredDC(ps->hdc);
    if (Window* w = Win(hwnd); w && w->painting) {
        // The flag pairs one release with the hold in BeginPaint, so a second EndPaint does not
        // release the caret twice.
        w->painting = false;
        ReleaseCaretFor(hwnd);
    }
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    CallDepth depth;
    Window* w = Win(hwnd);
    if (!w || (dx == 0 && dy == 0)) return;
    RECT area = scroll ? Intersect(*scroll, ClientArea(w)) : ClientArea(w);
    RECT bounds = clip ? Intersect(*clip, ClientArea(w)) : ClientArea(w);
    RECT src = Intersect(area, bounds);

    // Only pixels the window really shows can move; the rest of the destination is repainted.
    UpdateRegion shown = VisibleRegion(w, true);
    POINT o = ClientOriginInSurface(w);
    // From surface to client coordinates, the ones src is in.
    shown.OffsetBy(-o.x, -o.y);
    shown.IntersectWith(src);
    if (IsReallyVisible(w)) {
        HoldCaretFor(hwnd);
        MovePixels(w, src, dx, dy);
        ReleaseCaretFor(hwnd);
    }

    // Pixels hidden at the source leave a hole at the destination, which joins the uncovered part.
    // Scrolling a fully shown client area 100 high by dy -10 moves its rows to -10 to 90 and
    // leaves 90 to 100 to repaint.
    UpdateRegion moved = shown;
    moved.OffsetBy(dx, dy);
    UpdateRegion uncovered(Intersect(area, bounds));
    uncovered.Subtract(moved);

    // The pending update region inside the scrolled area moves with the pixels.
    UpdateRegion pending = w->update;
    // The old place is subtracted before the shifted part is added, or the overlap would be lost:
    // with dy -10, rows 50 to 60 become 40 to 50.
    pending.IntersectWith(src);
    w->update.Subtract(src);
    pending.OffsetBy(dx, dy);
    pending.IntersectWith(bounds);
    w->update.Add(pending);
    if (!uncovered.Empty()) {
        w->update.Add(uncovered);
        w->erase_pending = true;
    }

    if (!scroll) {
        // A null scroll rectangle means the whole client area, so the children shift by the same
        // amount. The list is copied, so that changes to it do not upset the loop.
        std::vector<HWND> children = w->children;
        for (HWND child : children)
            if (Window* c = Win(child))
                SetWindowPosCore(child, HWND{}, c->rect.left + dx, c->rect.top + dy, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

HDC GetDC(HWND hwnd) {
    return AcquireDC(hwnd ? hwnd : GetDesktopWindow(), false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    return AcquireDC(hwnd ? hwnd : GetDesktopWindow(), true, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
    // The context alone decides; the window argument is ignored.
    return ReleaseAcquiredDC(hdc) ? 1 : 0;
}

}  // namespace merok::user
