/*
 * Keeps logical palettes as plain colour lists behind handles and answers queries about them,
 * about a context's nearest colour and about the system palette. The handle functions look the
 * object up on each call and answer zero, false, an invalid colour or a null handle when that
 * fails, while PaletteColors falls back to a fixed table of twenty static colours. That table also
 * seeds the default palette and fills both ends of the system palette. Selecting a palette moves a
 * reference count from the old one to the new.
 */
#include "platform/gdi/palettes.h"

#include <algorithm>

#include "platform/gdi/call_log.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"

namespace merok::gdi {

namespace {

const std::vector<PALETTEENTRY>& StaticColors() {
    static const std::vector<PALETTEENTRY> colors = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
    return colors;
}

}  // namespace

HPALETTE MakeDefaultPalette() {
    auto palette = std::make_unique<PaletteObject>();
    palette->entries = StaticColors();
    return HPALETTE{RegisterObject(std::move(palette))};
}

// The reference points into the palette object, so it must not be kept across ResizePalette or the
// palette's deletion.
const std::vector<PALETTEENTRY>& PaletteColors(HPALETTE palette) {
    if (const PaletteObject* p = LookupPalette(palette.value)) return p->entries;
    return StaticColors();
}

HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries) {
    if (entries.empty() || entries.size() > kSystemPaletteSize) return HPALETTE{};
    auto palette = std::make_unique<PaletteObject>();
    palette->entries.assign(entries.begin(), entries.end());
    return HPALETTE{RegisterObject(std::move(palette))};
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, std::span<PALETTEENTRY> out) {
    const PaletteObject* p = LookupPalette(palette.value);
    if (!p || start >= p->entries.size()) return 0;
    // The check above keeps start below the size, so the subtraction cannot wrap. With 20 entries,
    // start 15 and room for 10, 5 are copied.
    const std::size_t n = std::min(out.size(), p->entries.size() - start);
    std::copy_n(p->entries.begin() + start, n, out.begin());
    return static_cast<UINT>(n);
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, std::span<const PALETTEENTRY> entries) {
    PaletteObject* p = LookupPalette(palette.value);
    if (!p || p->stock || start >= p->entries.size()) return 0;
    const std::size_t n = std::min(entries.size(), p->entries.size() - start);
    std::copy_n(entries.begin(), n, p->entries.begin() + start);
    return static_cast<UINT>(n);
}

BOOL ResizePalette(HPALETTE palette, UINT entries) {
    PaletteObject* p = LookupPalette(palette.value);
    if (!p || p->stock || entries == 0 || entries > kSystemPaletteSize) return kFalse;
    // Shrinking drops the tail; growing keeps the existing colours and appends zeroed entries.
    p->entries.resize(entries);
    return kTrue;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    const PaletteObject* p = LookupPalette(palette.value);
    if (!p) return CLR_INVALID;
    UINT best = 0;
    // Minus one marks that nothing has been measured yet, so the first entry is taken whatever its
    // distance.
    long best_distance = -1;
    for (std::size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        const long dr = long{e.peRed} - GetRValue(color);
        const long dg = long{e.peGreen} - GetGValue(color);
        const long db = long{e.peBlue} - GetBValue(color);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie. In the default palette RGB(200,
        // 200, 200) is 192 from entry 7 (192, 192, 192) and 528 from entry 8, so 7 wins.
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = static_cast<UINT>(i);
        }
    }
    return best;
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    // The round trip through a device pixel gives the colour the context can really hold.
    return ColorFromPixel(DevicePixel(*dc, color));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SelectPalette", palette, background);
    if (IsMetaDC(dc)) return MetaSelectPalette(*dc, palette);
    if (!dc || !LookupPalette(palette.value)) return HPALETTE{};
    const HPALETTE old = dc->state.palette;
    // Retain comes before Release so that selecting the current palette again never lowers its
    // count in between.
    Retain(palette.value);
    Release(old.value);
    dc->state.palette = palette;
    return old;
}

UINT RealizePalette(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "RealizePalette");
    if (IsMetaDC(dc)) {
        MetaPut(*dc, meta::kRealizePalette, {});
        return 0;
    }
    return 0;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, std::span<PALETTEENTRY> out) {
    if (!LookupDC(hdc) || start >= kSystemPaletteSize) return 0;
    const std::size_t n = std::min<std::size_t>(out.size(), kSystemPaletteSize - start);
    const auto& statics = StaticColors();
    // The first ten static colours open the table and the last ten close it.
    for (std::size_t i = 0; i < n; ++i) {
        // Slots between the two runs come out zeroed. The closing run is shifted so that the last
        // slot, kSystemPaletteSize - 1, reads static colour kStaticColorCount - 1.
        const std::size_t index = start + i;
        if (index < 10)
            out[i] = statics[index];
        else if (index >= kSystemPaletteSize - 10)
            out[i] = statics[index - (kSystemPaletteSize - kStaticColorCount)];
        else
            out[i] = {};
    }
    return static_cast<UINT>(n);
}

}  // namespace merok::gdi
