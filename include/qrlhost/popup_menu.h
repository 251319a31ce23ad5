// QRLHOST popup menus: the first popup of a menu resource at a point of a window, under an
// owner-drawn title item (id 0) when a title is given. The owner passes WM_MEASUREITEM and
// WM_DRAWITEM on to the two item functions.
#pragma once

#include <cstdint>

#include "platform/user/owner_draw.h"
#include "platform/user/user_types.h"

extern "C" {

// DestroyMenu's answer, 0 when the menu cannot be loaded.
std::int16_t QLPOPUPMENUCALL(merok::user::HINSTANCE instance, const char* menu_name,
                             merok::user::HWND hwnd, const merok::kernel::POINT* point,
                             const char* title);
std::int16_t QLPOPUPMEASUREPOPUPMENUITEM(merok::user::MEASUREITEMSTRUCT* item);
std::int16_t QLPOPUPDRAWPOPUPMENUITEM(const merok::user::DRAWITEMSTRUCT* item);
}
