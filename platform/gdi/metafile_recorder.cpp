/*
 * Turns drawing and state calls on a metafile context into a stream of Windows metafile records
 * held in memory. CreateMetaFile hangs a recorder on a new context, the Meta functions append
 * records to it, and CloseMetaFile puts a header before them and hands the bytes to the metafile
 * store. An object is written when a call first uses it and is named by its slot number
 * afterwards, so the slot table here must change in step with the one a player builds. Live
 * recorders are also kept in a global set behind a mutex, through which MetaObjectDeleted reaches
 * them.
 */
#include "platform/gdi/metafile_recorder.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "include/merok/bytes.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_store.h"
#include "platform/gdi/objects.h"

namespace merok::gdi {

struct MetaRecorder {
    // The records alone; the header needs the final length, so CloseMetaFile writes it once
    // recording ends.
    ByteWriter records;
    // Size in words of the largest record so far, kept by PutRecord for the header.
    std::uint32_t max_record = 0;
    // Deleting an object zeroes its entry but does not shrink the vector, so its final size is the
    // number of slots a player has to provide.
    std::vector<std::uint32_t> slots;  // the object of each slot, 0 when free
    // What the context's calls answer as the previously selected objects.
    HGDIOBJ pen, brush, font;
    // Changed by MetaSelectPalette; MetaSelectObject does not take palettes.
    HPALETTE palette;
};

namespace {

std::mutex& RecordersMutex() {
    static std::mutex m;
    return m;
}
// Raw pointers that own nothing. The deleter set up in CreateMetaFile takes a recorder out before
// freeing it, which keeps the entries valid.
std::set<MetaRecorder*>& Recorders() {
    static std::set<MetaRecorder*> set;
    return set;
}

// One record: the size in words, the function, the parameter bytes (padded to whole words).
void PutRecord(MetaRecorder& rec, std::uint16_t function, std::span<const std::uint8_t> params) {
    // An odd byte count rounds up: 5 parameter bytes count as (5 + 1) / 2 = 3 words, and the zero
    // byte written below fills the third. This keeps the whole stream an even number of bytes,
    // which the size in the header relies on.
    const std::size_t words = meta::kRecordHeadWords + (params.size() + 1) / 2;
    rec.records.u32(static_cast<std::uint32_t>(words)).u16(function).bytes(params);
    if (params.size() % 2) rec.records.u8(0);
    rec.max_record = std::max(rec.max_record, static_cast<std::uint32_t>(words));
}

// Keeps the low 16 bits of each value, so -1 is stored as 0xFFFF and coordinates outside 16 bits
// wrap.
void PutWords(ByteWriter& w, std::initializer_list<int> words) {
    for (int v : words) w.u16(static_cast<std::uint16_t>(v));
}

void PutDibBytes(ByteWriter& w, const BITMAPINFO& info, std::span<const std::uint8_t> bits) {
    w.bytes(WritePackedDib(info, bits));
}

// The lowest free slot, as Windows numbers the objects of a metafile.
std::uint16_t TakeSlot(MetaRecorder& rec, std::uint32_t handle) {
    // With slots {5, 0, 7} the new handle goes to slot 1; with none free the table grows by one. A
    // player picks slots by the same rule, so any other choice here would make later records name
    // the wrong object.
    auto free = std::find(rec.slots.begin(), rec.slots.end(), 0u);
    if (free == rec.slots.end()) free = rec.slots.insert(rec.slots.end(), 0u);
    *free = handle;
    return static_cast<std::uint16_t>(free - rec.slots.begin());
}

// A handle of 0 would match a free slot, so callers pass only handles of real objects.
int FindSlot(const MetaRecorder& rec, std::uint32_t handle) {
    auto it = std::find(rec.slots.begin(), rec.slots.end(), handle);
    return it == rec.slots.end() ? -1 : static_cast<int>(it - rec.slots.begin());
}

// Writes a fixed part of 22 bytes, then each band as its count of x values, top, bottom, the left
// and right of each span, and the count again.
void PutRegionBytes(ByteWriter& w, const RegionData& region) {
    const auto& bands = region.Bands();
    std::size_t scans_bytes = 0, max_scan = 0;
    for (const Band& b : bands) {
        // The 4 words are the two counts, top and bottom. A band of two spans takes (4 + 4) * 2 =
        // 16 bytes.
        scans_bytes += (4 + 2 * b.spans.size()) * 2;
        // Counts x values, not spans: a widest band of three spans gives 6.
        max_scan = std::max(max_scan, 2 * b.spans.size());
    }
    // An empty region gets a zero box and, having no bands, a size of just 22.
    const RECT box = region.Empty() ? RECT{} : region.Bounds();
    w.i16(0).i16(static_cast<std::int16_t>(meta::kRegionObjectType)).i32(0);
    w.i16(static_cast<std::int16_t>(22 + scans_bytes));
    w.i16(static_cast<std::int16_t>(bands.size())).i16(static_cast<std::int16_t>(max_scan));
    PutWords(w, {box.left, box.top, box.right, box.bottom});
    for (const Band& b : bands) {
        const int count = static_cast<int>(2 * b.spans.size());
        PutWords(w, {count, b.top, b.bottom});
        for (const Span& s : b.spans) PutWords(w, {s.left, s.right});
        w.u16(static_cast<std::uint16_t>(count));
    }
}

// An 8 x 8 24-bit DIB of a pattern brush: colour patterns as they are, monochrome ones with
// their foreground bits black and the rest white.
void PutPatternBrush(ByteWriter& w, const BrushObject& brush) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 8;
    info.bmiHeader.biBitCount = 24;
    // 8 pixels of 3 bytes make 24, already a multiple of 4, so the rows have no padding.
    const std::size_t row = DibRowBytes(8, 24);
    std::vector<std::uint8_t> bits(row * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * 8 + x);
            const Pixel p = brush.colour_pattern ? brush.pixels[i]
                                                 : (brush.bits[i] ? Pixel{0} : Pixel{0xFFFFFF});
            // A DIB of positive height stores its bottom row first, so pattern row 0 lands in the
            // last row: for y = 0, x = 1 the offset is 7 * 24 + 3 = 171.
            std::uint8_t* at = &bits[static_cast<std::size_t>(7 - y) * row + x * 3];
            at[0] = static_cast<std::uint8_t>(p & 0xFF);
            at[1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
            at[2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
        }
    PutWords(w, {BS_DIBPATTERN, DIB_RGB_COLORS});
    PutDibBytes(w, info, bits);
}

// Writes the record that makes the object in the next free slot; -1 when the object is none
// this layer records.
int CreateObjectRecord(MetaRecorder& rec, std::uint32_t handle) {
    // Parameters are gathered apart from the stream because the record's size has to go before
    // them.
    ByteWriter w;
    std::uint16_t function = 0;
    switch (KindOfHandle(handle)) {
        case HandleKind::kPen: {
            const LOGPEN& log = LookupPen(handle)->log;
            // The width is a point in the record; its y is written as 0.
            PutWords(w, {static_cast<int>(log.lopnStyle), log.lopnWidth.x, 0,
                         LowWord(log.lopnColor), HighWord(log.lopnColor)});
            function = meta::kCreatePenIndirect;
            break;
        }
        case HandleKind::kBrush: {
            const BrushObject& brush = *LookupBrush(handle);
            // Both pattern styles are stored as a DIB, so the record carries the pixels and
            // depends on no bitmap handle.
            if (brush.log.lbStyle == BS_PATTERN || brush.log.lbStyle == BS_DIBPATTERN) {
                PutPatternBrush(w, brush);
                function = meta::kDibCreatePatternBrush;
            } else {
                PutWords(w, {static_cast<int>(brush.log.lbStyle), LowWord(brush.log.lbColor),
                             HighWord(brush.log.lbColor), static_cast<int>(brush.log.lbHatch)});
                function = meta::kCreateBrushIndirect;
            }
            break;
        }
        case HandleKind::kFont: {
            const LOGFONT& f = LookupFont(handle)->log;
            PutWords(w, {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight});
            w.u8(f.lfItalic).u8(f.lfUnderline).u8(f.lfStrikeOut).u8(f.lfCharSet);
            w.u8(f.lfOutPrecision).u8(f.lfClipPrecision).u8(f.lfQuality).u8(f.lfPitchAndFamily);
            // The whole face array goes in whatever the length of the name, as the record has a
            // fixed size: 10 bytes of words, 8 single bytes and 32 of face make 50.
            w.bytes({reinterpret_cast<const std::uint8_t*>(f.lfFaceName), LF_FACESIZE});
            function = meta::kCreateFontIndirect;
            break;
        }
        case HandleKind::kPalette: {
            const auto& entries = LookupPalette(handle)->entries;
            PutWords(w, {meta::kPaletteVersion, static_cast<int>(entries.size())});
            for (const PALETTEENTRY& e : entries)
                w.u8(e.peRed).u8(e.peGreen).u8(e.peBlue).u8(e.peFlags);
            function = meta::kCreatePalette;
            break;
        }
        case HandleKind::kRegion:
            PutRegionBytes(w, LookupRegion(handle)->data);
            function = meta::kCreateRegion;
            break;
        // Other kinds, bitmaps among them, leave both the stream and the slots untouched.
        default:
            return -1;
    }
    PutRecord(rec, function, w.data());
    // Taken together with writing the record, so slots are numbered in the order in which a player
    // meets the creating records.
    return TakeSlot(rec, handle);
}

// Writes the creating record on first use only. Callers must ask for the slot before starting
// their own record, so that the object exists by the time it is named.
int SlotOf(MetaRecorder& rec, std::uint32_t handle) {
    const int slot = FindSlot(rec, handle);
    return slot >= 0 ? slot : CreateObjectRecord(rec, handle);
}

}  // namespace

BOOL MetaPut(DeviceContext& dc, std::uint16_t function, std::initializer_list<int> words) {
    ByteWriter w;
    PutWords(w, words);
    PutRecord(*dc.meta, function, w.data());
    return kTrue;
}

// Points go in as x then y, unlike the separate coordinates of other records, which are stored y
// first. Three points make 1 + 6 = 7 words.
BOOL MetaPutPoints(DeviceContext& dc, std::uint16_t function, std::span<const POINT> points) {
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(points.size()));
    for (const POINT& p : points) PutWords(w, {p.x, p.y});
    PutRecord(*dc.meta, function, w.data());
    return kTrue;
}

// All the counts come before all the points, which form one unbroken run. The counts are not
// compared with the points here, so the caller must pass as many points as they add up to.
BOOL MetaPutPolyPolygon(DeviceContext& dc, std::span<const POINT> points,
                        std::span<const int> counts) {
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(counts.size()));
    for (int c : counts) w.u16(static_cast<std::uint16_t>(c));
    for (const POINT& p : points) PutWords(w, {p.x, p.y});
    PutRecord(*dc.meta, meta::kPolyPolygon, w.data());
    return kTrue;
}

BOOL MetaPutTextOut(DeviceContext& dc, int x, int y, std::string_view text) {
    ByteWriter w;
    // The count is the true length without the pad byte. For "abc" it is 3, followed by 4 bytes of
    // text, so that y and x start on a whole word.
    w.u16(static_cast<std::uint16_t>(text.size())).str(text);
    if (text.size() % 2) w.u8(0);
    PutWords(w, {y, x});
    PutRecord(*dc.meta, meta::kTextOut, w.data());
    return kTrue;
}

BOOL MetaPutExtTextOut(DeviceContext& dc, int x, int y, UINT options, const RECT* rect,
                       std::string_view text, const int* widths) {
    ByteWriter w;
    PutWords(w, {y, x, static_cast<int>(text.size()), static_cast<int>(options)});
    // A rectangle passed without either option is left out, since a reader looks at the options to
    // tell whether one follows.
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
        PutWords(w, {rect->left, rect->top, rect->right, rect->bottom});
    w.str(text);
    if (text.size() % 2) w.u8(0);
    // One width for each byte of text; the array must be at least that long.
    if (widths)
        for (std::size_t i = 0; i < text.size(); ++i) w.u16(static_cast<std::uint16_t>(widths[i]));
    PutRecord(*dc.meta, meta::kExtTextOut, w.data());
    return kTrue;
}

BOOL MetaPutDib(DeviceContext& dc, std::uint16_t function, std::initializer_list<int> words,
                const BITMAPINFO& info, std::span<const std::uint8_t> bits) {
    ByteWriter w;
    PutWords(w, words);
    PutDibBytes(w, info, bits);
    PutRecord(*dc.meta, function, w.data());
    return kTrue;
}

BOOL MetaPutBlt(DeviceContext& dc, int x, int y, int width, int height, HDC src, int xs, int ys,
                int ws, int hs, DWORD rop, bool stretch) {
    // Tested before the source size, so a raster operation that needs no source is recorded
    // whatever ws and hs are. The 0 after xs is an extra word that stands where a bitmap would
    // otherwise follow.
    if (!src) {
        if (stretch)
            return MetaPut(dc, meta::kDibStretchBlt,
                           {LowWord(rop), HighWord(rop), hs, ws, ys, xs, 0, height, width, y, x});
        return MetaPut(dc, meta::kDibBitBlt,
                       {LowWord(rop), HighWord(rop), ys, xs, 0, height, width, y, x});
    }
    // The source's rectangle, in its device pixels, as a DIB of its own.
    if (ws <= 0 || hs <= 0) return kFalse;
    const HBITMAP copy = CreateBitmap(ws, hs, 1, 32, nullptr);
    const HDC copy_dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(copy_dc, copy);
    BitBlt(copy_dc, 0, 0, ws, hs, src, xs, ys, SRCCOPY);
    // The bitmap has to be out of the context before GetDIBits reads it, and DeleteObject refuses
    // one that is still selected.
    SelectObject(copy_dc, old);
    BITMAPINFO info;
    info.bmiHeader.biWidth = ws;
    info.bmiHeader.biHeight = hs;
    info.bmiHeader.biBitCount = 24;
    std::vector<std::uint8_t> bits(DibRowBytes(ws, 24) * static_cast<std::size_t>(hs));
    const int rows = GetDIBits(copy_dc, copy, 0, static_cast<UINT>(hs), bits, info, DIB_RGB_COLORS);
    DeleteDC(copy_dc);
    DeleteObject(copy);
    // Checked after the temporary context and bitmap are gone, so a failure leaves neither behind
    // and adds no record.
    if (rows != hs) return kFalse;
    // The source origin is 0, 0 in both records because the DIB holds just the copied rectangle,
    // not the whole source.
    if (stretch)
        return MetaPutDib(dc, meta::kDibStretchBlt,
                          {LowWord(rop), HighWord(rop), hs, ws, 0, 0, height, width, y, x}, info,
                          bits);
    return MetaPutDib(dc, meta::kDibBitBlt,
                      {LowWord(rop), HighWord(rop), 0, 0, height, width, y, x}, info, bits);
}

// Records the selection and answers with the object the recorder held before, the stock ones at
// first. When it fails, the current object stays as it was and no selection is recorded.
HGDIOBJ MetaSelectObject(DeviceContext& dc, HGDIOBJ object) {
    MetaRecorder& rec = *dc.meta;
    HGDIOBJ* current = nullptr;
    switch (KindOfHandle(object.value)) {
        case HandleKind::kPen:
            current = &rec.pen;
            break;
        case HandleKind::kBrush:
            current = &rec.brush;
            break;
        case HandleKind::kFont:
            current = &rec.font;
            break;
        case HandleKind::kRegion:
            // A region becomes the clip region, and the answer is its kind carried in a handle,
            // not a previous object.
            return HGDIOBJ{static_cast<std::uint32_t>(MetaSelectClipRgn(dc, HRGN{object.value}))};
        default:
            return HGDIOBJ{};
    }
    const int slot = SlotOf(rec, object.value);
    if (slot < 0) return HGDIOBJ{};
    MetaPut(dc, meta::kSelectObject, {slot});
    return std::exchange(*current, object);
}

HPALETTE MetaSelectPalette(DeviceContext& dc, HPALETTE palette) {
    MetaRecorder& rec = *dc.meta;
    if (!LookupPalette(palette.value)) return HPALETTE{};
    const int slot = SlotOf(rec, palette.value);
    if (slot < 0) return HPALETTE{};
    MetaPut(dc, meta::kSelectPalette, {slot});
    return std::exchange(rec.palette, palette);
}

int MetaSelectClipRgn(DeviceContext& dc, HRGN region) {
    const RegionObject* object = LookupRegion(region.value);
    if (!object) return ERROR;
    // The region is written as it is now; a later selection of the same handle reuses this slot
    // and does not write its shape again.
    const int slot = SlotOf(*dc.meta, region.value);
    if (slot < 0) return ERROR;
    MetaPut(dc, meta::kSelectClipRegion, {slot});
    return object->data.Kind();
}

BOOL MetaPutRegionCall(DeviceContext& dc, std::uint16_t function, HRGN region, HBRUSH brush,
                       int width, int height) {
    if (!LookupRegion(region.value)) return kFalse;
    MetaRecorder& rec = *dc.meta;
    const int region_slot = SlotOf(rec, region.value);
    // These two use no brush, so the brush handle is not even looked up.
    if (function == meta::kPaintRegion || function == meta::kInvertRegion)
        return MetaPut(dc, function, {region_slot});
    if (!LookupBrush(brush.value)) return kFalse;
    const int brush_slot = SlotOf(rec, brush.value);
    if (function == meta::kFillRegion) return MetaPut(dc, function, {region_slot, brush_slot});
    // The frame's record alone carries the size, height before width.
    return MetaPut(dc, function, {region_slot, brush_slot, height, width});
}

BOOL MetaFillRect(DeviceContext& dc, const RECT& rect, HBRUSH brush, bool frame) {
    if (!LookupBrush(brush.value)) return kFalse;
    MetaRecorder& rec = *dc.meta;
    const HGDIOBJ previous = rec.brush;
    // The record for a block transfer names no brush, so the brush has to be selected around it.
    MetaSelectObject(dc, brush);
    auto pat = [&](int x, int y, int w, int h) {
        MetaPut(dc, meta::kPatBlt, {LowWord(PATCOPY), HighWord(PATCOPY), h, w, y, x});
    };
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!frame) {
        pat(rect.left, rect.top, w, h);
    } else if (w > 0 && h > 0) {
        pat(rect.left, rect.top, w, 1);
        pat(rect.left, rect.bottom - 1, w, 1);
        pat(rect.left, rect.top, 1, h);
        pat(rect.right - 1, rect.top, 1, h);
    }
    // Puts back the brush that later records expect. If that is still the initial stock brush,
    // this may be its first use and writes its creating record too.
    if (previous) MetaSelectObject(dc, previous);
    return kTrue;
}

// DeleteObject calls this while the handle is still valid. It must not be called with the
// recorders' mutex held, as that mutex is not recursive.
void MetaObjectDeleted(std::uint32_t handle) {
    std::lock_guard lock(RecordersMutex());
    for (MetaRecorder* rec : Recorders()) {
        const int slot = FindSlot(*rec, handle);
        if (slot < 0) continue;
        ByteWriter w;
        w.u16(static_cast<std::uint16_t>(slot));
        PutRecord(*rec, meta::kDeleteObject, w.data());
        // Frees the slot for the next object, just as the record does in a player. It also keeps a
        // new object that gets the same handle value from being taken for this one.
        rec->slots[static_cast<std::size_t>(slot)] = 0;
    }
}

HDC CreateMetaFile(const char* file) {
    // Only metafiles in memory are made; any file name gives 0.
    if (file) return HDC{};
    const HDC hdc = CreateCompatibleDC(HDC{});
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return HDC{};
    // The deleter unregisters the recorder however its last reference goes away, whether through
    // CloseMetaFile or with the context.
    auto rec = std::shared_ptr<MetaRecorder>(new MetaRecorder, [](MetaRecorder* r) {
        {
            std::lock_guard lock(RecordersMutex());
            Recorders().erase(r);
        }
        delete r;
    });
    // Stock objects answer the first selections. They take no slot until a call really uses them.
    rec->pen = GetStockObject(BLACK_PEN);
    rec->brush = GetStockObject(WHITE_BRUSH);
    rec->font = GetStockObject(SYSTEM_FONT);
    rec->palette = HPALETTE{GetStockObject(DEFAULT_PALETTE).value};
    {
        std::lock_guard lock(RecordersMutex());
        Recorders().insert(rec.get());
    }
    // From here on IsMetaDC is true for the context.
    dc->meta = std::move(rec);
    return hdc;
}

HMETAFILE CloseMetaFile(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    if (!IsMetaDC(dc)) return HMETAFILE{};
    // Moved out first, so the recorder outlives DeleteDC, and its records can still be read below.
    const std::shared_ptr<MetaRecorder> rec = std::move(dc->meta);
    DeleteDC(hdc);
    PutRecord(*rec, meta::kEof, {});
    const std::vector<std::uint8_t>& body = rec->records.data();
    ByteWriter out;
    out.u16(meta::kMemoryMetaFile).u16(meta::kHeaderWords).u16(meta::kVersion300);
    // The size is in words and counts the header: with only the end record of 6 bytes, (18 + 6) /
    // 2 = 12.
    out.u32(static_cast<std::uint32_t>((meta::kHeaderBytes + body.size()) / 2));
    out.u16(static_cast<std::uint16_t>(rec->slots.size()));
    out.u32(rec->max_record).u16(0);
    out.bytes(body);
    return MakeMetaFile(out.take());
}

}  // namespace merok::gdi
