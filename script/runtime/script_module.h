// The run time's record of a compiled module: its code, data and symbol blocks, its names,
// and the state the session keeps for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/symbol_layout.h"

namespace merok::script {

struct ScriptSession;

// Module state flags.
enum ModuleState : std::uint16_t {
    kModBeingCompiled = 1,
    kModCompiledHere = 2,
    kModInitialised = 4,
    kModGoingAway = 8,
    kModCompileOption8 = 16,
    kModCompileOption16 = 32,
    kModBeingCompiledInto = 64,
    kModCompileOption32 = 128,
    kModAnnounced = 256,
    // The code at offset 0 of a module read from a file has run (its loader ran it), so the
    // first run of the module's initialisation does not run it again.
    kModEntryCodeRan = 512,
};

struct SymbolTableHead {
    std::uint16_t count = 0, first = 0, last = 0;
};

struct ScriptModule {
    ScriptSession* session = nullptr;
    std::uint32_t handle = 0;          // the module's ZSI handle
    std::string name;                  // upper-cased, at most 40 characters
    std::vector<std::uint8_t> code;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> symbols{0, 0};  // offset 0 means "none"
    // Name pool: each text is preceded by its u16 length; names are addressed by the text's offset.
    std::vector<std::uint8_t> names;
    std::uint32_t refcon = 0;
    std::uint16_t initialize_proc = 0, terminate_proc = 0;
    std::uint16_t state = 0;
    std::uint16_t running_calls = 0;
    std::uint8_t text_compare_mode = 0;
    SymbolTableHead tables[4];
    std::uint16_t use_head = 0;              // first UseEntry in the symbol block
    ScriptModule* first_user = nullptr;      // first module whose USE list names this one
    std::uint16_t first_user_entry = 0;

    SymbolBlock symbol_block() const { return SymbolBlock(symbols); }
    // The text of a name-pool offset (empty when out of range).
    std::string_view name_text(std::uint16_t off) const;
    // Interns a text in the name pool and answers its offset.
    std::uint16_t intern(std::string_view text);
    void set_name(std::string_view text);
};

// Case-blind comparison of CP1252 texts as module and symbol names use it.
bool SameName(std::string_view a, std::string_view b);

}  // namespace merok::script
