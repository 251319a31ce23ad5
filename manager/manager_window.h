// The manager window's desktop operations: adding, removing, selecting and checking icons,
// their labels, scroll bars and painting.
#pragma once

#include <cstdint>

#include "manager/desktop.h"
#include "platform/gdi/gdi_types.h"

namespace merok::manager {

// The cell geometry from the system icon size and the options.
void ComputeIconCell(ManagerRecord& record);
// The icon's label from its path, in the manager font on a display context.
void MakeIconLabel(ManagerRecord& record, DesktopIcon& icon);
// Adds the application at path as an icon in the next free cell; null when it could not be
// allocated.
DesktopIcon* AddDesktopIcon(ManagerRecord& record, user::HWND window, const char* path);
void RemoveDesktopIcon(ManagerRecord& record, user::HWND window, DesktopIcon* icon);
void SelectIcon(ManagerRecord& record, DesktopIcon* icon);
// Checks that the icon's file is there; a change repaints the icon.
bool CheckIconFile(ManagerRecord& record, DesktopIcon& icon);
// A valid application file; report: say why not, owned by owner.
bool CheckApplicationFile(user::HWND owner, const char* path, std::uint16_t report);
// True when an open application was opened from the selected icon.
bool IsSelectedIconOpen(const ManagerRecord& record);
// Repaints the icon's cell (scroll-adjusted, erasing).
void InvalidateIconCell(const ManagerRecord& record, const DesktopIcon& icon);
// which: 0 horizontal, 1 vertical, 3 both, 2 none. With an icon the bar moves to its place.
void UpdateScrollBars(user::HWND window, ManagerRecord& record, DesktopIcon* icon, int which);
// The scroll positions from the icon's cell when its centre lies outside the client area.
void ScrollIconIntoView(ManagerRecord& record, const DesktopIcon& icon);
// Paints the icons that meet the paint rectangle (client coordinates) on hdc.
void PaintDesktop(ManagerRecord& record, gdi::HDC hdc, const user::RECT& paint);
// Sizes the window to its menu bar: as wide as the bar's texts, rounded up to whole columns,
// as high as that width rounded up to whole rows; the result is kept as the saved rectangle.
void FitManagerToMenu(ManagerRecord& record, user::HWND window);
// Keeps the display's resolution and size in the application globals for the screen units.
void StoreDisplayMetrics();
// Makes the screen font list of the application globals anew from the display.
void BuildScreenFontList();
// Frees every icon and the font.
void FreeDesktop(ManagerRecord& record);

// The frame of a cell: sunken for the selection, else raised.
void DrawCellFrame(gdi::HDC hdc, const user::RECT& cell, bool sunken);

}  // namespace merok::manager
