// The menus' part of the default window procedure: the menus register one handler, which the
// default window procedure calls for the menu bar and the system menu (WM_SYSCOMMAND with
// SC_KEYMENU or SC_MOUSEMENU, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR, and WM_NCPAINT to draw the
// bar). Without a handler these messages do nothing.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

void SetMenuBarHandler(WNDPROC handler);
LRESULT CallMenuBarHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A top-level window made without a menu gets its class's menu (lpszMenuName) from the
// loader the menus register; without one it has no menu.
using ClassMenuLoader = HMENU (*)(HINSTANCE instance, const char* menu_name);
void SetClassMenuLoader(ClassMenuLoader loader);
HMENU LoadClassMenu(HINSTANCE instance, const char* menu_name);

// Moving (SC_MOVE) or sizing (SC_SIZE + the edge) a window with the mouse: a modal loop that
// follows the mouse until the button is released (Escape puts the window back).
void TrackMoveSize(HWND hwnd, WPARAM command);

}  // namespace merok::user
