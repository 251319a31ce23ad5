// Measuring, repaint tests, copies and the conversions between bitmaps, DIBs and metafiles.
#include <gtest/gtest.h>

#include "host/tests/picture_fixtures.h"
#include "merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "qrlhost/pictures.h"

namespace {

using namespace merok::gdi;
using namespace merok::host::testing;
using Rows = std::vector<std::string>;

const Rows kBits24{"rgb.#", "#.bgr", "rrbb."};
const Rows kBits8{"rgbrg", "bbbrr", "ggrrb"};

std::vector<std::uint8_t> BlockBytesOf(HGLOBAL block) {
    const auto* at = static_cast<const std::uint8_t*>(merok::kernel::GlobalLock(block));
    std::vector<std::uint8_t> bytes(at, at + merok::kernel::GlobalSize(block));
    merok::kernel::GlobalUnlock(block);
    return bytes;
}

// The pixels of the bitmap a DIB makes.
Rows DibRows(HGLOBAL dib) {
    const HBITMAP bitmap = QLDIBTODDB(dib);
    Rows rows = BitmapRows(bitmap);
    DeleteObject(bitmap);
    return rows;
}

TEST_F(PictureTest, MetafilesAreMeasuredByTheirMappingMode) {
    // 96 pixels an inch on the screen.
    const struct {
        std::int16_t mode, x, y;
        std::int16_t width, height;
    } cases[] = {
        {MM_TEXT, 20, 12, 20, 12},
        {MM_LOMETRIC, 254, 127, 96, 48},    // tenths of a millimetre
        {MM_HIMETRIC, 2540, 1270, 96, 48},  // hundredths
        {MM_LOENGLISH, 100, 50, 96, 48},    // hundredths of an inch
        {MM_HIENGLISH, 1000, 500, 96, 48},  // thousandths
        {MM_TWIPS, 1440, 720, 96, 48},
        {MM_ISOTROPIC, 2540, 1270, 96, 48},  // hundredths of a millimetre
        {MM_ANISOTROPIC, 2540, 1270, 96, 48},
        {MM_ANISOTROPIC, 0, 1270, 0, 0},  // no size without both extents
    };
    for (const auto& c : cases) {
        pic_.kind = kPictureMetafile;
        pic_.metafile = {c.mode, c.x, c.y, HMETAFILE{}};
        PictureInfo info{-1, -1, 9, 9};
        ASSERT_TRUE(QLGETPICINFO(&pic_, &info));
        EXPECT_EQ(info.width, c.width) << c.mode;
        EXPECT_EQ(info.height, c.height) << c.mode;
        EXPECT_EQ(info.bits_per_pixel, 0);
    }
    // A mode that gives no size leaves the info as it was, and still answers true.
    pic_.metafile.mapping_mode = 9;
    PictureInfo info{-1, -1, 9, 9};
    EXPECT_TRUE(QLGETPICINFO(&pic_, &info));
    EXPECT_EQ(info.width, -1);
    pic_.kind = kPictureNone;

    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits8.bmp").c_str(), &pic_));
    ASSERT_TRUE(QLGETPICINFO(&pic_, &info));
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bits_per_pixel, 32);  // the screen's colour bitmaps
    EXPECT_FALSE(QLGETPICINFO(&pic_, nullptr));
}

TEST_F(PictureTest, OnlyAPlacedPictureOutsideTheUpdateNeedsNoPaint) {
    const RECT object{0, 0, 50, 50};
    const RECT far_away{10, 10, 20, 20}, corner{4, 2, 8, 8};
    // Nothing measurable: always painted.
    EXPECT_TRUE(QLPICTURENEEDSPAINT(&pic_, &object, &far_away));
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits24.bmp").c_str(), &pic_));
    EXPECT_FALSE(QLPICTURENEEDSPAINT(&pic_, &object, &far_away));
    EXPECT_TRUE(QLPICTURENEEDSPAINT(&pic_, &object, &corner));
    pic_.placement = 0;  // centred: (22, 23) to (27, 26)
    EXPECT_FALSE(QLPICTURENEEDSPAINT(&pic_, &object, &corner));
    const RECT its_corner{26, 25, 30, 30};
    EXPECT_TRUE(QLPICTURENEEDSPAINT(&pic_, &object, &its_corner));
    for (std::uint8_t sizing : {kSizingTiled, kSizingStretched}) {
        pic_.sizing = sizing;
        EXPECT_TRUE(QLPICTURENEEDSPAINT(&pic_, &object, &far_away)) << int(sizing);
    }
    EXPECT_FALSE(QLPICTURENEEDSPAINT(nullptr, &object, &far_away));
}

TEST_F(PictureTest, CopiesAreNewObjectsWithTheSameContents) {
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits8.bmp").c_str(), &pic_));
    pic_.sizing = kSizingTiled;
    Picture copy;
    QLINITPICTURE(&copy);
    ASSERT_TRUE(QLCOPYPICTURE(&copy, &pic_));
    EXPECT_EQ(copy.kind, kPictureBitmap);
    EXPECT_NE(copy.bitmap, pic_.bitmap);
    EXPECT_NE(copy.color_table, pic_.color_table);
    EXPECT_EQ(Colors(copy.color_table), Colors(pic_.color_table));
    EXPECT_EQ(BitmapRows(copy.bitmap), BitmapRows(pic_.bitmap));
    EXPECT_EQ(copy.sizing, kSizingNatural);  // sizing and placement are not copied

    // A metafile onto a picture that holds a bitmap: the bitmap is released (the fixture
    // checks that no object is left behind).
    Picture m;
    QLINITPICTURE(&m);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("wmf", "placeable.wmf").c_str(), &m));
    ASSERT_TRUE(QLCOPYMETAFILE(&copy, &m));
    EXPECT_EQ(copy.kind, kPictureMetafile);
    EXPECT_NE(copy.metafile.metafile, m.metafile.metafile);
    EXPECT_EQ(copy.metafile.x_extent, 2540);
    EXPECT_EQ(Rendered(copy), Rendered(m));
    // Onto itself: the same picture again.
    ASSERT_TRUE(QLCOPYPICTURE(&m, &m));
    EXPECT_EQ(Rendered(copy), Rendered(m));
    ASSERT_TRUE(QLCOPYPICTURE(&pic_, &pic_));
    EXPECT_EQ(BitmapRows(pic_.bitmap), kBits8);
    // Kinds that hold nothing to copy, and copies of the wrong kind.
    Picture empty;
    QLINITPICTURE(&empty);
    EXPECT_FALSE(QLCOPYPICTURE(&copy, &empty));
    EXPECT_FALSE(QLCOPYDDB(&copy, &m));
    EXPECT_FALSE(QLCOPYMETAFILE(&copy, &pic_));
    EXPECT_EQ(copy.kind, kPictureMetafile);
    QLDELETEPICTURE(&empty);
    QLDELETEPICTURE(&m);
    QLDELETEPICTURE(&copy);
}

TEST_F(PictureTest, BitmapsBecomeDibsWithTheWholeTableOfTheirDepth) {
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits8.bmp").c_str(), &pic_));
    EXPECT_FALSE(QLDDBTODIB(HBITMAP{}, HPALETTE{}, 0));
    // Depth 0: the bitmap's own, 24 bits for the screen's colour bitmaps.
    HGLOBAL dib = QLDDBTODIB(pic_.bitmap, HPALETTE{}, 0);
    ASSERT_TRUE(dib);
    auto bytes = BlockBytesOf(dib);
    merok::ByteReader r(bytes);
    r.skip(14);
    EXPECT_EQ(r.u16(), 24);
    EXPECT_EQ(bytes.size(), 40u + 16 * 3);
    EXPECT_EQ(DibRows(dib), kBits8);
    QLDESTROYDIB(dib);

    // At 8 bits with a palette of 3 colours: colours used 0 and a table of 256 entries, the
    // palette's first.
    const HPALETTE palette = QLPALETTEFROMCOLORTABLE(pic_.color_table);
    dib = QLDDBTODIB(pic_.bitmap, palette, 8);
    DeleteObject(palette);
    ASSERT_TRUE(dib);
    bytes = BlockBytesOf(dib);
    merok::ByteReader h(bytes);
    h.skip(32);
    EXPECT_EQ(h.u32(), 0u);  // colours used
    EXPECT_EQ(bytes.size(), 40u + 256 * 4 + 8 * 3);
    ColorTable table = QLGETDIBCOLORTABLE(dib);
    const auto colors = Colors(table);
    ASSERT_EQ(colors.size(), 256u);
    EXPECT_EQ(std::vector<COLORREF>(colors.begin(), colors.begin() + 4),
              (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 0}));
    QLDELETECOLORTABLE(table);
    EXPECT_EQ(DibRows(dib), kBits8);
    QLDESTROYDIB(dib);

    // The colour table of a bitmap, through a DIB of its own depth: none at 24 bits.
    table = QLGETDDBCOLORTABLE(pic_.bitmap);
    ASSERT_TRUE(table);
    EXPECT_EQ(UtilListCount(table), 0u);
    QLDELETECOLORTABLE(table);
    EXPECT_FALSE(QLGETDDBCOLORTABLE(HBITMAP{}));
    EXPECT_FALSE(QLDIBTODDB(HGLOBAL{}));
}

TEST_F(PictureTest, TheClipboardConvertsBetweenMetafilesDibsAndBitmaps) {
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits24.bmp").c_str(), &pic_));
    // A bitmap as a metafile: anisotropic, its size in hundredths of a millimetre; drawn, the
    // same pixels.
    MetafilePicture m{};
    ASSERT_TRUE(merok::host::BitmapPictureToMetafile(&pic_, &m));
    EXPECT_EQ(m.mapping_mode, MM_ANISOTROPIC);
    EXPECT_EQ(m.x_extent, 132);  // 5 pixels at 96 an inch: 1.32 mm
    EXPECT_EQ(m.y_extent, 79);
    Picture as_metafile;
    QLINITPICTURE(&as_metafile);
    as_metafile.kind = kPictureMetafile;
    as_metafile.metafile = m;
    EXPECT_EQ(Rendered(as_metafile), Rendered(pic_));

    // And back into a bitmap picture, drawn at the size it measures.
    Picture back;
    QLINITPICTURE(&back);
    ASSERT_TRUE(merok::host::MetafileToBitmapPicture(&as_metafile.metafile, &back));
    EXPECT_EQ(back.kind, kPictureBitmap);
    EXPECT_EQ(BitmapRows(back.bitmap), kBits24);
    QLDELETEPICTURE(&back);
    QLDELETEPICTURE(&as_metafile);

    EXPECT_FALSE(merok::host::BitmapPictureToMetafile(&as_metafile, &m));  // kind 0
    const MetafilePicture unmeasured{MM_ANISOTROPIC, 0, 0, HMETAFILE{}};
    EXPECT_FALSE(merok::host::MetafileToDib(&unmeasured));
    EXPECT_FALSE(merok::host::DibToMetafile(HGLOBAL{}, &m));
}

TEST_F(PictureTest, RealisingAPicturesPaletteNeedsAColourTable) {
    DeviceCanvas canvas(2, 2);
    // No table: nothing to realise.
    Picture empty{};
    EXPECT_FALSE(QLREALIZEPALETTEFORPIC(&empty, canvas.device()));
    EXPECT_FALSE(QLREALIZEPALETTEFORPIC(&pic_, canvas.device()));
    EXPECT_FALSE(QLREALIZEPALETTEFORPIC(nullptr, canvas.device()));
    // The true-colour screen maps no colours; the palette is gone again afterwards (the
    // fixture counts palettes).
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits8.bmp").c_str(), &pic_));
    EXPECT_FALSE(QLREALIZEPALETTEFORPIC(&pic_, canvas.device()));
}

}  // namespace
