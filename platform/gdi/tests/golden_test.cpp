// Whole pictures against golden PNG files in testdata/gdi. With MEROK_UPDATE_GOLDENS set in
// the environment the files are written anew instead (look at them before committing).
#include <gtest/gtest.h>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

using testing::Canvas;
using testing::Selected;

// Puts the pictures of this test program under gdi in the test data, so a test passes just the
// bare name. It needs the namespace on the inner call, or it would call itself.
void ExpectGolden(HBITMAP bitmap, const std::string& name) {
    testing::ExpectGolden(bitmap, "gdi/" + name);
}

TEST(GdiGolden, Frames) {
    Canvas canvas(160, 80);
    const HDC dc = canvas.dc();
    // Selected objects are put back in reverse order of declaration, and all before the canvas
    // ends, so each one restores exactly what it displaced.
    Selected brush(dc, CreateSolidBrush(RGB(192, 192, 192)));
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    for (int i = 0; i < 5; ++i) {
        Selected pen(dc, CreatePen(styles[i], 1, RGB(0, 0, 128)));
        // Boxes 28 wide at steps of 31 leave gaps of 3; the fifth ends at 156, inside the 160 of
        // the canvas.
        Rectangle(dc, 4 + i * 31, 4, 32 + i * 31, 28);
    }
    {
        Selected pen(dc, CreatePen(PS_INSIDEFRAME, 3, RGB(128, 0, 0)));
        Rectangle(dc, 4, 34, 36, 58);
        Ellipse(dc, 40, 34, 72, 58);
    }
    {
        Selected pen(dc, CreatePen(PS_SOLID, 3, RGB(0, 128, 0)));
        RoundRect(dc, 78, 34, 112, 58, 10, 10);
        MoveTo(dc, 4, 70);
        LineTo(dc, 150, 64);
    }
    // The wide pens are gone by now, so these use the context's own pen. The pie runs from the
    // right round to the top, a quarter; the chord runs from left to right by way of the bottom,
    // the lower half.
    Pie(dc, 116, 34, 140, 58, 140, 46, 128, 34);
    Chord(dc, 130, 34, 156, 58, 130, 46, 156, 46);
    // A white pen under XOR inverts what it crosses, so the line stays visible on the figures as
    // well as on the background.
    SetROP2(dc, R2_XORPEN);
    Selected white(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    MoveTo(dc, 0, 0);
    LineTo(dc, 159, 79);
    ExpectGolden(canvas.bitmap(), "frames");
}

TEST(GdiGolden, Patterns) {
    Canvas canvas(112, 40);
    const HDC dc = canvas.dc();
    SetBkColor(dc, RGB(255, 255, 192));
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        const HBRUSH brush = CreateHatchBrush(hatch, RGB(0, 0, 160));
        const RECT r{2 + hatch * 18, 2, 18 + hatch * 18, 18};
        // FillRect is handed the brush without selecting it, so it can be deleted straight away.
        FillRect(dc, r, brush);
        DeleteObject(brush);
    }
    // Rows of a monochrome bitmap are padded to 16 bits, hence two bytes for 8 pixels.
    const std::uint8_t rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                   0x7F, 0, 0xFF, 0, 0xF7, 0, 0xFF, 0};
    const HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    const HBRUSH pattern = CreatePatternBrush(bits);
    // Deleted before the brush is used, so the picture also shows that the brush does not need the
    // bitmap any more.
    DeleteObject(bits);
    // The pattern takes its two colours from the context when it is painted, so they may be set
    // after the brush is made.
    SetTextColor(dc, RGB(160, 0, 0));
    FillRect(dc, {2, 22, 54, 38}, pattern);
    SetBkMode(dc, TRANSPARENT);
    const HBRUSH cross = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    {
        // Selected deletes this brush; the pattern was never selected and is deleted by hand
        // below.
        Selected brush(dc, cross);
        Ellipse(dc, 58, 20, 110, 40);
    }
    DeleteObject(pattern);
    ExpectGolden(canvas.bitmap(), "patterns");
}

TEST(GdiGolden, Text) {
    Canvas canvas(200, 96);
    const HDC dc = canvas.dc();
    SetBkMode(dc, TRANSPARENT);
    const char* faces[] = {"Arial", "Times New Roman", "Courier New", "MS Sans Serif", "System"};
    int y = 2;
    for (const char* face : faces) {
        // A negative height asks for the height of the characters, without the internal leading of
        // the cell.
        Selected font(dc, CreateFont(-13, 0, 0, 0, FW_DONTCARE, 0, 0, 0, 0, 0, 0, 0, 0, face));
        TextOut(dc, 2, y, face);
        y += 16;
    }
    Selected font(dc, CreateFont(-12, 0, 0, 0, FW_BOLD, 1, 1, 0, 0, 0, 0, 0, 0, "Arial"));
    SetTextColor(dc, RGB(0, 0, 160));
    RECT r{108, 2, 198, 94};
    // The '&' marks a prefix letter and is not drawn itself.
    DrawText(dc, "&Wrapped text, centred in its box", &r, DT_CENTER | DT_WORDBREAK);
    ExpectGolden(canvas.bitmap(), "text");
}

}  // namespace
}  // namespace merok::gdi
