// The test module of the window system's tests: a built-in module whose resources are
// tests/resources/test.rc, compiled at build time.
#pragma once

#include "platform/kernel/module_loader.h"
#include "platform/user/resource.h"

namespace merok::user::testing {

extern const kernel::ResourceEntry kTestResources[];
extern const std::size_t kTestResourcesCount;

// The instance of the test module (loaded on first use, for the whole test program).
inline HINSTANCE TestInstance() {
    static const kernel::ModuleDefinition def{
        "USERTEST", nullptr, 0, nullptr, 0, kTestResources, kTestResourcesCount};
    static const HINSTANCE instance = [] {
        kernel::RegisterBuiltinModule(&def);
        return kernel::LoadLibrary("USERTEST");
    }();
    return instance;
}

}  // namespace merok::user::testing
