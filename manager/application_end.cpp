/*
 * Takes ended applications off the manager's record and closes the manager itself in steps that
 * can still be cancelled. Both functions work on record.applications: ApplicationEnded drops the
 * entry whose end was reported, and CloseManager walks copies of the list because entries leave it
 * on the way. Calls to the application module go through the Applications() table. In CloseManager
 * the run applications go first, then the designers, and last the manager window.
 */
#include "manager/application_end.h"

#include <algorithm>
#include <vector>

#include "manager/application_link.h"
#include "manager/desktop_file.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlhost/clipboard.h"

namespace merok::manager {

void ApplicationEnded(user::HWND window, ManagerRecord& record, ApplicationRecord* application) {
    // Only a record the manager holds is read: a late message for one it freed is dropped.
    if (!application || std::find(record.applications.begin(), record.applications.end(),
                                  application) == record.applications.end())
        return;
    if (!record.selected && application->desktop_icon)
        record.selected = static_cast<DesktopIcon*>(application->desktop_icon);
    // The mode is copied out because the choice below still needs it after the record has been
    // freed.
    const std::uint16_t mode = application->mode;
    std::erase(record.applications, application);
    Applications().free(application);
    if (mode == kApplicationDesign) {
        // The ended record is already off the list, so this finds another design application. Only
        // the first one counts: if it has no designer window, the manager window is restored.
        auto design = std::find_if(record.applications.begin(), record.applications.end(),
                                   [](const ApplicationRecord* a) { return a->mode == kApplicationDesign; });
        if (design != record.applications.end() && (*design)->designer_window)
            user::ShowWindow(user::HWND{(*design)->designer_window}, user::SW_RESTORE);
        else
            user::ShowWindow(window, user::SW_RESTORE);
        return;
    }
    // Posted, not sent, so this function returns before the close begins.
    if (!user::IsWindowVisible(window) && record.applications.empty())
        user::PostMessage(window, user::WM_CLOSE, 0, 0);
}

bool CloseManager(user::HWND window, ManagerRecord& record) {
    // All are asked before any is closed, so a refusal in this pass leaves every application open.
    const std::vector<ApplicationRecord*> open = record.applications;
    for (ApplicationRecord* a : open)
        if (!Applications().query_close(a)) return false;
    for (ApplicationRecord* a : open) {
        if (a->mode != kApplicationRun) continue;
        // The handle is read while the record still exists, and tested afterwards because
        // close_windows may already have destroyed the window.
        const user::HWND run{a->run_window};
        Applications().close_windows(a);
        if (user::IsWindow(run)) user::DestroyWindow(run);
        // Its end is told by a posted message the closing window no longer takes: free it now.
        std::erase(record.applications, a);
        Applications().free(a);
    }
    for (ApplicationRecord* a : std::vector<ApplicationRecord*>(record.applications)) {
        if (a->mode != kApplicationDesign || !a->designer_window) continue;
        const user::HWND designer{a->designer_window};
        // A run of the designed application is ended first; one that goes on cancels.
        if (a->designer_state == kDesignerRunning) {
            user::SendMessage(designer, user::WM_COMMAND, kDesignerCmdEnd, 0);
            // The record may have been freed while the run was ending, so its state is read only
            // if the list still holds it.
            const bool held = std::find(record.applications.begin(), record.applications.end(), a) !=
                              record.applications.end();
            if (held && a->designer_state == kDesignerRunning) return false;
        }
        user::SendMessage(designer, user::WM_CLOSE, 0, 0);
        // SendMessage returns once the designer has handled WM_CLOSE, so a window that still
        // exists means the close was refused.
        if (user::IsWindow(designer)) return false;
    }
    // Design records are not erased in this function, so an entry still listed, such as one
    // skipped above for having no designer window, cancels the close before the desktop is saved.
    if (!record.applications.empty()) return false;
    SaveDesktop(record);
    CBTERM();
    user::DestroyWindow(window);
    return true;
}

}  // namespace merok::manager
