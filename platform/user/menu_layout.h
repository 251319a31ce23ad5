// Where menu items lie: pop-up menus as a column of items, menu bars as one row. Items are as
// high as the menu bar (a separator half that), as wide as the widest text in the system font
// with room for the check mark on both sides; text after a tab is the item's shortcut and
// stands at the right. Owner-drawn items have the size their owner answers to WM_MEASUREITEM.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

namespace merok::user {

// The room on each side of a menu bar item's text.
inline constexpr int kMenuBarPadding = 7;

// The width of a menu text in the system font (the '&' of a mnemonic takes no room).
int MenuTextWidth(std::string_view text);

// Draws a menu item's text (the part after a tab at the right) in the system font, in colour,
// within rect; the mnemonic's letter is underlined.
void DrawMenuText(gdi::HDC hdc, std::string_view text, const RECT& rect, COLORREF colour,
                  int left_margin, int right_margin);

struct PopupLayout {
    SIZE client;              // the menu window's client area
    std::vector<RECT> items;  // client coordinates
};
PopupLayout LayoutPopup(HMENU menu, HWND owner);

// The menu bar of a window in window coordinates; empty when it has none.
RECT MenuBarRect(HWND hwnd);
// The items of the window's menu bar in window coordinates.
std::vector<RECT> LayoutBar(HWND hwnd);

// The letter after the single '&' of a text, upper case; 0 when there is none.
char MenuMnemonic(std::string_view text);

}  // namespace merok::user
