// Menus: menu bars and pop-up menus as objects behind HMENU handles, built by calls or from
// Windows 3.1 menu templates, with the item calls by command and by position.
//
// An item is a command (its 16-bit id), a separator, or a pop-up (its submenu; a pop-up item
// is also found by command when the command given is its submenu's handle value, as in
// Windows 3.1). A search by command walks the submenus depth first. A string item's text is
// CP1252 bytes; an owner-drawn or bitmap item carries a 32-bit value instead (the item data of
// WM_MEASUREITEM and WM_DRAWITEM, or the bitmap handle), passed where the text goes, as the
// pointer's value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::user {

// Item flags: how an item is inserted and found, its kind and its state.
inline constexpr UINT MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100,
                      MF_DELETE = 0x0200, MF_REMOVE = 0x1000;
inline constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001,
                      MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008,
                      MF_USECHECKBITMAPS = 0x0200, MF_STRING = 0x0000, MF_BITMAP = 0x0004,
                      MF_OWNERDRAW = 0x0100, MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020,
                      MF_MENUBREAK = 0x0040, MF_UNHILITE = 0x0000, MF_HILITE = 0x0080,
                      MF_SYSMENU = 0x2000, MF_HELP = 0x4000, MF_MOUSESELECT = 0x8000;
// The last item of each level of a menu template.
inline constexpr UINT MF_END = 0x0080;

// The answer of the calls that find no item.
inline constexpr UINT kNoMenuItem = 0xFFFFFFFF;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and, depth first, every submenu of its pop-up items.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// A menu from Windows 3.1 template bytes (a 4-byte header, then the items: flags, the id
// unless MF_POPUP, the text; MF_END closes a level). A malformed template answers 0.
HMENU LoadMenuIndirect(const void* bytes, std::size_t size);

int GetMenuItemCount(HMENU menu);
// The command of the item at pos; kNoMenuItem for a pop-up or no such item; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
// The item's flags; for a pop-up the submenu's item count in the high byte and its flags in
// the low byte; kNoMenuItem when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies at most max - 1 bytes of the item's text and a NUL; answers the bytes copied. With
// a null buffer or max 0, answers the text's length.
int GetMenuString(HMENU menu, UINT item, char* buf, int max, UINT flags);

// Answer the previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED, or MF_CHECKED/MF_UNCHECKED), or
// -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT enable);
int CheckMenuItem(HMENU menu, UINT item, UINT check);

// For MF_POPUP, new_id is the submenu's handle value. InsertMenu with MF_BYPOSITION at a
// position past the end (or -1) appends.
BOOL AppendMenu(HMENU menu, UINT flags, UINT new_id, const char* new_item);
BOOL InsertMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char* new_item);
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char* new_item);
// DeleteMenu destroys the submenu of a pop-up item; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);

// The width (low word) and height (high word) of the check mark.
DWORD GetMenuCheckMarkDimensions();

// An item as the window code draws and tracks it.
struct MenuItemInfo {
    UINT flags = 0;  // MF_* kind and state bits, without MF_BYPOSITION
    UINT id = 0;     // the command; 0 for separators and pop-ups
    HMENU submenu;   // pop-up items
    std::string text;
    DWORD data = 0;  // owner-drawn and bitmap items
};
// A copy of the item at pos; false when there is none.
bool GetMenuItem(HMENU menu, int pos, MenuItemInfo& info);
// Whether the menu was made as a pop-up menu (CreatePopupMenu, or a template's submenu).
bool IsPopupMenu(HMENU menu);
// Finds an item by command through the submenus: the menu holding it and its position there.
bool FindMenuItem(HMENU menu, UINT command, HMENU& holder, int& pos);
// Sets or clears MF_HILITE of the item; false when there is none.
bool SetMenuItemHilite(HMENU menu, UINT item, UINT flags, bool hilite);

}  // namespace merok::user
