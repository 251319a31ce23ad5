// Walking the variables of a module, a procedure or a TYPE/CLASS in declaration order, with
// the address of each variable's value in the module's data or in a frame of the session's
// current thread. The variable enumeration exports and the debugger's variable lookup use it.
#pragma once

#include <cstdint>

#include "script/runtime/interpreter/run_state.h"
#include "zsi.h"

namespace merok::script {

// Cursor kinds.
enum VarCursorKind : std::uint8_t {
    kCursorLocals = 1,
    kCursorMembers = 2,
    kCursorModule = 3,
    kCursorParams = 6
};

struct VarCursor {
    ScriptSession* session = nullptr;
    ZSIMODULE module = 0;
    std::uint16_t symbol = 0;
    std::uint16_t position = 0;  // next record to look at, 0 at the end
    std::uint8_t kind = 0;
    ZSITHREAD thread = 0;  // the session's current thread at BEGIN
    std::uintptr_t call_state = 0;
    std::uint8_t* base = nullptr;
};

// Starts a cursor (scope types 1, 4, 8; bit 0x1000 ignored). Answers 0, 14 (offset 0 with
// scope 4 or 8, or a procedure of the host) or 17 (another symbol kind or scope, or a frame
// that is not one of the current thread's).
std::uint16_t BeginVarCursor(ScriptSession& s, ScriptModule& m, std::uint16_t symbol,
                             std::uintptr_t call_state, std::uint8_t* base, std::uint16_t scope,
                             VarCursor& out);
// The next variable (0), or 22 at the end.
std::uint16_t NextVar(VarCursor& c, ZSIVARINFO& out);

// The first record in declaration order of a procedure's locals or a TYPE's/CLASS's members.
std::uint16_t FirstMember(const SymbolBlock& sb, std::uint16_t symbol);

// The registers of the frame a call-state value names, if it is a live frame of the thread:
// the running registers or a caller's copy kept in a frame record.
const CallState* LiveCallState(ScriptThread& t, std::uintptr_t call_state);
// The caller's registers of a frame, or null at the bottom.
const CallState* CallerState(ScriptThread& t, const CallState& cs);

}  // namespace merok::script
