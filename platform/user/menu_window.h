// Menus and windows: a top-level window's menu bar, its system menu, pop-up menus tracked for a
// window, and where the items of a shown menu lie.
//
// The menu of a window goes with the window (destroyed with it); a system menu is the window's
// own copy of the standard one, made by the first GetSystemMenu. While a menu loop runs (a menu
// bar in use, or TrackPopupMenu), the owner is sent WM_INITMENU and WM_INITMENUPOPUP before a
// menu shows, WM_MENUSELECT for each item selected (the command, or a pop-up's submenu handle,
// in wParam; the item's flags and its menu's 16-bit image in lParam; 0xFFFF and 0 when the menu
// closes), WM_ENTERIDLE (MSGF_MENU and the innermost menu window) whenever the loop would wait,
// WM_MEASUREITEM and WM_DRAWITEM for owner-drawn items, and WM_MENUCHAR for a letter no item
// has. The chosen command is posted after the menu has closed: WM_COMMAND with the id (lParam
// 0), or WM_SYSCOMMAND for an item of the system menu.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

HMENU GetMenu(HWND hwnd);
// Gives a top-level window its menu bar (0: none) and lays its frame out again; the previous
// menu is not destroyed.
BOOL SetMenu(HWND hwnd, HMENU menu);
void DrawMenuBar(HWND hwnd);
// The window's copy of the system menu (made at the first call); revert destroys the copy and
// answers 0.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);

inline constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_LEFTALIGN = 0x0000,
                      TPM_CENTERALIGN = 0x0004, TPM_RIGHTALIGN = 0x0008;

// Shows menu at the screen point and tracks it until an item is chosen or the menu is left;
// the left button chooses, and also the right one with TPM_RIGHTBUTTON. rect (screen) is where
// a click does not close the menu. Answers false when the menu cannot be shown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

// The screen rectangle of item pos of a menu shown now (a menu bar, or a menu of the running
// menu loop); false when it is not shown.
bool GetShownMenuItemRect(HWND hwnd, HMENU menu, int pos, RECT* rect);

// The window system calls this as a window goes: its menu and system menu are destroyed.
void DestroyWindowMenus(HWND hwnd, bool child);

}  // namespace merok::user
