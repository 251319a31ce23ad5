// New in a packed application: no designer for an empty placement name (5035 trapped), an
// object on the named screen, another inside a group, one kept by a global reference, and a
// container that is no group refused; the objects of released references go with them.
#include "classes/tests/packed_application.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

class NewObjectsTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override { Pack("new_objects.txt"); }
};

TEST_F(NewObjectsTest, NewPlacesObjectsOnTheScreenAndInAGroup) {
    ApplicationRecord* app = OpenToRun();
    ASSERT_NE(app, nullptr);
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* press = ScreenFindObject(main, "Press");
    ScreenObjectRecord* count = ScreenFindObject(main, "Count");
    ScreenObjectRecord* box = ScreenFindObject(main, "Box");
    ASSERT_TRUE(press && count && box);
    const std::size_t objects = main->objects.size();

    Click(press);
    EXPECT_EQ(Text(count),
              "error 5035,StaticText1,Main,CommandButton1,Box,made,error 5035")
        << ApplLastErrorText();
    // The local references are gone with their objects; the global one keeps its button, a
    // window of the screen at its place in pixels.
    EXPECT_EQ(ScreenFindObject(main, "StaticText1"), nullptr);
    EXPECT_EQ(ScreenFindObject(main, "CommandButton1"), nullptr);
    EXPECT_TRUE(box->members.empty());
    ScreenObjectRecord* kept = ScreenFindObject(main, "CommandButton2");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(main->objects.size(), objects + 1);
    ASSERT_NE(kept->window, 0u);
    EXPECT_EQ(Text(kept), "Kept");
    EXPECT_EQ(kept->twips.left, 3600);
    EXPECT_EQ(kept->rect.left, UtilTwipsToPixelsX(3600));
    EXPECT_TRUE(user::IsWindowVisible(user::HWND{kept->window}));
    ApplFree(app);
}

}  // namespace
