// The conversions the clipboard makes between metafile pictures, DIBs and bitmap pictures.
#include "host/picture_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok;
using namespace merok::gdi;
using kernel::HGLOBAL;

namespace {

// Converts pictures between metafile, packed DIB and bitmap form, with the DIB as the common
// middle step. A metafile is played into a memory bitmap that is then read out as a DIB; the other
// way, a DIB is recorded as one stretch call in a new metafile. Intermediate DIBs are freed here,
// while a returned DIB or metafile passes to the caller.
constexpr float kHundredthsPerMillimetre = 100.0f;

// Clamps before the cast, because converting a float outside the 16-bit range is undefined: 400 mm
// would be 40000 and becomes 32767.
std::int16_t HundredthsOfMm(float millimetres) {
    return static_cast<std::int16_t>(
        std::clamp(millimetres * kHundredthsPerMillimetre, -32768.0f, 32767.0f));
}

}  // namespace

namespace merok::host {

// Returns an empty handle for a null metafile, one without a usable size, or one above the pixel
// limit. The area is computed as long long so that two large sides can't overflow before the
// comparison.
HGLOBAL MetafileToDib(const MetafilePicture* metafile) {
    if (!metafile) return HGLOBAL{};
    Picture picture{};
    picture.kind = kPictureMetafile;
    picture.placement = kPlaceTopLeft;
    picture.metafile = *metafile;
    const auto size = MeasurePicture(picture);
    if (!size || size->cx <= 0 || size->cy <= 0 ||
        static_cast<long long>(size->cx) * size->cy > kMaxPicturePixels)
        return HGLOBAL{};
    const HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    // Made compatible with the screen, not the memory DC: a new memory DC holds a monochrome
    // bitmap, and the result would have lost its colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, size->cx, size->cy);
    HGLOBAL dib;
    if (memory && bitmap) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        // A metafile need not paint its whole area, and a new bitmap's contents are undefined, so
        // the background is set to white first.
        PatBlt(memory, 0, 0, size->cx, size->cy, WHITENESS);
        Device device;
        DEVICESETCONTEXT(&device, nullptr, memory);
        const RECT rect{0, 0, size->cx, size->cy};
        QLRENDERPICTURE(&picture, &device, &rect, 0, 0, 0);
        DEVICESETCONTEXT(&device, nullptr, HDC{});
        // The bitmap must be out of the DC before its bits are read as a DIB and before it is
        // deleted.
        SelectObject(memory, old);
        const HPALETTE palette = SystemPaletteCopy();
        dib = QLDDBTODIB(bitmap, palette, 0);
        if (palette) DeleteObject(palette);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    if (screen) DeleteDC(screen);
    return dib;
}

// The target is changed only after the bitmap has been made, so a failed conversion leaves its old
// picture in place.
bool MetafileToBitmapPicture(const MetafilePicture* metafile, Picture* target) {
    if (!target) return false;
    const HGLOBAL dib = MetafileToDib(metafile);
    if (!dib) return false;
    HBITMAP bitmap;
    ColorTable table = nullptr;
    const bool made = BitmapFromDib(dib, bitmap, table);
    kernel::GlobalFree(dib);
    if (made) InstallBitmap(target, bitmap, table);
    return made;
}

// Writes to out only once the metafile is complete; on failure it keeps its earlier values.
bool DibToMetafile(HGLOBAL dib, MetafilePicture* out) {
    if (!out) return false;
    const std::vector<std::uint8_t> bytes = BlockBytes(dib);
    BITMAPINFO info;
    std::span<const std::uint8_t> bits;
    if (bytes.empty() || !ReadPackedDib(bytes, info, bits) || !CheckDibHeader(info.bmiHeader))
        return false;
    const int width = info.bmiHeader.biWidth;
    // A negative height marks a top-down DIB, so -480 is 480 rows; the stretch and the extent need
    // the positive number.
    const int height =
        info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
    const HDC recorder = CreateMetaFile(nullptr);
    if (!recorder) return false;
    // The whole DIB onto one unit of a 1 x 1 window, so that the viewport the player is given
    // sets the size. A viewport extent recorded here would fix the size whatever the player
    // asks, so none is recorded.
    SetMapMode(recorder, MM_ANISOTROPIC);
    SetWindowExt(recorder, 1, 1);
    StretchDIBits(recorder, 0, 0, 1, 1, 0, 0, width, height, bits, info, DIB_RGB_COLORS, SRCCOPY);
    const HMETAFILE metafile = CloseMetaFile(recorder);
    if (!metafile) return false;
    out->mapping_mode = MM_ANISOTROPIC;
    out->x_extent = HundredthsOfMm(UtilPixelsToMillimetresX(static_cast<std::int16_t>(width)));
    out->y_extent = HundredthsOfMm(UtilPixelsToMillimetresY(static_cast<std::int16_t>(height)));
    out->metafile = metafile;
    return true;
}

// The palette serves only the conversion to a DIB, so it is deleted before the result is tested.
bool BitmapPictureToMetafile(const Picture* picture, MetafilePicture* out) {
    if (!picture || picture->kind != kPictureBitmap) return false;
    const HPALETTE palette = QLPALETTEFROMCOLORTABLE(picture->color_table);
    const HGLOBAL dib = QLDDBTODIB(picture->bitmap, palette, 0);
    if (palette) DeleteObject(palette);
    if (!dib) return false;
    const bool made = DibToMetafile(dib, out);
    kernel::GlobalFree(dib);
    return made;
}

}  // namespace merok::host
