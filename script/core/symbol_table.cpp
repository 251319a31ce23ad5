/*
 * Keeps symbol records on two singly linked chains at once: a table's declaration order and one of
 * its 13 hash chains. A caller reserves the record's bytes first; adding then fills in the head
 * and links it, and a lookup walks just the chain its hash selects. Removal needs the same hash
 * that was used for adding, or it searches the wrong chain. Links are u16 offsets into the symbol
 * block, so they stay valid when the block moves.
 */
#include "script/core/symbol_table.h"

#include <merok/bytes.h>

namespace merok::script {

void SymbolTableView::Set(int off, std::uint16_t v) {
    if (ref_.module_table >= 0) {
        store_u16(module_.tables.at(static_cast<std::size_t>(ref_.module_table)).data() + off, v);
        return;
    }
    module_.symbols.set_u16(ref_.block_offset + static_cast<std::uint32_t>(off), v);
}

std::uint16_t AddSymbolRecord(ScriptModule& module, std::uint16_t offset, std::uint16_t hash,
                              std::uint8_t kind, std::uint8_t flags, TableRef table) {
    ModuleBlock& sym = module.symbols;
    // The record's name is usually written after it is linked (SetSymbolName counts it then).
    ++module.name_links[SymbolName(module, offset) % 16u];
    sym.set_u8(offset, kind);
    sym.set_u8(offset + 1u, flags);
    // Both links must be 0 before the record is appended: it becomes the tail of two chains, and 0
    // is what ends a walk.
    sym.set_u16(offset + 2u, 0);
    sym.set_u16(offset + 4u, 0);
    SymbolTableView t(module, table);
    t.set_count(static_cast<std::uint16_t>(t.count() + 1));
    if (t.first() == 0)
        t.set_first(offset);
    else
        sym.set_u16(t.last() + 2u, offset);
    t.set_last(offset);
    // Hash 30 selects chain 30 % 13 = 4, whose head sits at byte 22 of the table and whose tail
    // sits at byte 24.
    const int chain = hash % kSymbolChains;
    if (t.head(chain) == 0)
        t.set_head(chain, offset);
    else
        sym.set_u16(t.tail(chain) + 4u, offset);
    t.set_tail(chain, offset);
    return offset;
}

namespace {

// Unlinks rec from a singly linked chain whose links sit at link_at in each record; answers
// the predecessor (0 when rec was the head).
std::uint16_t Unlink(ModuleBlock& sym, std::uint16_t head, std::uint16_t rec, std::uint32_t link_at,
                     std::uint16_t& new_head, bool& found) {
    new_head = head;
    found = false;
    std::uint16_t prev = 0;
    // A record head takes 8 bytes, so 80 used bytes hold at most 10 records; 11 steps cover any
    // intact chain and still end a looped one.
    std::uint32_t steps = sym.used / 8u + 1;
    for (std::uint16_t cur = head; cur && steps--; prev = cur, cur = sym.u16(cur + link_at)) {
        if (cur != rec) continue;
        std::uint16_t next = sym.u16(rec + link_at);
        if (prev)
            sym.set_u16(prev + link_at, next);
        else
            new_head = next;
        found = true;
        return prev;
    }
    return 0;
}

}  // namespace

void RemoveSymbolRecord(ScriptModule& module, std::uint16_t offset, std::uint16_t hash,
                        TableRef table) {
    if (offset == 0) return;
    ModuleBlock& sym = module.symbols;
    SymbolTableView t(module, table);
    const int chain = hash % kSymbolChains;
    std::uint16_t head = 0;
    bool found = false;
    std::uint16_t prev = Unlink(sym, t.head(chain), offset, 4, head, found);
    if (found) {
        t.set_head(chain, head);
        // When the last record goes, the tail falls back to its predecessor. For a sole record
        // that is 0, which leaves head and tail both empty.
        if (t.tail(chain) == offset) t.set_tail(chain, prev);
    }
    prev = Unlink(sym, t.first(), offset, 2, head, found);
    if (found) {
        t.set_first(head);
        if (t.last() == offset) t.set_last(prev);
        t.set_count(static_cast<std::uint16_t>(t.count() - 1));
    }
    // The links are cleared last because both Unlink calls read them to find the successor.
    sym.set_u16(offset + 2u, 0);
    sym.set_u16(offset + 4u, 0);
    ++module.symbol_links;
}

std::uint16_t FindSymbol(const ScriptModule& module, std::uint16_t hash, std::uint16_t name_offset,
                         TableRef table) {
    SymbolTableView t(const_cast<ScriptModule&>(module), table);
    std::uint32_t steps = module.symbols.used / 8u + 1;
    // Names are compared by pool offset, not by text, so name_offset must come from this module's
    // own name pool.
    for (std::uint16_t rec = t.head(hash % kSymbolChains); rec && steps--;
         rec = SymbolHashNext(module, rec))
        if (SymbolName(module, rec) == name_offset) return rec;
    return 0;
}

}  // namespace merok::script
