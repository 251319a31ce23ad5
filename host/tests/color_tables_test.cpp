/*
 * Checks the conversions between colour lists, palettes, grey values and the colour tables of
 * DIBs. The tests build a list or a memory block with the small helpers below, run one conversion
 * and turn the result back into a plain vector to compare it. Colours are 32-bit values with red
 * in the lowest byte, while a DIB stores blue first, so several expected values look reversed.
 * Tables, palettes and blocks are separate objects, and a test releases each kind with its own
 * call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/color_tables.h"

namespace {

using namespace merok;
using kernel::BYTE;
using kernel::DWORD;

// The colour itself is stored in the element pointer, which points at nothing and must not be
// followed or freed. Values casts it back the same way.
ColorTable Table(const std::vector<std::uint32_t>& colors) {
    UtilList* list = UtilListNew(0);
    for (std::uint32_t c : colors)
        UtilListAppend(list, reinterpret_cast<void*>(static_cast<std::uintptr_t>(c)));
    return list;
}

std::vector<std::uint32_t> Values(ColorTable table) {
    std::vector<std::uint32_t> v;
    // A null table gives an empty vector, just as an empty table does, so tests that care about
    // the difference compare the handle itself.
    for (UtilListNode* n = table ? table->first : nullptr; n; n = n->next)
        v.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(n->element)));
    return v;
}

// The block is unlocked before it is returned, and the caller frees it.
kernel::HGLOBAL Block(const std::vector<std::uint8_t>& bytes) {
    const kernel::HGLOBAL block =
        kernel::GlobalAlloc(kernel::GHND, static_cast<DWORD>(bytes.size()));
    std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    return block;
}

TEST(HostColorTables, GreyValuesUseDoubleSums) {
    struct Case {
        std::uint32_t color, grey;
    };
    // The results for pure red, green and blue add up to the one for white: 77 + 150 + 28 = 255.
    // Multiplying by 0x010101 repeats the grey in all three channels, so 77 becomes 0x4D4D4D.
    for (const Case& c : {Case{0x0000FF, 77}, Case{0x00FF00, 150}, Case{0xFF0000, 28},
                          Case{0xFFFFFF, 255}, Case{0, 0}, Case{0x808080, 128}})
        EXPECT_EQ(QLRGBTOGRAYSCALE(c.color), c.grey * 0x010101u) << std::hex << c.color;

    ColorTable table = Table({0, 0x0000FF, 0x00FF00});
    ColorTable grey = QLCREATEGRAYSCALECOLORTABLE(table);
    EXPECT_EQ(Values(grey), (std::vector<std::uint32_t>{0, 77 * 0x010101u, 150 * 0x010101u}));
    ColorTable empty = Table({});
    // An empty table gives null and not another empty table, so a caller has to be ready for null
    // even when it passed a valid list.
    EXPECT_EQ(QLCREATEGRAYSCALECOLORTABLE(empty), nullptr);
    EXPECT_EQ(QLCREATEGRAYSCALECOLORTABLE(nullptr), nullptr);
    QLDELETECOLORTABLE(grey);
    QLDELETECOLORTABLE(table);
    QLDELETECOLORTABLE(empty);
    QLDELETECOLORTABLE(nullptr);
}

TEST(HostColorTables, TablesAndPalettesConvertBothWaysAndCopy) {
    ColorTable table = Table({0x010203, 0x0A0B0C});
    const gdi::HPALETTE palette = QLPALETTEFROMCOLORTABLE(table);
    ASSERT_TRUE(palette);
    gdi::PALETTEENTRY entries[2];
    ASSERT_EQ(gdi::GetPaletteEntries(palette, 0, entries), 2u);
    // 0x010203 has red 3 in its low byte, then green 2 and blue 1.
    EXPECT_EQ(entries[0], (gdi::PALETTEENTRY{3, 2, 1, 0}));
    ColorTable back = QLCOLORTABLEFROMPALETTE(palette);
    EXPECT_EQ(Values(back), Values(table));
    ColorTable copy = QLCOPYCOLORTABLE(table);
    EXPECT_NE(copy, table);
    EXPECT_EQ(Values(copy), Values(table));
    EXPECT_EQ(QLCOPYCOLORTABLE(nullptr), nullptr);
    ColorTable empty = Table({});
    EXPECT_FALSE(QLPALETTEFROMCOLORTABLE(empty));
    gdi::DeleteObject(palette);
    for (ColorTable t : {table, back, copy, empty}) QLDELETECOLORTABLE(t);
}

TEST(HostColorTables, NormalisingFillsFromBothEndsForTheBitmapsDepth) {
    std::vector<gdi::PALETTEENTRY> twenty(20);
    // Red runs from 1 to 20, so each entry names its source and a 0 marks one that was filled in.
    for (int i = 0; i < 20; ++i) twenty[i] = {static_cast<BYTE>(i + 1), 0, 0, 0};
    const gdi::HPALETTE palette = gdi::CreatePalette(twenty);
    // Graphics makes no 8-bit bitmaps, so the 256-entry case is the fill rule's own.
    const std::vector<gdi::PALETTEENTRY> out = host::FillFromBothEnds(twenty, 256);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i].peRed, i + 1);
    // The last ten entries go to the far end: source 10 lands at 246 and source 19 at 255. Those
    // in between stay black.
    for (int i = 10; i < 20; ++i) EXPECT_EQ(out[236 + i].peRed, i + 1);
    EXPECT_EQ(out[100].peRed, 0);
    const gdi::HBITMAP mono = gdi::CreateBitmap(4, 4, 1, 1, nullptr);
    const gdi::HBITMAP colour = gdi::CreateBitmap(4, 4, 1, 32, nullptr);
    const gdi::HPALETTE two = QLNORMALIZEPALETTE(palette, mono);
    std::vector<gdi::PALETTEENTRY> pair(2);
    ASSERT_EQ(gdi::GetPaletteEntries(two, 0, pair), 2u);
    // A one-bit bitmap wants two entries, one from each end of the twenty: the first, 1, and the
    // last, 20.
    EXPECT_EQ(pair[0].peRed, 1);
    EXPECT_EQ(pair[1].peRed, 20);
    // The same handle comes back when nothing needs changing, so a caller must compare before
    // deleting both.
    EXPECT_EQ(QLNORMALIZEPALETTE(two, mono), two);  // already the wanted count
    EXPECT_FALSE(QLNORMALIZEPALETTE(palette, colour));
    for (gdi::HGDIOBJ o :
         {gdi::HGDIOBJ{palette}, gdi::HGDIOBJ{two}, gdi::HGDIOBJ{mono}, gdi::HGDIOBJ{colour}})
        gdi::DeleteObject(o);
}

// Lays out the 40-byte DIB header for a 2 by 2 picture. Only the bit depth and the number of
// colours used vary, as these two decide the table's length.
std::vector<std::uint8_t> InfoHeader(std::uint16_t bits, std::uint32_t used) {
    ByteWriter w;
    w.u32(40).i32(2).i32(2).u16(1).u16(bits).u32(0).u32(0).i32(0).i32(0).u32(used).u32(0);
    return w.take();
}

TEST(HostColorTables, DibTablesCountByTheHeaderAndRefuseOneThatRunsPast) {
    // Four bits would allow 16 colours, but the header says 2 are used, so the table is 2 * 4 = 8
    // bytes.
    std::vector<std::uint8_t> dib = InfoHeader(4, 2);
    for (std::uint8_t v : {0x30, 0x20, 0x10, 0, 0x03, 0x02, 0x01, 0}) dib.push_back(v);
    const kernel::HGLOBAL block = Block(dib);
    ColorTable table = QLGETDIBCOLORTABLE(block);
    EXPECT_EQ(Values(table), (std::vector<std::uint32_t>{0x302010, 0x030201}));
    EXPECT_EQ(QLPALETTESIZE(dib.data()), 8);
    const gdi::HPALETTE palette = host::DibPalette(block);
    EXPECT_TRUE(palette);

    const std::vector<std::uint8_t> short_table = InfoHeader(8, 0);  // 256 entries, none there
    const kernel::HGLOBAL bad = Block(short_table);
    ColorTable none = QLGETDIBCOLORTABLE(bad);
    EXPECT_EQ(UtilListCount(none), 0u);
    EXPECT_FALSE(host::DibPalette(bad));
    // The size comes from the header alone: 256 entries of 4 bytes make 1024, although this block
    // ends right after its header.
    EXPECT_EQ(QLPALETTESIZE(short_table.data()), 1024);

    ByteWriter core;
    // The older 12-byte header has 16-bit sizes and 3-byte table entries, so one bit per pixel
    // gives 2 * 3 = 6 bytes.
    core.u32(12).i16(2).i16(2).u16(1).u16(1);
    EXPECT_EQ(QLPALETTESIZE(core.data().data()), 6);
    // This header has no field for colours used, so the 99 is ignored.
    EXPECT_EQ(host::DibHeaderColorCount(12, 1, 99), 2u);
    EXPECT_EQ(host::DibHeaderColorCount(40, 24, 0), 0u);
    EXPECT_FALSE(host::SystemPaletteCopy());  // the true-colour screen has no system palette
    gdi::DeleteObject(palette);
    for (ColorTable t : {table, none}) QLDELETECOLORTABLE(t);
    kernel::GlobalFree(block);
    kernel::GlobalFree(bad);
}

}  // namespace
