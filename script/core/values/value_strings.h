// Strings held by value slots: the one place where the values layer meets the session's
// run-time strings.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

inline constexpr std::size_t kMaxStringLength = 65504;

// A new string with one reference (the empty text gives the pool's permanent empty string).
StringHandle NewString(ValueSession& s, std::string_view text);
std::string_view StringText(const ValueSession& s, StringHandle h);
void AddRefString(ValueSession& s, StringHandle h);
void ReleaseString(ValueSession& s, StringHandle h);

// The text of a STRING slot (a fixed-length string: its buffer over its length).
std::string_view SlotText(const ValueSession& s, const ValueSlot& slot);
// Makes the slot a STRING holding a new string of text.
void SetSlotText(ValueSession& s, ValueSlot& slot, std::string_view text);
// Releases the string of a STRING slot (not of a fixed-length one); the slot is left as it is.
void ReleaseSlotString(ValueSession& s, ValueSlot& slot);

}  // namespace merok::script
