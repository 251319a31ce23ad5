/*
 * Checks the life of graphics objects: made, selected, displaced, read back and deleted. An object
 * of the tests' own cannot be deleted while a context holds it, at present or in a saved state, so
 * something else is selected in its place before the delete. Bitmaps are also checked for their
 * stored layout: rows padded to whole words, unused bits cleared, colour bytes in blue, green, red
 * order.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;
using testing::LiveObjects;

TEST(GdiObjects, StockObjectsAreSharedAndSurviveDelete) {
    const HGDIOBJ pen = GetStockObject(BLACK_PEN);
    EXPECT_EQ(pen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(IsGDIObject(pen), OBJ_PEN);
    EXPECT_EQ(IsGDIObject(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    EXPECT_EQ(IsGDIObject(GetStockObject(SYSTEM_FONT)), OBJ_FONT);
    EXPECT_EQ(IsGDIObject(GetStockObject(DEFAULT_PALETTE)), OBJ_PALETTE);
    // Deleting a stock object reports success but leaves it alive, so callers need not tell stock
    // objects from their own.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(IsGDIObject(pen), OBJ_PEN);
    // The count is one past the last valid index.
    EXPECT_FALSE(GetStockObject(kStockObjectCount));
}

TEST(GdiObjects, SelectAnswersTheDisplacedObjectAndDeleteRefusesSelectedOnes) {
    // Compared after the canvas's block has closed, so its own context and bitmap do not count.
    const auto before = LiveObjects();
    {
        Canvas canvas(4, 4);
        const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        const HPEN blue = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
        EXPECT_EQ(SelectObject(canvas.dc(), red), GetStockObject(BLACK_PEN));
        EXPECT_FALSE(DeleteObject(red));
        EXPECT_EQ(SelectObject(canvas.dc(), blue), HGDIOBJ(red));
        EXPECT_TRUE(DeleteObject(red));
        EXPECT_EQ(IsGDIObject(red), 0);
        // A stale handle is refused everywhere.
        EXPECT_FALSE(SelectObject(canvas.dc(), red));
        EXPECT_FALSE(DeleteObject(red));
        EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)), HGDIOBJ(blue));
        EXPECT_TRUE(DeleteObject(blue));
    }
    EXPECT_EQ(LiveObjects(), before);
}

TEST(GdiObjects, ObjectsSavedWithTheContextCountAsSelected) {
    Canvas canvas(2, 2);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HGDIOBJ old = SelectObject(canvas.dc(), brush);
    ASSERT_EQ(SaveDC(canvas.dc()), 1);
    SelectObject(canvas.dc(), old);
    // The context no longer uses the brush, but the saved state would select it again on
    // RestoreDC.
    EXPECT_FALSE(DeleteObject(brush));
    ASSERT_TRUE(RestoreDC(canvas.dc(), -1));
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), HGDIOBJ(brush));
    SelectObject(canvas.dc(), old);
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiObjects, GetObjectAnswersTheLogicalRecords) {
    const HPEN pen = CreatePen(PS_DOT, 3, RGB(1, 2, 3));
    LOGPEN lp;
    // The answer is the 16-bit record's size: 2 bytes of style, 4 of width and 4 of colour.
    // LOGBRUSH and BITMAP below answer 8 and 14 in the same way.
    EXPECT_EQ(GetObject(pen, &lp), 10);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    DeleteObject(pen);

    const HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(9, 8, 7));
    LOGBRUSH lb;
    EXPECT_EQ(GetObject(hatch, &lb), 8);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, HS_CROSS);
    DeleteObject(hatch);
    EXPECT_FALSE(CreateHatchBrush(HS_DIAGCROSS + 1, 0));

    const HBITMAP mono = CreateBitmap(17, 3, 1, 1, nullptr);
    BITMAP bm;
    EXPECT_EQ(GetObject(mono, &bm), 14);
    EXPECT_EQ(bm.bmWidth, 17);
    EXPECT_EQ(bm.bmHeight, 3);
    // 17 bits need 3 bytes, rounded up to 4.
    EXPECT_EQ(bm.bmWidthBytes, 4);  // rows of whole words
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(mono);
    // Without a context the bitmap has 32 bits a pixel, so 5 pixels make 20 bytes.
    const HBITMAP colour = CreateCompatibleBitmap(HDC{}, 5, 2);
    EXPECT_EQ(GetObject(colour, &bm), 14);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 20);
    DeleteObject(colour);
}

TEST(GdiObjects, ABitmapLivesInOneMemoryContextAtATime) {
    const HBITMAP bitmap = CreateCompatibleBitmap(HDC{}, 4, 4);
    const HDC a = CreateCompatibleDC(HDC{});
    const HDC b = CreateCompatibleDC(HDC{});
    const HGDIOBJ old_a = SelectObject(a, bitmap);
    ASSERT_TRUE(old_a);
    // The same bitmap is refused here until old_a takes its place in the first context.
    EXPECT_FALSE(SelectObject(b, bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
    SelectObject(a, old_a);
    const HGDIOBJ old_b = SelectObject(b, bitmap);
    EXPECT_TRUE(old_b);
    SelectObject(b, old_b);
    DeleteDC(a);
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(GdiObjects, AFreshMemoryContextIsMonochromeAndMakesMonochromeBitmaps) {
    const HDC dc = CreateCompatibleDC(HDC{});
    // A new context starts with a one-bit bitmap, and the bitmap made to match it takes that
    // depth.
    const HBITMAP made = CreateCompatibleBitmap(dc, 8, 8);
    BITMAP bm;
    GetObject(made, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
    DeleteObject(made);
    DeleteDC(dc);
}

TEST(GdiObjects, BitmapBitsRoundTripInTheStoredLayout) {
    // 20 pixels wide, 2 rows: two and a half bytes a row, padded to two words.
    const std::uint8_t rows[8] = {0xA5, 0xC3, 0xFF, 0xEE, 0x0F, 0x40, 0x5A, 0xEE};
    const HBITMAP mono = CreateBitmap(20, 2, 1, 1, rows);
    std::uint8_t out[8] = {};
    EXPECT_EQ(GetBitmapBits(mono, sizeof out, out), 8);
    // In the third byte of each row 4 bits are pixels, so 0xFF comes back as 0xF0 and 0x5A as
    // 0x50; the padding 0xEE comes back as 0.
    const std::uint8_t expected[8] = {0xA5, 0xC3, 0xF0, 0, 0x0F, 0x40, 0x50, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 8),
              std::vector<std::uint8_t>(expected, expected + 8));
    EXPECT_EQ(GetBitmapBits(mono, 3, out), 3);
    DeleteObject(mono);

    const std::uint8_t pixels[8] = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};
    const HBITMAP colour = CreateBitmap(2, 1, 1, 32, pixels);
    const HDC dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(dc, colour);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x30, 0x20, 0x10));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x60, 0x50, 0x40));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(colour);
}

}  // namespace
}  // namespace merok::gdi
