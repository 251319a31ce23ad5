// How the built-in routines read their argument slots and leave their results.
#pragma once

#include <cstdint>
#include <string>

#include "script/core/values/conversions.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

// Largest string length or count argument of the built-ins.
inline constexpr std::int32_t kBuiltinMaxCount = 65488;

inline bool Omitted(const ValueSlot& slot) {
    return slot.type == VtEmpty;
}

// A Variant-marked result: the type word carries the Variant bit.
inline void MarkVariant(ValueSlot& slot) {
    slot.flags |= kSlotVariant;
}

// A slot that holds a string is released before it takes a number.
inline void DropString(ValueSession& s, ValueSlot& slot) {
    if (slot.type == VtString) ReleaseSlotString(s, slot);
}

inline double ArgDouble(ValueSession& s, ValueSlot& slot) {
    if (slot.type != VtDouble) ToDouble(s, &slot);
    return slot.v.f64;
}
inline std::int32_t ArgLong(ValueSession& s, ValueSlot& slot) {
    if (slot.type != VtLong) ToLong(s, &slot);
    return slot.v.i32;
}
inline std::int16_t ArgInteger(ValueSession& s, ValueSlot& slot) {
    if (slot.type != VtInteger) ToInteger(s, &slot);
    return slot.v.i16;
}
// The slot's text (a non-text value is converted in place first); the slot keeps its string.
inline std::string ArgText(ValueSession& s, ValueSlot& slot) {
    if (slot.type != VtString) ToText(s, &slot);
    return std::string(SlotText(s, slot));
}
// The result text replaces whatever the slot held.
inline void SetResultText(ValueSession& s, ValueSlot& slot, std::string_view text) {
    DropString(s, slot);
    SetSlotText(s, slot, text);
}

}  // namespace merok::script
