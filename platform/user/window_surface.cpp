// Window rasters and the device contexts over them: the one place that makes device contexts
// for windows (through the graphics layer's surface contexts).
#include "platform/user/window_surface.h"

#include <algorithm>
#include <map>
#include <new>

#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/regions.h"
#include "platform/user/sys_colors.h"
#include "platform/user/window.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

// A window's surface keeps its size until something draws on it or reads it: its pixels
// (all white at first) are made then, so a window that is never painted takes none.
struct Surface {
    Raster raster;
    // These hold the size only until the pixels are made; from then on the raster's own width and
    // height count, and ResizeSurface no longer updates these two.
    int width = 0, height = 0;
    bool made = false;
};

// Keyed by the window handle's value. A map keeps its nodes in place when others are added, so a
// raster pointer taken from it holds until ForgetSurface erases that window's entry.
std::map<std::uint32_t, Surface>& Surfaces() {
    static std::map<std::uint32_t, Surface> s;
    return s;
}

// Null when the handle has no entry (ResizeSurface makes them, for top-level windows) or when
// there is no memory for the pixels. In the second case made stays false, so the next call tries
// again.
Raster* MutableSurfaceOf(HWND top) {
    auto& s = Surfaces();
    auto it = s.find(top.value);
    if (it == s.end()) return nullptr;
    Surface& surface = it->second;
    if (!surface.made) {
        try {
            surface.raster.Reset(surface.width, surface.height, gdi::kWhitePixel);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        surface.made = true;
    }
    return &surface.raster;
}

// Climbs to the top-level window, adding each window's place in its parent's client area and then
// that client area's place in the parent. A child at (10, 20) in a top-level window whose client
// area starts at (4, 23) gives (14, 43). The top-level window's own rect is a screen position and
// is left out, so for it the result is (0, 0).
POINT WindowOriginInSurface(const Window* w) {
    POINT p{0, 0};
    while (w && !IsTopLevel(w) && w->parent) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = WinAny(w->parent);
        if (!w) break;
        p.x += w->client.left;
        p.y += w->client.top;
    }
    return p;
}

RECT WindowRectInSurface(const Window* w) {
    POINT o = WindowOriginInSurface(w);
    return RECT{o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
}

RECT ClientRectInSurface(const Window* w) {
    POINT o = ClientOriginInSurface(w);
    return RECT{o.x, o.y, o.x + Width(w->client), o.y + Height(w->client)};
}

// Removes from the region the visible siblings in front of w (clipping siblings).
void ClipSiblingsAbove(const Window* w, UpdateRegion& region) {
    Window* p = WinAny(w->parent);
    if (!p || !(w->style & WS_CLIPSIBLINGS)) return;
    // Children are kept front to back, so the siblings met before w are those in front of it and
    // the walk stops at w itself.
    for (HWND sibling : p->children) {
        if (sibling == w->hwnd) break;
        Window* s = Win(sibling);
        if (s && (s->style & WS_VISIBLE)) region.Subtract(WindowRectInSurface(s));
    }
}

// The caller owns the region returned and must delete it; an empty update region gives an empty
// one.
gdi::HRGN ToGdiRegion(const UpdateRegion& region) {
    gdi::HRGN out = gdi::CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : region.Rects()) {
        gdi::HRGN part = gdi::CreateRectRgnIndirect(r);
        gdi::CombineRgn(out, out, part, gdi::RGN_OR);
        gdi::DeleteObject(part);
    }
    return out;
}

// The part of a graphics region inside r, added to out (r halved until each piece is wholly
// in or out).
void CollectRegion(gdi::HRGN region, const RECT& r, UpdateRegion* out) {
    if (IsEmpty(r) || !gdi::RectInRegion(region, r)) return;
    gdi::HRGN piece = gdi::CreateRectRgnIndirect(r);
    // What is left of r once the region is taken away: nothing left means r lies wholly inside.
    // For the box (0, 0, 4, 4) lacking its quarter (2, 2, 4, 4), the left half is added whole, the
    // right half is split by height, its upper part is added and its lower part dropped by the
    // test above.
    int left = gdi::CombineRgn(piece, piece, region, gdi::RGN_DIFF);
    gdi::DeleteObject(piece);
    if (left == gdi::NULLREGION) {
        out->Add(r);
        return;
    }
    // Halving the longer side keeps both halves non-empty for a piece larger than one pixel, and a
    // single pixel is wholly in or out, so the recursion ends.
    if (Width(r) >= Height(r)) {
        int mid = r.left + Width(r) / 2;
        CollectRegion(region, RECT{r.left, r.top, mid, r.bottom}, out);
        CollectRegion(region, RECT{mid, r.top, r.right, r.bottom}, out);
    } else {
        int mid = r.top + Height(r) / 2;
        CollectRegion(region, RECT{r.left, r.top, r.right, mid}, out);
        CollectRegion(region, RECT{r.left, mid, r.right, r.bottom}, out);
    }
}

}  // namespace

const Raster* SurfaceOf(HWND top) {
    return MutableSurfaceOf(top);
}

POINT ClientOriginInSurface(const Window* w) {
    POINT p = WindowOriginInSurface(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

UpdateRegion VisibleRegion(const Window* w, bool client_only) {
    UpdateRegion region(client_only ? ClientRectInSurface(w) : WindowRectInSurface(w));
    // A child shows only within its parent's client area: the frame is never clipped by it.
    if (w->style & WS_CLIPCHILDREN)
        for (HWND child : w->children)
            if (Window* c = Win(child); c && (c->style & WS_VISIBLE))
                region.Subtract(Intersect(WindowRectInSurface(c), ClientRectInSurface(w)));
    // At each level the siblings in front are taken away first, then the rest is cut to the
    // parent's client area, all in the top-level raster's coordinates. For a top-level window the
    // loop does not run: windows over it have rasters of their own and are laid over it only in
    // ComposeScreen.
    for (const Window* a = w; a && a->parent && !IsTopLevel(a); a = WinAny(a->parent)) {
        ClipSiblingsAbove(a, region);
        Window* p = WinAny(a->parent);
        if (!p) break;
        region.IntersectWith(ClientRectInSurface(p));
    }
    return region;
}

bool ResizeSurface(Window* w) {
    if (!w->parent) {
        // The desktop paints the screen raster with its background.
        SIZE size = ScreenSize();
        if (gdi::ScreenWidth() != size.cx || gdi::ScreenHeight() != size.cy)
            gdi::SetScreenSize(size.cx, size.cy);
        gdi::FillScreen(gdi::PixelFromColor(SystemColour(1)));
        return true;
    }
    // A child draws into its top-level window's raster, so there is nothing to resize for it.
    if (!IsTopLevel(w)) return true;
    // A surface covers at most twice the screen each way (a maximised window's frame lies
    // partly off the screen); what a larger window would show beyond is never seen.
    const SIZE screen = ScreenSize();
    // With a screen 640 wide, a window 2000 wide gets 1280 columns; a negative width counts as 0.
    const int cx = std::clamp(Width(w->rect), 0, 2 * screen.cx);
    const int cy = std::clamp(Height(w->rect), 0, 2 * screen.cy);
    // The entry is made here on first use, so a top-level window has no surface until this has
    // been called for it.
    Surface& surface = Surfaces()[w->hwnd.value];
    if (!surface.made) {
        surface.width = cx;
        surface.height = cy;
        return true;
    }
    Raster& r = surface.raster;
    if (r.Width() == cx && r.Height() == cy) return true;
    try {
        // The new raster is filled before it replaces the old one, so running out of memory loses
        // nothing. Going from 100 x 50 to 80 x 60 copies 50 rows of 80 pixels and leaves the 10
        // rows below white.
        Raster fresh(cx, cy, gdi::kWhitePixel);
        for (int y = 0; y < std::min(cy, r.Height()); ++y)
            std::copy_n(r.Row(y), std::min(cx, r.Width()), fresh.Row(y));
        r = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;  // the old surface stays
    }
    return true;
}

void ForgetSurface(Window* w) {
    Surfaces().erase(w->hwnd.value);
}

gdi::HDC AcquireDC(HWND hwnd, bool whole_window, const UpdateRegion* clip) {
    Window* w = Win(hwnd);
    if (!w) return gdi::HDC{};
    // Only the desktop has no parent; its contexts draw straight on the screen raster.
    Raster* raster = w->parent ? MutableSurfaceOf(TopLevelOf(hwnd)) : &gdi::ScreenRaster();
    if (!raster) return gdi::HDC{};
    POINT origin = whole_window ? WindowOriginInSurface(w) : ClientOriginInSurface(w);
    UpdateRegion visible = VisibleRegion(w, !whole_window);
    if (clip) {
        // Cuts visible to the clip by subtracting twice, after moving the clip to raster
        // coordinates. Across one row, visible 0 to 100 with a clip of 20 to 150 gives outside 0
        // to 20, which leaves 20 to 100.
        UpdateRegion outside = visible;
        UpdateRegion allowed = *clip;
        allowed.OffsetBy(origin.x, origin.y);
        outside.Subtract(allowed);
        visible.Subtract(outside);
    }
    gdi::HRGN region = ToGdiRegion(visible);
    gdi::HDC hdc = gdi::CreateSurfaceDC(*raster, origin, region);
    gdi::DeleteObject(region);
    return hdc;
}

bool ReleaseAcquiredDC(gdi::HDC hdc) {
    return hdc && gdi::DeleteDC(hdc);
}

void FillDC(gdi::HDC hdc, const RECT& rect, COLORREF colour) {
    gdi::HBRUSH brush = gdi::CreateSolidBrush(colour);
    gdi::FillRect(hdc, rect, brush);
    gdi::DeleteObject(brush);
}

void FillWithClassBrush(gdi::HDC hdc, const RECT& rect, gdi::HBRUSH brush) {
    // Small values are a system colour index plus one, so 6 fills with colour 5; a null brush
    // draws nothing.
    if (brush.value && brush.value < 0x100)
        FillDC(hdc, rect, SystemColour(static_cast<int>(brush.value) - 1));
    else if (brush)
        gdi::FillRect(hdc, rect, brush);
}

COLORREF SystemColour(int index) {
    return GetSysColor(index);
}

gdi::HBRUSH SystemColourBrush(int index) {
    // Made anew once SetSysColors has changed the colour.
    static std::map<int, std::pair<COLORREF, gdi::HBRUSH>> brushes;
    // The brush belongs to this table and callers must not delete it. When the colour has changed
    // the old brush is deleted on the next call, so a handle should be asked for anew rather than
    // kept.
    auto& [colour, b] = brushes[index];
    COLORREF now = SystemColour(index);
    if (b && colour != now) {
        gdi::DeleteObject(b);
        b = gdi::HBRUSH{};
    }
    if (!b) {
        b = gdi::CreateSolidBrush(now);
        colour = now;
    }
    return b;
}

void MovePixels(const Window* w, const RECT& src, int dx, int dy) {
    Raster* r = MutableSurfaceOf(TopLevelOf(w->hwnd));
    if (!r) return;
    POINT o = ClientOriginInSurface(w);
    UpdateRegion target(Offset(Offset(src, o.x, o.y), dx, dy));
    // Subtracting what lies outside the visible region leaves the part of the target that the
    // window may draw on.
    UpdateRegion outside = target;
    outside.Subtract(VisibleRegion(w, true));
    target.Subtract(outside);
    // Source and target may overlap, so pixels are read from a copy: moving down by one row in
    // place would repeat the first row all the way down.
    Raster copy = *r;
    for (const RECT& part : target.Rects())
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x)
                if (copy.Contains(x - dx, y - dy) && r->Contains(x, y))
                    r->Set(x, y, copy.At(x - dx, y - dy));
}

Raster ComposeScreen() {
    Raster screen = gdi::ScreenRaster();
    Window* d = Win(GetDesktopWindow());
    if (!d) return screen;
    // From the back window to the front one, so that those in front overwrite those behind.
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
        Window* w = Win(*it);
        const Raster* r = SurfaceOf(*it);
        if (!w || !r || !(w->style & WS_VISIBLE)) continue;
        // Raster pixel (x, y) lands at the window's screen position plus (x, y), and what falls
        // off the screen is dropped. With the window's left edge at -4, column 4 shows in screen
        // column 0.
        for (int y = 0; y < r->Height(); ++y)
            for (int x = 0; x < r->Width(); ++x)
                if (screen.Contains(w->rect.left + x, w->rect.top + y))
                    screen.Set(w->rect.left + x, w->rect.top + y, r->At(x, y));
    }
    return screen;
}

Raster WindowImage(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w) return Raster{};
    if (!w->parent) return ComposeScreen();
    const Raster* r = SurfaceOf(TopLevelOf(hwnd));
    RECT area = WindowRectInSurface(w);
    // Filled with background first, so parts beyond the top-level raster, or the whole image when
    // there is no raster, come out in that colour.
    Raster out(Width(area), Height(area), gdi::PixelFromColor(SystemColour(1)));
    if (!r) return out;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
            if (r->Contains(area.left + x, area.top + y))
                out.Set(x, y, r->At(area.left + x, area.top + y));
    return out;
}

// On false, out keeps what it held; otherwise its old content is replaced, and an empty region
// leaves it empty.
bool RegionRects(gdi::HRGN region, UpdateRegion* out) {
    RECT box;
    if (!region || gdi::GetRgnBox(region, &box) == gdi::ERROR) return false;
    out->Clear();
    CollectRegion(region, box, out);
    return true;
}

}  // namespace merok::user
