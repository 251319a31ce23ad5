// The library container tool: the screens of several application files composed into one
// library container, or the screens of a library split into one application file each. The
// command text is "C LIBRARY PATTERN" or "X LIBRARY TARGET.EXT" (only the first letter of the
// operation counts, either case), the words separated by blanks or tabs.
#pragma once

#include <cstdint>
#include <string>

namespace merok::manager {

// Result codes of the tool.
enum : std::int16_t {
    kLibDone = 0,
    kLibNoText = -1,
    kLibNoOperation = 1,   // no operation word, or one that is not C or X
    kLibNoLibrary = 2,     // no second word
    kLibNoTarget = 3,      // no third word
    kLibCannotCreate = 101,
    kLibSourceUnreadable = 102,
    kLibSourceNoAppData = 103,
    kLibCannotOpen = 201,
    kLibNoAppData = 202,
    kLibNoExtension = 203,
};

// Runs the command; answers its result code. Composing stops at the first source that cannot
// be read (102) or that has no application data (103), and the library begun is removed.
// Extracting skips a screen whose file name would leave the target directory or repeat an
// earlier screen's (the first eight characters of the name, case-blind).
std::int16_t LibraryTool(const char* command);

// What a result code means, for the program's message.
const char* LibraryToolText(std::int16_t code);

// The program's -LIB option: the container library started, the tool run, a failure told on
// standard error. Answers the exit status: 0 when done, 1 otherwise.
int LibraryToolMain(const std::string& command);

}  // namespace merok::manager
