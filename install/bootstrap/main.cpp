// install [ARGUMENTS]: the installer's bootstrap; its list file is its own path with ".lst".
// The arguments are handed on to the program it starts.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "install/bootstrap/bootstrap.h"
#include "platform/user/window_pos.h"

int main(int argc, char** argv) {
    // The program's own path as it was started (a link keeps its own name and directory).
    std::string program = argc > 0 ? argv[0] : "";
    if (program.find('/') == std::string::npos) {
        char self[PATH_MAX] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) program.assign(self, static_cast<std::size_t>(n));
    }
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return merok::bootstrap::BootstrapMain(program, line, merok::user::SW_SHOWNORMAL);
}
