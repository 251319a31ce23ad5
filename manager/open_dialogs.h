// The manager's Open and Add Icon commands: the common Open dialog over the program's templates
// "QLMgrFileOpen" and "QLMgrFileAdd", with the manager's hook procedures, and the adding of the
// file named in such a dialog to the desktop.
#pragma once

#include "manager/desktop.h"
#include "platform/kernel/win_types.h"

namespace merok::manager {

// Help contexts of the two dialogs.
enum : std::uint32_t { kHelpOpenDialog = 3035, kHelpAddIconDialog = 3045 };

// The Open command: the dialog, then the file chosen handed to the application module in the
// mode chosen (Design, the default button, or Run), or its design session brought forward.
void OpenApplicationCommand(ManagerRecord& record, user::HWND window);

// The Add Icon command: the dialog, where each file named is added to the desktop.
void AddIconCommand(ManagerRecord& record, user::HWND window);

// Adds the application named in the dialog's file name edit to the desktop and selects it. A
// name without a directory is taken in the current directory, one without an extension as
// ".JOR" or else ".JOL" when such a file exists. False when its icon is already there (then
// selected, and with report the user told); true otherwise, also for an empty name or a file
// that is no application (the user told).
bool AddIconFromDialog(user::HWND dialog, ManagerRecord& record, bool report);

}  // namespace merok::manager

extern "C" {
// #15 The hook of the Open dialog: Design (OK) or Run (501) choose the mode, Add Icon (502)
// adds the named file to the desktop; a file is taken only when it is an application the
// chosen mode may open (a locked one is not designed).
merok::kernel::UINT QLMGRFILEOPENDLGPROC(merok::user::HWND dialog, merok::kernel::UINT message,
                                  merok::kernel::WPARAM wParam, merok::kernel::LPARAM lParam);
// #16 The hook of the Add Icon dialog: Add Icon (601) adds the named file and the dialog
// stays; OK adds it and ends the dialog.
merok::kernel::UINT QLMGRFILEADDDLGPROC(merok::user::HWND dialog, merok::kernel::UINT message,
                                 merok::kernel::WPARAM wParam, merok::kernel::LPARAM lParam);
}
