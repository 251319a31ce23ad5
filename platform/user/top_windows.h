// The top-level windows that can be activated by title, front one first. The window system
// registers its top-level windows here; until it does, the list is empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace merok::user {

using HWND = std::uint16_t;

// Adds a window in front of the others; on_activate runs when it is activated.
HWND RegisterTopWindow(std::string caption, std::function<void()> on_activate = {});
void UnregisterTopWindow(HWND window);
void SetWindowCaption(HWND window, std::string caption);

std::vector<HWND> TopWindows();
// Copies at most size - 1 bytes of the caption and a NUL; answers the bytes copied.
int GetWindowText(HWND window, char* buf, int size);
// Brings the window to the front and tells it; false for an unknown window.
bool SetActiveWindow(HWND window);
HWND GetActiveWindow();

}  // namespace merok::user
