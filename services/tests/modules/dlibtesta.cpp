// A test library with a module definition: entries by name and ordinal, string resources
// (dlibtesta.rc).
#include "platform/kernel/module_loader.h"

extern const merok::kernel::ResourceEntry kDlibTestAResources[];
// The array is declared without a size, so its length has to travel beside it into the module
// definition.
extern const std::size_t kDlibTestAResourcesCount;

extern "C" {
int DlibTestAdd(int a, int b) {
    return a + b;
}
int DlibTestTwice(int a) {
    return 2 * a;
}
int DlibTestSecret() {
    return 42;
}
}

namespace {
// Ordinals may leave gaps: 7 follows 2. Its null name makes the ordinal the only key for that
// entry, while "ADD" shows that a listed name need not match the function's own.
const merok::kernel::ModuleExport kExports[] = {
    {1, "ADD", reinterpret_cast<void*>(&DlibTestAdd)},
    {2, "Twice", reinterpret_cast<void*>(&DlibTestTwice)},
    {7, nullptr, reinterpret_cast<void*>(&DlibTestSecret)},
};
const merok::kernel::ModuleDefinition kDefinition = {
    "DLIBTESTA", kExports, 3, nullptr, 0, kDlibTestAResources, kDlibTestAResourcesCount};
}  // namespace

extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDefinition;
}
