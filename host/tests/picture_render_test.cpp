#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "host/tests/picture_fixtures.h"
#include "merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "qrlhost/pictures.h"

namespace {

using namespace merok::gdi;
using namespace merok::host::testing;
using Rows = std::vector<std::string>;

const Rows kBits24{"rgb.#", "#.bgr", "rrbb."};

// The rows of a white canvas of the size with the picture rows drawn at (x, y).
Rows Placed(const Rows& picture, int width, int height, int x, int y) {
    Rows canvas(static_cast<std::size_t>(height),
                std::string(static_cast<std::size_t>(width), '.'));
    for (std::size_t r = 0; r < picture.size(); ++r)
        for (std::size_t c = 0; c < picture[r].size(); ++c)
            canvas[static_cast<std::size_t>(y) + r][static_cast<std::size_t>(x) + c] =
                picture[r][c];
    return canvas;
}

// Each character and row twice.
Rows Doubled(const Rows& rows) {
    Rows out;
    for (const std::string& row : rows) {
        std::string wide;
        for (char c : row) wide += std::string(2, c);
        out.push_back(wide);
        out.push_back(wide);
    }
    return out;
}

class PictureRender : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits24.bmp").c_str(), &pic_));
    }
    Rows Render(Picture& p, int canvas_w, int canvas_h, RECT rect, std::int16_t width = 0,
                std::int16_t height = 0, std::uint8_t grey = 0) {
        DeviceCanvas canvas(canvas_w, canvas_h);
        QLRENDERPICTURE(&p, canvas.device(), &rect, width, height, grey);
        return canvas.Rows();
    }
};

TEST_F(PictureRender, NaturalSizeIsPlacedByThePlacementCode) {
    const struct {
        std::uint16_t placement;
        int x, y;
    } cases[] = {
        {kPlaceTopLeft, 1, 1},
        {0, 3, 2},  // centred both ways
        {kPlaceRight | kPlaceBottom, 6, 4},
        {kPlaceLeft | kPlaceBottom, 1, 4},
        {kPlaceRight | kPlaceTop, 6, 1},
        {kPlaceTop, 3, 1},
        {0x0100 | kPlaceTopLeft, 1, 1},  // only the low byte counts
    };
    for (const auto& c : cases) {
        pic_.placement = c.placement;
        EXPECT_EQ(Render(pic_, 12, 8, {1, 1, 11, 7}), Placed(kBits24, 12, 8, c.x, c.y))
            << c.placement;
    }
}

TEST_F(PictureRender, AGivenSizeOrTheRectangleStretchesTheBitmap) {
    EXPECT_EQ(Render(pic_, 10, 6, {0, 0, 10, 6}, 10, 6), Doubled(kBits24));
    pic_.sizing = kSizingStretched;
    EXPECT_EQ(Render(pic_, 10, 6, {0, 0, 10, 6}), Doubled(kBits24));
    pic_.sizing = 7;  // any other value stretches too
    EXPECT_EQ(Render(pic_, 10, 6, {0, 0, 10, 6}), Doubled(kBits24));
}

TEST_F(PictureRender, TilesRepeatFromTheCornerUntilBothEdgesArePassed) {
    pic_.sizing = kSizingTiled;
    Rows two_by_two = Placed(kBits24, 12, 7, 0, 0);
    for (auto [x, y] : {std::pair{5, 0}, {0, 3}, {5, 3}})
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 5; ++c)
                if (x + c < 12 && y + r < 7) two_by_two[y + r][x + c] = kBits24[r][c];
    // The rectangle ends inside the second tile each way: its tiles are drawn whole, and the
    // canvas beyond the rectangle shows them.
    EXPECT_EQ(Render(pic_, 12, 7, {0, 0, 7, 4}), two_by_two);

    // A bitmap 30 pixels wide over a rectangle 100 wide: 4 copies in the row.
    DeviceCanvas source(30, 1);
    SetPixel(source.dc(), 0, 0, RGB(255, 0, 0));
    Picture strip;
    QLINITPICTURE(&strip);
    strip.kind = kPictureBitmap;
    strip.sizing = kSizingTiled;
    strip.bitmap = CreateCompatibleBitmap(HDC{}, 30, 1);
    const HDC memory = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(memory, strip.bitmap);
    BitBlt(memory, 0, 0, 30, 1, source.dc(), 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    const Rows row = Render(strip, 110, 1, {0, 0, 100, 1});
    EXPECT_EQ(std::count(row[0].begin(), row[0].end(), 'r'), 4);
    EXPECT_EQ(row[0].find('r', 91), std::string::npos);
    QLDELETEPICTURE(&strip);
}

TEST_F(PictureRender, GreyDrawsEachColoursGreyValue) {
    // Red 77, green 150, blue 28; white and black stay.
    EXPECT_EQ(Render(pic_, 5, 3, {0, 0, 5, 3}, 0, 0, 1), (Rows{"752.#", "#.257", "7722."}));
    // The picture itself keeps its colours.
    EXPECT_EQ(Render(pic_, 5, 3, {0, 0, 5, 3}), kBits24);
}

TEST_F(PictureRender, TheClipBoxCutsDestinationAndSourceAlike) {
    pic_.sizing = kSizingStretched;
    DeviceCanvas canvas(10, 6);
    const DeviceShape clip{2, 0, 6, 6};
    DEVICESETCLIP(canvas.device(), &clip);
    const RECT rect{0, 0, 10, 6};
    QLRENDERPICTURE(&pic_, canvas.device(), &rect, 0, 0, 0);
    DEVICESETCLIP(canvas.device(), nullptr);  // pixels outside a clip do not read
    Rows expected = Doubled(kBits24);
    for (std::string& row : expected)
        for (std::size_t x = 0; x < row.size(); ++x)
            if (x < 2 || x >= 6) row[x] = '.';
    EXPECT_EQ(canvas.Rows(), expected);
}

TEST_F(PictureRender, NothingIsDrawnWithoutAPictureADeviceOrAContext) {
    const RECT rect{0, 0, 5, 3};
    const Rows white(3, ".....");
    Picture empty;
    QLINITPICTURE(&empty);
    EXPECT_EQ(Render(empty, 5, 3, rect), white);
    empty.kind = kPictureDib;  // held, never drawn
    EXPECT_EQ(Render(empty, 5, 3, rect), white);
    empty.kind = kPictureNone;
    QLDELETEPICTURE(&empty);
    Device unbound;
    QLRENDERPICTURE(&pic_, &unbound, &rect, 0, 0, 0);
    QLRENDERPICTURE(&pic_, nullptr, &rect, 0, 0, 0);
    QLRENDERPICTURE(nullptr, nullptr, nullptr, 0, 0, 0);
}

// ---- Metafiles ----

// A drawing in device units: a red box with a black frame, a blue ellipse, a line.
void Scene(HDC dc) {
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, red);
    Rectangle(dc, 1, 1, 9, 6);
    SelectObject(dc, blue);
    Ellipse(dc, 10, 2, 18, 10);
    SelectObject(dc, old);
    MoveTo(dc, 0, 11);
    LineTo(dc, 20, 11);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(PictureRender, ARecordedMetafilePlaysBackToTheSamePixels) {
    const HDC recorder = CreateMetaFile(nullptr);
    Scene(recorder);
    Picture m;
    QLINITPICTURE(&m);
    m.kind = kPictureMetafile;
    m.metafile = {MM_TEXT, 20, 12, CloseMetaFile(recorder)};
    ASSERT_TRUE(m.metafile.metafile);

    DeviceCanvas direct(24, 14);
    const int saved = SaveDC(direct.dc());
    SetViewportOrg(direct.dc(), 2, 1);
    Scene(direct.dc());
    RestoreDC(direct.dc(), saved);
    m.placement = kPlaceTopLeft;
    EXPECT_EQ(Render(m, 24, 14, {2, 1, 24, 14}), direct.Rows());

    // Through the stored form and back: the same pixels again.
    Picture back;
    QLINITPICTURE(&back);
    ASSERT_TRUE(Restore(Stored(m), &back, kPictureDataVersion, {}));
    EXPECT_EQ(Render(back, 24, 14, {2, 1, 24, 14}), direct.Rows());
    QLDELETEPICTURE(&back);
    QLDELETEPICTURE(&m);
}

TEST_F(PictureRender, AHandAssembledPlaceableMetafilePlaysAtItsSize) {
    Picture m;
    QLINITPICTURE(&m);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("wmf", "placeable.wmf").c_str(), &m));
    // 1440 x 720 units at 1440 an inch: 2540 x 1270 hundredths of a millimetre.
    EXPECT_EQ(m.metafile.mapping_mode, MM_ANISOTROPIC);
    EXPECT_EQ(m.metafile.x_extent, 2540);
    EXPECT_EQ(m.metafile.y_extent, 1270);
    PictureInfo info{};
    ASSERT_TRUE(QLGETPICINFO(&m, &info));
    EXPECT_EQ(info.width, 96);
    EXPECT_EQ(info.height, 48);
    EXPECT_EQ(info.bits_per_pixel, 0);
    // Natural size: the red box covers the left half (its window is 40 x 20, the box 20 x 20).
    const Rows natural = Render(m, 100, 50, {0, 0, 100, 50});
    EXPECT_EQ(natural[10][10], 'r');
    EXPECT_EQ(natural[47][47], 'r');
    EXPECT_EQ(natural[10][60], '.');
    // Tiles of 20 x 10: two red boxes in each row of tiles.
    m.sizing = kSizingTiled;
    const Rows tiled = Render(m, 40, 20, {0, 0, 40, 20}, 20, 10);
    for (int x : {2, 22}) EXPECT_EQ(tiled[12][static_cast<std::size_t>(x)], 'r') << x;
    for (int x : {12, 32}) EXPECT_EQ(tiled[12][static_cast<std::size_t>(x)], '.') << x;
    QLDELETEPICTURE(&m);
}

TEST_F(PictureRender, APlainMetafileOfAnySizeFieldLoadsAndFillsTheRectangle) {
    Picture m;
    QLINITPICTURE(&m);
    const auto file = Fixture("wmf", "plain.wmf");
    ASSERT_NE(merok::ByteReader(file.data() + 6, 4).u32(), 18u);  // its size, in words
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("wmf", "plain.wmf").c_str(), &m));
    EXPECT_EQ(m.metafile.x_extent, 0);
    // No extents: natural size is the rectangle's.
    const Rows rows = Render(m, 40, 20, {0, 0, 40, 20});
    EXPECT_EQ(rows[5][5], 'r');
    EXPECT_EQ(rows[5][30], '.');
    QLDELETEPICTURE(&m);

    // Refused: not a metafile, a wrong header size, an unknown version, units of 0.
    const auto with = [&](const char* name, std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> b = Fixture("wmf", name);
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {{"type 3", with("plain.wmf", 0, {3, 0})},
                 {"header of 10 words", with("plain.wmf", 2, {10, 0})},
                 {"version 0x0200", with("plain.wmf", 4, {0, 2})},
                 {"size past the end", with("plain.wmf", 6, {0xFF, 0, 0, 0})},
                 {"placeable, 0 units an inch", with("placeable.wmf", 14, {0, 0})},
                 {"placeable, no metafile after it", with("placeable.wmf", 22, {0, 0})},
                 {"too short", std::vector<std::uint8_t>(file.begin(), file.begin() + 21)}};
    for (const auto& c : cases) {
        const std::string path = (dir / "bad.wmf").string();
        WriteFile(path, c.file);
        EXPECT_FALSE(QLLOADPICTURE(path.c_str(), &pic_)) << c.what;
        EXPECT_EQ(pic_.kind, kPictureBitmap) << c.what;
    }
}

// Debian's libwmf reads the metafiles we record (skipped where its tools are not installed).
TEST_F(PictureRender, LibwmfReadsTheMetafileMadeFromABitmap) {
    if (std::system("command -v wmf2svg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    MetafilePicture m{};
    ASSERT_TRUE(merok::host::BitmapPictureToMetafile(&pic_, &m));
    const HGLOBAL bits = GetMetaFileBits(m.metafile);
    const auto* at = static_cast<const std::uint8_t*>(merok::kernel::GlobalLock(bits));
    const std::vector<std::uint8_t> bytes(at, at + merok::kernel::GlobalSize(bits));
    merok::kernel::GlobalUnlock(bits);
    merok::kernel::GlobalFree(bits);
    const std::string base = (dir / "picture").string();
    WriteFile(base + ".wmf", bytes);
    const std::string command = "wmf2svg -o " + base + ".svg " + base + ".wmf 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto svg = Fixture(base + ".svg");
    const std::string text(svg.begin(), svg.end());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("<image"), std::string::npos) << text;
}

}  // namespace
