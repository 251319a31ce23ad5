/*
 * Range checks and rounding for amounts held as plain 64-bit integers. Add and subtract return an
 * error code that the caller must test, while DoubleToCurrency raises; it relies on
 * TryDoubleToCurrency, which works on the magnitude and restores the sign last.
 */
#include "script/core/values/currency.h"

#include <cmath>

#include "script/core/values/run_error.h"

namespace merok::script {

int CurrencyAdd(std::int64_t& value, std::int64_t operand) {
    std::int64_t r;
    if (__builtin_add_overflow(value, operand, &r)) return kErrOverflow;
    value = r;
    return 0;
}

int CurrencySubtract(std::int64_t& value, std::int64_t operand) {
    std::int64_t r;
    if (__builtin_sub_overflow(value, operand, &r)) return kErrOverflow;
    value = r;
    return 0;
}

void CurrencyNegate(std::int64_t& value) {
    value = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value));
}

std::int64_t CurrencyTruncate(std::int64_t& value) {
    std::int64_t rem = value % 10000;  // takes the dividend's sign
    value -= rem;
    return rem;
}

bool TryDoubleToCurrency(double v, std::int64_t& out) {
    if (!std::isfinite(v)) return false;
    bool negative = v < 0;
    double a = std::fabs(v);
    double w = std::floor(a);
    double f = a - w;
    // Beyond this bound w * 10000 would not fit in 64 bits; CurrencyAdd catches what the fraction
    // adds at the bound itself.
    if (w > 922337203685477.0) return false;
    // Five decimals are kept and the last one rounds: 2.03125 gives k = 3125, frac = 312 + 1 and
    // the value 20313.
    auto k = static_cast<std::int64_t>(f * 100000.0);
    std::int64_t frac = k / 10 + (k % 10 >= 5 ? 1 : 0);
    std::int64_t value = static_cast<std::int64_t>(w) * 10000;
    if (CurrencyAdd(value, frac)) return false;
    out = negative ? -value : value;
    return true;
}

std::int64_t DoubleToCurrency(double v) {
    std::int64_t out = 0;
    if (!TryDoubleToCurrency(v, out)) RaiseRunError(kErrOverflow);
    return out;
}

double CurrencyToDouble(std::int64_t value) {
    // The high half carries the sign and the low half is unsigned: -1 splits into -1 and
    // 4294967295, which sum to -1 again.
    auto high = static_cast<std::int32_t>(static_cast<std::uint64_t>(value) >> 32);
    auto low = static_cast<std::uint32_t>(value);
    return (high * 4294967296.0 + low) * 0.0001;
}

}  // namespace merok::script
