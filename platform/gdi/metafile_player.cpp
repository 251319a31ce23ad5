// Plays metafile records on a context. Every record is read through a bounds-checked reader
// over its own bytes, so a damaged record is skipped and never read past.
#include <algorithm>
#include <cstring>
#include <utility>

#include "include/merok/bytes.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/mapping.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_store.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/regions.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"

namespace merok::gdi {

namespace {

// Objects the records delete while a context still holds them; deleted after the play.
thread_local std::vector<HGDIOBJ>* pending_deletes = nullptr;

// Puts a new object in the lowest empty slot, because later records name objects only by slot
// number. With slots 0, 1 and 2 filled and 1 deleted, the next object lands in 1 again. The table
// starts empty and grows by one slot at a time up to objects, the count from the metafile header.
void PutObject(HANDLETABLE& table, UINT objects, HGDIOBJ object) {
    if (!object) return;
    auto free = std::find(table.objectHandle.begin(), table.objectHandle.end(), HGDIOBJ{});
    if (free == table.objectHandle.end() && table.objectHandle.size() < objects)
        free = table.objectHandle.insert(table.objectHandle.end(), HGDIOBJ{});
    if (free == table.objectHandle.end()) {
        DeleteObject(object);  // no slot left: the object is not made
        return;
    }
    *free = object;
}

// The slot number comes straight from the record, so one past the table's present size answers the
// null handle instead of being indexed.
HGDIOBJ ObjectAt(const HANDLETABLE& table, std::uint16_t slot) {
    return slot < table.objectHandle.size() ? table.objectHandle[slot] : HGDIOBJ{};
}

// DeleteObject refuses an object that a context still holds. Such an object goes on the list of
// the running play, and PlayWith tries it again once the context is restored.
void DeleteOrDefer(HGDIOBJ object) {
    if (!object || DeleteObject(object)) return;
    if (pending_deletes) pending_deletes->push_back(object);
}

// Points in a list are stored x first, unlike the coordinate parameters of most records in Play,
// which have y first.
POINT ReadPoint(ByteReader& r) {
    const int x = r.i16();
    const int y = r.i16();
    return {x, y};
}

std::vector<POINT> ReadPoints(ByteReader& r, std::size_t count) {
    // A point takes 4 bytes. Testing the count before the vector is made keeps a damaged count
    // from causing a large allocation: 60000 points in a 20-byte record throw here.
    if (count * 4 > r.remaining()) throw ByteRangeError("points past the record");
    std::vector<POINT> points(count);
    for (POINT& p : points) p = ReadPoint(r);
    return points;
}

std::string ReadText(ByteReader& r, std::size_t count) {
    std::string text = r.str(count);
    // Parameters are 16-bit words, so text of odd length is followed by a padding byte: 5
    // characters take 6 bytes. Without the skip every later field would be read one byte off. Text
    // that ends the record may lack the padding.
    if (count % 2 && r.remaining()) r.skip(1);
    return text;
}

// The packed DIB that ends the record.
bool ReadDib(ByteReader& r, BITMAPINFO& info, std::span<const std::uint8_t>& bits) {
    // Takes all the bytes that are left, so callers must have read every other parameter first.
    return ReadPackedDib(r.bytes(r.remaining()), info, bits);
}

// Rebuilds a region as the union of its rectangles. Each scan holds a coordinate count, a top and
// a bottom shared by its rectangles, the left and right pairs, and the count once more. The caller
// owns the result.
HRGN ReadRegion(ByteReader& r) {
    r.skip(2);  // next in chain
    if (r.u16() != meta::kRegionObjectType) return HRGN{};
    r.skip(6);  // object count, region size
    const std::uint16_t scans = r.u16();
    r.skip(2);  // largest scan
    r.skip(8);  // bounds
    // Starts empty, so a record with no scans gives an empty region and not a null handle.
    const HRGN region = CreateRectRgn(0, 0, 0, 0);
    try {
        for (std::uint16_t i = 0; i < scans; ++i) {
            const std::uint16_t count = r.u16();
            const int top = r.i16(), bottom = r.i16();
            // count is the number of coordinates, not of pairs: 4 means two rectangles, read at k
            // = 0 and k = 2.
            for (std::uint16_t k = 0; k + 1 < count; k += 2) {
                const int left = r.i16(), right = r.i16();
                const HRGN piece = CreateRectRgn(left, top, right, bottom);
                CombineRgn(region, region, piece, RGN_OR);
                DeleteObject(piece);
            }
            r.skip(2);
        }
    } catch (const ByteRangeError&) {
        // The half-built region has no owner yet, so it is deleted before the error goes on to
        // PlayMetaFileRecord.
        DeleteObject(region);
        throw;
    }
    return region;
}

// Turns the packed DIB into a bitmap for hdc and then into a brush. The bitmap is only a step on
// the way: a GDI pattern brush does not depend on its bitmap after creation, so it is deleted here
// in either outcome.
HBRUSH ReadPatternBrush(HDC hdc, ByteReader& r) {
    r.skip(4);  // style, colour use
    BITMAPINFO info;
    std::span<const std::uint8_t> bits;
    if (!ReadDib(r, info, bits)) return HBRUSH{};
    const HBITMAP bitmap =
        CreateDIBitmap(hdc, info.bmiHeader, CBM_INIT, bits, &info, DIB_RGB_COLORS);
    if (!bitmap) return HBRUSH{};
    const HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

// The numeric fields take 18 bytes, five words and eight single bytes, and must be read in this
// order.
HFONT ReadFont(ByteReader& r) {
    LOGFONT f;
    f.lfHeight = r.i16();
    f.lfWidth = r.i16();
    f.lfEscapement = r.i16();
    f.lfOrientation = r.i16();
    f.lfWeight = r.i16();
    f.lfItalic = r.u8();
    f.lfUnderline = r.u8();
    f.lfStrikeOut = r.u8();
    f.lfCharSet = r.u8();
    f.lfOutPrecision = r.u8();
    f.lfClipPrecision = r.u8();
    f.lfQuality = r.u8();
    f.lfPitchAndFamily = r.u8();
    // The record may end before a full LF_FACESIZE name, so only what is there is read; the copy
    // below then stops at LF_FACESIZE - 1 characters to leave room for the terminating zero.
    const std::string face = r.fixed_str(std::min<std::size_t>(r.remaining(), LF_FACESIZE));
    std::memcpy(f.lfFaceName, face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    return CreateFontIndirect(f);
}

std::vector<PALETTEENTRY> ReadPaletteEntries(ByteReader& r, std::size_t count) {
    // As in ReadPoints, the count is tested at 4 bytes an entry before anything is allocated.
    if (count * 4 > r.remaining()) throw ByteRangeError("palette past the record");
    std::vector<PALETTEENTRY> entries(count);
    for (PALETTEENTRY& e : entries) {
        e.peRed = r.u8();
        e.peGreen = r.u8();
        e.peBlue = r.u8();
        e.peFlags = r.u8();
    }
    return entries;
}

COLORREF ReadColor(ByteReader& r) {
    return r.u32();
}
DWORD ReadRop(ByteReader& r) {
    return r.u32();
}

// A block transfer record carries no bitmap when its size is its function's usual count.
bool WithoutBitmap(const METARECORD& record) {
    // For kDibBitBlt, 0x0940, the high byte is 9, so a record of 9 + 3 = 12 words has no bitmap;
    // for kDibStretchBlt, 0x0B41, it is 11 + 3 = 14. A record with a bitmap is longer.
    return record.rdSize == static_cast<DWORD>((record.rdFunction >> 8) + meta::kRecordHeadWords);
}

// Plays one record by reading its parameters and making the matching call. Most records store
// parameters last to first, so values go into named locals in stored order; reading them inside a
// call's argument list would leave the order to the compiler. A read past the end throws
// ByteRangeError before the record's drawing call is made, so a short record never draws in part.
void Play(HDC hdc, HANDLETABLE& table, const METARECORD& record, UINT objects) {
    ByteReader r(record.rdParm);
    switch (record.rdFunction) {
        case meta::kSetBkColor:
            SetBkColor(hdc, ReadColor(r));
            break;
        case meta::kSetTextColor:
            SetTextColor(hdc, ReadColor(r));
            break;
        case meta::kSetBkMode:
            SetBkMode(hdc, r.i16());
            break;
        case meta::kSetMapMode:
            SetMapMode(hdc, r.i16());
            break;
        case meta::kSetROP2:
            SetROP2(hdc, r.i16());
            break;
        case meta::kSetPolyFillMode:
            SetPolyFillMode(hdc, r.i16());
            break;
        case meta::kSetStretchBltMode:
            SetStretchBltMode(hdc, r.i16());
            break;
        case meta::kSetTextAlign:
            SetTextAlign(hdc, r.u16());
            break;
        case meta::kSetTextCharExtra:
            SetTextCharacterExtra(hdc, r.i16());
            break;
        case meta::kSetTextJustification: {
            // The break count is stored first but passed last, so it needs its own statement ahead
            // of the call.
            const int breaks = r.i16();
            SetTextJustification(hdc, r.i16(), breaks);
            break;
        }
        case meta::kSetWindowOrg:
        case meta::kSetWindowExt:
        case meta::kSetViewportOrg:
        case meta::kSetViewportExt:
        case meta::kOffsetWindowOrg:
        case meta::kOffsetViewportOrg:
        case meta::kLineTo:
        case meta::kMoveTo:
        case meta::kOffsetClipRgn: {
            // These records share one layout, y and then x. Declarators in one declaration are
            // evaluated left to right, which the reads here and below rely on.
            const int y = r.i16(), x = r.i16();
            switch (record.rdFunction) {
                case meta::kSetWindowOrg:
                    SetWindowOrg(hdc, x, y);
                    break;
                case meta::kSetWindowExt:
                    SetWindowExt(hdc, x, y);
                    break;
                case meta::kSetViewportOrg:
                    SetViewportOrg(hdc, x, y);
                    break;
                case meta::kSetViewportExt:
                    SetViewportExt(hdc, x, y);
                    break;
                case meta::kOffsetWindowOrg:
                    OffsetWindowOrg(hdc, x, y);
                    break;
                case meta::kOffsetViewportOrg:
                    OffsetViewportOrg(hdc, x, y);
                    break;
                case meta::kLineTo:
                    LineTo(hdc, x, y);
                    break;
                case meta::kMoveTo:
                    MoveToEx(hdc, x, y, nullptr);
                    break;
                // Stands for kOffsetClipRgn, the one label left. A function number added to the
                // outer group needs its own case here, or it would move the clip region.
                default:
                    OffsetClipRgn(hdc, x, y);
                    break;
            }
            break;
        }
        case meta::kScaleWindowExt:
        case meta::kScaleViewportExt: {
            const int y_den = r.i16(), y_num = r.i16(), x_den = r.i16(), x_num = r.i16();
            // A zero denominator drops the record before the division, leaving both extents as
            // they were.
            if (!x_den || !y_den) break;
            const bool window = record.rdFunction == meta::kScaleWindowExt;
            const SIZE ext = window ? GetWindowExt(hdc) : GetViewportExt(hdc);
            // Multiplied before dividing to keep the fraction: an extent of 5 scaled by 3/2 gives
            // 15 / 2 = 7, where 5 * (3 / 2) would stay 5.
            const int x = ext.cx * x_num / x_den, y = ext.cy * y_num / y_den;
            if (window)
                SetWindowExt(hdc, x, y);
            else
                SetViewportExt(hdc, x, y);
            break;
        }
        case meta::kExcludeClipRect:
        case meta::kIntersectClipRect:
        case meta::kEllipse:
        case meta::kRectangle: {
            // The rectangle is stored from bottom to left, the reverse of the order the calls
            // take.
            const int bottom = r.i16(), right = r.i16(), top = r.i16(), left = r.i16();
            if (record.rdFunction == meta::kExcludeClipRect)
                ExcludeClipRect(hdc, left, top, right, bottom);
            else if (record.rdFunction == meta::kIntersectClipRect)
                IntersectClipRect(hdc, left, top, right, bottom);
            else if (record.rdFunction == meta::kEllipse)
                Ellipse(hdc, left, top, right, bottom);
            else
                Rectangle(hdc, left, top, right, bottom);
            break;
        }
        case meta::kRoundRect: {
            // The corner size is last in the call and so first in the record, height before width.
            const int h = r.i16(), w = r.i16();
            const int bottom = r.i16(), right = r.i16(), top = r.i16(), left = r.i16();
            RoundRect(hdc, left, top, right, bottom, w, h);
            break;
        }
        case meta::kArc:
        case meta::kPie:
        case meta::kChord: {
            // The end point comes first, then the start point, then the bounding rectangle, each
            // with y before x. Swapping the two points would draw the other part of the ellipse.
            const int ye = r.i16(), xe = r.i16(), ys = r.i16(), xs = r.i16();
            const int bottom = r.i16(), right = r.i16(), top = r.i16(), left = r.i16();
            auto figure = record.rdFunction == meta::kArc   ? Arc
                          : record.rdFunction == meta::kPie ? Pie
                                                            : Chord;
            figure(hdc, left, top, right, bottom, xs, ys, xe, ye);
            break;
        }
        case meta::kSetPixel: {
            const COLORREF color = ReadColor(r);
            const int y = r.i16(), x = r.i16();
            SetPixel(hdc, x, y, color);
            break;
        }
        case meta::kFloodFill:
        case meta::kExtFloodFill: {
            // A plain flood fill has no word for the kind, so it plays as an ExtFloodFill that
            // stops at the given colour. The kind must be read before the colour, as it comes
            // first in the longer record.
            const UINT kind = record.rdFunction == meta::kExtFloodFill ? r.u16() : FLOODFILLBORDER;
            const COLORREF color = ReadColor(r);
            const int y = r.i16(), x = r.i16();
            ExtFloodFill(hdc, x, y, color, kind);
            break;
        }
        case meta::kPolygon:
        case meta::kPolyline: {
            // The argument r.u16() is evaluated before ReadPoints starts, so the reader already
            // stands at the first point.
            const std::vector<POINT> points = ReadPoints(r, r.u16());
            if (record.rdFunction == meta::kPolygon)
                Polygon(hdc, points);
            else
                Polyline(hdc, points);
            break;
        }
        case meta::kPolyPolygon: {
            const std::uint16_t polys = r.u16();
            std::vector<int> counts(polys);
            std::size_t total = 0;
            // All counts come before all points, so they are stored and summed in one pass. Counts
            // of 3 and 4 give a total of 7, and ReadPoints then needs 28 bytes.
            for (int& c : counts) total += (c = r.u16());
            PolyPolygon(hdc, ReadPoints(r, total), counts);
            break;
        }
        case meta::kTextOut: {
            const std::uint16_t count = r.u16();
            // The position follows the text here, so y and x are right only because ReadText also
            // steps over the padding byte.
            const std::string text = ReadText(r, count);
            const int y = r.i16(), x = r.i16();
            TextOut(hdc, x, y, text);
            break;
        }
        case meta::kExtTextOut: {
            const int y = r.i16(), x = r.i16();
            const std::uint16_t count = r.u16();
            const UINT options = r.u16();
            RECT rect{};
            const bool has_rect = options & (ETO_OPAQUE | ETO_CLIPPED);
            // The rectangle is in the record only when one of these options is set; reading it
            // without them would eat the start of the text. Braced initialisers are evaluated left
            // to right, so the reads fill left, top, right and bottom in that order.
            if (has_rect) rect = {r.i16(), r.i16(), r.i16(), r.i16()};
            const std::string text = ReadText(r, count);
            std::vector<int> widths;
            // The character widths are optional and are used only when there is one for every
            // character. For 5 characters at least 10 bytes must remain after the padded text;
            // with fewer, the text is drawn with a null width array.
            if (r.remaining() >= std::size_t{count} * 2)
                for (std::uint16_t i = 0; i < count; ++i) widths.push_back(r.i16());
            ExtTextOut(hdc, x, y, options, has_rect ? &rect : nullptr, text,
                       widths.empty() ? nullptr : widths.data());
            break;
        }
        case meta::kPatBlt: {
            const DWORD rop = ReadRop(r);
            const int h = r.i16(), w = r.i16(), y = r.i16(), x = r.i16();
            PatBlt(hdc, x, y, w, h, rop);
            break;
        }
        case meta::kDibBitBlt:
        case meta::kDibStretchBlt: {
            // Both transfers share one path. The stretching record has a source height and width
            // after the raster operation; the other has none, and its source takes the size of the
            // destination.
            const bool stretch = record.rdFunction == meta::kDibStretchBlt;
            const DWORD rop = ReadRop(r);
            int hs = 0, ws = 0;
            if (stretch) hs = r.i16(), ws = r.i16();
            const int ys = r.i16(), xs = r.i16();
            const bool no_bitmap = WithoutBitmap(record);
            // Without a bitmap one unused word stands before the destination. For kDibBitBlt that
            // adds up to its 9 words: 2 for the operation, 2 for the source origin, this 1, and 4
            // for size and position.
            if (no_bitmap) r.skip(2);
            const int h = r.i16(), w = r.i16(), y = r.i16(), x = r.i16();
            if (!stretch) hs = h, ws = w;
            // With no source pixels the operation can only combine the brush and the destination,
            // which is what PatBlt does.
            if (no_bitmap) {
                PatBlt(hdc, x, y, w, h, rop);
                break;
            }
            BITMAPINFO info;
            std::span<const std::uint8_t> bits;
            if (ReadDib(r, info, bits))
                StretchDIBits(hdc, x, y, w, h, xs, ys, ws, hs, bits, info, DIB_RGB_COLORS, rop);
            break;
        }
        case meta::kStretchDib: {
            const DWORD rop = ReadRop(r);
            // This record states how its colour table is to be read, so usage is passed on where
            // the transfers above use DIB_RGB_COLORS.
            const UINT usage = r.u16();
            const int hs = r.i16(), ws = r.i16(), ys = r.i16(), xs = r.i16();
            const int h = r.i16(), w = r.i16(), y = r.i16(), x = r.i16();
            BITMAPINFO info;
            std::span<const std::uint8_t> bits;
            if (ReadDib(r, info, bits))
                StretchDIBits(hdc, x, y, w, h, xs, ys, ws, hs, bits, info, usage, rop);
            break;
        }
        case meta::kSetDibToDev: {
            const UINT usage = r.u16();
            // scans is stored before start, while the call takes start first.
            const UINT scans = r.u16(), start = r.u16();
            const int ys = r.i16(), xs = r.i16(), h = r.i16(), w = r.i16();
            const int y = r.i16(), x = r.i16();
            BITMAPINFO info;
            std::span<const std::uint8_t> bits;
            if (ReadDib(r, info, bits))
                SetDIBitsToDevice(hdc, x, y, w, h, xs, ys, start, scans, bits, info, usage);
            break;
        }
        case meta::kSaveDC:
            SaveDC(hdc);
            break;
        case meta::kRestoreDC:
            RestoreDC(hdc, r.i16());
            break;
        case meta::kCreatePenIndirect: {
            LOGPEN log;
            log.lopnStyle = r.u16();
            // The pen width is a point in the record and only its x is used; the skip below steps
            // over the y so that the colour is read from its own place.
            log.lopnWidth = {r.i16(), 0};
            r.skip(2);
            log.lopnColor = ReadColor(r);
            PutObject(table, objects, CreatePenIndirect(log));
            break;
        }
        case meta::kCreateBrushIndirect: {
            LOGBRUSH log;
            log.lbStyle = r.u16();
            log.lbColor = ReadColor(r);
            log.lbHatch = r.u16();
            // Pattern brushes come as their own records; here they would name a bitmap.
            if (log.lbStyle == BS_PATTERN || log.lbStyle == BS_DIBPATTERN) log.lbStyle = BS_NULL;
            PutObject(table, objects, CreateBrushIndirect(log));
            break;
        }
        case meta::kDibCreatePatternBrush:
            PutObject(table, objects, ReadPatternBrush(hdc, r));
            break;
        case meta::kCreateFontIndirect:
            PutObject(table, objects, ReadFont(r));
            break;
        case meta::kCreatePalette: {
            r.skip(2);  // version
            // The entry count is read as the argument, before ReadPaletteEntries takes the entries
            // that follow it.
            PutObject(table, objects, CreatePalette(ReadPaletteEntries(r, r.u16())));
            break;
        }
        case meta::kCreateRegion:
            PutObject(table, objects, ReadRegion(r));
            break;
        case meta::kSelectObject: {
            // One record selects every kind of object, but regions and palettes have their own
            // selecting calls, so the kind of the handle decides. A region becomes the clip
            // region, and an empty slot selects nothing.
            const HGDIOBJ object = ObjectAt(table, r.u16());
            if (KindOfHandle(object.value) == HandleKind::kRegion)
                SelectClipRgn(hdc, HRGN{object.value});
            else if (KindOfHandle(object.value) == HandleKind::kPalette)
                SelectPalette(hdc, HPALETTE{object.value}, kFalse);
            else if (object)
                SelectObject(hdc, object);
            break;
        }
        case meta::kSelectClipRegion: {
            const HGDIOBJ object = ObjectAt(table, r.u16());
            // The slot may hold another kind of object; then the clip region stays as it is.
            if (KindOfHandle(object.value) == HandleKind::kRegion)
                SelectClipRgn(hdc, HRGN{object.value});
            break;
        }
        case meta::kSelectPalette: {
            const HGDIOBJ object = ObjectAt(table, r.u16());
            if (KindOfHandle(object.value) == HandleKind::kPalette)
                SelectPalette(hdc, HPALETTE{object.value}, kFalse);
            break;
        }
        case meta::kRealizePalette:
            RealizePalette(hdc);
            break;
        case meta::kSetPalEntries: {
            const std::uint16_t start = r.u16(), count = r.u16();
            // The record names no palette: it changes the one selected in hdc, so it depends on an
            // earlier select record. kResizePalette works the same way.
            const HPALETTE palette{GetCurrentObject(hdc, OBJ_PALETTE).value};
            SetPaletteEntries(palette, start, ReadPaletteEntries(r, count));
            break;
        }
        case meta::kResizePalette:
            ResizePalette(HPALETTE{GetCurrentObject(hdc, OBJ_PALETTE).value}, r.u16());
            break;
        case meta::kDeleteObject: {
            const std::uint16_t slot = r.u16();
            if (slot < table.objectHandle.size()) {
                DeleteOrDefer(table.objectHandle[slot]);
                // The slot is emptied even when the deletion was deferred, so the next object made
                // can take it as the slot numbers in later records expect.
                table.objectHandle[slot] = HGDIOBJ{};
            }
            break;
        }
        case meta::kFillRegion:
        case meta::kFrameRegion:
        case meta::kPaintRegion:
        case meta::kInvertRegion: {
            // The region's slot comes first in all four records; only fill and frame go on to a
            // brush slot, and only frame to a height and width.
            const HRGN region{ObjectAt(table, r.u16()).value};
            if (record.rdFunction == meta::kPaintRegion) {
                PaintRgn(hdc, region);
            } else if (record.rdFunction == meta::kInvertRegion) {
                InvertRgn(hdc, region);
            } else {
                const HBRUSH brush{ObjectAt(table, r.u16()).value};
                if (record.rdFunction == meta::kFillRegion) {
                    FillRgn(hdc, region, brush);
                } else {
                    const int h = r.i16(), w = r.i16();
                    FrameRgn(hdc, region, brush, w, h);
                }
            }
            break;
        }
        default:
            break;  // records this layer does not play are skipped by their size
    }
}

// Walks the records of bytes (checked by CheckedMetaFileSize), calling each up to the end
// record; false when visit stopped the walk.
template <class Visit>
bool WalkRecords(std::span<const std::uint8_t> bytes, Visit visit) {
    ByteReader r(bytes);
    // Only the header is skipped; the records follow it without gaps, so each step begins where
    // the previous parameters ended.
    r.seek(meta::kHeaderBytes);
    while (r.remaining() >= meta::kRecordHeadWords * 2) {
        const std::uint32_t words = r.u32();
        const std::uint16_t function = r.u16();
        if (function == meta::kEof) break;
        // A size below the 3 words of the record head would make the subtraction below wrap.
        // Breaking here, or on a record that does not fit, ends the walk but still answers true,
        // as visit did not stop it.
        if (words < meta::kRecordHeadWords) break;
        // A record of 5 words has (5 - 3) * 2 = 4 parameter bytes. In 64 bits even the largest u32
        // size cannot wrap round to a small number that would pass the next test.
        const std::uint64_t param_bytes = (std::uint64_t{words} - meta::kRecordHeadWords) * 2;
        if (param_bytes > r.remaining()) break;
        METARECORD record{words, function, r.bytes(static_cast<std::size_t>(param_bytes))};
        if (!visit(record)) return false;
    }
    return true;
}

UINT ObjectCount(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    // The object count follows the type, header size and version, 2 bytes each, and the 4-byte
    // size: 2 + 2 + 2 + 4 = 10.
    r.seek(10);
    return r.u16();
}

// The frame shared by PlayMetaFile and EnumMetaFile: it holds the object table, the saved context
// state and the list of deferred deletions for one walk. An unknown metafile or context is refused
// before any of this is set up.
template <class Visit>
BOOL PlayWith(HDC hdc, HMETAFILE metafile, Visit visit) {
    const std::vector<std::uint8_t>* stored = MetaFileBytes(metafile);
    if (!stored || !LookupDC(hdc)) return kFalse;
    const std::vector<std::uint8_t> bytes = *stored;  // a record may not delete what it walks
    const UINT objects = ObjectCount(bytes);
    HANDLETABLE table;
    std::vector<HGDIOBJ> deferred;
    // A callback may start another play on the same thread, so each play puts its own list in
    // place and gives the outer one back afterwards.
    std::vector<HGDIOBJ>* outer = std::exchange(pending_deletes, &deferred);
    const int saved = SaveDC(hdc);
    const bool done =
        WalkRecords(bytes, [&](const METARECORD& record) { return visit(table, record, objects); });
    // Restoring comes before the deletions, as it lets go of objects the records left selected in
    // hdc, which DeleteObject would refuse.
    RestoreDC(hdc, saved);
    pending_deletes = outer;
    // The outer list is back in place by now, so in a nested play an object still held passes to
    // the outer play.
    for (HGDIOBJ object : table.objectHandle) DeleteOrDefer(object);
    for (HGDIOBJ object : deferred) DeleteObject(object);
    return done ? kTrue : kFalse;
}

}  // namespace

// Plays one record for PlayMetaFile or for an enumeration callback. A ByteRangeError ends here, so
// a damaged record costs only itself and the walk goes on to the next; other exceptions pass
// through.
void PlayMetaFileRecord(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT objects) {
    if (!table || !record) return;
    try {
        Play(hdc, *table, *record, objects);
    } catch (const ByteRangeError&) {
        // a record too short for its parameters draws nothing
    }
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
    return PlayWith(hdc, metafile, [&](HANDLETABLE& table, const METARECORD& record, UINT n) {
        PlayMetaFileRecord(hdc, &table, &record, n);
        // Never stops the walk, so the answer is false only for an unknown metafile or context.
        return true;
    });
}

BOOL EnumMetaFile(HDC hdc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data) {
    if (!proc) return kFalse;
    return PlayWith(hdc, metafile, [&](HANDLETABLE& table, const METARECORD& record, UINT n) {
        // The record and the bytes it views belong to the walk, so proc must not keep pointers to
        // them or to the table. A 0 from proc stops the walk, but PlayWith still restores the
        // state and deletes the objects.
        return proc(hdc, &table, &record, static_cast<int>(n), data) != 0;
    });
}

}  // namespace merok::gdi
