// Figures with the current pen (outline) and brush (interior), through the raster operation.
// A box figure covers its box less the right and bottom edges: Rectangle(0, 0, 10, 10) with a
// one-pixel pen draws its frame on columns 0 and 9. With the null pen the figure is one pixel
// smaller each way (the interior alone is filled). A wider pen is centred on that outline, and
// an inside-frame pen is drawn wholly within the box. Polygons cover the pixels whose centres
// lie inside; the outline is the closed path of the points.
#pragma once

#include <span>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int corner_w, int corner_h);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Arcs run counter-clockwise from the radial through (xs, ys) to the radial through (xe, ye).
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Polygon(HDC hdc, std::span<const POINT> points);
BOOL PolyPolygon(HDC hdc, std::span<const POINT> points, std::span<const int> counts);

}  // namespace merok::gdi
