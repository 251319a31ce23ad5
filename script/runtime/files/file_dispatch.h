// Running a file sub-operation of BC_FILE over the thread's value stack.
#pragma once

#include <cstdint>

namespace merok::script {

struct ScriptThread;

// Opcode 3: the sub-operation's routine over its slots, which are popped afterwards (a
// function's result stays). Errors are raised as run-time errors.
void DispatchFileOp(ScriptThread& t, std::uint8_t subop, std::uint8_t count);

}  // namespace merok::script
