// 64-bit CURRENCY arithmetic: a signed count of 1/10,000 units.
#pragma once

#include <cstdint>

namespace merok::script {

// Add or subtract in place; answer 6 (Overflow) on signed overflow (value unchanged), else 0.
int CurrencyAdd(std::int64_t& value, std::int64_t operand);
int CurrencySubtract(std::int64_t& value, std::int64_t operand);
// Two's complement negation in place (the smallest value stays as it is).
void CurrencyNegate(std::int64_t& value);
// Whole units toward zero in place; answers the remainder (-9,999..0 or 0..9,999).
std::int64_t CurrencyTruncate(std::int64_t& value);

// Float to CURRENCY: fourth decimal rounded half up from the fifth; error 6 when out of range.
std::int64_t DoubleToCurrency(double v);
// The same without raising: false when out of range.
bool TryDoubleToCurrency(double v, std::int64_t& out);
double CurrencyToDouble(std::int64_t value);

}  // namespace merok::script
