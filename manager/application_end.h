// The end of applications and of the manager: an application that ended (message 1025), the
// manager window asked to close (WM_CLOSE), both on the manager's record.
#pragma once

#include "manager/desktop.h"

namespace merok::manager {

// An application ended: it may become the selection, its record is freed; after a run, a
// hidden manager with no application left is asked to close (so a program started with a file
// ends when that application ends).
void ApplicationEnded(user::HWND window, ManagerRecord& record, ApplicationRecord* application);

// Closes every open application (each asked first; one refusal cancels), saves the desktop
// and destroys the manager window. False when the close was cancelled.
bool CloseManager(user::HWND window, ManagerRecord& record);

}  // namespace merok::manager
