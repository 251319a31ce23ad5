// A MerokScript program of a packed application on the headless desktop: its Load fills a
// sorted list box (add, insert at 0, find exact, delete); what is typed into the text box
// through the desktop is searched in the list, whose found item is selected with the
// selection event reaching the script, and the results are read back (with the answers of
// Load's changes and of its tab stops from an array); the screen is compared
// with a golden image.
#include "classes/tests/packed_application.h"
#include "platform/user/controls.h"
#include "platform/user/dispatch.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

class ItemListProgramsTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override { Pack("item_lists.txt"); }
};

TEST_F(ItemListProgramsTest, TypedTextIsSearchedInTheFilledListAndReadBack) {
    ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* names = ScreenFindObject(main, "Names");
    ScreenObjectRecord* entry = ScreenFindObject(main, "Entry");
    ScreenObjectRecord* search = ScreenFindObject(main, "Search");
    ScreenObjectRecord* result = ScreenFindObject(main, "Result");
    ASSERT_TRUE(names && entry && search && result);
    // Load's list, sorted: Date was found exactly and deleted again.
    const user::HWND list{names->window};
    ASSERT_EQ(user::SendMessage(list, user::LB_GETCOUNT, 0, 0), 4) << ApplLastErrorText();
    // Its tab stops, given in twips up to the array's first 0, are kept in pixels.
    EXPECT_EQ(names->tab_stops, (std::vector<std::int16_t>{UtilTwipsToPixelsX(720),
                                                             UtilTwipsToPixelsX(1440)}));

    Click(entry);
    desktop_.Type("ba");
    desktop_.Pump();
    EXPECT_EQ(Text(entry), "ba");
    Click(search);
    // Banana is the second item; ItemSelected set it and fired the event once; no Zebra; the
    // typed line's length; no item after the last.
    EXPECT_EQ(Text(result), " 2 Banana 4 2 1-1 2 [] 0") << ApplLastErrorText();
    EXPECT_EQ(user::SendMessage(list, user::LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(desktop_.CompareWithGolden(
                  user::HWND{main->window},
                  testkit::testdata("applications/item_lists_main.png").string()),
              "");
    ApplFree(app);
}

}  // namespace
