// Binding library entry points: the libraries named by DECLARE ... LIB and by host class
// registrations are loaded on first use through the kernel's module loader (modules built
// into the process first, then shared objects by absolute path or the system's library
// search), and each entry address is cached in its symbol.
#pragma once

#include <cstdint>

#include "script/core/script_module.h"

namespace merok::script {

// Symbols keep 32-bit fields; native addresses are kept in a process-wide table and the
// symbols hold their handle (0: none).
std::uint32_t NativeEntryHandle(void* address);
void* NativeEntryAddress(std::uint32_t handle);

// Loads the library of a library entry unless it is loaded or has no name; a failure leaves
// the handle 0.
void LoadEntryLibrary(ScriptModule& m, std::uint16_t entry);
// The entry address of a library procedure or method (kinds 15 and 18), binding it when
// needed; null for a symbol without a library. Raises 48 when the library does not load and
// 165 when it has no such entry.
void* BindExternalEntry(ScriptModule& m, std::uint16_t symbol);
// The machine signature the library gives for the bound entry of the symbol, or null.
const char* BoundEntrySignature(ScriptModule& m, std::uint16_t symbol);
// Binds a host class's control procedure; answers the library handle's low word (0 without a
// library or when it does not load). Never raises.
std::uint32_t BindClassEntry(ScriptModule& m, std::uint16_t class_symbol);

}  // namespace merok::script
