// The picture and cursor methods: files that cannot be read, copies from the designer's
// current object, a standard cursor copied and a picture without a source.
#include <gtest/gtest.h>

#include "classes/common_methods.h"
#include "classes/tests/bound_object.h"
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
