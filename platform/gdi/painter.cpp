#include "platform/gdi/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>
#include <utility>

#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/page_output.h"
#include "platform/gdi/raster_ops.h"

namespace merok::gdi {

namespace {

// Dash patterns of the styled cosmetic pens: alternate run lengths, drawn first.
std::vector<int> DashPattern(int style) {
    switch (style) {
        case PS_DASH:
            return {18, 6};
        case PS_DOT:
            return {3, 3};
        case PS_DASHDOT:
            return {9, 6, 3, 6};
        case PS_DASHDOTDOT:
            return {9, 3, 3, 3, 3, 3};
        default:
            return {};
    }
}

// Device coordinates hold 16 bits, so a pen this wide already covers, about any point of them,
// every pixel a context can show: a wider one draws the same pixels, and only costs more.
constexpr int kMaxPenWidth = 1 << 18;

}  // namespace

Ink BrushInk(DeviceContext& dc) {
    return BrushInk(dc, dc.state.brush.value);
}

Ink BrushInk(DeviceContext& dc, std::uint32_t brush_handle) {
    const BrushObject* brush = LookupBrush(brush_handle);
    Ink ink;
    if (!brush || brush->log.lbStyle == BS_NULL) return ink;
    ink.none = false;
    if (brush->log.lbStyle == BS_SOLID) {
        ink.solid = DevicePixel(dc, brush->log.lbColor);
        return ink;
    }
    ink.patterned = true;
    ink.org = {dc.state.brush_org.x, dc.state.brush_org.y};
    const Pixel text = DevicePixel(dc, dc.state.text_color);
    const Pixel back = DevicePixel(dc, dc.state.bk_color);
    const bool mono = TargetIsMono(dc);
    for (std::size_t i = 0; i < 64; ++i) {
        if (brush->log.lbStyle == BS_HATCHED) {
            ink.cells[i] = brush->bits[i] ? DevicePixel(dc, brush->log.lbColor) : back;
            ink.opaque[i] = brush->bits[i] || dc.state.bk_mode == OPAQUE;
        } else if (brush->colour_pattern) {
            ink.cells[i] = mono ? MonoPixel(brush->pixels[i]) : brush->pixels[i];
            ink.opaque[i] = true;
        } else {
            ink.cells[i] = brush->bits[i] ? text : back;
            ink.opaque[i] = true;
        }
    }
    return ink;
}

PenInfo SelectedPen(DeviceContext& dc) {
    const PenObject* pen = LookupPen(dc.state.pen.value);
    PenInfo info;
    if (!pen || pen->log.lopnStyle == static_cast<UINT>(PS_NULL)) return info;
    info.none = false;
    info.style = static_cast<int>(pen->log.lopnStyle);
    info.width = std::clamp(ToDeviceWidth(dc.state, pen->log.lopnWidth.x), 1, kMaxPenWidth);
    info.color = DevicePixel(dc, pen->log.lopnColor);
    // Styles other than solid and inside-frame hold only for one-pixel pens.
    if (info.width > 1 && info.style != PS_INSIDEFRAME) info.style = PS_SOLID;
    return info;
}

Painter::Painter(DeviceContext& dc) {
    raster_ = TargetRaster(dc);
    origin_ = dc.origin;
    clip_ = &EffectiveClip(dc);
    mono_ = TargetIsMono(dc);
    if (raster_) sink_ = ActiveSink(dc);
}

RegionData Painter::Clipped(const RegionData& region) const {
    RegionData placed = region;
    placed.Offset(origin_.x, origin_.y);
    return placed.Intersect(*clip_);
}

void Painter::SinkPixels(const RegionData& painted) {
    sink_->PaintPixels(painted, *raster_);
}

void Painter::Fill(const RegionData& region, const Ink& ink, int rop2) {
    if (ink.none) return;
    if (sink_ && !ink.patterned && rop2 == R2_COPYPEN) {
        // One colour over the whole region: the sink gets it as such.
        PageSink* sink = std::exchange(sink_, nullptr);
        const Pixel color = mono_ ? MonoPixel(ink.solid) : ink.solid;
        Fill(region, ink, rop2);
        sink_ = sink;
        sink_->FillRegion(Clipped(region), color);
        return;
    }
    ForEach(region, [&](int x, int y, Pixel dst, Pixel& out) {
        Pixel p;
        if (!ink.At(x, y, p)) return false;
        out = ApplyRop2(rop2, p, dst);
        return true;
    });
}

namespace {

// Pixel i of the line from a to b: along the major axis one pixel a step; the minor coordinate
// is the exact one rounded, halves toward the end point.
POINT LinePixelAt(POINT a, POINT b, int i) {
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    // In 64 bits: a line across the whole 16-bit range overflows 32.
    if (adx >= ady) {
        const int off = adx ? static_cast<int>((2LL * i * ady + adx) / (2LL * adx)) : 0;
        return {a.x + (dx < 0 ? -i : i), a.y + (dy < 0 ? -off : off)};
    }
    const int off = static_cast<int>((2LL * i * adx + ady) / (2LL * ady));
    return {a.x + (dx < 0 ? -off : off), a.y + (dy < 0 ? -i : i)};
}

bool InRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Visits the steps 0..last of the line from a to b whose pixels lie within [lo, hi) on both
// axes, in order, while visit answers true. Each coordinate moves one way along the line, so
// those steps are one run: its start is found by halving.
template <class F>
void VisitStepsWithin(POINT a, POINT b, int last, POINT lo, POINT hi, F&& visit) {
    auto inside = [&](POINT p) { return p.x >= lo.x && p.x < hi.x && p.y >= lo.y && p.y < hi.y; };
    auto before = [&](int i) {
        const POINT p = LinePixelAt(a, b, i);
        const bool x_before = b.x >= a.x ? p.x < lo.x : p.x >= hi.x;
        const bool y_before = b.y >= a.y ? p.y < lo.y : p.y >= hi.y;
        return x_before || y_before;
    };
    int first = 0, end = last + 1;
    while (first < end) {
        const int mid = first + (end - first) / 2;
        if (before(mid))
            first = mid + 1;
        else
            end = mid;
    }
    for (int i = first; i <= last; ++i) {
        const POINT p = LinePixelAt(a, b, i);
        if (!inside(p) || !visit(p)) break;
    }
}

// The columns of row j of a round pen of the width (a width x width box) whose centres lie in
// its circle: first > last when none. The columns that pass form one run about the middle, so
// the square root gives the ends nearly and the exact test settles them.
struct DiskRow {
    int first = 0;
    int last = -1;
};

DiskRow DiskRowAt(int j, int width) {
    const double r = width / 2.0;
    const double fy = j + 0.5 - r;
    auto inside = [&](int i) {
        const double fx = i + 0.5 - r;
        return fx * fx + fy * fy <= r * r + 1e-9;
    };
    const int middle = width / 2;
    if (!inside(middle)) return {};
    const double reach = std::sqrt(std::max(0.0, r * r - fy * fy));
    DiskRow row;
    row.first = std::clamp(static_cast<int>(std::ceil(r - 0.5 - reach)), 0, middle);
    row.last = std::clamp(static_cast<int>(std::floor(r - 0.5 + reach)), middle, width - 1);
    while (row.first > 0 && inside(row.first - 1)) --row.first;
    while (!inside(row.first)) ++row.first;
    while (row.last + 1 < width && inside(row.last + 1)) ++row.last;
    while (!inside(row.last)) --row.last;
    return row;
}

}  // namespace

std::vector<POINT> LinePixels(POINT a, POINT b, bool include_end) {
    std::vector<POINT> out;
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    out.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i < steps + (include_end ? 1 : 0); ++i) out.push_back(LinePixelAt(a, b, i));
    return out;
}

RECT DrawableBounds(DeviceContext& dc) {
    RECT r = EffectiveClip(dc).Bounds();
    return {r.left - dc.origin.x, r.top - dc.origin.y, r.right - dc.origin.x,
            r.bottom - dc.origin.y};
}

RegionData WidePathRegion(const std::vector<POINT>& points, bool closed, int width,
                          const RECT& visible) {
    // A round pen: a disk of the width at every pixel of the centre line. Only the centre
    // pixels whose disk reaches the visible rectangle and the rows inside it are worked out,
    // and spans are cut to it.
    if (points.empty() || IsRectEmpty(visible)) return {};
    const long long half = width / 2;
    // The disk at p covers p - half .. p - half + width - 1 on each axis. Clamped to the
    // coordinate range, which no centre pixel leaves.
    auto clamp = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    };
    const POINT reach_lo{clamp(visible.left - (width - half)), clamp(visible.top - (width - half))};
    const POINT reach_hi{clamp(visible.right + half), clamp(visible.bottom + half)};
    const int height = visible.bottom - visible.top;
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(height));
    std::vector<bool> full(static_cast<std::size_t>(height), false);
    int full_rows = 0;
    auto stamp = [&](POINT p) {
        const long long x0 = p.x - half, y0 = p.y - half;
        if (x0 >= visible.right || x0 + width <= visible.left) return;
        const long long from = std::max(0LL, visible.top - y0);
        const long long to = std::min(static_cast<long long>(width), visible.bottom - y0);
        for (long long j = from; j < to; ++j) {
            const std::size_t at = static_cast<std::size_t>(y0 + j - visible.top);
            if (full[at]) continue;
            const DiskRow d = DiskRowAt(static_cast<int>(j), width);
            if (d.first > d.last) continue;
            const Span s{static_cast<int>(std::max<long long>(x0 + d.first, visible.left)),
                         static_cast<int>(std::min<long long>(x0 + d.last + 1, visible.right))};
            if (s.left >= s.right) continue;
            // The disks of neighbouring centre pixels overlap: grow the last span rather than
            // keep every one for the sort.
            auto& row = rows[at];
            if (!row.empty() && s.left <= row.back().right && s.right >= row.back().left)
                row.back() = {std::min(s.left, row.back().left),
                              std::max(s.right, row.back().right)};
            else
                row.push_back(s);
            if (row.back().left == visible.left && row.back().right == visible.right) {
                row = {row.back()};
                full[at] = true;
                ++full_rows;
            }
        }
    };
    auto add_segment = [&](POINT a, POINT b) {
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        VisitStepsWithin(a, b, steps, reach_lo, reach_hi, [&](POINT p) {
            stamp(p);
            return full_rows < height;
        });
    };
    const std::size_t n = points.size();
    for (std::size_t i = 0; i + 1 < n; ++i) add_segment(points[i], points[i + 1]);
    if (closed && n > 1) add_segment(points[n - 1], points[0]);
    if (n == 1) add_segment(points[0], points[0]);
    return RegionData::FromRows(visible.top, rows);
}

Outline PixelOutline(const std::vector<POINT>& pixels, const PenInfo& pen, const RECT& visible) {
    Outline out;
    if (pen.none) return out;
    const std::vector<int> dashes = DashPattern(pen.style);
    std::vector<POINT> on, off;
    if (dashes.empty()) {
        for (const POINT& p : pixels)
            if (InRect(visible, p)) on.push_back(p);
        out.on = RegionData::FromPixels(std::move(on));
        return out;
    }
    // The dash phase runs over every pixel; only the visible ones are kept.
    std::size_t dash = 0;
    int left = dashes[0];
    for (const POINT& p : pixels) {
        if (InRect(visible, p)) (dash % 2 == 0 ? on : off).push_back(p);
        if (--left == 0) {
            dash = (dash + 1) % dashes.size();
            left = dashes[dash];
        }
    }
    out.on = RegionData::FromPixels(std::move(on));
    out.off = RegionData::FromPixels(std::move(off));
    return out;
}

Outline PathOutline(const std::vector<POINT>& points, bool closed, const PenInfo& pen,
                    const RECT& visible) {
    if (pen.none || points.empty()) return {};
    if (pen.width > 1) return {WidePathRegion(points, closed, pen.width, visible), {}};
    const std::size_t n = points.size();
    std::vector<std::pair<POINT, POINT>> segments;
    for (std::size_t i = 0; i + 1 < n; ++i) segments.push_back({points[i], points[i + 1]});
    if (closed && n > 1) segments.push_back({points[n - 1], points[0]});
    if (DashPattern(pen.style).empty()) {
        // Without dashes neither order nor repeats matter: only the visible steps are walked.
        std::vector<POINT> pixels;
        for (const auto& [a, b] : segments) {
            const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
            VisitStepsWithin(a, b, steps - 1, {visible.left, visible.top},
                             {visible.right, visible.bottom}, [&](POINT p) {
                                 pixels.push_back(p);
                                 return true;
                             });
        }
        return PixelOutline(pixels, pen, visible);
    }
    std::vector<POINT> pixels;
    for (const auto& [a, b] : segments) {
        auto seg = LinePixels(a, b, false);
        pixels.insert(pixels.end(), seg.begin(), seg.end());
    }
    std::vector<POINT> unique;
    std::unordered_set<std::uint64_t> seen;
    for (const POINT& p : pixels) {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y)) << 32) |
            static_cast<std::uint32_t>(p.x);
        if (seen.insert(key).second) unique.push_back(p);
    }
    return PixelOutline(unique, pen, visible);
}

void PaintFigure(DeviceContext& dc, const RegionData& interior, const Outline& outline,
                 const PenInfo& pen) {
    Painter painter(dc);
    if (!painter.Active()) return;
    const bool gaps = dc.state.bk_mode == OPAQUE && !outline.off.Empty();
    RegionData fill = interior.Subtract(outline.on);
    if (gaps) fill = fill.Subtract(outline.off);
    painter.Fill(fill, BrushInk(dc), dc.state.rop2);
    if (pen.none) return;
    painter.Fill(outline.on, Ink::Solid(pen.color), dc.state.rop2);
    if (gaps)
        painter.Fill(outline.off, Ink::Solid(DevicePixel(dc, dc.state.bk_color)), dc.state.rop2);
}

void StrokePath(DeviceContext& dc, const std::vector<POINT>& points, bool closed,
                const PenInfo& pen) {
    if (pen.none) return;
    FigureSink vector(dc, pen, false);
    PaintFigure(dc, {}, PathOutline(points, closed, pen, DrawableBounds(dc)), pen);
    if (vector) vector.EmitStroke(points, closed);
}

}  // namespace merok::gdi
