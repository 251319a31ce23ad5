// The non-client area (not part of the interface): the client rectangle a window's frame
// leaves, and the hit-test code of a screen point.
#pragma once

#include "platform/user/window_store.h"

namespace merok::user {

// The client rectangle inside a window rectangle (both in the same coordinates).
RECT ClientFromWindow(const Window* w, const RECT& window_rect);
// The HT* code of a screen point over the window.
LRESULT NonClientHitTest(HWND hwnd, POINT screen);

}  // namespace merok::user
