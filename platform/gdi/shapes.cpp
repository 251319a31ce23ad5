/*
 * Draws boxes, rounded boxes, ellipses, arcs, pies, chords and polygons with the context's pen and
 * brush. The public calls log themselves, go into the metafile in logical units when the context
 * records one, and otherwise reach DrawBoxFigure, DrawArcFigure or DrawPolygons. These map the
 * coordinates to device pixels, build a pixel set for the interior and an Outline for the pen, and
 * hand both to PaintFigure. Then they describe the same figure as a path to the FigureSink, if it
 * is in use. Box figures share one routine and pass in a set builder and a path builder, which
 * have to describe the same shape.
 */
#include "platform/gdi/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gdi/call_log.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/page_output.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/shape_geometry.h"

namespace merok::gdi {

namespace {

// A figure's set for a box, its corners (if any) shrunk by the given amount, within the rows.
using BoxSet = std::function<RegionData(const RECT& box, int shrink, RowRange rows)>;
// The same figure as a path for a vector output: the box and how much its corners shrink.
using BoxPath =
    std::function<SinkPath(double left, double top, double right, double bottom, double shrink)>;

// The unnamed last parameter is the corner shrink; it is accepted so the function fits BoxPath,
// since a rectangle has no rounding to reduce.
SinkPath RectPath(double l, double t, double r, double b, double) {
    return SinkPath().MoveTo(l, t).LineTo(r, t).LineTo(r, b).LineTo(l, b).Close();
}

// Centre and radii come from the box's edges: (0, 0, 10, 6) gives centre (5, 3) and radii 5 and 3.
SinkPath EllipsePath(double l, double t, double r, double b, double) {
    return SinkPath().Arc((l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2, 0, 2 * M_PI).Close();
}

// Corners of the ellipse of corner_w x corner_h, counterclockwise from the top edge.
BoxPath RoundRectPath(int corner_w, int corner_h) {
    return [=](double l, double t, double r, double b, double shrink) {
        // Moving the box in by shrink on both sides takes twice that off the corner's full width:
        // a corner 20 wide with a shrink of 3 gets a radius of (20 - 6) / 2 = 7. The radius stops
        // at 0, which gives a square corner, and at half the box, where the two corners of a side
        // meet.
        const double rx = std::clamp((corner_w - 2 * shrink) / 2, 0.0, (r - l) / 2);
        const double ry = std::clamp((corner_h - 2 * shrink) / 2, 0.0, (b - t) / 2);
        return SinkPath()
            .MoveTo(r - rx, t)
            .LineTo(l + rx, t)
            .Arc(l + rx, t + ry, rx, ry, M_PI / 2, M_PI)
            .LineTo(l, b - ry)
            .Arc(l + rx, b - ry, rx, ry, M_PI, 3 * M_PI / 2)
            .LineTo(r - rx, b)
            .Arc(r - rx, b - ry, rx, ry, 3 * M_PI / 2, 2 * M_PI)
            .LineTo(r, t + ry)
            .Arc(r - rx, t + ry, rx, ry, 0, M_PI / 2)
            .Close();
    };
}

// The figure's inside over the box and its outline along the middle of the pen's ring.
void EmitBoxFigure(FigureSink& vector, const RECT& all, const PenInfo& pen, const BoxPath& path) {
    if (!vector) return;
    SinkFigure f;
    f.fill_path = path(all.left, all.top, all.right, all.bottom, 0);
    if (!pen.none) {
        // A stroke is centred on its path, so the path runs half a pen width inside the outer box.
        // For a box (0, 0, 10, 10) and a centred pen of 3 the outer box is (-1, -1, 11, 11) and
        // the path runs from 0.5 to 9.5, through the centres of the one-pixel frame's pixels.
        const double h = pen.width / 2.0;
        f.stroke_path = path(all.left + h, all.top + h, all.right - h, all.bottom - h, h);
    }
    vector.Emit(std::move(f));
}

// The box the outline's outer edge follows for a pen of this width.
RECT OuterBox(const RECT& box, const PenInfo& pen) {
    if (pen.style == PS_INSIDEFRAME || pen.width <= 1) return box;
    // The two sides grow by width - 1 together, the odd pixel going to the left and top. A pen of
    // 4 on (0, 0, 10, 10) gives (-2, -2, 11, 11): the left edge covers columns -2 to 1 around
    // column 0, the right edge 7 to 10 around column 9.
    const int grow_lt = pen.width / 2, grow_rb = pen.width - 1 - pen.width / 2;
    return {box.left - grow_lt, box.top - grow_lt, box.right + grow_rb, box.bottom + grow_rb};
}

// Tests pixels one by one at their centres, the same rule the figure sets follow. The cost grows
// with the region's area, so callers cut the region to the visible part first wherever they can.
RegionData Filter(const RegionData& region, const std::function<bool(double, double)>& keep) {
    std::vector<POINT> pixels;
    for (const Band& b : region.Bands())
        for (int y = b.top; y < b.bottom; ++y)
            for (const Span& s : b.spans)
                for (int x = s.left; x < s.right; ++x)
                    if (keep(x + 0.5, y + 0.5)) pixels.push_back({x, y});
    return RegionData::FromPixels(std::move(pixels));
}

void DrawBoxFigure(DeviceContext& dc, const RECT& logical, const BoxSet& set, bool straight,
                   const BoxPath& path) {
    const RECT box = ToDeviceRect(dc.state, logical);
    const PenInfo pen = SelectedPen(dc);
    FigureSink vector(dc, pen, true);
    // Rows beyond the clip are never painted: one more each side keeps the boundary exact. A
    // dashed outline needs the whole boundary for its order.
    const RECT visible = DrawableBounds(dc);
    const bool ordered =
        pen.width == 1 && !straight && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME;
    const RowRange rows = ordered ? RowRange{} : RowRange{visible.top - 1, visible.bottom + 1};
    if (pen.none) {
        // Without a pen the interior alone is painted, one pixel smaller at the right and bottom.
        // The empty outline goes with it, and EmitBoxFigure leaves out the stroke for such a pen.
        const RECT inside{box.left, box.top, box.right - 1, box.bottom - 1};
        PaintFigure(dc, set(inside, 0, rows), {}, pen);
        EmitBoxFigure(vector, inside, pen, path);
        return;
    }
    const RECT outer = OuterBox(box, pen);
    const RegionData all = set(outer, 0, rows);
    Outline outline;
    if (pen.width == 1) {
        if (pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME) {
            outline.on = all.Boundary();
        } else if (straight) {
            // The corners are pixels to be drawn, while the box excludes its right and bottom
            // edges, hence the - 1: (0, 0, 10, 10) has its corners at 0 and 9.
            outline = PathOutline({{outer.left, outer.top},
                                   {outer.right - 1, outer.top},
                                   {outer.right - 1, outer.bottom - 1},
                                   {outer.left, outer.bottom - 1}},
                                  true, pen, visible);
        } else {
            // Dashes have to follow the curve, and a region only stores rows, so the boundary is
            // first put in order around the centre.
            outline = PixelOutline(OrderedBoundary(all.Boundary(), (outer.left + outer.right) / 2.0,
                                                   (outer.top + outer.bottom) / 2.0),
                                   pen, visible);
        }
    } else {
        const int w = pen.width;
        // The outline of a wide pen is the outer set less the same figure moved in by the pen's
        // width. Passing w as the shrink reduces rounded corners along with the box, and both sets
        // use the same rows so that they match when subtracted.
        const RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
        outline.on = all.Subtract(set(inner, w, rows));
    }
    PaintFigure(dc, all, outline, pen);
    EmitBoxFigure(vector, outer, pen, path);
}

enum class ArcKind { kArc, kPie, kChord };

// Builds the arc from an ellipse's boundary by keeping the pixels whose angle lies in the sweep,
// then adds the straight edges of a pie or chord. Angles are in radians, counter-clockwise on the
// screen, with 0 at the right.
void DrawArcFigure(DeviceContext& dc, const RECT& logical, POINT start_l, POINT end_l,
                   ArcKind kind) {
    const RECT box = ToDeviceRect(dc.state, logical);
    const POINT start = ToDevice(dc.state, start_l), end = ToDevice(dc.state, end_l);
    const PenInfo pen = SelectedPen(dc);
    // An arc has no interior, so without a pen nothing is left to draw.
    if (kind == ArcKind::kArc && pen.none) return;
    const RECT outer =
        pen.none ? RECT{box.left, box.top, box.right - 1, box.bottom - 1} : OuterBox(box, pen);
    const double cx = (outer.left + outer.right) / 2.0, cy = (outer.top + outer.bottom) / 2.0;
    const double rx = (outer.right - outer.left) / 2.0, ry = (outer.bottom - outer.top) / 2.0;
    // The radii are divisors below, and the clamps need at least one pixel between the box's
    // edges; an empty or inverted box therefore ends here.
    if (rx <= 0 || ry <= 0) return;
    FigureSink vector(dc, pen, kind != ArcKind::kArc);
    auto angle = [&](double x, double y) {
        // Device y grows downwards, so it is negated to make angles grow counter-clockwise.
        // Negative results of atan2 move up a full turn, which keeps angles from 0 to 2 pi.
        double a = std::atan2(-(y - cy), x - cx);
        return a < 0 ? a + 2 * M_PI : a;
    };
    const double a0 = angle(start.x, start.y), a1 = angle(end.x, end.y);
    double sweep = a1 - a0;
    // An end angle at or before the start means the arc passes through 0: from 270 to 90 degrees
    // is -180, which becomes 180. Equal angles give a full turn, so identical radials draw the
    // whole ellipse.
    if (sweep <= 0) sweep += 2 * M_PI;
    auto in_sweep = [&](double x, double y) {
        double d = angle(x, y) - a0;
        if (d < 0) d += 2 * M_PI;
        // The small tolerance keeps pixels that lie on the end radial from being lost to rounding.
        return d <= sweep + 1e-9;
    };
    // Where each radial meets the ellipse, as a pixel of the box.
    auto on_ellipse = [&](POINT p) {
        const double dx = p.x - cx, dy = p.y - cy;
        // n tells how many times farther out than the ellipse the point lies, so dividing by it
        // slides the point along its radial onto the curve. In a box (0, 0, 10, 10), point (15, 5)
        // has n = 2 and lands on x = 10, which the clamp brings back to column 9. A point at the
        // centre has n = 0 and stays there.
        const double n = std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
        const double t = n > 0 ? 1.0 / n : 0.0;
        const int x = static_cast<int>(std::floor(cx + t * dx));
        const int y = static_cast<int>(std::floor(cy + t * dy));
        return POINT{std::clamp(x, outer.left, outer.right - 1),
                     std::clamp(y, outer.top, outer.bottom - 1)};
    };
    const POINT ps = on_ellipse(start), pe = on_ellipse(end);
    const POINT centre{std::clamp(static_cast<int>(std::floor(cx)), outer.left, outer.right - 1),
                       std::clamp(static_cast<int>(std::floor(cy)), outer.top, outer.bottom - 1)};
    // What lies outside the clip is never painted: the sets keep only its rows and one more
    // each side (for the boundary), and the per-pixel tests below skip the rest, except where
    // a dashed outline needs the whole arc for its order.
    const RECT visible = DrawableBounds(dc);
    const bool dashed = pen.width == 1 && pen.style != PS_SOLID && pen.style != PS_INSIDEFRAME;
    const RowRange rows = dashed ? RowRange{} : RowRange{visible.top - 1, visible.bottom + 1};
    const RegionData all = EllipseSet(outer, rows);
    const RegionData seen = all.Intersect(RegionData::FromRect(visible));

    Outline outline;
    if (!pen.none) {
        const RegionData ring =
            pen.width == 1
                ? all.Boundary()
                : all.Subtract(EllipseSet({outer.left + pen.width, outer.top + pen.width,
                                           outer.right - pen.width, outer.bottom - pen.width},
                                          rows));
        const RegionData arc =
            Filter(dashed ? ring : ring.Intersect(RegionData::FromRect(visible)), in_sweep);
        std::vector<POINT> chord_path;
        // The straight edges start where the arc ends and lead back to where it starts, so arc and
        // edges form one continuous run for the dash pattern.
        if (kind == ArcKind::kPie) chord_path = {pe, centre, ps};
        if (kind == ArcKind::kChord) chord_path = {pe, ps};
        if (dashed) {
            std::vector<POINT> ordered;
            for (const POINT& p : OrderedBoundary(arc, cx, cy)) ordered.push_back(p);
            // OrderedBoundary starts at the rightmost point, but the dashes have to start at the
            // start radial. For an arc from 270 to 90 degrees the list begins with the pixels from
            // 0 to 90, and the rotation puts those from 270 on in front. If no pixel reaches a0
            // the order stays as it is.
            std::rotate(
                ordered.begin(),
                std::find_if(ordered.begin(), ordered.end(),
                             [&](const POINT& p) { return angle(p.x + 0.5, p.y + 0.5) >= a0; }),
                ordered.end());
            for (std::size_t i = 0; i + 1 < chord_path.size(); ++i) {
                auto seg = LinePixels(chord_path[i], chord_path[i + 1], false);
                ordered.insert(ordered.end(), seg.begin(), seg.end());
            }
            outline = PixelOutline(ordered, pen, visible);
        } else {
            outline.on = arc;
            if (!chord_path.empty())
                outline.on = outline.on.Union(PathOutline(chord_path, false, pen, visible).on);
        }
    }
    RegionData interior;
    if (kind == ArcKind::kPie) {
        // The ellipse's pixels within the sweep are the pie's slice; only visible ones are tested.
        interior = Filter(seen, in_sweep);
    } else if (kind == ArcKind::kChord) {
        // The side of the chord the arc lies on.
        const double mid = a0 + sweep / 2;
        // The middle of the arc shows which side to fill. A sweep from 0 to 180 degrees has its
        // middle at the top of the ellipse, so the part above the chord is kept; the sine is
        // subtracted because y grows downwards.
        const double mx = cx + rx * std::cos(mid), my = cy - ry * std::sin(mid);
        const double ex = pe.x + 0.5 - (ps.x + 0.5), ey = pe.y + 0.5 - (ps.y + 0.5);
        auto side = [&](double x, double y) {
            // The sign of this cross product tells on which side of the line from ps to pe a point
            // lies, with 0 on the line. Pixel centres are used throughout, as Filter passes them.
            // When both ends fall on one pixel the result is 0 everywhere, so the whole visible
            // ellipse is kept.
            return ex * (y - (ps.y + 0.5)) - ey * (x - (ps.x + 0.5));
        };
        const bool mid_side = side(mx, my) >= 0;
        interior = Filter(seen, [&](double x, double y) { return (side(x, y) >= 0) == mid_side; });
    }
    PaintFigure(dc, interior, outline, pen);
    if (!vector) return;
    auto figure = [&](double shrink) {
        SinkPath p;
        // Starting a pie at the centre makes the path draw the first radial on its way to the arc,
        // and Close the second. A chord's Close joins the arc's ends directly, and a plain arc
        // stays open.
        if (kind == ArcKind::kPie) p.MoveTo(cx, cy);
        p.Arc(cx, cy, rx - shrink, ry - shrink, a0, a0 + sweep);
        if (kind != ArcKind::kArc) p.Close();
        return p;
    };
    SinkFigure f;
    if (kind != ArcKind::kArc) f.fill_path = figure(0);
    if (!pen.none) f.stroke_path = figure(pen.width / 2.0);
    vector.Emit(std::move(f));
}

}  // namespace

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = LookupDC(hdc);
    // The call is logged before the handle's context is tested, so failed calls show up too.
    // Record and IsMetaDC can both receive a null pointer here and have to accept it; the other
    // figure calls follow the same order.
    Record(dc, "Rectangle", left, top, right, bottom);
    // Metafile records hold their parameters last to first, so the list is the reverse of the
    // call's arguments.
    if (IsMetaDC(dc)) return MetaPut(*dc, meta::kRectangle, {bottom, right, top, left});
    if (!dc) return kFalse;
    DrawBoxFigure(
        *dc, {left, top, right, bottom},
        [](const RECT& box, int, RowRange) { return RegionData::FromRect(box); }, true, RectPath);
    return kTrue;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int corner_w, int corner_h) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "RoundRect", left, top, right, bottom, corner_w, corner_h);
    if (IsMetaDC(dc))
        return MetaPut(*dc, meta::kRoundRect, {corner_h, corner_w, bottom, right, top, left});
    if (!dc) return kFalse;
    // Corner sizes are converted to device units once, so the pixel set and the vector path round
    // by the same amounts.
    const int cw = ToDeviceWidth(dc->state, corner_w), ch = ToDeviceHeight(dc->state, corner_h);
    DrawBoxFigure(
        *dc, {left, top, right, bottom},
        [cw, ch](const RECT& box, int shrink, RowRange rows) {
            // The shrink applies at both ends of the corner ellipse, hence twice, matching
            // RoundRectPath.
            return RoundRectSet(box, cw - 2 * shrink, ch - 2 * shrink, rows);
        },
        false, RoundRectPath(cw, ch));
    return kTrue;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "Ellipse", left, top, right, bottom);
    if (IsMetaDC(dc)) return MetaPut(*dc, meta::kEllipse, {bottom, right, top, left});
    if (!dc) return kFalse;
    DrawBoxFigure(
        *dc, {left, top, right, bottom},
        [](const RECT& box, int, RowRange rows) { return EllipseSet(box, rows); }, false,
        EllipsePath);
    return kTrue;
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "Arc", left, top, right, bottom, xs, ys, xe, ye);
    if (IsMetaDC(dc)) return MetaPut(*dc, meta::kArc, {ye, xe, ys, xs, bottom, right, top, left});
    if (!dc) return kFalse;
    DrawArcFigure(*dc, {left, top, right, bottom}, {xs, ys}, {xe, ye}, ArcKind::kArc);
    return kTrue;
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "Pie", left, top, right, bottom, xs, ys, xe, ye);
    if (IsMetaDC(dc)) return MetaPut(*dc, meta::kPie, {ye, xe, ys, xs, bottom, right, top, left});
    if (!dc) return kFalse;
    DrawArcFigure(*dc, {left, top, right, bottom}, {xs, ys}, {xe, ye}, ArcKind::kPie);
    return kTrue;
}

BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "Chord", left, top, right, bottom, xs, ys, xe, ye);
    if (IsMetaDC(dc)) return MetaPut(*dc, meta::kChord, {ye, xe, ys, xs, bottom, right, top, left});
    if (!dc) return kFalse;
    DrawArcFigure(*dc, {left, top, right, bottom}, {xs, ys}, {xe, ye}, ArcKind::kChord);
    return kTrue;
}

namespace {

// Expects logical points, with counts giving the number of points of each polygon in turn. The
// outlines are built polygon by polygon, the interior from all of them at once so that overlaps
// follow the fill mode.
BOOL DrawPolygons(DeviceContext* dc, std::span<const POINT> points, std::span<const int> counts) {
    if (!dc) return kFalse;
    std::vector<POINT> device;
    device.reserve(points.size());
    for (const POINT& p : points) device.push_back(ToDevice(dc->state, p));
    const PenInfo pen = SelectedPen(*dc);
    FigureSink vector(*dc, pen, true);
    Outline outline;
    const RECT visible = DrawableBounds(*dc);
    std::size_t at = 0;
    for (int count : counts) {
        // All counts are checked before anything is painted, so a bad one fails the call with no
        // figure half drawn. The test for less than 2 comes first and keeps negative counts out of
        // the unsigned sum.
        if (count < 2 || at + static_cast<std::size_t>(count) > device.size()) return kFalse;
        std::vector<POINT> ring(device.begin() + static_cast<std::ptrdiff_t>(at),
                                device.begin() + static_cast<std::ptrdiff_t>(at + count));
        const Outline one = PathOutline(ring, true, pen, visible);
        outline.on = outline.on.Union(one.on);
        // A pixel that is a gap in one polygon's dashes and a dash in another's counts as drawn:
        // subtracting the whole outline so far keeps the on and off sets apart.
        outline.off = outline.off.Union(one.off).Subtract(outline.on);
        at += static_cast<std::size_t>(count);
    }
    PaintFigure(*dc, PolygonSet(device, counts, dc->state.poly_fill_mode), outline, pen);
    if (vector) {
        SinkFigure f;
        at = 0;
        for (int count : counts) {
            for (int i = 0; i < count; ++i) {
                // A device point names a pixel, while the path needs a position, so it goes
                // through the pixel's centre: (3, 4) becomes (3.5, 4.5).
                const POINT p = device[at + static_cast<std::size_t>(i)];
                if (i == 0)
                    f.fill_path.MoveTo(p.x + 0.5, p.y + 0.5);
                else
                    f.fill_path.LineTo(p.x + 0.5, p.y + 0.5);
            }
            f.fill_path.Close();
            at += static_cast<std::size_t>(count);
        }
        f.stroke_path = f.fill_path;
        f.winding = dc->state.poly_fill_mode == WINDING;
        f.round = pen.width > 1;
        vector.Emit(std::move(f));
    }
    return kTrue;
}

}  // namespace

BOOL PolyPolygon(HDC hdc, std::span<const POINT> points, std::span<const int> counts) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "PolyPolygon", static_cast<int>(points.size()), static_cast<int>(counts.size()));
    if (IsMetaDC(dc)) return MetaPutPolyPolygon(*dc, points, counts);
    return DrawPolygons(dc, points, counts);
}

BOOL Polygon(HDC hdc, std::span<const POINT> points) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "Polygon", static_cast<int>(points.size()));
    if (IsMetaDC(dc)) return MetaPutPoints(*dc, meta::kPolygon, points);
    const int count = static_cast<int>(points.size());
    // One polygon is the case of a single count. The span points at the local count, which
    // outlives the call; fewer than two points fail in DrawPolygons.
    return DrawPolygons(dc, points, std::span<const int>(&count, 1));
}

}  // namespace merok::gdi
