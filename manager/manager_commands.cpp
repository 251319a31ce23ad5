/*
 * Carries out the manager window's menu commands and holds the helpers behind them. ManagerCommand
 * gets a command id and works on the ManagerRecord, which keeps the icons, the selected one, the
 * open applications and the options. Running, designing or showing the selected icon first checks
 * that its file is there, designing it also asks whether the file is locked, and OpenApplication
 * enters what it opens in the record. MakeUserApplication writes a locked copy of an application,
 * and RunFileArgument opens a file named in a text that may come from another process.
 */
#include "manager/manager_commands.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "manager/application_link.h"
#include "manager/command_line.h"
#include "manager/desktop_file.h"
#include "manager/manager_window.h"
#include "manager/open_dialogs.h"
#include "manager/program.h"
#include "platform/commdlg/commdlg.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlauth/qrlauth.h"
#include "platform/outside/qrlhelp/qrlhelp.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/outside/qrlutil/util_screens.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/message_queue.h"
#include "platform/user/messages.h"
#include "platform/user/painting.h"
#include "platform/user/resource.h"
#include "platform/user/scroll_bars.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"
#include "qrlapi/qrlapi.h"
#include "qrlhost/about_box.h"
#include "qrlhost/container.h"
#include "qrlhost/container_trap.h"
#include "qrlhost/file_copy.h"
#include "qrlhost/heap.h"

namespace merok::manager {

namespace {

using user::HWND;

constexpr const char* kHelpFile = "qrl_help.hlp";

// Help contexts of the commands' questions and dialogs.
enum : std::uint32_t { kHelpRemove = 3060, kHelpMakeUser = 3040 };

// The name is put in by hand, and only at the first %s: the format is not given to printf, so
// other % signs in it or in the name stay as they are. The name has at most 32 characters.
std::string FormatWithName(const std::string& format, const char* path) {
    char name[33] = "";
    ApplDisplayName(name, path, 32);
    std::string text = format;
    if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    return text;
}

void FreeHeaderStrings(ApplicationHeader& header) {
    UtilStringFree(&header.title);
    UtilStringFree(&header.main_screen);
    UtilStringFree(&header.description);
}

// Brings a window forward: restored when iconic, shown on top.
void BringForward(HWND target) {
    if (!target) return;
    if (user::IsIconic(target)) user::OpenIcon(target);
    user::SetWindowPos(target, user::HWND_TOP, 0, 0, 0, 0,
                       user::SWP_NOMOVE | user::SWP_NOSIZE | user::SWP_SHOWWINDOW);
}

// The n-th open application (from 1) of the Window menu.
void ActivateApplication(HWND window, ManagerRecord& record, std::size_t n) {
    // Number 1 is applications[0]. A menu entry may outlive its application, so a number past the
    // end is ignored.
    if (n == 0 || n > record.applications.size()) return;
    BringApplicationForward(window, record, *record.applications[n - 1]);
}

// Answers the selected icon only if the check of its file succeeds now. A missing file is
// reported, while no selection gives null without a message, so callers must test the result and
// need not report anything.
DesktopIcon* SelectedFoundIcon(HWND window, ManagerRecord& record) {
    DesktopIcon* icon = record.selected;
    if (!icon) return nullptr;
    if (CheckIconFile(record, *icon)) return icon;
    ReportIconMessage(window, record, *icon, kMsgIconMissing);
    return nullptr;
}

void ShowInfo(HWND window, ManagerRecord& record, DesktopIcon& icon) {
    void* modal = UtilEnterModal(QLQUERYDEFHEAP());
    user::DialogBoxParam(record.instance, "QLApplInfo", window, AuthApplInfoDlgProc,
                         reinterpret_cast<user::LPARAM>(&icon));
    UtilLeaveModal(modal);
}

}  // namespace

std::string LoadText(user::HINSTANCE instance, std::uint16_t id) {
    // Room for 256 characters and the NUL. A string that cannot be loaded gives an empty text,
    // which several callers take as a reason to show no message.
    char text[257];
    return user::LoadString(instance, id, text, sizeof text) > 0 ? std::string(text) : std::string();
}

void BringApplicationForward(HWND window, const ManagerRecord& record,
                             const ApplicationRecord& application) {
    if (record.minimize_on_use) user::ShowWindow(window, user::SW_MINIMIZE);
    // A running application may have a dialog open in front of its window; the last active pop-up
    // is then the one that should come forward.
    if (application.mode == kApplicationRun)
        BringForward(user::GetLastActivePopup(HWND{application.run_window}));
    else
        BringForward(HWND{application.designer_window});
}

void ShowManagerHelp(HWND window, std::uint16_t command, std::uintptr_t data) {
    // The help module is loaded by name: the program runs without it.
    using Show = std::uint16_t(HWND, const char*, std::uint16_t, std::uintptr_t);
    if (auto* show = BindByName<Show>("QRLHELP", "HelpShowTopic")) show(window, kHelpFile, command, data);
}

void ReportIconMessage(HWND window, ManagerRecord& record, const DesktopIcon& icon,
                       std::uint16_t message) {
    const std::string format = LoadText(record.instance, message);
    const std::string caption = LoadText(record.instance, kMsgCaption);
    if (format.empty() || caption.empty()) return;
    ScrollIconIntoView(record, icon);
    // Paints the scrolled desktop now, since the message box that follows holds this function
    // until it is answered.
    if (window) user::UpdateWindow(window);
    user::MessageBox(0, FormatWithName(format, icon.path.c_str()).c_str(), caption.c_str(),
                     user::MB_OK | user::MB_TASKMODAL);
}

ApplicationRecord* OpenApplication(ManagerRecord& record, const char* path, DesktopIcon* icon,
                                   std::uint16_t mode, const char* command) {
    ApplicationRecord* application = Applications().open(&record, path, mode, command);
    if (!application) return nullptr;
    // The position in this list is the number ActivateApplication uses for the Window menu.
    record.applications.push_back(application);
    // Only an application opened for design from an icon is tied to that icon; one that is run, or
    // a new one, leaves the icons alone.
    if (mode != kApplicationDesign || !icon) return application;
    application->desktop_icon = icon;
    // The link to the icon is set before this, as AuthSyncIcon is given only the application and
    // has to find the icon through it.
    if (application->icon_stamp_set && application->icon_stamp != icon->icon_stamp)
        AuthSyncIcon(application);
    if (icon->title != application->title) icon->title = application->title;
    return application;
}

bool ConfirmRemove(HWND) {
    const std::uint32_t previous = HelpSetContext(kHelpRemove);
    bool yes = true;
    const std::string caption = LoadText(UtilGetMainInstance(), kMsgCaption);
    const std::string question = LoadText(UtilGetMainInstance(), kMsgRemoveIcon);
    if (!caption.empty() && !question.empty())
        yes = user::MessageBox(0, question.c_str(), caption.c_str(),
                               user::MB_YESNO | user::MB_ICONQUESTION | user::MB_TASKMODAL) ==
              user::IDYES;
    HelpSetContext(previous);
    return yes;
}

// True means that no icon has the path, so one may be added; false means it was found, and that
// icon has been selected.
bool FindIconByPath(ManagerRecord& record, HWND window, const char* path, bool report) {
    for (DesktopIcon* icon : record.icons) {
        if (!SamePath(icon->path, path)) continue;
        SelectIcon(record, icon);
        if (report) ReportIconMessage(window, record, *icon, kMsgAlreadyThere);
        return false;
    }
    return true;
}

// True means locked, contrary to what the name suggests: the design command goes on only when this
// answers false. The locked file is reported here, so the caller adds no message.
bool CheckNotLocked(HWND, const char* path) {
    bool locked = false;
    ContainerHandle container = nullptr;
    {
        host::ContainerTrap trap("manager");
        container = CONTAINEROPEN(path, kContainerRead);
        // A file that does not open, without an error being trapped, counts as not locked and is
        // left for the opening itself to deal with.
        if (container && !trap.Raised()) {
            ApplicationHeader header{};
            if (ApplReadHeader(container, &header, reinterpret_cast<void*>(QLQUERYDEFHEAP())) & 0xFF) {
                locked = header.locked != 0;
                FreeHeaderStrings(header);
            }
        }
        // A failure inside the container counts as locked: the file is not designed.
        if (trap.Raised()) locked = true;
    }
    if (locked) {
        const user::HINSTANCE instance = UtilGetMainInstance();
        const std::string format = LoadText(instance, kMsgLocked);
        const std::string caption = LoadText(instance, kMsgCaption);
        if (!format.empty())
            user::MessageBox(0, FormatWithName(format, path).c_str(), caption.c_str(),
                             user::MB_OK | user::MB_TASKMODAL);
    }
    if (container) CONTAINERCLOSE(container, 0);
    return locked;
}

std::string LockedCopyName(const std::string& path) {
    // A dot starts an extension only when it stands behind the last slash: "/x/app.jor" gives
    // "/x/app.jol", while "/a.b/app" has its dot in the directory and gives "/a.b/app.jol".
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".jol";
    return path.substr(0, dot + 1) + "jol";
}

// Copies the file and then sets the locked mark in the copy's header, so the source is never
// opened for update. On false, why holds the reason, and removal of the target has been tried
// unless it is the source itself.
bool MakeLockedCopy(ManagerRecord& record, const std::string& source, const std::string& target,
                    std::string& why) {
    std::error_code error;
    // equivalent compares the files themselves, which also catches links and other spellings of
    // one path. For a target that does not exist yet it answers false, so the copy goes ahead.
    if (SamePath(source, target) || std::filesystem::equivalent(source, target, error)) {
        why = "the copy would replace the application itself";
        return false;
    }
    if (!QLCOPYFILE(source.c_str(), target.c_str())) {
        why = "the file cannot be copied";
        std::filesystem::remove(target, error);
        return false;
    }
    bool done = false;
    {
        host::ContainerTrap trap("manager");
        ContainerHandle copy = CONTAINEROPEN(target.c_str(), kContainerUpdate);
        if (!copy || trap.Raised()) {
            why = trap.Raised() ? trap.Message() : "the copy cannot be opened";
        } else {
            ApplicationHeader header{};
            if (!(ApplReadHeader(copy, &header, reinterpret_cast<void*>(record.heap)) & 0xFF) || trap.Raised()) {
                why = trap.Raised() ? trap.Message() : "it has no application header";
            } else {
                header.locked = 1;
                // The copy keeps no address of this process: the value is the same every time.
                header.value = 0;
                const bool written = (ApplWriteHeader(copy, &header) & 0xFF) && !trap.Raised();
                FreeHeaderStrings(header);
                if (!written) {
                    why = trap.Raised() ? trap.Message() : "its header cannot be written";
                } else {
                    // Closing is what saves the copy, so its result decides. The handle is cleared
                    // even on failure, so that the close further down does not run on it again.
                    done = CONTAINERCLOSE(copy, 0) != 0 && !trap.Raised();
                    copy = nullptr;
                    if (!done) why = "the copy cannot be saved";
                }
            }
        }
        if (copy) CONTAINERCLOSE(copy, 1);
    }
    if (!done) std::filesystem::remove(target, error);
    return done;
}

void MakeUserApplication(ManagerRecord& record, HWND window) {
    DesktopIcon* icon = record.selected;
    if (!icon) return;
    std::string filter = LoadText(record.instance, kMsgLockedFilter).substr(0, 64);
    const std::string title = LoadText(record.instance, kMsgMakeUserTitle).substr(0, 32);
    if (!icon->found) {
        ReportIconMessage(window, record, *icon, kMsgIconMissing);
        return;
    }
    const std::string proposed = LockedCopyName(icon->path);
    const std::uint32_t previous = HelpSetContext(kHelpMakeUser);
    void* modal = UtilEnterModal(record.heap);
    const char* work = UtilGetWorkDirectory();
    commdlg::OPENFILENAME out{};
    const bool chosen = UtilSaveFileDialog(window.value, filter.c_str(), nullptr, 1, 0, 6,
                                           proposed.c_str(), 0x91, 0, 0, nullptr, work, "jol",
                                           title.c_str(), &out) != 0;
    // The modal state and the help context are put back before the result is looked at, so a
    // cancelled dialog leaves neither behind.
    UtilLeaveModal(modal);
    HelpSetContext(previous);
    if (!chosen || !out.lpstrFile || !*out.lpstrFile) return;
    const std::string target = out.lpstrFile;
    std::string why;
    if (!MakeLockedCopy(record, icon->path, target, why)) {
        const std::string text = "The user application " + target + " was not made: " + why + ".";
        user::MessageBox(user::HwndImage(window), text.c_str(), title.c_str(), user::MB_OK | user::MB_ICONEXCLAMATION);
    }
}

// Takes over text and frees it, so it must be a string that UtilStringFree can release. The path
// ends at the first comma, or without a comma at the first blank: "/a/my app.jor,x" runs "/a/my
// app.jor" with the command "x", and "/a/app.jor 42" runs "/a/app.jor" with "42".
void RunFileArgument(HWND window, ManagerRecord& record, char* text) {
    if (!text) return;
    std::string path = text, command;
    UtilStringFree(&text);
    std::size_t cut = path.find(',');
    if (cut == std::string::npos) cut = path.find(' ');
    // Keeps "/a/app.jor," apart from "/a/app.jor": the first passes an empty command, the second a
    // null one.
    const bool has_command = cut != std::string::npos;
    if (has_command) {
        command = path.substr(cut + 1);
        path.resize(cut);
    }
    // Checked again here: the text may have come from another process.
    if (!CheckApplicationFile(window, path.c_str(), 1) ||
        !OpenApplication(record, path.c_str(), nullptr, kApplicationRun, has_command ? command.c_str() : nullptr)) {
        // A hidden manager that was to run the file has nothing left to do.
        if (!user::IsWindowVisible(window) && record.applications.empty())
            user::PostMessage(window, user::WM_CLOSE, 0, 0);
    }
}

void ManagerCommand(HWND window, ManagerRecord& record, user::UINT id) {
    // Ids above the base are entries of the Window menu: base + 1 is the first open application.
    // They are tested first, since their number varies with the open applications and no case can
    // list them.
    if (id > kCmdWindowBase) {
        ActivateApplication(window, record, id - kCmdWindowBase);
        return;
    }
    switch (id) {
        case kCmdNew:
            OpenApplication(record, nullptr, nullptr, kApplicationDesign);
            return;
        case kCmdRunSelected:
            if (DesktopIcon* icon = SelectedFoundIcon(window, record))
                OpenApplication(record, icon->path.c_str(), icon, kApplicationRun);
            return;
        case kCmdDesignSelected:
            if (DesktopIcon* icon = SelectedFoundIcon(window, record))
                if (!CheckNotLocked(window, icon->path.c_str()))
                    OpenApplication(record, icon->path.c_str(), icon, kApplicationDesign);
            return;
        case kCmdRemoveSelected:
            if (record.selected && ConfirmRemove(window)) {
                RemoveDesktopIcon(record, window, record.selected);
                // The removed icon must not stay selected, or the next command would work on it.
                record.selected = nullptr;
            }
            // Asked even when nothing was removed, so an earlier change not yet saved is written
            // too.
            if (record.desktop_changed) SaveDesktop(record);
            return;
        case kCmdOpen:
            OpenApplicationCommand(record, window);
            if (record.desktop_changed) SaveDesktop(record);
            return;
        case kCmdAddIcon:
            AddIconCommand(record, window);
            if (record.desktop_changed) SaveDesktop(record);
            return;
        case kCmdInfo:
            if (DesktopIcon* icon = SelectedFoundIcon(window, record)) ShowInfo(window, record, *icon);
            return;
        case kCmdMakeUserApplication:
            MakeUserApplication(record, window);
            return;
        case kCmdPrintSetup:
            // The report library runs the printer set-up for the process's print context.
            if (auto* setup = BindByName<std::int16_t(std::uintptr_t, std::uint32_t, std::uint8_t*)>(
                    "QRLRPT", "QLPRINTSETUPPRINTER")) {
                std::uint8_t cancelled = 0;
                setup(APIPRINTHANDLE(), window.value, &cancelled);
            }
            return;
        case kCmdExit:
            // Sent, not posted, so the close has been handled when this returns; the record is not
            // touched after it.
            user::SendMessage(window, user::WM_CLOSE, 0, 0);
            return;
        case kCmdMinimizeOnUse:
            record.minimize_on_use = record.minimize_on_use ? 0 : 1;
            return;
        case kCmdShowFileNames:
            record.show_file_names = record.show_file_names ? 0 : 1;
            // Showing file names changes what an icon's cell must hold, so the cell is computed
            // anew before the scroll bars are set and the window is repainted.
            ComputeIconCell(record);
            UpdateScrollBars(window, record, nullptr, 3);
            user::InvalidateRect(window, nullptr, kernel::kTrue);
            return;
        case kCmdMinimizeAll:
            // Runs over a copy of the list, so a change to record.applications during minimize
            // does not upset the loop.
            for (ApplicationRecord* application : std::vector<ApplicationRecord*>(record.applications))
                Applications().minimize(application);
            return;
        case kCmdHelpContents:
            ShowManagerHelp(window, kHelpContents, 0);
            return;
        case kCmdHelpSearch:
            ShowManagerHelp(window, kHelpPartialKey, reinterpret_cast<std::uintptr_t>(""));
            return;
        case kCmdHelpUsingHelp:
            ShowManagerHelp(window, kHelpContext, 1005);
            return;
        case kCmdHelpUsingDesktop:
            ShowManagerHelp(window, kHelpContext, 3000);
            return;
        case kCmdAbout:
            QLABOUT(window, record.instance);
            return;
        default:
            return;
    }
}

}  // namespace merok::manager
