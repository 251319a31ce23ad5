// Regions and clipping. Region coordinates are device coordinates of the context they are
// used with; the rectangle calls of clipping take logical coordinates. A context's clip region
// is a copy: the caller keeps and deletes the region it selected.
#pragma once

#include <span>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT& rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT& rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int corner_w, int corner_h);
HRGN CreatePolygonRgn(std::span<const POINT> points, int fill_mode);
HRGN CreatePolyPolygonRgn(std::span<const POINT> points, std::span<const int> counts,
                          int fill_mode);
void SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// dest = a op b (b unused for RGN_COPY); answers the kind of the result or ERROR. dest may be
// a or b.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT& rect);

// A null region removes the clip region. Answers the kind of the new clip.
int SelectClipRgn(HDC hdc, HRGN region);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
// Copies the context's clip region (device coordinates) into dest: 1 when it has one, 0 when
// it has none (dest unchanged), -1 on failure.
int GetClipRgn(HDC hdc, HRGN dest);
// The bounds of where drawing may go, in logical coordinates, and that area's kind.
int GetClipBox(HDC hdc, RECT* box);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT& rect);

}  // namespace merok::gdi
