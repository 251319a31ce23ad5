// Drawing a picture on a Device inside a rectangle: a bitmap at its natural (or the given)
// size placed by the placement code, tiled, or stretched to the rectangle, cut to the clip
// box; a metafile played at that size. Grey draws a bitmap in the grey of each colour.
#include <algorithm>

#include "host/picture_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/qrlutil.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace {

// Each pixel's grey (QLRGBTOGRAYSCALE) in a new bitmap of the same format. The screen holds
// colours, not palette indexes, so a grey palette alone would not change what is drawn.
HBITMAP GreyCopy(HDC dc, HBITMAP bitmap, const BITMAP& bm) {
    // A positive biHeight asks for rows bottom up. The same info serves both the read and the
    // write back, so the row order cannot turn the picture over.
    BITMAPINFO info;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biBitCount = 24;
    const UINT rows = static_cast<UINT>(bm.bmHeight);
    // At 24 bits each row is padded to a multiple of 4 bytes: a 10 pixel row holds 30 bytes of
    // colour and takes 32, so rows are reached by stride and not by width times 3.
    std::vector<std::uint8_t> bits(DibRowBytes(bm.bmWidth, 24) * rows);
    if (!GetDIBits(dc, bitmap, 0, rows, bits, info, DIB_RGB_COLORS)) return HBITMAP{};
    const std::size_t stride = DibRowBytes(bm.bmWidth, 24);
    for (std::size_t row = 0; row < rows; ++row)
        for (std::size_t x = 0; x < static_cast<std::size_t>(bm.bmWidth); ++x) {
            std::uint8_t* p = bits.data() + row * stride + 3 * x;
            // The DIB stores blue, green, red, so p[2] is the red that RGB takes first. The grey
            // goes into all three bytes, and the padding at the end of the row is left alone.
            const std::uint32_t grey = QLRGBTOGRAYSCALE(RGB(p[2], p[1], p[0])) & 0xFF;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(grey);
        }
    // Made with the planes and depth of the original so that it can be selected wherever the
    // original could. It has no contents until SetDIBits fills it; if that fails it is deleted,
    // and 0 tells RenderBitmap to draw from the picture's own bitmap.
    const HBITMAP copy =
        CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (copy && !SetDIBits(dc, copy, 0, rows, bits, info, DIB_RGB_COLORS)) {
        DeleteObject(copy);
        return HBITMAP{};
    }
    return copy;
}

// The destination cut to the clip box, and the source cut in proportion.
void CutToClipBox(HDC dc, RECT& dest, RECT& source) {
    RECT clip;
    // An empty clip region or an error leaves both rectangles as they were, and the caller's
    // StretchBlt then runs uncut.
    const int kind = GetClipBox(dc, &clip);
    if (kind != SIMPLEREGION && kind != COMPLEXREGION) return;
    const RECT cut{std::max(dest.left, clip.left), std::max(dest.top, clip.top),
                   std::min(dest.right, clip.right), std::min(dest.bottom, clip.bottom)};
    // Nothing of the destination shows, so both rectangles stay whole; a cut here would hand on an
    // empty or inverted rectangle.
    if (cut.left >= cut.right || cut.top >= cut.bottom) return;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    // The widths are divisors below, so an empty destination must leave first.
    if (dw <= 0 || dh <= 0) return;
    // Offset and size are scaled separately, in whole numbers. With dest 0 to 200, source 0 to 100
    // and a clip from 50 to 150, the source starts at 50 * 100 / 200 = 25 and ends at 25 + 100 *
    // 100 / 200 = 75. dest is replaced only afterwards, because these sums need its old left and
    // top.
    source = {source.left + (cut.left - dest.left) * sw / dw,
              source.top + (cut.top - dest.top) * sh / dh,
              source.left + (cut.left - dest.left) * sw / dw + (cut.right - cut.left) * sw / dw,
              source.top + (cut.top - dest.top) * sh / dh + (cut.bottom - cut.top) * sh / dh};
    dest = cut;
}

void RenderBitmap(const Picture& p, HDC dc, const RECT& rect, int width, int height, bool grey) {
    BITMAP bm;
    if (!GetObject(p.bitmap, &bm)) return;
    const HBITMAP grey_bitmap = grey ? GreyCopy(dc, p.bitmap, bm) : HBITMAP{};
    const HDC memory = CreateCompatibleDC(dc);
    // The bitmap selected before is kept, since it must go back into the memory context before
    // that context and the grey copy are deleted.
    const HGDIOBJ old_bitmap = SelectObject(memory, grey_bitmap ? grey_bitmap : p.bitmap);
    HPALETTE palette, old_memory_palette, old_dc_palette;
    // A palette matters for an 8-bit bitmap that has a colour table, and for any grey drawing. It
    // is selected into both contexts so that source and destination agree on the colours.
    if ((UtilListCount(p.color_table) > 0 && bm.bmBitsPixel == 8) || grey) {
        ColorTable grey_table = grey ? QLCREATEGRAYSCALECOLORTABLE(p.color_table) : nullptr;
        palette = QLPALETTEFROMCOLORTABLE(grey ? grey_table : p.color_table);
        // The palette is already built, so the grey table can go. The picture's own table is not
        // touched; without grey this passes null.
        QLDELETECOLORTABLE(grey_table);
        if (palette) {
            old_memory_palette = SelectPalette(memory, palette, kFalse);
            old_dc_palette = SelectPalette(dc, palette, kFalse);
            RealizePalette(dc);
        }
    }
    // A width or height of 0 or less stands for the bitmap's own, each side on its own: width 50
    // and height 0 on a 100 by 80 bitmap give 50 by 80.
    const int target_w = width > 0 ? width : bm.bmWidth;
    const int target_h = height > 0 ? height : bm.bmHeight;
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them, which
    // keeps the pixels' colours as they are.
    const int old_mode = SetStretchBltMode(dc, COLORONCOLOR);
    if (p.sizing == kSizingTiled) {
        // The sizes are the loop steps, so a step of 0 would never reach the edge. A 250 wide
        // rectangle with 100 wide tiles gets tiles at offsets 0, 100 and 200.
        if (target_w > 0 && target_h > 0)
            for (int y = rect.top; y < rect.bottom; y += target_h)
                for (int x = rect.left; x < rect.right; x += target_w)
                    StretchBlt(dc, x, y, target_w, target_h, memory, 0, 0, bm.bmWidth, bm.bmHeight,
                               SRCCOPY);
    } else {
        // This is already the answer for a stretched picture, which ignores the given width and
        // height; only the natural sizing replaces it.
        RECT dest = rect;
        if (p.sizing == kSizingNatural) {
            const POINT at = PlaceInRect(rect, target_w, target_h, p.placement);
            dest = {at.x, at.y, at.x + target_w, at.y + target_h};
        }
        RECT source{0, 0, bm.bmWidth, bm.bmHeight};
        CutToClipBox(dc, dest, source);
        StretchBlt(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, memory,
                   source.left, source.top, source.right - source.left, source.bottom - source.top,
                   SRCCOPY);
    }
    SetStretchBltMode(dc, old_mode);
    // What was selected goes back before anything is deleted: graphics does not delete a bitmap or
    // palette properly while a context still holds it.
    SelectObject(memory, old_bitmap);
    if (palette) {
        SelectPalette(memory, old_memory_palette, kFalse);
        SelectPalette(dc, old_dc_palette, kFalse);
        if (grey) RealizePalette(dc);
        DeleteObject(palette);
    }
    DeleteDC(memory);
    if (grey_bitmap) DeleteObject(grey_bitmap);
}

void RenderMetafile(const Picture& p, HDC dc, const RECT& rect, int width, int height) {
    const auto measured = MeasurePicture(p);
    // A mapping mode that MeasureMetafile does not know gives no size, and nothing is drawn. This
    // comes before SaveDC so that leaving here owes the context nothing.
    if (!measured) return;
    // Playing a metafile runs its records on this context, and they may change pens, modes or text
    // settings. The matching RestoreDC at the end brings the state back.
    const int saved = SaveDC(dc);
    const int old_mode = SetMapMode(dc, p.metafile.mapping_mode);
    const int rect_w = rect.right - rect.left, rect_h = rect.bottom - rect.top;
    int w = rect_w, h = rect_h;
    // Each side falls back by itself. An isotropic metafile without positive extents measures 0 by
    // 0, so with no given size it takes the rectangle's size.
    if (p.sizing == kSizingNatural || p.sizing == kSizingTiled) {
        // The given size, else the measured one, else the rectangle's.
        w = width > 0 ? width : measured->cx > 0 ? measured->cx : rect_w;
        h = height > 0 ? height : measured->cy > 0 ? measured->cy : rect_h;
    }
    // Only the modes above MM_TWIPS, isotropic and anisotropic, take their scale from the viewport
    // extent. In the others the mode fixes the scale, and w and h serve only to space the tiles
    // and to place the picture.
    const bool scaled = p.metafile.mapping_mode > MM_TWIPS;
    SIZE old_extent{};
    if (scaled) old_extent = SetViewportExt(dc, w, h);
    const POINT old_origin = GetViewportOrg(dc);
    // The picture is moved by shifting the viewport origin, since the coordinates inside the
    // metafile are fixed; each tile plays the whole metafile again.
    const auto play_at = [&](int x, int y) {
        SetViewportOrg(dc, x, y);
        PlayMetaFile(dc, p.metafile.metafile);
    };
    if (p.sizing == kSizingTiled) {
        if (w > 0 && h > 0)
            for (int y = rect.top; y < rect.bottom; y += h)
                for (int x = rect.left; x < rect.right; x += w) play_at(x, y);
    } else if (p.sizing == kSizingNatural) {
        const POINT at = PlaceInRect(rect, w, h, p.placement);
        play_at(at.x, at.y);
    } else {
        play_at(rect.left, rect.top);
    }
    // Undone in the reverse of the order in which it was set. The extent goes back while the
    // picture's mapping mode is still on, because it was read under that mode.
    SetViewportOrg(dc, old_origin.x, old_origin.y);
    if (scaled) SetViewportExt(dc, old_extent.cx, old_extent.cy);
    SetMapMode(dc, old_mode);
    RestoreDC(dc, saved);
}

}  // namespace

extern "C" void QLRENDERPICTURE(Picture* picture, Device* device, const RECT* rect,
                                std::int16_t width, std::int16_t height, std::uint8_t grey) {
    if (!picture || !device || !device->dc || !rect) return;
    // An empty picture and one of kind DIB match neither branch and draw nothing.
    if (picture->kind == kPictureBitmap)
        RenderBitmap(*picture, device->dc, *rect, width, height, grey != 0);
    else if (picture->kind == kPictureMetafile)
        RenderMetafile(*picture, device->dc, *rect, width, height);
}
