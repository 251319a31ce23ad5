// Fuzz target of the module-file loader: the input is a record stream as a ".zso" file holds
// it (u16 type, u16 length, data), handed to ZSILOAD through a host callback. Whatever the
// bytes, the load answers a status; a loaded module is unloaded again.
#include <cstddef>
#include <cstdint>

#include "script/zsi/fuzz/run_host.h"
#include "zsi.h"

namespace {

std::uint16_t QuietHost(ZSISESSION, std::uint16_t, std::uintptr_t, std::uintptr_t) {
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZSISESSION s = 0;
    if (ZSIOPEN("Fuzz", "", QuietHost, &s) != 0) return 0;
    ZSIMODULE m = 0;
    if (merok::script::fuzz::LoadModule(s, data, size, m)) ZSIMODULEUNLOAD(s, m);
    ZSICLOSE(s);
    return 0;
}
