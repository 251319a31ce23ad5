/*
 * Converts colours between the library's colour tables, GDI palettes and the tables inside packed
 * DIBs. Most conversions pass through a plain vector of colours with red in the lowest byte: one
 * helper reads the source into it, and MakeTable or PaletteOf builds the result. Tables and
 * palettes built here belong to the caller, but QLNORMALIZEPALETTE can hand back the very palette
 * it was given. How many colours a DIB header implies is decided in one place,
 * DibHeaderColorCount, for both reading and measuring.
 */
#include "qrlhost/color_tables.h"

#include <algorithm>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/pictures.h"

using namespace merok;
using gdi::HBITMAP;
using gdi::HPALETTE;
using gdi::PALETTEENTRY;
using kernel::UINT;
using kernel::WORD;

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;

// The colour itself is stored in the list's pointer field, so elements must never be dereferenced
// or freed.
void* AsElement(std::uint32_t color) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(color));
}
std::uint32_t AsColor(const void* element) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(element));
}

std::vector<std::uint32_t> Colors(const UtilList* table) {
    std::vector<std::uint32_t> colors;
    if (!table) return colors;
    for (const UtilListNode* n = table->first; n; n = n->next)
        colors.push_back(AsColor(n->element));
    return colors;
}

// Gives a complete table or null: if one append fails, the partly filled list is destroyed. The
// count passed on creation is capped because it is 16 bits wide, where 65536 would wrap to 0.
ColorTable MakeTable(const std::vector<std::uint32_t>& colors) {
    UtilList* table =
        UtilListNew(static_cast<std::uint16_t>(std::min<std::size_t>(colors.size(), 0xFFFF)));
    if (!table) return nullptr;
    for (std::uint32_t c : colors)
        if (UtilListAppend(table, AsElement(c)) != 0) {
            UtilListDestroy(table);
            return nullptr;
        }
    return table;
}

PALETTEENTRY EntryOf(std::uint32_t color) {
    return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
            static_cast<std::uint8_t>((color >> 16) & 0xFF), 0};
}

std::uint32_t ColorOf(const PALETTEENTRY& e) {
    return e.peRed | (std::uint32_t{e.peGreen} << 8) | (std::uint32_t{e.peBlue} << 16);
}

std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette) {
    WORD count = 0;
    if (!gdi::GetObject(palette, &count)) return {};
    std::vector<PALETTEENTRY> entries(count);
    // Trims the vector to the number of entries really delivered.
    entries.resize(gdi::GetPaletteEntries(palette, 0, entries));
    return entries;
}

// The colours of a packed DIB held in a global block: RGBQUAD entries after a 40-byte header,
// RGBTRIPLE ones after a core header; empty when the block holds no such header or the table
// runs past it.
std::vector<std::uint32_t> DibColors(kernel::HGLOBAL dib) {
    const void* at = kernel::GlobalLock(dib);
    if (!at) return {};
    std::vector<std::uint32_t> colors;
    try {
        // The reader is bounded by the block's real size, so a truncated DIB raises
        // ByteRangeError, which ends in an empty result below.
        ByteReader r(at, kernel::GlobalSize(dib));
        const std::uint32_t size = r.u32();
        std::uint16_t bits = 0;
        std::uint32_t used = 0;
        if (size == kCoreHeaderSize) {
            r.skip(6);  // width, height, planes
            bits = r.u16();
        } else if (size == kInfoHeaderSize) {
            r.skip(10);  // width, height, planes
            bits = r.u16();
            r.skip(16);  // compression, image size, resolutions
            used = r.u32();
        } else {
            // This return bypasses the common unlock at the end, so it needs its own.
            kernel::GlobalUnlock(dib);
            return {};
        }
        // The info branch has consumed 36 of its 40 bytes here; seeking to the header size lands
        // on the first table entry in both cases.
        r.seek(size);
        const std::uint32_t count = host::DibHeaderColorCount(size, bits, used);
        const std::size_t entry = size == kCoreHeaderSize ? 3 : 4;
        // Checked before the loop so that a huge count cannot grow the vector. The product is 64
        // bits wide because 0x40000000 entries of 4 bytes would wrap to 0 in 32.
        if (std::uint64_t{count} * entry > r.remaining())
            throw ByteRangeError("table past the DIB");
        for (std::uint32_t i = 0; i < count; ++i) {
            // DIB entries are stored blue first, while the colours built here have red in the
            // lowest byte.
            const std::uint8_t blue = r.u8(), green = r.u8(), red = r.u8();
            if (entry == 4) r.skip(1);
            colors.push_back(red | (std::uint32_t{green} << 8) | (std::uint32_t{blue} << 16));
        }
    } catch (const ByteRangeError&) {
        colors.clear();
    }
    kernel::GlobalUnlock(dib);
    return colors;
}

HPALETTE PaletteOf(const std::vector<std::uint32_t>& colors) {
    if (colors.empty()) return HPALETTE{};
    std::vector<PALETTEENTRY> entries;
    entries.reserve(colors.size());
    for (std::uint32_t c : colors) entries.push_back(EntryOf(c));
    return gdi::CreatePalette(entries);
}

}  // namespace

namespace merok::host {

// A nonzero colours-used field wins over the depth and is returned unchecked, so callers must
// compare it with the space they have. Otherwise 8 bits give 256 colours, and depths such as 24
// give 0, meaning no table. A core header has no such field, so its argument is ignored.
std::uint32_t DibHeaderColorCount(std::uint32_t header_size, std::uint16_t bit_count,
                                  std::uint32_t colors_used) {
    if (header_size != kCoreHeaderSize && colors_used != 0) return colors_used;
    switch (bit_count) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

gdi::HPALETTE DibPalette(kernel::HGLOBAL dib) {
    return PaletteOf(DibColors(dib));
}

// Resizes a palette by keeping its two ends. Going from 16 to 256 entries, source 0 to 7 stay in
// front, 8 to 15 move to 248 to 255, and the gap stays zero, which is black. Going from 256 to 16
// keeps the first 8 and the last 8.
std::vector<gdi::PALETTEENTRY> FillFromBothEnds(const std::vector<gdi::PALETTEENTRY>& source,
                                                std::size_t wanted) {
    std::vector<PALETTEENTRY> target(wanted);
    const std::size_t n = std::min(source.size(), wanted);
    for (std::size_t i = 0, filled = 0; filled < n; ++i) {
        target[i] = source[i];
        // With an odd count the front gets the extra entry; stopping here keeps the back from
        // receiving one too many.
        if (++filled == n) break;
        target[wanted - 1 - i] = source[source.size() - 1 - i];
        ++filled;
    }
    return target;
}

gdi::HPALETTE SystemPaletteCopy() {
    const gdi::HDC screen = gdi::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) return HPALETTE{};
    HPALETTE palette;
    const int size = gdi::GetDeviceCaps(screen, gdi::SIZEPALETTE);
    if (size > 0) {
        std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(size));
        // A partial read is not used: the palette then stays null.
        if (gdi::GetSystemPaletteEntries(screen, 0, entries) == static_cast<UINT>(size))
            palette = gdi::CreatePalette(entries);
    }
    gdi::DeleteDC(screen);
    return palette;
}

}  // namespace merok::host

extern "C" {

HPALETTE QLPALETTEFROMCOLORTABLE(ColorTable table) {
    return PaletteOf(Colors(table));
}

ColorTable QLCOLORTABLEFROMPALETTE(HPALETTE palette) {
    std::vector<std::uint32_t> colors;
    for (const PALETTEENTRY& e : PaletteEntries(palette)) colors.push_back(ColorOf(e));
    return MakeTable(colors);
}

ColorTable QLGETDIBCOLORTABLE(kernel::HGLOBAL dib) {
    return MakeTable(DibColors(dib));
}

// A device bitmap carries no colour table of its own, so one is read from a temporary DIB that is
// freed afterwards.
ColorTable QLGETDDBCOLORTABLE(HBITMAP bitmap) {
    const kernel::HGLOBAL dib = QLDDBTODIB(bitmap, HPALETTE{}, 0);
    if (!dib) return nullptr;
    ColorTable table = QLGETDIBCOLORTABLE(dib);
    kernel::GlobalFree(dib);
    return table;
}

// Realizes the picture's colours on the device for a moment and answers whether any entry was
// mapped. A missing device or an empty table gives 0.
std::uint8_t QLREALIZEPALETTEFORPIC(Picture* picture, Device* device) {
    if (!picture || !device || !device->dc || UtilListCount(picture->color_table) == 0) return 0;
    const HPALETTE palette = QLPALETTEFROMCOLORTABLE(picture->color_table);
    if (!palette) return 0;
    const HPALETTE old = gdi::SelectPalette(device->dc, palette, kernel::kFalse);
    const UINT mapped = gdi::RealizePalette(device->dc);
    // The old palette must be selected back before the temporary one is deleted, since a palette
    // should not be deleted while a device context still uses it.
    gdi::SelectPalette(device->dc, old, kernel::kFalse);
    gdi::DeleteObject(palette);
    return mapped > 0;
}

ColorTable QLCOPYCOLORTABLE(ColorTable table) {
    return table ? MakeTable(Colors(table)) : nullptr;
}

void QLDELETECOLORTABLE(ColorTable table) {
    if (table) UtilListDestroy(table);
}

std::uint32_t QLRGBTOGRAYSCALE(std::uint32_t color) {
    const double red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
    // Double sums in this order: pure red gives 77.
    const double sum = 0.59 * green + 0.11 * blue + 0.3 * red + 0.5;
    const auto grey = static_cast<std::uint8_t>(static_cast<int>(sum));
    return grey | (std::uint32_t{grey} << 8) | (std::uint32_t{grey} << 16);
}

// Returns a new table and leaves the given one alone; null or empty input gives null. Black is
// skipped because its grey is black as well.
ColorTable QLCREATEGRAYSCALECOLORTABLE(ColorTable table) {
    std::vector<std::uint32_t> colors = Colors(table);
    if (colors.empty()) return nullptr;
    for (std::uint32_t& c : colors)
        if (c != 0) c = QLRGBTOGRAYSCALE(c);
    return MakeTable(colors);
}

// Fits a palette to the bitmap's depth. Depths other than 1, 4 and 8, and palettes without
// entries, give null. The caller must compare the result with its own handle before deleting it,
// because a palette of the right size is returned as is.
HPALETTE QLNORMALIZEPALETTE(HPALETTE palette, HBITMAP bitmap) {
    gdi::BITMAP info;
    if (!gdi::GetObject(bitmap, &info)) return HPALETTE{};
    std::size_t wanted = 0;
    // Planes count towards the depth: four planes of one bit need 16 colours.
    switch (info.bmBitsPixel * info.bmPlanes) {
        case 8:
            wanted = 256;
            break;
        case 4:
            wanted = 16;
            break;
        case 1:
            wanted = 2;
            break;
        default:
            return HPALETTE{};
    }
    const std::vector<PALETTEENTRY> source = PaletteEntries(palette);
    if (source.empty()) return HPALETTE{};
    if (source.size() == wanted) return palette;
    return gdi::CreatePalette(host::FillFromBothEnds(source, wanted));
}

// Gives the size of the colour table in bytes, not entries: an 8-bit DIB with no colours-used
// value takes 1024 after an info header and 768 after a core header. The caller must supply a
// whole header, as its real length is not known here.
std::uint16_t QLPALETTESIZE(const void* header) {
    if (!header) return 0;
    ByteReader r(header, kInfoHeaderSize);
    const std::uint32_t size = r.u32();
    std::uint16_t bits = 0;
    std::uint32_t used = 0;
    if (size == kInfoHeaderSize) {
        r.skip(10);
        bits = r.u16();
        r.skip(16);
        used = r.u32();
    } else {
        // Any size other than 40 is read as a core header, starting again from the beginning; the
        // bit count lies at offset 10.
        ByteReader core(header, kCoreHeaderSize);
        core.skip(10);
        bits = core.u16();
    }
    const std::uint32_t count = host::DibHeaderColorCount(size, bits, used);
    return static_cast<std::uint16_t>(count * (size == kInfoHeaderSize ? 4 : 3));
}

}  // extern "C"
