// merokrc: compiles a library's resource source into the C++ source of its resource table.
//   merokrc <source> <output.cpp> <symbol> [<depfile>]
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/user/tools/rc_compiler.h"
#include "platform/user/tools/rc_output.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the text's line ends as they are, on Windows too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // The exit code is 2 for wrong usage, 1 for a failed compile or write and 0 otherwise, so a
    // build can stop on it.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: merokrc <source> <output.cpp> <symbol> [<depfile>]\n");
        return 2;
    }
    try {
        // The source is compiled whole before the output is opened, so an RcError here leaves an
        // earlier output file untouched.
        auto c = merok::user::rc::CompileFile(argv[1]);
        if (!WriteFile(argv[2], merok::user::rc::CppSource(c, argv[3], argv[1]))) {
            std::fprintf(stderr, "merokrc: cannot write %s\n", argv[2]);
            return 1;
        }
        if (argc == 5 && !WriteFile(argv[4], merok::user::rc::DependencyFile(c, argv[2]))) {
            std::fprintf(stderr, "merokrc: cannot write %s\n", argv[4]);
            return 1;
        }
    } catch (const merok::user::rc::RcError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
