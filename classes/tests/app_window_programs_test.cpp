// MerokScript programs of a packed application on the headless desktop: the screen's Load
// makes a menu with an accelerator and a checked item, the key and the menu bar choose it and
// its MenuClick handler reads the item; two applications pass text to each other through the clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "classes/tests/packed_application.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/window_pos.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

class AppWindowProgramsTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override { Pack("app_window_menus.txt"); }
};

TEST_F(AppWindowProgramsTest, TheMenuMadeByLoadIsChosenByItsKeyWithItsEvent) {
    ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* answer = ScreenFindObject(main, "Answer");
    ASSERT_NE(answer, nullptr);
    const std::int16_t open = ScreenMenuFindId(main, 1, 1, 0);
    ASSERT_GT(open, 0) << ApplLastErrorText();
    EXPECT_TRUE(ScreenMenuGetState(main, open, user::MF_CHECKED));

    // Ctrl+O, the item's accelerator, while a button of the screen has the focus.
    desktop_.KeyDown(user::VK_CONTROL);
    desktop_.Key('O');
    desktop_.KeyUp(user::VK_CONTROL);
    desktop_.Pump();
    EXPECT_EQ(Text(answer), "menu &Open-1 15") << ApplLastErrorText();
    EXPECT_FALSE(ScreenMenuGetState(main, open, user::MF_CHECKED));
    // Chosen from the menu bar with the keyboard: Alt+F opens File, O chooses Open.
    DrawSetObjectText(answer, "waiting");
    desktop_.WhenIdle([this] { desktop_.Key('O'); });
    desktop_.KeyDown(user::VK_MENU);
    desktop_.Key('F');
    desktop_.KeyUp(user::VK_MENU);
    desktop_.Pump();
    EXPECT_EQ(Text(answer), "menu &Open 0 15");
    // A disabled item takes no key.
    ScreenMenuSetEnabled(main, open, 0);
    DrawSetObjectText(answer, "waiting");
    desktop_.KeyDown(user::VK_CONTROL);
    desktop_.Key('O');
    desktop_.KeyUp(user::VK_CONTROL);
    desktop_.Pump();
    EXPECT_EQ(Text(answer), "waiting");
    ApplFree(app);
}

TEST_F(AppWindowProgramsTest, TwoApplicationsPassTextThroughTheClipboard) {
    const std::string second = (dir_.path() / "second.jor").string();
    std::filesystem::copy_file(path_, second);
    ApplicationRecord* one = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(one, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ApplicationRecord* two = ApplOpen(nullptr, second.c_str(), kApplicationRun);
    ASSERT_NE(two, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ScreenObjectRecord* first_answer = ScreenFindObject(one->screens[0], "Answer");
    ScreenObjectRecord* second_answer = ScreenFindObject(two->screens[0], "Answer");
    ASSERT_TRUE(first_answer && second_answer);
    EXPECT_EQ(Text(first_answer), "waiting");
    // Side by side, so that each click reaches its own application.
    user::RECT r;
    const user::HWND second_window{two->screens[0]->window};
    user::GetWindowRect(second_window, &r);
    user::MoveWindow(second_window, r.right + 10, r.top, r.right - r.left, r.bottom - r.top, 1);
    desktop_.Pump();

    // Each script reaches its own application's objects.
    DrawSetObjectText(first_answer, "one");
    Click(ScreenFindObject(one->screens[0], "Copy"));
    Click(ScreenFindObject(two->screens[0], "Paste"));
    EXPECT_EQ(Text(second_answer), "pasted copied from one-1") << ApplLastErrorText();
    EXPECT_EQ(Text(first_answer), "one");
    Click(ScreenFindObject(two->screens[0], "Copy"));
    Click(ScreenFindObject(one->screens[0], "Paste"));
    EXPECT_EQ(Text(first_answer), "pasted copied from pasted copied from one-1-1");
    ApplFree(two);
    ApplFree(one);
}

}  // namespace
