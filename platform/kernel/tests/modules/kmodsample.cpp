// A module with an export table and strings, loaded by the loader's tests.
#include "platform/kernel/module_loader.h"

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
const merok::kernel::StringResource kStrings[] = {{100, "Sample string"}, {101, ""}};
const merok::kernel::ModuleDefinition kDef{"KMODSAMPLE", kExports, 2, kStrings, 2};

}  // namespace

extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDef;
}
