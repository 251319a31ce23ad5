// Rulers: graduation steps at every zoom, the record's setters and their refusals, and what the
// windows draw: ticks, the XOR position marker, the shaded band, scrolling and the label fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "host/ruler_scale.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/kernel/handles.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/fonts.h"
#include "qrlhost/ruler.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace {

namespace user = merok::user;
using merok::host::RulerStepFor;
using merok::host::RulerTicks;
using merok::kernel::RGB;
using user::HWND;

// The step grows until ticks stand far enough apart: at scale 0.5 a sixteenth is 3 pixels, so
// every second one is ticked, 6 pixels apart; at 0.25 it takes four of 1.5 pixels. Centimetres
// count in millimetres: at 0.1 one is about 0.38 pixels, and 20 of them about 7.6. Device units
// keep their step of 10 whatever the scale.
TEST(RulerScale, StepsByUnitAndZoom) {
    struct Case {
        std::int16_t unit;
        double scale;
        int step;
    } cases[] = {
        {kRulerInches, 1.0, 1},         // 6 pixels a sixteenth
        {kRulerInches, 0.5, 2},         // 3 pixels
        {kRulerInches, 0.25, 4},        // 1.5 pixels
        {kRulerInches, 8.0, 1},         // never below one sixteenth
        {kRulerInches, 1e-9, 1 << 10},  // bounded however small the scale
        {kRulerInches, 1e-300, 1 << 10}, {kRulerCentimetres, 1.0, 1}, {kRulerCentimetres, 0.1, 20},
        {kRulerCentimetres, 1000.0, 1},  // never below a millimetre
        {kRulerCentimetres, 1e-12, 80},  // never above 80 millimetres
        {kRulerDeviceUnits, 0.001, 10},
    };
    for (const auto& c : cases) {
        const auto s = RulerStepFor(c.unit, 96, c.scale);
        EXPECT_EQ(s.step, c.step) << c.unit << " at " << c.scale;
        // Tick counts are divided by the step, as in the next test, so it must never be zero.
        EXPECT_GT(s.step, 0);
    }
}

TEST(RulerScale, TickSpanNeverOutnumbersThePixels) {
    // A sixteenth of a nanometre per pixel: the span stays within the 300 visible pixels.
    const auto step = RulerStepFor(kRulerInches, 96, 1e-12);
    const auto span = RulerTicks(0, 0, 0, 299, step);
    // Ticks are counted as (last - first) / step + 1. The difference is taken in long long because
    // the ends can lie far apart at such a scale.
    EXPECT_LE((static_cast<long long>(span.last) - span.first) / step.step + 1, 300);
    // The same limit with the direction reversed, where ticks are counted from the other end.
    const auto back = RulerTicks(1, 0, 0, 299, step);
    EXPECT_LE((static_cast<long long>(back.last) - back.first) / step.step + 1, 300);
    // At scale 1 every sixteenth inch from the first past the start is ticked.
    const auto unit = RulerStepFor(kRulerInches, 96, 1.0);
    // With ticks 6 pixels apart from pixel 10, tick 1 stands at 16 and tick 32 at 10 + 192 = 202,
    // the last visible pixel, which is included.
    const auto plain = RulerTicks(0, 10, 10, 202, unit);
    EXPECT_EQ(plain.first, 1);
    EXPECT_EQ(plain.last, 32);
    // Sixteen steps of 6 pixels are 96: counted up from the start 10 this is 106, and in the
    // reversed direction down from the end 500 it is 404.
    EXPECT_EQ(merok::host::RulerTickPixel(0, 10, 500, 16, unit.pixels), 106);
    EXPECT_EQ(merok::host::RulerTickPixel(1, 10, 500, 16, unit.pixels), 404);
}

class RulerTest : public ::testing::Test {
protected:
    // The order matters: the ruler library is initialised and the parent's class registered before
    // a ruler can be made. The parent is a popup without a frame, so its client area is the full
    // 400 x 300 that the placement test counts with.
    void SetUp() override {
        ASSERT_EQ(QLRULERINIT(), 0);
        ASSERT_NE(merok::testkit::RegisterLoggingClass("RulerParent"), 0);
        parent_ = user::CreateWindow("RulerParent", "layout",
                                     user::WS_POPUP | user::WS_VISIBLE | user::WS_CLIPCHILDREN, 0,
                                     0, 400, 300, HWND{}, user::HMENU{}, 1, nullptr);
        ruler_ = QLRULERCREATE(parent_, HWND{}, fonts_);
        ASSERT_NE(ruler_, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at a failed assertion, so there may be no ruler.
        // It goes before the parent, which would take the ruler windows down with it.
        if (ruler_) {
            EXPECT_EQ(QLRULERDESTROY(ruler_), 0);
        }
        user::DestroyWindow(parent_);
    }
    // Finds a ruler window among the parent's children by its control id: 0 means the horizontal
    // one, any other value the vertical. With two rulers on the parent the first match wins, and
    // without a match the handle is null.
    HWND Window(int which) {
        const int id = which == 0 ? kRulerHorizontalId : kRulerVerticalId;
        for (HWND w = user::GetWindow(parent_, user::GW_CHILD); w;
             w = user::GetWindow(w, user::GW_HWNDNEXT))
            if (user::GetDlgCtrlID(w) == id) return w;
        return HWND{};
    }
    // Reads the pixels from `from` up to but not including `to` along the ruler, at the distance
    // `across` from its outer edge. For the vertical ruler x and y change places. The index equals
    // the pixel position only when `from` is 0, as in the tests here.
    std::vector<merok::kernel::COLORREF> Row(int which, int across, int from, int to) {
        HWND hwnd = Window(which);
        auto hdc = user::GetDC(hwnd);
        std::vector<merok::kernel::COLORREF> row;
        for (int i = from; i < to; ++i)
            row.push_back(which == 0 ? merok::gdi::GetPixel(hdc, i, across)
                                     : merok::gdi::GetPixel(hdc, across, i));
        user::ReleaseDC(hwnd, hdc);
        return row;
    }
    void Show(std::int16_t which) {
        ASSERT_EQ(QLRULERSHOW(ruler_, which, 1), 0);
        // Delivers the waiting paint messages first, so that pixels read after Show are not
        // painted over later.
        desktop_.Pump();
        ASSERT_EQ(QLRULERRENDER(ruler_, which), 0);
    }
    // Constructed before SetUp creates windows and destroyed after TearDown has removed them.
    merok::testkit::Desktop desktop_;
    HWND parent_;
    RulerInfo* ruler_ = nullptr;
    // Null in the plain tests; RulerFontTest fills it before the base SetUp passes it to
    // QLRULERCREATE.
    FontList* fonts_ = nullptr;  // the list the ruler is made with
};

// A ruler made with the screen's font list.
class RulerFontTest : public RulerTest {
protected:
    // The list must exist before the base SetUp runs, since the ruler is created there with
    // whatever fonts_ holds. The list in turn needs the screen's device context.
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        screen_ = user::GetDC(HWND{});
        fonts_ = _QLFONTCREATELIST(nullptr, screen_);
        ASSERT_NE(fonts_, nullptr);
        RulerTest::SetUp();
    }
    // The reverse of SetUp: the ruler goes before the list it was made with, and the list before
    // the device context.
    void TearDown() override {
        RulerTest::TearDown();
        EXPECT_EQ(_QLFONTDESTROYLIST(fonts_), 0);
        user::ReleaseDC(HWND{}, screen_);
    }
    std::uint32_t Font(const char* face, std::uint16_t size, std::uint16_t styles) {
        return _QLFONTCREATE(fonts_, face, size, styles);
    }
    // The black pixels left of the inch tick of the horizontal ruler, where the label "1"
    // stands, as the ruler painted them ('#') and as `font` draws the label on a blank canvas.
    struct Label {
        std::vector<std::string> painted, expected;
    };
    // Draws the label on a canvas the size of the ruler window, so that one box addresses the same
    // pixels in both. Comparing pictures shows which font the ruler really used, without asking
    // it.
    Label InchLabel(std::uint32_t font, double scale) {
        HWND hwnd = Window(kRulerHorizontal);
        const merok::kernel::RECT client = [&] {
            merok::kernel::RECT rc{};
            user::GetClientRect(hwnd, &rc);
            return rc;
        }();
        merok::gdi::testing::Canvas canvas(client.right, client.bottom);
        Device device;
        // Ties the canvas to the font list, so that loading the font makes it the one that the
        // measuring and drawing below use.
        DEVICESETCONTEXT(&device, fonts_, canvas.dc());
        EXPECT_EQ(QLFONTLOAD(font, &device), 0);
        const int ppi = merok::gdi::GetDeviceCaps(canvas.dc(), merok::gdi::LOGPIXELSX);
        // The inch tick rounded to a pixel: at 96 pixels an inch and scale 0.7, 67.2 + 0.5 is cut
        // to 67.
        const int tick = merok::host::TruncateToInt(ppi * scale + 0.5);
        merok::kernel::SIZE size{};
        merok::gdi::GetTextExtentPoint(canvas.dc(), "1", &size);
        merok::gdi::SetBkMode(canvas.dc(), merok::gdi::TRANSPARENT);
        merok::gdi::SetTextColor(canvas.dc(), RGB(0, 0, 0));
        // The label ends 2 pixels left of the tick: with the tick at 96 and a digit 8 wide, it
        // starts at 86. The width is measured in the expected font, so a wrong font also shows as
        // a shifted label.
        merok::gdi::TextOut(canvas.dc(), tick - 2 - size.cx, -1, "1");
        DEVICESETCONTEXT(&device, nullptr, merok::gdi::HDC{});
        // The ruler's top row lies outside its parent and the bottom rows hold the frame's dark
        // edge.
        const merok::kernel::RECT box{tick - 2 - size.cx, 1, tick - 2, client.bottom - 2};
        const std::map<merok::kernel::COLORREF, char> ink_only = {{RGB(255, 255, 255), ' '}};
        Label label;
        auto hdc = user::GetDC(hwnd);
        label.painted = merok::gdi::testing::Picture(hdc, box, ink_only);
        user::ReleaseDC(hwnd, hdc);
        label.expected = merok::gdi::testing::Picture(canvas.dc(), box, ink_only);
        // The backgrounds of ruler and canvas need not agree, so all but the black pixels is
        // turned into blanks before the comparison.
        for (auto* rows : {&label.painted, &label.expected})
            for (auto& row : *rows)
                for (char& c : row) c = c == '#' ? '#' : ' ';
        return label;
    }
    merok::gdi::HDC screen_;
};

TEST_F(RulerFontTest, LabelsUseTheCallersFontElseTheDefaultSizedToTheScale) {
    const std::uint32_t times = Font("Times New Roman", 9, 0);
    // The expected size is the font's size times the scale, rounded and then kept within 7 to 10.
    // A caller font of 0 stands for the default, and the caller's own 9 points at scale 4 would be
    // 36, so it is lowered to 10.
    struct Case {
        std::uint32_t caller;
        double scale;
        std::uint32_t expected;
    } cases[] = {
        {0, 1.0, Font("Courier New", 10, kFontBold)},  // 12 points, kept to 10
        {0, 0.7, Font("Courier New", 8, kFontBold)},   // 8.4 rounds to 8
        {0, 0.25, Font("Courier New", 7, kFontBold)},  // 3 points, raised to 7
        {times, 1.0, times},
        {times, 0.5, Font("Times New Roman", 7, 0)},  // 4.5 rounds to 5, raised to 7
        {times, 4.0, Font("Times New Roman", 10, 0)},
    };
    for (const auto& c : cases) {
        // The same ruler serves all the cases, so the font is set each time; 0 takes back the
        // caller's font of an earlier case.
        ASSERT_EQ(QLRULERSETFONT(ruler_, c.caller), 0);
        ASSERT_EQ(QLRULERSETSCALE(ruler_, c.scale), 0);
        Show(kRulerHorizontal);
        const Label label = InchLabel(c.expected, c.scale);
        EXPECT_EQ(label.painted, label.expected) << c.caller << " at " << c.scale;
        // Two empty pictures would be equal as well, so the expected one must contain some ink for
        // the comparison to mean anything.
        bool inked = false;
        for (const auto& row : label.expected) inked |= row.find('#') != std::string::npos;
        EXPECT_TRUE(inked) << c.caller << " at " << c.scale;
    }
}

TEST_F(RulerFontTest, DestroyingLeavesTheListAndNoFontBehind) {
    // Counted while the fixture's own ruler exists, so only what the second ruler adds and leaves
    // behind can change the numbers.
    const auto faces = UtilListCount(fonts_->faces);
    const auto fonts = merok::kernel::LiveHandleCount(merok::kernel::HandleKind::kFont);
    RulerInfo* second = QLRULERCREATE(parent_, HWND{}, fonts_);
    ASSERT_NE(second, nullptr);
    // The ruler has to be shown and drawn, because one that never painted a label might not have
    // loaded its fonts.
    ASSERT_EQ(QLRULERSHOW(second, kRulerBoth, 1), 0);
    desktop_.Pump();
    ASSERT_EQ(QLRULERRENDER(second, kRulerBoth), 0);
    EXPECT_EQ(QLRULERDESTROY(second), 0);
    EXPECT_EQ(UtilListCount(fonts_->faces), faces);
    EXPECT_EQ(merok::kernel::LiveHandleCount(merok::kernel::HandleKind::kFont), fonts);
}

TEST_F(RulerTest, SettersRefuseBadValues) {
    EXPECT_EQ(QLRULERSETSCALE(ruler_, 0.0), -1);
    EXPECT_EQ(QLRULERSETSCALE(ruler_, -2.0), -1);
    EXPECT_EQ(QLRULERSETSCALE(ruler_, 2.5), 0);
    EXPECT_EQ(QLRULERGETSCALE(ruler_), 2.5);
    // Device units have no zoom: the scale reads 1.0 from here on, and setting 3.0 below is
    // answered with success but changes nothing.
    EXPECT_EQ(QLRULERSETUNIT(ruler_, kRulerDeviceUnits), 0);
    EXPECT_EQ(QLRULERGETSCALE(ruler_), 1.0);
    EXPECT_EQ(QLRULERSETSCALE(ruler_, 3.0), 0);
    EXPECT_EQ(QLRULERGETSCALE(ruler_), 1.0);
    // An unknown unit is refused and the unit set before stays.
    EXPECT_EQ(QLRULERSETUNIT(ruler_, 3), -1);
    EXPECT_EQ(QLRULERGETUNIT(ruler_), kRulerDeviceUnits);

    std::int16_t start = 0, end = 0;
    // An empty range is refused, and a range can be set for one ruler at a time only.
    EXPECT_EQ(QLRULERSETRANGE(ruler_, kRulerVertical, 40, 40), -1);
    EXPECT_EQ(QLRULERSETRANGE(ruler_, kRulerBoth, 1, 40), -1);
    EXPECT_EQ(QLRULERSETRANGE(ruler_, kRulerVertical, 10, 40), 0);
    // The pair -1, -1 stands for the full range, read back as 0 to 32767.
    EXPECT_EQ(QLRULERSETRANGE(ruler_, kRulerHorizontal, -1, -1), 0);
    EXPECT_EQ(QLRULERGETRANGE(ruler_, kRulerHorizontal, &start, &end), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 32767);
    // A null pointer is allowed for a value the caller does not want.
    EXPECT_EQ(QLRULERGETRANGE(ruler_, kRulerVertical, &start, nullptr), 0);
    EXPECT_EQ(start, 10);

    // A colour index of 6 is out of range; the marker's colour still reads as its default red.
    EXPECT_EQ(QLRULERSETCOLOR(ruler_, 6, 0), -1);
    EXPECT_EQ(QLRULERGETCOLOR(ruler_, kRulerMarkerColor), RGB(255, 0, 0));
    EXPECT_EQ(QLRULERSETDIR(ruler_, kRulerBoth, 1), 0);
    EXPECT_EQ(QLRULERSETDIR(ruler_, kRulerVertical, 2), -1);
    EXPECT_EQ(QLRULERGETDIR(ruler_, kRulerVertical), 1);
    // The answer for both rulers is 2, a value the setter refuses as a direction, even though both
    // directions are equal here.
    EXPECT_EQ(QLRULERGETDIR(ruler_, kRulerBoth), 2);
    EXPECT_EQ(QLRULERSETHOFFSET(ruler_, -1), -1);
    EXPECT_EQ(QLRULERSHOW(ruler_, 3, 1), -1);

    // A null ruler.
    EXPECT_EQ(QLRULERGETUNIT(nullptr), 3);
    // With a null ruler the getters answer values that the setters refuse, 3 as unit, 0.0 as scale
    // and 2 as direction, so they cannot be mistaken for real settings.
    EXPECT_EQ(QLRULERGETSCALE(nullptr), 0.0);
    EXPECT_EQ(QLRULERGETDIR(nullptr, 0), 2);
    EXPECT_EQ(QLRULERSETRANGE(nullptr, 0, 1, 2), -1);
    EXPECT_EQ(QLRULERCREATE(HWND{}, HWND{}, nullptr), nullptr);
}

TEST_F(RulerTest, PlacesBothRulersAlongTheView) {
    Show(kRulerBoth);
    EXPECT_EQ(QLRULERISVISIBLE(ruler_, kRulerBoth), 1);
    std::int16_t x, y, cx, cy;
    ASSERT_EQ(QLRULERGETPOSITION(ruler_, kRulerHorizontal, &x, &y, &cx, &cy), 0);
    // Thickness 17 * 1.2 = 20; the view is the parent's 400 x 300 client area.
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    // The ruler's thickness, the view, and one more pixel on each side.
    EXPECT_EQ(cx, 20 + 400 + 2);
    EXPECT_EQ(cy, 20);
    ASSERT_EQ(QLRULERGETPOSITION(ruler_, kRulerVertical, &x, &y, &cx, &cy), 0);
    // The horizontal ruler covers rows -1 to 18, so the vertical one starts on its last row and
    // the two frames share that line.
    EXPECT_EQ(y, 18);
    EXPECT_EQ(cx, 21);
    EXPECT_EQ(cy, 302);
    ASSERT_EQ(QLRULERSHOW(ruler_, kRulerVertical, 0), 0);
    // Asking for both is answered with yes only while both are shown.
    EXPECT_EQ(QLRULERISVISIBLE(ruler_, kRulerBoth), 0);
    EXPECT_EQ(QLRULERISVISIBLE(ruler_, kRulerHorizontal), 1);
    // Shown alone, the horizontal ruler starts at the horizontal start - 1 and spans the offset
    // and the view; the vertical one hides.
    ASSERT_EQ(QLRULERSETHOFFSET(ruler_, 30), 0);
    ASSERT_EQ(QLRULERSETHSTART(ruler_, 5), 0);
    // Shows both again, so that the next call has a vertical ruler to hide.
    ASSERT_EQ(QLRULERSHOW(ruler_, kRulerBoth, 1), 0);
    ASSERT_EQ(QLRULERSHOW(ruler_, kRulerHorizontal, 1), 0);
    ASSERT_EQ(QLRULERGETPOSITION(ruler_, kRulerHorizontal, &x, &y, &cx, nullptr), 0);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, -1);
    // The offset of 30 takes the place of the vertical ruler's thickness in the width.
    EXPECT_EQ(cx, 30 + 400 + 2);
    EXPECT_EQ(QLRULERISVISIBLE(ruler_, kRulerVertical), 0);
}

TEST_F(RulerTest, TicksEverySixteenthAtFullScale) {
    Show(kRulerHorizontal);
    // The inner edge is row 19; a sixteenth tick (height 1 x 3) reaches rows 19 to 16; ticks
    // at 6-pixel pitch from the range start 0.
    const auto white = RGB(255, 255, 255), grey = RGB(192, 192, 192);
    const auto row = Row(0, 17, 0, 200);
    for (int n = 1; n * 6 < 190; ++n) EXPECT_EQ(row[n * 6], white) << "tick " << n;
    // Pixel 21 lies midway between the ticks at 18 and 24, so it has the ground colour.
    EXPECT_EQ(row[6 * 3 + 3], grey);
    // The inch tick (height 6 x 3) reaches row 2 inside the frame; the sixteenth does not.
    const auto high = Row(0, 4, 0, 200);
    // Pixel 96 is the sixteenth tick, a full inch; 42 is the seventh, a short one that ends below
    // this row.
    EXPECT_EQ(high[96], white);
    EXPECT_EQ(high[42], grey);
}

TEST_F(RulerTest, TinyScalePaintsAndEnds) {
    // The scale is set anew after each change of unit. The test has no values to compare: it
    // passes when painting comes to an end, which the upper bound on the step ensures for both
    // units.
    ASSERT_EQ(QLRULERSETSCALE(ruler_, 1e-300), 0);
    ASSERT_EQ(QLRULERSETUNIT(ruler_, kRulerCentimetres), 0);
    Show(kRulerBoth);
    ASSERT_EQ(QLRULERSETUNIT(ruler_, kRulerInches), 0);
    ASSERT_EQ(QLRULERSETSCALE(ruler_, 1e-300), 0);
    ASSERT_EQ(QLRULERRENDER(ruler_, kRulerBoth), 0);
    SUCCEED();
}

TEST_F(RulerTest, MarkerIsXorAndPinsToTheSpan) {
    ASSERT_EQ(QLRULERSETRANGE(ruler_, kRulerHorizontal, 0, 100), 0);
    Show(kRulerHorizontal);
    const auto before = Row(0, 10, 0, 400);
    // Position 49 shows at pixel 50 of the ruler, whose window begins at x = -1 in the parent.
    ASSERT_EQ(QLRULERSETCURRENTPOS(ruler_, 49, 0, 1), 0);
    auto now = Row(0, 10, 0, 400);
    EXPECT_NE(now[50], before[50]);
    // XOR with red flips only the red byte: a grey of 192, 192, 192 becomes 63, 192, 192. Drawing
    // the same line again brings the old pixel back, which is how the marker is moved and erased.
    EXPECT_EQ(now[50], before[50] ^ RGB(255, 0, 0));
    // Beyond the span: pinned at its end; moving there again draws nothing.
    ASSERT_EQ(QLRULERSETCURRENTPOS(ruler_, 300, 0, 1), 0);
    now = Row(0, 10, 0, 400);
    EXPECT_EQ(now[50], before[50]);
    EXPECT_EQ(now[100], before[100] ^ RGB(255, 0, 0));
    // Position 250 is pinned to pixel 100 as well. Drawing there once more would erase the marker,
    // so the ruler must notice that it has not moved.
    ASSERT_EQ(QLRULERSETCURRENTPOS(ruler_, 250, 0, 1), 0);
    EXPECT_EQ(Row(0, 10, 0, 400), now);
    // Erasing draws the same line again, so it disappears.
    ASSERT_EQ(QLRULERERASECURRENTPOS(ruler_, kRulerHorizontal), 0);
    EXPECT_EQ(Row(0, 10, 0, 400), before);
}

TEST_F(RulerTest, ShadowBandTogglesOnlyTheDifference) {
    Show(kRulerHorizontal);
    const auto before = Row(0, 10, 0, 400);
    ASSERT_EQ(QLRULERSETSHADOWRANGE(ruler_, kRulerHorizontal, 50, 80, kRulerShadowRestart), 0);
    const auto band = Row(0, 10, 0, 400);
    EXPECT_EQ(band[49], before[49]);
    // Both ends belong to the band, so 50 to 80 inverts 31 pixels.
    for (int x = 50; x <= 80; ++x) EXPECT_EQ(band[x], before[x] ^ 0xFFFFFF) << x;
    EXPECT_EQ(band[81], before[81]);
    // The same band again changes nothing.
    ASSERT_EQ(QLRULERSETSHADOWRANGE(ruler_, kRulerHorizontal, 50, 80, 0), 0);
    EXPECT_EQ(Row(0, 10, 0, 400), band);
    // Moving the band's end toggles only the strip between the ends.
    ASSERT_EQ(QLRULERSETSHADOWRANGE(ruler_, kRulerHorizontal, 50, 60, 0), 0);
    const auto moved = Row(0, 10, 0, 400);
    EXPECT_EQ(moved[55], band[55]);
    EXPECT_EQ(moved[70], before[70]);
    std::int16_t start, end;
    ASSERT_EQ(QLRULERGETSHADOWRANGE(ruler_, kRulerHorizontal, &start, &end), 0);
    EXPECT_EQ(start, 50);
    EXPECT_EQ(end, 60);
}

TEST_F(RulerTest, ScrollingMovesTheGraduations) {
    // Chosen for its even pitch of 10 pixels, which makes a shift of 4 easy to see.
    ASSERT_EQ(QLRULERSETUNIT(ruler_, kRulerDeviceUnits), 0);
    Show(kRulerHorizontal);
    ASSERT_EQ(QLRULERSETCURRENTPOS(ruler_, 200, 0, 1), 0);
    const auto before = Row(0, 12, 0, 400);
    // Scrolling by nothing succeeds and changes nothing; a ruler number beyond the vertical one is
    // refused.
    ASSERT_EQ(QLRULERSCROLL(ruler_, kRulerHorizontal, 0), 0);
    ASSERT_EQ(QLRULERSCROLL(ruler_, kRulerVertical + 1, 5), -1);
    ASSERT_EQ(QLRULERSCROLL(ruler_, kRulerHorizontal, -4), 0);
    // Lets the waiting paints of the scrolled window finish before its pixels are read.
    desktop_.Pump();
    const auto after = Row(0, 12, 0, 400);
    // A device-unit tick every 10 pixels, now 4 pixels to the left; the marker stays put.
    EXPECT_EQ(after[16], before[20]);
    EXPECT_EQ(after[26], before[30]);
    // The marker set at position 200 is at pixel 201, not at 197: it belongs to a place in the
    // window, not to the graduations that scroll.
    EXPECT_EQ(after[201], before[201]);
}

}  // namespace
