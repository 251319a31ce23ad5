// The few value operations the interpreter loop applies itself: the INTEGER operand of
// ERROR, Err and PRINT TAB, the text of a PRINT item and assignment through a reference.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/run_state.h"

namespace merok::script {

// Converts the slot in place to INTEGER and answers it (EMPTY 0, NULL 94, out of range 6).
std::int16_t ToIntegerSlot(ScriptSession& s, ValueSlot& v);
// The PRINT form of a value.
std::string PrintText(ScriptSession& s, const ValueSlot& v);
// Stores value into the storage the reference designates, taking over the value's string.
void AssignThroughReference(ScriptSession& s, const ValueSlot& target, ValueSlot& value);

}  // namespace merok::script
