// The library's export table for the kernel's module loader; signatures give the result code,
// then one code per argument (see zsi_native.h).
#include <iterator>

#include "bcfedit.h"
#include "platform/kernel/module_loader.h"

namespace {

using merok::kernel::ModuleExport;

// The library's exit procedure: nothing to release.
int16_t LibraryExit(int16_t) {
    return 1;
}

template <class F>
void* Entry(F* f) {
    return reinterpret_cast<void*>(f);
}

const ModuleExport kExports[] = {
    {1, "WEP", Entry(LibraryExit), "hh"},
    {2, "BCFEDIT", Entry(BCFEDIT), "hssssss"},
    {3, "FIXODBCINISOURCES", Entry(FIXODBCINISOURCES), "hsssssss"},
    {4, "MODIFYINI", Entry(MODIFYINI), "hsssss"},
};

const merok::kernel::ModuleDefinition kDefinition = {"BCFEDIT", kExports, std::size(kExports),
                                                     nullptr, 0};

}  // namespace

extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDefinition;
}
