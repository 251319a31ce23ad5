// install [ARGUMENTS]: the installer's bootstrap, started from its distribution disk. The
// disk (the program's own directory) becomes drive A and the host's directory of temporary
// files drive T, for the bootstrap and the programs it starts; the list file is A:\ and the
// program's name with ".lst". The arguments are handed on to the program it starts.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "install/bootstrap/bootstrap.h"
#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/drives.h"
#include "platform/presenter/presenter_loader.h"
#include "platform/user/window_pos.h"

namespace {

namespace dos = merok::kernel::dos;
namespace fs = std::filesystem;

constexpr int kDiskDrive = 1;   // A:
constexpr int kTempDrive = 20;  // T:

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(
            "usage: install [ARGUMENTS]\n"
            "Installs from the distribution disk this program is on (its directory): reads\n"
            "install.lst beside it, makes a temporary set-up directory below TMPDIR (or /tmp),\n"
            "copies and extracts the set-up files there, starts the list file's command line\n"
            "(the script runner with the install script) with the disk's directory and\n"
            "ARGUMENTS, waits for it to end and removes the set-up directory.\n"
            "The sample distribution's install script takes the target directory:\n"
            "  install /absolute/dir\n"
            "Exit codes: 0 done, 1 a step failed (its message was shown) or the set-up\n"
            "program ended in failure, 2 another copy runs.\n",
            stdout);
        return 0;
    }
    // The program's own path as it was started (a link keeps its own name and directory).
    std::string program = argc > 0 ? argv[0] : "";
    if (program.find('/') == std::string::npos) {
        char self[PATH_MAX] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) program.assign(self, static_cast<std::size_t>(n));
    }
    std::error_code ec;
    const fs::path own = fs::absolute(program, ec);
    const char* tmp = std::getenv("TMPDIR");
    const fs::path temp = tmp && *tmp ? tmp : "/tmp";
    std::string drives;
    if (dos::MapDrive(kDiskDrive, own.parent_path()) == dos::kOk) {
        program = "A:\\" + merok::kernel::Utf8ToAnsi(own.filename().string());
        drives = "A=" + own.parent_path().string();
    }
    if (dos::MapDrive(kTempDrive, temp) == dos::kOk) {
        dos::SetTempDrive(kTempDrive);
        drives += (drives.empty() ? "T=" : ";T=") + temp.string();
    }
    ::setenv(dos::kDrivesVariable, drives.c_str(), 1);

    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    // On a display the bootstrap's window and messages are shown there.
    merok::presenter::LoadAndAttachProgram("Install da Merok");
    return merok::bootstrap::BootstrapMain(program, line, merok::user::SW_SHOWNORMAL);
}
