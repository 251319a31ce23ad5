// A module with an export table and resources (kmodsample.rc), loaded by the loader's tests.
#include "platform/kernel/module_loader.h"

extern const merok::kernel::ResourceEntry kKmodSampleResources[];
extern const std::size_t kKmodSampleResourcesCount;

namespace {

int Add(int a, int b) {
    return a + b;
}
int Answer() {
    return 42;
}

const merok::kernel::ModuleExport kExports[] = {
    {1, "ADD", reinterpret_cast<void*>(&Add)},
    {7, nullptr, reinterpret_cast<void*>(&Answer)},
};
const merok::kernel::ModuleDefinition kDef{
    "KMODSAMPLE", kExports, 2, nullptr, 0, kKmodSampleResources, kKmodSampleResourcesCount};

}  // namespace

extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDef;
}
