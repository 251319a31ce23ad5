// Programs that show their desktop on a display without linking the presenter: it and the X
// libraries are loaded (by the module loader, from beside the program) only when a display
// is wanted, so a run without one starts without them.
#pragma once

#include "platform/kernel/module_loader.h"
#include "platform/presenter/presenter.h"

namespace merok::presenter {

// AttachProgram through the presenter loaded by name; false when no display is wanted or the
// presenter cannot be loaded. The presenter stays loaded for the rest of the process.
inline bool LoadAndAttachProgram(const char* title) {
    if (!DisplayWanted()) return false;
    const kernel::HMODULE module = kernel::LoadLibrary("platform_presenter");
    if (module < 32) return false;
    auto attach = reinterpret_cast<int (*)(const char*)>(
        kernel::GetProcAddress(module, kAttachProgramSymbol));
    return attach && attach(title) != 0;
}

}  // namespace merok::presenter
