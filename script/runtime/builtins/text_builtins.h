// Text built-ins of the run-time library: VAL, INSTR, STRING and the radix digits of BIN,
// HEX and OCT.
#pragma once

#include <cstdint>
#include <string>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

// Digits of the value's 32 bits taken unsigned, bits per digit 1, 3 or 4; the width is 8,
// 16 or 32 bits by the highest byte in use; no leading zeros ("0" for 0).
std::string FormatRadixDigits(std::uint32_t value, int bits);

// VAL: slot (any text) becomes a DOUBLE. Error 6 on overflow.
void BuiltinVal(ValueSession& s, ValueSlot& slot);

// STRING(count, character): character receives the result. Errors 94 and 5.
void BuiltinString(ValueSession& s, std::int32_t count, ValueSlot& character);

// INSTR: text receives the Long position, or NULL; both strings are released. start 0 means omitted
// (1); compare -1 means the module's compare mode. Error 5 for a start or compare out of range.
void BuiltinInstr(ValueSession& s, bool hasStart, std::int32_t start, ValueSlot& text,
                  ValueSlot& search, std::int32_t compare);

}  // namespace merok::script
