// The FORMAT engine: a value turned into text under a named format or a pattern of
// numeric, date and time, or string placeholders, in up to four sections.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

// The FORMAT function: value receives the resulting STRING (a string it held is released);
// format may be null or empty (general text). The format slot keeps its string.
void FormatValue(ValueSession& s, ValueSlot& value, const ValueSlot* format);

// Classifies the pattern and formats value with it; value becomes a STRING.
void FormatWithPattern(ValueSession& s, ValueSlot& value, std::string_view pattern);

// A DATE slot (or any value read as a date) under a date pattern; "c" when pattern is null.
void DateToText(ValueSession& s, const char* pattern, ValueSlot& slot);

// Wanted type 1 (as it stands), 5 (DOUBLE) or 7 (DATE). Answers 1 when the value is ready,
// 0 when it is text that is neither a number nor a date (the slot then keeps the text).
int PrepareFormatValue(ValueSession& s, std::uint8_t wanted, ValueSlot& slot);

// The currency pattern of the international settings for a value of that sign.
std::string BuildCurrencyPattern(const IntlSettings& intl, bool negative);

enum PatternKind { PatternInvalid = 0, PatternNumeric = 1, PatternDate = 2, PatternString = 3 };
// The kind of a pattern and its sections (at most four, or two for a string pattern).
// PatternInvalid for an unterminated quote.
PatternKind ClassifyPattern(std::string_view pattern, std::vector<std::string_view>& sections);

}  // namespace merok::script
