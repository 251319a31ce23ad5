/*
 * Drives a manager window with messages, keys and mouse input and checks what happens to its icons
 * and its window menu. The tests add icons through the fixture, act through the simulated desktop,
 * and then read the selection, positions and scroll column from the record the window works on.
 * Painting is compared with stored pictures, and an icon drag is watched through the window's own
 * pixels. Queued messages have to be pumped before positions are read, since input may leave work
 * in the queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "manager/manager_messages.h"
#include "manager/manager_window.h"
#include "manager/program.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fills.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/objects.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu.h"
#include "platform/user/resource.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "qrlhost/heap.h"
#include "testkit/desktop.h"
#include "manager/tests/manager_window_fixture.h"

namespace {

using namespace merok;
using namespace merok::manager;

TEST_F(ManagerWindow, PaintsIconsWithTheSelectionAndAMissingFile) {
    DesktopIcon* a = Add("orders.jor", "Orders");
    Add("a/very/long/directory/name/stock.jor", "Stock Keeping Application");
    DesktopIcon* c = Add("gone.jor", "Gone");
    Add("report.jor", "Reports");
    Add("five.jor", "Five");
    // Marks this one as missing by hand. The other files do not exist either, but their icons keep
    // the state they got when added.
    c->found = 0;
    SelectIcon(*record_, a);
    // Adding moved the bar to the last icon's column; back to the first.
    user::SendMessage(window_, user::WM_HSCROLL, user::SB_THUMBPOSITION, 0);
    EXPECT_EQ(record_->scroll_column, 0);
    EXPECT_EQ(Golden("desktop_icons"), "");
    // Scrolled one column on: the first column leaves the window.
    user::SendMessage(window_, user::WM_HSCROLL, user::SB_LINEDOWN, 0);
    EXPECT_EQ(record_->scroll_column, 1);
    EXPECT_EQ(Golden("desktop_scrolled"), "");
}

TEST_F(ManagerWindow, ArrowKeysAndClicksSelect) {
    DesktopIcon* a = Add("a.jor", "A");
    DesktopIcon* b = Add("b.jor", "B");
    desktop_.Pump();
    // Message boxes are recorded instead of shown as dialogs, so the click needs no queued step to
    // answer one.
    desktop_.ShowMessageBoxesAsDialogs(false);
    desktop_.Click(Centre(b));
    EXPECT_EQ(record_->selected, b);
    EXPECT_EQ(b->found, 0);  // checked at the press, reported at the release
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    // The box names the application without directory or extension: /nowhere/b.jor becomes "b".
    EXPECT_EQ(desktop_.MessageBoxesShown()[0], "Dravi Jor: The application b cannot be found.");
    desktop_.Key(user::VK_LEFT);
    EXPECT_EQ(record_->selected, a);
    // Zero parameters ask for no icon, which clears the selection.
    user::SendMessage(window_, kMgrSelectIcon, 0, 0);
    EXPECT_EQ(record_->selected, nullptr);
}

TEST_F(ManagerWindow, DraggingStartsAtEightPixelsAndPushesTheColumnDown) {
    DesktopIcon* a = Add("a.jor", "A");
    DesktopIcon* b = Add("b.jor", "B");
    DesktopIcon* c = Add("c.jor", "C");
    desktop_.Pump();
    ASSERT_EQ(Place(b), std::make_pair(1, 0));
    const user::POINT from = Centre(b);
    // The outline's top-left corner, where the R2_NOT pen inverts the pixel it draws.
    const user::RECT cell = IconWindowRect(*record_, *b);
    const auto pixel = [&] {
        const gdi::HDC hdc = user::GetDC(window_);
        // Eight pixels of the top edge: the dotted pen draws every other one.
        std::string colour;
        for (int x = cell.left; x < cell.left + 8; ++x)
            colour += std::to_string(gdi::GetPixel(hdc, x, cell.top)) + " ";
        user::ReleaseDC(window_, hdc);
        return colour;
    };
    desktop_.MoveMouse(from);
    desktop_.Press(user::MouseButton::kLeft);
    // Seven pixels on both axes start no drag, although the straight distance is almost ten. Each
    // axis is measured by itself.
    desktop_.MoveMouse({from.x + 7, from.y - 7});
    EXPECT_FALSE(IconDragActive());
    const auto before = pixel();  // the pressed icon painted selected
    // Eight pixels on one axis are enough, even with no movement on the other.
    desktop_.MoveMouse({from.x, from.y + 8});
    EXPECT_TRUE(IconDragActive());
    // Back at the starting point the outline lies on the icon's own cell, where the pixel probe
    // looks.
    desktop_.MoveMouse(from);
    EXPECT_NE(pixel(), before);
    desktop_.MoveMouse(Centre(a));
    desktop_.Release(user::MouseButton::kLeft);
    desktop_.Pump();
    EXPECT_FALSE(IconDragActive());
    // The dropped icon takes the cell at column 0, row 0. The icon that was there moves down to
    // row 1, and the third one ends at row 2 of the same column.
    EXPECT_EQ(Place(b), std::make_pair(0, 0));
    EXPECT_EQ(Place(a), std::make_pair(0, 1));
    EXPECT_EQ(Place(c), std::make_pair(0, 2));
}

TEST_F(ManagerWindow, ADropOutsideTheClientAreaChangesNothing) {
    DesktopIcon* a = Add("a.jor", "A");
    DesktopIcon* b = Add("b.jor", "B");
    desktop_.Pump();
    user::RECT frame;
    user::GetWindowRect(window_, &frame);
    // The window rectangle is in screen coordinates, as are the points the drag takes, so no
    // conversion is needed.
    desktop_.Drag(Centre(b), {frame.left + 40, frame.top + 5});  // the caption
    desktop_.Pump();
    EXPECT_EQ(Place(a), std::make_pair(0, 0));
    EXPECT_EQ(Place(b), std::make_pair(1, 0));
}

TEST_F(ManagerWindow, TheWindowMenuListsTheOpenApplications) {
    ApplicationRecord run, design;
    run.name = "Orders";
    design.mode = kApplicationDesign;
    design.name = "Stock";
    design.alt_name_flag = 1;
    design.alt_name = "Stock (copy)";
    record_->applications = {&run, &design};
    const user::HMENU bar = user::LoadMenu(ProgramInstance(), "ManagerMenu");
    // Menu positions count from 0, so this is the third pop-up of the bar. The same 2 goes along
    // with WM_INITMENUPOPUP below.
    const user::HMENU window_menu = user::GetSubMenu(bar, 2);
    for (int round = 0; round < 2; ++round) {  // opened twice: the list is made anew
        user::SendMessage(window_, user::WM_INITMENUPOPUP, window_menu.value, 2);
        // The count is 4 in both rounds; entries appended without removing the old ones would make
        // it grow in the second.
        ASSERT_EQ(user::GetMenuItemCount(window_menu), 4);
        char text[64];
        user::GetMenuString(window_menu, 10001, text, sizeof text, user::MF_BYCOMMAND);
        // The number is the place in the list and serves as the access key; the command ids count
        // up from 10001 in the same order.
        EXPECT_STREQ(text, "&1 Orders");
        user::GetMenuString(window_menu, 10002, text, sizeof text, user::MF_BYCOMMAND);
        // With the flag set, the alternative name replaces "Stock", and this entry carries a star
        // that the first one lacks.
        EXPECT_STREQ(text, "&2 Stock (copy) *");
    }
    // The list points to local records, so it is emptied before they go. The last count shows that
    // one item stays in the menu without applications.
    record_->applications.clear();
    user::SendMessage(window_, user::WM_INITMENUPOPUP, window_menu.value, 2);
    EXPECT_EQ(user::GetMenuItemCount(window_menu), 1);
    user::DestroyMenu(bar);
}

}  // namespace
