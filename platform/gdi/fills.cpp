/*
 * Paints rectangles, regions, single pixels and flooded areas, and records the calls instead when
 * the context is a metafile. A painting call looks up its context, turns its shape into a device
 * region and hands that to Painter, either directly or through PatRegion, which applies a ternary
 * operation pixel by pixel. Two coordinate spaces meet here: Painter takes points without
 * dc.origin, while the clip and the raster are addressed with it added. Code that tests the clip
 * or reads the raster must therefore add the origin, and take it off again before painting.
 */
#include "platform/gdi/fills.h"

#include <algorithm>

#include "platform/gdi/blit.h"
#include "platform/gdi/call_log.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/raster_ops.h"

namespace merok::gdi {

namespace {

// Paints a device region with a brush through a ternary operation using only the pattern.
void PatRegion(DeviceContext& dc, const RegionData& region, const Ink& ink, DWORD rop) {
    // The callback answers false to leave a pixel untouched. The brush is asked only when the
    // operation uses a pattern, which is why callers can pass an empty Ink with DSTINVERT.
    Painter(dc).ForEach(region, [&](int x, int y, Pixel dst, Pixel& out) {
        Pixel p = 0;
        if (Rop3UsesPattern(rop) && !ink.At(x, y, p)) return false;
        out = ApplyRop3(rop, p, 0, dst);
        return true;
    });
}

// A region object placed by the context's origins.
RegionData PlacedRegion(DeviceContext& dc, const RegionObject& region) {
    // Works on a copy, so the region object itself stays where it is. Mapping only the point (0,
    // 0) picks up the origins but no scaling: if it lands on (20, 10), the whole region moves by
    // 20 and 10 and keeps its size.
    RegionData data = region.data;
    const POINT shift = ToDevice(dc.state, {0, 0});
    data.Offset(shift.x, shift.y);
    return data;
}

// Takes a rectangle already in device units, so the edge thickness does not scale with the
// mapping. For {0, 0, 10, 5} with w and h of 1 the hole is {1, 1, 9, 4}, leaving 50 - 24 = 26
// pixels.
RegionData FrameOf(const RECT& r, int w, int h) {
    const RegionData outer = RegionData::FromRect(r);
    return outer.Subtract(RegionData::FromRect({r.left + w, r.top + h, r.right - w, r.bottom - h}));
}

}  // namespace

int FillRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "FillRect", rect, brush);
    // The last argument tells a filled rectangle (false) from a frame (true). A metafile call
    // returns here, before the brush handle is checked.
    if (IsMetaDC(dc)) return MetaFillRect(*dc, rect, brush, false);
    if (!dc || !LookupBrush(brush.value)) return 0;
    PatRegion(*dc, RegionData::FromRect(ToDeviceRect(dc->state, rect)), BrushInk(*dc, brush.value),
              PATCOPY);
    return 1;
}

int FrameRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "FrameRect", rect, brush);
    if (IsMetaDC(dc)) return MetaFillRect(*dc, rect, brush, true);
    if (!dc || !LookupBrush(brush.value)) return 0;
    PatRegion(*dc, FrameOf(ToDeviceRect(dc->state, rect), 1, 1), BrushInk(*dc, brush.value),
              PATCOPY);
    return 1;
}

void InvertRect(HDC hdc, const RECT& rect) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "InvertRect", rect);
    if (IsMetaDC(dc)) {
        // Recorded as a pattern blit with its arguments in reverse order and sizes in place of the
        // far edges: left 10, top 20, right 50, bottom 40 is written as 20, 40, 20, 10 after the
        // two operation words.
        MetaPut(*dc, meta::kPatBlt,
                {LowWord(DSTINVERT), HighWord(DSTINVERT), rect.bottom - rect.top,
                 rect.right - rect.left, rect.top, rect.left});
        return;
    }
    if (!dc) return;
    PatRegion(*dc, RegionData::FromRect(ToDeviceRect(dc->state, rect)), {}, DSTINVERT);
}

void DrawFocusRect(HDC hdc, const RECT& rect) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "DrawFocusRect", rect);
    if (!dc) return;
    Painter(*dc).ForEach(FrameOf(ToDeviceRect(dc->state, rect), 1, 1),
                         [](int x, int y, Pixel dst, Pixel& out) {
                             // The dots depend on the pixel's coordinates, not on the rectangle's
                             // corner, so a second call with the same rectangle meets the same
                             // pixels and the exclusive or restores them.
                             if ((x + y) & 1) return false;
                             out = dst ^ kWhitePixel;
                             return true;
                         });
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "FillRgn", region, brush);
    // The two zeros fill the width and height slots, which only FrameRgn has values for.
    if (IsMetaDC(dc)) return MetaPutRegionCall(*dc, meta::kFillRegion, region, brush, 0, 0);
    const RegionObject* r = LookupRegion(region.value);
    if (!dc || !r || !LookupBrush(brush.value)) return kFalse;
    PatRegion(*dc, PlacedRegion(*dc, *r), BrushInk(*dc, brush.value), PATCOPY);
    return kTrue;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "PaintRgn", region);
    if (IsMetaDC(dc)) return MetaPutRegionCall(*dc, meta::kPaintRegion, region, {}, 0, 0);
    const RegionObject* r = LookupRegion(region.value);
    if (!dc || !r) return kFalse;
    // Unlike FillRgn, this uses the selected brush and combines it with the destination through
    // the context's binary raster operation.
    Painter(*dc).Fill(PlacedRegion(*dc, *r), BrushInk(*dc), dc->state.rop2);
    return kTrue;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "InvertRgn", region);
    if (IsMetaDC(dc)) return MetaPutRegionCall(*dc, meta::kInvertRegion, region, {}, 0, 0);
    const RegionObject* r = LookupRegion(region.value);
    if (!dc || !r) return kFalse;
    PatRegion(*dc, PlacedRegion(*dc, *r), {}, DSTINVERT);
    return kTrue;
}

namespace {

// The points of the region whose neighbours up to n steps along (dx, dy) (a unit step) on
// either side are in it too. Shrinking by a and then by b is shrinking by a + b, so the steps
// double: a few combines however wide the frame.
RegionData Shrunk(RegionData region, int dx, int dy) {
    // One of dx and dy is zero; the other is the distance to shrink by.
    int n = dx ? dx : dy;
    const int ux = dx ? 1 : 0, uy = dy ? 1 : 0;
    for (int step = 1; n > 0 && !region.Empty(); step *= 2) {
        // For n = 5 the steps are 1, 2 and 2. Starting at 1 matters: a first step of 5 would test
        // only the points 5 away and miss a hole 2 away, whereas each doubled step stays within
        // reach of what earlier rounds have covered.
        const int k = std::min(step, n);
        RegionData ahead = region, behind = region;
        ahead.Offset(k * ux, k * uy);
        behind.Offset(-k * ux, -k * uy);
        region = region.Intersect(ahead).Intersect(behind);
        n -= k;
    }
    return region;
}

}  // namespace

// Width and height are device units and are not scaled. A region 10 pixels wide framed with width
// 3 keeps columns 3 to 6 as interior; one too narrow to have an interior is painted whole.
BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "FrameRgn", region, brush, width, height);
    if (IsMetaDC(dc))
        return MetaPutRegionCall(*dc, meta::kFrameRegion, region, brush, width, height);
    const RegionObject* r = LookupRegion(region.value);
    if (!dc || !r || !LookupBrush(brush.value) || width < 1 || height < 1) return kFalse;
    const RegionData placed = PlacedRegion(*dc, *r);
    // The frame is what the region loses when shrunk by the width and height from each side.
    const RegionData interior = Shrunk(placed, width, 0).Intersect(Shrunk(placed, 0, height));
    PatRegion(*dc, placed.Subtract(interior), BrushInk(*dc, brush.value), PATCOPY);
    return kTrue;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetPixel", x, y, call_log::Hex{color});
    if (IsMetaDC(dc)) {
        MetaPut(*dc, meta::kSetPixel, {LowWord(color), HighWord(color), y, x});
        return color;
    }
    if (!dc) return CLR_INVALID;
    const POINT p = ToDevice(dc->state, {x, y});
    if (!EffectiveClip(*dc).Contains(p.x + dc->origin.x, p.y + dc->origin.y)) return CLR_INVALID;
    const Pixel pixel = DevicePixel(*dc, color);
    // R2_COPYPEN is passed explicitly so that the context's own raster operation has no effect.
    Painter(*dc).Fill(RegionData::FromRect({p.x, p.y, p.x + 1, p.y + 1}), Ink::Solid(pixel),
                      R2_COPYPEN);
    return ColorFromPixel(pixel);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    Raster* raster = TargetRaster(*dc);
    const POINT p = ToDevice(dc->state, {x, y});
    const int rx = p.x + dc->origin.x, ry = p.y + dc->origin.y;
    if (!raster || !EffectiveClip(*dc).Contains(rx, ry)) return CLR_INVALID;
    return ColorFromPixel(raster->At(rx, ry));
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT kind) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "ExtFloodFill", x, y, call_log::Hex{color}, kind);
    if (IsMetaDC(dc))
        return MetaPut(*dc, meta::kExtFloodFill,
                       {static_cast<int>(kind), LowWord(color), HighWord(color), y, x});
    if (!dc) return kFalse;
    Raster* raster = TargetRaster(*dc);
    const POINT p = ToDevice(dc->state, {x, y});
    const int sx = p.x + dc->origin.x, sy = p.y + dc->origin.y;
    const RegionData& clip = EffectiveClip(*dc);
    if (!raster || !clip.Contains(sx, sy)) return kFalse;
    const Pixel target = DevicePixel(*dc, color);
    // Any kind other than FLOODFILLSURFACE counts as a border fill.
    auto fillable = [&](int px, int py) {
        const Pixel v = raster->At(px, py);
        return kind == FLOODFILLSURFACE ? v == target : v != target;
    };
    if (!fillable(sx, sy)) return kFalse;
    const int w = raster->Width();
    std::vector<bool> seen(static_cast<std::size_t>(w) *
                           static_cast<std::size_t>(raster->Height()));
    // An explicit stack replaces recursion, so a large area cannot exhaust the call stack. Pixels
    // are gathered first and painted after the search, because painting earlier would change the
    // colours that fillable reads.
    std::vector<POINT> stack{{sx, sy}}, pixels;
    seen[static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
         static_cast<std::size_t>(sx)] = true;
    while (!stack.empty()) {
        const POINT q = stack.back();
        stack.pop_back();
        pixels.push_back({q.x - dc->origin.x, q.y - dc->origin.y});
        const POINT next[4] = {{q.x + 1, q.y}, {q.x - 1, q.y}, {q.x, q.y + 1}, {q.x, q.y - 1}};
        for (const POINT& n : next) {
            // Must come before the index is computed: in a raster 100 wide, (-1, 2) would give
            // 199, the last pixel of row 1.
            if (!raster->Contains(n.x, n.y)) continue;
            const std::size_t i = static_cast<std::size_t>(n.y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(n.x);
            if (seen[i] || !clip.Contains(n.x, n.y) || !fillable(n.x, n.y)) continue;
            // Marked when pushed rather than when popped, so no pixel enters the stack twice.
            seen[i] = true;
            stack.push_back(n);
        }
    }
    PatRegion(*dc, RegionData::FromPixels(std::move(pixels)), BrushInk(*dc), PATCOPY);
    return kTrue;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) {
    return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER);
}

}  // namespace merok::gdi
