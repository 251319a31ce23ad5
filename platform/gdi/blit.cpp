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
struct SourceBlock {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    std::vector<bool> present;  // false where the source rectangle leaves its raster
};

// Reads a rectangle (device coordinates of the source) of the source raster, converting
// between monochrome and colour for the destination.
SourceBlock ReadSource(DeviceContext& src, DeviceContext& dest, const RECT& r) {
    SourceBlock block;
    block.width = r.right - r.left;
    block.height = r.bottom - r.top;
    const std::size_t n =
        static_cast<std::size_t>(block.width) * static_cast<std::size_t>(block.height);
    block.pixels.assign(n, 0);
    block.present.assign(n, false);
    Raster* raster = TargetRaster(src);
    if (!raster) return block;
    const bool src_mono = TargetIsMono(src), dest_mono = TargetIsMono(dest);
    const Pixel fore = DevicePixel(dest, dest.state.text_color);
    const Pixel back = DevicePixel(dest, dest.state.bk_color);
    const Pixel src_back = ResolveColor(src, src.state.bk_color);
    for (int j = 0; j < block.height; ++j)
        for (int i = 0; i < block.width; ++i) {
            const int x = r.left + i + src.origin.x, y = r.top + j + src.origin.y;
            if (!raster->Contains(x, y)) continue;
            Pixel p = raster->At(x, y);
            if (src_mono && !dest_mono)
                p = p == kBlackPixel ? fore : back;
            else if (!src_mono && dest_mono)
                p = p == src_back ? kWhitePixel : kBlackPixel;
            const std::size_t k =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(block.width) +
                static_cast<std::size_t>(i);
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
        sink && use_source && rop == SRCCOPY &&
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
            const std::size_t k =
                static_cast<std::size_t>(j) * static_cast<std::size_t>(block->width) +
                static_cast<std::size_t>(i);
            if (!block->present[k]) return false;
            s = block->pixels[k];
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
    const RECT sr{so.x, so.y, so.x + (dr.right - dr.left), so.y + (dr.bottom - dr.top)};
    const SourceBlock block = ReadSource(*s, *d, sr);
    Transfer(*d, dr, &block, rop, nullptr, nullptr);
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
    SourceBlock block = ReadSource(*s, *d, sr);
    // Shrinking in the AND or OR modes folds the source down to the destination size first.
    const int mode = d->state.stretch_mode;
    auto range = [](int i, int from, int to) {
        const int a = static_cast<int>(static_cast<long long>(i) * from / to);
        const int b = std::max(a + 1, static_cast<int>(static_cast<long long>(i + 1) * from / to));
        return std::pair<int, int>{a, b};
    };
    if ((sw > dw || sh > dh) && mode != COLORONCOLOR) {
        const int fw = std::min(sw, dw), fh = std::min(sh, dh);
        SourceBlock folded;
        folded.width = fw;
        folded.height = fh;
        folded.pixels.assign(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh), 0);
        folded.present.assign(folded.pixels.size(), false);
        for (int j = 0; j < fh; ++j)
            for (int i = 0; i < fw; ++i) {
                const auto [x0, x1] = sw > dw ? range(i, sw, dw) : std::pair<int, int>{i, i + 1};
                const auto [y0, y1] = sh > dh ? range(j, sh, dh) : std::pair<int, int>{j, j + 1};
                bool any = false;
                Pixel acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
                for (int v = y0; v < y1; ++v)
                    for (int u = x0; u < x1; ++u) {
                        const std::size_t k =
                            static_cast<std::size_t>(v) * static_cast<std::size_t>(sw) +
                            static_cast<std::size_t>(u);
                        if (!block.present[k]) continue;
                        any = true;
                        acc = mode == BLACKONWHITE ? (acc & block.pixels[k])
                                                   : (acc | block.pixels[k]);
                    }
                const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(fw) +
                                      static_cast<std::size_t>(i);
                folded.pixels[k] = acc;
                folded.present[k] = any;
            }
        block = std::move(folded);
    }
    std::vector<int> map_x(static_cast<std::size_t>(dw)), map_y(static_cast<std::size_t>(dh));
    for (int i = 0; i < dw; ++i) {
        const int v = static_cast<int>((2LL * i + 1) * block.width / (2LL * dw));
        map_x[static_cast<std::size_t>(i)] = mirror_x ? block.width - 1 - v : v;
    }
    for (int j = 0; j < dh; ++j) {
        const int v = static_cast<int>((2LL * j + 1) * block.height / (2LL * dh));
        map_y[static_cast<std::size_t>(j)] = mirror_y ? block.height - 1 - v : v;
    }
    Transfer(*d, dr, &block, rop, &map_x, &map_y);
    return kTrue;
}

}  // namespace merok::gdi
