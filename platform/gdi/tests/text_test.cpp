/*
 * Exercises fonts and text from the choice of a face to the pixels on a canvas: mapping, metrics,
 * extents, alignment, DrawText layout, grayed strings and font enumeration. Fonts are built by a
 * short helper and mostly handed to a Selected object, which keeps them in the context for one
 * scope. Placement is checked by reading pixels back with Ink, often with a coloured opaque
 * background so that the whole text cell is visible and not just its glyphs. Expected positions
 * are mostly derived from the context's own metrics, while one table pins exact numbers for the
 * mapped faces.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;

// Shortens CreateFont to the arguments the tests vary, in a different order: the weight comes
// before the width. A negative height asks for the em and a positive one for the whole cell. The
// caller owns the font.
HFONT Font(const char* face, int height, int weight = FW_NORMAL, BYTE pitch = 0, int width = 0,
           BYTE underline = 0, BYTE strike = 0) {
    return CreateFont(height, width, 0, 0, weight, 0, underline, strike, ANSI_CHARSET, 0, 0, 0,
                      pitch, face);
}

// The box of the pixels that are not white, in device coordinates; empty when none.
RECT Ink(HDC dc, const RECT& area) {
    // The box starts inside out, so the first pixel found sets all four sides. A single pixel at
    // (3, 2) ends as {3, 2, 4, 3}, with right and bottom exclusive.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    // Without ink the box is still inside out; an all-zero rectangle is returned then, which
    // callers can compare with RECT{}.
    return box.left < box.right ? box : RECT{};
}

std::string FaceOf(HDC dc) {
    char face[LF_FACESIZE];
    // The size passed includes the terminating zero, on which the conversion to a string relies.
    GetTextFace(dc, sizeof face, face);
    return face;
}

TEST(GdiFonts, FacesMapToTheOfferedOnes) {
    // Known names match in any case, and old names lead to their successors. For an unknown name
    // the pitch and family decide: fixed or modern gives Courier New, roman gives Times New Roman,
    // and the remaining cases give Arial.
    const std::tuple<const char*, BYTE, const char*> cases[] = {
        {"Arial", 0, "Arial"},
        {"helvetica", 0, "Arial"},
        {"Times New Roman", 0, "Times New Roman"},
        {"Times", 0, "Times New Roman"},
        {"Courier New", 0, "Courier New"},
        {"Courier", 0, "Courier"},
        {"MS Sans Serif", 0, "MS Sans Serif"},
        {"Helv", 0, "MS Sans Serif"},
        {"MS Serif", 0, "MS Serif"},
        {"Tms Rmn", 0, "MS Serif"},
        {"System", 0, "System"},
        {"No Such Face", FIXED_PITCH, "Courier New"},
        {"No Such Face", FF_MODERN, "Courier New"},
        {"No Such Face", VARIABLE_PITCH | FF_ROMAN, "Times New Roman"},
        {"No Such Face", FF_SWISS, "Arial"},
        {"", 0, "Arial"},
    };
    // One pixel is enough, since the test asks the context for names and draws nothing.
    Canvas canvas(1, 1);
    for (const auto& [asked, pitch, mapped] : cases) {
        // The font leaves the context at the end of each pass; the check after the loop relies on
        // that to find the stock font again.
        testing::Selected font(canvas.dc(), Font(asked, -12, FW_NORMAL, pitch));
        EXPECT_EQ(FaceOf(canvas.dc()), mapped) << asked;
    }
    EXPECT_EQ(FaceOf(canvas.dc()), "System");  // the stock font of a new context
}

// Expected numbers for one face at one asked height. The extent is the width of the sample
// sentence, and tm_height serves a second time as the extent's height.
struct MetricsCase {
    const char* face;
    int height;
    int tm_height, ascent, descent, ave_width, max_width, extent;
};

TEST(GdiFonts, MetricsAndExtentsOfTheMappedFacesStayPut) {
    // In each row ascent and descent add up to the height. The fixed face can be checked by hand:
    // the sentence has 19 characters of 8 pixels, which makes 152.
    const MetricsCase cases[] = {
        {"Arial", -13, 15, 12, 3, 6, 17, 115},
        {"Arial", 16, 16, 13, 3, 6, 19, 126},
        {"Times New Roman", -13, 15, 12, 3, 5, 17, 109},
        {"Times New Roman", 16, 16, 13, 3, 6, 20, 122},
        {"Courier New", -13, 15, 11, 4, 8, 8, 152},
        {"Courier New", 16, 16, 12, 4, 8, 8, 152},
        {"MS Sans Serif", -13, 15, 12, 3, 5, 16, 108},  // narrowed to the original's letters
        {"MS Serif", 16, 16, 13, 3, 6, 20, 122},
        {"System", -13, 15, 12, 3, 6, 17, 130},  // bold by default
        {"System", 16, 16, 13, 3, 6, 17, 130},
    };
    Canvas canvas(1, 1);
    for (const MetricsCase& c : cases) {
        // No weight is asked for, so a face that is bold by itself keeps its own weight.
        testing::Selected font(canvas.dc(), Font(c.face, c.height, FW_DONTCARE));
        TEXTMETRIC tm;
        // Stops the test on failure, because the fields compared below would be uninitialised.
        ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
        SIZE size;
        GetTextExtentPoint(canvas.dc(), "The quick brown fox", &size);
        // Comparing all seven values as one list makes a failure print the complete set, which
        // helps when the table has to be updated.
        EXPECT_EQ((std::vector<int>{tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmAveCharWidth,
                                    tm.tmMaxCharWidth, size.cx, size.cy}),
                  (std::vector<int>{c.tm_height, c.ascent, c.descent, c.ave_width, c.max_width,
                                    c.extent, c.tm_height}))
            << c.face << " " << c.height;
    }
}

TEST(GdiFonts, HeightsAskForTheEmOrTheWholeCell) {
    Canvas canvas(1, 1);
    // A positive height is an upper limit for the cell: the font chosen may be up to 2 pixels
    // lower but not taller.
    for (int h = 6; h <= 40; ++h) {
        testing::Selected font(canvas.dc(), Font("Arial", h));
        TEXTMETRIC tm;
        GetTextMetrics(canvas.dc(), &tm);
        EXPECT_LE(tm.tmHeight, h);
        EXPECT_GE(tm.tmHeight, h - 2) << h;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    }
    // A character height: the cell less the internal leading.
    testing::Selected font(canvas.dc(), Font("Times New Roman", -20));
    TEXTMETRIC tm;
    GetTextMetrics(canvas.dc(), &tm);
    // A negative height fixes the em, so the cell comes out taller than 20 by just the internal
    // leading.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
}

// A 29,264-point font (found by fuzzing a dialog template) asked for more than a terabyte:
// logical sizes hold 16 bits, and a line of it renders only the glyphs the canvas shows.
TEST(GdiFonts, HugeFontsHoldSixteenBitsAndDrawOnlyWhatTheClipShows) {
    const HFONT huge = Font("Arial", -39000, FW_NORMAL, 0, 70000);
    LOGFONT log;
    ASSERT_TRUE(GetObject(huge, &log));
    // Sizes are held at the 16-bit limits and don't wrap: -39000 would wrap to 26536, and the
    // width of 70000 to 4464.
    EXPECT_EQ(log.lfHeight, -32768);
    EXPECT_EQ(log.lfWidth, 32767);
    DeleteObject(huge);
    Canvas canvas(16, 16);
    testing::Selected font(canvas.dc(), Font("Arial", -39000));
    // With glyphs of this size the pen soon leaves the canvas far behind, so PaintTextRun skips
    // the later letters without rendering them.
    const std::string line(200, 'W');
    EXPECT_TRUE(TextOut(canvas.dc(), -200, -200, line));
    EXPECT_LT(Ink(canvas.dc(), {0, 0, 16, 16}).left, 16);  // the first glyph covers the canvas
}

TEST(GdiFonts, WeightWidthAndEffectsReachTheMetrics) {
    Canvas canvas(1, 1);
    TEXTMETRIC tm;
    {
        // The last two arguments ask for underline and strike-out; the width of 0 leaves the
        // proportions to the font.
        testing::Selected font(canvas.dc(), Font("Arial", -13, FW_BOLD, 0, 0, 1, 1));
        GetTextMetrics(canvas.dc(), &tm);
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
        EXPECT_EQ(tm.tmUnderlined, 1);
        EXPECT_EQ(tm.tmStruckOut, 1);
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_TRUETYPE, TMPF_TRUETYPE);
    }
    {
        testing::Selected font(canvas.dc(), Font("Arial", -13, FW_NORMAL, 0, 12));
        GetTextMetrics(canvas.dc(), &tm);
        // The average width is matched within one pixel, since glyph widths are rounded to whole
        // pixels.
        EXPECT_NEAR(tm.tmAveCharWidth, 12, 1);
    }
    {
        testing::Selected font(canvas.dc(), Font("Courier New", -13));
        GetTextMetrics(canvas.dc(), &tm);
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // set only for variable pitch
        // The range 'i' to 'k' includes both ends, so three widths are written; the narrow first
        // letter must be as wide as the last.
        int widths[3];
        GetCharWidth(canvas.dc(), 'i', 'k', widths);
        EXPECT_EQ(widths[0], widths[2]);
    }
}

TEST(GdiText, ExtentsAddCharacterWidthsExtraSpacingAndJustification) {
    Canvas canvas(1, 1);
    testing::Selected font(canvas.dc(), Font("Arial", -13));
    // One entry for each byte value, as the range 0 to 255 includes both ends.
    int widths[256];
    GetCharWidth(canvas.dc(), 0, 255, widths);
    const std::string text = "a b  c";
    int sum = 0;
    // Bytes from 128 up would be negative where char is signed, so the index goes through unsigned
    // char.
    for (char c : text) sum += widths[static_cast<unsigned char>(c)];
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc(), text)), sum);
    SetTextCharacterExtra(canvas.dc(), 2);
    // The extra is added after every character, the last one included: 6 characters give 12 more.
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc(), text)), sum + 2 * static_cast<int>(text.size()));
    // Cleared again, so that the next sum shows the justification alone.
    SetTextCharacterExtra(canvas.dc(), 0);
    // Seven pixels are shared among three spaces as 3, 2 and 2, so nothing is lost to rounding.
    SetTextJustification(canvas.dc(), 7, 3);
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc(), text)), sum + 7);
    SetTextJustification(canvas.dc(), 0, 0);
    EXPECT_EQ(LOWORD(GetTextExtent(canvas.dc(), text)), sum);
}

TEST(GdiText, AlignmentPlacesTheReferencePoint) {
    Canvas canvas(120, 60);
    const HDC dc = canvas.dc();
    testing::Selected font(dc, Font("Arial", -13));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 0, 0));  // the cell shows where the text went
    // The packed extent supplies the width in its low word; the height comes from the metrics.
    const SIZE size{LOWORD(GetTextExtent(dc, "Mg")), tm.tmHeight};
    // Half the width is rounded down before it is subtracted, so for an odd width the extra pixel
    // falls to the right of the reference point: a width of 19 runs from 41 to 60.
    const std::tuple<UINT, RECT> cases[] = {
        {TA_LEFT | TA_TOP, {50, 20, 50 + size.cx, 20 + size.cy}},
        {TA_RIGHT | TA_TOP, {50 - size.cx, 20, 50, 20 + size.cy}},
        {TA_CENTER | TA_BOTTOM, {50 - size.cx / 2, 20 - size.cy, 50 - size.cx / 2 + size.cx, 20}},
        {TA_LEFT | TA_BASELINE, {50, 20 - tm.tmAscent, 50 + size.cx, 20 - tm.tmAscent + size.cy}},
    };
    for (const auto& [align, cell] : cases) {
        // Removes the previous cell, which Ink would otherwise join to the new one.
        PatBlt(dc, 0, 0, 120, 60, WHITENESS);
        SetTextAlign(dc, align);
        TextOut(dc, 50, 20, "Mg");
        EXPECT_EQ(Ink(dc, {0, 0, 120, 60}), cell) << align;
    }
    // In this mode the coordinates passed to TextOut are ignored. The text starts at the current
    // position, which then moves right by the width of the text.
    SetTextAlign(dc, TA_UPDATECP);
    MoveTo(dc, 5, 5);
    TextOut(dc, 0, 0, "Mg");
    EXPECT_EQ(GetCurrentPosition(dc), (POINT{5 + size.cx, 5}));
}

TEST(GdiText, ExtTextOutFillsClipsAndSpacesByTheWidthsGiven) {
    Canvas canvas(60, 30);
    const HDC dc = canvas.dc();
    testing::Selected font(dc, Font("Arial", -13));
    // The cell background is off, so blue pixels can come only from the ETO_OPAQUE rectangle.
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(0, 0, 255));
    const RECT box{10, 5, 30, 25};
    // The text starts above and to the left of the box and is meant to run past its right side, so
    // clipping matters on several edges.
    ExtTextOut(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &box, "WWWWWW", nullptr);
    // Everything drawn lies in the box, and the box is filled.
    EXPECT_EQ(Ink(dc, {0, 0, 60, 30}), box);
    // The last pixel inside the exclusive right and bottom edges.
    EXPECT_EQ(GetPixel(dc, 29, 24), RGB(0, 0, 255));

    PatBlt(dc, 0, 0, 60, 30, WHITENESS);
    // The widths given replace the font's own, so the second letter starts 20 pixels after the
    // first.
    const int spaced[] = {20, 20};
    ExtTextOut(dc, 0, 0, 0, nullptr, "ll", spaced);
    const RECT first = Ink(dc, {0, 0, 20, 30}), second = Ink(dc, {20, 0, 60, 30});
    // Both letters have the same blank margin on their left, and the subtraction cancels it.
    EXPECT_EQ(second.left - first.left, 20);
}

TEST(GdiText, UnderlineAndStrikeOutRunTheWholeWidth) {
    Canvas canvas(80, 30);
    const HDC dc = canvas.dc();
    testing::Selected font(dc, Font("Arial", -13, FW_NORMAL, 0, 0, 1, 1));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2, 2, "a b");
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int width = LOWORD(GetTextExtent(dc, "a b"));
    int full_rows = 0;
    for (int y = 0; y < 30; ++y) {
        bool full = true;
        // The space in the middle has no ink of its own, so only a bar can make a row black from
        // end to end.
        for (int x = 2; x < 2 + width; ++x) full = full && GetPixel(dc, x, y) == RGB(0, 0, 0);
        full_rows += full ? 1 : 0;
    }
    EXPECT_GE(full_rows, 2);  // one bar under the baseline, one through the letters
}

// One placement to check; the name appears in the failure message.
struct DrawTextCase {
    const char* name;
    UINT format;
    RECT expected_cell;  // the text's cell, as an opaque background shows it
};

TEST(GdiDrawText, SingleLinePlacement) {
    Canvas canvas(100, 40);
    const HDC dc = canvas.dc();
    testing::Selected font(dc, Font("Arial", -13));
    // The default background mode is opaque, so the red cell marks the place of the text without
    // further set-up.
    SetBkColor(dc, RGB(255, 0, 0));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int w = LOWORD(GetTextExtent(dc, "Word")), h = tm.tmHeight;
    const RECT r{10, 5, 90, 35};
    // The box is 80 wide and 30 high. With the cell height of 15 that this font has in the metrics
    // table, vertical centring puts the top at 5 + 15 / 2 = 12 and the bottom at 27.
    const DrawTextCase cases[] = {
        {"left top", DT_SINGLELINE, {10, 5, 10 + w, 5 + h}},
        {"centre", DT_SINGLELINE | DT_CENTER, {10 + (80 - w) / 2, 5, 10 + (80 - w) / 2 + w, 5 + h}},
        {"right", DT_SINGLELINE | DT_RIGHT, {90 - w, 5, 90, 5 + h}},
        {"vertical centre",
         DT_SINGLELINE | DT_VCENTER,
         {10, 5 + (30 - h) / 2, 10 + w, 5 + (30 - h) / 2 + h}},
        {"bottom right", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, {90 - w, 35 - h, 90, 35}},
    };
    for (const DrawTextCase& c : cases) {
        PatBlt(dc, 0, 0, 100, 40, WHITENESS);
        // DrawText takes a pointer to a changeable rectangle, so each case gets a fresh copy.
        RECT box = r;
        // The value returned is the height of the line, wherever in the box the line was placed.
        EXPECT_EQ(DrawText(dc, "Word", &box, c.format), h) << c.name;
        EXPECT_EQ(Ink(dc, {0, 0, 100, 40}), c.expected_cell) << c.name;
    }
}

TEST(GdiDrawText, LinesWordBreaksTabsAndTheMeasuringPass) {
    Canvas canvas(1, 1);
    const HDC dc = canvas.dc();
    testing::Selected font(dc, Font("Arial", -13));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int word = LOWORD(GetTextExtent(dc, "alpha beta"));
    // Runs DrawText with DT_CALCRECT, which adjusts the rectangle and draws nothing, so a
    // one-pixel canvas will do. As the top is 0, the new bottom must equal the height returned.
    auto measure = [&](std::string_view text, UINT format, int width) {
        RECT r{0, 0, width, 0};
        const int height = DrawText(dc, text, &r, format | DT_CALCRECT);
        EXPECT_EQ(r.bottom, height);
        return r;
    };
    // On a single line the box of width 5 doesn't limit the text; the right side moves out to the
    // full width.
    EXPECT_EQ(measure("alpha beta", DT_SINGLELINE, 5), (RECT{0, 0, word, tm.tmHeight}));
    // A carriage return with a line feed counts as one line end, just like a lone line feed.
    EXPECT_EQ(measure("one\r\ntwo\nthree", 0, 500).bottom, 3 * tm.tmHeight);
    // With DT_SINGLELINE the line end no longer starts a new line.
    EXPECT_EQ(measure("one\r\ntwo", DT_SINGLELINE, 500).bottom, tm.tmHeight);
    // Broken between words; the widest line decides the width.
    const RECT wrapped = measure("alpha beta gamma", DT_WORDBREAK, word);
    // The width given is exactly that of "alpha beta", so these two words still fit and "gamma"
    // goes to the second line.
    EXPECT_EQ(wrapped.bottom, 2 * tm.tmHeight);
    EXPECT_EQ(wrapped.right, word);
    // A word wider than the box keeps its own line.
    EXPECT_EQ(measure("extraordinarily long", DT_WORDBREAK, 10).bottom, 2 * tm.tmHeight);
    // Tabs go to stops of 8 average widths, or of the count in the high byte.
    EXPECT_EQ(measure("\tx", DT_SINGLELINE | DT_EXPANDTABS, 500).right,
              8 * tm.tmAveCharWidth + LOWORD(GetTextExtent(dc, "x")));
    // A prefix takes no room; with DT_NOPREFIX the "&" is text.
    EXPECT_EQ(measure("&Save", DT_SINGLELINE, 500).right, LOWORD(GetTextExtent(dc, "Save")));
    EXPECT_EQ(measure("&Save", DT_SINGLELINE | DT_NOPREFIX, 500).right,
              LOWORD(GetTextExtent(dc, "&Save")));
    // A doubled prefix character stands for one literal "&".
    EXPECT_EQ(measure("A&&B", DT_SINGLELINE, 500).right, LOWORD(GetTextExtent(dc, "A&B")));
}

TEST(GdiDrawText, TabStopsTakeTheirCountFromTheHighByte) {
    // With DT_TABSTOP the high byte is the count, so the measuring pass is not available.
    Canvas canvas(100, 20);
    const HDC dc = canvas.dc();
    testing::Selected font(dc, Font("Arial", -13));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    RECT r{0, 0, 100, 20};
    DrawText(dc, "x", &r, DT_SINGLELINE);
    // Drawn once without a tab, to learn the blank margin left of the letter's ink.
    const int glyph_left = Ink(dc, {0, 0, 100, 20}).left;
    PatBlt(dc, 0, 0, 100, 20, WHITENESS);
    // The count of 2 puts the first stop at two average widths. The same byte normally holds
    // format flags such as DT_CALCRECT, hence no measuring here.
    DrawText(dc, "\tx", &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (2 << 8));
    EXPECT_EQ(Ink(dc, {0, 0, 100, 20}).left, 2 * tm.tmAveCharWidth + glyph_left);
}

TEST(GdiDrawText, PrefixesUnderlineAndClippingKeepsToTheBox) {
    Canvas canvas(100, 30);
    const HDC dc = canvas.dc();
    testing::Selected font(dc, Font("Arial", -13));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    RECT r{0, 0, 100, 30};
    DrawText(dc, "&W", &r, DT_SINGLELINE);
    const int w = LOWORD(GetTextExtent(dc, "W"));
    bool underline = false;
    // The search starts at the baseline row, below the letter's strokes, so a full black row is
    // the underline of the prefix.
    for (int y = tm.tmAscent; y < tm.tmHeight + 2; ++y) {
        bool full = true;
        for (int x = 0; x < w; ++x) full = full && GetPixel(dc, x, y) == RGB(0, 0, 0);
        underline = underline || full;
    }
    EXPECT_TRUE(underline);

    PatBlt(dc, 0, 0, 100, 30, WHITENESS);
    RECT small{0, 0, 6, 30};
    // Three letters are much wider than 6 pixels, so without clipping the ink would pass the edge,
    // as the DT_NOCLIP call then shows.
    DrawText(dc, "WWW", &small, DT_SINGLELINE);
    EXPECT_LE(Ink(dc, {0, 0, 100, 30}).right, 6);
    DrawText(dc, "WWW", &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(Ink(dc, {0, 0, 100, 30}).right, 6);
}

// Filled in by GrayOutput, which gets its address through the data argument.
struct GrayCall {
    int calls = 0;
    int count = 0;
};

// Stands in for a text callback: it notes the call and paints a black box of 4 by 2 at the origin
// of the context it is given.
BOOL GrayOutput(HDC dc, LPARAM data, int count) {
    auto* call = reinterpret_cast<GrayCall*>(data);
    ++call->calls;
    call->count = count;
    PatBlt(dc, 0, 0, 4, 2, BLACKNESS);
    return kTrue;
}

// Reports failure, upon which GrayString must return false and leave the canvas untouched.
BOOL FailingOutput(HDC, LPARAM, int) {
    return kFalse;
}

TEST(GdiGrayString, TheCallbackDrawsAndEveryOtherPixelTakesTheBrush) {
    Canvas canvas(8, 4);
    GrayCall call;
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(
        GrayString(canvas.dc(), red, GrayOutput, reinterpret_cast<LPARAM>(&call), 3, 2, 1, 6, 3));
    EXPECT_EQ(call.calls, 1);
    EXPECT_EQ(call.count, 3);
    // The box appears at (2, 1), and a checkerboard of it takes the brush: the first and third
    // pixel of its upper row, the second and fourth of its lower row. The rest of the 6 by 3 area
    // stays white.
    EXPECT_EQ(testing::Picture(canvas.dc(), {0, 0, 8, 4}, {{RGB(255, 0, 0), 'r'}}),
              (std::vector<std::string>{"........", "..r.r...", "...r.r..", "........"}));
    PatBlt(canvas.dc(), 0, 0, 8, 4, WHITENESS);
    EXPECT_FALSE(GrayString(canvas.dc(), red, FailingOutput, 0, 3, 0, 0, 8, 4));
    EXPECT_EQ(Ink(canvas.dc(), {0, 0, 8, 4}), RECT{});
    // Without a callback the data is the text, measured when no size is given.
    EXPECT_TRUE(
        GrayString(canvas.dc(), red, nullptr, reinterpret_cast<LPARAM>("Hi"), 0, 0, 0, 0, 0));
    EXPECT_NE(Ink(canvas.dc(), {0, 0, 8, 4}), RECT{});
    DeleteObject(red);
}

// Collects what an enumeration reports; stop_after is the number of entries after which the
// callback asks it to end.
struct Seen {
    std::vector<std::pair<std::string, int>> faces;
    int stop_after = 1000;
};

// Returning 0 ends the enumeration. With stop_after at 2, the first call returns 1 and the second
// 0, so two entries are recorded.
int Collect(const LOGFONT* log, const TEXTMETRIC* tm, int type, LPARAM data) {
    auto* seen = reinterpret_cast<Seen*>(data);
    EXPECT_GT(tm->tmHeight, 0);
    seen->faces.push_back({log->lfFaceName, type});
    return static_cast<int>(seen->faces.size()) < seen->stop_after ? 1 : 0;
}

TEST(GdiFontEnumeration, ScreensOfferRasterAndTrueTypeFacesPrintersTheirOwn) {
    Canvas canvas(1, 1);
    Seen all;
    // Without a face name, one entry for each face is reported, and the result is the last value
    // the callback returned.
    EXPECT_EQ(EnumFonts(canvas.dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&all)), 1);
    const std::vector<std::pair<std::string, int>> screen = {{"Arial", TRUETYPE_FONTTYPE},
                                                             {"Courier New", TRUETYPE_FONTTYPE},
                                                             {"Times New Roman", TRUETYPE_FONTTYPE},
                                                             {"Courier", RASTER_FONTTYPE},
                                                             {"MS Sans Serif", RASTER_FONTTYPE},
                                                             {"MS Serif", RASTER_FONTTYPE},
                                                             {"System", RASTER_FONTTYPE},
                                                             {"Fixedsys", RASTER_FONTTYPE},
                                                             {"Terminal", RASTER_FONTTYPE}};
    EXPECT_EQ(all.faces, screen);

    // With a face name, the variants of that face are listed instead: four for this TrueType face,
    // and six for the bitmap face below.
    Seen styles;
    EnumFontFamilies(canvas.dc(), "Arial", Collect, reinterpret_cast<LPARAM>(&styles));
    EXPECT_EQ(styles.faces.size(), 4u);
    Seen sizes;
    EnumFonts(canvas.dc(), "MS Sans Serif", Collect, reinterpret_cast<LPARAM>(&sizes));
    EXPECT_EQ(sizes.faces.size(), 6u);
    Seen stopped;
    stopped.stop_after = 2;
    EXPECT_EQ(EnumFonts(canvas.dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.faces.size(), 2u);

    RegisterPrinterDriver({"TESTPRN", 2400, 3300, 300, 300, {"Courier", "Helvetica"}});
    const HDC printer = CreateIC("TESTPRN", "Test", "LPT1:", nullptr);
    ASSERT_TRUE(printer);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
    Seen printed;
    EnumFonts(printer, nullptr, Collect, reinterpret_cast<LPARAM>(&printed));
    // The two faces of the driver come first and TrueType follows. The count must hold before the
    // entries are read by index.
    ASSERT_EQ(printed.faces.size(), 5u);
    EXPECT_EQ(printed.faces[0], (std::pair<std::string, int>{"Courier", DEVICE_FONTTYPE}));
    EXPECT_EQ(printed.faces[1], (std::pair<std::string, int>{"Helvetica", DEVICE_FONTTYPE}));
    EXPECT_EQ(printed.faces[2].second, TRUETYPE_FONTTYPE);
    // The context goes before its driver, and the driver is unregistered so that later tests don't
    // find it.
    DeleteDC(printer);
    UnregisterPrinterDriver("TESTPRN");
}

TEST(GdiText, TextCallsBalanceTheirObjects) {
    // The count is taken again after the inner block has destroyed the canvas and the font, so a
    // difference means that a drawing call kept a temporary object.
    const auto before = testing::LiveObjects();
    {
        Canvas canvas(40, 20);
        testing::Selected font(canvas.dc(), Font("Times New Roman", 14));
        RECT r{0, 0, 40, 20};
        DrawText(canvas.dc(), "&Text here", &r, DT_WORDBREAK);
        GrayString(canvas.dc(), HBRUSH{}, nullptr, reinterpret_cast<LPARAM>("x"), 1, 0, 0, 0, 0);
        ExtTextOut(canvas.dc(), 0, 0, ETO_OPAQUE, &r, "abc", nullptr);
    }
    EXPECT_EQ(testing::LiveObjects(), before);
}

}  // namespace
}  // namespace merok::gdi
