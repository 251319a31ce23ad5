// The installer's bootstrap INSTALL: reads the list file named after the program, chooses a
// drive with room for a temporary set-up directory, copies and extracts the listed files into
// it, starts the list file's command line there (normally the script runner with the install
// script), waits until that program has ended, and deletes what it put there. Its messages are
// the Portuguese texts of its string table, in message boxes captioned "Install da Merok".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace merok::bootstrap {

// Private commands of the bootstrap window (WM_COMMAND codes). BOOT_RESTART is sent by another
// program to ask for a restart when the bootstrap ends.
inline constexpr std::uint16_t BOOT_PREPARE = 1524, BOOT_COPY = 1525, BOOT_START = 1526,
                               BOOT_RESTART = 1527;

// Message string numbers.
inline constexpr std::uint16_t kMsgInitFailed = 1, kMsgOneCopy = 2, kMsgNoListFile = 3,
                               kMsgNoMemory = 4, kMsgNoDiskSpace = 5, kMsgCorruptList = 6,
                               kMsgCaption = 7, kMsgOldWindows = 9, kMsgCannotRestart = 10;

// The program's exit codes.
enum ExitCode : int {
    kExitDone = 0,    // the started program ran and the temporary directory was cleaned up
    kExitFailed = 1,  // a step failed (its message was shown), or the started program failed
    kExitBusy = 2,    // another copy of the bootstrap is running
};

// The file whose lock one running bootstrap of the user holds: "merok-install.lck" in
// $XDG_RUNTIME_DIR, else "merok-install-<user id>.lck" in /tmp.
std::filesystem::path OneCopyLockPath();

// Runs the bootstrap. program_path is the program's own path (a DOS path: the list file is
// that path with its extension replaced by ".lst", lower-cased); command_line is the program's
// own command line, handed to the started program through the list file's CmdLine. Answers an
// ExitCode.
int BootstrapMain(const std::string& program_path, const std::string& command_line,
                  std::uint16_t show);

}  // namespace merok::bootstrap
