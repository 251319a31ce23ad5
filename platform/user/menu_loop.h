// The menu loop (not part of the interface): the modal loop that tracks a menu bar or pop-up
// menu, the menu windows it shows, and the menus' part of the default window procedure.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

// The screen rectangle of an item of a menu the running loop shows.
bool LoopMenuItemRect(HMENU menu, int pos, RECT* rect);

// The menu bar's and system menu's part of the default window procedure: WM_SYSCOMMAND with
// SC_MOUSEMENU or SC_KEYMENU runs the loop; WM_SYSKEYDOWN, WM_SYSKEYUP and WM_SYSCHAR turn Alt,
// F10 and Alt+letter into SC_KEYMENU; WM_NCPAINT draws the bar.
LRESULT MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace merok::user
