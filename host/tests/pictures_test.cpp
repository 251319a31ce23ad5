/*
 * Loads small bitmap and metafile files into a Picture and checks its kind, pixels and colour
 * table, then writes pictures out and reads them back. Two written forms are covered: the
 * container value, through Stored and Restore, and the plain storage file, in which a metafile
 * leaves only its head. The tests of damaged input first fill a picture, offer it bad bytes and
 * then compare its handles with a copy taken before. Pictures that a test makes itself go through
 * QLINITPICTURE before use and QLDELETEPICTURE after it, while pic_ comes ready from the fixture.
 */
#include "qrlhost/pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/tests/container_fixture.h"
#include "host/tests/picture_fixtures.h"
#include "merok/bytes.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace merok::gdi;
using namespace merok::host::testing;
using merok::ByteWriter;
using Rows = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// ---- Loading bitmap files ----

struct BmpCase {
    const char* file;
    // One string for each row from the top, one character for each pixel. In the 1-bit picture '#'
    // is black and '.' is white.
    Rows rows;
    // The entries the loaded table must hold, which is the count in the file and not the most the
    // depth allows: bits8.bmp has 8 bits a pixel but 3 entries. At 24 bits the count is 0.
    std::uint32_t table_entries;
};

class PictureBmp : public PictureTest, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(PictureBmp, LoadsAsABitmapWithItsColourTable) {
    const BmpCase& c = GetParam();
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", c.file).c_str(), &pic_));
    EXPECT_EQ(pic_.kind, kPictureBitmap);
    EXPECT_EQ(BitmapRows(pic_.bitmap), c.rows);
    EXPECT_EQ(UtilListCount(pic_.color_table), c.table_entries);
    // Sizing and placement are the picture's own.
    EXPECT_EQ(pic_.sizing, kSizingNatural);
    EXPECT_EQ(pic_.placement, kPlacementInitial);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureBmp,
                         ::testing::Values(BmpCase{"bits1.bmp", {"#..#.", ".##.#", "#####"}, 2},
                                           BmpCase{"bits4.bmp", {"rgb.#", "#.bgr", "rrbb."}, 16},
                                           BmpCase{"bits8.bmp", {"rgbrg", "bbbrr", "ggrrb"}, 3},
                                           BmpCase{"nofilehdr.bmp", {"rgbrg", "bbbrr", "ggrrb"}, 3},
                                           BmpCase{"bits24.bmp", {"rgb.#", "#.bgr", "rrbb."}, 0},
                                           BmpCase{"rle8.bmp", {"rrrgg", "bbbbb", ".rgb."}, 4},
                                           BmpCase{"core1.bmp", {"rbbrr", "brrbb", "rrrbb"}, 2}),
                         [](const auto& info) {
                             // The test name is the file name up to the dot, so "bits1.bmp" gives
                             // "bits1". GoogleTest takes only letters, digits and underscores in
                             // these names, so the dot can't stay.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// The old core header is followed by blue, green, red triples with no fourth byte. Read in steps
// of four, the second entry would start one byte late and its blue would be lost.
TEST_F(PictureTest, CoreHeaderTablesAreReadAsThreeByteEntries) {
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "core1.bmp").c_str(), &pic_));
    EXPECT_EQ(Colors(pic_.color_table), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255)}));
}

TEST_F(PictureTest, TheLastThreeLettersOfTheNameChooseTheLoader) {
    // Each name below gets these same valid bitmap bytes, so a refusal can come only from the
    // name. "xbmp" loads without any dot, and "pic.gif" is refused although its contents are a
    // bitmap.
    const Bytes bmp = Fixture("bmp", "bits1.bmp");
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"PIC.BMP", true},  {"xbmp", true}, {"pic.Bmp", true},
                 {"pic.gif", false}, {"bmp", false}, {"", false}};
    for (const auto& c : cases) {
        // Names shorter than four characters are refused as they are, before any file.
        const std::string path = std::strlen(c.name) < 4 ? c.name : (dir / c.name).string();
        // The file is written even for a name that will be refused. An empty name can't be created
        // on disk, so "empty" stands in for it here, while the loader is still given the empty
        // string.
        WriteFile((dir / (*c.name ? c.name : "empty")).string(), bmp);
        Picture p;
        QLINITPICTURE(&p);
        EXPECT_EQ(QLLOADPICTURE(path.c_str(), &p), c.loads) << c.name;
        QLDELETEPICTURE(&p);
    }
    EXPECT_FALSE(QLLOADPICTURE(nullptr, &pic_));
    EXPECT_FALSE(QLLOADPICTURE((dir / "missing.bmp").string().c_str(), &pic_));
    EXPECT_FALSE(QLLOADPICTURE(FixturePath("bmp", "bits1.bmp").c_str(), nullptr));
}

TEST_F(PictureTest, LoadingReleasesTheEmptyTableOfAFreshPicture) {
    const std::uint32_t lists = UtilListLiveCount();  // the fixture's picture holds one
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits8.bmp").c_str(), &pic_));
    EXPECT_EQ(UtilListLiveCount(), lists);
    // This load replaces a filled picture, not a fresh one: the table that came with bits8.bmp
    // must go too, which takes the count one below where it started.
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("wmf", "plain.wmf").c_str(), &pic_));
    EXPECT_EQ(UtilListLiveCount(), lists - 1);  // a metafile has no table
}

// Damaged files: each is refused and the picture keeps what it had.
TEST_F(PictureTest, DamagedBitmapFilesAreRefusedAndChangeNothing) {
    const Bytes good = Fixture("bmp", "bits8.bmp");  // file header 14, info header 40, 3 colours
    // Returns a copy of the good file with bytes replaced from a file offset. The info header
    // starts at 14, so width is at 18, height at 22, planes at 26, depth at 28, compression at 30,
    // image size at 34 and colours used at 46. The copy isn't bounds-checked, so offset and length
    // must stay inside the file.
    const auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Numbers are stored low byte first: {0x2C, 1} is 0x012C, or 300 colours, more than 8 bits can
    // index. The cut at 60 bytes falls 6 bytes into the table, which starts at 54, and the cut at
    // 20 leaves 6 bytes of the info header.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"header size 64", with(14, {64, 0, 0, 0})},
        {"header size 0", with(14, {0, 0, 0, 0})},
        {"width 0", with(18, {0, 0, 0, 0})},
        {"height 0", with(22, {0, 0, 0, 0})},
        {"two planes", with(26, {2, 0})},
        {"16 bits a pixel", with(28, {16, 0})},
        {"bit-field compression", with(30, {3, 0, 0, 0})},
        {"RLE8 at 8 bits is fine, RLE4 is not", with(30, {2, 0, 0, 0})},
        {"300 colours used", with(46, {0x2C, 1, 0, 0})},
        {"bits offset past the end", with(10, {0xFF, 0, 0, 0})},
        {"image size past the end", with(34, {0xFF, 0xFF, 0, 0})},
        {"huge width", with(18, {0xFF, 0x7F, 0, 0})},
        {"cut in the bits", Bytes(good.begin(), good.end() - 1)},
        {"cut in the table", Bytes(good.begin(), good.begin() + 60)},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20)},
        // A few bytes of RLE8 would cover a bitmap of more than 2^24 pixels.
        {"RLE8 of 4100 x 4100",
         [] {
             Bytes b = Fixture("bmp", "rle8.bmp");
             // Puts 0x1004, which is 4100, into both width and height. The product is 16,810,000
             // pixels, just above 2^24 = 16,777,216.
             for (std::size_t at : {18, 22}) b[at] = 0x04, b[at + 1] = 0x10;
             return b;
         }()},
    };
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits1.bmp").c_str(), &pic_));
    // A plain copy that shares its handles with pic_. It serves for comparison only and must not
    // be passed to QLDELETEPICTURE, or the same bitmap and table would be released twice.
    const Picture before = pic_;
    for (const auto& c : cases) {
        const std::string path = (dir / "bad.bmp").string();
        WriteFile(path, c.file);
        EXPECT_FALSE(QLLOADPICTURE(path.c_str(), &pic_)) << c.what;
        EXPECT_EQ(pic_.kind, before.kind) << c.what;
        EXPECT_EQ(pic_.bitmap, before.bitmap) << c.what;
        EXPECT_EQ(pic_.color_table, before.color_table) << c.what;
    }
    // Equal handles don't prove that the bitmap behind them was left alone, so the pixels are read
    // once more.
    EXPECT_EQ(BitmapRows(pic_.bitmap), (Rows{"#..#.", ".##.#", "#####"}));
}

// ---- Stored pictures ----

// The stored bytes of a 5 x 3 DIB at 1 bit a pixel: header, black and white, rows from the
// bottom each padded to 4 bytes.
Bytes OneBitDib(std::initializer_list<std::uint8_t> rows_bottom_up) {
    ByteWriter w;
    // The 40-byte header: width 5, height 3, one plane, 1 bit a pixel, no compression, and an
    // image size of 12, which is 3 rows of 4 bytes. With the 8-byte table and the bits the whole
    // DIB is 60 bytes.
    w.u32(40).i32(5).i32(3).u16(1).u16(1).u32(0).u32(12).i32(0).i32(0).u32(0).u32(0);
    w.u32(0x00000000).u32(0x00FFFFFF);
    // The five pixels sit in the top bits of the first byte, leftmost highest. Black is entry 0,
    // so "#..#." becomes 01101 and then three unused bits: 0b01101000.
    for (std::uint8_t row : rows_bottom_up) w.u8(row).zeros(3);
    return w.take();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(PictureTest, StoredFormsAreTheirGoldenBytes) {
    // An empty picture: the 4-byte head alone.
    EXPECT_EQ(Stored(pic_), (Bytes{0, 0, 6, 0}));

    // A bitmap with a two-entry table: 1 bit a pixel, black and white.
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits1.bmp").c_str(), &pic_));
    // The head is kind, sizing and a two-byte placement with its low byte first. Tiled is 3 and
    // 0x0105 has two different bytes, so the expected head 1, 3, 5, 1 would show a swapped
    // placement.
    pic_.sizing = kSizingTiled;
    pic_.placement = 0x0105;
    EXPECT_EQ(Stored(pic_),
              Concat({{1, 3, 5, 1}, OneBitDib({0b00000000, 0b10010000, 0b01101000})}));

    // A metafile: mapping mode, extents, the size and the bits as the file holds them.
    Picture m;
    QLINITPICTURE(&m);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("wmf", "placeable.wmf").c_str(), &m));
    // The expected bits come from plain.wmf although placeable.wmf was loaded: the 22-byte
    // placeable header isn't stored, and only its effect on the extents remains.
    const Bytes wmf = Fixture("wmf", "plain.wmf");
    ByteWriter head;
    // The head of a metafile takes 14 bytes: kind, sizing, placement, mapping mode, two extents
    // and, at offset 10, the size of the bits that follow at 14.
    head.u8(3).u8(0).u16(6).i16(8).i16(2540).i16(1270).u32(static_cast<std::uint32_t>(wmf.size()));
    EXPECT_EQ(Stored(m), Concat({head.take(), wmf}));
    QLDELETEPICTURE(&m);
}

// A placeable metafile whose size counts its 22-byte header, as common writers make them, is
// read with the size of its records; any other size past the end is refused.
TEST_F(PictureTest, APlaceableMetafileMayCountItsHeaderInItsSize) {
    const Bytes plain = Fixture("wmf", "plain.wmf");
    // The metafile header follows the 22-byte placeable header and holds its size 6 bytes in, as a
    // count of 16-bit words, hence the offset 22 + 6.
    const auto with_size = [&](std::uint32_t words) {
        Bytes b = Fixture("wmf", "placeable.wmf");
        ByteWriter w;
        w.u32(words);
        std::copy(w.data().begin(), w.data().end(), b.begin() + 22 + 6);
        return b;
    };
    const std::uint32_t records = static_cast<std::uint32_t>(plain.size() / 2);
    const std::string path = (dir / "counted.wmf").string();
    // The placeable header's 22 bytes are 11 words, so this is the one larger count that is
    // accepted.
    WriteFile(path, with_size(records + 11));
    Picture m;
    QLINITPICTURE(&m);
    ASSERT_TRUE(QLLOADPICTURE(path.c_str(), &m));
    ByteWriter head;
    head.u8(3).u8(0).u16(6).i16(8).i16(2540).i16(1270).u32(static_cast<std::uint32_t>(plain.size()));
    // The stored bits equal plain.wmf byte for byte, size field included, so the 11 extra words
    // must not survive loading.
    EXPECT_EQ(Stored(m), Concat({head.take(), plain}));
    // Counts on both sides of the accepted one, records + 10 and records + 12, show that it is
    // matched exactly and not treated as an upper limit.
    for (std::uint32_t words : {records + 1, records + 10, records + 12}) {
        WriteFile(path, with_size(words));
        EXPECT_FALSE(QLLOADPICTURE(path.c_str(), &m)) << words;
    }
    QLDELETEPICTURE(&m);
}

// A table whose entry count is no depth's (here 3) stores the bitmap at 24 bits with no table
// at all, so that the reader, which sizes the table by the header, finds the bits in place.
TEST_F(PictureTest, ATableOfAnyOtherCountIsStoredAsTheHeaderDescribesIt) {
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits8.bmp").c_str(), &pic_));
    // The order matters, because both rounds share pic_ and its table only grows: the first round
    // adds nothing to the 3 entries, and the second appends 29.
    for (std::uint32_t entries : {3u, 32u}) {
        // The file's 3 colours, or those and more up to 32.
        while (UtilListCount(pic_.color_table) < entries)
            UtilListAppend(pic_.color_table, reinterpret_cast<void*>(std::uintptr_t{0x808080}));
        const Bytes stored = Stored(pic_, {0xCA, 0xFE});
        // The parts are the 4-byte head, the 40-byte header, three rows and the two trailing
        // bytes. Five pixels of 3 bytes make 15, padded to 16 a row, so 94 in all, with no room
        // for a table.
        ASSERT_EQ(stored.size(), 4u + 40 + 16 * 3 + 2) << entries;
        merok::ByteReader header(stored.data() + 4, 40);
        // Skips size, width, height and planes, 4 + 4 + 4 + 2 bytes, to reach the depth.
        header.skip(14);
        EXPECT_EQ(header.u16(), 24) << entries;  // bits a pixel

        Picture back;
        QLINITPICTURE(&back);
        ASSERT_TRUE(Restore(stored, &back, kPictureDataVersion, {0xCA, 0xFE})) << entries;
        EXPECT_EQ(BitmapRows(back.bitmap), (Rows{"rgbrg", "bbbrr", "ggrrb"})) << entries;
        QLDELETEPICTURE(&back);
    }
}

TEST_F(PictureTest, StoredPicturesRestoreToTheSamePictures) {
    // Two- and sixteen-colour pictures keep their own colours.
    for (const char* file : {"bmp/bits1.bmp", "bmp/core1.bmp", "bmp/bits4.bmp", "bmp/rle8.bmp",
                             "bmp/bits24.bmp", "wmf/placeable.wmf"}) {
        Picture p, back;
        QLINITPICTURE(&p);
        QLINITPICTURE(&back);
        ASSERT_TRUE(QLLOADPICTURE((std::string(MEROK_TESTDATA) + "/pictures/" + file).c_str(), &p));
        // Neither value is what a fresh picture has, 0 and 6, so a restore that dropped the head
        // would be noticed.
        p.sizing = 1;
        p.placement = 9;
        ASSERT_TRUE(Restore(Stored(p), &back, kPictureDataVersion, {})) << file;
        EXPECT_EQ(back.kind, p.kind) << file;
        EXPECT_EQ(back.sizing, 1) << file;
        EXPECT_EQ(back.placement, 9) << file;
        EXPECT_EQ(Rendered(back), Rendered(p)) << file;
        // Writing the restored picture again must give the same bytes. This catches a changed
        // depth or table that would still render alike.
        EXPECT_EQ(Stored(back), Stored(p)) << file;
        QLDELETEPICTURE(&p);
        QLDELETEPICTURE(&back);
    }
}

TEST_F(PictureTest, OldDataKeepsAnEmptyPictureInOneByte) {
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits1.bmp").c_str(), &pic_));
    const Bytes picture = Stored(pic_);
    // An empty picture of the old version, then a bitmap.
    const Bytes both = Concat({{0}, picture});
    Picture first, second;
    QLINITPICTURE(&first);
    QLINITPICTURE(&second);
    // Set before reading, so that the check below can tell a field left alone from one reset to 0.
    first.sizing = 3;
    // The second picture comes out right only if the first took exactly one byte. A reader that
    // took a four-byte head would start the bitmap three bytes late.
    ASSERT_TRUE(RestoreTwo(both, &first, &second, kPictureOldDataVersion));
    EXPECT_EQ(first.kind, kPictureNone);
    EXPECT_EQ(first.sizing, 3);  // no head to take it from
    EXPECT_EQ(second.kind, kPictureBitmap);
    EXPECT_EQ(BitmapRows(second.bitmap), (Rows{"#..#.", ".##.#", "#####"}));
    QLDELETEPICTURE(&first);
    QLDELETEPICTURE(&second);
    // At the current version the same byte is only the start of a head.
    Picture p;
    QLINITPICTURE(&p);
    EXPECT_FALSE(Restore(Bytes{0}, &p, kPictureDataVersion, {}));
    QLDELETEPICTURE(&p);
}

TEST_F(PictureTest, DamagedStoredPicturesAreRefusedAndChangeNothing) {
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits1.bmp").c_str(), &pic_));
    // The stored bitmap is 64 bytes: a 4-byte head, then the DIB. Offsets written below as 4 + n
    // therefore mean n bytes into the DIB header.
    const Bytes bitmap = Stored(pic_);
    Picture m;
    QLINITPICTURE(&m);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("wmf", "plain.wmf").c_str(), &m));
    const Bytes metafile = Stored(m);
    QLDELETEPICTURE(&m);
    const auto with = [](Bytes b, std::size_t at, std::vector<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // The cut at 30 leaves 26 of the 40 header bytes. The size 0x7FFFFFFF is the largest signed
    // 32-bit number, so adding it to an offset in that width would overflow. A metafile starts
    // with type 1 or 2, so 7 is refused. Twenty bytes hold its 18-byte header whole, but fewer
    // words than that header counts.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"head cut", {1, 0}},
        {"bitmap cut in the header", Bytes(bitmap.begin(), bitmap.begin() + 30)},
        {"bitmap cut in the bits", Bytes(bitmap.begin(), bitmap.end() - 1)},
        {"bitmap header of 12 bytes", with(bitmap, 4, {12, 0, 0, 0})},
        {"bitmap image size past the end", with(bitmap, 4 + 20, {0, 0, 1, 0})},
        {"bitmap of 2 planes", with(bitmap, 4 + 12, {2, 0})},
        {"metafile cut", Bytes(metafile.begin(), metafile.end() - 1)},
        {"metafile size past the end", with(metafile, 10, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"metafile bits that are no metafile", with(metafile, 14, {7, 0})},
        {"metafile shorter than its header says", with(metafile, 10, {20, 0, 0, 0})},
    };
    Picture target;
    QLINITPICTURE(&target);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits24.bmp").c_str(), &target));
    const Picture before = target;
    for (const auto& c : cases) {
        EXPECT_FALSE(Restore(c.bytes, &target, kPictureDataVersion, {})) << c.what;
        EXPECT_EQ(target.kind, before.kind) << c.what;
        EXPECT_EQ(target.bitmap, before.bitmap) << c.what;
        EXPECT_EQ(target.color_table, before.color_table) << c.what;
    }
    QLDELETEPICTURE(&target);
}

TEST_F(PictureTest, PlainFilesHoldTheKindAndOnlyABitmapsContents) {
    const std::string path = (dir / "pic.bin").string();
    // Writes one picture and reads the file into another, returning only the result of the read.
    // The file is closed in between, so reading starts afresh from its beginning. EXPECT is used
    // because ASSERT can't return from a lambda that yields a value.
    const auto round_trip = [&](Picture& p, Picture& back) {
        StorageHandle f = STORAGENEW(path.c_str(), 0);
        EXPECT_TRUE(QLPICTURETOSTORAGE(f, &p));
        STORAGECLOSE(f);
        f = STORAGEOPEN(path.c_str(), 0);
        const bool read = QLPICTUREFROMSTORAGE(f, &back);
        STORAGECLOSE(f);
        return read;
    };
    Picture back;
    QLINITPICTURE(&back);
    // Empty: the kind byte alone.
    ASSERT_TRUE(round_trip(pic_, back));
    EXPECT_EQ(std::filesystem::file_size(path), 1u);
    EXPECT_EQ(back.kind, kPictureNone);
    // A bitmap: head and DIB as in a container value.
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("bmp", "bits1.bmp").c_str(), &pic_));
    pic_.sizing = kSizingTiled;
    ASSERT_TRUE(round_trip(pic_, back));
    EXPECT_EQ(Fixture(path),
              Concat({{1, 3, 6, 0}, OneBitDib({0b00000000, 0b10010000, 0b01101000})}));
    EXPECT_EQ(back.kind, kPictureBitmap);
    EXPECT_EQ(back.sizing, kSizingTiled);
    EXPECT_EQ(BitmapRows(back.bitmap), (Rows{"#..#.", ".##.#", "#####"}));
    // A metafile keeps no contents there: it reads back empty.
    Picture m;
    QLINITPICTURE(&m);
    ASSERT_TRUE(QLLOADPICTURE(FixturePath("wmf", "plain.wmf").c_str(), &m));
    // back still holds the bitmap of the round before, so the empty result also shows that a
    // successful read replaces old contents.
    ASSERT_TRUE(round_trip(m, back));
    EXPECT_EQ(Fixture(path), (Bytes{3, 0, 6, 0}));
    EXPECT_EQ(back.kind, kPictureNone);
    QLDELETEPICTURE(&m);
    // A cut file is refused and leaves the picture alone.
    ASSERT_TRUE(round_trip(pic_, back));
    const Bytes whole = Fixture(path);
    // The byte removed is only padding of the last row, yet the file must count as cut.
    WriteFile(path, Bytes(whole.begin(), whole.end() - 1));
    StorageHandle f = STORAGEOPEN(path.c_str(), 0);
    const HBITMAP kept = back.bitmap;
    EXPECT_FALSE(QLPICTUREFROMSTORAGE(f, &back));
    STORAGECLOSE(f);
    EXPECT_EQ(back.bitmap, kept);
    QLDELETEPICTURE(&back);
}

}  // namespace
