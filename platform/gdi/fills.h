// Fills that take a brush directly, frames, inversion, single pixels and flood fills. These
// ignore the binary raster operation (FillRect paints the brush as it is); rectangles cover
// their left and top edges and not their right and bottom ones.
#pragma once

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

int FillRect(HDC hdc, const RECT& rect, HBRUSH brush);
// A frame one device unit wide inside the rectangle.
int FrameRect(HDC hdc, const RECT& rect, HBRUSH brush);
void InvertRect(HDC hdc, const RECT& rect);
// Inverts every other pixel of a one-pixel frame inside the rectangle; drawing it again
// removes it.
void DrawFocusRect(HDC hdc, const RECT& rect);
// Regions here are in the context's logical coordinates less any scaling: only the origins
// move them.
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC hdc, HRGN region);
BOOL InvertRgn(HDC hdc, HRGN region);
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);
// Answers the colour set (the nearest the device has), CLR_INVALID outside the clip.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
// FLOODFILLBORDER fills outward until the colour; FLOODFILLSURFACE fills the area of that
// colour. Both use the selected brush and stop at the clip.
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT kind);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF border);

}  // namespace merok::gdi
