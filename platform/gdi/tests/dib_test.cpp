/*
 * Checks the conversion between bitmaps and device-independent bits: reading bits out, setting
 * them, the packed form, run-length streams, shared sections and stretching. Bitmaps are painted
 * or filled, converted, and read back pixel by pixel through a memory context or as a text
 * picture. Rows of a DIB with positive height run from the bottom up and are padded to four bytes,
 * which the expected offsets and sizes below depend on.
 */
#include <gtest/gtest.h>

#include "platform/gdi/dib.h"
#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;

// The pixels of a bitmap, read through a memory context.
std::vector<COLORREF> PixelsOf(HBITMAP bitmap, int width, int height) {
    const HDC dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // Filled row by row from the top, so pixel (x, y) is at y * width + x; the tests index the
    // result that way.
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc, x, y));
    // The bitmap is deselected before the context goes, which leaves it free for the caller to use
    // or delete.
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// A colour bitmap of width x height painted from the colours, cycling.
HBITMAP Painted(int width, int height, const std::vector<COLORREF>& colors) {
    const HBITMAP bitmap = CreateCompatibleBitmap(HDC{}, width, height);
    const HDC dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // The step of 7 shares no factor with the 2, 3 or 8 colours used here, so neighbours in a row
    // differ: with 8 colours, row 0 takes 0, 7, 6, 5 and so on. A single colour gives one long run
    // instead.
    std::size_t k = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(dc, x, y, colors[(k++ * 7 + y) % colors.size()]);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The caller owns the bitmap and has to delete it.
    return bitmap;
}

struct DepthCase {
    WORD bit_count;
    DWORD compression;
    // Up to 8 bits these must be exact entries of the table GetDIBits builds. Another colour would
    // be mapped to its nearest entry and the pixels would not come back the same.
    std::vector<COLORREF> colors;
};

class GdiDibRoundTrip : public ::testing::TestWithParam<DepthCase> {};

TEST_P(GdiDibRoundTrip, GetThenSetGivesTheSamePixels) {
    const DepthCase& c = GetParam();
    // Counted before anything is made and compared after the block has deleted its objects, so a
    // handle leaked by a conversion shows up as a difference.
    const auto before = testing::LiveObjects();
    {
        // An odd width makes padding matter at every depth tested: 13 pixels take 2 bytes at 1
        // bit, 7 at 4 bits, 13 at 8 bits and 39 at 24 bits, stored as 4, 8, 16 and 40.
        const int width = 13, height = 5;
        const HBITMAP source = Painted(width, height, c.colors);
        const HDC screen = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
        BITMAPINFO info;
        info.bmiHeader.biBitCount = c.bit_count;
        info.bmiHeader.biCompression = c.compression;
        // With no room for bits, this call only fills in the header. It has to come first because
        // biSizeImage, needed to size the buffer, is known only afterwards.
        ASSERT_EQ(GetDIBits(screen, source, 0, height, {}, info, DIB_RGB_COLORS), height);
        ASSERT_GT(info.bmiHeader.biSizeImage, 0u);
        std::vector<std::uint8_t> bits(info.bmiHeader.biSizeImage);
        ASSERT_EQ(GetDIBits(screen, source, 0, height, bits, info, DIB_RGB_COLORS), height);
        // Only uncompressed sizes follow from the dimensions, for example 40 * 5 = 200 bytes at 24
        // bits; a run-length size depends on the picture.
        if (c.compression == BI_RGB) {
            EXPECT_EQ(bits.size(), DibRowBytes(width, c.bit_count) * height);
        }
        // Through the stored form and back.
        BITMAPINFO read;
        std::span<const std::uint8_t> read_bits;
        // Kept in a variable until the copy is made, since read_bits is a span and holds no bytes
        // itself.
        const auto packed = WritePackedDib(info, bits);
        ASSERT_TRUE(ReadPackedDib(packed, read, read_bits));
        const HBITMAP copy =
            CreateDIBitmap(screen, read.bmiHeader, CBM_INIT, read_bits, &read, DIB_RGB_COLORS);
        ASSERT_TRUE(copy);
        EXPECT_EQ(PixelsOf(copy, width, height), PixelsOf(source, width, height));
        DeleteObject(copy);
        DeleteObject(source);
        DeleteDC(screen);
    }
    EXPECT_EQ(testing::LiveObjects(), before);
}

const std::vector<COLORREF> kSixteen = {RGB(0, 0, 0),       RGB(128, 0, 0),  RGB(0, 128, 0),
                                        RGB(255, 255, 0),   RGB(0, 0, 255),  RGB(192, 192, 192),
                                        RGB(255, 255, 255), RGB(0, 128, 128)};

// In RLE4 one run alternates between two colours, so the last case, red and blue in turn, is a
// long run there just as plain red is in RLE8. The tests are named by their index.
INSTANTIATE_TEST_SUITE_P(
    Depths, GdiDibRoundTrip,
    ::testing::Values(DepthCase{1, BI_RGB, {RGB(0, 0, 0), RGB(255, 255, 255)}},
                      DepthCase{4, BI_RGB, kSixteen}, DepthCase{8, BI_RGB, kSixteen},
                      DepthCase{24, BI_RGB, {RGB(1, 2, 3), RGB(200, 100, 50), RGB(7, 77, 177)}},
                      DepthCase{8, BI_RLE8, kSixteen}, DepthCase{4, BI_RLE4, kSixteen},
                      // Long runs as well as mixed stretches.
                      DepthCase{8, BI_RLE8, {RGB(255, 0, 0)}},
                      DepthCase{4, BI_RLE4, {RGB(255, 0, 0), RGB(0, 0, 255)}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(GdiDib, GetDIBitsMapsEachPixelToTheNearestTableColour) {
    Canvas canvas(2, 1);
    SetPixel(canvas.dc(), 0, 0, RGB(250, 10, 10));
    SetPixel(canvas.dc(), 1, 0, RGB(100, 100, 90));
    BITMAPINFO info;
    info.bmiHeader.biBitCount = 8;
    // Two pixels of one byte each, padded to a row of four.
    std::vector<std::uint8_t> bits(4);
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 1, bits, info, DIB_RGB_COLORS), 1);
    // The default palette: index 13 is red, 12 the dark grey.
    EXPECT_EQ(bits[0], 13);
    EXPECT_EQ(bits[1], 12);
    // The table holds the 20 colours of the default palette, not the 256 that 8 bits could number.
    EXPECT_EQ(info.bmiHeader.biClrUsed, 20u);
    // RGBQUAD stores blue first, so 255 in the third place is red.
    EXPECT_EQ(info.bmiColors[13], (RGBQUAD{0, 0, 255, 0}));

    // A palette of the context's own decides the table at 8 bits.
    const PALETTEENTRY entries[] = {{0, 0, 0, 0}, {100, 100, 100, 0}, {255, 0, 0, 0}};
    const HPALETTE palette = CreatePalette(entries);
    const HPALETTE old = SelectPalette(canvas.dc(), palette, kFalse);
    // The header still says 20 colours from the call before; the new table replaces that count
    // with the palette's 3.
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 1, bits, info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(bits[0], 2);
    EXPECT_EQ(bits[1], 1);
    EXPECT_EQ(info.bmiHeader.biClrUsed, 3u);
    // The palette is deselected first so that the DeleteObject below finds it out of use.
    SelectPalette(canvas.dc(), old, kFalse);
    EXPECT_TRUE(DeleteObject(palette));

    // The 16-colour table has an order of its own: red is 9 and dark grey 8 here, not 13 and 12.
    // Two pixels share a byte, the left one in the high half.
    info.bmiHeader.biBitCount = 4;
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 1, bits, info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(bits[0], 0x98);  // red (9), then the dark grey (8)
}

TEST(GdiDib, TheHeaderPassFillsTheSizes) {
    Canvas canvas(10, 3);
    BITMAPINFO info;
    // The header is passed with its initial values, so this also pins the depth a caller gets
    // without choosing one.
    EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 3, {}, info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(info.bmiHeader.biBitCount, 24);
    EXPECT_EQ(info.bmiHeader.biWidth, 10);
    EXPECT_EQ(info.bmiHeader.biHeight, 3);
    // 10 pixels of 3 bytes are 30, padded to 32 for each of the 3 rows.
    EXPECT_EQ(info.bmiHeader.biSizeImage, 32u * 3);
}

// A 4 x 3 RLE8 DIB whose colour table is black, red, blue.
BITMAPINFO Rle8Info() {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 3;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biCompression = BI_RLE8;
    info.bmiHeader.biClrUsed = 3;
    // Entry 0 is left at its initial value, which the tests read as black.
    info.bmiColors[1] = {0, 0, 255, 0};
    info.bmiColors[2] = {255, 0, 0, 0};
    return info;
}

TEST(GdiDib, Rle8StreamsDecodeRunsAbsoluteRunsDeltasAndEnds) {
    // A pair that starts with a count above 0 is a run, so 4, 1 is four pixels of entry 1. After a
    // 0, the next byte ends the row (0), ends the bitmap (1), moves on (2) or counts literal
    // pixels (3 or more). Three literals take four bytes, as they are padded to an even number.
    const std::uint8_t stream[] = {4, 1, 0, 0,  // bottom row: four red
                                   0, 3, 2, 0,
                                   2, 0, 0, 0,  // middle row: blue, black, blue (absolute, padded)
                                   0, 2, 1, 0,  // delta: one right
                                   2, 2,        // top row from x = 1: two blue
                                   0, 1};       // end of bitmap
    const BITMAPINFO info = Rle8Info();
    Canvas canvas(4, 3);
    ASSERT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 4, 3, 0, 0, 0, 3, stream, info, DIB_RGB_COLORS),
              3);
    const std::map<COLORREF, char> legend = {{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}};
    // Pixels the stream skips keep what the device had.
    EXPECT_EQ(testing::Picture(canvas.dc(), {0, 0, 4, 3}, legend),
              (std::vector<std::string>{".bb.", "b#b.", "rrrr"}));
}

TEST(GdiDib, DamagedBitsAreRefusedOrCutShort) {
    BITMAPINFO info = Rle8Info();
    // An absolute run longer than what is left.
    const std::uint8_t cut[] = {4, 1, 0, 0, 0, 9, 1, 2};
    const HBITMAP bitmap = CreateCompatibleBitmap(HDC{}, 4, 3);
    // The stream announces 9 literal pixels with 2 bytes left, and the whole call answers 0 rows.
    EXPECT_EQ(SetDIBits(HDC{}, bitmap, 0, 3, cut, info, DIB_RGB_COLORS), 0);
    // Runs past the row's end and rows past the top are dropped, not written.
    const std::uint8_t wide[] = {200, 1, 0, 0, 0, 2, 0, 50, 3, 2, 0, 1};
    // The first run is 200 pixels in a row of 4, and the delta then moves 50 rows up in a bitmap
    // of 3. Both are clipped, and the call still answers all 3 rows.
    EXPECT_EQ(SetDIBits(HDC{}, bitmap, 0, 3, wide, info, DIB_RGB_COLORS), 3);
    // Uncompressed bits shorter than the rows asked for set only the whole rows given.
    info.bmiHeader.biCompression = BI_RGB;
    const std::uint8_t one_row[6] = {1, 1, 1, 1, 2};
    // A row of 4 pixels takes 4 bytes, so 6 bytes hold one whole row and the remaining 2 are
    // ignored.
    EXPECT_EQ(SetDIBits(HDC{}, bitmap, 0, 3, one_row, info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(PixelsOf(bitmap, 4, 3)[8], RGB(255, 0, 0));  // the bottom row
    info.bmiHeader.biBitCount = 16;
    // A depth of 16 bits is refused outright, with 0 rows.
    EXPECT_EQ(SetDIBits(HDC{}, bitmap, 0, 3, one_row, info, DIB_RGB_COLORS), 0);
    DeleteObject(bitmap);

    BITMAPINFO read;
    std::span<const std::uint8_t> bits;
    // The first byte claims a 40-byte header, but only 20 bytes are there.
    const std::uint8_t short_header[20] = {40};
    EXPECT_FALSE(ReadPackedDib(short_header, read, bits));
}

TEST(GdiDib, DibSectionsShareTheirPixelsWithTheCaller) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 3;
    // A negative height means rows from the top down, the order in which the section shares its
    // memory.
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(HDC{}, info, DIB_RGB_COLORS, &bits);
    ASSERT_TRUE(section);
    ASSERT_NE(bits, nullptr);
    auto* bytes = static_cast<std::uint8_t*>(bits);
    // Row 1, pixel 1 is pixel 1 * 3 + 1 = 4, four bytes each; red is the third byte, so this is
    // byte 18.
    bytes[4 * 4 + 2] = 0xFF;  // row 1, pixel 1: red
    EXPECT_EQ(PixelsOf(section, 3, 2)[4], RGB(255, 0, 0));
    const HDC dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(dc, section);
    // The other direction: drawing through a context has to show in the caller's memory.
    SetPixel(dc, 2, 0, RGB(0, 0, 255));
    EXPECT_EQ(bytes[2 * 4], 0xFF);  // blue first
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    info.bmiHeader.biHeight = 2;  // bottom-up rows cannot be shared
    EXPECT_FALSE(CreateDIBSection(HDC{}, info, DIB_RGB_COLORS, &bits));
    // A failed call clears the pointer, so the address of the section deleted above does not
    // linger in it.
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biBitCount = 24;
    // Top-down rows alone are not enough: 24 bits a pixel are refused too.
    EXPECT_FALSE(CreateDIBSection(HDC{}, info, DIB_RGB_COLORS, &bits));
}

TEST(GdiDib, StretchDIBitsScalesAndFlipsBottomUpRows) {
    // A 2 x 2 24-bit DIB: bottom row red, blue; top row white, black.
    BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    const std::uint8_t bits[16] = {0,   0,   255, 255, 0, 0, 0, 0,  // bottom row, padded
                                   255, 255, 255, 0,   0, 0, 0, 0};
    Canvas canvas(4, 4);
    // The answer counts the 2 source rows, not the 4 rows painted. Each source pixel becomes a 2 x
    // 2 block.
    EXPECT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 4, 4, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
    const std::map<COLORREF, char> legend = {{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}};
    EXPECT_EQ(testing::Picture(canvas.dc(), {0, 0, 4, 4}, legend),
              (std::vector<std::string>{"..##", "..##", "rrbb", "rrbb"}));
}

}  // namespace
}  // namespace merok::gdi
