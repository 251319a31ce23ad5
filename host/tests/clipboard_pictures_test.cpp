// Pictures on the clipboard: the form taken for format 0, foreign DIBs (sound and damaged),
// metafiles, conversions that give no image, and the picture forms of a copied object.
#include "host/tests/clipboard_fixture.h"
#include "host/tests/picture_fixtures.h"

namespace merok::host::testing {
namespace {

class ClipboardPictureTest : public ClipboardFixture {
protected:
    void SetUp() override {
        ClipboardFixture::SetUp();
        QLINITPICTURE(&pic_);
        QLINITPICTURE(&out_);
    }
    void TearDown() override {
        QLDELETEPICTURE(&pic_);
        QLDELETEPICTURE(&out_);
        ClipboardFixture::TearDown();
    }
    bool Load(const char* folder, const char* name, Picture* picture) {
        return QLLOADPICTURE(FixturePath(folder, name).c_str(), picture) & 0xFF;
    }
    PictureInfo Info(Picture* picture) {
        PictureInfo info{};
        QLGETPICINFO(picture, &info);
        return info;
    }
    Picture pic_{};
    Picture out_{};
};

TEST_F(ClipboardPictureTest, FormatZeroTakesBitmapThenDibThenMetafile) {
    // A 1-bit bitmap put as bitmap, a 4-bit one as DIB: format 0 takes the bitmap.
    Picture four{};
    QLINITPICTURE(&four);
    ASSERT_TRUE(Load("bmp", "bits1.bmp", &pic_));
    ASSERT_TRUE(Load("bmp", "bits4.bmp", &four));
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDSETPICTURE(user::HWND{}, kCbDib, &four) & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDSETPICTURE(user::HWND{}, 0, &pic_) & 0xFF);
    EXPECT_EQ(OnBoard(),
              (std::vector<user::UINT>{user::CF_DIB, user::CF_BITMAP, user::CF_PALETTE}));
    ASSERT_TRUE(CBCLIPBOARDGETPICTURE(user::HWND{}, 0, &out_) & 0xFF);
    EXPECT_EQ(out_.kind, kPictureBitmap);
    EXPECT_EQ(BitmapRows(out_.bitmap), BitmapRows(pic_.bitmap));
    ASSERT_TRUE(CBCLIPBOARDGETPICTURE(user::HWND{}, kCbDib, &out_) & 0xFF);
    EXPECT_EQ(out_.kind, kPictureBitmap);
    EXPECT_EQ(BitmapRows(out_.bitmap), BitmapRows(four.bitmap));
    QLDELETEPICTURE(&four);

    // Only a metafile: format 0 gives a metafile picture with its own copy.
    Picture wmf{};
    QLINITPICTURE(&wmf);
    ASSERT_TRUE(Load("wmf", "placeable.wmf", &wmf));
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCLIPBOARDSETPICTURE(user::HWND{}, kCbMetafile, &wmf) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_METAFILEPICT}));
    ASSERT_TRUE(CBCLIPBOARDGETPICTURE(user::HWND{}, 0, &out_) & 0xFF);
    EXPECT_EQ(out_.kind, kPictureMetafile);
    EXPECT_EQ(out_.metafile.x_extent, wmf.metafile.x_extent);
    EXPECT_NE(out_.metafile.metafile, wmf.metafile.metafile);
    QLDELETEPICTURE(&wmf);

    // Formats that are not there, or not pictures, fail.
    EXPECT_FALSE(CBCLIPBOARDGETPICTURE(user::HWND{}, kCbBitmap, &out_) & 0xFF);
    EXPECT_FALSE(CBCLIPBOARDGETPICTURE(user::HWND{}, kCbText, &out_) & 0xFF);
    EXPECT_FALSE(CBCLIPBOARDSETPICTURE(user::HWND{}, kCbText, &pic_) & 0xFF);
}

TEST_F(ClipboardPictureTest, ForeignDibsAreReadThroughThePictureReaders) {
    const std::vector<std::uint8_t> file = Fixture("bmp", "bits4.bmp");
    const Bytes packed(file.begin() + 14, file.end());
    ASSERT_TRUE(other_.Put({{user::CF_DIB, packed}}));
    ASSERT_TRUE(CBCLIPBOARDGETPICTURE(user::HWND{}, kCbDib, &out_) & 0xFF);
    ASSERT_TRUE(Load("bmp", "bits4.bmp", &pic_));
    EXPECT_EQ(BitmapRows(out_.bitmap), BitmapRows(pic_.bitmap));

    // Cut short, or claiming more colours than it holds: no picture, nothing changed.
    for (Bytes bad : {Bytes(packed.begin(), packed.begin() + 30),
                      Bytes(packed.begin(), packed.end() - 20), Bytes{}}) {
        Picture untouched{};
        QLINITPICTURE(&untouched);
        ASSERT_TRUE(other_.Put({{user::CF_DIB, bad}}));
        EXPECT_FALSE(CBCLIPBOARDGETPICTURE(user::HWND{}, kCbDib, &untouched) & 0xFF) << bad.size();
        EXPECT_EQ(untouched.kind, kPictureNone);
        QLDELETEPICTURE(&untouched);
    }
    // A METAFILEPICT block too short to hold its record.
    ASSERT_TRUE(other_.Put({{user::CF_METAFILEPICT, Bytes{8, 0, 1}}}));
    EXPECT_FALSE(CBCLIPBOARDGETPICTURE(user::HWND{}, kCbMetafile, &out_) & 0xFF);
}

TEST_F(ClipboardPictureTest, ConversionsWithoutAnImageStillAnswerTrue) {
    ASSERT_TRUE(Load("bmp", "bits4.bmp", &pic_));
    // 32 colours make no DIB: the conversion answers true with an empty DIB picture, and the
    // bitmap cannot go on the clipboard as a DIB.
    while (UtilListCount(pic_.color_table) < 32)
        UtilListAppend(pic_.color_table, reinterpret_cast<void*>(std::uintptr_t{0x123456}));
    QLDELETEPICTURE(&out_);  // the destination is made afresh
    ASSERT_TRUE(CBCONVERTORCOPYPICTURE(kPictureDib, &pic_, &out_) & 0xFF);
    EXPECT_EQ(out_.kind, kPictureDib);
    EXPECT_FALSE(out_.dib);
    EXPECT_FALSE(CBCLIPBOARDSETPICTURE(user::HWND{}, kCbDib, &pic_) & 0xFF);
    EXPECT_FALSE(CBCONVERTORCOPYPICTURE(0, &pic_, &out_) & 0xFF);
    EXPECT_FALSE(CBCONVERTORCOPYPICTURE(4, &pic_, &out_) & 0xFF);

    // Bitmap to DIB to metafile and back to a bitmap of the same size.
    QLDELETEPICTURE(&pic_);
    ASSERT_TRUE(Load("bmp", "bits4.bmp", &pic_));
    Picture dib{}, meta{};
    ASSERT_TRUE(CBCONVERTORCOPYPICTURE(kPictureDib, &pic_, &dib) & 0xFF);
    ASSERT_TRUE(dib.dib);
    ASSERT_TRUE(CBCONVERTORCOPYPICTURE(kPictureMetafile, &dib, &meta) & 0xFF);
    EXPECT_TRUE(meta.metafile.metafile);
    QLDELETEPICTURE(&out_);
    ASSERT_TRUE(CBCONVERTORCOPYPICTURE(kPictureBitmap, &dib, &out_) & 0xFF);
    EXPECT_EQ(BitmapRows(out_.bitmap), BitmapRows(pic_.bitmap));
    QLDELETEPICTURE(&dib);
    QLDELETEPICTURE(&meta);
}

TEST_F(ClipboardPictureTest, AnObjectsPictureFormsComeWithItsLink) {
    ScreenObjectRecord* rect = Add(kObjectRectangle, "Rect1", {0, 0, 20, 20});
    ASSERT_TRUE(Load("bmp", "bits4.bmp", &pic_));
    rect->picture = &pic_;
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbBest, rect) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_BITMAP, user::CF_PALETTE, user::CF_DIB,
                                                  user::CF_METAFILEPICT, user::CF_TEXT,
                                                  Registered(kLinkFormatName)}));
    ASSERT_TRUE(CBCLIPBOARDEMPTY() & 0xFF);
    ASSERT_TRUE(CBCOPYFORMATDATATOCLIPBOARD(kCbPalette, rect) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_PALETTE}));
    // A whole screen with nothing selected: its own object's picture and text, no private data.
    screen_.app_window->picture = &pic_;
    screen_.app_window->text = "Orders";
    ASSERT_TRUE(CBCOPYAUTHTOCLIPBOARD(0) & 0xFF);
    EXPECT_EQ(OnBoard(), (std::vector<user::UINT>{user::CF_BITMAP, user::CF_PALETTE, user::CF_DIB,
                                                  user::CF_METAFILEPICT, user::CF_TEXT,
                                                  Registered(kLinkFormatName)}));
    // A text box has no picture forms.
    ScreenObjectRecord* box = Add(kObjectTextBox, "Text1", {});
    box->picture = &pic_;
    EXPECT_FALSE(CBCOPYFORMATDATATOCLIPBOARD(kCbBitmap, box) & 0xFF);
}

}  // namespace
}  // namespace merok::host::testing
