// Fuzz target of compiling and running: the input is MerokScript source, compiled in a fresh
// session and its SUB MAIN run under a host that stops the run a short while after it began
// (run_host.h). Whatever the text, the compile answers a status and the run ends.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/zsi/fuzz/run_host.h"
#include "zsi.h"

namespace {

using namespace merok::script::fuzz;

// Sources that could reach outside the process: programs started by SHELL, external libraries
// and text executed at run time (which could do either).
bool ReachesOutside(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view word : {"shell", "lib", "execute"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

std::uint16_t IgnoreErrors(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t, std::uint16_t,
                           const char*, const char*) {
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos || ReachesOutside(text)) return 0;
    ConfineFiles();
    ZSISESSION s = 0;
    if (ZSIOPEN("Fuzz", "", StoppingHost, &s) != ZSI_S_OK) return 0;
    ZSISOURCESTREAM stream{text.c_str(), text.c_str(), 0};
    ZSIMODULE m = 0;
    if (ZSICOMPILE(s, "FUZZ", reinterpret_cast<std::uintptr_t>(&stream), nullptr, ZSI_READ_STREAM,
                   IgnoreErrors, 0, &m) == ZSI_S_OK)
        RunMain(s, m);
    ZSICLOSE(s);
    return 0;
}
