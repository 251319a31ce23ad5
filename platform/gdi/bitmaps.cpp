/*
 * Creates device-dependent bitmaps and moves their pixels between the raster, which holds a Pixel
 * for each position whatever the depth, and the packed rows that callers see. The creating
 * functions all end in CreateBitmap, which registers the object and passes any initial bits to
 * SetBitmapBits. SetBitmapBits and GetBitmapBits work row by row through a scratch buffer of
 * BitmapRowBytes bytes, with ReadStored and WriteStored translating single pixels, so both
 * directions share one layout.
 */
#include "platform/gdi/bitmaps.h"

#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace merok::gdi {

namespace {

constexpr int kMaxBitmapSide = 32767;
// This is 2^26 pixels, so 8192 x 8192 is just allowed. At 32 bits that makes 268435456 bytes,
// which keeps byte counts within a 32-bit long.
constexpr long long kMaxBitmapPixels = 1LL << 26;

bool SupportedDepth(UINT planes, UINT bits_pixel) {
    return planes == 1 && (bits_pixel == 1 || bits_pixel == 24 || bits_pixel == 32);
}

// Reads or writes one pixel of the stored layout.
Pixel ReadStored(const std::uint8_t* row, int x, int bits_pixel) {
    switch (bits_pixel) {
        case 1:
            // For x = 10 this tests byte 1 with the mask 0x80 >> 2 = 0x20.
            return (row[x / 8] & (0x80 >> (x % 8))) ? kWhitePixel : kBlackPixel;
        case 24: {
            const std::uint8_t* p = row + 3 * x;
            return (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | p[0];
        }
        // The fourth byte of a 32-bit pixel is ignored here; WriteStored sets it to 0.
        default: {
            const std::uint8_t* p = row + 4 * x;
            return (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | p[0];
        }
    }
}

void WriteStored(std::uint8_t* row, int x, int bits_pixel, Pixel v) {
    switch (bits_pixel) {
        case 1:
            // Only pure white sets the bit; any other colour clears it.
            if (v == kWhitePixel)
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
            else
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] & ~(0x80 >> (x % 8)));
            break;
        case 24: {
            std::uint8_t* p = row + 3 * x;
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            break;
        }
        default: {
            std::uint8_t* p = row + 4 * x;
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            p[3] = 0;
            break;
        }
    }
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_pixel, const void* bits) {
    // The depth is checked before the empty case, so a 0 x 0 request at 8 bits fails instead of
    // giving the 1 x 1 bitmap.
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        static_cast<long long>(width) * height > kMaxBitmapPixels ||
        !SupportedDepth(planes, bits_pixel))
        return HBITMAP{};
    auto bitmap = std::make_unique<BitmapObject>();
    // Windows gives an empty request the 1 x 1 monochrome bitmap.
    if (width == 0 || height == 0) {
        width = height = 1;
        bits_pixel = 1;
    }
    bitmap->raster.Reset(width, height, kBlackPixel);
    bitmap->planes = 1;
    bitmap->bits_pixel = static_cast<int>(bits_pixel);
    const HBITMAP handle{RegisterObject(std::move(bitmap))};
    // SetBitmapBits finds the bitmap by its handle, so the bits can be filled in only after
    // registration.
    if (handle && bits) {
        const long size =
            static_cast<long>(BitmapRowBytes(width, static_cast<int>(bits_pixel))) * height;
        SetBitmapBits(handle, static_cast<DWORD>(size), bits);
    }
    return handle;
}

HBITMAP CreateBitmapIndirect(const BITMAP& b, const void* bits) {
    return CreateBitmap(b.bmWidth, b.bmHeight, b.bmPlanes, b.bmBitsPixel, bits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    bool mono = false;
    if (hdc) {
        DeviceContext* dc = LookupDC(hdc);
        // A handle that is given but unknown fails; it does not fall back to the screen's depth.
        if (!dc) return HBITMAP{};
        mono = dc->kind == DCKind::kMemory && TargetIsMono(*dc);
    }
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height) {
    return CreateCompatibleBitmap(hdc, width, height);
}

long GetBitmapBits(HBITMAP handle, long count, void* bits) {
    const BitmapObject* bitmap = LookupBitmap(handle.value);
    if (!bitmap || !bits || count <= 0) return 0;
    const int row_bytes = BitmapRowBytes(bitmap->raster.Width(), bitmap->bits_pixel);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(row_bytes));
    auto* out = static_cast<std::uint8_t*>(bits);
    long done = 0;
    for (int y = 0; y < bitmap->raster.Height() && done < count; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < bitmap->raster.Width(); ++x)
            WriteStored(row.data(), x, bitmap->bits_pixel, bitmap->raster.At(x, y));
        // A 24-bit row of 3 pixels takes 10 bytes, so count = 15 gives one full row and the first
        // 5 bytes of the next.
        const long n = std::min<long>(row_bytes, count - done);
        std::memcpy(out + done, row.data(), static_cast<std::size_t>(n));
        done += n;
    }
    return done;
}

long SetBitmapBits(HBITMAP handle, DWORD count, const void* bits) {
    BitmapObject* bitmap = LookupBitmap(handle.value);
    // Stock bitmaps are refused, so their pixels cannot be changed through this call.
    if (!bitmap || bitmap->stock || !bits) return 0;
    const int row_bytes = BitmapRowBytes(bitmap->raster.Width(), bitmap->bits_pixel);
    const auto* in = static_cast<const std::uint8_t*>(bits);
    long done = 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(row_bytes));
    for (int y = 0; y < bitmap->raster.Height() && done < static_cast<long>(count); ++y) {
        const long n = std::min<long>(row_bytes, static_cast<long>(count) - done);
        // A partial last row changes only the pixels it covers whole.
        for (int x = 0; x < bitmap->raster.Width(); ++x)
            WriteStored(row.data(), x, bitmap->bits_pixel, bitmap->raster.At(x, y));
        // Only n bytes are replaced. The rest of the buffer still holds the current pixels, so
        // decoding the whole row leaves those as they were. Padding bytes count towards done but
        // reach no pixel.
        std::memcpy(row.data(), in + done, static_cast<std::size_t>(n));
        for (int x = 0; x < bitmap->raster.Width(); ++x)
            bitmap->raster.Set(x, y, ReadStored(row.data(), x, bitmap->bits_pixel));
        done += n;
    }
    return done;
}

}  // namespace merok::gdi
