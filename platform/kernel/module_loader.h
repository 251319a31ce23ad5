// The module loader. A module is found by its name alone: directory and extension are
// dropped and the rest is compared case-blind. Modules built into the process register a
// definition; otherwise a shared object "<name>.so" or "lib<name>.so" is looked for in the
// directory the name gives (when absolute) and then beside the program, never in the
// current directory, and never one that anyone may write. Handles are >= 32; a smaller
// value is the reason for a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/kernel/resource_table.h"

namespace merok::kernel {

using HMODULE = std::uint16_t;

enum : HMODULE {
    LOAD_FILE_NOT_FOUND = 2,
    LOAD_ACCESS_DENIED = 5,
    LOAD_BAD_MODULE = 11,
};

struct ModuleExport {
    std::uint16_t ordinal;  // 0: reached by name only
    const char* name;       // null: reached by ordinal only
    void* address;
    // The entry's machine signature for callers that check it (null: not given): the result
    // code, then one code per argument (see the interpreter's zsi_native.h).
    const char* signature = nullptr;
};

// A string given as it is, for tables made at run time or holding texts longer than the 255
// bytes a string block keeps.
struct StringResource {
    std::uint16_t id;
    const char* text;
};

// A module's export table and resources: a resource table written by the resource compiler
// and strings given as they are (each null when there are none). LoadString looks in the
// resource table's string blocks first.
struct ModuleDefinition {
    const char* name;
    const ModuleExport* exports;
    std::size_t export_count;
    const StringResource* strings = nullptr;
    std::size_t string_count = 0;
    const ResourceEntry* resources = nullptr;
    std::size_t resource_count = 0;
};

// A shared object offers its definition through an extern "C" function of this name
// answering `const ModuleDefinition*`; without one, its entry points are reached by name.
inline constexpr const char* kModuleDefinitionSymbol = "MerokModuleDefinition";

// Makes a module built into the process known by its definition's name. The shared object
// holding the definition is never unloaded after this.
void RegisterBuiltinModule(const ModuleDefinition* def);

// A function's address as an export table entry holds it.
template <class F>
void* ExportAddress(F* f) {
    return reinterpret_cast<void*>(f);
}

// For tests: the module of def's name answers with def's exports, whether it is loaded yet or
// not (and loads even when no file of that name exists), until SwapModule(name, nullptr) puts
// the module's own exports back. Entry points bound before the swap stay as they were bound.
void SwapModule(const char* name, const ModuleDefinition* def);

HMODULE LoadLibrary(const char* name);
// As LoadLibrary; a module found nowhere else is then taken as a shared object of the system:
// an absolute name is that very file, a bare name goes through the system's library search
// (never resolving to the current directory).
HMODULE LoadSystemLibrary(const char* name);
// Drops one load; the module goes when its last load is dropped.
void FreeLibrary(HMODULE module);
// The handle of a loaded module by name, 0 when it is not loaded.
HMODULE GetModuleHandle(const char* name);
// The host file a loaded module was read from; empty for a module built into the process (or
// swapped in by a test) and for an unknown handle.
std::filesystem::path ModuleFilePath(HMODULE module);

struct Ordinal {
    explicit constexpr Ordinal(std::uint16_t n) : value(n) {}
    std::uint16_t value;
};

void* GetProcAddress(HMODULE module, const char* name);
void* GetProcAddress(HMODULE module, Ordinal ordinal);
// Sets out to the entry point name of module, typed as the caller keeps it (a library of the
// system loaded when first needed); false when the module has none.
template <typename Proc>
bool BindEntry(HMODULE module, const char* name, Proc& out) {
    out = reinterpret_cast<Proc>(GetProcAddress(module, name));
    return out != nullptr;
}

// The signature of a module's export at that address; null when none is given.
const char* GetProcSignature(HMODULE module, const void* address);
// Whether the module was defined with an export table (built in, or offering one).
bool HasExportTable(HMODULE module);

// The resource entries of a loaded module; empty for an unknown module or one without
// resources. The entries stay valid while the module is loaded.
std::span<const ResourceEntry> ModuleResources(HMODULE module);

// Copies string resource id of the module into buf (at most size - 1 bytes and a NUL) and
// answers the bytes copied; 0 when there is no such string.
int LoadString(HMODULE module, std::uint16_t id, char* buf, int size);

}  // namespace merok::kernel
