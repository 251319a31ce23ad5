// The picture and cursor methods: files that cannot be read, copies from the designer's
// current object, a standard cursor copied and a picture without a source; pictures loaded
// by a script of a packed application and shown.
#include <gtest/gtest.h>

#include <cstdio>

#include "classes/common_methods.h"
#include "classes/tests/bound_object.h"
#include "classes/tests/packed_application.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/handles.h"
#include "platform/user/painting.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/pictures.h"

using namespace merok::adt;

TEST(PictureCursorMethodsTest, CopiesComeFromTheDesignersCurrentObject) {
    BoundObject target(kObjectRectangle);
    ScreenObjectRecord source;
    source.type = kObjectRectangle;
    source.screen = &target.screen;
    source.selected = 1;
    source.cursor_code = 3;
    target.screen.objects = {&target.object, &source};
    target.screen.current_object = &source;

    EXPECT_EQ(OBJADTLOADCURSOR(target.Ref(), "/nonexistent/hand.cur"), -1);
    EXPECT_EQ(OBJADTPICTURELOAD(target.Ref(), "/nonexistent/logo.bmp"), -1);
    EXPECT_EQ(OBJADTCOPYCURSOR(target.Ref(), ""), -1);  // no designer: no source
    UtilSetDesignScreen(&target.screen);
    EXPECT_EQ(OBJADTCOPYCURSOR(target.Ref(), ""), 0);
    EXPECT_EQ(target.Get(20), 3);
    EXPECT_EQ(target.screen.modified, 1);
    EXPECT_EQ(OBJADTPICTURECOPY(target.Ref(), ""), -1);  // the source has no picture

    // A source picture copied into an object that does not take pictures still answers 0.
    Picture picture;
    QLINITPICTURE(&picture);
    source.picture = &picture;
    EXPECT_EQ(OBJADTPICTURECOPY(target.Ref(), ""), 0);
    source.picture = nullptr;
    QLDELETEPICTURE(&picture);
    UtilSetDesignScreen(nullptr);
    target.screen.objects.clear();
    ScrnForgetObject(&source);
}

namespace {

class ObjectPicturesTest : public merok::adt::PackedApplicationTest {
protected:
    void SetUp() override { Pack("object_pictures.txt"); }
    // The pixels of the picture's first row and the one below it, from the point on.
    static std::string Pixels(merok::user::HWND window, int x, int y) {
        const merok::gdi::HDC dc = merok::user::GetDC(window);
        char text[96];
        std::snprintf(text, sizeof text, "%06X %06X %06X %06X %06X / %06X / %06X",
                      merok::gdi::GetPixel(dc, x, y), merok::gdi::GetPixel(dc, x + 1, y),
                      merok::gdi::GetPixel(dc, x + 2, y), merok::gdi::GetPixel(dc, x + 3, y),
                      merok::gdi::GetPixel(dc, x + 4, y), merok::gdi::GetPixel(dc, x, y + 1),
                      merok::gdi::GetPixel(dc, x, y + 3));
        merok::user::ReleaseDC(window, dc);
        return text;
    }
};

// The running program's objects take pictures: a script loads a bitmap file into a rectangle,
// which shows it at the placement the script set; a file that cannot be read leaves it; a copy
// shows on a button in place of its text, the screen's own under its objects; the pictures go
// with their screen.
TEST_F(ObjectPicturesTest, ScriptsLoadPicturesThatObjectsShow) {
    using merok::kernel::HandleKind;
    const std::size_t bitmaps = merok::kernel::LiveHandleCount(HandleKind::kBitmap);
    ApplicationRecord* app = OpenToRun();
    ASSERT_NE(app, nullptr);
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* load = ScreenFindObject(main, "Load");
    ScreenObjectRecord* path = ScreenFindObject(main, "Path");
    ScreenObjectRecord* frame = ScreenFindObject(main, "Frame");
    ScreenObjectRecord* result = ScreenFindObject(main, "Result");
    ASSERT_TRUE(load && path && frame && result);
    // Rows of the picture: red green blue white black, then black white blue green red.
    const std::string file = merok::testkit::testdata("pictures/bmp/bits24.bmp").string();
    merok::user::SetWindowText(merok::user::HWND{path->window}, file.c_str());
    const merok::user::HWND screen{main->window};
    const int x = frame->rect.left + 1, y = frame->rect.top + 1;
    EXPECT_EQ(Pixels(screen, x, y), "C0C0C0 C0C0C0 C0C0C0 C0C0C0 C0C0C0 / C0C0C0 / C0C0C0");

    Click(load);
    EXPECT_EQ(Text(result), " 0-1 0 0") << merok::qrlappl::ApplLastErrorText();
    ASSERT_NE(frame->picture, nullptr);
    EXPECT_EQ(Pixels(screen, x, y), "0000FF 00FF00 FF0000 FFFFFF 000000 / 000000 / C0C0C0");
    // The button's face inside its frame of two pixels.
    EXPECT_EQ(Pixels(merok::user::HWND{load->window}, 2, 2),
              "0000FF 00FF00 FF0000 FFFFFF 000000 / 000000 / " +
                  Pixels(merok::user::HWND{load->window}, 2, 5).substr(0, 6));
    // The screen's own picture under its objects.
    EXPECT_EQ(Pixels(screen, 0, 0).substr(0, 34), "0000FF 00FF00 FF0000 FFFFFF 000000");
    ApplFree(app);
    EXPECT_EQ(merok::kernel::LiveHandleCount(HandleKind::kBitmap), bitmaps);
}

}  // namespace
