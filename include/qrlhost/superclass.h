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

// Registers `new_class` from the system class `base_class` (global, the given instance, no
// class cursor, `proc` as its procedure, own_class_bytes + 8 and own_window_bytes added to the
// base class's extra bytes) and creates and destroys one window of it at once, so that `proc`'s
// WM_NCCREATE (QLSETSUPERCLASSINFO) stores the base information before another registration.
// 1 when registered, else 0: unknown base class, a refused registration or no test window (the
// class is then unregistered again).
std::int16_t QLREGISTERSUPERCLASS(merok::user::HINSTANCE instance, const char* base_class,
                                  const char* new_class, std::int16_t own_class_bytes,
                                  std::int16_t own_window_bytes, merok::user::WNDPROC proc);
std::int16_t QLUNREGISTERSUPERCLASS(merok::user::HINSTANCE instance, const char* class_name);
// Stores the base information into the window's class unless it is there already; every
// superclass procedure calls it on WM_NCCREATE.
void QLSETSUPERCLASSINFO(merok::user::HWND hwnd);
// The base class's window procedure: the superclass procedure passes every message it does not
// take to it with CallWindowProc. Until the class holds its base information, the one of the
// class registered last.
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
