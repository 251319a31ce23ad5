// Device contexts: memory contexts over bitmaps, surface contexts over a raster the window
// system owns, display and information contexts, and their drawing state.
//
// For the window system (GetDC, GetWindowDC, BeginPaint):
//   HDC dc = CreateSurfaceDC(raster, origin, visible);
// makes a context that draws into raster. origin is the raster position of the context's
// device point (0, 0): a window's client top-left for GetDC and BeginPaint, its frame's
// top-left for GetWindowDC. visible is the part of the raster the context may touch, in raster
// coordinates (the window's area less what covers it, and for BeginPaint also cut to the
// update region); it is copied, so the caller keeps and deletes its region; a null region
// means the whole raster. SetSurfaceVisibleRegion replaces it while the context lives (after
// a window moved, say). The raster must outlive the context; ReleaseDC and EndPaint end it
// with DeleteDC. Clip regions the painting code selects are in device coordinates and are
// cut by the visible region; GetClipBox answers their intersection.
#pragma once

#include "platform/gdi/gdi_records.h"
#include "platform/gdi/raster.h"

namespace merok::gdi {

HDC CreateSurfaceDC(Raster& raster, POINT origin, HRGN visible);
BOOL SetSurfaceVisibleRegion(HDC hdc, HRGN visible);
// The raster position of the context's device point (0, 0).
POINT GetDCOrg(HDC hdc);

// The screen: display contexts draw into it and compatible bitmaps follow its depth. The
// window system sizes it at start-up (1024 x 768 until then). Its pixels are made when
// something first asks for the raster; until then the size and the colour that fills it are
// all there is, so a program that never draws on the screen never fills one.
Raster& ScreenRaster();
int ScreenWidth();
int ScreenHeight();
void SetScreenSize(int width, int height);
// Fills the whole screen with one colour (kept for the pixels when they are not made yet).
void FillScreen(Pixel pixel);

// Driver "DISPLAY" gives a context over the whole screen. Printer drivers come from
// RegisterPrinterDriver (printers.h); other names fail. For a printer, output is its port and
// init its DEVMODE bytes (devmode.h) or null for the printer's settings; a device mode that
// cannot be read fails.
HDC CreateDC(const char* driver, const char* device, const char* output, const void* init);
HDC CreateIC(const char* driver, const char* device, const char* output, const void* init);
// A memory context with a 1 x 1 monochrome bitmap selected, compatible with hdc (0: the
// screen).
HDC CreateCompatibleDC(HDC hdc);
// Deselects everything (the objects stay) and ends the context.
BOOL DeleteDC(HDC hdc);

// Saves the whole state; answers its 1-based level, 0 on failure. RestoreDC takes a level,
// or -1 for the last saved.
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

int GetDeviceCaps(HDC hdc, int index);

int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
// Brush origins are raster positions, so patterns line up across windows of one screen.
POINT SetBrushOrg(HDC hdc, int x, int y);
POINT GetBrushOrg(HDC hdc);
POINT GetCurrentPosition(HDC hdc);
HGDIOBJ GetCurrentObject(HDC hdc, int obj_kind);

}  // namespace merok::gdi
