// QRLHOST superclass registry: classes made from a system class that keep the system class's
// behaviour and add extra bytes of their own. Each superclass keeps, in the last 8 of its
// class extra bytes, the base class's window-extra count (u16), class-extra count (u16) and
// window procedure (a 32-bit procedure image); its own class and window bytes lie behind the
// base class's, and the SC word and long functions count their index from there (a negative
// index, a system field, is passed on unchanged).
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

extern "C" {

// 1 when the class is registered (and its first window stored the base information), else 0.
std::int16_t QLREGISTERSUPERCLASS(merok::user::HINSTANCE instance, const char* base_class,
                                  const char* new_class, std::int16_t own_class_bytes,
                                  std::int16_t own_window_bytes, merok::user::WNDPROC proc);
std::int16_t QLUNREGISTERSUPERCLASS(merok::user::HINSTANCE instance, const char* class_name);
// Stores the base information into the window's class unless it is there already; every
// superclass procedure calls it on WM_NCCREATE.
void QLSETSUPERCLASSINFO(merok::user::HWND hwnd);
merok::user::WNDPROC QLGETBCWNDPROC(merok::user::HWND hwnd);

std::uint16_t QLSETSCCLASSWORD(merok::user::HWND hwnd, std::int16_t index, std::uint16_t value);
std::uint16_t QLGETSCCLASSWORD(merok::user::HWND hwnd, std::int16_t index);
std::int32_t QLSETSCCLASSLONG(merok::user::HWND hwnd, std::int16_t index, std::int32_t value);
std::int32_t QLGETSCCLASSLONG(merok::user::HWND hwnd, std::int16_t index);
std::uint16_t QLSETSCWINDOWWORD(merok::user::HWND hwnd, std::int16_t index, std::uint16_t value);
std::uint16_t QLGETSCWINDOWWORD(merok::user::HWND hwnd, std::int16_t index);
std::int32_t QLSETSCWINDOWLONG(merok::user::HWND hwnd, std::int16_t index, std::int32_t value);
std::int32_t QLGETSCWINDOWLONG(merok::user::HWND hwnd, std::int16_t index);
}
