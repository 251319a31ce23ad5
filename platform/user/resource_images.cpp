#include "platform/user/resource_images.h"

#include <vector>

#include "merok/bytes.h"
#include "platform/user/system_metrics.h"

namespace merok::user {
namespace {

constexpr int kMaxPointerSide = 256;

std::size_t Stride(int width, int bits) {
    return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

unsigned PixelAt(std::span<const std::uint8_t> row, int x, int bits) {
    int bit = x * bits;
    unsigned byte = row[static_cast<std::size_t>(bit / 8)];
    return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

constexpr std::int32_t kMaxBitmapSide = 8192;

// The header and colour table of a DIB: the reader is left at the first row.
struct DibHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows top down
    int bits = 0;
    std::vector<COLORREF> colours;
};

std::optional<DibHeader> ReadDibHeader(ByteReader& r) {
    std::size_t start = r.pos();
    std::uint32_t header = r.u32();
    DibHeader h;
    h.width = r.i32();
    h.height = r.i32();
    std::uint16_t planes = r.u16();
    h.bits = r.u16();
    std::uint32_t compression = r.u32();
    r.skip(12);
    std::uint32_t used = r.u32();
    if (header < 40 || planes != 1 || compression != 0 || h.width < 1 || h.width > kMaxBitmapSide ||
        h.height == 0 || h.height < -kMaxBitmapSide || h.height > kMaxBitmapSide)
        return std::nullopt;
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) return std::nullopt;
    std::uint32_t colours = h.bits == 24 ? 0 : used ? used : 1u << h.bits;
    if (h.bits != 24 && colours > (1u << h.bits)) return std::nullopt;
    r.seek(start + header);
    for (std::uint32_t i = 0; i < colours; ++i) {
        auto quad = r.bytes(4);
        h.colours.push_back(RGB(quad[2], quad[1], quad[0]));
    }
    return h;
}

// The colour of pixel x of a row; nullopt for an index past the colour table.
std::optional<COLORREF> ColourAt(const DibHeader& h, std::span<const std::uint8_t> row, int x) {
    if (h.bits == 24) {
        std::size_t at = static_cast<std::size_t>(x) * 3;
        return RGB(row[at + 2], row[at + 1], row[at]);
    }
    unsigned v = PixelAt(row, x, h.bits);
    if (v >= h.colours.size()) return std::nullopt;
    return h.colours[v];
}

// A bitmap of twice the picture's height: colour rows, then the AND mask, both bottom up.
std::optional<IconImage> DecodeMaskedDib(ByteReader& r) {
    std::optional<DibHeader> h = ReadDibHeader(r);
    if (!h || h->bits == 24 || h->width > kMaxPointerSide || h->height < 2 ||
        h->height > 2 * kMaxPointerSide || h->height % 2)
        return std::nullopt;
    IconImage img;
    img.width = h->width;
    img.height = h->height / 2;
    auto pixels = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
    img.colours.resize(pixels);
    img.and_mask.resize(pixels);
    for (int y = img.height - 1; y >= 0; --y) {
        auto row = r.bytes(Stride(img.width, h->bits));
        for (int x = 0; x < img.width; ++x) {
            std::optional<COLORREF> c = ColourAt(*h, row, x);
            if (!c) return std::nullopt;
            img.colours[static_cast<std::size_t>(y * img.width + x)] = *c;
        }
    }
    for (int y = img.height - 1; y >= 0; --y) {
        auto row = r.bytes(Stride(img.width, 1));
        for (int x = 0; x < img.width; ++x)
            img.and_mask[static_cast<std::size_t>(y * img.width + x)] =
                static_cast<std::uint8_t>(PixelAt(row, x, 1));
    }
    return img;
}

}  // namespace

std::optional<WORD> PointerImageId(std::span<const std::uint8_t> directory, bool cursor) {
    try {
        ByteReader r(directory);
        r.u16();
        if (r.u16() != (cursor ? 2 : 1)) return std::nullopt;
        std::uint16_t count = r.u16();
        if (count == 0) return std::nullopt;
        int want_x = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
        int want_y = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
        std::optional<WORD> first, sized;
        for (std::uint16_t i = 0; i < count; ++i) {
            int w, h;
            if (cursor) {
                w = r.u16();
                h = r.u16();
                r.skip(8);
            } else {
                w = r.u8();
                h = r.u8();
                r.skip(10);
            }
            WORD id = r.u16();
            if (!first) first = id;
            if (!sized && w == want_x && h == want_y) sized = id;
        }
        return sized ? sized : first;
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

std::optional<IconImage> DecodeCursorImage(std::span<const std::uint8_t> bytes) {
    try {
        ByteReader r(bytes);
        POINT hot{r.u16(), r.u16()};
        std::optional<IconImage> img = DecodeMaskedDib(r);
        if (!img || hot.x >= img->width || hot.y >= img->height) return std::nullopt;
        img->hotspot = hot;
        return img;
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

std::optional<IconImage> DecodeIconImage(std::span<const std::uint8_t> bytes) {
    try {
        ByteReader r(bytes);
        return DecodeMaskedDib(r);
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

std::optional<ScreenBitmap> DecodeBitmap(std::span<const std::uint8_t> bytes) {
    try {
        ByteReader r(bytes);
        std::optional<DibHeader> h = ReadDibHeader(r);
        if (!h) return std::nullopt;
        ScreenBitmap b;
        b.width = h->width;
        b.height = h->height < 0 ? -h->height : h->height;
        std::size_t stride = Stride(b.width, h->bits);
        if (r.remaining() / stride < static_cast<std::size_t>(b.height)) return std::nullopt;
        b.bits.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height) * 4);
        for (int i = 0; i < b.height; ++i) {
            int y = h->height < 0 ? i : b.height - 1 - i;
            auto row = r.bytes(stride);
            for (int x = 0; x < b.width; ++x) {
                std::optional<COLORREF> c = ColourAt(*h, row, x);
                if (!c) return std::nullopt;
                std::uint8_t* p = &b.bits[(static_cast<std::size_t>(y) * b.width + x) * 4];
                p[0] = GetBValue(*c);
                p[1] = GetGValue(*c);
                p[2] = GetRValue(*c);
                p[3] = 0;
            }
        }
        return b;
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

}  // namespace merok::user
