// Window rasters and the device contexts over them. This is the one place that knows how a
// device context is made: it switches to the graphics layer's device contexts when they exist.
#include "platform/user/window_surface.h"

#include <algorithm>
#include <map>

#include "platform/user/window.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

struct WindowDC {
    HWND hwnd;
    HWND top;
    POINT origin;       // the DC's (0, 0) in the top-level raster
    UpdateRegion clip;  // raster coordinates
};

std::map<std::uint32_t, Raster>& Surfaces() {
    static std::map<std::uint32_t, Raster> s;
    return s;
}

// Colours of the system colour indexes the system itself paints with, until the colour table
// is consulted: window white, faces and the desktop light grey, frames black.
COLORREF DefaultSysColour(int index) {
    switch (index) {
        case 5:   // window
        case 12:  // application workspace
        case 14:  // highlight text
            return 0xFFFFFF;
        case 6:  // window frame
        case 7:  // menu text
        case 8:  // window text
        case 9:  // caption text
            return 0x000000;
        case 2:   // active caption
        case 13:  // highlight
            return 0x800000;
        default:
            return 0xC0C0C0;
    }
}

std::uint32_t ToPixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

Raster* MutableSurfaceOf(HWND top) {
    auto& s = Surfaces();
    auto it = s.find(top.value);
    return it == s.end() ? nullptr : &it->second;
}

POINT WindowOriginInSurface(const Window* w) {
    POINT p{0, 0};
    while (w && !IsTopLevel(w)) {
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
    for (HWND sibling : p->children) {
        if (sibling == w->hwnd) break;
        Window* s = Win(sibling);
        if (s && (s->style & WS_VISIBLE)) region.Subtract(WindowRectInSurface(s));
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
    if (w->style & WS_CLIPCHILDREN)
        for (HWND child : w->children)
            if (Window* c = Win(child); c && (c->style & WS_VISIBLE))
                region.Subtract(WindowRectInSurface(c));
    for (const Window* a = w; a && !IsTopLevel(a); a = WinAny(a->parent)) {
        ClipSiblingsAbove(a, region);
        Window* p = WinAny(a->parent);
        if (!p) break;
        region.IntersectWith(ClientRectInSurface(p));
    }
    return region;
}

void ResizeSurface(Window* w) {
    if (!IsTopLevel(w)) return;
    Raster& r = Surfaces()[w->hwnd.value];
    int cx = std::max(Width(w->rect), 0), cy = std::max(Height(w->rect), 0);
    if (r.width == cx && r.height == cy) return;
    Raster fresh{cx, cy, std::vector<std::uint32_t>(static_cast<std::size_t>(cx) * cy, 0xFFFFFF)};
    for (int y = 0; y < std::min(cy, r.height); ++y)
        for (int x = 0; x < std::min(cx, r.width); ++x)
            fresh.pixels[static_cast<std::size_t>(y) * cx + x] =
                r.pixels[static_cast<std::size_t>(y) * r.width + x];
    r = std::move(fresh);
}

void ForgetSurface(Window* w) {
    Surfaces().erase(w->hwnd.value);
}

void ResetSurfaces() {
    Surfaces().clear();
}

gdi::HDC AcquireDC(HWND hwnd, bool whole_window, const UpdateRegion* clip) {
    Window* w = Win(hwnd);
    if (!w) return gdi::HDC{};
    auto dc = std::make_unique<WindowDC>();
    dc->hwnd = hwnd;
    dc->top = TopLevelOf(hwnd);
    if (dc->top) {
        dc->origin = whole_window ? WindowOriginInSurface(w) : ClientOriginInSurface(w);
        dc->clip = VisibleRegion(w, !whole_window);
        if (clip) {
            UpdateRegion extra = *clip;
            extra.OffsetBy(dc->origin.x, dc->origin.y);
            UpdateRegion kept = dc->clip;
            kept.Subtract(extra);
            dc->clip.Subtract(kept);
        }
    }
    std::uint32_t value = AllocHandle(HandleKind::kDC, dc.get());
    if (!value) return gdi::HDC{};
    dc.release();
    return gdi::HDC{value};
}

bool ReleaseAcquiredDC(gdi::HDC hdc) {
    auto* dc = static_cast<WindowDC*>(LookupHandle(hdc.value, HandleKind::kDC));
    if (!dc) return false;
    FreeHandle(hdc.value);
    delete dc;
    return true;
}

void FillDC(gdi::HDC hdc, const RECT& rect, COLORREF colour) {
    auto* dc = static_cast<WindowDC*>(LookupHandle(hdc.value, HandleKind::kDC));
    if (!dc) return;
    Raster* r = MutableSurfaceOf(dc->top);
    if (!r) return;
    UpdateRegion area(Offset(rect, dc->origin.x, dc->origin.y));
    area.IntersectWith(RECT{0, 0, r->width, r->height});
    UpdateRegion outside = area;
    outside.Subtract(dc->clip);
    area.Subtract(outside);
    std::uint32_t pixel = ToPixel(colour);
    for (const RECT& part : area.Rects())
        for (int y = part.top; y < part.bottom; ++y)
            std::fill_n(r->pixels.begin() + static_cast<std::ptrdiff_t>(y) * r->width + part.left,
                        part.right - part.left, pixel);
}

COLORREF BrushColour(gdi::HBRUSH brush) {
    if (brush.value && brush.value < 0x100)
        return DefaultSysColour(static_cast<int>(brush.value) - 1);
    return 0xFFFFFF;
}

void MovePixels(const Window* w, const RECT& src, int dx, int dy) {
    Raster* r = MutableSurfaceOf(TopLevelOf(w->hwnd));
    if (!r) return;
    POINT o = ClientOriginInSurface(w);
    UpdateRegion visible = VisibleRegion(w, true);
    RECT from = Offset(src, o.x, o.y);
    std::vector<std::uint32_t> copy = r->pixels;
    RECT to = Offset(from, dx, dy);
    UpdateRegion target(to);
    UpdateRegion outside = target;
    outside.Subtract(visible);
    target.Subtract(outside);
    for (const RECT& part : target.Rects())
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x) {
                int sx = x - dx, sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= r->width || sy >= r->height) continue;
                r->pixels[static_cast<std::size_t>(y) * r->width + x] =
                    copy[static_cast<std::size_t>(sy) * r->width + sx];
            }
}

Raster ComposeScreen() {
    SIZE size = ScreenSize();
    Raster screen{size.cx, size.cy,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(size.cx) * size.cy,
                                             ToPixel(BrushColour(gdi::HBRUSH{2})))};
    Window* d = Win(GetDesktopWindow());
    if (!d) return screen;
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
        Window* w = Win(*it);
        const Raster* r = SurfaceOf(*it);
        if (!w || !r || !(w->style & WS_VISIBLE)) continue;
        for (int y = 0; y < r->height; ++y)
            for (int x = 0; x < r->width; ++x) {
                int sx = w->rect.left + x, sy = w->rect.top + y;
                if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
                screen.pixels[static_cast<std::size_t>(sy) * screen.width + sx] =
                    r->pixels[static_cast<std::size_t>(y) * r->width + x];
            }
    }
    return screen;
}

Raster WindowImage(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w) return Raster{};
    if (w->hwnd == GetDesktopWindow()) return ComposeScreen();
    const Raster* r = SurfaceOf(TopLevelOf(hwnd));
    RECT area = WindowRectInSurface(w);
    Raster out{Width(area), Height(area),
               std::vector<std::uint32_t>(static_cast<std::size_t>(Width(area)) * Height(area),
                                          ToPixel(BrushColour(gdi::HBRUSH{2})))};
    if (!r) return out;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = area.left + x, sy = area.top + y;
            if (sx < 0 || sy < 0 || sx >= r->width || sy >= r->height) continue;
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                r->pixels[static_cast<std::size_t>(sy) * r->width + sx];
        }
    return out;
}

bool RegionRects(gdi::HRGN, UpdateRegion*) {
    return false;
}

}  // namespace merok::user
