// Calls into the product's outside modules are bound by module name and ordinal, as the
// module loader reads each module's ordinal table: BindExport<decltype(MatrixCreate)>("QRLMAT",
// 120) answers MatrixCreate, or null when the module or the ordinal is not there. A module
// bound once stays loaded for the rest of the process, so the entry points stay valid.
#pragma once

#include <cstdint>

#include "platform/kernel/module_loader.h"

namespace merok::outside {

template <class F>
F* BindExport(const char* module, std::uint16_t ordinal) {
    kernel::HMODULE h = kernel::GetModuleHandle(module);
    if (!h) h = kernel::LoadLibrary(module);
    if (h < 32) return nullptr;
    return reinterpret_cast<F*>(kernel::GetProcAddress(h, kernel::Ordinal(ordinal)));
}

}  // namespace merok::outside
