// The manager's desktop: its record, the icons on it and the grid of equal cells they sit in.
// The functions here keep the grid and answer geometry; those that take a window also repaint
// what changed (a null window repaints nothing, as before the window exists).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/outside/desktop_icon.h"
#include "platform/outside/qrllang/lang_heap.h"
#include "platform/user/user_types.h"
#include "qrlhost/pictures.h"

struct ApplicationRecord;

namespace merok::manager {

// One icon of the desktop (shared with the designer module).
using DesktopIcon = ::DesktopIcon;

// The manager window's record, kept as the window's property "ManagerRecord".
struct ManagerRecord {
    HeapHandle heap = 0;
    user::HINSTANCE instance = 0;
    user::HWND window;
    std::uint32_t cleared = 0;  // cleared at application start
    std::uint16_t icon_serial = 0;
    std::uint16_t desktop_changed = 0;
    std::uint16_t minimize_on_use = 1;
    std::uint16_t show_file_names = 1;
    std::vector<ApplicationRecord*> applications;  // open, in opening order
    std::vector<DesktopIcon*> icons;  // owned, in desktop order
    user::RECT saved_rect{};          // the normal rectangle the desktop file keeps
    std::uint16_t saved_show = 0;
    DesktopIcon* selected = nullptr;
    // The grid: one cell per position (1 taken), element column + row x (highest column + 1).
    std::vector<std::uint16_t> grid;
    std::int16_t highest_column = 0;
    std::int16_t highest_row = 0;
    gdi::HFONT font;
    std::int16_t cell_width = 0;
    std::int16_t cell_height = 0;
    std::int16_t gap_x = 7;
    std::int16_t gap_y = 7;
    // Scroll positions in whole columns and rows.
    std::int16_t scroll_column = 0;
    std::int16_t scroll_row = 0;
};
inline constexpr const char* kManagerRecordProperty = "ManagerRecord";

inline int ColumnStep(const ManagerRecord& r) {
    return r.cell_width + r.gap_x;
}
inline int RowStep(const ManagerRecord& r) {
    return r.cell_height + r.gap_y;
}

// Cell size from the system icon size: three icons wide, three high with file names shown,
// else two and 15 pixels.
void ComputeIconCell(ManagerRecord& record, int icon_width, int icon_height);
// The cell of column and row (pass them less the scroll positions for window coordinates):
// each cell has its gap on the left and top.
user::RECT IconCellRect(const ManagerRecord& record, int column, int row);
// The icon's cell in window coordinates (scroll-adjusted).
user::RECT IconWindowRect(const ManagerRecord& record, const DesktopIcon& icon);

// Highest column and row from the icons, and the occupancy marked anew.
void RebuildIconGrid(ManagerRecord& record);
bool GridCellTaken(const ManagerRecord& record, int column, int row);
// Gives a new icon (not yet in the list) its column and row; true when the grid grew.
bool PlaceNewIcon(ManagerRecord& record, DesktopIcon& icon);

// The path fitted into width pixels as measure counts them: whole when it fits, else "..."
// and the shortest tail that did not fit behind it.
std::string CutLabel(const std::string& path, int width,
                     const std::function<int(const std::string&)>& measure);

// The first icon, in list order, whose cell holds the window point; null when none.
DesktopIcon* HitTestIcon(const ManagerRecord& record, int x, int y);

// Arrow-key navigation: the icon that the key (VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT,
// VK_DOWN) moves the selection to; null when none.
int NavigationDistance(std::uint16_t key, const user::RECT& from, const user::RECT& to);
DesktopIcon* NavigateIcons(const ManagerRecord& record, std::uint16_t key);

// The column or row a drop at a window coordinate lands in (scroll position added).
int DropColumn(const ManagerRecord& record, int x);
int DropRow(const ManagerRecord& record, int y);
// Moves the icon to column and row, pushing the icons of that column from there down one row
// when the cell is taken; the grid is rebuilt. Calls repaint for each cell that changed (the
// old and new places), in absolute columns and rows.
void MoveIconTo(ManagerRecord& record, DesktopIcon& icon, int column, int row,
                const std::function<void(int column, int row)>& repaint);

// True when two paths name the same file: the same text case-blind, as the file names of the
// product are, or two spellings of one existing file (a DOS path and a host path, two drives).
bool SamePath(const std::string& a, const std::string& b);

// Frees an icon's picture and the icon.
void FreeDesktopIcon(DesktopIcon* icon);

}  // namespace merok::manager
