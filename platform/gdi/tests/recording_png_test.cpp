/*
 * Checks two ways of pinning down drawing results. One test draws through a recording context,
 * then compares the logged strings with the calls made, in order. The other sends a small raster
 * through the PNG encoder and back, then feeds the decoder damaged copies.
 */
#include <gtest/gtest.h>

#include "platform/gdi/tests/canvas.h"

namespace merok::gdi {
namespace {

TEST(GdiRecording, ARecordingContextLogsEachCallWithItsArguments) {
    // Compared again at the end, so a context or pen left alive fails the test.
    const auto before = testing::LiveObjects();
    const HDC dc = CreateRecordingDC(20, 10);
    ASSERT_TRUE(dc);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const HGDIOBJ old = SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    MoveTo(dc, 1, 2);
    LineTo(dc, 10, 2);
    EXPECT_EQ(GetPixel(dc, 6, 2), RGB(0, 255, 255));  // it still draws: red XOR white
    // COLORREF keeps red in the low byte, so this blue is logged as 0xff0000.
    SetTextColor(dc, RGB(0, 0, 255));
    TextOut(dc, 0, 0, "hi");
    const RECT r{0, 0, 5, 5};
    FillRect(dc, r, HBRUSH{GetStockObject(BLACK_BRUSH).value});
    // DSTINVERT reads no source, so a null HDC will do; it is logged as #0.
    BitBlt(dc, 0, 0, 2, 2, HDC{}, 0, 0, DSTINVERT);
    SelectObject(dc, old);
    char pen_hex[16];
    std::snprintf(pen_hex, sizeof pen_hex, "#%x", pen.value);
    char brush_hex[16];
    std::snprintf(brush_hex, sizeof brush_hex, "#%x", GetStockObject(BLACK_BRUSH).value);
    char old_hex[16];
    std::snprintf(old_hex, sizeof old_hex, "#%x", old.value);
    EXPECT_EQ(
        RecordedCalls(dc),
        (std::vector<std::string>{
            std::string("SelectObject(") + pen_hex + ")", "SetROP2(7)", "MoveTo(1,2)",
            "LineTo(10,2)", "SetTextColor(0xff0000)", "TextOut(0,0,\"hi\")",
            std::string("FillRect({0,0,5,5},") + brush_hex + ")", "BitBlt(0,0,2,2,#0,0,0,0x550009)",
            std::string("SelectObject(") + old_hex + ")"}));
    ClearRecordedCalls(dc);
    // The log is emptied first, so a LineTo recorded after this would show.
    RecordCalls(dc, false);
    LineTo(dc, 0, 0);
    EXPECT_TRUE(RecordedCalls(dc).empty());
    DeleteDC(dc);
    DeleteObject(pen);
    EXPECT_EQ(testing::LiveObjects(), before);
}

TEST(GdiPng, EncodedRastersDecodeToTheSamePixels) {
    Raster raster(5, 3, kWhitePixel);
    raster.Set(0, 0, 0x123456);
    // The cut-out below starts at (3,1), which puts this pixel at (1,1) there.
    raster.Set(4, 2, 0xFF0000);
    const auto bytes = EncodePng(raster);
    EXPECT_EQ(bytes, EncodePng(raster));  // the same bytes every time
    const auto decoded = DecodePng(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(*decoded == raster);
    // Part of a raster, as for one window of the screen.
    const auto part = DecodePng(EncodePng(raster, {3, 1, 5, 3}));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Width(), 2);
    EXPECT_EQ(part->At(1, 1), 0xFF0000u);
    // Damage anywhere is refused.
    for (std::size_t at : {std::size_t{0}, std::size_t{20}, bytes.size() - 10}) {
        auto bad = bytes;
        // One flipped bit is enough: the offsets fall in the signature, the image header and the
        // closing chunk.
        bad[at] ^= 0x40;
        EXPECT_FALSE(DecodePng(bad)) << at;
    }
    EXPECT_FALSE(DecodePng(std::span(bytes).first(bytes.size() - 5)));
}

}  // namespace
}  // namespace merok::gdi
