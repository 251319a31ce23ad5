// jor [-QNC | -NOQNC | -LIB TEXT] FILE[,TEXT]: the application manager; see manager_main.h.
#include <cstdio>
#include <cstring>
#include <string>

#include "manager/command_line.h"
#include "manager/library_tool.h"
#include "manager/program.h"
#include "platform/presenter/presenter_loader.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    if (argc < 2 || !std::strcmp(argv[1], "--help")) {
        std::fputs("usage: jor [-QNC|-NOQNC] FILE[,TEXT]  runs the application FILE (.JOR)\n"
                   "       jor -LIB C LIBRARY PATTERN     composes the screens of the matching files\n"
                   "       jor -LIB X LIBRARY TARGET.EXT  extracts each screen into a file of its own\n",
                   stderr);
        return 0;
    }
    const merok::manager::CommandLine parsed = merok::manager::ParseCommandLine(line);
    if (parsed.library_tool) return merok::manager::LibraryToolMain(parsed.library_argument);
    merok::manager::ProgramHost host;
    // On a display the windows are shown there; else the program runs on the terminal.
    host.on_display = merok::presenter::LoadAndAttachProgram("JOR");
    return merok::manager::ManagerMain(host, merok::manager::ProgramInstance(), line);
}
