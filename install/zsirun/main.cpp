// zsirun SCRIPT [ARGUMENTS]: runs a MerokScript program; see runner.h.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "install/zsirun/runner.h"
#include "platform/presenter/presenter_loader.h"

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(
            "usage: zsirun SCRIPT [ARGUMENTS]\n"
            "Compiles the MerokScript source SCRIPT (\".zss\" when it has no extension), saves\n"
            "the compiled module beside it (\".zso\") and runs it. ARGUMENTS are handed to the\n"
            "script as its command line. On an X display (DISPLAY set, MEROK_PRESENTER not "
            "\"off\")\n"
            "its output, message boxes and input boxes are shown there as boxes and dialogs;\n"
            "otherwise output goes to standard output and boxes ask on the terminal, or take\n"
            "their defaults when there is none.\n"
            "Exit codes: 0 done, 1 usage, 2 start-up failed, 3 script not read or not compiled,\n"
            "4 ended by a run-time error.\n",
            argc < 2 ? stderr : stdout);
        return argc < 2 ? merok::zsirun::kExitUsage : merok::zsirun::kExitDone;
    }
    // The script is the first argument as it was passed (blanks and all); the rest is the
    // script's argument string.
    std::string arguments;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) arguments += ' ';
        arguments += argv[i];
    }
    merok::zsirun::RunnerOptions options;
    // On a display the script's boxes and dialogs are shown there; else the terminal asks.
    if (merok::presenter::LoadAndAttachProgram("ZSIRUN"))
        options.prompts = merok::zsirun::PromptMode::kDialog;
    else
        options.prompts = isatty(STDIN_FILENO) ? merok::zsirun::PromptMode::kTerminal
                                               : merok::zsirun::PromptMode::kDefault;
    return merok::zsirun::RunnerMain(argv[1], arguments, options);
}
