// The few value operations the interpreter loop applies itself: the INTEGER operand of
// ERROR, Err and PRINT TAB, and the text of a PRINT item.
#pragma once

#include <cstdint>
#include <string>

#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

// Converts the slot in place to INTEGER and answers it (EMPTY 0, NULL 94, out of range 6).
std::int16_t ToIntegerSlot(ScriptSession& s, ValueSlot& v);
// The PRINT form of a value.
std::string PrintText(ScriptSession& s, const ValueSlot& v);

}  // namespace merok::script
