// Fuzz target of the module-file loader: the input is a record stream as a ".zso" file holds
// it (u16 type, u16 length, data), handed to ZSILOAD through a host callback. Whatever the
// bytes, the load answers a status; a loaded module is unloaded again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zsi.h"

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    std::uint8_t buffer[4092];
};
Input* g_input = nullptr;

std::uint16_t Word(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The load form of the host's stream callback; a record cut off by the end is an I/O failure.
void* ReadRecord(std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t* type,
                 std::uint16_t* length) {
    Input& in = *g_input;
    if (!type || !length || in.size - in.at < 4) return nullptr;
    *type = Word(in.data + in.at);
    std::size_t n = Word(in.data + in.at + 2);
    in.at += 4;
    if (n > sizeof in.buffer || in.size - in.at < n) return nullptr;
    std::memcpy(in.buffer, in.data + in.at, n);
    in.at += n;
    *length = static_cast<std::uint16_t>(n);
    return in.buffer;
}

std::uint16_t QuietHost(ZSISESSION, std::uint16_t, std::uintptr_t, std::uintptr_t) {
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size, 0, {}};
    g_input = &in;
    ZSISESSION s = 0;
    if (ZSIOPEN("Fuzz", "", QuietHost, &s) != 0) return 0;
    ZSIMODULE m = 0;
    if (ZSILOAD(s, ReadRecord, 0, 0, 0, &m) == 0) ZSIMODULEUNLOAD(s, m);
    ZSICLOSE(s);
    g_input = nullptr;
    return 0;
}
