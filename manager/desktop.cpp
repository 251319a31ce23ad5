/*
 * Lays out the manager's desktop icons on a grid of cells and answers where an icon is drawn, hit,
 * placed, dropped or reached by key. Icons hold absolute columns and rows; the scroll position is
 * applied only when converting to or from window coordinates. record.grid is a map of taken cells
 * derived from record.icons, so it must be rebuilt after icons change place, as MoveIconTo does,
 * and before PlaceNewIcon or GridCellTaken relies on it. Path comparison, label cutting and the
 * release of an icon are here too.
 */
#include "manager/desktop.h"

#include <algorithm>
#include <cctype>

#include "platform/kernel/dos_file.h"
#include "platform/user/keyboard.h"

namespace merok::manager {

namespace {
constexpr int kFarAway = 8192;  // a distance no icon on the desktop reaches
}  // namespace

// A 32 by 32 icon gives a cell 96 wide, and 96 high with file names shown or 79 (2 * 32 + 15)
// without.
void ComputeIconCell(ManagerRecord& record, int icon_width, int icon_height) {
    record.cell_width = static_cast<std::int16_t>(3 * icon_width);
    record.cell_height = static_cast<std::int16_t>(record.show_file_names ? 3 * icon_height
                                                                         : 2 * icon_height + 15);
}

user::RECT IconCellRect(const ManagerRecord& record, int column, int row) {
    user::RECT rect;
    // The right and bottom edges sit on whole steps, so any gap lies to the left of and above a
    // cell, also before the first column and row.
    rect.right = ColumnStep(record) * (column + 1);
    rect.bottom = RowStep(record) * (row + 1);
    rect.left = rect.right - record.cell_width;
    rect.top = rect.bottom - record.cell_height;
    return rect;
}

user::RECT IconWindowRect(const ManagerRecord& record, const DesktopIcon& icon) {
    return IconCellRect(record, icon.column - record.scroll_column, icon.row - record.scroll_row);
}

void RebuildIconGrid(ManagerRecord& record) {
    int columns = 0, rows = 0;
    for (const DesktopIcon* icon : record.icons) {
        columns = std::max<int>(columns, icon->column);
        rows = std::max<int>(rows, icon->row);
    }
    record.highest_column = static_cast<std::int16_t>(columns);
    record.highest_row = static_cast<std::int16_t>(rows);
    // Cells are stored row by row. With highest column 2 and highest row 1 there are 6 entries,
    // and the icon at column 1, row 1 marks entry 1 + 1 * 3 = 4. With no icons one free cell
    // remains.
    record.grid.assign(static_cast<std::size_t>((columns + 1) * (rows + 1)), 0);
    // A negative column or row would wrap round to a huge index, so such icons mark nothing.
    for (const DesktopIcon* icon : record.icons)
        if (icon->column >= 0 && icon->row >= 0)
            record.grid[static_cast<std::size_t>(icon->column + icon->row * (columns + 1))] = 1;
}

bool GridCellTaken(const ManagerRecord& record, int column, int row) {
    if (column < 0 || row < 0 || column > record.highest_column || row > record.highest_row)
        return false;
    const auto at = static_cast<std::size_t>(column + row * (record.highest_column + 1));
    return at < record.grid.size() && record.grid[at] != 0;
}

// Answers false when the icon took a free cell that is now marked in the grid, and true when its
// place is not marked, so the grid needs a rebuild. The icon is not added to record.icons here; a
// rebuild before the caller adds it would show its cell as free.
bool PlaceNewIcon(ManagerRecord& record, DesktopIcon& icon) {
    if (record.icons.empty()) {
        icon.column = 0;
        icon.row = 0;
        return true;
    }
    const int columns = record.highest_column + 1;
    const int rows = record.highest_row + 1;
    if (static_cast<int>(record.icons.size()) < columns * rows) {
        // Searches down each column before going on to the next, so the leftmost free column is
        // filled from the top.
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (!GridCellTaken(record, c, r)) {
                    icon.column = static_cast<std::int16_t>(c);
                    icon.row = static_cast<std::int16_t>(r);
                    record.grid[static_cast<std::size_t>(c + r * columns)] = 1;
                    return false;
                }
    }
    // The grid is full (or its count is off): it grows by a row or by a column.
    if (record.highest_row < record.highest_column) {
        // This keeps the grid near square: with highest column 2 and highest row 1 the icon goes
        // to column 0, row 2; once that grid is full, the next goes to column 3, row 0.
        icon.column = 0;
        icon.row = static_cast<std::int16_t>(record.highest_row + 1);
    } else {
        icon.column = static_cast<std::int16_t>(record.highest_column + 1);
        icon.row = 0;
    }
    return true;
}

std::string CutLabel(const std::string& path, int width,
                     const std::function<int(const std::string&)>& measure) {
    if (measure(path) <= width) return path;
    // With every character one unit wide and a width of 8, room is 5: "C:\APPS\ONE.JOR" is cut
    // until "E.JOR" fits, and the label is "...NE.JOR".
    const int room = width - measure("...");
    // Drops leading characters until the tail fits; the label keeps one more character.
    std::size_t start = 0;
    while (start < path.size() && measure(path.substr(start)) > room) ++start;
    return "..." + path.substr(start > 0 ? start - 1 : 0);
}

DesktopIcon* HitTestIcon(const ManagerRecord& record, int x, int y) {
    // The point is moved into unscrolled coordinates once, instead of shifting every cell. Right
    // and bottom edges are exclusive, and a point in a gap hits no icon.
    const int ax = x + record.scroll_column * ColumnStep(record);
    const int ay = y + record.scroll_row * RowStep(record);
    for (DesktopIcon* icon : record.icons) {
        const user::RECT cell = IconCellRect(record, icon->column, icon->row);
        if (ax >= cell.left && ax < cell.right && ay >= cell.top && ay < cell.bottom) return icon;
    }
    return nullptr;
}

// Here l is the cell the move starts from and c the candidate; the smallest result wins, and it
// may be negative. With steps of 100 by 80 and cells of 90 by 70, Right from column 0, row 0 gives
// 110 + 10 = 120 for column 2, row 1 and 210 for column 3, row 0, so the nearer column wins
// although it is a row down.
int NavigationDistance(std::uint16_t key, const user::RECT& l, const user::RECT& c) {
    auto vertical_gap = [&] {
        if (c.top == l.top) return 0;
        return c.top < l.top ? l.top - c.bottom : c.top - l.bottom;
    };
    auto horizontal_gap = [&] {
        if (c.left == l.left) return 0;
        return c.right < l.left ? l.left - c.right : c.left - l.right;
    };
    switch (key) {
        case user::VK_END:
            return l.left + l.top - c.right - c.bottom;
        case user::VK_HOME:
            return c.left + c.top - l.right - l.bottom;
        case user::VK_LEFT:
            return (l.left - c.right) + vertical_gap();
        case user::VK_RIGHT:
            return (c.left - l.right) + vertical_gap();
        case user::VK_UP:
            return (l.top - c.bottom) + horizontal_gap();
        case user::VK_DOWN:
            return (c.top - l.bottom) + horizontal_gap();
        default:
            return kFarAway;
    }
}

DesktopIcon* NavigateIcons(const ManagerRecord& record, std::uint16_t key) {
    user::RECT from;
    const DesktopIcon* selected = record.selected;
    if (selected) {
        from = IconCellRect(record, selected->column, selected->row);
    } else if (key == user::VK_END) {
        // With nothing selected, End measures from a point at the grid's bottom right corner, so
        // the icon nearest that corner wins.
        from.left = from.right = ColumnStep(record) * (record.highest_column + 1);
        from.top = from.bottom = RowStep(record) * (record.highest_row + 1);
    } else {
        key = user::VK_HOME;
    }
    DesktopIcon* best = nullptr;
    int best_distance = kFarAway;
    for (DesktopIcon* icon : record.icons) {
        bool in_window = true;
        // An icon behind the selected one would get a negative distance and win, so the arrow keys
        // admit only icons strictly on their side. Home and End have no such test, and the
        // selected icon itself competes.
        if (selected) {
            switch (key) {
                case user::VK_LEFT:
                    in_window = icon->column < selected->column;
                    break;
                case user::VK_RIGHT:
                    in_window = icon->column > selected->column;
                    break;
                case user::VK_UP:
                    in_window = icon->row < selected->row;
                    break;
                case user::VK_DOWN:
                    in_window = icon->row > selected->row;
                    break;
                default:
                    break;
            }
        }
        if (!in_window) continue;
        const int distance =
            NavigationDistance(key, from, IconCellRect(record, icon->column, icon->row));
        // The first icon in the list wins a tie. A key without a distance rule gives kFarAway for
        // every icon, so the answer is null.
        if (distance < best_distance) {
            best_distance = distance;
            best = icon;
        }
    }
    return best;
}

namespace {
// Boundaries left of (or above) the point, the first one step and half a gap in.
int CountBoundaries(int at, int step, int gap) {
    int count = 0;
    // Boundaries fall in the middle of the gap after each cell: with step 100 and gap 10 they are
    // 105, 205 and so on, so 104 counts 0 and 105 counts 1. The step must be positive or the loop
    // would not end.
    for (int boundary = step + gap / 2; boundary <= at; boundary += step) ++count;
    return count;
}
}  // namespace

int DropColumn(const ManagerRecord& record, int x) {
    return CountBoundaries(x, ColumnStep(record), record.gap_x) + record.scroll_column;
}

int DropRow(const ManagerRecord& record, int y) {
    return CountBoundaries(y, RowStep(record), record.gap_y) + record.scroll_row;
}

void MoveIconTo(ManagerRecord& record, DesktopIcon& icon, int column, int row,
                const std::function<void(int column, int row)>& repaint) {
    if (icon.column == column && icon.row == row) {
        repaint(column, row);
        return;
    }
    // The old cell is repainted while the icon still holds its position, which is overwritten
    // below.
    repaint(icon.column, icon.row);
    if (column <= record.highest_column && row <= record.highest_row &&
        GridCellTaken(record, column, row)) {
        // Finds how far the icons must shift: down to the first free row, or to the last row of
        // the grid, which may push an icon into a new row.
        int end = row;
        while (end < record.highest_row && GridCellTaken(record, column, end)) ++end;
        // The moving icon's own cell ends the shift, since it is being vacated. With rows 0 to 3
        // taken, moving row 2 to row 0 shifts only rows 0 and 1, and row 3 stays.
        if (icon.column == column && icon.row > row && icon.row < end) end = icon.row;
        for (DesktopIcon* other : record.icons) {
            if (other == &icon || other->column != column) continue;
            if (other->row < row || other->row > end) continue;
            ++other->row;
            repaint(other->column, other->row);
        }
    }
    icon.column = static_cast<std::int16_t>(column);
    icon.row = static_cast<std::int16_t>(row);
    // Must follow all the position changes; until here the grid still shows the old places, which
    // the search for end relies on.
    RebuildIconGrid(record);
    repaint(column, row);
}

// The spelling is compared first, so equal paths match even when the file does not exist;
// differently spelt paths to missing files never match.
bool SamePath(const std::string& a, const std::string& b) {
    if (a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) == std::tolower(y);
        }))
        return true;
    // Spelt apart ("C:\APPS\ONE.JOR" and "/apps/one.jor", or through another drive): the same
    // file when both name one existing file of the host.
    namespace dos = kernel::dos;
    dos::HostPath first, second;
    return dos::Resolve(a, first) == dos::kOk && first.exists &&
           dos::Resolve(b, second) == dos::kOk && second.exists && first.host == second.host;
}

// The picture is released while the icon that holds it still exists. The record is not touched, so
// the caller must see that record.icons and record.selected no longer point to the icon.
void FreeDesktopIcon(DesktopIcon* icon) {
    if (!icon) return;
    QLDELETEPICTURE(&icon->picture);
    delete icon;
}

}  // namespace merok::manager
