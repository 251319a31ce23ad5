#include "platform/gdi/blit.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/gdi/call_log.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/page_output.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/raster_ops.h"

namespace merok::gdi {

namespace {

// Source pixels of a transfer, already converted for the destination, in destination order.
// The block stands for a width x height rectangle but holds only its window (left, top, cols x
// rows): the part the transfer can use. Outside the window no pixel is present.
struct SourceBlock {
    int width = 0;
    int height = 0;
    RECT window{};
    std::vector<Pixel> pixels;  // the window's, rows top first
    std::vector<bool> present;  // false where the source rectangle leaves its raster
    bool cut = false;           // the destination shows only part of the transfer

    int Cols() const { return window.right - window.left; }
    int Rows() const { return window.bottom - window.top; }
    bool Whole() const {
        return window.left == 0 && window.top == 0 && Cols() == width && Rows() == height;
    }
    // Index of pixel (i, j) of the rectangle in the window's vectors; -1 outside.
    std::ptrdiff_t At(int i, int j) const {
        if (i < window.left || i >= window.right || j < window.top || j >= window.bottom)
            return -1;
        return static_cast<std::ptrdiff_t>(j - window.top) * Cols() + (i - window.left);
    }
    void Allocate(int w, int h, const RECT& win) {
        width = w;
        height = h;
        window = win;
        if (window.right < window.left) window.right = window.left;
        if (window.bottom < window.top) window.bottom = window.top;
        const std::size_t n = static_cast<std::size_t>(Cols()) * static_cast<std::size_t>(Rows());
        pixels.assign(n, 0);
        present.assign(n, false);
    }
};

RECT Meet(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool EqualBoxes(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool IsEmptyBox(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The part of a device rectangle of the destination that its clip lets through.
RECT ShownPart(DeviceContext& dc, const RECT& r) {
    if (EffectiveClip(dc).Empty()) return {r.left, r.top, r.left, r.top};
    return Meet(r, DeviceClipBox(dc));
}

// Reads the window `want` (relative to r) of a rectangle r (device coordinates of the source)
// of the source raster, converting between monochrome and colour for the destination. Only
// the part of the window inside the raster is allocated.
SourceBlock ReadSource(DeviceContext& src, DeviceContext& dest, const RECT& r, RECT want) {
    SourceBlock block;
    Raster* raster = TargetRaster(src);
    const int w = r.right - r.left, h = r.bottom - r.top;
    want = Meet(want, {0, 0, w, h});
    if (raster) {
        const int ox = r.left + src.origin.x, oy = r.top + src.origin.y;
        want = Meet(want, {-ox, -oy, raster->Width() - ox, raster->Height() - oy});
    } else {
        want = {0, 0, 0, 0};
    }
    block.Allocate(w, h, want);
    if (!raster) return block;
    const bool src_mono = TargetIsMono(src), dest_mono = TargetIsMono(dest);
    const Pixel fore = DevicePixel(dest, dest.state.text_color);
    const Pixel back = DevicePixel(dest, dest.state.bk_color);
    const Pixel src_back = ResolveColor(src, src.state.bk_color);
    for (int j = want.top; j < want.bottom; ++j)
        for (int i = want.left; i < want.right; ++i) {
            const int x = r.left + i + src.origin.x, y = r.top + j + src.origin.y;
            if (!raster->Contains(x, y)) continue;
            Pixel p = raster->At(x, y);
            if (src_mono && !dest_mono)
                p = p == kBlackPixel ? fore : back;
            else if (!src_mono && dest_mono)
                p = p == src_back ? kWhitePixel : kBlackPixel;
            const auto k = static_cast<std::size_t>(block.At(i, j));
            block.pixels[k] = p;
            block.present[k] = true;
        }
    return block;
}

// Puts a source block (or none) through the operation onto the destination rectangle.
void Transfer(DeviceContext& dest, const RECT& r, const SourceBlock* block, DWORD rop,
              const std::vector<int>* map_x, const std::vector<int>* map_y) {
    const Ink ink = Rop3UsesPattern(rop) ? BrushInk(dest) : Ink{};
    const bool use_source = block && Rop3UsesSource(rop);
    // A vector output takes a plain copy of a whole source as an image at the source's
    // resolution.
    PageSink* sink = ActiveSink(dest);
    const bool as_image =
        sink && use_source && rop == SRCCOPY && block->Whole() && !block->cut &&
        std::all_of(block->present.begin(), block->present.end(), [](bool b) { return b; }) &&
        (!map_x || map_x->empty() || map_x->front() <= map_x->back()) &&
        (!map_y || map_y->empty() || map_y->front() <= map_y->back());
    std::optional<SinkHold> hold;
    if (as_image) hold.emplace(dest);
    const int ox = dest.origin.x + r.left, oy = dest.origin.y + r.top;
    Painter(dest).ForEach(RegionData::FromRect(r), [&](int x, int y, Pixel dst, Pixel& out) {
        Pixel p = 0, s = 0;
        if (Rop3UsesPattern(rop) && (ink.none || !ink.At(x, y, p))) return false;
        if (use_source) {
            int i = x - ox, j = y - oy;
            if (map_x) i = (*map_x)[static_cast<std::size_t>(i)];
            if (map_y) j = (*map_y)[static_cast<std::size_t>(j)];
            const std::ptrdiff_t k = block->At(i, j);
            if (k < 0 || !block->present[static_cast<std::size_t>(k)]) return false;
            s = block->pixels[static_cast<std::size_t>(k)];
        }
        out = ApplyRop3(rop, p, s, dst);
        return true;
    });
    if (!as_image) return;
    SinkImage image;
    image.width = block->width;
    image.height = block->height;
    image.pixels = &block->pixels;
    image.dest = r;
    image.clip = EffectiveClip(dest);
    image.clip.Offset(-dest.origin.x, -dest.origin.y);
    sink->Image(image);
}

RECT DeviceBox(const DCState& s, int x, int y, int w, int h) {
    return ToDeviceRect(s, {x, y, x + w, y + h});
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "PatBlt", x, y, width, height, call_log::Hex{rop});
    if (IsMetaDC(dc))
        return MetaPut(*dc, meta::kPatBlt, {LowWord(rop), HighWord(rop), height, width, y, x});
    if (!dc || Rop3UsesSource(rop)) return kFalse;
    Transfer(*dc, DeviceBox(dc->state, x, y, width, height), nullptr, rop, nullptr, nullptr);
    return kTrue;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, DWORD rop) {
    DeviceContext* d = LookupDC(dest);
    Record(d, "BitBlt", x, y, width, height, src, xs, ys, call_log::Hex{rop});
    if (IsMetaDC(d))
        return MetaPutBlt(*d, x, y, width, height, src, xs, ys, width, height, rop, false);
    if (!d) return kFalse;
    const RECT dr = DeviceBox(d->state, x, y, width, height);
    if (!Rop3UsesSource(rop)) {
        Transfer(*d, dr, nullptr, rop, nullptr, nullptr);
        return kTrue;
    }
    DeviceContext* s = LookupDC(src);
    if (!s) return kFalse;
    const POINT so = ToDevice(s->state, {xs, ys});
    // Only the part the destination shows is read and painted, so a box far beyond the device
    // costs nothing for the rest.
    const RECT shown = ShownPart(*d, dr);
    if (IsEmptyBox(shown)) return kTrue;
    const RECT sr{so.x + (shown.left - dr.left), so.y + (shown.top - dr.top),
                  so.x + (shown.right - dr.left), so.y + (shown.bottom - dr.top)};
    SourceBlock block =
        ReadSource(*s, *d, sr, {0, 0, shown.right - shown.left, shown.bottom - shown.top});
    block.cut = !EqualBoxes(shown, dr);
    Transfer(*d, shown, &block, rop, nullptr, nullptr);
    return kTrue;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, int ws,
                int hs, DWORD rop) {
    DeviceContext* d = LookupDC(dest);
    Record(d, "StretchBlt", x, y, width, height, src, xs, ys, ws, hs, call_log::Hex{rop});
    if (IsMetaDC(d)) return MetaPutBlt(*d, x, y, width, height, src, xs, ys, ws, hs, rop, true);
    if (!d) return kFalse;
    const RECT dr = DeviceBox(d->state, x, y, width, height);
    if (!Rop3UsesSource(rop)) {
        Transfer(*d, dr, nullptr, rop, nullptr, nullptr);
        return kTrue;
    }
    DeviceContext* s = LookupDC(src);
    if (!s || ws == 0 || hs == 0 || width == 0 || height == 0) return kFalse;
    const RECT sr = DeviceBox(s->state, xs, ys, ws, hs);
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return kFalse;
    // Mirroring when the signs of the two extents differ (after mapping).
    const POINT d0 = ToDevice(d->state, {x, y}), d1 = ToDevice(d->state, {x + width, y + height});
    const POINT s0 = ToDevice(s->state, {xs, ys}), s1 = ToDevice(s->state, {xs + ws, ys + hs});
    const bool mirror_x = ((d1.x - d0.x) < 0) != ((s1.x - s0.x) < 0);
    const bool mirror_y = ((d1.y - d0.y) < 0) != ((s1.y - s0.y) < 0);
    // Only the destination pixels its clip lets through are painted, and only the source
    // pixels they take are read.
    const RECT shown = ShownPart(*d, dr);
    if (IsEmptyBox(shown)) return kTrue;
    // Shrinking in the AND or OR modes folds the source down to the destination size first.
    const int mode = d->state.stretch_mode;
    const bool fold = (sw > dw || sh > dh) && mode != COLORONCOLOR;
    const int bw = fold ? std::min(sw, dw) : sw, bh = fold ? std::min(sh, dh) : sh;
    // Destination pixel -> pixel of the (folded) block, for the shown pixels only.
    auto axis_map = [](int first, int count, int dst, int blk, bool mirror) {
        std::vector<int> map(static_cast<std::size_t>(count));
        for (int n = 0; n < count; ++n) {
            const int i = first + n;
            const int v = static_cast<int>((2LL * i + 1) * blk / (2LL * dst));
            map[static_cast<std::size_t>(n)] = mirror ? blk - 1 - v : v;
        }
        return map;
    };
    const std::vector<int> map_x =
        axis_map(shown.left - dr.left, shown.right - shown.left, dw, bw, mirror_x);
    const std::vector<int> map_y =
        axis_map(shown.top - dr.top, shown.bottom - shown.top, dh, bh, mirror_y);
    const auto [min_x, max_x] = std::minmax_element(map_x.begin(), map_x.end());
    const auto [min_y, max_y] = std::minmax_element(map_y.begin(), map_y.end());
    const RECT needed{*min_x, *min_y, *max_x + 1, *max_y + 1};
    auto range = [](int i, int from, int to) {
        const int a = static_cast<int>(static_cast<long long>(i) * from / to);
        const int b = std::max(a + 1, static_cast<int>(static_cast<long long>(i + 1) * from / to));
        return std::pair<int, int>{a, b};
    };
    auto span_x = [&](int i) { return sw > dw ? range(i, sw, dw) : std::pair<int, int>{i, i + 1}; };
    auto span_y = [&](int j) { return sh > dh ? range(j, sh, dh) : std::pair<int, int>{j, j + 1}; };
    SourceBlock block;
    if (!fold) {
        block = ReadSource(*s, *d, sr, needed);
    } else {
        const SourceBlock source =
            ReadSource(*s, *d, sr,
                       {span_x(needed.left).first, span_y(needed.top).first,
                        span_x(needed.right - 1).second, span_y(needed.bottom - 1).second});
        block.Allocate(bw, bh, needed);
        for (int j = needed.top; j < needed.bottom; ++j)
            for (int i = needed.left; i < needed.right; ++i) {
                // Only the pixels the source holds take part.
                const auto [x0, x1] = span_x(i);
                const auto [y0, y1] = span_y(j);
                const RECT part = Meet({x0, y0, x1, y1}, source.window);
                bool any = false;
                Pixel acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
                for (int v = part.top; v < part.bottom; ++v)
                    for (int u = part.left; u < part.right; ++u) {
                        const auto k = static_cast<std::size_t>(source.At(u, v));
                        if (!source.present[k]) continue;
                        any = true;
                        const Pixel p = source.pixels[k];
                        acc = mode == BLACKONWHITE ? (acc & p) : (acc | p);
                    }
                const auto k = static_cast<std::size_t>(block.At(i, j));
                block.pixels[k] = acc;
                block.present[k] = any;
            }
    }
    block.cut = !EqualBoxes(shown, dr);
    Transfer(*d, shown, &block, rop, &map_x, &map_y);
    return kTrue;
}

}  // namespace merok::gdi
