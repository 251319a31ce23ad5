// The visible top-level windows, front first.
#include "platform/user/top_windows.h"

#include "platform/user/window_pos.h"

namespace merok::user {

std::vector<HWND> TopWindows() {
    std::vector<HWND> tops;
    for (HWND w = GetTopWindow(HWND{}); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w)) tops.push_back(w);
    return tops;
}

}  // namespace merok::user
