// JOR's command line: the option words before the file argument, and the file argument checked
// as an application file.
#pragma once

#include <cstdint>
#include <string>

namespace merok::manager {

struct CommandLine {
    bool traps = true;         // trap handling (QNC on, NOQNC off)
    bool library_tool = false;  // LIB: the library tool was asked for
    std::string library_argument;
    std::string rest;  // the text after the options: the file argument and what follows it
};

// Reads the option words ("-" or "/", then a word matched case-blind as a prefix of QNC, NOQNC
// and LIB in that order; an unknown word is ignored) up to the first other word. A "/" word
// that holds "/", "\" or "." is a path, so an absolute file name is never taken for an option.
CommandLine ParseCommandLine(const std::string& text);

// String-table ids of the file argument's messages, and the caption.
enum : std::uint16_t {
    kMsgNotValid = 110,  // "%s does not exist or is not a valid Merok Dravi Jor file."
    kMsgNotFound = 111,  // "The file %s cannot be found."
    kMsgVersion = 100,   // "1.0"
    kMsgCaption = 102,   // "Dravi Jor"
    kMsgProduct = 106,   // "Merok Dravi Jor Runtime - v"
    kMsgIconMissing = 152,  // "The application %s cannot be found."
};

inline constexpr std::size_t kMaxPath = 260;

// Checks the file argument: cut at the first "," (else the first blank), ".JOR" added to a
// name without extension, looked up along the product path and checked as an application
// container. Answers 0 with path the full path (then the separator and the text after it, when
// there was one), else kMsgNotFound or kMsgNotValid.
std::uint16_t CheckFileArgument(const std::string& text, std::string& path);

}  // namespace merok::manager
