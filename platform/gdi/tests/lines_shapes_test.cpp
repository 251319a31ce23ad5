/*
 * Checks which pixels lines and figures cover, mostly on small white canvases compared with
 * pictures drawn as text, one character a pixel. Pens and brushes are held by Selected for a
 * scope, so each test leaves its context as it found it before the canvas ends. Where a picture
 * cannot be drawn by hand, as for huge pens, the expected pixels are computed or are simply all
 * black. Pictures are read in the context's own coordinates, so a test that changes the mapping
 * has to return to MM_TEXT first.
 */
#include <gtest/gtest.h>

#include "platform/gdi/painter.h"
#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;
using testing::Picture;
using testing::Selected;
using Rows = std::vector<std::string>;

// Red differs from the default black pen and the white canvas, so a picture tells outline, filling
// and untouched pixels apart.
constexpr COLORREF kRed = RGB(255, 0, 0);
const std::map<COLORREF, char> kLegend = {{kRed, 'r'}};

TEST(GdiLines, ALineCoversItsStartAndNotItsEnd) {
    Canvas canvas(8, 4);
    MoveTo(canvas.dc(), 1, 1);
    // Paints x = 1 to 5; the end, x = 6, is left out.
    LineTo(canvas.dc(), 6, 1);
    MoveTo(canvas.dc(), 7, 0);
    LineTo(canvas.dc(), 7, 3);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 8, 4}), (Rows{".......#",  //
                                                        ".#####.#",  //
                                                        ".......#",  //
                                                        "........"}));
    // The position moves to the end point although that pixel was not painted, so a following line
    // starts there and leaves no gap.
    EXPECT_EQ(GetCurrentPosition(canvas.dc()), (POINT{7, 3}));
}

TEST(GdiLines, SlopedLinesStepOnePixelAlongTheLongerAxis) {
    Canvas canvas(8, 3);
    MoveTo(canvas.dc(), 0, 0);
    // Each step in x adds 2/5 to y, rounded to the nearest row: 0, 0.4, 0.8, 1.2, 1.6 give rows 0,
    // 0, 1, 1, 2.
    LineTo(canvas.dc(), 5, 2);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 8, 3}), (Rows{"##......",  //
                                                        "..##....",  //
                                                        "....#..."}));
    Canvas diagonal(4, 4);
    MoveTo(diagonal.dc(), 3, 0);
    // Runs towards the lower left, where the excluded end is (0, 3).
    LineTo(diagonal.dc(), 0, 3);
    EXPECT_EQ(Picture(diagonal.dc(), {0, 0, 4, 4}), (Rows{"...#",  //
                                                          "..#.",  //
                                                          ".#..",  //
                                                          "...."}));
}

// A line across the whole 16-bit range keeps its exact course where it is seen.
TEST(GdiLines, LinesAcrossTheWholeRangeStayOnTheirCourse) {
    Canvas canvas(4, 4);
    // The line spans 65535 on each axis, more than a signed 16-bit value holds, and reaches the
    // canvas only after 32768 steps. A rounding error that grew with each step would show here.
    MoveTo(canvas.dc(), -32768, -32768);
    LineTo(canvas.dc(), 32767, 32767);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 4, 4}), (Rows{"#...", ".#..", "..#.", "...#"}));
}

TEST(GdiLines, XorPolylinesDrawEachCornerOnceAndUndoThemselves) {
    Canvas canvas(6, 5);
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    SetROP2(canvas.dc(), R2_XORPEN);
    // The corner (4, 1) ends one segment and starts the next. Painted twice under XOR it would
    // turn white again, so a black corner proves it is painted once. The last point, (4, 4), is
    // left out as for a single line.
    const POINT path[] = {{1, 1}, {4, 1}, {4, 4}};
    Polyline(canvas.dc(), path);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 6, 5}), (Rows{"......",  //
                                                        ".####.",  //
                                                        "....#.",  //
                                                        "....#.",  //
                                                        "......"}));
    // White XOR white gives black, and the same path once more gives white, so the canvas ends as
    // it began.
    Polyline(canvas.dc(), path);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 6, 5}), Rows(5, "......"));
}

TEST(GdiLines, DottedPensDrawRunsAndFillGapsOnlyWhenOpaque) {
    Canvas canvas(14, 2);
    Selected pen(canvas.dc(), CreatePen(PS_DOT, 1, 0));
    SetBkColor(canvas.dc(), kRed);
    MoveTo(canvas.dc(), 0, 0);
    // Runs and gaps are three pixels each: 14 pixels make 3 + 3 + 3 + 3 + 2. The gaps take the
    // background colour because the mode is still opaque.
    LineTo(canvas.dc(), 14, 0);
    SetBkMode(canvas.dc(), TRANSPARENT);
    MoveTo(canvas.dc(), 0, 1);
    // The first line stopped two pixels into a run, yet this one begins with a full run: the
    // pattern starts anew with the new line.
    LineTo(canvas.dc(), 14, 1);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 14, 2}, kLegend), (Rows{"###rrr###rrr##",  //
                                                                  "###...###...##"}));
}

TEST(GdiLines, WidePensAreRoundAndCoverBothEnds) {
    Canvas canvas(9, 5);
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 3, 0));
    MoveTo(canvas.dc(), 2, 2);
    // Unlike a thin line, this one includes its end: x = 2 to 6 and one pixel more on each side
    // give 1 to 7. The ends look square because the corner centres of a 3 x 3 box lie 1.41 from
    // its middle, within the radius of 1.5.
    LineTo(canvas.dc(), 6, 2);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 9, 5}), (Rows{".........",  //
                                                        ".#######.",  //
                                                        ".#######.",  //
                                                        ".#######.",  //
                                                        "........."}));
}

TEST(GdiLines, AHugePenOnASmallCanvasPaintsWhatItsDisksCover) {
    // The pen's edges cross the canvas from far outside it: a corner's two sides and a slope.
    constexpr int kWidth = 30000;
    // The paths lie about one radius, 15000, away from the canvas. The corner at (15010, 15001)
    // puts the pen's edges near x = 10 and y = 1. The slope keeps x - y = 21216, which is 21216 /
    // 1.4142, or about 15002, from the origin, so its edge passes about 2 pixels from the top left
    // corner.
    const std::vector<std::vector<POINT>> paths{{{-32000, 15016}, {15010, 15001}, {15013, -32000}},
                                                {{1216, -20000}, {31216, 10000}}};
    Canvas canvas(16, 16);
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, kWidth, 0));
    for (const auto& path : paths) Polyline(canvas.dc(), path);
    // A pixel is painted when its centre lies in the disk of the width about a pixel of the
    // centre line, the disk's centre being the middle of the pen's width x width box.
    Rows expected(16, std::string(16, '.'));
    // The test tries each pixel of the centre line against each pixel of the canvas. That is slow
    // but does not depend on how the painter finds its edges.
    const double r = kWidth / 2.0;
    for (const auto& path : paths)
        for (std::size_t k = 0; k + 1 < path.size(); ++k)
            for (const POINT& p : LinePixels(path[k], path[k + 1], true))
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        // The width is even, so kWidth / 2 and r cancel out and the centre is p.x
                        // itself. An odd width would put it half a pixel further, in the middle of
                        // the pixel.
                        const double fx = x + 0.5 - (p.x - kWidth / 2 + r);
                        const double fy = y + 0.5 - (p.y - kWidth / 2 + r);
                        // The small allowance keeps a centre that lies exactly on the circle
                        // inside in spite of rounding.
                        if (fx * fx + fy * fy <= r * r + 1e-9) expected[y][x] = '#';
                    }
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 16, 16}), expected);
}

TEST(GdiShapes, APenWiderThanTheCoordinateRangeCoversTheCanvas) {
    // Scaled up, a pen is a thousand million pixels wide: every figure's outline covers all.
    Canvas canvas(8, 6);
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 32767, 0));
    const Rows covered(6, std::string(8, '#'));
    for (int figure = 0; figure < 4; ++figure) {
        // The canvas is cleared in MM_TEXT, where 8 x 6 means pixels; under the scaling left by
        // the figure before, it would not.
        SetMapMode(canvas.dc(), MM_TEXT);
        PatBlt(canvas.dc(), 0, 0, 8, 6, WHITENESS);
        SetMapMode(canvas.dc(), MM_ANISOTROPIC);
        SetWindowExt(canvas.dc(), 1, 1);
        // One logical unit becomes 32767 pixels, so the pen is 32767 * 32767 = 1073676289 pixels
        // wide, which still fits in 32 bits, though its square does not. The extents are set after
        // the map mode because MM_TEXT has fixed ones.
        SetViewportExt(canvas.dc(), 32767, 32767);
        switch (figure) {
            case 0:
                Ellipse(canvas.dc(), 0, 0, 1, 1);
                break;
            case 1:
                RoundRect(canvas.dc(), 0, 0, 1, 1, 1, 1);
                break;
            case 2:
                // Both radials point the same way, which asks for the whole ellipse and not for an
                // empty arc.
                Arc(canvas.dc(), 0, 0, 1, 1, 0, 0, 0, 0);
                break;
            default:
                MoveTo(canvas.dc(), 0, 0);
                LineTo(canvas.dc(), 1, 1);
        }
        // Back to pixels before reading, since GetPixel takes logical coordinates too.
        SetMapMode(canvas.dc(), MM_TEXT);
        EXPECT_EQ(Picture(canvas.dc(), {0, 0, 8, 6}), covered) << figure;
    }
}

struct RectangleCase {
    // Shown when a case fails. It has spaces and colons, which a test name may not contain, so the
    // tests themselves are named by index.
    const char* name;
    int style;
    int width;
    RECT box;
    Rows expected;
};

class GdiRectangle : public ::testing::TestWithParam<RectangleCase> {};

// The pen decides how much of the box is covered, so each case pairs a pen with a box on the same
// canvas, with red filling inside a black outline.
TEST_P(GdiRectangle, FollowsThePenRules) {
    const RectangleCase& c = GetParam();
    Canvas canvas(11, 9);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    Selected pen(canvas.dc(), CreatePen(c.style, c.width, 0));
    Rectangle(canvas.dc(), c.box.left, c.box.top, c.box.right, c.box.bottom);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 11, 9}, kLegend), c.expected) << c.name;
}

// The box {1, 1, 7, 5} covers columns 1 to 6 and rows 1 to 4; the null pen loses one more of each,
// leaving 1 to 5 and 1 to 3. For {2, 2, 9, 7} the outline runs on columns 2 and 8, and a pen of 3
// spills one pixel to either side, so it covers 1 to 9. The inside frame instead grows inwards and
// never leaves columns 1 to 6.
INSTANTIATE_TEST_SUITE_P(
    Pens, GdiRectangle,
    ::testing::Values(
        RectangleCase{"one pixel: right and bottom edges excluded",
                      PS_SOLID,
                      1,
                      {1, 1, 7, 5},
                      {"...........", ".######....", ".#rrrr#....", ".#rrrr#....", ".######....",
                       "...........", "...........", "...........", "..........."}},
        RectangleCase{"null pen: one pixel smaller",
                      PS_NULL,
                      1,
                      {1, 1, 7, 5},
                      {"...........", ".rrrrr.....", ".rrrrr.....", ".rrrrr.....", "...........",
                       "...........", "...........", "...........", "..........."}},
        RectangleCase{"inside frame stays in the box",
                      PS_INSIDEFRAME,
                      2,
                      {1, 1, 7, 6},
                      {"...........", ".######....", ".######....", ".##rr##....", ".######....",
                       ".######....", "...........", "...........", "..........."}},
        RectangleCase{"wide pen centred on the outline",
                      PS_SOLID,
                      3,
                      {2, 2, 9, 7},
                      {"...........", ".#########.", ".#########.", ".#########.", ".###rrr###.",
                       ".#########.", ".#########.", ".#########.", "..........."}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(GdiShapes, EllipsesCoverThePixelsWhoseCentresLieInside) {
    Canvas canvas(6, 6);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    // The circle has centre (3, 3) and radius 3. The centre of pixel (0, 0) is 3.54 away and stays
    // out; that of (1, 0) is 2.92 away and is in.
    Ellipse(canvas.dc(), 0, 0, 6, 6);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 6, 6}, kLegend), (Rows{".####.",  //
                                                                 "#rrrr#",  //
                                                                 "#rrrr#",  //
                                                                 "#rrrr#",  //
                                                                 "#rrrr#",  //
                                                                 ".####."}));
}

TEST(GdiShapes, RoundRectanglesCutTheirCorners) {
    Canvas canvas(8, 6);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    // The corners are quarters of a 4 x 4 ellipse, radius 2. Pixel (0, 0) is 2.12 from the
    // corner's centre at (2, 2) and is cut; pixel (1, 0) is 1.58 away and stays.
    RoundRect(canvas.dc(), 0, 0, 8, 6, 4, 4);
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 8, 6}, kLegend), (Rows{".######.",  //
                                                                 "#rrrrrr#",  //
                                                                 "#rrrrrr#",  //
                                                                 "#rrrrrr#",  //
                                                                 "#rrrrrr#",  //
                                                                 ".######."}));
}

TEST(GdiShapes, PolygonsFillCentresInsideAndOutlineTheClosedPath) {
    Canvas canvas(7, 7);
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    const POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    // The caller gives no closing point; the side from (1, 5) back to (1, 1) is added by Polygon.
    Polygon(canvas.dc(), square);
    // One pixel larger than Rectangle(1, 1, 5, 5): the outline runs on columns 1 and 5.
    EXPECT_EQ(Picture(canvas.dc(), {0, 0, 7, 7}, kLegend), (Rows{".......",  //
                                                                 ".#####.",  //
                                                                 ".#rrr#.",  //
                                                                 ".#rrr#.",  //
                                                                 ".#rrr#.",  //
                                                                 ".#####.",  //
                                                                 "......."}));
}

TEST(GdiShapes, FillModesDecideTheInsideOfASelfOverlappingPath) {
    // A path round the same square twice: ALTERNATE leaves it empty, WINDING fills it.
    const POINT twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas canvas(5, 5);
        // Selected calls DeleteObject on what it holds, stock pens too. That relies on the GDI
        // rule that deleting a stock object has no effect, as the next round needs this pen again.
        Selected pen(canvas.dc(), GetStockObject(NULL_PEN));
        Selected brush(canvas.dc(), CreateSolidBrush(kRed));
        SetPolyFillMode(canvas.dc(), mode);
        Polygon(canvas.dc(), twice);
        // The path goes round (2, 2) twice. An even count is outside for ALTERNATE, while WINDING
        // needs only a total other than zero.
        EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), mode == WINDING ? kRed : RGB(255, 255, 255));
    }
}

TEST(GdiShapes, PiesAndChordsFillTheirPartOfTheEllipse) {
    Canvas canvas(10, 10);
    // Without an outline, the colour of a pixel depends on the filling alone. A null pen also
    // makes the figure one pixel smaller, so the box of 11 fits the canvas of 10.
    Selected pen(canvas.dc(), GetStockObject(NULL_PEN));
    Selected brush(canvas.dc(), CreateSolidBrush(kRed));
    // From the radial to the right round to the one upward: the upper right quarter.
    Pie(canvas.dc(), 0, 0, 11, 11, 10, 5, 5, 0);
    EXPECT_EQ(GetPixel(canvas.dc(), 7, 2), kRed);
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(canvas.dc(), 7, 7), RGB(255, 255, 255));
    // The pie is wiped, or its pixels would pass for those of the chord.
    PatBlt(canvas.dc(), 0, 0, 10, 10, WHITENESS);
    Chord(canvas.dc(), 0, 0, 11, 11, 10, 5, 5, 0);
    // The chord runs from (10, 5) to (5, 0). At x = 8.5 it is at y = 3.5, so the centre (8.5, 2.5)
    // is on the arc's side; the pixel checked next is on the side of the middle, which a pie would
    // fill.
    EXPECT_EQ(GetPixel(canvas.dc(), 8, 2), kRed);
    EXPECT_EQ(GetPixel(canvas.dc(), 6, 4), RGB(255, 255, 255));  // below the chord
}

TEST(GdiShapes, ArcsDrawOnlyTheirSweep) {
    Canvas canvas(10, 10);
    Arc(canvas.dc(), 0, 0, 10, 10, 10, 5, 5, 0);
    // Black pixels are counted by quarter, so the test fixes where the arc may run without fixing
    // its exact pixels.
    int upper_right = 0, elsewhere = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (GetPixel(canvas.dc(), x, y) == 0) (x >= 5 && y < 5 ? upper_right : elsewhere)++;
    EXPECT_GT(upper_right, 4);
    EXPECT_EQ(elsewhere, 0);
}

TEST(GdiShapes, FiguresBalanceTheirObjects) {
    // The counts are compared after the block, when the canvas and both Selected objects have
    // ended. What remains would be pens, brushes or regions that a figure made for itself and
    // kept.
    const auto before = testing::LiveObjects();
    {
        Canvas canvas(20, 20);
        Selected pen(canvas.dc(), CreatePen(PS_DASHDOT, 1, kRed));
        Selected brush(canvas.dc(), CreateHatchBrush(HS_CROSS, 0));
        Rectangle(canvas.dc(), 0, 0, 10, 10);
        Ellipse(canvas.dc(), 2, 2, 18, 12);
        RoundRect(canvas.dc(), 1, 1, 19, 19, 6, 6);
        Pie(canvas.dc(), 0, 0, 20, 20, 20, 10, 0, 10);
    }
    EXPECT_EQ(testing::LiveObjects(), before);
}

}  // namespace
}  // namespace merok::gdi
