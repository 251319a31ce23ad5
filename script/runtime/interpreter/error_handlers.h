// ON ERROR handler records, kept in a local slot of the procedure that set them.
#pragma once

#include <cstdint>

#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

enum HandlerKind : std::uint16_t { kHandlerResumeNext = 1, kHandlerGoto = 2 };

struct HandlerRecord {
    std::uint16_t next = 0;      // stack offset of the next record, 0 none
    CodeAddr handler = kNoAddr;  // the handler stub (GOTO)
    std::uint16_t number = 0;    // 0: any error
    std::uint16_t kind = 0;
};

HandlerRecord ReadHandler(ScriptThread& t, std::uint16_t at);
void WriteHandler(ScriptThread& t, std::uint16_t at, const HandlerRecord& r);
// ON ERROR [n] GOTO / RESUME NEXT: the record at `at` goes to the front of the chain.
void AddHandler(ScriptThread& t, std::uint16_t at, std::uint16_t number, HandlerKind kind,
                CodeAddr handler);
// ON ERROR [n] GOTO 0.
void RemoveHandlers(ScriptThread& t, std::uint16_t number);
// The first record of a chain that takes error n; 0 when none.
std::uint16_t FindHandler(ScriptThread& t, std::uint16_t chain, std::uint16_t number);

}  // namespace merok::script
