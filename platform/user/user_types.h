// The typed handles of the window system and the basic records every part of it shares. Each
// handle is a distinct strong type over a 32-bit value from the one handle table
// (platform/kernel/handles.h); 0 means none.
#pragma once

#include <cstdint>

#include "platform/kernel/handles.h"
#include "platform/kernel/win_types.h"

namespace merok::user {

using namespace merok::kernel;  // the shared basic types (POINT, RECT, WPARAM, ...)

struct WindowTag {};
struct MenuTag {};
struct AccelTag {};
struct CursorTag {};
struct IconTag {};

using HWND = Handle<WindowTag>;
using HMENU = Handle<MenuTag>;
using HACCEL = Handle<AccelTag>;
using HCURSOR = Handle<CursorTag>;
using HICON = Handle<IconTag>;

// Module instances are the kernel's module handles.
using HINSTANCE = std::uint16_t;
using LONG = std::int32_t;
using ATOM = std::uint16_t;

// A window procedure. Where the system keeps a procedure in a 32-bit slot (GWL_WNDPROC,
// GCL_WNDPROC, DWL_DLGPROC, a subclasser's saved procedure in window bytes) the slot holds the
// procedure's 32-bit image from the procedure table (platform/user/proc_table.h).
using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The 16-bit image of a window handle, for message halves and window words.
constexpr WORD HwndImage(HWND hwnd) {
    return HandleImage(hwnd.value);
}
inline HWND HwndFromImage(WORD image) {
    return HWND{HandleFromImage(image, HandleKind::kWindow)};
}

}  // namespace merok::user
