// The manager window's help: help mode from a menu, the icon's pop-up menu and its help, and
// what the window takes from the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "manager/manager_messages.h"
#include "manager/tests/manager_window_fixture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/dispatch.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/menu_window.h"
#include "platform/user/messages.h"
#include "platform/user/owner_draw.h"
#include "platform/user/resource.h"
#include "testkit/testkit.h"

namespace {

using namespace merok;
using namespace merok::manager;

// Keeps only the log lines that begin with "HelpShowTopic", since rfind with position 0 matches
// nowhere else. The tests rely on Take emptying the log, so a bare call to this function throws
// away topics shown so far.
std::vector<std::string> HelpTopics() {
    std::vector<std::string> topics;
    for (const std::string& line : outside::HelpCalls().Take())
        if (line.rfind("HelpShowTopic", 0) == 0) topics.push_back(line);
    return topics;
}

std::string Topic(int number) {
    return "HelpShowTopic qrl_help.hlp 1 " + std::to_string(number);
}

class ManagerHelp : public ManagerWindow {
protected:
    // F1 held while a menu waits with the item under selection: help mode.
    void HelpIdle(user::UINT id, user::UINT flags = 0) {
        // The select message goes first so that the idle message finds this item as the current
        // one. The flags travel in the low word, where WM_MENUSELECT carries them.
        user::SendMessage(window_, user::WM_MENUSELECT, id, kernel::MAKELONG(flags, 0));
        user::SendMessage(window_, user::WM_ENTERIDLE, user::MSGF_MENU, 0);
        // Lets posted messages and queued input run before the caller reads the help log.
        desktop_.Pump();
    }
};

TEST_F(ManagerHelp, F1HeldInAMenuShowsTheTopicOfTheCommandsMenuInsteadOfRunningIt) {
    desktop_.KeyDown(user::VK_F1);
    // Reading the log here also empties it, so the first case of the loop starts without this
    // topic.
    EXPECT_EQ(HelpTopics(), std::vector<std::string>{Topic(3005)});  // F1 on the window
    // The ids sit at the edges of ranges: 2048 and 2146 both give 3010, 2147 gives nothing, and
    // 2148 starts the range of 3015. Id 10001, which the window menu gives to the first open
    // application, shows 3020 like the range from 2248 to 2346.
    const struct {
        user::UINT id;
        int topic;  // 0: none
    } cases[] = {
        {2048, 3010}, {2146, 3010}, {2147, 0},    {2148, 3015}, {2246, 3015}, {2248, 3020},
        {2346, 3020}, {2348, 3025}, {2446, 3025}, {2447, 0},    {10001, 3020},
    };
    for (const auto& c : cases) {
        // F1 stays down through the whole loop, so each selected item counts as a request for
        // help.
        HelpIdle(c.id);
        const std::vector<std::string> expected =
            c.topic ? std::vector<std::string>{Topic(c.topic)} : std::vector<std::string>{};
        EXPECT_EQ(HelpTopics(), expected) << c.id;
    }
    // Minimize on Use asked for help was not toggled; help mode is over, so it is now.
    EXPECT_EQ(record_->minimize_on_use, 1);
    // The same id that showed topic 3015 in the loop now runs as a command and turns the flag from
    // 1 to 0. If help mode had outlasted the loop, the flag would have stayed at 1.
    user::SendMessage(window_, user::WM_COMMAND, 2148, 0);
    EXPECT_EQ(record_->minimize_on_use, 0);
    desktop_.KeyUp(user::VK_F1);
}

TEST_F(ManagerHelp, HelpModeNeedsF1AndEndsWithEscape) {
    HelpIdle(2148);  // F1 is up: nothing
    EXPECT_TRUE(HelpTopics().empty());
    EXPECT_EQ(record_->minimize_on_use, 1);
    desktop_.KeyDown(user::VK_F1);
    desktop_.KeyUp(user::VK_F1);
    // Drops the topic that the F1 press itself shows on the window, so the last check sees only
    // what follows.
    HelpTopics();
    // A pop-up under selection: help mode waits for the command its Return chooses, and
    // Escape leaves it.
    desktop_.KeyDown(user::VK_F1);
    // Id 0 with MF_POPUP stands for an item that opens a pop-up and so has no command of its own.
    HelpIdle(0, user::MF_POPUP);
    // F1 goes up before Escape, so a command that still showed help afterwards could only do so
    // through a remembered mode and not through the held key.
    desktop_.KeyUp(user::VK_F1);
    desktop_.Key(user::VK_ESCAPE);
    HelpTopics();
    user::SendMessage(window_, user::WM_COMMAND, 2148, 0);
    EXPECT_TRUE(HelpTopics().empty());
    EXPECT_EQ(record_->minimize_on_use, 0);
}

TEST_F(ManagerHelp, TheRightButtonOpensTheIconsMenuWhereF1ShowsItsTopic) {
    testkit::TempDir dir;
    const std::string path = (dir / "orders.jor").string();
    // The file only has to exist for the menu to open; its content is no application, and the
    // topic is still shown below.
    testkit::write_file(path, "not an application");
    DesktopIcon* there = AddDesktopIcon(*record_, window_, path.c_str());
    // Add puts the path under /nowhere/, so this icon's file is missing, unlike the one before it.
    DesktopIcon* gone = Add("gone.jor", "Gone");
    desktop_.Pump();
    HelpTopics();
    // Help asked while no pop-up is open shows nothing.
    user::SendMessage(window_, kMgrHelp, 0, 0);
    EXPECT_TRUE(HelpTopics().empty());
    bool tracked = false;
    // Both steps are queued before the click because the pop-up menu runs its own message loop.
    // The first posts the help request while the menu is open, and the second closes the menu with
    // Escape.
    desktop_.WhenIdle([&] {
        tracked = true;
        user::PostMessage(window_, kMgrHelp, 0, 0);
    });
    desktop_.WhenIdle([&] { desktop_.Key(user::VK_ESCAPE); });
    desktop_.Click(Centre(there), user::MouseButton::kRight);
    desktop_.Pump();
    EXPECT_TRUE(tracked);
    EXPECT_EQ(record_->selected, there);
    EXPECT_EQ(HelpTopics(), std::vector<std::string>{Topic(3030)});
    // A missing file opens no menu (its message comes instead, answered by the desktop).
    tracked = false;
    desktop_.WhenIdle([&] {
        tracked = true;
        desktop_.Key(user::VK_RETURN);
    });
    desktop_.Click(Centre(gone), user::MouseButton::kRight);
    desktop_.RunSteps();
    EXPECT_TRUE(tracked);  // the message box
    EXPECT_TRUE(HelpTopics().empty());
    EXPECT_EQ(record_->selected, gone);
    // The press looked for the file and recorded its absence in the icon.
    EXPECT_FALSE(gone->found);
}

TEST_F(ManagerHelp, TheWindowOwnsHelpWindowsAndThePopupModuleMeasuresTheMenuTitle) {
    // The fixture has already created the window, so the log holds what its creation asked of the
    // help module.
    const std::vector<std::string> calls = outside::HelpCalls().Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "HelpAttachWindow"), calls.end());
    user::MEASUREITEMSTRUCT item{};
    item.CtlType = user::ODT_MENU;
    item.itemID = 0;  // the title
    EXPECT_EQ(user::SendMessage(window_, user::WM_MEASUREITEM, 0, reinterpret_cast<user::LPARAM>(&item)), 1);
    // The structure starts zeroed, so a height above 0 must have been written by the handler.
    EXPECT_GT(item.itemHeight, 0u);
    item.itemID = 2073;
    // An ordinary command id is not measured here, and the result 0 says so.
    EXPECT_EQ(user::SendMessage(window_, user::WM_MEASUREITEM, 0, reinterpret_cast<user::LPARAM>(&item)), 0);
}

TEST_F(ManagerHelp, RemoveSelectedIsGrayedWhileTheSelectedIconsApplicationIsOpen) {
    DesktopIcon* a = Add("a.jor", "A");
    DesktopIcon* b = Add("b.jor", "B");
    ApplicationRecord design;
    design.mode = kApplicationDesign;
    design.desktop_icon = a;
    // The record holds a pointer to a local object, so the list has to be emptied before this test
    // returns.
    record_->applications = {&design};
    const user::HMENU bar = user::LoadMenu(ProgramInstance(), "ManagerMenu");
    const auto remove_grayed = [&](DesktopIcon* selected) {
        // The selection is set before WM_INITMENU because the menu state is worked out from it at
        // that moment.
        SelectIcon(*record_, selected);
        user::SendMessage(window_, user::WM_INITMENU, bar.value, 0);
        return (user::GetMenuState(bar, 2088, user::MF_BYCOMMAND) & user::MF_GRAYED) != 0;
    };
    EXPECT_TRUE(remove_grayed(a));
    EXPECT_FALSE(remove_grayed(b));
    // With no icon selected there is nothing to remove, so the command is grayed as well.
    EXPECT_TRUE(remove_grayed(nullptr));
    record_->applications.clear();
    // The same icon can be removed once no application refers to it, so the gray came from the
    // open application and not from the icon.
    EXPECT_FALSE(remove_grayed(a));
    user::DestroyMenu(bar);
}

TEST_F(ManagerHelp, WithoutADesktopFileTheWindowFitsItsMenuBar) {
    user::SetMenu(window_, user::LoadMenu(ProgramInstance(), "ManagerMenu"));
    FitManagerToMenu(*record_, window_);
    user::RECT frame;
    user::GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    EXPECT_GT(width, 0);
    EXPECT_EQ(width % ColumnStep(*record_), 0);
    EXPECT_EQ(height % RowStep(*record_), 0);
    // The height is the width rounded up to whole rows. With a row step of 70, a width of 300
    // would give a height of 350, which is 50 more and so less than one row.
    EXPECT_GE(height, width);
    EXPECT_LT(height - width, RowStep(*record_));
    // The lower left corner stays on the saved rectangle, so a change of height moves the top
    // edge.
    EXPECT_EQ(frame.left, record_->saved_rect.left);
    EXPECT_EQ(frame.bottom, record_->saved_rect.bottom);
}

TEST_F(ManagerHelp, TheDisplayIsKeptForTheScreenUnitsAndAFontChangeRebuildsTheFontList) {
    ApplicationGlobals* g = UtilGetAppGlobals();
    StoreDisplayMetrics();
    // An information context gives the expected values straight from the display, apart from the
    // stored ones.
    const gdi::HDC ic = gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(g->logpixels_x, gdi::GetDeviceCaps(ic, gdi::LOGPIXELSX));
    EXPECT_EQ(g->logpixels_y, gdi::GetDeviceCaps(ic, gdi::LOGPIXELSY));
    EXPECT_EQ(g->horz_size, gdi::GetDeviceCaps(ic, gdi::HORZSIZE));
    EXPECT_EQ(g->vert_size, gdi::GetDeviceCaps(ic, gdi::VERTSIZE));
    EXPECT_EQ(g->horz_res, gdi::GetDeviceCaps(ic, gdi::HORZRES));
    EXPECT_EQ(g->vert_res, gdi::GetDeviceCaps(ic, gdi::VERTRES));
    EXPECT_GT(g->horz_res, 0);
    gdi::DeleteDC(ic);
    // The globals outlive this test, so the stored metrics go back to zero before the next one.
    g->logpixels_x = g->logpixels_y = g->horz_size = g->vert_size = g->horz_res = g->vert_res = 0;
    // The list must be null first, or the last check would not show that WM_FONTCHANGE built it.
    ASSERT_EQ(g->font_list, nullptr);
    user::SendMessage(window_, user::WM_FONTCHANGE, 0, 0);
    EXPECT_NE(g->font_list, nullptr);
}

}  // namespace
