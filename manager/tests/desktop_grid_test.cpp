/*
 * Checks the geometry and the moves of the icon grid without a window. The tests share one
 * ManagerRecord with cells for 32 by 32 icons, fill it through Add or At, and then ask for hits,
 * key targets or drop places. Cells are 96 wide with gaps of 7, so columns start at 7, 110, 213
 * and so on, and the expected numbers follow from that. The last test compares paths and needs
 * real files and a mapped drive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager/desktop.h"
#include "platform/kernel/dos_file.h"
#include "platform/user/keyboard.h"
#include "testkit/testkit.h"

namespace {

using namespace merok;
using namespace merok::manager;

class DesktopGrid : public ::testing::Test {
protected:
    void SetUp() override { ComputeIconCell(record_, 32, 32); }
    void TearDown() override {
        // The record holds plain pointers, so the fixture owns the icons and frees them here.
        for (DesktopIcon* icon : record_.icons) delete icon;
    }
    // The icon is placed before it joins the list, so that it cannot find its own cell taken. The
    // grid is rebuilt when PlaceNewIcon reports that it grew.
    DesktopIcon* Add() {
        auto* icon = new DesktopIcon;
        const bool grew = PlaceNewIcon(record_, *icon);
        record_.icons.push_back(icon);
        if (grew) RebuildIconGrid(record_);
        return icon;
    }
    // Puts an icon at a fixed place without asking whether the cell is free, then rebuilds the
    // grid to match the list.
    DesktopIcon* At(int column, int row) {
        auto* icon = new DesktopIcon;
        icon->column = static_cast<std::int16_t>(column);
        icon->row = static_cast<std::int16_t>(row);
        record_.icons.push_back(icon);
        RebuildIconGrid(record_);
        return icon;
    }
    static std::pair<int, int> Place(const DesktopIcon* icon) { return {icon->column, icon->row}; }
    ManagerRecord record_;
};

TEST_F(DesktopGrid, CellsAreThreeIconsWideWithSevenPixelGaps) {
    EXPECT_EQ(record_.cell_width, 96);
    EXPECT_EQ(record_.cell_height, 96);
    EXPECT_EQ(ColumnStep(record_), 103);
    record_.show_file_names = 0;
    ComputeIconCell(record_, 32, 32);
    // Without file names a cell is 17 lower, so rows are 79 + 7 = 86 apart. Column 1 then starts
    // at 7 + 103 = 110 and row 2 at 7 + 2 * 86 = 179.
    EXPECT_EQ(record_.cell_height, 79);
    EXPECT_EQ(IconCellRect(record_, 1, 2), (user::RECT{110, 179, 206, 258}));
}

TEST_F(DesktopGrid, NewIconsFillTheGridAndGrowIt) {
    for (int i = 0; i < 4; ++i) Add();
    // Four icons fill the first two columns and two rows before the grid has to grow.
    EXPECT_EQ(Place(record_.icons[3]), std::make_pair(1, 1));
    EXPECT_EQ(Place(Add()), std::make_pair(2, 0));  // 5th: a new column
    EXPECT_EQ(Place(Add()), std::make_pair(2, 1));  // 6th fills it
    EXPECT_EQ(Place(Add()), std::make_pair(0, 2));  // 7th: a new row
    EXPECT_EQ(record_.highest_row, 2);
}

TEST_F(DesktopGrid, AHoleIsFilledFirst) {
    At(0, 0);
    DesktopIcon* hole = At(0, 1);
    At(1, 0);
    At(1, 1);
    record_.icons.erase(record_.icons.begin() + 1);
    delete hole;
    // The rebuild takes the deleted icon out of the grid; until then its cell would still count as
    // taken.
    RebuildIconGrid(record_);
    EXPECT_EQ(Place(Add()), std::make_pair(0, 1));
    EXPECT_EQ(record_.highest_column, 1);
    EXPECT_EQ(record_.highest_row, 1);
}

TEST_F(DesktopGrid, LabelsKeepTheEndOfALongPath) {
    const auto measure = [](const std::string& text) { return static_cast<int>(text.size()) * 5; };
    EXPECT_EQ(CutLabel("/a/b.jor", 76, measure), "/a/b.jor");
    // 76 pixels, less 15 for "...", hold 12 characters; the label keeps one more.
    EXPECT_EQ(CutLabel("/home/user/projects/app.jor", 76, measure), "...jects/app.jor");
    EXPECT_EQ(CutLabel("/home/user/projects/app.jor", 76, measure).size(), 3u + 13u);
}

TEST_F(DesktopGrid, HitTestCountsTheScrolledOrigin) {
    DesktopIcon* a = At(0, 0);
    DesktopIcon* b = At(1, 1);
    // The first cell begins at 7, so 8 lies inside it and 3 in the gap before it.
    EXPECT_EQ(HitTestIcon(record_, 8, 8), a);
    EXPECT_EQ(HitTestIcon(record_, 3, 8), nullptr);  // the gap
    record_.scroll_column = 1;
    record_.scroll_row = 1;
    // The same point now falls in the cell one column and one row further on.
    EXPECT_EQ(HitTestIcon(record_, 8, 8), b);
}

TEST_F(DesktopGrid, ArrowKeysMoveByDistance) {
    DesktopIcon* a = At(0, 0);
    DesktopIcon* b = At(1, 0);
    DesktopIcon* c = At(1, 1);
    DesktopIcon* d = At(2, 2);
    // Without a selection every key but End starts at the top-left corner.
    EXPECT_EQ(NavigateIcons(record_, user::VK_LEFT), a);
    EXPECT_EQ(NavigateIcons(record_, user::VK_END), d);
    record_.selected = a;
    // Nothing lies to the left of the first column, so there is no icon to go to.
    EXPECT_EQ(NavigateIcons(record_, user::VK_LEFT), nullptr);
    EXPECT_EQ(NavigateIcons(record_, user::VK_RIGHT), b);
    // No icon stands straight below, so the one a row down and a column across is taken.
    EXPECT_EQ(NavigateIcons(record_, user::VK_DOWN), c);
    record_.selected = d;
    EXPECT_EQ(NavigateIcons(record_, user::VK_HOME), a);
    EXPECT_EQ(NavigateIcons(record_, user::VK_UP), c);
    const user::RECT l = IconCellRect(record_, 1, 1);
    // Edge to edge the cells are 7 apart; a cell that is also one row up adds its gap of 7, which
    // makes 14.
    EXPECT_EQ(NavigationDistance(user::VK_LEFT, l, IconCellRect(record_, 0, 1)), 7);
    EXPECT_EQ(NavigationDistance(user::VK_LEFT, l, IconCellRect(record_, 0, 0)), 14);
}

// From (1, 1) both (0, 0) and (0, 2) are 7 across and 7 up or down, so 14 each, and the order of
// the list decides.
TEST_F(DesktopGrid, EqualDistancesGoToTheFirstInTheList) {
    At(1, 1);
    DesktopIcon* up = At(0, 0);
    At(0, 2);
    record_.selected = record_.icons[0];
    EXPECT_EQ(NavigateIcons(record_, user::VK_LEFT), up);
}

TEST_F(DesktopGrid, DropTargetsChangeAtHalfGaps) {
    EXPECT_EQ(DropColumn(record_, 105), 0);
    EXPECT_EQ(DropColumn(record_, 106), 1);  // 103 + 7 / 2
    // Rows turn at the same half gap: 2 * 103 + 3 = 209 is the first point of row 2.
    EXPECT_EQ(DropRow(record_, 209), 2);
    record_.scroll_column = 2;
    // The scrolled columns are added, so the left edge of the window is column 2.
    EXPECT_EQ(DropColumn(record_, 0), 2);
}

TEST_F(DesktopGrid, ADropOnATakenCellPushesTheColumnDown) {
    DesktopIcon* a = At(0, 0);
    DesktopIcon* b = At(0, 1);
    DesktopIcon* c = At(1, 0);
    std::vector<std::pair<int, int>> repainted;
    const auto repaint = [&](int column, int row) { repainted.emplace_back(column, row); };
    // The icon at (0, 0) moves to (0, 1) and the one there to (0, 2), a row the grid did not have.
    // The cell left behind, (1, 0), is repainted first.
    MoveIconTo(record_, *c, 0, 0, repaint);
    EXPECT_EQ(Place(c), std::make_pair(0, 0));
    EXPECT_EQ(Place(a), std::make_pair(0, 1));
    EXPECT_EQ(Place(b), std::make_pair(0, 2));  // the highest row moves to a new one
    EXPECT_EQ(record_.highest_row, 2);
    EXPECT_EQ(repainted.front(), std::make_pair(1, 0));
    // Onto the cell above: the two exchange places.
    MoveIconTo(record_, *a, 0, 0, repaint);
    EXPECT_EQ(Place(a), std::make_pair(0, 0));
    EXPECT_EQ(Place(c), std::make_pair(0, 1));
    // The push stops at the cell the moved icon left free, so the icon below stays where it is.
    EXPECT_EQ(Place(b), std::make_pair(0, 2));
    // A free cell beyond the grid: only the icon moves, the grid grows.
    MoveIconTo(record_, *b, 3, 0, repaint);
    EXPECT_EQ(Place(b), std::make_pair(3, 0));
    EXPECT_EQ(record_.highest_column, 3);
    EXPECT_EQ(Place(c), std::make_pair(0, 1));
}

TEST_F(DesktopGrid, PathsCompareCaseBlindOrByTheFileTheyName) {
    EXPECT_TRUE(SamePath("/Apps/One.JOR", "/apps/one.jor"));
    // A path that is just the beginning of the other is not the same path.
    EXPECT_FALSE(SamePath("/apps/one.jor", "/apps/one.jo"));
    // One file as the host names it, as a DOS path of the root drive and through a drive of its own.
    merok::testkit::TempDir dir;
    const std::filesystem::path file = dir.path() / "Sales.jor";
    std::ofstream(file) << "x";
    std::string dos = "C:" + file.string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    EXPECT_TRUE(SamePath(file.string(), dos));
    // Drive 4 is D:, so the file gets a second DOS name that shares no directory text with the
    // first.
    ASSERT_EQ(merok::kernel::dos::MapDrive(4, dir.path()), merok::kernel::dos::kOk);
    EXPECT_TRUE(SamePath("D:\\SALES.JOR", file.string()));
    EXPECT_FALSE(SamePath("D:\\OTHER.JOR", (dir.path() / "Other.jor").string()));  // no such file
    // The mapping is not tied to this test and would otherwise point to a directory that is
    // removed with it.
    merok::kernel::dos::ResetDrives();
}

}  // namespace
