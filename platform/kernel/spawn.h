// Program start. A command line is split into an argument vector and the program started
// directly (posix_spawn), never through a shell, so no text of it is ever interpreted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merok::kernel {

// Splits a command line as the C run time does: blanks and tabs separate words, double quotes
// group them, and backslashes are literal except before a double quote (2n backslashes and a
// quote give n backslashes and toggle quoting, 2n+1 give n backslashes and a literal quote).
std::vector<std::string> SplitCommandLine(std::string_view line);

// Starts the program that the command line's first word names: a name with a directory or
// drive is a DOS path, a plain name is looked for in the default drive's current directory
// and then along PATH. The program starts in that current directory. Answers an instance handle of
// 32 or more, or the error of the program start: 2 file not found, 3 path not found, 8 out of
// memory, 11 not a program, 31 other.
std::uint16_t WinExec(const char* command_line, std::uint16_t show);

// True while the program that WinExec started as this instance has not ended.
bool IsInstanceRunning(std::uint16_t instance);
// How the program of an instance ended: its exit status, 128 + the signal that ended it, or
// -1 while it runs and for an unknown instance.
int InstanceExitCode(std::uint16_t instance);

// The show state that a started program was given; 0 for an unknown instance.
std::uint16_t GetInstanceShowState(std::uint16_t instance);

}  // namespace merok::kernel
