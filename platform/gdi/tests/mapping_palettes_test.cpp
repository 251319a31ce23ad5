/*
 * Checks how logical coordinates become device ones and how colours resolve through palettes. The
 * mapping tests work on small canvases: they set a mode, then origins and extents, and compare
 * converted points, the clip box or drawn pixels with figures worked out by hand. The palette
 * tests build a palette or read the system's, and one selects its palette into a canvas and reads
 * a pixel back. A selected palette must be displaced before it can be deleted, and the count of
 * live objects shows whether anything leaked.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;

struct MappingCase {
    int mode;
    POINT logical;
    POINT device;
};

TEST(GdiMapping, FixedModesScaleByTheLogicalInch) {
    // The expected pixels rest on 96 to the inch: 254 tenths of a millimetre are one inch, so 96
    // pixels, and 1270 hundredths are half of one, so 48. In the metric, English and twip modes y
    // grows upwards, hence the changed sign.
    const MappingCase cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},          {MM_LOMETRIC, {254, 254}, {96, -96}},
        {MM_HIMETRIC, {1270, -2540}, {48, 96}}, {MM_LOENGLISH, {100, 50}, {96, -48}},
        {MM_HIENGLISH, {1000, 0}, {96, 0}},     {MM_TWIPS, {1440, 720}, {96, -48}},
        {MM_TWIPS, {10, -10}, {1, 1}},  // 0.667 rounds to 1
    };
    Canvas canvas(1, 1);
    for (const MappingCase& c : cases) {
        SetMapMode(canvas.dc(), c.mode);
        POINT p[] = {c.logical};
        LPtoDP(canvas.dc(), p);
        EXPECT_EQ(p[0], c.device) << c.mode;
    }
    // Extents of a fixed mode cannot be changed.
    SetMapMode(canvas.dc(), MM_LOENGLISH);
    SetWindowExt(canvas.dc(), 1, 1);
    EXPECT_EQ(GetWindowExt(canvas.dc()), (SIZE{100, 100}));
    // Mode 9 lies past MM_ANISOTROPIC, the last one, so the call answers 0.
    EXPECT_EQ(SetMapMode(canvas.dc(), 9), 0);
}

TEST(GdiMapping, OriginsAndFreeExtentsTransformBothWays) {
    Canvas canvas(1, 1);
    const HDC dc = canvas.dc();
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 100, 100);
    SetWindowExt(dc, 10, 20);
    SetViewportOrg(dc, 5, 7);
    SetViewportExt(dc, 30, -40);
    POINT p[] = {{110, 120}, {100, 100}, {101, 101}};
    LPtoDP(dc, p);
    // For x, (110 - 100) * 30 / 10 + 5 = 35; for y, (120 - 100) * -40 / 20 + 7 = -33.
    EXPECT_EQ(p[0], (POINT{35, -33}));
    EXPECT_EQ(p[1], (POINT{5, 7}));
    EXPECT_EQ(p[2], (POINT{8, 5}));
    DPtoLP(dc, std::span<POINT>(p, 2));
    EXPECT_EQ(p[0], (POINT{110, 120}));
    EXPECT_EQ(p[1], (POINT{100, 100}));

    // Isotropic: the longer unit gives way, so one unit is 2 pixels both ways.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowOrg(dc, 0, 0);
    SetViewportOrg(dc, 0, 0);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, 400);
    EXPECT_EQ(GetViewportExt(dc), (SIZE{200, 200}));
}

// A scale that would carry points beyond 16 bits holds them at the range's ends, so a huge
// figure from a metafile draws as a bounded one instead of millions of pixels.
TEST(GdiMapping, DeviceCoordinatesStayWithinSixteenBits) {
    Canvas canvas(8, 8);
    const HDC dc = canvas.dc();
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, 1000, 1000);
    POINT p[] = {{-30000, 30000}, {3, 4}};
    LPtoDP(dc, p);
    // -30000 * 1000 is far below -32768, so each axis stops at its own end of the range.
    EXPECT_EQ(p[0], (POINT{-32768, 32767}));
    EXPECT_EQ(p[1], (POINT{3000, 4000}));
    // A dashed box reaching far off the canvas still draws its visible corner.
    const HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    const HGDIOBJ old = SelectObject(dc, dash);
    Rectangle(dc, 0, 0, 30000, 30000);
    SelectObject(dc, old);
    DeleteObject(dash);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
}

TEST(GdiMapping, DrawingFollowsTheMapping) {
    Canvas canvas(8, 8);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetViewportExt(canvas.dc(), 2, 2);
    SetWindowOrg(canvas.dc(), 1, 1);
    const HBRUSH black = HBRUSH{GetStockObject(BLACK_BRUSH).value};
    FillRect(canvas.dc(), {1, 1, 3, 2}, black);  // device (0, 0) to (4, 2)
    RECT box;
    GetClipBox(canvas.dc(), &box);
    // The 8 canvas pixels are 4 units at 2 pixels each, counted from the window origin 1, so the
    // box ends at 5.
    EXPECT_EQ(box, (RECT{1, 1, 5, 5}));
    SetMapMode(canvas.dc(), MM_TEXT);  // keeps the origins
    // The kept origin of 1 would shift the rectangle that is read next.
    SetWindowOrg(canvas.dc(), 0, 0);
    EXPECT_EQ(testing::Picture(canvas.dc(), {0, 0, 6, 3}),
              (std::vector<std::string>{"####..", "####..", "......"}));
}

TEST(GdiPalettes, EntriesNearestIndexesAndPaletteColours) {
    const auto before = testing::LiveObjects();
    const PALETTEENTRY entries[] = {{0, 0, 0, 0}, {250, 0, 0, 0}, {0, 0, 240, PC_RESERVED}};
    const HPALETTE palette = CreatePalette(entries);
    WORD count = 0;
    EXPECT_EQ(GetObject(palette, &count), 2);
    EXPECT_EQ(count, 3);
    // Red 200 is 50 away from entry 1 but 200 from the black entry 0.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(200, 30, 30)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(10, 10, 200)), 2u);
    const PALETTEENTRY green[] = {{0, 255, 0, 0}};
    EXPECT_EQ(SetPaletteEntries(palette, 2, green), 1u);
    PALETTEENTRY out[4];
    // Four slots are offered, but from index 1 the three entries leave two to copy.
    EXPECT_EQ(GetPaletteEntries(palette, 1, out), 2u);
    EXPECT_EQ(out[1], green[0]);
    EXPECT_TRUE(ResizePalette(palette, 4));

    {
        Canvas canvas(1, 1);
        const HPALETTE old = SelectPalette(canvas.dc(), palette, kFalse);
        EXPECT_EQ(old, HPALETTE{GetStockObject(DEFAULT_PALETTE).value});
        EXPECT_EQ(RealizePalette(canvas.dc()), 0u);
        SetPixel(canvas.dc(), 0, 0, PALETTEINDEX(2));
        EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(0, 255, 0));
        EXPECT_EQ(GetNearestColor(canvas.dc(), PALETTEINDEX(1)), RGB(250, 0, 0));
        // An explicit colour comes back as it is, not as the nearest entry of the palette.
        EXPECT_EQ(GetNearestColor(canvas.dc(), PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
        EXPECT_FALSE(DeleteObject(palette));
        SelectPalette(canvas.dc(), old, kFalse);
    }
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(testing::LiveObjects(), before);
}

TEST(GdiPalettes, TheSystemPaletteHoldsTheStaticColoursAtBothEnds) {
    Canvas canvas(1, 1);
    std::vector<PALETTEENTRY> all(kSystemPaletteSize);
    EXPECT_EQ(GetSystemPaletteEntries(canvas.dc(), 0, all), kSystemPaletteSize);
    EXPECT_EQ(all[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(all[7], (PALETTEENTRY{192, 192, 192, 0}));
    EXPECT_EQ(all[246], (PALETTEENTRY{255, 251, 240, 0}));
    EXPECT_EQ(all[255], (PALETTEENTRY{255, 255, 255, 0}));
    // Index 100 lies between the two static ends and reads as a zero entry.
    EXPECT_EQ(all[100], (PALETTEENTRY{}));
}

}  // namespace
}  // namespace merok::gdi
