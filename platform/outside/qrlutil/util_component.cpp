#include "platform/outside/qrlutil/qrlutil.h"

#include "platform/kernel/module_loader.h"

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
}
