/*
 * Records drawing calls into metafiles and checks what comes back: the pixels on playback, the
 * bytes in the Windows layout, and the refusal of damaged input. One scene, drawn by DrawScene,
 * goes both straight to a bitmap canvas and through a recording context, so the two pictures can
 * be compared. Bytes leave a metafile through Bits, which ends its handle, and enter through
 * FromBytes; HandMade builds them word by word for cases the scene does not cover. Counts of live
 * objects taken around a playback show that it leaves none behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/tests/canvas.h"
#include "testkit/testkit.h"

namespace merok::gdi {
namespace {

// Pixels a side of the square canvas. The scene relies on it: its mapping puts 32 units across it,
// and its last marker sits in column 63.
constexpr int kSize = 64;

// Every kind of call the recorder writes: objects made, selected and deleted, mapping,
// modes, figures, text, DIBs, block transfers from a context, clipping and regions.
void DrawScene(HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, 32, 32);
    SetViewportExt(dc, kSize, kSize);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    const HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 0, 200));
    const HGDIOBJ old_pen = SelectObject(dc, pen);
    const HGDIOBJ old_brush = SelectObject(dc, brush);
    SetBkMode(dc, OPAQUE);
    // In OPAQUE mode this yellow fills the gaps between the hatch lines of the brush, so the
    // recorded mode and colour show in the pixels.
    SetBkColor(dc, RGB(250, 250, 0));
    Rectangle(dc, 1, 1, 12, 10);
    RoundRect(dc, 14, 1, 30, 10, 4, 4);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Ellipse(dc, 1, 12, 10, 20);
    Pie(dc, 12, 12, 20, 20, 20, 16, 16, 12);
    Chord(dc, 22, 12, 30, 20, 30, 16, 22, 16);
    Arc(dc, 1, 21, 9, 29, 9, 25, 1, 25);
    MoveTo(dc, 10, 22);
    LineTo(dc, 18, 30);
    const POINT line[] = {{20, 22}, {24, 26}, {28, 22}};
    Polyline(dc, line);
    SetPolyFillMode(dc, WINDING);
    const POINT poly[] = {{20, 27}, {24, 31}, {28, 27}, {10, 30}, {12, 28}, {14, 30}};
    const int counts[] = {3, 3};
    PolyPolygon(dc, poly, counts);
    SelectObject(dc, old_brush);
    DeleteObject(brush);  // its slot goes to the next object made
    const HBRUSH solid = CreateSolidBrush(RGB(0, 160, 0));
    SelectObject(dc, solid);
    Polygon(dc, std::span<const POINT>(poly, 3));
    SelectObject(dc, old_brush);
    DeleteObject(solid);
    SelectObject(dc, old_pen);
    DeleteObject(pen);

    // Device units from here on, so the pixel transfers line up exactly.
    SetMapMode(dc, MM_TEXT);
    BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    // Two rows of 6 bytes, each padded to 8, in blue, green, red order and bottom row first: red
    // and green below, blue and black above.
    const std::uint8_t bits[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    StretchDIBits(dc, 40, 40, 8, 8, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 50, 40, 2, 2, 0, 0, 0, 2, bits, info, DIB_RGB_COLORS);
    // This context is gone when DrawScene returns, before a recorded scene is played, so the
    // transfers from it must carry their pixels in the records.
    testing::Canvas source(4, 4);
    PatBlt(source.dc(), 0, 0, 2, 4, BLACKNESS);
    BitBlt(dc, 56, 40, 4, 4, source.dc(), 0, 0, SRCCOPY);
    StretchBlt(dc, 56, 50, 8, 8, source.dc(), 0, 0, 4, 4, SRCCOPY);
    PatBlt(dc, 40, 56, 6, 2, DSTINVERT);
    SetTextColor(dc, RGB(0, 0, 120));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2, 44, "Mf");
    const RECT box{20, 44, 36, 60};
    // ETO_OPAQUE fills the box with the background colour even though the background mode is now
    // TRANSPARENT.
    ExtTextOut(dc, 22, 46, ETO_OPAQUE, &box, "Q", nullptr);
    SaveDC(dc);
    // The clip lets rows 60 to 63 through, so FillRgn paints the lower half of the ellipse; after
    // RestoreDC the inversion covers the whole of it.
    IntersectClipRect(dc, 0, 60, 20, 64);
    const HRGN region = CreateEllipticRgn(0, 56, 16, 64);
    const HBRUSH fill = CreateSolidBrush(RGB(128, 0, 128));
    FillRgn(dc, region, fill);
    RestoreDC(dc, -1);
    InvertRgn(dc, region);
    DeleteObject(fill);
    DeleteObject(region);
    SetPixel(dc, 63, 0, RGB(1, 2, 3));
}

// Makes a memory metafile of the scene. The caller owns the handle and must end it, by
// DeleteMetaFile or through Bits.
HMETAFILE RecordScene() {
    const HDC meta_dc = CreateMetaFile(nullptr);
    EXPECT_TRUE(meta_dc);
    DrawScene(meta_dc);
    return CloseMetaFile(meta_dc);
}

// Copies the metafile's bytes out. GetMetaFileBits ends the metafile and leaves its memory block
// to the caller, so the handle is dead afterwards and the block is freed here once copied.
std::vector<std::uint8_t> Bits(HMETAFILE metafile) {
    const HGLOBAL block = GetMetaFileBits(metafile);
    const auto* at = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
    std::vector<std::uint8_t> bytes(at, at + kernel::GlobalSize(block));
    kernel::GlobalUnlock(block);
    kernel::GlobalFree(block);
    return bytes;
}

// Makes a metafile from raw bytes, or answers a null handle when SetMetaFileBits refuses them. On
// success the block belongs to the metafile; on refusal it is still ours and is freed here.
HMETAFILE FromBytes(const std::vector<std::uint8_t>& bytes) {
    const HGLOBAL block = kernel::GlobalAlloc(kernel::GHND, static_cast<DWORD>(bytes.size()));
    std::memcpy(kernel::GlobalLock(block), bytes.data(), bytes.size());
    kernel::GlobalUnlock(block);
    const HMETAFILE metafile = SetMetaFileBits(block);
    if (!metafile) kernel::GlobalFree(block);
    return metafile;
}

// A metafile written by hand: the header, then each record as its function and words.
std::vector<std::uint8_t> HandMade(
    std::uint16_t type, const std::vector<std::pair<std::uint16_t, std::vector<int>>>& records,
    std::uint16_t objects) {
    ByteWriter body;
    for (const auto& [function, words] : records) {
        // A record's size counts words and includes its own 3: two for the size, one for the
        // function. A Rectangle with 4 parameters is 7 words.
        body.u32(static_cast<std::uint32_t>(3 + words.size())).u16(function);
        for (int w : words) body.u16(static_cast<std::uint16_t>(w));
    }
    body.u32(3).u16(meta::kEof);
    ByteWriter out;
    out.u16(type).u16(meta::kHeaderWords).u16(meta::kVersion300);
    // The total needs the finished body, which is why the header is written second. With one such
    // Rectangle it is (18 + 14 + 6) / 2 = 19 words.
    out.u32(static_cast<std::uint32_t>((meta::kHeaderBytes + body.size()) / 2));
    out.u16(objects).u32(8).u16(0).bytes(body.data());
    return out.take();
}

TEST(GdiMetaFile, ARecordedDrawingPlaysBackToTheSamePixels) {
    testing::Canvas direct(kSize, kSize), played(kSize, kSize);
    // Counted once the canvases exist, so that the comparison covers just the drawing, the
    // recording and the playing.
    const auto before = testing::LiveObjects();
    DrawScene(direct.dc());
    const HMETAFILE metafile = RecordScene();
    ASSERT_TRUE(metafile);
    ASSERT_TRUE(PlayMetaFile(played.dc(), metafile));
    EXPECT_TRUE(*BitmapRaster(direct.bitmap()) == *BitmapRaster(played.bitmap()));
    EXPECT_EQ(GetPixel(played.dc(), 63, 0), RGB(1, 2, 3));
    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_EQ(LiveHandleCount(HandleKind::kMetaFile), 0u);
    EXPECT_EQ(testing::LiveObjects(), before);
}

TEST(GdiMetaFile, PlayingLeavesTheContextsStateAndObjectsAsTheyWere) {
    testing::Canvas canvas(16, 16);
    const HDC meta_dc = CreateMetaFile(nullptr);
    SetMapMode(meta_dc, MM_LOMETRIC);
    SetTextColor(meta_dc, RGB(9, 9, 9));
    SelectObject(meta_dc, CreatePen(PS_DASH, 1, RGB(1, 1, 1)));  // never deleted by the caller
    LineTo(meta_dc, 5, 5);
    const HGDIOBJ leaked = SelectObject(meta_dc, GetStockObject(BLACK_PEN));
    DeleteObject(leaked);
    const HMETAFILE metafile = CloseMetaFile(meta_dc);
    const HGDIOBJ pen = GetCurrentObject(canvas.dc(), OBJ_PEN);
    const auto before = testing::LiveObjects();
    ASSERT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    EXPECT_EQ(GetMapMode(canvas.dc()), MM_TEXT);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen);
    EXPECT_EQ(testing::LiveObjects(), before);
    DeleteMetaFile(metafile);
}

TEST(GdiMetaFile, TheBytesAreTheWindowsLayoutAndRoundTrip) {
    const HMETAFILE metafile = RecordScene();
    // Copied first, because Bits ends the original below.
    const HMETAFILE copy = CopyMetaFile(metafile, nullptr);
    ASSERT_TRUE(copy);
    const std::vector<std::uint8_t> bytes = Bits(metafile);
    EXPECT_FALSE(PlayMetaFile(HDC{}, metafile));  // the handle ended with GetMetaFileBits
    ByteReader r(bytes);
    EXPECT_EQ(r.u16(), meta::kMemoryMetaFile);
    EXPECT_EQ(r.u16(), meta::kHeaderWords);
    EXPECT_EQ(r.u16(), meta::kVersion300);
    EXPECT_EQ(r.u32() * 2, bytes.size());
    // Slots: the pen, the hatch brush (its slot then taken by the solid one), the stock grey
    // brush, the region and the brush that fills it.
    EXPECT_EQ(r.u16(), 5);
    EXPECT_EQ(bytes[bytes.size() - 6], 3);  // the end record: 3 words, function 0
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    const HMETAFILE again = FromBytes(bytes);
    ASSERT_TRUE(again);
    // Bits also ends both metafiles here, so no DeleteMetaFile is needed.
    EXPECT_EQ(Bits(again), bytes);
    EXPECT_EQ(Bits(copy), bytes);
}

// Notes each record's function in the vector whose address comes in data, and answers 0 at the
// third one to stop the enumeration.
int CollectFunctions(HDC, HANDLETABLE*, const METARECORD* record, int, LPARAM data) {
    auto* seen = reinterpret_cast<std::vector<int>*>(data);
    seen->push_back(record->rdFunction);
    return seen->size() < 3 ? 1 : 0;
}

int PlayEach(HDC dc, HANDLETABLE* table, const METARECORD* record, int objects, LPARAM) {
    PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
    return 1;
}

TEST(GdiMetaFile, EnumerationSeesEachRecordAndStopsWhenAsked) {
    const HMETAFILE metafile = RecordScene();
    testing::Canvas canvas(kSize, kSize), played(kSize, kSize);
    std::vector<int> seen;
    EXPECT_FALSE(
        EnumMetaFile(canvas.dc(), metafile, CollectFunctions, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen,
              (std::vector<int>{meta::kSetMapMode, meta::kSetWindowOrg, meta::kSetWindowExt}));
    const auto before = testing::LiveObjects();
    // The first pass only noted functions and drew nothing, so the canvas is still blank and can
    // be compared with a full playback.
    EXPECT_TRUE(EnumMetaFile(canvas.dc(), metafile, PlayEach, 0));
    EXPECT_EQ(testing::LiveObjects(), before);
    PlayMetaFile(played.dc(), metafile);
    EXPECT_TRUE(*BitmapRaster(canvas.bitmap()) == *BitmapRaster(played.bitmap()));
    DeleteMetaFile(metafile);
}

TEST(GdiMetaFile, AHandMadeDiskMetaFilePlaysAndUnknownRecordsAreSkipped) {
    const COLORREF red = RGB(255, 0, 0);
    // Call parameters stand in reverse order: Rectangle {6, 6, 0, 0} is bottom, right, top, left.
    // With the window origin at -2, -2 it lands on device 2 to 8, the last row and column left
    // out. The brush colour is split into words, 0x00FF low and 0 high, which is red.
    const auto bytes = HandMade(meta::kDiskMetaFile,
                                {{meta::kCreateBrushIndirect, {BS_SOLID, 0x00FF, 0x0000, 0}},
                                 {meta::kSelectObject, {0}},
                                 {0x0999, {1, 2, 3, 4}},  // no such function
                                 {meta::kSetWindowOrg, {-2, -2}},
                                 {meta::kRectangle, {6, 6, 0, 0}},
                                 {meta::kSelectObject, {7}},  // no object there
                                 {meta::kDeleteObject, {0}}},
                                1);
    const HMETAFILE metafile = FromBytes(bytes);
    ASSERT_TRUE(metafile);
    testing::Canvas canvas(10, 8);
    const auto before = testing::LiveObjects();
    ASSERT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    // The brush is still selected when its delete record comes, yet playing must not leave it
    // alive.
    EXPECT_EQ(testing::LiveObjects(), before);
    EXPECT_EQ(testing::Picture(canvas.dc(), {0, 0, 10, 8}, {{red, 'r'}}),
              (std::vector<std::string>{"..........", "..........", "..######..", "..#rrrr#..",
                                        "..#rrrr#..", "..#rrrr#..", "..#rrrr#..", "..######.."}));
    DeleteMetaFile(metafile);
}

TEST(GdiMetaFile, BytesThatAreNoMetaFileAreRefusedAndDamagedRecordsEndThePlay) {
    const auto good = HandMade(meta::kMemoryMetaFile, {{meta::kRectangle, {4, 4, 0, 0}}}, 0);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case damages one byte by its offset: type at 0, header words at 2, version at 4 with
    // its high byte at 5, total size from 6. There 0xFF claims 255 words, 510 bytes, where 38 are
    // given.
    const Case refused[] = {{"type 3", 0, 3},
                            {"header of 8 words", 2, 8},
                            {"version 0x0200", 5, 2},
                            {"size past the bytes", 6, 0xFF}};
    for (const Case& c : refused) {
        auto bytes = good;
        bytes[c.at] = c.value;
        EXPECT_FALSE(FromBytes(bytes)) << c.what;
    }
    auto short_bytes = good;
    short_bytes.resize(10);
    EXPECT_FALSE(FromBytes(short_bytes));

    // A record whose size runs past the end, and one too short for its parameters.
    auto overrun = HandMade(meta::kMemoryMetaFile,
                            {{meta::kRectangle, {4, 4}}, {meta::kPolygon, {9, 0, 0}}}, 0);
    // The first record takes 3 + 2 words, 10 bytes, so this is the low byte of the second one's
    // size.
    overrun[meta::kHeaderBytes + 10] = 0x40;  // the second record now claims 64 words
    const HMETAFILE metafile = FromBytes(overrun);
    ASSERT_TRUE(metafile);
    testing::Canvas canvas(6, 6);
    // FromBytes accepted the bytes, since the header and the total size still agree; the damage is
    // met in the play, which still answers true.
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    EXPECT_EQ(testing::Picture(canvas.dc(), {0, 0, 6, 6})[0], "......");
    DeleteMetaFile(metafile);
}

// Found by fuzzing: a 347-byte metafile sets a 2 x 2 DIB to the device with an extent of about
// 30,000 x 21,000; the play paints what the canvas shows instead of allocating the whole box.
TEST(GdiMetaFile, ADibSetFarBeyondTheDevicePlaysClipped) {
    std::ifstream in(std::string(MEROK_TESTDATA) + "/gdi/metafile/dib-blit-unclipped.wmf",
                     std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    // A missing test file would read as no bytes and is caught here.
    ASSERT_EQ(bytes.size(), 347u);
    const HMETAFILE metafile = FromBytes(bytes);
    ASSERT_TRUE(metafile);
    testing::Canvas canvas(16, 16);
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    DeleteMetaFile(metafile);
}

TEST(GdiMetaFile, OnlyMemoryMetaFilesAreMade) {
    EXPECT_FALSE(CreateMetaFile("picture.wmf"));
    testing::Canvas canvas(2, 2);
    EXPECT_FALSE(CloseMetaFile(canvas.dc()));
    const HMETAFILE metafile = RecordScene();
    EXPECT_FALSE(CopyMetaFile(metafile, "copy.wmf"));
    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_FALSE(DeleteMetaFile(metafile));
    EXPECT_FALSE(GetMetaFileBits(metafile));
}

// Debian's libwmf reads what we record (skipped where its tools are not installed).
TEST(GdiMetaFile, LibwmfReadsOurMetaFile) {
    if (std::system("command -v wmf2svg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    const std::vector<std::uint8_t> bytes = Bits(RecordScene());
    // wmf2svg writes the scene's bitmaps as PNG files beside the SVG: all of it goes with the
    // directory.
    const merok::testkit::TempDir dir;
    const std::string base = (dir.path() / "merok_scene").string();
    {
        // The block closes the stream, so the bytes have reached the file before wmf2svg opens it.
        std::ofstream out(base + ".wmf", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    const std::string command = "wmf2svg -o " + base + ".svg " + base + ".wmf 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(base + ".svg");
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("ellipse"), std::string::npos);
    EXPECT_NE(svg.find("Mf"), std::string::npos);
}

}  // namespace
}  // namespace merok::gdi
