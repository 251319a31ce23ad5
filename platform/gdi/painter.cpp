#include "platform/gdi/painter.h"

#include <cstdlib>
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
    info.width = std::max(1, ToDeviceWidth(dc.state, pen->log.lopnWidth.x));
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

std::vector<POINT> LinePixels(POINT a, POINT b, bool include_end) {
    std::vector<POINT> out;
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int steps = std::max(adx, ady);
    out.reserve(static_cast<std::size_t>(steps) + 1);
    // Along the major axis one pixel a step; the minor coordinate is the exact one rounded,
    // halves toward the end point.
    for (int i = 0; i < steps + (include_end ? 1 : 0); ++i) {
        // In 64 bits: a line across the whole 16-bit range overflows 32.
        if (adx >= ady) {
            const long long num = 2LL * i * ady + adx;
            const int off = steps ? static_cast<int>(num / (2LL * adx)) : 0;
            out.push_back({a.x + (dx < 0 ? -i : i), a.y + (dy < 0 ? -off : off)});
        } else {
            const long long num = 2LL * i * adx + ady;
            const int off = static_cast<int>(num / (2LL * ady));
            out.push_back({a.x + (dx < 0 ? -off : off), a.y + (dy < 0 ? -i : i)});
        }
    }
    return out;
}

RegionData WidePathRegion(const std::vector<POINT>& points, bool closed, int width) {
    // A round pen: a disk of the width at every pixel of the centre line.
    std::vector<Span> disk_rows;
    std::vector<int> disk_dy;
    const double r = width / 2.0;
    for (int j = 0; j < width; ++j) {
        int first = -1, last = -1;
        for (int i = 0; i < width; ++i) {
            const double fx = i + 0.5 - r, fy = j + 0.5 - r;
            if (fx * fx + fy * fy <= r * r + 1e-9) {
                if (first < 0) first = i;
                last = i;
            }
        }
        if (first >= 0) {
            disk_rows.push_back({first - width / 2, last - width / 2 + 1});
            disk_dy.push_back(j - width / 2);
        }
    }
    std::vector<POINT> centre;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        auto seg = LinePixels(points[i], points[i + 1], true);
        centre.insert(centre.end(), seg.begin(), seg.end());
    }
    if (closed && n > 1) {
        auto seg = LinePixels(points[n - 1], points[0], true);
        centre.insert(centre.end(), seg.begin(), seg.end());
    }
    if (n == 1) centre.push_back(points[0]);
    if (centre.empty()) return {};
    int top = centre[0].y, bottom = centre[0].y;
    for (const POINT& p : centre) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int row0 = top - width;
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(bottom - top + 2 * width + 1));
    for (const POINT& p : centre)
        for (std::size_t k = 0; k < disk_rows.size(); ++k)
            rows[static_cast<std::size_t>(p.y + disk_dy[k] - row0)].push_back(
                {p.x + disk_rows[k].left, p.x + disk_rows[k].right});
    return RegionData::FromRows(row0, rows);
}

Outline PixelOutline(const std::vector<POINT>& pixels, const PenInfo& pen) {
    Outline out;
    if (pen.none) return out;
    const std::vector<int> dashes = DashPattern(pen.style);
    if (dashes.empty()) {
        out.on = RegionData::FromPixels(pixels);
        return out;
    }
    std::vector<POINT> on, off;
    std::size_t dash = 0;
    int left = dashes[0];
    for (const POINT& p : pixels) {
        (dash % 2 == 0 ? on : off).push_back(p);
        if (--left == 0) {
            dash = (dash + 1) % dashes.size();
            left = dashes[dash];
        }
    }
    out.on = RegionData::FromPixels(std::move(on));
    out.off = RegionData::FromPixels(std::move(off));
    return out;
}

Outline PathOutline(const std::vector<POINT>& points, bool closed, const PenInfo& pen) {
    if (pen.none || points.empty()) return {};
    if (pen.width > 1) return {WidePathRegion(points, closed, pen.width), {}};
    std::vector<POINT> pixels;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        auto seg = LinePixels(points[i], points[i + 1], false);
        pixels.insert(pixels.end(), seg.begin(), seg.end());
    }
    if (closed && n > 1) {
        auto seg = LinePixels(points[n - 1], points[0], false);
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
    return PixelOutline(unique, pen);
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
    PaintFigure(dc, {}, PathOutline(points, closed, pen), pen);
    if (vector) vector.EmitStroke(points, closed);
}

}  // namespace merok::gdi
