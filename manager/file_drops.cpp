/*
 * Turns files dropped on the manager window into desktop icons, or runs them at once while the
 * window is minimised, skipping those that CheckApplicationFile rejects.
 */
#include "manager/file_drops.h"

#include "manager/manager_commands.h"
#include "manager/manager_window.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/window_pos.h"

namespace merok::manager {

void DropFiles(user::HWND window, ManagerRecord& record, user::HDROP drop) {
    const user::UINT count = user::DragQueryFile(drop, user::kDragQueryCount, nullptr, 0);
    for (user::UINT i = 0; i < count; ++i) {
        char file[129];  // a name is taken up to 128 characters
        user::DragQueryFile(drop, i, file, sizeof file);
        if (!CheckApplicationFile(window, file, 1)) continue;
        if (user::IsIconic(window)) {
            OpenApplication(record, file, nullptr, kApplicationRun);
            continue;
        }
        if (!FindIconByPath(record, window, file, false)) continue;  // there already: selected
        if (DesktopIcon* icon = AddDesktopIcon(record, window, file)) SelectIcon(record, icon);
    }
    // Releases the drop handle, so it must follow the last DragQueryFile; the loop skips files
    // with continue, not return, to reach it.
    user::DragFinish(drop);
}

}  // namespace merok::manager
