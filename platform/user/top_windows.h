// The top-level windows a program can activate by title, front one first: the visible
// top-level windows of the window manager.
#pragma once

#include <vector>

#include "platform/user/focus.h"
#include "platform/user/window.h"

namespace merok::user {

std::vector<HWND> TopWindows();

}  // namespace merok::user
