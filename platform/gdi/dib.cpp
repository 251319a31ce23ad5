/*
 * Converts device-independent bitmaps to and from the rasters behind bitmap handles, draws them on
 * contexts and packs them into bytes. Incoming pixel data goes through Decode, which checks the
 * header, resolves the colour table and yields an image with its top row first and a flag for each
 * pixel the data supplied. SetDIBits copies that image into a bitmap; SetDIBitsToDevice and
 * StretchDIBits pass it to DrawDib, or record the call when the context is a metafile. GetDIBits
 * runs the other way, matching raster pixels to a table it also writes out.
 */
#include "platform/gdi/dib.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "merok/bytes.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/call_log.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/painter.h"
#include "platform/gdi/palettes.h"

namespace merok::gdi {

namespace {

constexpr int kMaxDibSide = 32767;
// DIBs come from files: more pixels than this are refused rather than allocated.
constexpr long long kMaxDibPixels = 1LL << 24;

// The 16 colours of a 4-bit table, in their usual order.
constexpr std::array<COLORREF, 16> kStandard16 = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

// The sign of biHeight only tells the row order (positive is bottom-up, negative top-down); this
// is the number of rows.
int DibHeight(const BITMAPINFOHEADER& h) {
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

// Decode and ReadPackedDib accept only what passes here. RLE streams must be bottom-up, because
// their line and delta codes count rows upwards. 32-bit DIBs are not decoded; CreateDIBSection has
// its own check for them.
bool SupportedDib(const BITMAPINFOHEADER& h) {
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight == 0 || h.biHeight > kMaxDibSide ||
        h.biHeight < -kMaxDibSide || h.biPlanes != 1)
        return false;
    switch (h.biCompression) {
        case BI_RGB:
            return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 ||
                   h.biBitCount == 24;
        case BI_RLE8:
            return h.biBitCount == 8 && h.biHeight > 0;
        case BI_RLE4:
            return h.biBitCount == 4 && h.biHeight > 0;
        default:
            return false;
    }
}

// The pixels of the colour table, through the selected palette for DIB_PAL_COLORS.
std::vector<Pixel> TablePixels(const BITMAPINFO& info, UINT usage, DeviceContext* dc) {
    // At 24 bits the count is 0 and the table stays empty, as the pixels carry their own colours.
    const std::size_t n = std::min<std::size_t>(DibColorCount(info.bmiHeader), 256);
    std::vector<Pixel> table(n);
    const auto& palette = PaletteColors(dc ? dc->state.palette : HPALETTE{});
    for (std::size_t i = 0; i < n; ++i) {
        const RGBQUAD& q = info.bmiColors[i];
        if (usage == DIB_PAL_COLORS) {
            // With DIB_PAL_COLORS an entry is a palette index with its low byte in rgbBlue and its
            // high byte in rgbGreen: blue 2 and green 1 mean index 258. An index past the
            // palette's end gives black.
            const std::size_t index = q.rgbBlue | (std::size_t{q.rgbGreen} << 8);
            const PALETTEENTRY e = index < palette.size() ? palette[index] : PALETTEENTRY{};
            table[i] = PixelFromColor(RGB(e.peRed, e.peGreen, e.peBlue));
        } else {
            table[i] = (Pixel{q.rgbRed} << 16) | (Pixel{q.rgbGreen} << 8) | q.rgbBlue;
        }
    }
    return table;
}

// A DIB as pixels, top row first; pixels an RLE stream skipped are absent.
struct DibImage {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    // One flag for each element of pixels, at the same position. It is what lets the users of an
    // image leave the destination alone where the DIB said nothing.
    std::vector<bool> present;

    // There is no range check here, so callers keep x below width and the row below height.
    void Put(int x, int row_from_top, Pixel p) {
        const std::size_t k =
            static_cast<std::size_t>(row_from_top) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x);
        pixels[k] = p;
        present[k] = true;
    }
};

// Pixel data may hold indexes beyond a short table, for instance 200 when biClrUsed is 20; they
// come out black instead of reading past the vector.
Pixel TableAt(const std::vector<Pixel>& table, unsigned index) {
    return index < table.size() ? table[index] : kBlackPixel;
}

// Rows start_scan .. start_scan + scans - 1 of an uncompressed DIB (counted in stored order).
bool DecodeRows(const BITMAPINFOHEADER& h, std::span<const std::uint8_t> bits,
                const std::vector<Pixel>& table, UINT start_scan, UINT scans, DibImage& image) {
    const std::size_t stride = DibRowBytes(h.biWidth, h.biBitCount);
    const int height = DibHeight(h);
    // Scans are cut first to the rows left in the DIB and then to the whole rows present in bits.
    // Short data therefore decodes partly, and only when not a single row remains does the call
    // fail.
    if (start_scan >= static_cast<UINT>(height)) return false;
    scans = std::min<UINT>(scans, static_cast<UINT>(height) - start_scan);
    if (bits.size() / stride < scans) scans = static_cast<UINT>(bits.size() / stride);
    for (UINT s = 0; s < scans; ++s) {
        const std::uint8_t* row = bits.data() + s * stride;
        const int stored = static_cast<int>(start_scan + s);
        // Row 0 of a bottom-up DIB is the lowest. With height 10 and start_scan 2, the first row
        // in bits is stored row 2 and lands on top row 7.
        const int top = h.biHeight > 0 ? height - 1 - stored : stored;
        for (int x = 0; x < h.biWidth; ++x) {
            Pixel p;
            switch (h.biBitCount) {
                case 1:
                    // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right
                    // by 5. At 4 bits the even x likewise takes the high half of the byte.
                    p = TableAt(table, (row[x / 8] >> (7 - x % 8)) & 1);
                    break;
                case 4:
                    p = TableAt(table, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                    break;
                case 8:
                    p = TableAt(table, row[x]);
                    break;
                default:
                    p = (Pixel{row[3 * x + 2]} << 16) | (Pixel{row[3 * x + 1]} << 8) | row[3 * x];
            }
            image.Put(x, top, p);
        }
    }
    return scans > 0;
}

// An RLE8 or RLE4 stream; the rows count from the bottom.
bool DecodeRle(const BITMAPINFOHEADER& h, std::span<const std::uint8_t> bits,
               const std::vector<Pixel>& table, DibImage& image) {
    const bool four = h.biCompression == BI_RLE4;
    const int height = DibHeight(h);
    int x = 0, y = 0;
    std::size_t at = 0;
    // x advances even when nothing is written, so a run that passes the right edge is clipped
    // there and does not wrap onto the next row.
    auto put = [&](unsigned index) {
        if (x < image.width && y < height) image.Put(x, height - 1 - y, TableAt(table, index));
        ++x;
    };
    while (at + 2 <= bits.size()) {
        const unsigned count = bits[at], value = bits[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(four ? ((i % 2 == 0) ? value >> 4 : value & 0xF) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (at + 2 > bits.size()) return false;
            // The pixels a delta jumps over are never put, so they stay marked absent.
            x += bits[at];
            y += bits[at + 1];
            at += 2;
        } else {  // absolute run of value pixels
            // Absolute runs are padded to an even number of bytes. Five RLE4 pixels take 3 bytes,
            // and at moves on by 4. The bounds check covers the data only, so a missing pad byte
            // after the last run is tolerated.
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > bits.size()) return false;
            for (unsigned i = 0; i < value; ++i)
                put(four ? ((i % 2 == 0) ? bits[at + i / 2] >> 4 : bits[at + i / 2] & 0xF)
                         : bits[at + i]);
            at += bytes + (bytes & 1);
        }
        if (y >= height) return true;
    }
    // A stream that stops without an end-of-bitmap code still counts as decoded, with the
    // remaining pixels absent.
    return true;
}

// Answers nothing for an unsupported header, an unknown usage or undecodable bits. The image has
// the full size of the DIB even when only a band of scans is given, and the other rows stay black
// and absent. RLE data ignores start_scan and scans, as its rows can't be found without decoding
// from the start.
std::optional<DibImage> Decode(const BITMAPINFO& info, std::span<const std::uint8_t> bits,
                               UINT usage, DeviceContext* dc, UINT start_scan, UINT scans) {
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (!SupportedDib(h) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return {};
    DibImage image;
    image.width = h.biWidth;
    image.height = DibHeight(h);
    const std::size_t n =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    image.pixels.assign(n, kBlackPixel);
    image.present.assign(n, false);
    const std::vector<Pixel> table = TablePixels(info, usage, dc);
    const bool ok = h.biCompression == BI_RGB ? DecodeRows(h, bits, table, start_scan, scans, image)
                                              : DecodeRle(h, bits, table, image);
    if (!ok) return {};
    return image;
}

// The colour table GetDIBits writes for a depth.
std::vector<Pixel> OutputTable(int bit_count, DeviceContext* dc) {
    // The 8-bit table is the context's selected palette, so it may have fewer than 256 colours. An
    // empty table at 24 bits means that pixels are stored directly.
    switch (bit_count) {
        case 1:
            return {kBlackPixel, kWhitePixel};
        case 4: {
            std::vector<Pixel> t;
            for (COLORREF c : kStandard16) t.push_back(PixelFromColor(c));
            return t;
        }
        case 8: {
            std::vector<Pixel> t;
            for (const PALETTEENTRY& e : PaletteColors(dc ? dc->state.palette : HPALETTE{}))
                t.push_back(PixelFromColor(RGB(e.peRed, e.peGreen, e.peBlue)));
            return t;
        }
        default:
            return {};
    }
}

// Picks the smallest squared distance over red, green and blue, and the lower index on a tie.
// Against black and white, 0x808080 is 49152 from black and 48387 from white, so it becomes index
// 1. An empty table gives 0.
unsigned Nearest(const std::vector<Pixel>& table, Pixel p) {
    unsigned best = 0;
    long best_d = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const long dr = long((table[i] >> 16) & 0xFF) - long((p >> 16) & 0xFF);
        const long dg = long((table[i] >> 8) & 0xFF) - long((p >> 8) & 0xFF);
        const long db = long(table[i] & 0xFF) - long(p & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = static_cast<unsigned>(i);
            if (d == 0) break;
        }
    }
    return best;
}

// RLE of one row of indexes: encoded runs for repeats, absolute runs for the rest.
void EncodeRleRow(const std::vector<unsigned>& row, bool four, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    const std::size_t n = row.size();
    auto run_at = [&](std::size_t k) {
        // Length of a run starting at k: equal values (RLE8) or a repeating pair (RLE4).
        std::size_t len = 1;
        // For RLE4 the comparison is with the pair at k, so 1 2 1 2 1 is a single run of 5. The
        // limit of 255 is what the count byte can hold.
        while (k + len < n && len < 255 && row[k + len] == (four ? row[k + (len % 2)] : row[k]))
            ++len;
        return len;
    };
    while (i < n) {
        std::size_t len = run_at(i);
        if (len >= 3 || n - i < 3) {
            const unsigned hi = row[i], lo = four && i + 1 < n ? row[i + 1] : 0;
            out.push_back(static_cast<std::uint8_t>(len));
            out.push_back(static_cast<std::uint8_t>(four ? (hi << 4) | lo : hi));
            i += len;
            continue;
        }
        std::size_t end = i;
        while (end < n && end - i < 255 && (end + 2 >= n || run_at(end) < 3)) ++end;
        const std::size_t count = end - i;
        // Counts of 1 and 2 after a zero byte would be read as end of bitmap and delta, so an
        // absolute run needs at least 3 pixels.
        if (count < 3) {  // too short for absolute mode: encode singly
            out.push_back(1);
            out.push_back(static_cast<std::uint8_t>(four ? row[i] << 4 : row[i]));
            ++i;
            continue;
        }
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(count));
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < count; k += four ? 2 : 1) {
            const unsigned v =
                four ? (row[i + k] << 4) | (k + 1 < count ? row[i + k + 1] : 0) : row[i + k];
            out.push_back(static_cast<std::uint8_t>(v));
            ++bytes;
        }
        if (bytes & 1) out.push_back(0);
        i = end;
    }
    // Ends the line. The end-of-bitmap code is left to GetDIBits, which calls this once for each
    // row of the stream.
    out.push_back(0);
    out.push_back(0);
}

// Both images are aligned at their top-left corners and only the overlap is copied. Absent pixels
// leave the bitmap as it was, which lets a caller fill one bitmap in several bands. Monochrome
// bitmaps get each pixel reduced by MonoPixel.
void PutIntoBitmap(BitmapObject& bitmap, const DibImage& image) {
    const int w = std::min(image.width, bitmap.raster.Width());
    const int h = std::min(image.height, bitmap.raster.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t k =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                static_cast<std::size_t>(x);
            if (!image.present[k]) continue;
            bitmap.raster.Set(x, y, bitmap.Mono() ? MonoPixel(image.pixels[k]) : image.pixels[k]);
        }
}

}  // namespace

// biClrUsed 0 means the full table of the depth, and larger values are cut to it: at 4 bits, 0 and
// 100 both give 16 while 10 gives 10. Readers and writers of packed DIBs rely on this count to
// know where the pixels begin.
std::size_t DibColorCount(const BITMAPINFOHEADER& header) {
    if (header.biBitCount > 8) return 0;
    const std::size_t full = std::size_t{1} << header.biBitCount;
    return header.biClrUsed ? std::min<std::size_t>(header.biClrUsed, full) : full;
}

// The new bitmap takes its size from header and its depth from the context; the format of bits
// comes from info. With CBM_INIT a failure to set the bits deletes the bitmap again, so the caller
// gets either a filled bitmap or 0.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER& header, DWORD init,
                       std::span<const std::uint8_t> bits, const BITMAPINFO* info, UINT usage) {
    if (header.biWidth <= 0 || header.biHeight == 0) return HBITMAP{};
    const HBITMAP bitmap = CreateCompatibleBitmap(hdc, header.biWidth, DibHeight(header));
    if (!bitmap || !(init & CBM_INIT)) return bitmap;
    if (!info ||
        !SetDIBits(hdc, bitmap, 0, static_cast<UINT>(DibHeight(header)), bits, *info, usage)) {
        DeleteObject(bitmap);
        return HBITMAP{};
    }
    return bitmap;
}

int SetDIBits(HDC hdc, HBITMAP handle, UINT start_scan, UINT scans,
              std::span<const std::uint8_t> bits, const BITMAPINFO& info, UINT usage) {
    BitmapObject* bitmap = LookupBitmap(handle.value);
    // Stock bitmaps are refused, so their pixels can't be changed through this call.
    if (!bitmap || bitmap->stock) return 0;
    const auto image = Decode(info, bits, usage, LookupDC(hdc), start_scan, scans);
    if (!image) return 0;
    PutIntoBitmap(*bitmap, *image);
    if (info.bmiHeader.biCompression != BI_RGB) return image->height;
    // Decode doesn't report how many rows it used, so the limits of DecodeRows are applied again.
    // With 10 scans asked, height 8, start_scan 2 and data for 4 rows, the answer is 4. The
    // subtraction can't wrap, because Decode has already failed for a start_scan at or past the
    // height.
    return static_cast<int>(std::min<std::size_t>(
        {scans, static_cast<std::size_t>(image->height) - start_scan,
         bits.size() / DibRowBytes(info.bmiHeader.biWidth, info.bmiHeader.biBitCount)}));
}

int GetDIBits(HDC hdc, HBITMAP handle, UINT start_scan, UINT scans, std::span<std::uint8_t> bits,
              BITMAPINFO& info, UINT usage) {
    const BitmapObject* bitmap = LookupBitmap(handle.value);
    DeviceContext* dc = LookupDC(hdc);
    if (!bitmap || !dc) return 0;
    BITMAPINFOHEADER& h = info.bmiHeader;
    const int width = bitmap->raster.Width(), height = bitmap->raster.Height();
    // A depth of 0 lets this function choose: 1 bit for a monochrome bitmap and 24 for others.
    if (h.biBitCount == 0) {
        h.biBitCount = static_cast<WORD>(bitmap->bits_pixel == 1 ? 1 : 24);
        h.biCompression = BI_RGB;
    }
    if (h.biCompression == BI_RLE8 && h.biBitCount != 8) return 0;
    if (h.biCompression == BI_RLE4 && h.biBitCount != 4) return 0;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return 0;
    h.biSize = 40;
    h.biWidth = width;
    // A negative height from the caller asks for top-down rows and is kept for uncompressed output
    // only. The size itself always becomes the bitmap's.
    if (h.biHeight >= 0 || h.biCompression != BI_RGB)
        h.biHeight = height;
    else
        h.biHeight = -height;
    h.biPlanes = 1;
    const std::vector<Pixel> table = OutputTable(h.biBitCount, dc);
    // The count is written only when the table is shorter than the depth allows: a palette of 20
    // colours at 8 bits gives 20, while the 16 colours at 4 bits give 0, meaning a full table.
    h.biClrUsed = static_cast<DWORD>(
        h.biBitCount <= 8 && table.size() < (1u << h.biBitCount) ? table.size() : 0);
    h.biClrImportant = 0;
    // Clears the entries first, so none of the caller's old colours remain after a short table.
    for (std::size_t i = 0; i < 256; ++i) info.bmiColors[i] = {};
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (usage == DIB_PAL_COLORS) {
            // Each entry names its own position in the palette, in the low and high byte form that
            // TablePixels reads back.
            info.bmiColors[i] = {static_cast<BYTE>(i & 0xFF), static_cast<BYTE>(i >> 8), 0, 0};
        } else {
            info.bmiColors[i] = {static_cast<BYTE>(table[i]), static_cast<BYTE>(table[i] >> 8),
                                 static_cast<BYTE>(table[i] >> 16), 0};
        }
    }
    const std::size_t stride = DibRowBytes(width, h.biBitCount);
    // Pixels as table indexes, or as themselves at 24 bits.
    auto index_row = [&](int top) {
        std::vector<unsigned> row(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = Nearest(table, bitmap->raster.At(x, top));
        return row;
    };
    if (h.biCompression != BI_RGB) {
        std::vector<std::uint8_t> stream;
        // The stream covers the whole bitmap from the bottom row up, whatever start_scan and scans
        // say, because its length is known only once it is encoded.
        for (int stored = 0; stored < height; ++stored)
            EncodeRleRow(index_row(height - 1 - stored), h.biCompression == BI_RLE4, stream);
        stream.push_back(0);
        stream.push_back(1);
        h.biSizeImage = static_cast<DWORD>(stream.size());
        // With no buffer the call is a size query: the header, with biSizeImage, and the colour
        // table are already filled in. A buffer too small for the stream gets nothing and the
        // answer is 0.
        if (bits.empty()) return height;
        if (bits.size() < stream.size()) return 0;
        std::copy(stream.begin(), stream.end(), bits.begin());
        return height;
    }
    h.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(height));
    if (bits.empty()) return height;
    if (start_scan >= static_cast<UINT>(height)) return 0;
    // Only whole rows that exist in the bitmap and fit in the buffer are written, and the answer
    // is that number.
    scans = std::min<UINT>(scans, static_cast<UINT>(height) - start_scan);
    scans = std::min<UINT>(scans, static_cast<UINT>(bits.size() / stride));
    for (UINT s = 0; s < scans; ++s) {
        const int stored = static_cast<int>(start_scan + s);
        const int top = h.biHeight > 0 ? height - 1 - stored : stored;
        std::uint8_t* row = bits.data() + s * stride;
        // The 1-bit and 4-bit cases below OR their pixels into the row, so it must start at zero;
        // this also clears the padding at its end.
        std::fill(row, row + stride, 0);
        if (h.biBitCount == 24) {
            for (int x = 0; x < width; ++x) {
                const Pixel p = bitmap->raster.At(x, top);
                row[3 * x] = static_cast<std::uint8_t>(p);
                row[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
            }
            continue;
        }
        const std::vector<unsigned> indexes = index_row(top);
        for (int x = 0; x < width; ++x) {
            const unsigned v = indexes[static_cast<std::size_t>(x)];
            switch (h.biBitCount) {
                case 1:
                    row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (v << (7 - x % 8)));
                    break;
                case 4:
                    row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (v << (x % 2 ? 0 : 4)));
                    break;
                default:
                    row[x] = static_cast<std::uint8_t>(v);
            }
        }
    }
    return static_cast<int>(scans);
}

namespace {

// Draws a source rectangle of a decoded DIB (top-left coordinates) on the device, stretched.
int DrawDib(DeviceContext& dc, const RECT& dest, const DibImage& image, const RECT& src, DWORD rop,
            bool stretch) {
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    // Negative extents are allowed, since StretchDIBits uses them to mirror; only an empty side
    // stops the drawing.
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return 0;
    // A temporary colour bitmap of the image, transferred by the block-transfer code.
    const HDC memory = CreateCompatibleDC(HDC{});
    const HBITMAP temp = CreateBitmap(image.width, image.height, 1, 32, nullptr);
    BitmapObject* bitmap = LookupBitmap(temp.value);
    if (!memory || !bitmap) {
        DeleteDC(memory);
        DeleteObject(temp);
        return 0;
    }
    const HGDIOBJ old = SelectObject(memory, temp);
    // Absent pixels (RLE skips) keep the destination: read it into the temporary first.
    const Raster* target = TargetRaster(dc);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t k =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                static_cast<std::size_t>(x);
            Pixel p = image.pixels[k];
            // Without stretching, each image pixel has exactly one destination pixel, so copying
            // the destination's own value back leaves it unchanged. dc.origin turns device points
            // into raster positions. For stretched output no such pairing exists, and absent
            // pixels keep the black that Decode gave them.
            if (!image.present[k] && !stretch && target) {
                const int tx = dest.left + (x - src.left) + dc.origin.x;
                const int ty = dest.top + (y - src.top) + dc.origin.y;
                p = target->Contains(tx, ty) ? target->At(tx, ty) : kBlackPixel;
            }
            bitmap->raster.Set(x, y, p);
        }
    // The transfer works in device units on both sides.
    const DCState saved = dc.state;
    // The rectangles are already in device units, and the block transfers take logical ones. A
    // one-to-one mapping for the duration keeps them from being converted twice.
    dc.state.map_mode = MM_TEXT;
    dc.state.window_org = dc.state.viewport_org = {};
    dc.state.window_ext = dc.state.viewport_ext = {1, 1};
    const HDC dest_handle{dc.handle};
    if (stretch)
        StretchBlt(dest_handle, dest.left, dest.top, dw, dh, memory, src.left, src.top, sw, sh,
                   rop);
    else
        BitBlt(dest_handle, dest.left, dest.top, dw, dh, memory, src.left, src.top, rop);
    // Only the mapping fields changed above are put back; the rest of the state is not touched
    // here.
    dc.state.map_mode = saved.map_mode;
    dc.state.window_org = saved.window_org;
    dc.state.viewport_org = saved.viewport_org;
    dc.state.window_ext = saved.window_ext;
    dc.state.viewport_ext = saved.viewport_ext;
    // The temporary bitmap is deselected before it is deleted, and the context goes in between.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(temp);
    return sh < 0 ? -sh : sh;
}

// A DIB source rectangle in top-left coordinates: a bottom-up DIB counts ys from its bottom.
RECT DibSource(const BITMAPINFOHEADER& h, int xs, int ys, int ws, int hs) {
    const int height = DibHeight(h);
    // For a bottom-up DIB of height 100, ys 10 and hs 20 select the top-first rows 70 to 90.
    if (h.biHeight > 0) return {xs, height - ys - hs, xs + ws, height - ys};
    return {xs, ys, xs + ws, ys + hs};
}

}  // namespace

int SetDIBitsToDevice(HDC hdc, int x, int y, int width, int height, int xs, int ys, UINT start_scan,
                      UINT scans, std::span<const std::uint8_t> bits, const BITMAPINFO& info,
                      UINT usage) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetDIBitsToDevice", x, y, width, height, xs, ys, start_scan, scans);
    if (IsMetaDC(dc))
        return MetaPutDib(*dc, meta::kSetDibToDev,
                          {static_cast<int>(usage), static_cast<int>(scans),
                           static_cast<int>(start_scan), ys, xs, height, width, y, x},
                          info, bits)
                   ? static_cast<int>(scans)
                   : 0;
    if (!dc) return 0;
    const auto image = Decode(info, bits, usage, dc, start_scan, scans);
    if (!image) return 0;
    // Only the corner goes through the mapping; width and height are device pixels and are never
    // scaled. Rows outside the given band are absent in the image, so DrawDib keeps what the
    // destination shows there and a picture can be sent band by band.
    const POINT at = ToDevice(dc->state, {x, y});
    DrawDib(*dc, {at.x, at.y, at.x + width, at.y + height}, *image,
            DibSource(info.bmiHeader, xs, ys, width, height), SRCCOPY, false);
    return info.bmiHeader.biCompression == BI_RGB ? static_cast<int>(scans) : image->height;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xs, int ys, int ws, int hs,
                  std::span<const std::uint8_t> bits, const BITMAPINFO& info, UINT usage,
                  DWORD rop) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "StretchDIBits", x, y, width, height, xs, ys, ws, hs, call_log::Hex{rop});
    if (IsMetaDC(dc))
        return MetaPutDib(*dc, meta::kStretchDib,
                          {LowWord(rop), HighWord(rop), static_cast<int>(usage), hs, ws, ys, xs,
                           height, width, y, x},
                          info, bits)
                   ? hs
                   : 0;
    if (!dc) return 0;
    const auto image =
        Decode(info, bits, usage, dc, 0, static_cast<UINT>(DibHeight(info.bmiHeader)));
    if (!image) return 0;
    const RECT dest = ToDeviceRect(dc->state, {x, y, x + width, y + height});
    // The corners are mapped separately because their order shows whether an axis runs backwards,
    // which the source has to follow.
    const POINT d0 = ToDevice(dc->state, {x, y}), d1 = ToDevice(dc->state, {x + width, y + height});
    RECT src = DibSource(info.bmiHeader, xs, ys, ws, hs);
    // Keep the caller's mirroring: a flipped logical box flips the source.
    int src_w = src.right - src.left, src_h = src.bottom - src.top;
    int src_x = src.left, src_y = src.top;
    // Mirroring starts at the far edge and walks back: a source from 0 with width 10 becomes one
    // from 10 with width -10.
    if ((d1.x < d0.x)) {
        src_x += src_w;
        src_w = -src_w;
    }
    if ((d1.y < d0.y)) {
        src_y += src_h;
        src_h = -src_h;
    }
    return DrawDib(*dc, dest, *image, {src_x, src_y, src_x + src_w, src_y + src_h}, rop, true);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO& info, UINT, void** bits) {
    static_assert(std::endian::native == std::endian::little,
                  "a pixel's bytes are blue, green, red, 0 only on little-endian machines");
    // Cleared before the checks, so the caller finds null after each failure.
    if (bits) *bits = nullptr;
    const BITMAPINFOHEADER& h = info.bmiHeader;
    if (hdc && !LookupDC(hdc)) return HBITMAP{};
    // The caller gets the raster's own memory, so the only layout accepted is the one the raster
    // has: 32 bits, uncompressed, top row first. The 64-bit product lets 4096 x 4096 pass exactly,
    // and it refuses the most negative height before it is negated below.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biHeight >= 0 || h.biWidth <= 0 ||
        static_cast<long long>(h.biWidth) * -static_cast<long long>(h.biHeight) > kMaxDibPixels)
        return HBITMAP{};
    const HBITMAP bitmap = CreateBitmap(h.biWidth, -h.biHeight, 1, 32, nullptr);
    BitmapObject* object = LookupBitmap(bitmap.value);
    if (!object) return HBITMAP{};
    // The pointer leads into the bitmap object, so it is valid only while that bitmap exists.
    if (bits) *bits = object->raster.Data();
    return bitmap;
}

// Reads the 40 bytes of the basic header and checks nothing. Running out of data throws
// ByteRangeError, which ReadPackedDib catches.
BITMAPINFOHEADER ReadDibHeader(ByteReader& r) {
    BITMAPINFOHEADER h;
    h.biSize = r.u32();
    h.biWidth = r.i32();
    h.biHeight = r.i32();
    h.biPlanes = r.u16();
    h.biBitCount = r.u16();
    h.biCompression = r.u32();
    h.biSizeImage = r.u32();
    h.biXPelsPerMeter = r.i32();
    h.biYPelsPerMeter = r.i32();
    h.biClrUsed = r.u32();
    h.biClrImportant = r.u32();
    return h;
}

// Must keep the field order of ReadDibHeader. biSize is written as given, so the caller sets it to
// 40, the number of bytes written here.
void WriteDibHeader(ByteWriter& w, const BITMAPINFOHEADER& h) {
    w.u32(h.biSize).i32(h.biWidth).i32(h.biHeight).u16(h.biPlanes).u16(h.biBitCount);
    w.u32(h.biCompression).u32(h.biSizeImage).i32(h.biXPelsPerMeter).i32(h.biYPelsPerMeter);
    w.u32(h.biClrUsed).u32(h.biClrImportant);
}

// On success bits is a view into data, not a copy, so data must outlive it. info is filled as the
// reading goes on and may be partly overwritten when the answer is false.
bool ReadPackedDib(std::span<const std::uint8_t> data, BITMAPINFO& info,
                   std::span<const std::uint8_t>& bits) {
    try {
        ByteReader r(data);
        BITMAPINFOHEADER& h = info.bmiHeader;
        h = ReadDibHeader(r);
        if (h.biSize < 40) return false;
        // Longer headers are accepted by skipping what follows the first 40 bytes: a biSize of 108
        // skips 68, and the colour table is read from there.
        r.skip(h.biSize - 40);
        if (!SupportedDib(h) || h.biClrUsed > 256) return false;
        const std::size_t colors = DibColorCount(h);
        for (std::size_t i = 0; i < colors; ++i) {
            RGBQUAD& q = info.bmiColors[i];
            q.rgbBlue = r.u8();
            q.rgbGreen = r.u8();
            q.rgbRed = r.u8();
            q.rgbReserved = r.u8();
        }
        // The pixels follow the table directly: an 8-bit DIB with a 40-byte header and biClrUsed 0
        // has them at 40 + 256 * 4 = 1064.
        bits = data.subspan(r.pos());
        return true;
    } catch (const ByteRangeError&) {
        return false;
    }
}

std::vector<std::uint8_t> WritePackedDib(const BITMAPINFO& info,
                                         std::span<const std::uint8_t> bits) {
    ByteWriter w;
    const BITMAPINFOHEADER& h = info.bmiHeader;
    BITMAPINFOHEADER stored = h;
    // Only the basic header is written, so a larger biSize from the source would make a reader
    // skip into the colour table.
    stored.biSize = 40;
    WriteDibHeader(w, stored);
    for (std::size_t i = 0; i < DibColorCount(h); ++i) {
        const RGBQUAD& q = info.bmiColors[i];
        w.u8(q.rgbBlue);
        w.u8(q.rgbGreen);
        w.u8(q.rgbRed);
        w.u8(q.rgbReserved);
    }
    w.bytes(bits);
    return w.take();
}

}  // namespace merok::gdi
