// The script runner ZSIRUN: runs one MerokScript program (the install script) in an
// interpreter session over the system services, with no visible window of its own. What the
// script prints, asks or reports comes up as message boxes and one input dialog, or, for a
// person at a terminal, as lines and prompts there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "zsi.h"

namespace merok::zsirun {

// How the input box and the script's output reach the user.
enum class PromptMode : std::uint8_t {
    kDialog,    // the input dialog and "Output" message boxes (a display is there)
    kTerminal,  // output written to the output stream, input read from the input stream
    kDefault,   // output written, every input box answered with its default text
};

struct RunnerOptions {
    PromptMode prompts = PromptMode::kDefault;
    std::FILE* out = stdout;
    std::FILE* in = stdin;
};

// The runner's exit codes.
enum ExitCode : int {
    kExitDone = 0,      // the script ran to its end
    kExitUsage = 1,     // no script named
    kExitStartup = 2,   // the dialog library, the services or the session could not start
    kExitCompile = 3,   // the script could not be read or compiled
    kExitRunError = 4,  // an untrapped run-time error ended the script
};

// The procedures registered for the script, by their host procedure numbers.
enum ScriptProcedure : std::uint16_t {
    kProcCompile = 3,
    kProcDoLoad = 4,
    kProcDoExec = 5,
    kProcSetYieldActive = 6,
};

// At most this many modules are made visible to the "DEFAULT" module by DoExec.
inline constexpr std::size_t kMaxUseNames = 100;

// Runs the runner on a command line: the script's path, then the script's argument string.
// Answers an ExitCode.
int RunnerMain(const std::string& command_line, const RunnerOptions& options);
// The same with the script's path given as it is (blanks and all) and the argument string.
int RunnerMain(const std::string& script, const std::string& arguments,
               const RunnerOptions& options);

}  // namespace merok::zsirun
