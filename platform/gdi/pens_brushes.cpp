// Making pens and brushes; the hatch patterns are 8 x 8 cells aligned to the brush origin.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"

namespace merok::gdi {

namespace {

// True where the hatch has ink. Because y grows downward, x == y falls from left to right, and x
// == 7 - y rises from (0, 7) to (7, 0).
bool HatchBit(int hatch, int x, int y) {
    switch (hatch) {
        case HS_HORIZONTAL:
            return y == 7;
        case HS_VERTICAL:
            return x == 7;
        case HS_FDIAGONAL:
            return x == y;
        case HS_BDIAGONAL:
            return x == 7 - y;
        case HS_CROSS:
            return x == 7 || y == 7;
        case HS_DIAGCROSS:
            return x == y || x == 7 - y;
        default:
            return false;
    }
}

}  // namespace

// An unknown style gives a null handle. The comparison is unsigned, so a negative style passed to
// CreatePen becomes a huge number and is refused too.
HPEN CreatePenIndirect(const LOGPEN& log) {
    if (log.lopnStyle > static_cast<UINT>(PS_INSIDEFRAME)) return HPEN{};
    auto pen = std::make_unique<PenObject>();
    pen->log = log;
    // Only x carries the width; y is cleared, and a negative width becomes 0.
    pen->log.lopnWidth.y = 0;
    if (pen->log.lopnWidth.x < 0) pen->log.lopnWidth.x = 0;
    return HPEN{RegisterObject(std::move(pen))};
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN log;
    log.lopnStyle = static_cast<UINT>(style);
    log.lopnWidth = {width, 0};
    log.lopnColor = color;
    return CreatePenIndirect(log);
}

// What lbHatch means depends on the style: a hatch number or a bitmap handle. Both kinds are
// worked out into an 8 x 8 cell now; solid and null brushes need none.
HBRUSH CreateBrushIndirect(const LOGBRUSH& log) {
    auto brush = std::make_unique<BrushObject>();
    brush->log = log;
    switch (log.lbStyle) {
        case BS_SOLID:
        case BS_NULL:
            break;
        case BS_HATCHED:
            if (log.lbHatch < HS_HORIZONTAL || log.lbHatch > HS_DIAGCROSS) return HBRUSH{};
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    brush->bits[static_cast<std::size_t>(y * 8 + x)] =
                        HatchBit(static_cast<int>(log.lbHatch), x, y);
            break;
        case BS_PATTERN: {
            const BitmapObject* bitmap = LookupBitmap(static_cast<std::uint32_t>(log.lbHatch));
            if (!bitmap || bitmap->raster.Width() < 1 || bitmap->raster.Height() < 1)
                return HBRUSH{};
            brush->colour_pattern = !bitmap->Mono();
            // A pattern smaller than 8 x 8 repeats inside the cell.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // With a bitmap 3 wide, columns 0 to 7 read 0, 1, 2, 0, 1, 2, 0, 1. Of a
                    // larger bitmap only the top left 8 x 8 pixels are used.
                    const Pixel p =
                        bitmap->raster.At(x % bitmap->raster.Width(), y % bitmap->raster.Height());
                    const std::size_t i = static_cast<std::size_t>(y * 8 + x);
                    brush->pixels[i] = p;
                    // Black pixels set the bit, as the lines of a hatch do.
                    brush->bits[i] = p == kBlackPixel;
                }
            break;
        }
        default:
            return HBRUSH{};
    }
    return HBRUSH{RegisterObject(std::move(brush))};
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return CreateBrushIndirect({BS_SOLID, color, 0});
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    return CreateBrushIndirect({BS_HATCHED, color, hatch});
}

// The handle travels in lbHatch, where CreateBrushIndirect looks it up as a bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    return CreateBrushIndirect({BS_PATTERN, 0, static_cast<std::intptr_t>(bitmap.value)});
}

}  // namespace merok::gdi
