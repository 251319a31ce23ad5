// QRLHOST colour tables and palettes: a ColorTable is a utility list whose elements are
// COLORREF values (red in the low byte, then green, then blue), not pointers; an empty or null
// list means no table (24-bit colour). Palettes are made from tables and back, tables are
// taken from DIBs, copied and turned grey, and a palette is matched to a bitmap's depth.
//
// A DIB handle is a global block holding a packed DIB: the 40-byte header, the colour table
// (4 bytes an entry) and the bits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_records.h"
#include "platform/kernel/global_memory.h"

extern "C" {

struct UtilList;
using ColorTable = UtilList*;
struct Picture;
struct Device;

merok::gdi::HPALETTE QLPALETTEFROMCOLORTABLE(ColorTable table);
ColorTable QLCOLORTABLEFROMPALETTE(merok::gdi::HPALETTE palette);
ColorTable QLGETDIBCOLORTABLE(merok::kernel::HGLOBAL dib);
// The colours of a DIB made from the bitmap at its own depth with the default palette (an
// empty table above 8 bits); 0 on failure.
ColorTable QLGETDDBCOLORTABLE(merok::gdi::HBITMAP bitmap);
ColorTable QLCOPYCOLORTABLE(ColorTable table);
void QLDELETECOLORTABLE(ColorTable table);
ColorTable QLCREATEGRAYSCALECOLORTABLE(ColorTable table);
std::uint32_t QLRGBTOGRAYSCALE(std::uint32_t color);
merok::gdi::HPALETTE QLNORMALIZEPALETTE(merok::gdi::HPALETTE palette, merok::gdi::HBITMAP bitmap);
// Realises the palette of the picture's colour table on the device's context (as foreground
// palette); true when colours were mapped. The palette is selected out again and deleted: the
// realised colours stay in the system palette.
std::uint8_t QLREALIZEPALETTEFORPIC(Picture* picture, Device* device);
// The byte size of the colour table that follows a DIB header (40 bytes or the 12-byte core
// header, whose size field leads).
std::uint16_t QLPALETTESIZE(const void* header);
}

namespace merok::host {

// The entries a DIB header's colour table holds: for a core header 2, 16 or 256 at 1, 4 or 8
// bits; for a 40-byte header its colours-used field when not 0, else the same rule.
std::uint32_t DibHeaderColorCount(std::uint32_t header_size, std::uint16_t bit_count,
                                  std::uint32_t colors_used);
// The palette of a DIB's colour table (0 when it has none or the block is no DIB).
gdi::HPALETTE DibPalette(kernel::HGLOBAL dib);
// The entries of a palette of wanted entries filled from source: entry 0, then the last to the
// last, entry 1, the second-last, and so on until the smaller count is reached; entries
// between the two filled ends stay black.
std::vector<gdi::PALETTEENTRY> FillFromBothEnds(const std::vector<gdi::PALETTEENTRY>& source,
                                                std::size_t wanted);
// A palette of the system palette's entries; 0 on a device without one.
gdi::HPALETTE SystemPaletteCopy();

}  // namespace merok::host
