/*
 * Turns cursor and icon resources into pictures in two steps: a directory is searched for the
 * number of the best image, and that image's bytes are decoded into one colour and one mask bit
 * per pixel. Cursors and icons share one bitmap decoder; a cursor first gives up its hot spot. The
 * helpers let ByteReader throw when the bytes run out, and the public functions catch that and
 * answer nullopt. No state is kept between calls.
 */
#include "platform/user/resource_images.h"

#include <vector>

#include "merok/bytes.h"
#include "platform/user/system_metrics.h"

namespace merok::user {
namespace {

constexpr int kMaxPointerSide = 256;

// Rows are padded to whole 32-bit units: 33 pixels of 1 bit take (33 + 31) / 32 * 4 = 8 bytes.
std::size_t Stride(int width, int bits) {
    return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

// The leftmost pixel sits in the highest bits. With 4 bits, x = 1 gives bit 4 and a shift of 0,
// the low half of byte 0. Depths of 1, 4 and 8 keep a pixel within one byte.
unsigned PixelAt(std::span<const std::uint8_t> row, int x, int bits) {
    int bit = x * bits;
    unsigned byte = row[static_cast<std::size_t>(bit / 8)];
    return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// A bitmap of twice the picture's height, 1, 4 or 8 bits with its colour table: colour rows,
// then the AND mask, both bottom up.
std::optional<IconImage> DecodeMaskedDib(ByteReader& r) {
    // Offsets count from the header, not from the resource: after a cursor's 4-byte hot spot, a
    // 40-byte header puts the colour table at 44.
    std::size_t start = r.pos();
    std::uint32_t header = r.u32();
    std::int32_t width = r.i32(), height = r.i32();
    std::uint16_t planes = r.u16(), bits = r.u16();
    std::uint32_t compression = r.u32();
    // Passes the image size and the two resolutions, which are not needed.
    r.skip(12);
    std::uint32_t used = r.u32();
    // The height covers both halves, so it must be even. Negative (top-down) heights are refused,
    // and the limits keep a picture to 256 by 256 pixels before anything is allocated.
    if (header < 40 || planes != 1 || compression != 0 || (bits != 1 && bits != 4 && bits != 8) ||
        width < 1 || width > kMaxPointerSide || height < 2 || height > 2 * kMaxPointerSide ||
        height % 2)
        return std::nullopt;
    // 0 means a full table, so 16 colours at 4 bits.
    std::uint32_t colours = used ? used : 1u << bits;
    if (colours > (1u << bits)) return std::nullopt;
    r.seek(start + header);
    std::vector<COLORREF> table;
    for (std::uint32_t i = 0; i < colours; ++i) {
        auto quad = r.bytes(4);
        table.push_back(RGB(quad[2], quad[1], quad[0]));
    }
    IconImage img;
    img.width = width;
    img.height = height / 2;
    auto pixels = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
    img.colours.resize(pixels);
    img.and_mask.resize(pixels);
    for (int y = img.height - 1; y >= 0; --y) {
        auto row = r.bytes(Stride(img.width, bits));
        for (int x = 0; x < img.width; ++x) {
            unsigned v = PixelAt(row, x, bits);
            // A table may be shorter than the depth allows, so a pixel can point past its end.
            if (v >= table.size()) return std::nullopt;
            img.colours[static_cast<std::size_t>(y * img.width + x)] = table[v];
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

// Takes the first entry of the wanted size, or the first entry of all when none fits. Entries are
// 14 bytes for both kinds, though their size fields differ in width.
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
        // Braces fix the order of evaluation, so x is read before y.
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

}  // namespace merok::user
