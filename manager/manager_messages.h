// The manager window's messages about its desktop: painting, sizes and scrolling, the keys,
// the mouse with icon dragging, menu states, help, timers and the session's end.
#pragma once

#include "manager/desktop.h"

namespace merok::manager {

// Messages of the manager window.
enum : user::UINT {
    kMgrSelectIcon = 1031,  // lParam a DesktopIcon of the record or null
};

// Handles message for the manager window; false when it is not one of these (the caller then
// goes on with it). *result is the answer.
bool DesktopWindowMessage(user::HWND window, ManagerRecord& record, user::UINT message,
                          user::WPARAM wParam, user::LPARAM lParam, user::LRESULT* result);

// True while an icon is dragged.
bool IconDragActive();

// The window is made: it owns the help windows.
void ManagerWindowCreated(user::HWND window);

// A command in help mode (F1 held in a menu) shows the topic of its menu instead of running;
// true when it did so, and help mode ends.
bool HelpModeCommand(user::HWND window, user::UINT id);

}  // namespace merok::manager
