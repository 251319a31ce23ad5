/*
 * Checks regions as pixel sets, as clips and as shapes to paint. The first tests combine and build
 * regions and probe them with points, boxes and equality. The clipping tests then draw through
 * regions and compare the pixels that changed, both on a canvas and on a raster whose context has
 * its own origin and visible region. The last test compares FrameRgn, pixel by pixel, with a plain
 * membership rule.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;
using testing::Picture;
using Rows = std::vector<std::string>;

// The picture of the whole canvas whatever its clip region.
Rows Unclipped(HDC dc, const RECT& area) {
    // A null region removes the clip while the picture is read. Saving and restoring around it
    // gives the caller its clip back, so a test can go on querying the same clip afterwards.
    SaveDC(dc);
    SelectClipRgn(dc, HRGN{});
    Rows rows = Picture(dc, area);
    RestoreDC(dc, -1);
    return rows;
}

// One mode with the region kind and bounding box it must give, and points paired with whether they
// belong to the result.
struct CombineCase {
    int mode;
    int kind;
    RECT box;
    std::vector<std::pair<POINT, bool>> points;
};

TEST(GdiRegions, CombineRgnInEveryMode) {
    const CombineCase cases[] = {
        {RGN_AND,
         SIMPLEREGION,
         {5, 5, 10, 10},
         {{{6, 6}, true}, {{2, 2}, false}, {{12, 12}, false}}},
        {RGN_OR,
         COMPLEXREGION,
         {0, 0, 15, 15},
         {{{2, 2}, true}, {{12, 12}, true}, {{12, 2}, false}}},
        {RGN_XOR,
         COMPLEXREGION,
         {0, 0, 15, 15},
         {{{2, 2}, true}, {{6, 6}, false}, {{12, 12}, true}}},
        {RGN_DIFF,
         COMPLEXREGION,
         {0, 0, 10, 10},
         {{{2, 2}, true}, {{6, 6}, false}, {{9, 4}, true}}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {{{9, 9}, true}, {{10, 10}, false}}},
    };
    // The squares overlap in 5..10 on both axes. RGN_DIFF therefore leaves an L whose box is still
    // that of a: (9,4) lies above the overlap and survives, while (6,6) is cut out.
    const HRGN a = CreateRectRgn(0, 0, 10, 10);
    const HRGN b = CreateRectRgn(5, 5, 15, 15);
    const HRGN out = CreateRectRgn(0, 0, 0, 0);
    for (const CombineCase& c : cases) {
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(out, &box), c.kind);
        EXPECT_EQ(box, c.box) << c.mode;
        for (const auto& [p, in] : c.points)
            EXPECT_EQ(PtInRegion(out, p.x, p.y), in ? kTrue : kFalse)
                << c.mode << " at " << p.x << "," << p.y;
    }
    // No overlap is a valid, empty result and gives NULLREGION; mode 0 is not a combine mode and
    // gives ERROR.
    const HRGN far = CreateRectRgn(20, 20, 30, 30);
    EXPECT_EQ(CombineRgn(out, a, far, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(out, a, b, 0), ERROR);
    // The destination may be one of the operands.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    // This point came from b alone, so a must now hold the union.
    EXPECT_TRUE(PtInRegion(a, 14, 14));
    for (HRGN r : {a, b, out, far}) DeleteObject(r);
}

TEST(GdiRegions, ShapedRegionsHoldThePixelsTheirFiguresFill) {
    const HRGN ellipse = CreateEllipticRgn(0, 0, 6, 6);
    EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
    EXPECT_TRUE(PtInRegion(ellipse, 1, 0));
    EXPECT_TRUE(PtInRegion(ellipse, 0, 1));
    // Right and bottom edges are exclusive, so x = 6 is already outside.
    EXPECT_FALSE(PtInRegion(ellipse, 6, 3));
    RECT box;
    EXPECT_EQ(GetRgnBox(ellipse, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 6, 6}));
    EXPECT_EQ(OffsetRgn(ellipse, 10, 20), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(ellipse, 11, 20));

    // The slanted side runs along x + y = 8: (6,0) is within it, and (5,5), with a sum of 10, is
    // beyond it.
    const POINT triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    const HRGN polygon = CreatePolygonRgn(triangle, ALTERNATE);
    EXPECT_TRUE(PtInRegion(polygon, 1, 1));
    EXPECT_TRUE(PtInRegion(polygon, 6, 0));
    EXPECT_FALSE(PtInRegion(polygon, 5, 5));

    const HRGN round = CreateRoundRectRgn(0, 0, 8, 6, 4, 4);
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_TRUE(PtInRegion(round, 1, 0));
    EXPECT_TRUE(PtInRegion(round, 0, 1));
    const HRGN same = CreateRoundRectRgn(0, 0, 8, 6, 4, 4);
    // Two separate handles compare equal because their pixels match.
    EXPECT_TRUE(EqualRgn(round, same));
    // Left of the origin it holds the same pixels, moved.
    const HRGN left = CreateRoundRectRgn(-20, 0, -12, 6, 4, 4);
    EXPECT_EQ(OffsetRgn(left, 20, 0), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(round, left));
    EXPECT_FALSE(EqualRgn(round, polygon));
    for (HRGN r : {ellipse, polygon, round, same, left}) DeleteObject(r);
}

TEST(GdiClipping, DrawingStaysInsideEachKindOfClipRegion) {
    Canvas canvas(6, 6);
    RECT box;
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 6, 6}));

    const HRGN ellipse = CreateEllipticRgn(0, 0, 6, 6);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), ellipse), COMPLEXREGION);
    DeleteObject(ellipse);  // the context keeps a copy
    PatBlt(canvas.dc(), 0, 0, 6, 6, BLACKNESS);
    EXPECT_EQ(Unclipped(canvas.dc(), {0, 0, 6, 6}),
              (Rows{".####.", "######", "######", "######", "######", ".####."}));
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);

    SelectClipRgn(canvas.dc(), HRGN{});
    PatBlt(canvas.dc(), 0, 0, 6, 6, WHITENESS);
    // The clip becomes a 4 by 3 block, then loses the two pixels at (2,2) and (3,2). The hole
    // makes it complex but leaves its box unchanged.
    EXPECT_EQ(IntersectClipRect(canvas.dc(), 1, 1, 5, 4), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(canvas.dc(), 2, 2, 4, 3), COMPLEXREGION);
    PatBlt(canvas.dc(), 0, 0, 6, 6, BLACKNESS);
    EXPECT_EQ(Unclipped(canvas.dc(), {0, 0, 6, 6}),
              (Rows{"......", ".####.", ".#..#.", ".####.", "......", "......"}));
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{1, 1, 5, 4}));
    EXPECT_FALSE(PtVisible(canvas.dc(), 2, 2));
    EXPECT_TRUE(PtVisible(canvas.dc(), 1, 2));

    const HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.dc(), copy), 1);
    EXPECT_TRUE(PtInRegion(copy, 1, 2));
    EXPECT_FALSE(PtInRegion(copy, 2, 2));
    // The rectangle misses the clip, leaving it empty. An empty clip is still a clip, so
    // GetClipRgn returns 1; it returns 0 only once the null region has removed the clip.
    EXPECT_EQ(IntersectClipRect(canvas.dc(), 10, 10, 12, 12), NULLREGION);
    EXPECT_EQ(GetClipRgn(canvas.dc(), copy), 1);
    EXPECT_EQ(GetRgnBox(copy, nullptr), NULLREGION);
    SaveDC(canvas.dc());
    SelectClipRgn(canvas.dc(), HRGN{});
    EXPECT_EQ(GetClipRgn(canvas.dc(), copy), 0);
    RestoreDC(canvas.dc(), -1);
    DeleteObject(copy);
    // RestoreDC brought the empty clip back, so even reading a pixel fails.
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), NULLREGION);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), CLR_INVALID);
}

TEST(GdiSurface, ContextsOverARasterDrawFromTheirOriginWithinTheVisibleRegion) {
    Raster raster(20, 10, kWhitePixel);
    // The visible region is in raster coordinates. With the origin at (5,3), 5..12 by 3..8 becomes
    // 0..7 by 0..5 in device coordinates, as the clip box below shows.
    const HRGN visible = CreateRectRgn(5, 3, 12, 8);
    const HDC dc = CreateSurfaceDC(raster, {5, 3}, visible);
    DeleteObject(visible);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDCOrg(dc), (POINT{5, 3}));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 7, 5}));
    // The rectangle overshoots on all sides, so only the visible region can stop the fill.
    FillRect(dc, {-100, -100, 100, 100}, HBRUSH{GetStockObject(BLACK_BRUSH).value});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 12 && y >= 3 && y < 8;
            EXPECT_EQ(raster.At(x, y), inside ? kBlackPixel : kWhitePixel) << x << "," << y;
        }
    // Clip regions are device coordinates and meet the visible region.
    const HRGN clip = CreateRectRgn(5, 0, 10, 2);
    EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{5, 0, 7, 2}));
    DeleteObject(clip);
    // The window system cuts the visible region down, as for a paint of one part.
    const HRGN part = CreateRectRgn(5, 3, 6, 4);
    EXPECT_TRUE(SetSurfaceVisibleRegion(dc, part));
    // The old clip starts at device column 5 and would miss the one pixel still visible at (0,0),
    // so it has to go first.
    SelectClipRgn(dc, HRGN{});
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 1, 1}));
    DeleteObject(part);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(raster.At(5, 3), PixelFromColor(RGB(255, 0, 0)));
    EXPECT_TRUE(DeleteDC(dc));
}

// A frame paints the pixels of the region whose neighbours up to width across or height up
// and down are not all in it; checked against that rule on an L-shaped region with a hole.
TEST(GdiRegions, FrameRgnPaintsWhatTheRegionLosesWhenShrunk) {
    const RECT parts[] = {{2, 2, 30, 12}, {2, 12, 12, 30}};
    const RECT hole = {18, 5, 21, 8};
    // Works from the rectangles alone, so the expected frame doesn't depend on the region code
    // under test.
    auto inside = [&](int x, int y) {
        bool in = false;
        for (const RECT& r : parts)
            in = in || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        return in && !(x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom);
    };
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 3}, {3, 5}, {6, 2}}) {
        Canvas canvas(32, 32);
        // Starts empty so that each part can be merged in with RGN_OR; the hole is cut last, once
        // the arm around it exists.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : parts) {
            HRGN part = CreateRectRgnIndirect(r);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        HRGN cut = CreateRectRgnIndirect(hole);
        CombineRgn(region, region, cut, RGN_DIFF);
        DeleteObject(cut);
        HBRUSH black = HBRUSH{GetStockObject(BLACK_BRUSH).value};
        ASSERT_TRUE(FrameRgn(canvas.dc(), region, black, w, h));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Neighbours are tried along the row and the column, never diagonally. At 1 by 1,
                // (11,11) in the inner corner of the L stays unpainted: its four direct neighbours
                // are inside, though (12,12) is not. At width 6 the lower leg, 10 pixels wide, is
                // painted right through.
                bool kept = inside(x, y);
                for (int d = -w; d <= w && kept; ++d) kept = inside(x + d, y);
                for (int d = -h; d <= h && kept; ++d) kept = inside(x, y + d);
                const bool framed = inside(x, y) && !kept;
                EXPECT_EQ(GetPixel(canvas.dc(), x, y) == RGB(0, 0, 0), framed)
                    << "w " << w << " h " << h << " at " << x << "," << y;
            }
        DeleteObject(region);
    }
}

}  // namespace
}  // namespace merok::gdi
