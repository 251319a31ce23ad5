// The in-memory image of a compiled module: a code, a data and a symbol block and a name pool.
// Every reference inside the blocks is a 16-bit offset, so a block may move when it grows and
// can be saved and loaded byte for byte: callers keep offsets, never addresses, across a
// reserve or an emit.
#pragma once

#include "script/core/name_pool.h"

#include <merok/bytes.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace merok::script {

class SessionLink;  // what the module asks of its session (session_link.h)
// The module record lives in an inline namespace of its own, which keeps its symbols distinct
// in the binary from any other record of the same name while the run time still has one.
inline namespace image {
struct ScriptModule;
}

// No block grows past this many bytes.
inline constexpr std::uint32_t kMaxBlockSize = 0xFF00;
inline constexpr std::uint16_t kBlockGrowth = 1024;
inline constexpr std::uint16_t kDefaultBlockSize = 1024;

// One growable block with bounds-checked little-endian access; bytes reserved but not yet
// written read as 0. An access outside the block raises merok::ByteRangeError.
class ModuleBlock {
public:
    std::uint16_t used = 0;
    // Counts the changes of the block's bytes: every write, every allocation and every access
    // that could write. What is derived from the bytes stays valid while this stays the same.
    std::uint32_t version = 0;

    std::uint16_t capacity() const { return static_cast<std::uint16_t>(bytes_.size()); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::span<std::uint8_t> bytes() {
        ++version;
        return bytes_;
    }
    bool allocated() const { return !bytes_.empty(); }
    void Allocate(std::uint16_t capacity) {
        ++version;
        bytes_.assign(capacity, 0);
    }
    void Free() {
        ++version;
        bytes_ = {};
        used = 0;
    }
    // Makes room for n more bytes (see module_image.cpp for the growth rule); raises the given
    // compile error when the block would pass 65,280 bytes.
    void Grow(std::uint32_t end, std::uint32_t at_least, std::uint16_t too_large);

    // Little-endian reads and writes, checked against the block (ByteRangeError outside it);
    // inline, since the compiler and the interpreter read their blocks through them.
    std::uint8_t u8(std::uint32_t off) const {
        Need(off, 1);
        return bytes_[off];
    }
    std::uint16_t u16(std::uint32_t off) const {
        Need(off, 2);
        return load_u16(bytes_.data() + off);
    }
    std::uint32_t u32(std::uint32_t off) const {
        Need(off, 4);
        return load_u32(bytes_.data() + off);
    }
    void set_u8(std::uint32_t off, std::uint8_t v) {
        Need(off, 1);
        ++version;
        bytes_[off] = v;
    }
    void set_u16(std::uint32_t off, std::uint16_t v) {
        Need(off, 2);
        ++version;
        store_u16(bytes_.data() + off, v);
    }
    void set_u32(std::uint32_t off, std::uint32_t v) {
        Need(off, 4);
        ++version;
        store_u32(bytes_.data() + off, v);
    }

private:
    void Need(std::uint32_t off, std::uint32_t n) const {
        if (off > bytes_.size() || n > bytes_.size() - off) OutOfRange();
    }
    [[noreturn]] static void OutOfRange();
    std::vector<std::uint8_t> bytes_;
};

// The session's two lists of modules: every loaded module, and the modules visible to every
// module. The session owns the heads; the modules carry the links.
struct ModuleLists {
    ScriptModule* loaded = nullptr;
    ScriptModule* visible = nullptr;
};
void AddToLoadedList(ModuleLists& lists, ScriptModule& module);
void AddToVisibleList(ModuleLists& lists, ScriptModule& module);

inline constexpr int kSymbolTableSize = 58;
inline constexpr int kModuleSymbolTables = 4;

// What the run time derives from a module's code and keeps with it (the interpreter's decoded
// form); dropped with the module.
struct ModuleRunCache {
    virtual ~ModuleRunCache() = default;
};

inline namespace image {
struct ScriptModule {
    ScriptModule();
    ~ScriptModule();  // detaches the module if it is still linked
    ScriptModule(const ScriptModule&) = delete;
    ScriptModule& operator=(const ScriptModule&) = delete;

    ScriptModule* session_next = nullptr;
    ScriptModule* session_prev = nullptr;
    ScriptModule* global_next = nullptr;
    ScriptModule* global_prev = nullptr;
    SessionLink* session = nullptr;
    ModuleLists* lists = nullptr;  // the session's lists
    ModuleBlock code;
    ModuleBlock data;
    ModuleBlock symbols;
    void* source = nullptr;  // the source record while the module compiles
    std::uint32_t reference_value = 0;
    NamePool names;
    ScriptModule* first_user = nullptr;
    std::uint16_t first_user_entry = 0;
    std::uint16_t use_list = 0;
    std::uint16_t library_list = 0;
    std::uint16_t name_offset = 0;
    std::uint16_t initialize = 0;
    std::uint16_t terminate = 0;
    std::uint16_t state_flags = 0;
    std::uint16_t symbol_count = 0;
    std::uint16_t constant_chain = 0;
    // Table 0 procedures, variables and constants; 1 references to other modules' symbols;
    // 2 classes and types; 3 references to other modules' classes and types. Each is kept in
    // its 58-byte layout (see symbol_table.h).
    std::array<std::array<std::uint8_t, kSymbolTableSize>, kModuleSymbolTables> tables{};
    // What finding a name by its chains depends on: symbol_links counts the changes that can
    // alter any name's answer (a record taken out, chains cleared, tables restored or read);
    // name_links[n % 16] counts the records linked or named with name offset n. A record
    // found for a name stays the one found while both stay the same.
    std::uint32_t symbol_links = 0;
    std::array<std::uint32_t, 16> name_links{};
    std::uint8_t text_compare_mode = 0;  // 1: text compares without regard to case
    std::uint16_t running_calls = 0;     // calls of the module's code in progress
    std::unique_ptr<ModuleRunCache> run_cache;

    // The module's 32-bit reference, the form in which byte layouts (USE entries) name it.
    std::uint32_t id() const { return id_; }
    std::string_view Name() const {
        return name_offset ? NameAt(names, name_offset) : std::string_view();
    }

private:
    std::uint32_t id_;
};
}  // namespace image

// The live module with that reference, or null.
ScriptModule* ModuleById(std::uint32_t id);
// The module when it belongs to the session (compared while the module cannot go away).
ScriptModule* ModuleById(std::uint32_t id, const SessionLink* session);

// Capacities of 0 for the pool give 4096 bytes. The symbols-used count starts at 2, so that
// offset 0 always means "none".
void InitModuleImage(SessionLink* session, ModuleLists* lists, std::uint16_t code_capacity,
                     std::uint16_t data_capacity, std::uint16_t symbol_capacity,
                     std::uint16_t name_pool_capacity, ScriptModule& module);
// At most the first 40 characters, upper-cased and interned.
void SetModuleName(ScriptModule& module, std::string_view text);
// Frees the libraries, unlinks every user and every used module, leaves the session's lists.
void DetachModule(ScriptModule& module);
void FreeModuleImage(ScriptModule& module);
void FreeModuleLibraries(ScriptModule& module);

std::uint16_t ReserveSymbolSpace(std::uint16_t n, ScriptModule& module);
std::uint16_t ReserveDataSpace(std::uint16_t n, bool align, ScriptModule& module);
// Makes room for n more bytes of code (raises error 184 past the largest block).
void GrowCode(ScriptModule& module, std::uint16_t n);
// Appends n bytes to the code block and answers where they start. Inline with the emits
// below, since the code generator emits every instruction through them.
inline std::uint16_t ReserveCode(ScriptModule& module, std::uint16_t n) {
    const std::uint16_t at = module.code.used;
    if (at + std::uint32_t(n) > module.code.capacity()) GrowCode(module, n);
    module.code.used = static_cast<std::uint16_t>(at + n);
    return at;
}
inline std::uint16_t EmitOpcode(std::uint8_t byte, ScriptModule& module) {
    const std::uint16_t at = ReserveCode(module, 1);
    module.code.set_u8(at, byte);
    return at;
}
inline std::uint16_t EmitWord(std::uint16_t word, ScriptModule& module) {
    const std::uint16_t at = ReserveCode(module, 2);
    module.code.set_u16(at, word);
    return at;
}
// Overwrite an emitted byte or word and answer the previous value.
std::uint16_t PatchCodeWord(std::uint16_t offset, std::uint16_t value, ScriptModule& module);
std::uint8_t PatchCodeByte(std::uint16_t offset, std::uint8_t value, ScriptModule& module);

// Library entries of DECLARE ... LIB in the symbol block: {u16 next, u16 library name offset,
// u32 library handle (0 until loaded)}.
inline constexpr int kLibraryEntrySize = 8;
// The module's library entry for a library name (interned upper case), added at the front of
// the list when missing.
std::uint16_t FindOrAddLibraryEntry(std::string_view library, ScriptModule& module);

}  // namespace merok::script
