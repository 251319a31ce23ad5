// Entry points of a library of the system that this library loads when it first needs it.
#pragma once

#include "platform/kernel/module_loader.h"

namespace merok::gdi {

// Sets out to the entry point name of module; false when the module has none.
template <typename Proc>
bool BindEntry(kernel::HMODULE module, const char* name, Proc& out) {
    out = reinterpret_cast<Proc>(kernel::GetProcAddress(module, name));
    return out != nullptr;
}

}  // namespace merok::gdi
