// Fuzz target of the compiled-module cache's reader: the input is a cache file without its
// digest, which the target appends (so that mutations reach the counts and lengths behind it),
// read as the cache of "app.jor" from a compiler whose digest is all zeros. What is read must
// encode to the same bytes; every module it holds goes to ZSILOAD in a session of its own and
// is unloaded again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/outside/qrlappl/module_cache.h"
#include "zsi.h"

using namespace merok::qrlappl;

namespace {

std::uint16_t QuietHost(ZSISESSION, std::uint16_t, std::uintptr_t, std::uintptr_t) {
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const Digest digest = Sha256Of(bytes);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    const auto modules = DecodeModuleCache(bytes, "app.jor", Digest{});
    if (!modules) return 0;
    if (EncodeModuleCache("app.jor", Digest{}, *modules) != bytes) std::abort();
    ZSISESSION session = 0;
    if (ZSIOPEN("Fuzz", "", QuietHost, &session) != 0) return 0;
    for (const CachedModule& m : *modules) {
        ZSIMODULE module = 0;
        if (LoadModuleStream(session, m.stream, &module) == 0) ZSIMODULEUNLOAD(session, module);
    }
    ZSICLOSE(session);
    return 0;
}
