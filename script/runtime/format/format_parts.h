// The three pattern formatters of the FORMAT engine, over sections already split.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

// Largest work text of one formatting step; above it error 14.
inline constexpr std::size_t kFormatBufferLimit = 65487;
void CheckFormatBuffer(std::size_t size);

// value: DOUBLE or NULL.
std::string FormatNumberPattern(ValueSession& s, const std::vector<std::string_view>& sections,
                                const ValueSlot& value);
// value: DATE or NULL.
std::string FormatDatePattern(ValueSession& s, const std::vector<std::string_view>& sections,
                              const ValueSlot& value);
std::string FormatStringPattern(const std::vector<std::string_view>& sections,
                                std::string_view text);

// The date token starting at p[i] (case-blind, longest first): its code, or -1; len receives
// its length.
int MatchDateToken(std::string_view p, std::size_t i, std::size_t& len);

}  // namespace merok::script
