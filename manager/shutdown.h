// The manager window's end (WM_DESTROY): every module the start-up began is shut down in order
// and WM_QUIT is posted, which ends the main loop.
#pragma once

#include <string>
#include <vector>

#include "manager/desktop.h"

namespace merok::manager {

// Shuts the program down after the manager window; record is the window's record (freed here,
// null when it had none).
void DestroyManager(user::HWND window, ManagerRecord* record);

// Each step of DestroyManager, by name, is added to trace while it is set (null: none).
void SetShutdownTrace(std::vector<std::string>* trace);

}  // namespace merok::manager
