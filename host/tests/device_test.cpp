/*
 * Checks the DEVICE and BITMAP calls by what they leave behind: pixels on a small canvas read back
 * as rows of letters, the logged calls of a recording context, and the state that GDI itself
 * reports. DeviceTest binds a device to a canvas before each test, and its teardown unbinds it and
 * compares object counts, so a leak fails the test that caused it. DeviceTextFlags binds to a
 * recording context instead, where the DrawText format can be read from the log. The tests that
 * use neither fixture take their own count of live objects at the start and compare it at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/tests/container_fixture.h"
#include "merok/bytes.h"
#include "platform/gdi/tests/canvas.h"
#include "qrlhost/device.h"
#include "qrlhost/fonts.h"

namespace {

using namespace merok::gdi;
using merok::gdi::testing::Canvas;
using merok::gdi::testing::LiveObjects;
using merok::gdi::testing::Picture;
using Rows = std::vector<std::string>;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The counters belong to no single device and keep running from test to test, so a snapshot means
// something only when subtracted from a later one.
struct Counts {
    std::uint16_t pens_made, pens_gone, brushes_made, brushes_gone;
    static Counts Now() {
        return {DEVICEGETCREATEDPENS(), DEVICEGETDESTROYEDPENS(), DEVICEGETCREATEDBRUSHES(),
                DEVICEGETDESTROYEDBRUSHES()};
    }
};

// A device bound to a white canvas; on the way out it unbinds and checks that every object
// the device made is gone and the counters balance.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        // Counted before the canvas exists, so the canvas must be gone again before TearDown
        // compares.
        before_ = LiveObjects();
        counts_ = Counts::Now();
        canvas_ = std::make_unique<Canvas>(24, 16);
        DEVICESETCONTEXT(&device_, nullptr, canvas_->dc());
    }
    void TearDown() override {
        // Binding returns the context bound before, so this also demands that each test leaves the
        // device bound to canvas_. A test that unbinds has to bind again before it ends.
        EXPECT_EQ(DEVICESETCONTEXT(&device_, nullptr, HDC{}), canvas_->dc());
        // The canvas holds GDI objects of its own, which would show up as leaks in the LiveObjects
        // comparison below.
        canvas_.reset();
        const Counts now = Counts::Now();
        // What is made must equal what is destroyed over the whole test, including the pen still
        // in use at the end, which the unbinding above has to release.
        EXPECT_EQ(now.pens_made - counts_.pens_made, now.pens_gone - counts_.pens_gone);
        EXPECT_EQ(now.brushes_made - counts_.brushes_made, now.brushes_gone - counts_.brushes_gone);
        EXPECT_EQ(LiveObjects(), before_);
    }
    HDC dc() const { return canvas_->dc(); }
    // Reads the top-left w by h pixels, one string a row. The legend adds 'r', 'b' and 'g' to the
    // '.' that stands for white and the '#' for black.
    Rows Pic(int w, int h) const { return Picture(dc(), {0, 0, w, h}, legend_); }

    Device device_;
    std::unique_ptr<Canvas> canvas_;
    std::map<COLORREF, char> legend_{{kRed, 'r'}, {kBlue, 'b'}, {kGrey, 'g'}};

private:
    std::array<std::size_t, 7> before_;
    Counts counts_;
};

TEST_F(DeviceTest, BindingResetsTheStateAndUnbindingPutsTheContextsObjectsBack) {
    // These values stand for "not set yet", so the first real setting after binding differs from
    // them and reaches GDI.
    EXPECT_EQ(device_.mix_code, 255);
    EXPECT_EQ(device_.pen_style, 255);
    EXPECT_EQ(device_.pen_width, -1);
    EXPECT_EQ(device_.current_font_id, 0xFFFFFFFFu);
    const HGDIOBJ own_pen = GetCurrentObject(dc(), OBJ_PEN);
    const HGDIOBJ own_brush = GetCurrentObject(dc(), OBJ_BRUSH);
    const Counts start = Counts::Now();
    DEVICESETPEN(&device_, kPenSolid, 1, kRed);
    DEVICESETPEN(&device_, kPenSolid, 1, kRed);  // already in effect: no GDI work
    DEVICESETPEN(&device_, kPenDash, 1, kRed);
    DEVICESETBACKCOLOR(&device_, kBlue);
    DEVICESETBACKCOLOR(&device_, kBlue);
    // Three calls make two pens: the repeated solid one is skipped, and the dashed one replaces
    // the first, which is destroyed. The dashed pen is still in use, hence only one gone.
    EXPECT_EQ(Counts::Now().pens_made - start.pens_made, 2);
    EXPECT_EQ(Counts::Now().pens_gone - start.pens_gone, 1);
    EXPECT_EQ(Counts::Now().brushes_made - start.brushes_made, 1);
    // The device remembers the pen it found in the context, which is what unbinding selects again
    // below.
    EXPECT_EQ(device_.initial_pen, HPEN{own_pen.value});
    // The setter answers the previous code: first the 255 left by binding, then the code just set.
    EXPECT_EQ(DEVICESETMIXMODE(&device_, kMixXor), 255);
    EXPECT_EQ(DEVICESETMIXMODE(&device_, kMixXor), kMixXor);
    EXPECT_EQ(GetROP2(dc()), R2_XORPEN);
    DEVICESETCONTEXT(&device_, nullptr, HDC{});
    EXPECT_EQ(GetCurrentObject(dc(), OBJ_PEN), own_pen);
    EXPECT_EQ(GetCurrentObject(dc(), OBJ_BRUSH), own_brush);
    // A second unbinding finds nothing bound and answers a null context.
    EXPECT_EQ(DEVICESETCONTEXT(&device_, nullptr, HDC{}), HDC{});
    // Bound again because TearDown expects to get the canvas's context back.
    DEVICESETCONTEXT(&device_, nullptr, dc());
}

TEST_F(DeviceTest, PensOfWidthZeroAreNullAndBackModeForcesANewBrush) {
    DEVICESETPEN(&device_, kPenSolid, 0, kRed);
    LOGPEN lp;
    GetObject(device_.pen, &lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_NULL));
    DEVICESETPEN(&device_, kPenInsideFrame, 2, kRed);
    GetObject(device_.pen, &lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_INSIDEFRAME));

    DEVICESETBACKCOLOR(&device_, kRed);
    const HBRUSH solid = device_.brush;
    // Changing the mode also replaces the remembered back colour with a marker. Without it,
    // setting kRed again would look already in effect and the hollow brush would stay.
    DEVICESETBACKMODE(&device_, kBackTransparent);
    EXPECT_EQ(GetBkMode(dc()), TRANSPARENT);
    EXPECT_EQ(device_.back_color, kBackColorAfterMode);
    LOGBRUSH lb;
    GetObject(device_.brush, &lb);
    EXPECT_EQ(lb.lbStyle, BS_HOLLOW);
    // The same red as before, yet the marker differs from it, so a solid brush is made anew.
    EXPECT_EQ(DEVICESETBACKCOLOR(&device_, kRed), kBackColorAfterMode);
    EXPECT_NE(device_.brush, solid);
    GetObject(device_.brush, &lb);
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
}

TEST_F(DeviceTest, BackPatternsAreTheHatchesAndTheFourBuiltInPatterns) {
    DEVICESETBACKCOLOR(&device_, kBlue);
    const HBRUSH before = device_.brush;
    // 100 is no pattern code, so the brush must remain the very same object.
    DEVICESETBACKPATTERN(&device_, 100);
    EXPECT_EQ(device_.brush, before);
    // One byte a row, with the high bit at the left: 0x55 is 01010101 and gives "#b#b#b#b", 0x7F
    // gives "#bbbbbbb".
    const std::uint8_t rows[4][8] = {{0x55, 0xFF, 0xAA, 0xFF, 0x55, 0xFF, 0xAA, 0xFF},
                                     {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},
                                     {0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00, 0xAA},
                                     {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF}};
    const DeviceShape cell{0, 0, 8, 8};
    for (int p = 0; p < 4; ++p) {
        DEVICESETBACKPATTERN(&device_, static_cast<std::uint8_t>(kPattern252 + p));
        DEVICERENDERSHAPE(&device_, &cell);
        Rows expected;
        for (int y = 0; y < 8; ++y) {
            std::string row;
            // Set bits take the background colour (the back colour set), clear ones the text
            // colour.
            for (int x = 0; x < 8; ++x) row += (rows[p][y] & (0x80 >> x)) ? 'b' : '#';
            expected.push_back(row);
        }
        EXPECT_EQ(Pic(8, 8), expected) << 252 + p;
    }
    // Hatches take the text colour: code 6 is vertical.
    SetTextColor(dc(), kRed);
    DEVICESETBACKPATTERN(&device_, 6);
    DEVICERENDERSHAPE(&device_, &cell);
    EXPECT_EQ(Pic(8, 1), Rows{"bbbbbbbr"});
}

TEST_F(DeviceTest, RaisedAndSunkenBoxesDrawTheirFrameLines) {
    DEVICESETBACKCOLOR(&device_, kBlue);
    DEVICESETPEN(&device_, kPenRaised, 1, 0);
    const DeviceShape box{0, 0, 6, 5};
    DEVICERENDERBOX(&device_, &box);
    // The white top and left lines read as '.', like the bare canvas, so the frame shows by its
    // blue inside and grey right and bottom lines. The right and bottom coordinates are exclusive:
    // a box to (6, 5) ends at pixel (5, 4).
    EXPECT_EQ(Pic(7, 6), (Rows{".......",  //
                               ".bbbbg.",  //
                               ".bbbbg.",  //
                               ".bbbbg.",  //
                               ".ggggg.",  //
                               "......."}));
    EXPECT_EQ(GetPixel(dc(), 0, 0), RGB(255, 255, 255));  // the top-left line is white
    // Three lines: the outermost is black; the pen ends as a solid one-unit pen.
    DEVICESETPEN(&device_, kPenSunken, 3, 0);
    const DeviceShape big{0, 0, 10, 10};
    DEVICERENDERBOX(&device_, &big);
    // Mostly pairs along the diagonal, from the outside in: black at (0, 0) and (9, 9), then grey
    // at the top left against white at the bottom right for the two inner lines, and the blue fill
    // at (5, 5).
    const std::pair<POINT, char> pixels[] = {{{0, 0}, '#'}, {{9, 9}, '#'}, {{1, 1}, 'g'},
                                             {{2, 2}, 'g'}, {{8, 8}, '.'}, {{7, 7}, '.'},
                                             {{5, 5}, 'b'}, {{9, 0}, '.'}};
    for (const auto& [p, c] : pixels)
        EXPECT_EQ(Picture(dc(), {p.x, p.y, p.x + 1, p.y + 1}, legend_)[0][0], c)
            << p.x << "," << p.y;
    // Drawing the frame changes the device's pen, so a caller that wants another framed box has to
    // set the frame pen again.
    EXPECT_EQ(device_.pen_style, kPenSolid);
    EXPECT_EQ(device_.pen_width, 1);
}

TEST_F(DeviceTest, EtchedBoxesAreTwoOffsetRectangles) {
    DEVICESETBACKCOLOR(&device_, kBlue);
    DEVICESETPEN(&device_, kPenEtched, 1, 0);
    const DeviceShape box{0, 0, 6, 5};
    DEVICERENDERBOX(&device_, &box);
    // The white rectangle covers columns 0 to 4 and rows 0 to 3, the grey one lies one pixel
    // further right and down. Only the right and bottom lines of the grey one remain visible; the
    // blue fill and the white lines cover the rest.
    EXPECT_EQ(Pic(7, 6), (Rows{".......",  //
                               ".bbb.g.",  //
                               ".bbb.g.",  //
                               ".....g.",  //
                               ".ggggg.",  //
                               "......."}));
}

TEST_F(DeviceTest, ArrowHeadsPointAtTheTipAndNeedALength) {
    DEVICESETBACKCOLOR(&device_, kRed);
    DEVICESETPEN(&device_, kPenSolid, 1, kRed);
    const DevicePoint from{0, 8}, tip{20, 8};
    // With both ends equal the arrow has no direction, so nothing is drawn.
    DEVICERENDERARROW(&device_, 8, 10, &tip, &tip);
    EXPECT_EQ(Pic(24, 16), Rows(16, std::string(24, '.')));
    // Width 8 and length 10: the base lies 10 back from the tip, at x = 10, and reaches 4 to each
    // side of y = 8, giving corners at y = 4 and y = 12.
    DEVICERENDERARROW(&device_, 8, 10, &from, &tip);
    EXPECT_EQ(GetPixel(dc(), 19, 8), kRed);
    EXPECT_EQ(GetPixel(dc(), 10, 4), kRed);   // a base corner
    EXPECT_EQ(GetPixel(dc(), 10, 12), kRed);  // the other
    // Just behind the base: only the head is drawn, no shaft.
    EXPECT_EQ(GetPixel(dc(), 9, 8), RGB(255, 255, 255));
    // Two units from the tip the head is only 4 * 2 / 10 = 0.8 to each side, so y = 5 lies well
    // outside it.
    EXPECT_EQ(GetPixel(dc(), 18, 5), RGB(255, 255, 255));
}

TEST_F(DeviceTest, TransparentPatternsPaintTheColourOnlyOnTheirLines) {
    FillRect(dc(), {0, 0, 24, 16}, HBRUSH{GetStockObject(GRAY_BRUSH).value});
    const DeviceShape area{2, 2, 10, 4};
    DEVICERENDERTRANSPATTERN(&device_, kRed, kPattern253, &area);
    // The clear bits of the pattern take the colour and the set bits leave the grey beneath. Row 2
    // uses 0x55, which is clear at x = 2, 4, 6 and 8; row 3 uses 0xAA, clear at the odd columns.
    EXPECT_EQ(Pic(11, 4), (Rows{"ggggggggggg",  //
                                "ggggggggggg",  //
                                "ggrgrgrgrgg",  //
                                "gggrgrgrgrg"}));
}

TEST_F(DeviceTest, BordersLinesAndPixelsNeedABoundContext) {
    DEVICESETPEN(&device_, kPenSolid, 1, 0);
    const DeviceShape box{1, 1, 4, 3};
    DEVICERENDERBORDER(&device_, &box);
    // Unlike a box, a border includes its right and bottom coordinates: (1, 1) to (4, 3) covers
    // four columns and three rows.
    EXPECT_EQ(Pic(6, 5), (Rows{"......", ".####.", ".#..#.", ".####.", "......"}));
    EXPECT_EQ(DEVICESETPIXEL(&device_, 5, 0, kRed), kRed);
    // Without a context the calls return quietly, and the line call answers 0.
    Device unbound;
    DEVICERENDERLINE(&unbound, 0, 0, 5, 5);
    DEVICERENDERBORDER(&unbound, &box);
    EXPECT_EQ(DEVICELINETO(&unbound, 1, 1), 0);
}

// The DrawText flags each text call gives, read from a recording context.
class DeviceTextFlags : public ::testing::Test {
protected:
    void SetUp() override {
        recorder_ = CreateRecordingDC(40, 20);
        DEVICESETCONTEXT(&device_, nullptr, recorder_);
    }
    void TearDown() override {
        // Unbinding comes first, while the context still exists to take its own objects back.
        DEVICESETCONTEXT(&device_, nullptr, HDC{});
        DeleteDC(recorder_);
    }
    // The format of the last DrawText call, or -1.
    long LastFormat() {
        const auto calls = RecordedCalls(recorder_);
        // Searches from the end for the latest call. The format is the hexadecimal number after
        // the last comma, as in ",0x451)", and stol stops at the closing bracket.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind("DrawText(", 0) == 0)
                return std::stol(it->substr(it->rfind(",") + 1), nullptr, 16);
        return -1;
    }
    Device device_;
    HDC recorder_;
    const DeviceShape shape_{0, 0, 40, 20};
};

TEST_F(DeviceTextFlags, JustificationCodesGiveTheirSingleLineFlags) {
    // Within each group of four the placement is middle, bottom, top and then an unused code that
    // gives 0; the groups are centred, left and right. Code 9 is thus right (2) + bottom (8) +
    // single line (0x20) = 0x2A.
    const long expected[12] = {0x25, 0x29, 0x21, 0, 0x24, 0x28, 0x20, 0, 0x26, 0x2A, 0x22, 0};
    for (std::uint16_t code = 0; code < 12; ++code) {
        DEVICERENDERTEXT(&device_, "x", &shape_, code);
        EXPECT_EQ(LastFormat(), expected[code]) << code;
    }
    // The same 0x24 as code 4, with DT_NOCLIP (0x100) added.
    DEVICERENDERTEXTNOCLIP(&device_, "x", &shape_, 4);
    EXPECT_EQ(LastFormat(), 0x124);
    // The last two arguments 0, 1 add DT_NOCLIP (0x100) and DT_NOPREFIX (0x800) to 0x24; 1, 0 add
    // neither.
    DEVICERENDERTEXT2(&device_, "x", &shape_, 4, 0, 1);
    EXPECT_EQ(LastFormat(), 0x924);
    DEVICERENDERTEXT2(&device_, "x", &shape_, 4, 1, 0);
    EXPECT_EQ(LastFormat(), 0x24);
    // Extra flags are joined to those of the code: 0x28 for code 5 with DT_EXPANDTABS (0x40) is
    // 0x68.
    DEVICERENDERTEXT3(&device_, "x", &shape_, 5, DT_EXPANDTABS);
    EXPECT_EQ(LastFormat(), 0x68);
    EXPECT_EQ(DEVICECONVERTJUST(0), 4);
    // Turns a second numbering, left, right, centre for the middle, top and bottom in turn, into
    // the codes above. For example 4 becomes 10, right and top, which draws with 0x22.
    const std::uint8_t just[9] = {4, 8, 0, 6, 10, 2, 5, 9, 1};
    for (std::uint8_t i = 0; i < 9; ++i) EXPECT_EQ(DEVICECONVERTJUST(i), just[i]);
}

TEST_F(DeviceTextFlags, WordWrappedTextIsCutAt4095BytesAndPlacedByHand) {
    // A space at every eighth place gives the word break somewhere to act, and the copy shows that
    // cutting the text leaves the caller's buffer alone.
    std::string text(5000, 'a');
    for (std::size_t i = 7; i < text.size(); i += 8) text[i] = ' ';
    const std::string copy = text;
    DEVICERENDERMULTITEXT(&device_, text.c_str(), &shape_, 6, 0, 1);
    EXPECT_EQ(text, copy);
    const auto calls = RecordedCalls(recorder_);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(LastFormat(), 0x150);  // word break, tabs, no clip; top placement draws at once
    const std::string& call = calls.back();
    // Counts the characters between the opening quote and the quote before the rectangle, which is
    // the length actually passed to DrawText.
    EXPECT_EQ(call.find("\",{") - call.find('"') - 1, 4095u);
    // Centred vertically with clipping: measured first, the clip pushed, set and popped.
    ClearRecordedCalls(recorder_);
    DEVICERENDERMULTITEXT(&device_, "one two", &shape_, 0, 1, 1);
    const auto centred = RecordedCalls(recorder_);
    ASSERT_EQ(centred.size(), 4u);
    EXPECT_NE(centred[0].find(",0x451)"), std::string::npos);  // DT_CALCRECT
    EXPECT_EQ(centred[1].rfind("SelectClipRgn(", 0), 0u);
    // The drawing itself carries DT_NOCLIP (0x100), because the clip region selected just before
    // does the clipping.
    EXPECT_NE(centred[2].find(",0x151)"), std::string::npos);
    EXPECT_EQ(centred[3], "SelectClipRgn(#0)");
}

TEST_F(DeviceTextFlags, GrayTextUsesTheGrayColourOrGrayString) {
    DEVICERENDERGRAYTEXT(&device_, "x", &shape_, 4, 1, 1);
    auto calls = RecordedCalls(recorder_);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "SetTextColor(0x808080)");
    EXPECT_EQ(LastFormat(), 0x24);  // the single-line flags alone on this path
    // With a system colour of 0 there is no grey to draw in, and the call has to fall back on
    // GrayString.
    merok::host::SetDeviceSysColorProc([](int) { return std::uint32_t{0}; });
    ClearRecordedCalls(recorder_);
    DEVICERENDERGRAYTEXT(&device_, "Gray", &shape_, 4, 1, 1);
    // Reset before the assertions, since a failing ASSERT leaves the function and later tests
    // would keep the substitute.
    merok::host::SetDeviceSysColorProc(nullptr);
    calls = RecordedCalls(recorder_);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "GrayString(0,0,40,20)");
}

TEST(DeviceMetrics, UnboundDevicesMeasureTheDisplaysDefaultFontAndStayUnbound) {
    const auto before = LiveObjects();
    Device device;
    // Measuring without a context has to forget this font id, as the last checks show: it ends as
    // 0xFFFFFFFF.
    device.current_font_id = 1234;
    const HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // The expected numbers come straight from a display context with its default font.
    TEXTMETRIC tm;
    GetTextMetrics(ic, &tm);
    DeleteDC(ic);
    EXPECT_EQ(DEVICEGETTEXTMAXHEIGHT(&device), tm.tmHeight);
    EXPECT_EQ(DEVICEGETTEXTOVERALLHEIGHT(&device), tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(DEVICEGETTEXTASCENT(&device), tm.tmAscent);
    EXPECT_EQ(DEVICEGETTEXTDESCENT(&device), tm.tmDescent);
    EXPECT_EQ(DEVICEGETTEXTAVECHARWIDTH(&device), tm.tmAveCharWidth);
    EXPECT_EQ(DEVICEGETTEXTMAXCHARWIDTH(&device), tm.tmMaxCharWidth);
    std::int16_t w = 0, h = 0;
    DEVICECALCTEXTSHAPE(&device, "Width", &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_FALSE(device.dc);
    EXPECT_EQ(device.current_font_id, 0xFFFFFFFFu);
    EXPECT_EQ(LiveObjects(), before);
}

TEST_F(DeviceTest, TheClipStackKeepsTheWholeRegion) {
    RECT box;
    // An elliptic clip comes back as an ellipse, not as its box.
    const DeviceShape oval{0, 0, 12, 12};
    DEVICESETCLIPELLIPSE(&device_, &oval);
    DEVICEPUSHCLIP(&device_);
    const DeviceShape rect{0, 0, 4, 4};
    DEVICESETCLIP(&device_, &rect);
    // A null shape is allowed when only the kind of region is wanted.
    EXPECT_EQ(DEVICEGETCLIP(&device_, nullptr), SIMPLEREGION);
    DEVICEPOPCLIP(&device_);
    EXPECT_EQ(GetClipBox(dc(), &box), COMPLEXREGION);
    EXPECT_FALSE(PtVisible(dc(), 0, 0));
    EXPECT_TRUE(PtVisible(dc(), 6, 6));
    // An empty clip comes back empty; no clip region comes back as none.
    const DeviceShape none{30, 30, 31, 31};
    DEVICESETCLIP(&device_, &none);
    // A null shape removes the clip region, so the next push saves "no region" as distinct from
    // the empty region pushed after it.
    DEVICESETCLIP(&device_, nullptr);
    DEVICEPUSHCLIP(&device_);
    IntersectClipRect(dc(), 50, 50, 50, 50);
    DEVICEPUSHCLIP(&device_);
    DEVICESETCLIP(&device_, &rect);
    DEVICEPOPCLIP(&device_);
    EXPECT_EQ(GetClipBox(dc(), &box), NULLREGION);
    DEVICEPOPCLIP(&device_);
    EXPECT_EQ(GetClipBox(dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 24, 16}));
    // Popping an empty stack removes the clip region.
    DEVICESETCLIP(&device_, &rect);
    DEVICEPOPCLIP(&device_);
    DeviceShape got;
    EXPECT_EQ(DEVICEGETCLIP(&device_, &got), SIMPLEREGION);
    EXPECT_EQ(got.right, 24);
    // Entries left on the stack go with the unbinding (the fixture checks the regions).
    DEVICEPUSHCLIP(&device_);
    DEVICEPUSHCLIP(&device_);
}

TEST_F(DeviceTest, RoundedClipsTakeTheirCornerCodes) {
    const DeviceShape area{0, 0, 24, 16};
    DEVICESETCLIPROUNDRECT(&device_, &area, 2);
    // The corner at (1, 1) is cut off while the middle of the top edge stays visible, so the clip
    // is rounded and not a plain rectangle.
    EXPECT_FALSE(PtVisible(dc(), 1, 1));
    EXPECT_TRUE(PtVisible(dc(), 12, 1));
    DEVICESETCLIP(&device_, nullptr);
    DEVICESETCLIPROUNDRECT(&device_, &area, 4);  // not a corner code: nothing changes
    EXPECT_TRUE(PtVisible(dc(), 0, 0));
    DEVICESETCLIPROUNDRECTXY(&device_, &area, 4, 4);
    // A corner of 4 by 4 is small: it hides (0, 0) but already shows (2, 0).
    EXPECT_FALSE(PtVisible(dc(), 0, 0));
    EXPECT_TRUE(PtVisible(dc(), 2, 0));
}

TEST(DeviceControlColours, TheBrushIsKeptWhileItsColourHolds) {
    const auto before = LiveObjects();
    const Counts start = Counts::Now();
    auto owned = std::make_unique<Canvas>(2, 2);
    Canvas& canvas = *owned;
    HBRUSH brush;
    std::uint32_t color = 0;
    DEVICEWINDOW_WM_CTLCOLOR(&brush, merok::user::HWND{}, canvas.dc(), &color, kRed, kBlue, 0);
    const HBRUSH first = brush;
    EXPECT_EQ(color, kBlue);
    EXPECT_EQ(GetTextColor(canvas.dc()), kRed);
    EXPECT_EQ(GetBkColor(canvas.dc()), kBlue);
    // Same colours and mode, so the brush already held is handed back instead of a new one.
    DEVICEWINDOW_WM_CTLCOLOR(&brush, merok::user::HWND{}, canvas.dc(), &color, kRed, kBlue, 0);
    EXPECT_EQ(brush, first);
    DEVICEWINDOW_WM_CTLCOLOR(&brush, merok::user::HWND{}, canvas.dc(), &color, kRed, kBlue, 1);
    // Transparent mode stores a value that is no colour, so a later opaque call cannot mistake the
    // hollow brush for a matching one.
    EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_EQ(GetBkMode(canvas.dc()), TRANSPARENT);
    LOGBRUSH lb;
    GetObject(brush, &lb);
    EXPECT_EQ(lb.lbStyle, BS_HOLLOW);
    EXPECT_EQ(DEVICEGETCREATEDBRUSHES() - start.brushes_made, 2);
    EXPECT_EQ(DEVICEGETDESTROYEDBRUSHES() - start.brushes_gone, 1);
    // The caller owns the brush left in its variable; the first one was destroyed when the hollow
    // one replaced it.
    DeleteObject(brush);
    owned.reset();
    EXPECT_EQ(LiveObjects(), before);
}

TEST(DeviceColours, TheColourIndexTable) {
    const COLORREF table[16] = {
        RGB(0, 0, 0),     RGB(0, 0, 255),   RGB(128, 128, 0),   RGB(0, 128, 128),
        RGB(0, 0, 128),   RGB(0, 128, 128), RGB(128, 128, 128), RGB(0, 128, 0),
        RGB(128, 0, 128), RGB(128, 0, 0),   RGB(0, 255, 0),     RGB(192, 192, 192),
        RGB(255, 0, 255), RGB(255, 0, 0),   RGB(255, 255, 255), RGB(255, 255, 0)};
    // The index is converted to int for the message, as a std::uint8_t would print as a character.
    for (std::uint8_t i = 0; i < 16; ++i) EXPECT_EQ(DEVICECVTCOLOR(i), table[i]) << int(i);
}

TEST_F(DeviceTest, BitmapsRenderStretchedOrAsAnEmptyBox) {
    HBITMAP none;
    BitmapInfo info;
    EXPECT_EQ(BITMAPGETINFO(&none, &info), -1);
    EXPECT_EQ(BITMAPGETINFO(nullptr, &info), -1);
    const DeviceShape dest{1, 1, 5, 4};
    DEVICESETBACKCOLOR(&device_, kBlue);
    BITMAPRENDER(&none, &device_, &dest, &dest, SRCCOPY);
    // The box with the context's pen, then the black border on the right and bottom edges.
    EXPECT_EQ(Pic(6, 5), (Rows{"......", ".#####", ".#bb##", ".#####", ".#####"}));

    Canvas source(2, 1);
    SetPixel(source.dc(), 0, 0, kRed);
    HBITMAP bitmap = CreateCompatibleBitmap(HDC{}, 2, 1);
    const HDC memory = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY);
    // A bitmap can be selected into only one context at a time, so it is taken out before
    // BITMAPRENDER uses it.
    SelectObject(memory, old);
    DeleteDC(memory);
    ASSERT_EQ(BITMAPGETINFO(&bitmap, &info), 0);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.bits_per_pixel, 32);
    // The source rectangle's size only: its origin is always (0, 0).
    const DeviceShape wide{0, 6, 4, 7}, source_size{7, 7, 9, 8};
    BITMAPRENDER(&bitmap, &device_, &wide, &source_size, SRCCOPY);
    // Two source pixels stretched over four columns: each is doubled, and column 4 lies outside
    // the target.
    EXPECT_EQ(Picture(dc(), {0, 6, 5, 7}, legend_), Rows{"rr..."});
    BITMAPFREE(&bitmap);
    EXPECT_FALSE(bitmap);
}

class DeviceBitmapRead : public ContainerTest {};

TEST_F(DeviceBitmapRead, StoredBitmapsAreReadAndBitsPastTheLimitSkipped) {
    const auto before = LiveObjects();
    ContainerHandle c = CONTAINERNEW(file("bits.app").c_str(), kContainerWrite);
    ASSERT_NE(c, nullptr);
    ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectScreen, "S");
    merok::ByteWriter w;
    w.u32(0);                       // no bitmap
    w.u32(1).u16(2).u16(1).u16(1);  // 2 x 1, multiplier 1: 8 bytes
    // Pixels are stored blue, green, red and a spare byte, so these are a red one and then a blue
    // one.
    w.bytes(std::vector<std::uint8_t>{0, 0, 255, 0, 255, 0, 0, 0});
    w.u32(1).u16(250).u16(100).u16(100);  // 100 000 bytes stored, 60 000 read
    w.zeros(100000);
    w.u32(0xCAFE);  // what follows must be read in its place
    ContainerDataHandle d = CONTAINERDATANEW(o, 1, 0);
    const auto& bytes = w.data();
    // One write takes a 16-bit length, so the 100036 bytes go out in three pieces of 30000 and one
    // of 10036.
    for (std::size_t at = 0; at < bytes.size(); at += 30000)
        CONTAINERWRITE(d, bytes.data() + at,
                       static_cast<std::uint16_t>(std::min<std::size_t>(30000, bytes.size() - at)));
    CONTAINERDATACLOSE(d);
    d = CONTAINERDATAOPEN(o, 1, 0);
    HBITMAP bitmap;
    BITMAPREAD(&bitmap, d, 0);
    EXPECT_FALSE(bitmap);  // the mark 0: nothing more read
    BITMAPREAD(&bitmap, d, 0);
    ASSERT_TRUE(bitmap);
    const auto raster = BitmapRaster(bitmap);
    EXPECT_EQ(raster->At(0, 0), PixelFromColor(RGB(255, 0, 0)));
    EXPECT_EQ(raster->At(1, 0), PixelFromColor(RGB(0, 0, 255)));
    // Reads over a variable that still holds the small bitmap, which has to be released here: only
    // one BITMAPFREE follows, and the live count must match at the end.
    BITMAPREAD(&bitmap, d, 0);
    BitmapInfo info;
    ASSERT_EQ(BITMAPGETINFO(&bitmap, &info), 0);
    EXPECT_EQ(info.width, 250);
    std::uint8_t tail[4] = {};
    EXPECT_EQ(CONTAINERREAD(d, tail, 4), 4);
    // Finding the marker shows that the 40000 bytes past the limit were skipped and the next
    // reader starts at the right place.
    EXPECT_EQ(merok::ByteReader(tail, 4).u32(), 0xCAFEu);
    BITMAPFREE(&bitmap);
    CONTAINERDATACLOSE(d);
    CONTAINEROBJECTCLOSE(o);
    CONTAINERCLOSE(c, 1);
    EXPECT_EQ(LiveObjects(), before);
}

}  // namespace

namespace {

TEST_F(DeviceTest, GoldenFramesAndPatterns) {
    canvas_.reset();
    canvas_ = std::make_unique<Canvas>(120, 52);
    DEVICESETCONTEXT(&device_, nullptr, canvas_->dc());
    FillRect(dc(), {0, 0, 120, 52}, HBRUSH{GetStockObject(LTGRAY_BRUSH).value});
    const std::uint8_t codes[] = {kPenRaised, kPenSunken, kPenEtched, kPenEtched2};
    // Three rows of four boxes, each 26 by 10, at steps of 30 across and 12 down. The last one,
    // width 3 and code 3, runs from (92, 26) to (118, 36).
    for (int width = 1; width <= 3; ++width)
        for (int c = 0; c < 4; ++c) {
            DEVICESETBACKCOLOR(&device_, RGB(192, 192, 192));
            // Needed for every box, since drawing a frame can leave the device with a solid pen of
            // width 1.
            DEVICESETPEN(&device_, codes[c], static_cast<std::int16_t>(width), 0);
            const DeviceShape box{static_cast<std::int16_t>(2 + c * 30),
                                  static_cast<std::int16_t>(2 + (width - 1) * 12),
                                  static_cast<std::int16_t>(28 + c * 30),
                                  static_cast<std::int16_t>(12 + (width - 1) * 12)};
            DEVICERENDERBOX(&device_, &box);
        }
    // The four built-in patterns fill a last row below the boxes, in dark blue over the light grey
    // ground.
    for (int p = 0; p < 4; ++p) {
        const DeviceShape area{static_cast<std::int16_t>(2 + p * 30), 38,
                               static_cast<std::int16_t>(28 + p * 30), 50};
        DEVICERENDERTRANSPATTERN(&device_, RGB(0, 0, 128), static_cast<std::uint8_t>(252 + p),
                                 &area);
    }
    merok::gdi::testing::ExpectGolden(canvas_->bitmap(), "host/device_frames");
}

}  // namespace
