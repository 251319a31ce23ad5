/*
 * Turns ellipses, rounded rectangles and polygons into sets of pixels, where a pixel belongs if
 * its centre, half a unit in from its left and top edges, lies in the shape. Each builder works
 * out spans row by row and leaves merging to RegionData::FromRows. The ellipse and the rounded
 * rectangle take a RowRange that limits which rows are computed without altering the shape.
 * OrderedBoundary works the other way, listing the pixels of a region by angle.
 */
#include "platform/gdi/shape_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_constants.h"

namespace merok::gdi {

RegionData EllipseSet(const RECT& box, RowRange range) {
    const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    if (rx <= 0 || ry <= 0) return {};
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const int top = std::max(box.top, range.top), bottom = std::min(box.bottom, range.bottom);
    if (bottom <= top) return {};
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(bottom - top));
    for (int y = top; y < bottom; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        if (dy * dy > 1.0) continue;
        // For the box (0, 0, 4, 4), row 0 has dy = -0.75 and half of about 1.32, giving columns 1
        // and 2; row 1 has half of about 1.94 and gets all four columns.
        const double half = rx * std::sqrt(1.0 - dy * dy);
        // x + 0.5 within [cx - half, cx + half]
        const int left = static_cast<int>(std::ceil(cx - half - 0.5 - 1e-9));
        // The 1e-9 keeps a centre exactly on the curve inside despite rounding; the + 1 makes the
        // edge exclusive.
        const int right = static_cast<int>(std::floor(cx + half - 0.5 + 1e-9)) + 1;
        if (right > left)
            rows[static_cast<std::size_t>(y - top)].push_back(
                {std::max(left, box.left), std::min(right, box.right)});
    }
    return RegionData::FromRows(top, rows);
}

RegionData RoundRectSet(const RECT& box, int corner_w, int corner_h, RowRange range) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0) return {};
    const int top = std::max(box.top, range.top), bottom = std::min(box.bottom, range.bottom);
    if (bottom <= top) return {};
    // The corner sizes are full widths and heights of the corner ellipse, hence the halving. Their
    // sign is ignored, and they are limited to the box so that opposite corners may meet but not
    // overlap: width 10 with corner_w 30 gives ax = 5.
    const double ax = std::min(std::abs(corner_w), w) / 2.0;
    const double ay = std::min(std::abs(corner_h), h) / 2.0;
    if (ax <= 0 || ay <= 0) return RegionData::FromRect({box.left, top, box.right, bottom});
    const double inner_l = box.left + ax, inner_r = box.right - ax;
    const double inner_t = box.top + ay, inner_b = box.bottom - ay;
    auto inside = [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        const double dx = px < inner_l ? inner_l - px : px > inner_r ? px - inner_r : 0.0;
        const double dy = py < inner_t ? inner_t - py : py > inner_b ? py - inner_b : 0.0;
        // Only a pixel beyond the inner lines in both directions lies in a corner and needs the
        // ellipse test.
        if (dx == 0.0 || dy == 0.0) return true;
        const double nx = dx / ax, ny = dy / ay;
        return nx * nx + ny * ny <= 1.0 + 1e-9;
    };
    // In a row the test only grows stricter away from the middle, so the pixels inside are one
    // run about the middle column: find its ends by halving rather than testing every pixel.
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(bottom - top));
    const int middle = box.left + (w - 1) / 2;
    for (int y = top; y < bottom; ++y) {
        int seed = middle;
        // A row can be empty: with w = 10, h = 1000 and corners of the same size, both middle
        // columns of row 0 give about 0.01 + 0.998, which is more than 1.
        if (!inside(seed, y)) {
            if (seed + 1 >= box.right || !inside(seed + 1, y)) continue;
            ++seed;
        }
        int lo = box.left, hi = seed;  // the first column inside lies in [lo, hi]
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (inside(mid, y))
                hi = mid;
            else
                lo = mid + 1;
        }
        const int left = lo;
        lo = seed;
        hi = box.right - 1;  // the last column inside lies in [lo, hi]
        while (lo < hi) {
            // Rounds up, unlike the search above. With lo = 4 and hi = 5, rounding down would give
            // mid = 4, and lo = mid would never end the loop.
            const int mid = hi - (hi - lo) / 2;
            if (inside(mid, y))
                lo = mid;
            else
                hi = mid - 1;
        }
        rows[static_cast<std::size_t>(y - top)].push_back({left, lo + 1});
    }
    return RegionData::FromRows(top, rows);
}

RegionData PolygonSet(std::span<const POINT> points, std::span<const int> counts, int fill_mode) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    std::size_t at = 0;
    int top = 0, bottom = 0;
    bool any = false;
    for (int count : counts) {
        // A count that is negative or runs past the points ends the reading; polygons already read
        // are kept.
        if (count < 0 || at + static_cast<std::size_t>(count) > points.size()) break;
        for (int i = 0; i < count; ++i) {
            const POINT a = points[at + static_cast<std::size_t>(i)];
            const POINT b = points[at + static_cast<std::size_t>((i + 1) % count)];
            if (!any) {
                top = a.y;
                bottom = a.y;
                any = true;
            }
            top = std::min({top, a.y, b.y});
            bottom = std::max({bottom, a.y, b.y});
            // A level edge never crosses the centre line of a row, and its zero height would be a
            // divisor below. Other edges are stored upper end first, with dir keeping the original
            // direction.
            if (a.y == b.y) continue;
            if (a.y < b.y)
                edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
            else
                edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
        }
        at += static_cast<std::size_t>(count);
    }
    if (!any || bottom <= top) return {};
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(bottom - top));
    std::vector<std::pair<double, int>> crossings;
    for (int y = top; y < bottom; ++y) {
        const double sy = y + 0.5;
        crossings.clear();
        for (const Edge& e : edges) {
            // Vertices have whole coordinates and sy lies halfway between two, so the line never
            // passes through a vertex and no crossing is counted twice.
            if (sy < e.y0 || sy >= e.y1) continue;
            crossings.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
        }
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        auto& row = rows[static_cast<std::size_t>(y - top)];
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            // Take a square from 0 to 10 around one from 2 to 8 drawn in the same direction. The
            // crossings 0, 2, 8, 10 give windings 1, 2, 1, so WINDING fills everything, while
            // ALTERNATE takes the pieces at i = 0 and 2 and leaves the hole.
            const bool inside = fill_mode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside) continue;
            // Pixels whose centres lie in [xa, xb).
            const int left = static_cast<int>(std::ceil(crossings[i].first - 0.5));
            // Both ends round alike, so shapes sharing an edge share no pixel: a crossing at 2.5
            // gives 2, which takes in pixel 2 as a left end and leaves it out as a right end.
            const int right = static_cast<int>(std::ceil(crossings[i + 1].first - 0.5));
            if (right > left) row.push_back({left, right});
        }
    }
    return RegionData::FromRows(top, rows);
}

std::vector<POINT> OrderedBoundary(const RegionData& boundary, double cx, double cy) {
    std::vector<std::pair<double, POINT>> keyed;
    for (const Band& b : boundary.Bands())
        for (int y = b.top; y < b.bottom; ++y)
            for (const Span& s : b.spans)
                for (int x = s.left; x < s.right; ++x) {
                    // The y difference is negated because rows grow downward, so angles run
                    // counterclockwise on screen from the right-hand axis. About the centre (2,
                    // 2), pixel (3, 1) gets about 0.32 and pixel (3, 2) gets -0.32, moved to about
                    // 5.96, so it sorts late.
                    double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
                    if (a < 0) a += 2 * M_PI;
                    keyed.push_back({a, POINT{x, y}});
                }
    // Distance from the centre plays no part; the stable sort keeps pixels of equal angle in row
    // order, left to right.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    std::vector<POINT> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

}  // namespace merok::gdi
