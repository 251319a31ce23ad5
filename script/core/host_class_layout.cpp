/*
 * Reads the compact type lists and the result type of procedure symbols straight from a module's
 * symbol block.
 */
#include "script/core/host_class_layout.h"

#include "script/core/symbol_records.h"

namespace merok::script {

bool TypeListEntry(const ScriptModule& m, std::uint16_t symbol, std::uint16_t i, TypeEntry& out) {
    const std::uint16_t count = m.symbols.u16(symbol + sym::kTypeListCount);
    std::uint16_t w = 0;
    // e counts entries and w counts words: if entry 0 has two words, entry 1 is at word 2.
    for (std::uint16_t e = 0; w < count; ++e) {
        const std::uint16_t t = m.symbols.u16(symbol + sym::kTypeList + 2u * w);
        // A two-word type in the last place gets second 0, so nothing is read past the list.
        const bool two = HasSecondWord(t) && w + 1 < count;
        if (e == i) {
            out.type = t;
            out.second = two ? m.symbols.u16(symbol + sym::kTypeList + 2u * (w + 1)) : 0;
            return true;
        }
        w = static_cast<std::uint16_t>(w + (two ? 2 : 1));
    }
    return false;
}

bool HasResult(const ScriptModule& m, std::uint16_t symbol) {
    return (m.symbols.u16(symbol + sym::kTypeWord) & 0xFF) != kDtNoResult;
}

}  // namespace merok::script
