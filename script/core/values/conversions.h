// Conversions between the scalar value types, in place on one slot.
#pragma once

#include <cstdint>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

// Float to INTEGER or LONG: range test on the unrounded value, then ties to even. Error 6.
std::int32_t RoundToLong(double v);
std::int16_t RoundToInteger(double v);

// The numeric core: target 2 to 7. EMPTY gives a zero of the target marked Variant.
void ConvertValue(ValueSlot& slot, std::uint8_t target);
// ConvertValue that answers 0, or -3 when it raised (the slot is then unchanged).
int ConvertValueTrapped(ValueSlot& slot, std::uint8_t target);
// A STRING slot read as a number of the target type; error 13 when it is not one.
void TextToNumber(ValueSession& s, ValueSlot& slot, std::uint8_t target);

// The conversion entries by target type.
void RefuseConversion(ValueSession& s, ValueSlot* slot);
void ToInteger(ValueSession& s, ValueSlot* slot);
void ToLong(ValueSession& s, ValueSlot* slot);
void ToSingle(ValueSession& s, ValueSlot* slot);
void ToDouble(ValueSession& s, ValueSlot* slot);
void ToCurrency(ValueSession& s, ValueSlot* slot);
void ToText(ValueSession& s, ValueSlot* slot);

// EMPTY, INTEGER, LONG, SINGLE, DOUBLE or CURRENCY to a STRING slot.
void NumberToText(ValueSession& s, ValueSlot& slot);

}  // namespace merok::script
