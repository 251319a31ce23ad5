// The pixel sets of the figures, shared by drawing and by region making. A pixel belongs to a
// figure when its centre lies inside the figure's outline; boxes exclude their right and
// bottom edges, so an ellipse in (0, 0, 10, 10) touches pixels 0 and 9 on each axis.
#pragma once

#include <limits>
#include <span>
#include <vector>

#include "platform/gdi/region_data.h"

namespace merok::gdi {

// Rows of a set, top included, bottom not: a figure's set limited to the rows that matter.
struct RowRange {
    int top = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::max();
};

RegionData EllipseSet(const RECT& box, RowRange rows = {});
// Corners are quarters of an ellipse of corner_w x corner_h, cut down to the box.
RegionData RoundRectSet(const RECT& box, int corner_w, int corner_h, RowRange rows = {});
// Several polygons filled together by ALTERNATE or WINDING; edges run between consecutive
// points and back to each polygon's first point.
RegionData PolygonSet(std::span<const POINT> points, std::span<const int> counts, int fill_mode);
// The pixels of a one-pixel outline of a set in order around it, counter-clockwise from the
// rightmost point as seen on the screen, for styled pens.
std::vector<POINT> OrderedBoundary(const RegionData& boundary, double cx, double cy);

}  // namespace merok::gdi
