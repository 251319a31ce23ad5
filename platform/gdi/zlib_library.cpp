/*
 * Looks up the system's zlib on the first call and keeps the outcome, found or not, so a failed
 * load is not tried again while the program runs.
 */
#include "platform/gdi/zlib_library.h"

#include "platform/kernel/module_loader.h"

namespace merok::gdi {

const ZlibLibrary* Zlib() {
    static const ZlibLibrary* const loaded = []() -> const ZlibLibrary* {
        static ZlibLibrary z{};
        const kernel::HMODULE module = kernel::LoadSystemLibrary("libz.so.1");
        // As in Windows, a value below 32 is a load error, not a module.
        if (module < 32) return nullptr;
        const bool all = kernel::BindEntry(module, "crc32", z.crc32) &&
                         kernel::BindEntry(module, "compressBound", z.compressBound) &&
                         kernel::BindEntry(module, "compress2", z.compress2) &&
                         kernel::BindEntry(module, "uncompress", z.uncompress);
        return all ? &z : nullptr;
    }();
    return loaded;
}

}  // namespace merok::gdi
