/*
 * Checks drawing results pixel by pixel: raster operations, block transfers, stretches and fills
 * run on small canvases, and the pixels are then compared with expected values. A canvas starts
 * white, and Picture turns a rectangle of it into strings, so an expected image can be read in the
 * source. The raster operation tests compute the expected colour with a small function kept beside
 * each code. Monochrome sources come from MonoRow and live in a memory context, which must get its
 * old bitmap back before the context and the bitmap are deleted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;
using testing::Picture;
using testing::Selected;
using Rows = std::vector<std::string>;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Adds letters for the two test colours; Picture already shows black as '#' and white as '.'.
const std::map<COLORREF, char> kLegend = {{kRed, 'r'}, {kBlue, 'b'}};

using Op = std::function<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t)>;

TEST(GdiRop2, EachBinaryOperationCombinesPenAndDestination) {
    // The red bytes alone tell the sixteen operations apart: 0x3C is 00111100 and 0x5A is
    // 01011010, so the bit pairs 00, 01, 10 and 11 all occur. XOR gives 0x66 there, AND 0x18 and
    // OR 0x7E.
    const std::uint32_t pen = RGB(0x3C, 0x0C, 0xF0), dst = RGB(0x5A, 0x0A, 0xCC);
    // The functions share one signature with the ternary table, so the source parameter stays
    // unnamed here and is passed as 0.
    const std::pair<int, Op> table[] = {
        {R2_BLACK, [](auto, auto, auto) { return 0u; }},
        {R2_NOTMERGEPEN, [](auto p, auto, auto d) { return ~(p | d); }},
        {R2_MASKNOTPEN, [](auto p, auto, auto d) { return ~p & d; }},
        {R2_NOTCOPYPEN, [](auto p, auto, auto) { return ~p; }},
        {R2_MASKPENNOT, [](auto p, auto, auto d) { return p & ~d; }},
        {R2_NOT, [](auto, auto, auto d) { return ~d; }},
        {R2_XORPEN, [](auto p, auto, auto d) { return p ^ d; }},
        {R2_NOTMASKPEN, [](auto p, auto, auto d) { return ~(p & d); }},
        {R2_MASKPEN, [](auto p, auto, auto d) { return p & d; }},
        {R2_NOTXORPEN, [](auto p, auto, auto d) { return ~(p ^ d); }},
        {R2_NOP, [](auto, auto, auto d) { return d; }},
        {R2_MERGENOTPEN, [](auto p, auto, auto d) { return ~p | d; }},
        {R2_COPYPEN, [](auto p, auto, auto) { return p; }},
        {R2_MERGEPENNOT, [](auto p, auto, auto d) { return p | ~d; }},
        {R2_MERGEPEN, [](auto p, auto, auto d) { return p | d; }},
        {R2_WHITE, [](auto, auto, auto) { return ~0u; }},
    };
    Canvas canvas(2, 1);
    Selected selected(canvas.dc(), CreatePen(PS_SOLID, 1, pen));
    for (const auto& [rop2, op] : table) {
        // The previous operation changed this pixel, so the destination is set again before each
        // one.
        SetPixel(canvas.dc(), 0, 0, dst);
        SetROP2(canvas.dc(), rop2);
        MoveTo(canvas.dc(), 0, 0);
        // LineTo leaves out its end point, so a line from 0 to 1 draws exactly the pixel at 0.
        LineTo(canvas.dc(), 1, 0);
        // The mask drops the top byte, which the complements set to ones but a COLORREF from
        // GetPixel leaves at zero.
        EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), op(pen, 0, dst) & 0xFFFFFF) << "R2 " << rop2;
    }
    // Valid codes run from 1 (R2_BLACK) to 16 (R2_WHITE); the values on either side are refused
    // with 0.
    EXPECT_EQ(SetROP2(canvas.dc(), 0), 0);
    EXPECT_EQ(SetROP2(canvas.dc(), 17), 0);
}

TEST(GdiRop3, TernaryOperationsCombinePatternSourceAndDestination) {
    // The blue bytes 0xF0, 0xAA and 0xCC run through all eight combinations of pattern, source and
    // destination bits. Two different ternary operations therefore differ in at least one blue
    // bit; ROP_PSDPXAX, for example, gives 0x88 | 0x50 = 0xD8.
    const std::uint32_t pat = RGB(0x3C, 0x0C, 0xF0), src = RGB(0x66, 0x99, 0xAA),
                        dst = RGB(0x5A, 0x0A, 0xCC);
    const std::pair<DWORD, Op> table[] = {
        {SRCCOPY, [](auto, auto s, auto) { return s; }},
        {SRCPAINT, [](auto, auto s, auto d) { return s | d; }},
        {SRCAND, [](auto, auto s, auto d) { return s & d; }},
        {SRCINVERT, [](auto, auto s, auto d) { return s ^ d; }},
        {SRCERASE, [](auto, auto s, auto d) { return s & ~d; }},
        {NOTSRCCOPY, [](auto, auto s, auto) { return ~s; }},
        {NOTSRCERASE, [](auto, auto s, auto d) { return ~(s | d); }},
        {MERGECOPY, [](auto p, auto s, auto) { return p & s; }},
        {MERGEPAINT, [](auto, auto s, auto d) { return ~s | d; }},
        {PATCOPY, [](auto p, auto, auto) { return p; }},
        {PATPAINT, [](auto p, auto s, auto d) { return p | ~s | d; }},
        {PATINVERT, [](auto p, auto, auto d) { return p ^ d; }},
        {DSTINVERT, [](auto, auto, auto d) { return ~d; }},
        {BLACKNESS, [](auto, auto, auto) { return 0u; }},
        {WHITENESS, [](auto, auto, auto) { return ~0u; }},
        {ROP_PSDPXAX, [](auto p, auto s, auto d) { return (s & d) | (~s & p); }},
    };
    Canvas source(1, 1), dest(1, 1);
    SetPixel(source.dc(), 0, 0, src);
    // The pattern operand comes from the brush of the destination context, not from that of the
    // source.
    Selected brush(dest.dc(), CreateSolidBrush(pat));
    for (const auto& [rop, op] : table) {
        SetPixel(dest.dc(), 0, 0, dst);
        BitBlt(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, rop);
        EXPECT_EQ(GetPixel(dest.dc(), 0, 0), op(pat, src, dst) & 0xFFFFFF)
            << std::hex << "rop " << rop;
    }
}

// A monochrome bitmap of one row, its bits given as a string of '#' (black) and '.' (white).
HBITMAP MonoRow(const char* bits) {
    // The width is the string's length, and the caller owns the bitmap returned.
    const int width = static_cast<int>(std::strlen(bits));
    // Rows of a CreateBitmap image are padded to whole 16-bit words: 6 pixels take 2 bytes, 17
    // take 4.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(((width + 15) / 16) * 2), 0);
    // The leftmost pixel is the highest bit of the first byte and a set bit means white, so
    // "##..#." becomes 0x34.
    for (int x = 0; x < width; ++x)
        if (bits[x] == '.')
            row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return CreateBitmap(width, 1, 1, 1, row.data());
}

TEST(GdiBlit, MonochromeSourcesTakeTheDestinationsTextAndBackgroundColours) {
    const HBITMAP bits = MonoRow("##..#.");
    const HDC mono = CreateCompatibleDC(HDC{});
    // The handle that was selected before is kept so that it can go back in before the clean-up.
    const HGDIOBJ old = SelectObject(mono, bits);
    Canvas canvas(6, 1);
    SetTextColor(canvas.dc(), kRed);
    SetBkColor(canvas.dc(), kBlue);
    // Black source bits take the destination's text colour and white ones its background colour,
    // so '#' turns red and '.' blue.
    BitBlt(canvas.dc(), 0, 0, 6, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 6, 1}, kLegend), Rows{"rrbbrb"});

    // Back to monochrome: the source context's background colour gives white.
    SetBkColor(canvas.dc(), kRed);
    // Red equals the source's background colour and becomes white, while blue, like any other
    // colour, becomes black. The picture is thus the inverse of the original bits.
    BitBlt(mono, 0, 0, 6, 1, canvas.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(mono, {0, 0, 6, 1}), Rows{"..##.#"});
    // A bitmap still selected into a context can't be deleted, hence this order.
    SelectObject(mono, old);
    DeleteDC(mono);
    DeleteObject(bits);
}

TEST(GdiBlit, TheTransparentPatternOperationPaintsTheBrushWhereTheSourceIsBlack) {
    const HBITMAP bits = MonoRow("#.#..##.");
    const HDC mono = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(mono, bits);
    Canvas canvas(8, 1);
    // One blue pixel under a white source bit shows that the destination is kept there, not merely
    // painted white.
    SetPixel(canvas.dc(), 1, 0, kBlue);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    // With the default black text and white background, a black source bit is all zeros and picks
    // the brush, and a white one is all ones and picks the destination.
    BitBlt(canvas.dc(), 0, 0, 8, 1, mono, 0, 0, ROP_PSDPXAX);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 8, 1}, kLegend), Rows{"rbr..rr."});
    SelectObject(mono, old);
    DeleteDC(mono);
    DeleteObject(bits);
}

TEST(GdiBlit, OverlappingTransfersReadTheSourceBeforeWriting) {
    Canvas canvas(6, 1);
    for (int x = 0; x < 6; ++x) SetPixel(canvas.dc(), x, 0, RGB(x * 10, 0, 0));
    // The source and destination boxes share pixels 1 to 4. Copying in place from left to right
    // would carry pixel 0 through the whole row, whereas the expected reds are 0, 0, 10, 20, 30,
    // 40.
    BitBlt(canvas.dc(), 1, 0, 5, 1, canvas.dc(), 0, 0, SRCCOPY);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(GetPixel(canvas.dc(), x, 0), RGB((x - 1) * 10, 0, 0));
}

TEST(GdiBlit, PatBltPaintsHatchesFromTheBrushOrigin) {
    Canvas canvas(16, 1);
    Selected brush(canvas.dc(), CreateHatchBrush(HS_VERTICAL, kRed));
    // The hatch repeats every 8 pixels with its line in the last column, so columns 7 and 15 are
    // red.
    PatBlt(canvas.dc(), 0, 0, 16, 1, PATCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 16, 1}, kLegend), Rows{".......r.......r"});
    // Moving the origin to 2 shifts the line from column 7 to 9, and by the repeat also to column
    // 1. In the opaque mode the gaps take the background colour.
    SetBrushOrg(canvas.dc(), 2, 0);
    SetBkColor(canvas.dc(), kBlue);
    PatBlt(canvas.dc(), 0, 0, 16, 1, PATCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 16, 1}, kLegend), Rows{"brbbbbbbbrbbbbbb"});
    // Whitened first, so that white gaps after the next call prove that the transparent mode left
    // them alone.
    PatBlt(canvas.dc(), 0, 0, 16, 1, WHITENESS);
    SetBkMode(canvas.dc(), TRANSPARENT);
    PatBlt(canvas.dc(), 0, 0, 16, 1, PATCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 16, 1}, kLegend), Rows{".r.......r......"});
}

TEST(GdiBlit, PatternBrushesPaintBlackBitsInTheTextColour) {
    const HBITMAP bits = MonoRow("#.##....");
    const HBRUSH pattern = CreatePatternBrush(bits);
    DeleteObject(bits);  // the brush keeps its own copy
    Canvas canvas(8, 2);
    SetTextColor(canvas.dc(), kRed);
    SetBkColor(canvas.dc(), kBlue);
    Selected brush(canvas.dc(), pattern);
    PatBlt(canvas.dc(), 0, 0, 8, 2, PATCOPY);
    // The pattern is one row high, so it repeats in the second row. Extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 8, 2}, kLegend), (Rows{"rbrrbbbb", "rbrrbbbb"}));
}

TEST(GdiBlit, StretchingRepeatsPixelsAndShrinkingCombinesThem) {
    const HBITMAP bits = MonoRow("#..#");
    const HDC mono = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(mono, bits);
    Canvas canvas(8, 1);
    // Twice the width, so each source pixel is written two times.
    StretchBlt(canvas.dc(), 0, 0, 8, 1, mono, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 8, 1}), Rows{"##....##"});
    // Mirrored by a negative source width.
    PatBlt(canvas.dc(), 0, 0, 8, 1, WHITENESS);
    const HBITMAP left = MonoRow("#...");
    SelectObject(mono, left);
    // The source starts just past its right end at 4 and runs leftwards over pixels 3 to 0.
    StretchBlt(canvas.dc(), 0, 0, 4, 1, mono, 4, 0, -4, 1, SRCCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 4, 1}), Rows{"...#"});
    // Halving: AND keeps black from either pixel of a pair, OR keeps white.
    SelectObject(mono, bits);
    // Both pairs of "#..#" hold one black and one white pixel, so the two modes must give opposite
    // answers.
    for (auto [mode, expected] : {std::pair{BLACKONWHITE, "##"}, std::pair{WHITEONBLACK, ".."}}) {
        SetStretchBltMode(canvas.dc(), mode);
        StretchBlt(canvas.dc(), 0, 0, 2, 1, mono, 0, 0, 4, 1, SRCCOPY);
        EXPECT_EQ(Picture(canvas.dc(), {0, 0, 2, 1}), Rows{expected}) << mode;
    }
    SelectObject(mono, old);
    DeleteDC(mono);
    DeleteObject(bits);
    DeleteObject(left);
}

// Transfers whose boxes reach far beyond both contexts paint the part the destination shows
// and read only the source pixels it takes (each would need gigabytes otherwise).
TEST(GdiBlit, TransfersFarBeyondTheDevicesAreClippedFirst) {
    // One red pixel and three black ones, so a wrong source offset shows up in the picture.
    Canvas source(2, 2);
    PatBlt(source.dc(), 0, 0, 2, 2, BLACKNESS);
    SetPixel(source.dc(), 0, 0, kRed);
    Canvas canvas(4, 2);
    // Stretched up 15,000 times: the canvas shows a corner of the red pixel.
    StretchBlt(canvas.dc(), 0, 0, 30000, 30000, source.dc(), 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 4, 2}, kLegend), (Rows{"rrrr", "rrrr"}));
    // Shrunk from a source box 15,000 times larger than the source: only the pixel whose
    // share holds the source's pixels changes.
    PatBlt(canvas.dc(), 0, 0, 4, 2, WHITENESS);
    // OR keeps the red of the one coloured pixel; ANDed with its black neighbours it would turn
    // black.
    SetStretchBltMode(canvas.dc(), WHITEONBLACK);
    // Each canvas pixel stands for 7,500 by 15,000 source pixels, and the whole 2 by 2 source lies
    // in the share of the first.
    StretchBlt(canvas.dc(), 0, 0, 4, 2, source.dc(), 0, 0, 30000, 30000, SRCCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 4, 2}, kLegend), (Rows{"r...", "...."}));
    // A plain transfer of a box 30,000 wide, placed so that its end lies on the canvas.
    PatBlt(canvas.dc(), 0, 0, 4, 2, WHITENESS);
    // The box ends before column 2, and equal offsets on both sides map source pixel (0, 0) to
    // canvas pixel (0, 0).
    BitBlt(canvas.dc(), -29998, 0, 30000, 30000, source.dc(), -29998, 0, SRCCOPY);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 4, 2}, kLegend), (Rows{"r#..", "##.."}));
}

TEST(GdiFills, FillRectCoversLeftAndTopEdgesOnly) {
    Canvas canvas(6, 4);
    const HBRUSH red = CreateSolidBrush(kRed);
    // Right and bottom are exclusive: columns 1 to 3 and rows 1 to 2 are filled.
    FillRect(canvas.dc(), {1, 1, 4, 3}, red);
    // The frame is one pixel wide and lies inside the rectangle. Its stock brush isn't deleted,
    // unlike the red one.
    FrameRect(canvas.dc(), {0, 0, 6, 4}, HBRUSH{GetStockObject(BLACK_BRUSH).value});
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 6, 4}, kLegend), (Rows{"######",  //
                                                                 "#rrr.#",  //
                                                                 "#rrr.#",  //
                                                                 "######"}));
    DeleteObject(red);
}

TEST(GdiFills, FocusRectanglesInvertEveryOtherPixelAndUndoThemselves) {
    Canvas canvas(5, 4);
    // Inverted are the border pixels whose x + y is even, 7 of the 14 here.
    DrawFocusRect(canvas.dc(), {0, 0, 5, 4});
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 5, 4}), (Rows{"#.#.#",  //
                                                        ".....",  //
                                                        "#...#",  //
                                                        ".#.#."}));
    // Inverting the same pixels a second time restores them, which is how a focus rectangle is
    // removed without saving what was below.
    DrawFocusRect(canvas.dc(), {0, 0, 5, 4});
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 5, 4}), Rows(4, "....."));
    InvertRect(canvas.dc(), {1, 1, 3, 2});
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 5, 2}), (Rows{".....", ".##.."}));
}

TEST(GdiFills, SetPixelAnswersTheColourAndFloodFillStopsAtTheBorder) {
    Canvas canvas(6, 5);
    EXPECT_EQ(SetPixel(canvas.dc(), 2, 2, kBlue), kBlue);
    EXPECT_EQ(SetPixel(canvas.dc(), 9, 9, kBlue), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
    SetPixel(canvas.dc(), 2, 2, RGB(255, 255, 255));
    Rectangle(canvas.dc(), 0, 0, 5, 5);  // black frame round a white inside
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    // This form fills outwards until it meets the border colour given, here the black frame.
    EXPECT_TRUE(FloodFill(canvas.dc(), 2, 2, RGB(0, 0, 0)));
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 6, 5}, kLegend), (Rows{"#####.",  //
                                                                 "#rrr#.",  //
                                                                 "#rrr#.",  //
                                                                 "#rrr#.",  //
                                                                 "#####."}));
    // The surface form instead fills connected pixels of the given colour. From (5, 0) it runs
    // down the strip beside the frame and reaches (5, 4).
    EXPECT_TRUE(ExtFloodFill(canvas.dc(), 5, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 4), kRed);
}

}  // namespace
}  // namespace merok::gdi
