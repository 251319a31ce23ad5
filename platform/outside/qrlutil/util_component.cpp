#include "platform/outside/qrlutil/qrlutil.h"

#include "platform/kernel/module_loader.h"

#include <unistd.h>

#include <cstring>

namespace {

// Product components by number, as module names for the loader.
struct ComponentName {
    std::uint16_t number;
    const char* module;
};
constexpr ComponentName kComponents[] = {
    {103, "platform_container"},  // the container library
};

}  // namespace

extern "C" {

std::uint16_t UtilLoadComponent(std::uint16_t*, std::uint16_t component, std::uint16_t) {
    for (const auto& c : kComponents)
        if (c.number == component) return merok::kernel::LoadLibrary(c.module);
    return merok::kernel::LOAD_FILE_NOT_FOUND;
}

std::uint16_t UtilGetProgramDirectory(char* buffer, std::uint16_t size) {
    if (!buffer || !size) return 0;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    exe[n] = 0;
    char* slash = std::strrchr(exe, '/');
    if (!slash) return 0;
    std::size_t len = static_cast<std::size_t>(slash - exe) + 1;
    if (len + 1 > size) return 0;
    std::memcpy(buffer, exe, len);
    buffer[len] = 0;
    return static_cast<std::uint16_t>(len);
}
}
