// Where windows' pixels live, and the device contexts over them (not part of the interface).
//
// Each top-level window keeps a raster of its own size; its children draw into it at their
// places, clipped as their styles say. The screen is the desktop's background with the
// top-level rasters over it, back to front. The device contexts handed out here are a plain
// handle over that raster, clip and origin; drawing through them is the graphics layer's.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/user/window_store.h"

namespace merok::user {

// Pixels 0x00RRGGBB, rows from the top.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The raster of a top-level window (null for another window).
const Raster* SurfaceOf(HWND top);
// The screen as it shows now.
Raster ComposeScreen();
// A window's pixels (from its top-level's raster; what lies outside its parents is background).
Raster WindowImage(HWND hwnd);

// The part of a window that its parents and (by their styles) siblings and children leave to
// it, in its top-level raster's coordinates.
UpdateRegion VisibleRegion(const Window* w, bool client_only);
// Where a window's client (0, 0) lies in its top-level raster.
POINT ClientOriginInSurface(const Window* w);

// A device context over the window's client area (or the whole window), clipped to the
// visible region and to `clip` (client coordinates, or window coordinates for the whole
// window) when given.
gdi::HDC AcquireDC(HWND hwnd, bool whole_window, const UpdateRegion* clip);
bool ReleaseAcquiredDC(gdi::HDC hdc);

// Fills a rectangle of the DC (its own coordinates) within its clip.
void FillDC(gdi::HDC hdc, const RECT& rect, COLORREF colour);
// The colour a brush paints (a system colour index + 1, or a brush).
COLORREF BrushColour(gdi::HBRUSH brush);

// Moves pixels of the window's client area: the rectangle src (client coordinates) by dx, dy,
// within the window's visible region.
void MovePixels(const Window* w, const RECT& src, int dx, int dy);

// The rectangles of a graphics region, in its own coordinates; false for no region.
bool RegionRects(gdi::HRGN region, UpdateRegion* out);

void ResetSurfaces();

}  // namespace merok::user
