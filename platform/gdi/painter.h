// The pixel side of drawing: inks (what a pen or brush gives each pixel), and the painter that
// puts a region of a device context's pixels through a raster operation, within its clip.
#pragma once

#include <array>
#include <vector>

#include "platform/gdi/gdi_internal.h"

namespace merok::gdi {

class PageSink;

// A brush or pen colour realised for one device context. Patterns are 8 x 8 cells aligned to
// the brush origin in raster coordinates; transparent cells leave the destination alone.
struct Ink {
    bool none = true;
    bool patterned = false;
    Pixel solid = 0;
    std::array<Pixel, 64> cells{};
    std::array<bool, 64> opaque{};
    POINT org;  // raster coordinates

    static Ink Solid(Pixel p) {
        Ink ink;
        ink.none = false;
        ink.solid = p;
        return ink;
    }
    bool At(int raster_x, int raster_y, Pixel& out) const {
        if (!patterned) {
            out = solid;
            return true;
        }
        const std::size_t i =
            static_cast<std::size_t>(((raster_y - org.y) & 7) * 8 + ((raster_x - org.x) & 7));
        out = cells[i];
        return opaque[i];
    }
};

// The selected brush of the context as ink (none for a hollow brush).
Ink BrushInk(DeviceContext& dc);
Ink BrushInk(DeviceContext& dc, std::uint32_t brush_handle);

struct PenInfo {
    bool none = true;
    int style = PS_SOLID;
    int width = 1;  // device pixels, at least 1
    Pixel color = 0;
};

PenInfo SelectedPen(DeviceContext& dc);

class Painter {
public:
    explicit Painter(DeviceContext& dc);
    bool Active() const { return raster_ != nullptr; }
    // Paints the region (device coordinates) with the ink through the binary operation.
    void Fill(const RegionData& region, const Ink& ink, int rop2);
    // Paints with a per-pixel function of the raster position and the destination pixel; the
    // function answers false to leave a pixel alone.
    // On a page that feeds a vector output, the painted pixels go to its sink too.
    template <class F>
    void ForEach(const RegionData& region, F&& paint) {
        if (!raster_) return;
        const RegionData clipped = Clipped(region);
        if (clipped.Empty()) return;
        std::vector<std::vector<Span>> painted;
        if (sink_)
            painted.resize(
                static_cast<std::size_t>(clipped.Bounds().bottom - clipped.Bounds().top));
        const int top = clipped.Bounds().top;
        for (const Band& band : clipped.Bands())
            for (int y = band.top; y < band.bottom; ++y) {
                Pixel* row = raster_->Row(y);
                for (const Span& s : band.spans)
                    for (int x = s.left; x < s.right; ++x) {
                        Pixel out;
                        if (!paint(x, y, row[x], out)) continue;
                        row[x] = mono_ ? MonoPixel(out) : out;
                        if (!sink_) continue;
                        auto& spans = painted[static_cast<std::size_t>(y - top)];
                        if (!spans.empty() && spans.back().right == x)
                            ++spans.back().right;
                        else
                            spans.push_back({x, x + 1});
                    }
            }
        if (sink_) SinkPixels(RegionData::FromRows(top, painted));
    }
    // The region placed on the raster and cut to the clip.
    RegionData Clipped(const RegionData& region) const;
    Raster* raster() const { return raster_; }
    POINT origin() const { return origin_; }
    bool mono() const { return mono_; }

private:
    void SinkPixels(const RegionData& painted);

    Raster* raster_ = nullptr;
    PageSink* sink_ = nullptr;
    POINT origin_;
    const RegionData* clip_ = nullptr;
    bool mono_ = false;
};

// The pixels of a line from a to b (device coordinates), the end point included or not.
std::vector<POINT> LinePixels(POINT a, POINT b, bool include_end);

// What a pen puts on an outline: the pixels in the pen colour, and the gaps of a styled pen,
// which take the background colour in OPAQUE mode.
struct Outline {
    RegionData on;
    RegionData off;
};

// The outline of connected segments (device coordinates). A one-pixel pen leaves out the end
// point of the last segment unless the path is closed, covers a pixel met twice once, and
// keeps its dash phase across the segments; a wide pen is round and covers both ends. Only the
// pixels inside visible (device coordinates) are kept: the rest could not be painted.
Outline PathOutline(const std::vector<POINT>& points, bool closed, const PenInfo& pen,
                    const RECT& visible);
// The outline of pixels listed in drawing order (a one-pixel outline of a curve), cut to
// visible after the dashes.
Outline PixelOutline(const std::vector<POINT>& pixels, const PenInfo& pen, const RECT& visible);
// Paints a figure: its interior with the brush, then its outline with the pen, each pixel once.
void PaintFigure(DeviceContext& dc, const RegionData& interior, const Outline& outline,
                 const PenInfo& pen);
void StrokePath(DeviceContext& dc, const std::vector<POINT>& points, bool closed,
                const PenInfo& pen);
// The pixels of a round pen of the width along the path, cut to visible.
RegionData WidePathRegion(const std::vector<POINT>& points, bool closed, int width,
                          const RECT& visible);
// The device coordinates a drawing on the context can reach: the bounds of its clip.
RECT DrawableBounds(DeviceContext& dc);

}  // namespace merok::gdi
