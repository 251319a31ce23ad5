/*
 * Turns rasters into PNG bytes and back, with zlib doing the compression and checksums. Encoding
 * clips the area, lays out its rows as RGB behind a filter byte, compresses them and wraps the
 * result in three chunks. Decoding walks the chunks, checks each checksum, gathers the compressed
 * data, then undoes the row filters from top to bottom, since each row may depend on the one
 * above. Failures come back as an empty vector, an empty optional or false.
 */
#include "platform/gdi/png.h"

#include <algorithm>
#include <fstream>

#include "merok/bytes.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/zlib_library.h"

namespace merok::gdi {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kMaxSide = 1 << 14;
// Limits the memory a header can ask for: 16384 x 1024 is exactly 1 << 24 and passes, while 16384
// x 1025 is refused.
constexpr std::uint64_t kMaxPixels = 1 << 24;

// The length counts the data alone, but the checksum covers the type and the data, so those two
// are joined first. The type must have four characters.
void Chunk(const ZlibLibrary& z, ByteWriter& out, const char* type,
           std::span<const std::uint8_t> data) {
    ByteWriter body;
    body.str(std::string_view(type, 4)).bytes(data);
    const auto& b = body.data();
    const auto crc = static_cast<std::uint32_t>(z.crc32(0, b.data(), static_cast<uInt>(b.size())));
    // PNG numbers are big-endian.
    const auto be32 = [&](std::uint32_t v) {
        out.u8(static_cast<std::uint8_t>(v >> 24)).u8(static_cast<std::uint8_t>(v >> 16));
        out.u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    out.bytes(b);
    be32(crc);
}

// Needs at least four bytes; 00 00 01 2C gives 300.
std::uint32_t Be32(std::span<const std::uint8_t> b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c, with ties
// going to a, then b. For 10, 20 and 15 the estimate is 15, so c wins.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Raster& raster, const RECT& area) {
    const ZlibLibrary* z = Zlib();
    if (!z) return {};
    const int left = std::clamp(area.left, 0, raster.Width());
    // Clamped to no less than left, so an area outside the raster or turned around has width 0,
    // never a negative one. Columns -5 to 20 of a raster 10 wide become 0 to 10.
    const int right = std::clamp(area.right, left, raster.Width());
    const int top = std::clamp(area.top, 0, raster.Height());
    const int bottom = std::clamp(area.bottom, top, raster.Height());
    const int w = right - left, h = bottom - top;
    std::vector<std::uint8_t> rows;
    rows.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
    for (int y = top; y < bottom; ++y) {
        // Every row starts with its filter type; 0 means the bytes are stored as they are.
        rows.push_back(0);
        for (int x = left; x < right; ++x) {
            const Pixel p = raster.At(x, y);
            rows.insert(rows.end(),
                        {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                         static_cast<std::uint8_t>(p)});
        }
    }
    // The buffer starts at zlib's worst case; compress2 sets packed_size to the bytes used, and
    // the rest is cut off.
    uLongf packed_size = z->compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packed_size);
    z->compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packed_size);

    ByteWriter header;
    for (std::uint32_t v : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
        header.u8(static_cast<std::uint8_t>(v >> 24))
            .u8(static_cast<std::uint8_t>(v >> 16))
            .u8(static_cast<std::uint8_t>(v >> 8))
            .u8(static_cast<std::uint8_t>(v));
    header.u8(8).u8(2).u8(0).u8(0).u8(0);  // 8 bits, RGB, deflate, no filter choice, no interlace
    ByteWriter out;
    out.bytes(kSignature);
    Chunk(*z, out, "IHDR", header.data());
    Chunk(*z, out, "IDAT", packed);
    Chunk(*z, out, "IEND", {});
    return out.take();
}

std::vector<std::uint8_t> EncodePng(const Raster& raster) {
    return EncodePng(raster, {0, 0, raster.Width(), raster.Height()});
}

// Reading past the end throws ByteRangeError, so a file cut short ends in the catch below as an
// empty result.
std::optional<Raster> DecodePng(std::span<const std::uint8_t> data) {
    const ZlibLibrary* z = Zlib();
    if (!z) return {};
    try {
        ByteReader r(data);
        const auto sig = r.bytes(8);
        if (!std::equal(sig.begin(), sig.end(), kSignature)) return {};
        std::uint32_t width = 0, height = 0;
        int channels = 0;
        std::vector<std::uint8_t> packed;
        bool ended = false;
        while (!ended) {
            const std::uint32_t length = Be32(r.bytes(4));
            // Read as one piece because the checksum covers both; the checksum is tested before
            // anything in the chunk is used.
            const auto type_and_data = r.bytes(4 + static_cast<std::size_t>(length));
            const std::uint32_t crc = Be32(r.bytes(4));
            if (crc != z->crc32(0, type_and_data.data(), static_cast<uInt>(type_and_data.size())))
                return {};
            const std::string type(type_and_data.begin(), type_and_data.begin() + 4);
            const auto body = type_and_data.subspan(4);
            if (type == "IHDR") {
                if (body.size() != 13) return {};
                width = Be32(body.subspan(0, 4));
                height = Be32(body.subspan(4, 4));
                if (body[8] != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0) return {};
                if (body[9] == 2)
                    channels = 3;
                else if (body[9] == 6)
                    channels = 4;
                else
                    return {};
                // Tested before any pixel memory is allocated, with the product taken in 64 bits
                // so that it cannot wrap.
                if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
                    std::uint64_t{width} * height > kMaxPixels)
                    return {};
            } else if (type == "IDAT") {
                // The image data may be split over several chunks, which together form one zlib
                // stream. Chunks of other types are skipped once their checksum holds.
                packed.insert(packed.end(), body.begin(), body.end());
            } else if (type == "IEND") {
                ended = true;
            }
        }
        // Still 0 when no header chunk was seen.
        if (!channels) return {};
        const std::size_t stride =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
        // One filter byte before each row: two RGB pixels take 7 bytes.
        std::vector<std::uint8_t> rows((stride + 1) * height);
        uLongf size = static_cast<uLongf>(rows.size());
        // The data must unpack to exactly the size the header implies; more or less is refused.
        if (z->uncompress(rows.data(), &size, packed.data(), static_cast<uLong>(packed.size())) !=
                Z_OK ||
            size != rows.size())
            return {};
        Raster raster(static_cast<int>(width), static_cast<int>(height));
        // The row above the first counts as all zeros.
        std::vector<std::uint8_t> prior(stride, 0), line(stride);
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* in = rows.data() + y * (stride + 1);
            const int filter = in[0];
            for (std::size_t i = 0; i < stride; ++i) {
                // The same channel one pixel to the left, already unfiltered; 0 for the first
                // pixel of a row.
                const int a = i >= static_cast<std::size_t>(channels)
                                  ? line[i - static_cast<std::size_t>(channels)]
                                  : 0;
                const int b = prior[i];
                const int c = i >= static_cast<std::size_t>(channels)
                                  ? prior[i - static_cast<std::size_t>(channels)]
                                  : 0;
                int v = in[1 + i];
                switch (filter) {
                    case 0:
                        break;
                    case 1:
                        v += a;
                        break;
                    case 2:
                        v += b;
                        break;
                    case 3:
                        // The sum is taken as int, not as a byte: 200 and 100 average to 150,
                        // where a wrapped sum would give 22.
                        v += (a + b) / 2;
                        break;
                    case 4:
                        v += Paeth(a, b, c);
                        break;
                    default:
                        return {};
                }
                // Filters work modulo 256, so the cast is part of the arithmetic: 250 + 10 becomes
                // 4.
                line[i] = static_cast<std::uint8_t>(v);
            }
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = line.data() + x * static_cast<std::uint32_t>(channels);
                // For RGBA the fourth byte is left out, so alpha is lost.
                raster.Set(static_cast<int>(x), static_cast<int>(y),
                           (Pixel{p[0]} << 16) | (Pixel{p[1]} << 8) | p[2]);
            }
            // The finished row becomes the one above; the old buffer is wholly overwritten next
            // time.
            prior.swap(line);
        }
        return raster;
    } catch (const ByteRangeError&) {
        return {};
    }
}

// Nothing is created when encoding gives no bytes. A stream that failed to open stays failed, so
// the last check covers opening as well as writing.
bool SaveRasterPng(const Raster& raster, const RECT& area, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EncodePng(raster, area);
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<Raster> BitmapRaster(HBITMAP bitmap) {
    const BitmapObject* b = LookupBitmap(bitmap.value);
    if (!b) return {};
    return b->raster;
}

bool SaveBitmapPng(HBITMAP bitmap, const std::string& path) {
    const BitmapObject* b = LookupBitmap(bitmap.value);
    if (!b) return false;
    return SaveRasterPng(b->raster, {0, 0, b->raster.Width(), b->raster.Height()}, path);
}

}  // namespace merok::gdi
