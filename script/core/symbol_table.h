// Symbol tables and the common head of symbol records.
//
// SymbolTable layout (58 bytes): u16 count, u16 first record in declaration order, u16 last,
// then 13 hash chains of {u16 head, u16 tail}. A module holds four; procedures and classes
// hold further tables inside their records in the symbol block.
// Record head: u8 kind, u8 flags, u16 next in declaration order, u16 next in the hash chain,
// u16 name-pool offset of the name. Offset 0 means "none" everywhere in the symbol block.
#pragma once

#include "script/core/module_image.h"

#include <cstdint>

namespace merok::script {

inline constexpr int kSymbolChains = 13;
inline constexpr std::uint8_t kSymbolPublic = 0x10;
inline constexpr std::uint8_t kSymbolReference = 0x40;

// Where a table lives: one of the module's four, or inside a record of the symbol block.
// Resolved afresh at every access, since the symbol block may move when it grows.
struct TableRef {
    static TableRef Module(int index) { return {index, 0}; }
    static TableRef InBlock(std::uint16_t offset) { return {-1, offset}; }
    int module_table;
    std::uint16_t block_offset;
};

// Bounds-checked access to one table's fields.
class SymbolTableView {
public:
    SymbolTableView(ScriptModule& module, TableRef ref) : module_(module), ref_(ref) {}
    std::uint16_t count() const { return Get(0); }
    std::uint16_t first() const { return Get(2); }
    std::uint16_t last() const { return Get(4); }
    std::uint16_t head(int chain) const { return Get(6 + 4 * chain); }
    std::uint16_t tail(int chain) const { return Get(8 + 4 * chain); }
    void set_count(std::uint16_t v) { Set(0, v); }
    void set_first(std::uint16_t v) { Set(2, v); }
    void set_last(std::uint16_t v) { Set(4, v); }
    void set_head(int chain, std::uint16_t v) { Set(6 + 4 * chain, v); }
    void set_tail(int chain, std::uint16_t v) { Set(8 + 4 * chain, v); }

private:
    // Inline, since every name looked up walks a table's chain from its head.
    std::uint16_t Get(int off) const {
        if (ref_.module_table >= 0)
            return load_u16(module_.tables.at(static_cast<std::size_t>(ref_.module_table)).data() +
                            off);
        return module_.symbols.u16(ref_.block_offset + static_cast<std::uint32_t>(off));
    }
    void Set(int off, std::uint16_t v);
    ScriptModule& module_;
    TableRef ref_;
};

// Record head fields.
inline std::uint8_t SymbolKind(const ScriptModule& m, std::uint16_t rec) {
    return m.symbols.u8(rec);
}
inline std::uint8_t SymbolFlags(const ScriptModule& m, std::uint16_t rec) {
    return m.symbols.u8(rec + 1u);
}
inline std::uint16_t SymbolNext(const ScriptModule& m, std::uint16_t rec) {
    return m.symbols.u16(rec + 2u);
}
inline std::uint16_t SymbolHashNext(const ScriptModule& m, std::uint16_t rec) {
    return m.symbols.u16(rec + 4u);
}
inline std::uint16_t SymbolName(const ScriptModule& m, std::uint16_t rec) {
    return m.symbols.u16(rec + 6u);
}
inline void SetSymbolName(ScriptModule& m, std::uint16_t rec, std::uint16_t name) {
    ++m.name_links[name % 16u];
    ++m.name_links[m.symbols.u16(rec + 6u) % 16u];
    m.symbols.set_u16(rec + 6u, name);
}

// Writes kind and flags into the reserved record, clears its links and appends it to the
// table's declaration chain and to hash chain hash mod 13. Answers the record's offset; the
// caller writes the name offset and the kind's fields.
std::uint16_t AddSymbolRecord(ScriptModule& module, std::uint16_t offset, std::uint16_t hash,
                              std::uint8_t kind, std::uint8_t flags, TableRef table);
// Takes the record out of both chains and decrements the count; offset 0 does nothing. The
// bytes stay reserved.
void RemoveSymbolRecord(ScriptModule& module, std::uint16_t offset, std::uint16_t hash,
                        TableRef table);
// The record with that name offset in chain hash mod 13, or 0.
std::uint16_t FindSymbol(const ScriptModule& module, std::uint16_t hash, std::uint16_t name_offset,
                         TableRef table);

// Calls f(record offset) for each record in declaration order. The walk is bounded, so a
// broken chain (from a damaged file) cannot loop.
template <class F>
void ForEachSymbol(const ScriptModule& module, TableRef table, F&& f) {
    SymbolTableView view(const_cast<ScriptModule&>(module), table);
    std::uint32_t steps = module.symbols.used / 8u + 1;
    for (std::uint16_t rec = view.first(); rec && steps--; rec = SymbolNext(module, rec)) f(rec);
}

}  // namespace merok::script
