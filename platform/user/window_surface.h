// Where windows' pixels live, and the device contexts over them (not part of the interface).
//
// Each top-level window keeps a raster of its own size (at most twice the screen each way); its
// children draw into it at their places, clipped as their styles say. The screen is the graphics layer's screen raster (the
// desktop's background, and what display contexts drew) with the top-level rasters over it,
// back to front. The device contexts are the graphics layer's surface contexts over these
// rasters.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/raster.h"
#include "platform/user/window_store.h"

namespace merok::user {

using gdi::Raster;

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

// Fills a rectangle of the DC (its own coordinates) within its clip, with a colour or with a
// class brush (a system colour index + 1, or a brush).
void FillDC(gdi::HDC hdc, const RECT& rect, COLORREF colour);
void FillWithClassBrush(gdi::HDC hdc, const RECT& rect, gdi::HBRUSH brush);
// The colour of a system colour index, and a solid brush of it (kept for the process).
COLORREF SystemColour(int index);
gdi::HBRUSH SystemColourBrush(int index);

// Moves pixels of the window's client area: the rectangle src (client coordinates) by dx, dy,
// within the window's visible region.
void MovePixels(const Window* w, const RECT& src, int dx, int dy);

// The area of a graphics region, in its own coordinates; false for no region.
bool RegionRects(gdi::HRGN region, UpdateRegion* out);

}  // namespace merok::user
