// Fuzz target of the header reader and the decoder: the input is an archive, extracted in
// full into a scratch directory; any crash, hang or sanitizer report is a fault.
#include "arjx.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

char g_scratch[64];  // the scratch directory, removed at exit

void RemoveScratch() {
    std::filesystem::remove_all(g_scratch);
}

const std::string& Scratch() {
    static const std::string dir = [] {
        // Headers may claim members of up to 4 GB: writes beyond 64 MB fail (error 3) instead.
        rlimit limit{64u << 20, 64u << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        std::strcpy(g_scratch, "/tmp/unarj-fuzz-XXXXXX");
        if (!::mkdtemp(g_scratch)) std::abort();
        std::atexit(RemoveScratch);
        return std::string(g_scratch) + "/";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string archive = Scratch() + "IN.ARJ";
    std::FILE* f = std::fopen(archive.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    Unarj_Control* c = UNARJ_INIT();
    if (!c) return 0;
    c->directory = Scratch().c_str();
    UNARJ_TARNEL("OUT", archive.c_str(), c);  // every member into one file: no names from the input
    UNARJ_FINI(c);
    return 0;
}
