// The keyword exports: a parser handle carries the built keyword table. A handle belongs to
// the task (thread) that made it, as a session does: only that task asks and deletes it.
#include <memory>
#include <new>

#include "platform/kernel/task.h"
#include "script/compiler/keyword_table.h"
#include "script/runtime/interpreter/live_handles.h"
#include "zsi.h"

using namespace merok::script;

namespace {

struct ParserHandle {
    KeywordTable table;
    merok::kernel::HTASK owner = 0;
};

LiveHandles<ParserHandle>& Parsers() {
    static LiveHandles<ParserHandle> table;
    return table;
}

// The handle when the calling task owns it.
ParserHandle* OwnParser(ZSIPARSER handle) {
    if (!handle) return nullptr;
    const merok::kernel::HTASK task = merok::kernel::GetCurrentTask();
    return Parsers().get_if(handle, [&](const ParserHandle& p) { return p.owner == task; });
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
    auto* parser = new (std::nothrow) ParserHandle{};
    if (!parser) return ZSI_S_NOMEMORY;
    BuildKeywordTable(parser->table);
    parser->owner = merok::kernel::GetCurrentTask();
    *out = Parsers().add(parser);
    if (!*out) {
        delete parser;
        return ZSI_S_NOMEMORY;
    }
    return ZSI_S_OK;
}

uint16_t ZSIPARSERISKEYWORD(ZSISESSION, ZSIPARSER handle, const char* text) {
    const ParserHandle* parser = OwnParser(handle);
    return parser ? Lookup(parser->table, text) : 0;
}

ZSISTATUS ZSIPARSERHANDLEDELETE(ZSISESSION, ZSIPARSER handle) {
    if (ParserHandle* parser = OwnParser(handle)) {
        Parsers().remove(handle);
        delete parser;
        return ZSI_S_OK;
    }
    // Another task's handle stays with it.
    return handle && Parsers().get(handle) ? ZSI_S_ACCESS : ZSI_S_OK;
}

uint16_t ZSIISKEYWORD(ZSISESSION, const char* text) {
    auto table = std::unique_ptr<KeywordTable>(new (std::nothrow) KeywordTable{});
    if (!table) return 0;
    BuildKeywordTable(*table);
    return Lookup(*table, text);
}

}  // extern "C"
