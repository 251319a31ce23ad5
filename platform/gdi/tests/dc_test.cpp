/*
 * Checks what a device context remembers and reports: its saved states, the capabilities of the
 * screen and the answers of the setters. State tests work on a Canvas of their own, while the
 * screen tests open contexts on DISPLAY. The size and fill of the screen are shared by the whole
 * process and are not put back here, so the capability test takes its expected size from
 * ScreenRaster instead of fixed numbers.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;

TEST(GdiDC, SaveAndRestoreBringBackTheWholeState) {
    Canvas canvas(4, 4);
    const HDC dc = canvas.dc();
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    EXPECT_EQ(SaveDC(dc), 1);
    SetTextColor(dc, RGB(9, 9, 9));
    SetROP2(dc, R2_XORPEN);
    const HGDIOBJ old_pen = SelectObject(dc, pen);
    IntersectClipRect(dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(dc), 2);
    SetBkMode(dc, TRANSPARENT);
    SetMapMode(dc, MM_LOENGLISH);
    // -1 goes back to the latest save, so only the background mode and map mode are undone; the
    // XOR mode and the clip set between the two saves stay.
    ASSERT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 1, 1}));
    // A positive number names a save by its level: level 1 is the state before any change.
    ASSERT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), old_pen);
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 4, 4}));
    // Restoring level 1 used it up, so a second restore has nothing to return to.
    EXPECT_FALSE(RestoreDC(dc, 1));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiDC, TheScreenAnswersItsCapabilities) {
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(ic);
    const Raster& screen = ScreenRaster();
    // The sizes in millimetres are pixels * 25.4 / 96, rounded in whole numbers: 640 pixels give
    // (162560 + 480) / 960 = 169.
    const std::pair<int, int> caps[] = {
        {LOGPIXELSX, 96},
        {LOGPIXELSY, 96},
        {HORZRES, screen.Width()},
        {VERTRES, screen.Height()},
        {HORZSIZE, (screen.Width() * 254 + 480) / 960},
        {VERTSIZE, (screen.Height() * 254 + 480) / 960},
        {ASPECTX, 36},
        {ASPECTY, 36},
        {BITSPIXEL, 32},
        {PLANES, 1},
        {NUMCOLORS, -1},
        {SIZEPALETTE, 0},
        {TECHNOLOGY, DT_RASDISPLAY},
    };
    for (const auto& [index, value] : caps) EXPECT_EQ(GetDeviceCaps(ic, index), value) << index;
    EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_BITBLT);
    EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_FALSE(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE);
    // An information context measures but does not draw.
    EXPECT_TRUE(Rectangle(ic, 0, 0, 5, 5));
    EXPECT_EQ(GetPixel(ic, 1, 1), CLR_INVALID);
    DeleteDC(ic);
    EXPECT_FALSE(CreateDC("NOSUCH", nullptr, nullptr, nullptr));
}

// The screen's pixels are made when first drawn on; its size and fill hold before that.
TEST(GdiDC, TheScreenKeepsItsSizeAndFillUntilItsPixelsAreMade) {
    SetScreenSize(640, 480);
    FillScreen(PixelFromColor(RGB(1, 2, 3)));
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(ic);
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 480);
    DeleteDC(ic);
    const HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(dc);
    // The last pixel of 640 x 480 shows that both the size and the fill reached the new pixels.
    EXPECT_EQ(GetPixel(dc, 639, 479), RGB(1, 2, 3));
    EXPECT_EQ(ScreenRaster().Width(), 640);
    FillScreen(PixelFromColor(RGB(4, 5, 6)));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(4, 5, 6));
    SetScreenSize(320, 200);
    // The context opened before the resize reads the new screen, which is white again and not the
    // last fill.
    EXPECT_EQ(GetPixel(dc, 319, 199), RGB(255, 255, 255));
    EXPECT_EQ(ScreenWidth(), 320);
    EXPECT_EQ(ScreenHeight(), 200);
    DeleteDC(dc);
}

TEST(GdiDC, StateSettersAnswerThePreviousValueAndRefuseBadOnes) {
    Canvas canvas(1, 1);
    const HDC dc = canvas.dc();
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, 4), 0);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(SetTextAlign(dc, TA_BASELINE | TA_CENTER), TA_LEFT | TA_TOP);
    EXPECT_EQ(SetBrushOrg(dc, 3, 4), (POINT{0, 0}));
    EXPECT_EQ(GetBrushOrg(dc), (POINT{3, 4}));
    EXPECT_EQ(MoveTo(dc, 7, 8), 0u);
    // The old position comes back packed, x in the low word and y in the high: 7 and 8 make
    // 0x00080007.
    EXPECT_EQ(MoveTo(dc, 1, 1), static_cast<DWORD>(MAKELONG(7, 8)));
    EXPECT_EQ(SetROP2(HDC{}, R2_XORPEN), 0);
}

}  // namespace
}  // namespace merok::gdi
