// The host services' test module: a built-in module whose resources are
// tests/resources/host_test.rc, compiled at build time.
#pragma once

#include "platform/kernel/module_loader.h"
#include "platform/user/user_types.h"

namespace merok::host::testing {

extern const kernel::ResourceEntry kHostTestResources[];
extern const std::size_t kHostTestResourcesCount;

// Loaded on first use, for the whole test program.
inline user::HINSTANCE TestInstance() {
    static const kernel::ModuleDefinition def{
        "HOSTTEST", nullptr, 0, nullptr, 0, kHostTestResources, kHostTestResourcesCount};
    static const user::HINSTANCE instance = [] {
        kernel::RegisterBuiltinModule(&def);
        return kernel::LoadLibrary("HOSTTEST");
    }();
    return instance;
}

}  // namespace merok::host::testing
