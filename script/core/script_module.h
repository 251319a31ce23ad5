// What the run time reads of a module image: its code, symbols and names, and the state
// flags the session keeps in it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "script/core/module_image.h"
#include "script/core/symbol_layout.h"
#include "script/core/symbol_table.h"

namespace merok::script {

// Module state flags.
enum ModuleState : std::uint16_t {
    kModBeingCompiled = 1,
    kModCompiledHere = 2,
    kModInitialised = 4,
    kModGoingAway = 8,
    kModReportMemberUse = 16,  // compiled with ZSI_COMPILE_REPORT_MEMBER_USE
    kModImmediate = 32,        // compiled with ZSI_COMPILE_IMMEDIATE
    kModBeingCompiledInto = 64,
    kModNoPublic = 128,  // compiled with ZSI_COMPILE_NO_PUBLIC
    kModAnnounced = 256,
    // The code at offset 0 of a module read from a file has run (its loader ran it), so the
    // first run of the module's initialisation does not run it again.
    kModEntryCodeRan = 512,
};

inline std::span<const std::uint8_t> CodeOf(const ScriptModule& m) {
    return m.code.bytes().first(m.code.used);
}
inline SymbolBlock SymbolsOf(const ScriptModule& m) {
    return SymbolBlock(m.symbols.bytes().first(m.symbols.used));
}
inline std::span<std::uint8_t> DataOf(ScriptModule& m) {
    return m.data.bytes().first(m.data.used);
}
inline std::string_view NameText(const ScriptModule& m, std::uint16_t off) {
    return NameAt(m.names, off);
}
// The first record of one of the module's four symbol tables.
inline std::uint16_t TableFirst(const ScriptModule& m, int table) {
    return static_cast<std::uint16_t>(m.tables[table][2] | (m.tables[table][3] << 8));
}

// Case-blind comparison of CP1252 texts as module and symbol names use it.
bool SameName(std::string_view a, std::string_view b);

}  // namespace merok::script
