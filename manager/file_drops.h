// Files dropped on the manager window from another program.
#pragma once

#include "manager/desktop.h"
#include "platform/user/drop.h"

namespace merok::manager {

// WM_DROPFILES: every dropped application file is run when the window is iconic, else selected
// on the desktop, added first when no icon has it. Other files are reported and skipped. The
// drop handle is finished.
void DropFiles(user::HWND window, ManagerRecord& record, user::HDROP drop);

}  // namespace merok::manager
