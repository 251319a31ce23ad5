// The manager's commands: the menu and accelerator commands, the hand-over of application
// files to the application module, the locked copy of an application and its check, and the
// files posted to the manager window.
#pragma once

#include <cstdint>
#include <string>

#include "manager/desktop.h"

namespace merok::manager {

// Commands of the manager's menus and accelerators.
enum : user::UINT {
    kCmdNew = 2048,
    kCmdOpen = 2058,
    kCmdRunSelected = 2068,
    kCmdDesignSelected = 2073,
    kCmdRemoveSelected = 2088,
    kCmdInfo = 2093,
    kCmdAddIcon = 2094,
    kCmdMakeUserApplication = 2095,
    kCmdPrintSetup = 2098,
    kCmdExit = 2108,
    kCmdMinimizeOnUse = 2148,
    kCmdShowFileNames = 2149,
    kCmdMinimizeAll = 2248,
    kCmdHelpContents = 2348,
    kCmdHelpSearch = 2349,
    kCmdHelpUsingHelp = 2350,
    kCmdHelpUsingDesktop = 2351,
    kCmdAbout = 2352,
    kCmdWindowBase = 10000,  // + n: the n-th open application (from 1)
};

// String-table ids of the commands' texts.
enum : std::uint16_t {
    kMsgRemoveIcon = 141,      // "Remove selected icon from your Desktop?"
    kMsgAlreadyThere = 142,    // "Application %s already on Desktop"
    kMsgLockedFilter = 146,    // "Locked Jor Apps(*.jol)|*.jol|"
    kMsgOpenFilter = 147,      // "Dravi Jor Files(*.jor)|*.jor|Locked Apps(*.jol)|*.jol|"
    kMsgLocked = 148,          // "The application %s is locked and cannot be edited."
    kMsgMakeUserTitle = 151,   // "Make User Application"
};

// The WM_COMMAND of the manager window (help mode is handled before).
void ManagerCommand(user::HWND window, ManagerRecord& record, user::UINT id);

// Hands the file (null with mode 2: a new application) to the application module for running
// (1) or designing (2), command the text that followed the file (null: none). The record is
// kept in the open-applications list; a design session takes the icon, whose title follows
// the application's. Null when the module refused.
ApplicationRecord* OpenApplication(ManagerRecord& record, const char* path, DesktopIcon* icon,
                                   std::uint16_t mode, const char* command = nullptr);

// A text of the program's string table; empty when missing.
std::string LoadText(user::HINSTANCE instance, std::uint16_t id);

// Brings the open application's window forward (a run session's last active pop-up, a design
// session's designer), the manager minimised first when minimize-on-use is on.
void BringApplicationForward(user::HWND window, const ManagerRecord& record,
                             const ApplicationRecord& application);

// A topic of the product's help file for the window (command and data as QRLHELP takes them).
void ShowManagerHelp(user::HWND window, std::uint16_t command, std::uintptr_t data);

// A message of the string table about the icon's application ("%s" its name), the icon
// brought into view first; nothing when the string is missing.
void ReportIconMessage(user::HWND window, ManagerRecord& record, const DesktopIcon& icon,
                       std::uint16_t message);

// Asks whether the selected icon is to be removed; true for yes.
bool ConfirmRemove(user::HWND window);

// The icon on the desktop whose path names the same file; selected and, with report, said to
// be there already. False when one was found.
bool FindIconByPath(ManagerRecord& record, user::HWND window, const char* path, bool report);

// True when the application may not be designed: its header is locked (the user is told) or it
// could not be read for a container failure.
bool CheckNotLocked(user::HWND window, const char* path);

// The name proposed for the locked copy: the extension replaced by "jol" (added without one).
std::string LockedCopyName(const std::string& path);

// Copies the application at source to target and marks the copy locked. False with why set
// when it failed; a half-made copy is removed then. A target naming the source is refused.
bool MakeLockedCopy(ManagerRecord& record, const std::string& source, const std::string& target,
                    std::string& why);

// The Make User Application command on the selected icon: the name asked for, the copy made.
void MakeUserApplication(ManagerRecord& record, user::HWND window);

// A file posted to the manager (path, then "," or a blank and the application's text): run
// when it is an application file. text is a string of the manager heap, freed here.
void RunFileArgument(user::HWND window, ManagerRecord& record, char* text);

}  // namespace merok::manager
