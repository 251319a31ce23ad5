// Text to number: numeric literals of the compiler and numbers read at run time.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

inline constexpr int kParseOk = 0;
inline constexpr int kParseNotNumber = -2;
inline constexpr int kParseOutOfRange = -3;

// Mode 0: the session's decimal and thousands separators, leading blanks skipped.
// Other modes: the compiler's form, "." as decimal point, no thousands separator.
inline constexpr int kParseRunTime = 0;
inline constexpr int kParseCompiler = 1;

// Wanted type: 1 the smallest fitting type, or a ValueType 2 to 7.
inline constexpr std::uint8_t kWantSmallest = 1;

// Answers 0 (number in out), -2 or -3. Raises nothing. The session may be null in the
// compiler's form.
int ParseNumericText(const ValueSession* s, std::string_view text, ValueSlot& out, int mode,
                     std::uint8_t wanted);

}  // namespace merok::script
