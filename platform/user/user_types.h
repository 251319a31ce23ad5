// The typed handles of the window system. Each is a distinct strong type over a 32-bit value
// from the one handle table (platform/kernel/handles.h); 0 means none.
#pragma once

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

}  // namespace merok::user
