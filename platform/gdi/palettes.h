// Logical palettes on a true-colour screen: there is no hardware table to load, so realising
// maps nothing and PALETTEINDEX colours are looked up in the context's selected palette.
// The system palette is the 20 static colours, the rest of its 256 entries black.
#pragma once

#include <span>
#include <vector>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries);
// Answers the entries copied.
UINT GetPaletteEntries(HPALETTE palette, UINT start, std::span<PALETTEENTRY> out);
UINT SetPaletteEntries(HPALETTE palette, UINT start, std::span<const PALETTEENTRY> entries);
BOOL ResizePalette(HPALETTE palette, UINT entries);
// The index of the entry nearest to the colour (by squared distance; the first wins a tie).
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
// The colour the device gives for the colour: itself on the true-colour screen, the entry for
// a PALETTEINDEX colour, black or white on monochrome bitmaps.
COLORREF GetNearestColor(HDC hdc, COLORREF color);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL background);
// The number of entries mapped into the system palette: none on a true-colour screen.
UINT RealizePalette(HDC hdc);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, std::span<PALETTEENTRY> out);
constexpr UINT kSystemPaletteSize = 256;
constexpr UINT kStaticColorCount = 20;

// Made once for the stock object.
HPALETTE MakeDefaultPalette();
// The palette's colours, or the default palette's for 0 or an unknown handle.
const std::vector<PALETTEENTRY>& PaletteColors(HPALETTE palette);

}  // namespace merok::gdi
