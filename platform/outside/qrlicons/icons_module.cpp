// The icons module: its end recorded.
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlicons/qrlicons.h"

namespace merok::outside {

CallLog& IconsCalls() {
    static CallLog log;
    return log;
}

}  // namespace merok::outside

extern "C" {

void IconsTerminate() {
    merok::outside::IconsCalls().Add("IconsTerminate");
}

// The module's ordinal table, read by the module loader.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    static const merok::kernel::ModuleExport kExports[] = {
        {1, "IconsTerminate", merok::kernel::ExportAddress(IconsTerminate)},
    };
    static const merok::kernel::ModuleDefinition kDefinition{"QRLICONS", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
