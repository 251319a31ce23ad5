// The keyword exports: a parser handle carries the built keyword table.
#include <memory>
#include <new>

#include "script/compiler/keyword_table.h"
#include "script/runtime/interpreter/live_handles.h"
#include "zsi.h"

using namespace merok::script;

namespace {

LiveHandles<KeywordTable>& Parsers() {
    static LiveHandles<KeywordTable> table;
    return table;
}

std::uint16_t Lookup(const KeywordTable& table, const char* text) {
    if (!text) return 0;
    int token = LookupKeyword(text, table);
    return token < 0 ? 0 : static_cast<std::uint16_t>(token);
}

}  // namespace

extern "C" {

ZSISTATUS ZSIPARSERHANDLECREATE(ZSISESSION, ZSIPARSER* out) {
    if (!out) return ZSI_S_BADARG;
    *out = 0;
    auto* table = new (std::nothrow) KeywordTable{};
    if (!table) return ZSI_S_NOMEMORY;
    BuildKeywordTable(*table);
    *out = Parsers().add(table);
    if (!*out) {
        delete table;
        return ZSI_S_NOMEMORY;
    }
    return ZSI_S_OK;
}

uint16_t ZSIPARSERISKEYWORD(ZSISESSION, ZSIPARSER handle, const char* text) {
    const KeywordTable* table = handle ? Parsers().get(handle) : nullptr;
    return table ? Lookup(*table, text) : 0;
}

ZSISTATUS ZSIPARSERHANDLEDELETE(ZSISESSION, ZSIPARSER handle) {
    if (KeywordTable* table = handle ? Parsers().get(handle) : nullptr) {
        Parsers().remove(handle);
        delete table;
    }
    return ZSI_S_OK;
}

uint16_t ZSIISKEYWORD(ZSISESSION, const char* text) {
    auto table = std::unique_ptr<KeywordTable>(new (std::nothrow) KeywordTable{});
    if (!table) return 0;
    BuildKeywordTable(*table);
    return Lookup(*table, text);
}

}  // extern "C"
