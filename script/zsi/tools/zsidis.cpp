// zsidis: compiles a MerokScript source file and prints the module's code listing.
//   zsidis <file.zss>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "script/compiler/disassembler.h"
#include "script/runtime/interpreter/interpreter.h"
#include "zsi.h"

namespace {

std::uint16_t Quiet(ZSISESSION, std::uint16_t, std::uintptr_t, std::uintptr_t) {
    return 0;
}

// Called during the compile for an error; a null include leaves the prefix empty, as in "(12):
// error 5: text". It writes to stderr, so the listing on stdout stays separate.
std::uint16_t ShowError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id, std::uint16_t line,
                        const char* text, const char* include) {
    std::fprintf(stderr, "%s(%u): error %u: %s\n", include ? include : "", line, id,
                 text ? text : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zsidis <file.zss>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zsidis: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    ZSISESSION session = 0;
    if (ZSIOPEN("zsidis", "", Quiet, &session) != 0) return 1;
    // The stream only points into source, which therefore has to outlive the ZSICOMPILE call. The
    // text is taken as a C string, so a zero byte in the file ends it.
    ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
    ZSIMODULE module = 0;
    // Stays 1 unless a listing is printed, so a failed compile still closes the session below and
    // then exits with 1; wrong usage exits with 2.
    int rc = 1;
    if (ZSICOMPILE(session, "LISTING", reinterpret_cast<uintptr_t>(&stream), nullptr,
                   ZSI_READ_STREAM, ShowError, 0, &module) == 0) {
        using namespace merok::script;
        if (ScriptModule* m = ModuleOf(*SessionOf(session), module)) {
            std::fputs(DisassembleCode(*m).c_str(), stdout);
            rc = 0;
        }
    }
    ZSICLOSE(session);
    return rc;
}
