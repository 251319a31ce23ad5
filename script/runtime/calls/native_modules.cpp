/*
 * Supplies small built-in versions of a few KERNEL and USER entries and makes them known to the
 * module loader, where a script's DECLARE finds them like those of any library. Each wrapper
 * narrows its arguments and result to the widths its signature string states. The tables tie
 * ordinal, name, address and signature together, and RegisterNativeModules hands them over on its
 * first call.
 */
#include "script/runtime/calls/native_modules.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {
namespace {

extern "C" {
std::uint32_t NativeGetTickCount() {
    return TickCount();
}
std::int16_t NativeLstrlen(const char* s) {
    // The mask keeps the 16-bit result from going negative: a length of 40,000 is answered as
    // 7,232. Null counts as an empty string.
    return s ? static_cast<std::int16_t>(std::strlen(s) & 0x7FFF) : 0;
}
std::int16_t NativeGetPrivateProfileInt(const char* section, const char* key, std::int16_t def,
                                        const char* file) {
    // The cast keeps the low 16 bits, so 40,000 would reach the script as -25,536.
    return static_cast<std::int16_t>(merok::kernel::GetPrivateProfileInt(section, key, def, file));
}
std::int16_t NativeWritePrivateProfileString(const char* section, const char* key,
                                             const char* value, const char* file) {
    return merok::kernel::WritePrivateProfileString(section, key, value, file) ? 1 : 0;
}
std::int16_t NativeGetProfileInt(const char* section, const char* key, std::int16_t def) {
    return static_cast<std::int16_t>(merok::kernel::GetProfileInt(section, key, def));
}
}

// Signatures: the result code, then one code per argument (zsi_native.h).
const merok::kernel::ModuleExport kKernelExports[] = {
    {57, "GetProfileInt", reinterpret_cast<void*>(&NativeGetProfileInt), "hssh"},
    {90, "lstrlen", reinterpret_cast<void*>(&NativeLstrlen), "hs"},
    {127, "GetPrivateProfileInt", reinterpret_cast<void*>(&NativeGetPrivateProfileInt), "hsshs"},
    {129, "WritePrivateProfileString", reinterpret_cast<void*>(&NativeWritePrivateProfileString),
     "hssss"},
};
// The table drops each function's C++ type, so the signature must match its declaration exactly.
// Here it is a 32-bit result and no arguments.
const merok::kernel::ModuleExport kUserExports[] = {
    {13, "GetTickCount", reinterpret_cast<void*>(&NativeGetTickCount), "l"},
};
const merok::kernel::ModuleDefinition kModules[] = {
    {"KERNEL", kKernelExports, std::size(kKernelExports), nullptr, 0},
    {"USER", kUserExports, std::size(kUserExports), nullptr, 0},
};

}  // namespace

void RegisterNativeModules() {
    static std::once_flag once;
    // Every library load comes through here, but only the first registers; threads arriving
    // meanwhile wait until it is done.
    std::call_once(once, [] {
        // Taken by reference because the loader receives the address of m, which must be that of
        // the static table and not of a copy in the loop. A name the loader already knows is left
        // as it is.
        for (const auto& m : kModules)
            if (!merok::kernel::GetModuleHandle(m.name)) merok::kernel::RegisterBuiltinModule(&m);
    });
}

}  // namespace merok::script
