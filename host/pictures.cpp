// Pictures: initialising, releasing, measuring, copying, and the conversions between
// device-dependent bitmaps and packed DIBs.
#include "qrlhost/pictures.h"

#include <algorithm>
#include <cstring>

#include "host/picture_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok;
using namespace merok::gdi;
using kernel::HGLOBAL;

namespace {

// The largest signed 16-bit number. A bitmap made from a checked DIB therefore keeps its width and
// height through the casts to 16 bits in PlaceInRect and QLGETPICINFO.
constexpr int kMaxDibSide = 32767;

// Mapping modes of a metafile picture.
enum : std::int16_t {
    // The numbers are those of the graphics mapping modes, and they must stay so: RenderMetafile
    // passes the stored mode straight to SetMapMode.
    kMapText = 1,
    kMapLoMetric = 2,
    kMapHiMetric = 3,
    kMapLoEnglish = 4,
    kMapHiEnglish = 5,
    kMapTwips = 6,
    kMapIsotropic = 7,
    kMapAnisotropic = 8,
};

std::optional<SIZE> MeasureMetafile(const MetafilePicture& m) {
    const auto mm = [](float x, float y) -> SIZE {
        return {UtilMillimetresToPixelsX(x), UtilMillimetresToPixelsY(y)};
    };
    const auto inches = [](float x, float y) -> SIZE {
        return {UtilInchesToPixelsX(x), UtilInchesToPixelsY(y)};
    };
    switch (m.mapping_mode) {
        case kMapText:
            // In this mode one unit is one pixel, so the extents are already the answer.
            return SIZE{m.x_extent, m.y_extent};
        case kMapLoMetric:
            // Each mode's unit is turned into millimetres or inches before the conversion to
            // pixels. Here a unit is 0.1 mm, so an extent of 254 is 25.4 mm, or one inch; under
            // the next mode the same inch is 2540.
            return mm(m.x_extent * 0.1f, m.y_extent * 0.1f);
        case kMapHiMetric:
            return mm(m.x_extent * 0.01f, m.y_extent * 0.01f);
        case kMapLoEnglish:
            return inches(m.x_extent * 0.01f, m.y_extent * 0.01f);
        case kMapHiEnglish:
            return inches(m.x_extent * 0.001f, m.y_extent * 0.001f);
        case kMapTwips:
            return SIZE{UtilTwipsToPixelsX(m.x_extent), UtilTwipsToPixelsY(m.y_extent)};
        case kMapIsotropic:
        case kMapAnisotropic:
            // In these two modes the extents are a suggested size in hundredths of a millimetre,
            // and may be missing or negative. 0 by 0 then means no size of its own: RenderMetafile
            // falls back to the rectangle and QLPICTURENEEDSPAINT answers yes.
            if (m.x_extent > 0 && m.y_extent > 0) return mm(m.x_extent * 0.01f, m.y_extent * 0.01f);
            return SIZE{0, 0};
        default:
            return std::nullopt;
    }
}

// The depth of a DIB made from a bitmap of this many bits a pixel: the DIB depths hold 1, 4,
// 8 and 24 bits; the screen's 32-bit pixels go to 24.
std::uint16_t DibDepthFor(int bits) {
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 24:
            return static_cast<std::uint16_t>(bits);
        default:
            return 24;
    }
}

// A palette selected and realised in a context for a scope; 0 leaves the context alone.
class PaletteInUse {
public:
    PaletteInUse(HDC dc, HPALETTE palette) : dc_(dc) {
        if (palette) {
            old_ = SelectPalette(dc, palette, kFalse);
            RealizePalette(dc);
            used_ = true;
        }
    }
    ~PaletteInUse() {
        if (used_) SelectPalette(dc_, old_, kFalse);
    }
    // A copy would select the old palette back twice.
    PaletteInUse(const PaletteInUse&) = delete;
    PaletteInUse& operator=(const PaletteInUse&) = delete;

private:
    HDC dc_;
    HPALETTE old_;
    bool used_ = false;
};

WORD PaletteSize(HPALETTE palette) {
    // For a palette GetObject fills a 16-bit count of entries. The 0 given on failure matches no
    // depth, so DibBits then does no packing.
    WORD entries = 0;
    return GetObject(palette, &entries) ? entries : WORD{0};
}

// The rows of the bitmap as a DIB of the depth through the context's palette. At 1 and 4 bits
// a palette of exactly that depth's colours gives the table (graphics would give black and
// white or the 16 standard colours), so a two- or sixteen-colour picture keeps its colours: the
// pixels are taken at 8 bits against the palette, whose indexes all fit the depth, and packed.
bool DibBits(HDC dc, HBITMAP bitmap, const BITMAP& bm, std::uint16_t bit_count,
             std::size_t palette_size, BITMAPINFO& info, std::vector<std::uint8_t>& bits) {
    // For instance, 4 bits with a 16-entry palette is packed, while 4 bits with the 20 entries of
    // the default palette is taken from graphics directly.
    const bool packed = (bit_count == 1 || bit_count == 4) && palette_size == (1u << bit_count);
    const std::uint16_t taken = packed ? 8 : bit_count;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biBitCount = taken;
    const UINT rows = static_cast<UINT>(bm.bmHeight);
    // Without a buffer GetDIBits only fills in the header, including the image size that the
    // buffer is then made to.
    if (!GetDIBits(dc, bitmap, 0, rows, {}, info, DIB_RGB_COLORS)) return false;
    // The size may be left at 0 for uncompressed bits, so it is worked out from the padded rows.
    if (info.bmiHeader.biSizeImage == 0)
        info.bmiHeader.biSizeImage = static_cast<DWORD>(DibRowBytes(bm.bmWidth, taken) * rows);
    bits.assign(info.bmiHeader.biSizeImage, 0);
    if (!GetDIBits(dc, bitmap, 0, rows, bits, info, DIB_RGB_COLORS)) return false;
    if (!packed) return true;
    // Both strides are padded to 4 bytes: 10 pixels take 12 bytes at 8 bits and 4 bytes at 1 bit.
    const std::size_t from_stride = DibRowBytes(bm.bmWidth, 8);
    const std::size_t to_stride = DibRowBytes(bm.bmWidth, bit_count);
    const int per_byte = 8 / bit_count;
    std::vector<std::uint8_t> out(to_stride * rows, 0);
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t x = 0; x < static_cast<std::size_t>(bm.bmWidth); ++x) {
            const unsigned index = bits[row * from_stride + x];
            // The leftmost pixel goes into the highest bits. At 4 bits pixel 0 shifts by 4 and
            // pixel 1 by 0; at 1 bit pixel 10 lands in byte 1 with a shift of 7 - 2 = 5. Pixels
            // are joined by OR, which is why out starts as zeros.
            const unsigned shift = (per_byte - 1 - x % per_byte) * bit_count;
            out[row * to_stride + x / per_byte] |= static_cast<std::uint8_t>(index << shift);
        }
    bits = std::move(out);
    // The header must now describe the packed rows, or WritePackedDib would be given a depth and
    // size that do not fit the bits.
    info.bmiHeader.biBitCount = bit_count;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(bits.size());
    return true;
}

}  // namespace

namespace merok::host {

std::optional<DibLayout> CheckDibHeader(const BITMAPINFOHEADER& h) {
    // A negative height marks a DIB stored top down. It is widened before the sign is turned,
    // since the lowest 32-bit value has no positive counterpart in 32 bits.
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    // The sides are limited singly and then together: 4096 by 4096 is exactly the 2^24 pixels
    // allowed, and one more column is refused.
    if (h.biSize != kDibHeaderSize || h.biWidth <= 0 || h.biWidth > kMaxDibSide || height == 0 ||
        height > kMaxDibSide || h.biWidth * height > kMaxPicturePixels || h.biPlanes != 1)
        return std::nullopt;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
        return std::nullopt;
    // The run-length forms go with one depth each, 8 or 4 bits, and exist only for bottom-up
    // bitmaps, hence the positive height.
    if (h.biCompression != BI_RGB &&
        !(h.biCompression == BI_RLE8 && h.biBitCount == 8 && h.biHeight > 0) &&
        !(h.biCompression == BI_RLE4 && h.biBitCount == 4 && h.biHeight > 0))
        return std::nullopt;
    // A table is only read before bits of up to 8 bits, and holds at most all their colours.
    if (h.biBitCount > 8 ? h.biClrUsed != 0 : h.biClrUsed > (1u << h.biBitCount))
        return std::nullopt;
    DibLayout layout;
    layout.header = h;
    layout.colors = DibHeaderColorCount(kDibHeaderSize, h.biBitCount, h.biClrUsed);
    layout.image_size = h.biSizeImage;
    // Uncompressed DIBs may leave the size at 0. A picture of 10 by 5 pixels at 24 bits then gets
    // 32 * 5 = 160 bytes, the rows being padded to 4 bytes.
    if (layout.image_size == 0)
        layout.image_size = static_cast<std::uint32_t>(DibRowBytes(h.biWidth, h.biBitCount) *
                                                       static_cast<std::size_t>(height));
    layout.header.biSizeImage = layout.image_size;
    return layout;
}

bool BitmapFromDib(HGLOBAL dib, HBITMAP& bitmap, ColorTable& table) {
    bitmap = QLDIBTODDB(dib);
    // The table is asked for only when there is a bitmap to go with it.
    table = bitmap ? QLGETDIBCOLORTABLE(dib) : nullptr;
    if (bitmap && table) return true;
    // One half without the other is of no use, so whichever was made is given up, and both outputs
    // are cleared so that the caller holds no dead handle.
    if (bitmap) DeleteObject(bitmap);
    QLDELETECOLORTABLE(table);
    bitmap = HBITMAP{};
    table = nullptr;
    return false;
}

// The picture takes over the bitmap and the table. They must not be the ones it already holds,
// since those are released first.
void InstallBitmap(Picture* p, HBITMAP bitmap, ColorTable table) {
    ReleasePicture(p);
    p->kind = kPictureBitmap;
    p->bitmap = bitmap;
    p->color_table = table;
}

HGLOBAL BlockOf(std::span<const std::uint8_t> bytes) {
    // GHND gives a movable, zeroed block, so its address is known only between lock and unlock.
    // The caller owns the block.
    const HGLOBAL block = kernel::GlobalAlloc(kernel::GHND, static_cast<DWORD>(bytes.size()));
    if (!block) return block;
    if (!bytes.empty()) std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    return block;
}

std::vector<std::uint8_t> BlockBytes(HGLOBAL block) {
    const auto* at = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
    if (!at) return {};
    // The length is that of the block, which may be a little more than was asked for when it was
    // made. Code that needs the exact length must take it from the contents, as WriteBitmapDib
    // does.
    std::vector<std::uint8_t> bytes(at, at + kernel::GlobalSize(block));
    kernel::GlobalUnlock(block);
    return bytes;
}

POINT PlaceInRect(const RECT& rect, int width, int height, std::uint16_t placement) {
    POINT origin;
    UtilPlaceInRect(&rect, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                    placement & 0xFF, &origin);
    return origin;
}

void ReleasePicture(Picture* p) {
    // The kind says which handle the picture owns, so it must be right whenever a handle is set; a
    // handle under the wrong kind would be cleared below without being released.
    switch (p->kind) {
        case kPictureBitmap:
            if (p->bitmap) DeleteObject(p->bitmap);
            break;
        case kPictureDib:
            if (p->dib) kernel::GlobalFree(p->dib);
            break;
        case kPictureMetafile:
            if (p->metafile.metafile) DeleteMetaFile(p->metafile.metafile);
            break;
        default:
            break;
    }
    // With handles and table cleared and the kind back to none, a second release finds nothing to
    // free.
    p->bitmap = HBITMAP{};
    p->dib = HGLOBAL{};
    p->metafile.metafile = HMETAFILE{};
    QLDELETECOLORTABLE(p->color_table);
    p->color_table = nullptr;
    p->kind = kPictureNone;
}

std::optional<SIZE> MeasurePicture(const Picture& p) {
    if (p.kind == kPictureBitmap) {
        BITMAP bm;
        if (!GetObject(p.bitmap, &bm)) return std::nullopt;
        return SIZE{bm.bmWidth, bm.bmHeight};
    }
    if (p.kind == kPictureMetafile) return MeasureMetafile(p.metafile);
    return std::nullopt;
}

}  // namespace merok::host

using namespace merok::host;

extern "C" {

// Overwrites the whole structure without releasing anything, so it is meant for a picture that
// holds no contents. The colour table starts as an empty list, while after ReleasePicture it is
// null.
void QLINITPICTURE(Picture* picture) {
    if (!picture) return;
    *picture = Picture{};
    picture->placement = kPlacementInitial;
    picture->color_table = UtilListNew(0);
}

std::uint16_t QLDELETEPICTURE(Picture* picture) {
    if (picture) ReleasePicture(picture);
    return 0;
}

// The answer 1 says only that both pointers were given. For an empty picture, a DIB or contents
// that cannot be measured, info keeps what the caller had in it.
std::uint8_t QLGETPICINFO(Picture* picture, PictureInfo* info) {
    if (!picture || !info) return 0;
    if (picture->kind == kPictureBitmap) {
        BITMAP bm;
        if (GetObject(picture->bitmap, &bm)) {
            info->width = static_cast<std::int16_t>(bm.bmWidth);
            info->height = static_cast<std::int16_t>(bm.bmHeight);
            info->bits_per_pixel = bm.bmBitsPixel;
            info->planes = bm.bmPlanes;
        }
    } else if (picture->kind == kPictureMetafile) {
        if (const auto size = MeasurePicture(*picture)) {
            info->width = static_cast<std::int16_t>(size->cx);
            info->height = static_cast<std::int16_t>(size->cy);
            info->bits_per_pixel = 0;
            info->planes = 0;
        }
    }
    return 1;
}

std::uint8_t QLPICTURENEEDSPAINT(Picture* picture, const RECT* object_rect,
                                 const RECT* update_rect) {
    if (!picture || !object_rect || !update_rect) return 0;
    // Tiled and stretched pictures are spread over the rectangle, so they are repainted without a
    // closer look.
    if (picture->sizing != kSizingNatural) return 1;
    const auto size = MeasurePicture(*picture);
    // With no size to go by the answer is yes, since a needless repaint costs less than a missing
    // one.
    if (!size || (size->cx == 0 && size->cy == 0)) return 1;
    // Only the part the picture really covers counts: a 20 by 20 bitmap in the top left corner of
    // a 100 by 100 object needs no paint for an update that starts at 50, 50.
    const POINT at = PlaceInRect(*object_rect, size->cx, size->cy, picture->placement);
    const RECT placed{at.x, at.y, at.x + size->cx, at.y + size->cy};
    return UtilRectsOverlap(&placed, update_rect);
}

std::uint8_t QLCOPYPICTURE(Picture* target, Picture* source) {
    if (!target || !source) return 0;
    if (source->kind == kPictureBitmap) return QLCOPYDDB(target, source);
    if (source->kind == kPictureMetafile) return QLCOPYMETAFILE(target, source);
    // Kinds none and DIB are not copied, and the target keeps its contents.
    return 0;
}

std::uint8_t QLCOPYDDB(Picture* target, Picture* source) {
    if (!target || !source || source->kind != kPictureBitmap) return 0;
    BITMAP bm;
    if (!GetObject(source->bitmap, &bm)) return 0;
    const HBITMAP copy =
        CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (!copy) return 0;
    // Two contexts are needed because BitBlt copies between contexts, and each holds one bitmap at
    // a time.
    const HDC from = CreateCompatibleDC(HDC{}), to = CreateCompatibleDC(HDC{});
    const HPALETTE palette = QLPALETTEFROMCOLORTABLE(source->color_table);
    bool copied = false;
    {
        // The same palette in both contexts lets the pixels pass over without a change of colour.
        // The block ends before the contexts and the palette are deleted.
        PaletteInUse from_palette(from, palette), to_palette(to, palette);
        const HGDIOBJ old_from = SelectObject(from, source->bitmap);
        const HGDIOBJ old_to = SelectObject(to, copy);
        copied =
            old_from && old_to && BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
        // Both bitmaps must be out of their contexts before these go: the source still belongs to
        // its picture, and the copy is either installed in the target or deleted.
        if (old_from) SelectObject(from, old_from);
        if (old_to) SelectObject(to, old_to);
    }
    DeleteDC(from);
    DeleteDC(to);
    if (palette) DeleteObject(palette);
    if (!copied) {
        DeleteObject(copy);
        return 0;
    }
    // Taken before the target is released: target and source may be one picture.
    InstallBitmap(target, copy, QLCOPYCOLORTABLE(source->color_table));
    return 1;
}

std::uint8_t QLCOPYMETAFILE(Picture* target, Picture* source) {
    if (!target || !source || source->kind != kPictureMetafile) return 0;
    // Copied before the target is released, so a failure leaves the target unchanged and a picture
    // can be copied onto itself.
    const HMETAFILE copy = CopyMetaFile(source->metafile.metafile, nullptr);
    if (!copy) return 0;
    // The mapping mode and extents are taken along here, while the source is still whole; only the
    // handle is swapped for the copy.
    MetafilePicture m = source->metafile;
    m.metafile = copy;
    // The target's old contents are released, not left behind.
    ReleasePicture(target);
    target->kind = kPictureMetafile;
    target->metafile = m;
    return 1;
}

HGLOBAL QLDDBTODIB(HBITMAP bitmap, HPALETTE palette, std::uint16_t bit_count) {
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, &bm)) return HGLOBAL{};
    // Without a palette the default one is used. It is a stock object, and this function deletes
    // no palette, so one that is passed in also stays the caller's.
    if (!palette) palette = HPALETTE{GetStockObject(DEFAULT_PALETTE).value};
    // 0 means that the caller leaves the depth to the bitmap: a 32-bit screen bitmap gives a
    // 24-bit DIB.
    if (bit_count == 0) bit_count = DibDepthFor(bm.bmPlanes * bm.bmBitsPixel);
    const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) return HGLOBAL{};
    HGLOBAL dib;
    {
        PaletteInUse in_use(screen, palette);
        BITMAPINFO info;
        std::vector<std::uint8_t> bits;
        // If the bits cannot be had, dib stays 0, and the context is still cleaned up on the
        // common way out.
        if (DibBits(screen, bitmap, bm, bit_count, PaletteSize(palette), info, bits)) {
            // The table is written whole for the depth, so that colours used stays 0 and every
            // reader finds the bits where the depth says.
            info.bmiHeader.biClrUsed = 0;
            dib = BlockOf(WritePackedDib(info, bits));
        }
    }
    DeleteDC(screen);
    return dib;
}

HBITMAP QLDIBTODDB(HGLOBAL dib) {
    // Works on a copy of the block, so the DIB is neither changed nor freed. bits is only a view,
    // so the copy has to live until the bitmap is made.
    const std::vector<std::uint8_t> bytes = BlockBytes(dib);
    BITMAPINFO info;
    std::span<const std::uint8_t> bits;
    if (bytes.empty() || !ReadPackedDib(bytes, info, bits) || !CheckDibHeader(info.bmiHeader))
        return HBITMAP{};
    const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) return HBITMAP{};
    const HPALETTE palette = DibPalette(dib);
    HBITMAP bitmap;
    {
        PaletteInUse in_use(screen, palette);
        // CBM_INIT has the bitmap filled from the bits as it is made. The colours are matched
        // through the palette in use, so the palette has to be realised before this call and may
        // be deleted only after the block.
        bitmap = CreateDIBitmap(screen, info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS);
    }
    if (palette) DeleteObject(palette);
    DeleteDC(screen);
    return bitmap;
}

// For DIBs from QLDDBTODIB, which belong to the caller. The result is 0 with or without a handle.
std::uint16_t QLDESTROYDIB(HGLOBAL dib) {
    if (dib) kernel::GlobalFree(dib);
    return 0;
}

}  // extern "C"
