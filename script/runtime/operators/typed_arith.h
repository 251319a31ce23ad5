// The typed arithmetic kernel, inline so that the operator table's typed entries compute
// operands of their own type without a call.
#pragma once

#include <cmath>
#include <cstdint>

#include "script/core/values/currency.h"
#include "script/core/values/run_error.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {

// One typed operation on operands already of type t; false on overflow.
inline bool TryArith(ArithOp op, std::uint8_t t, const ValueSlot& a, const ValueSlot& b,
                     ValueSlot& out) {
    // The result slot is written only after the operands are read and the result has passed its
    // check, so out may be the left operand itself, and after false both operands still hold their
    // values. Only the DOUBLE case computes a quotient; a division must therefore arrive here with
    // type VtDouble.
    switch (t) {
        case VtInteger: {
            // 32 bits hold the exact result of two 16-bit operands, so the range check sees the
            // true value: 300 x 200 gives 60000 and answers false.
            std::int32_t x = a.v.i16, y = b.v.i16;
            std::int32_t r = op == OpAdd ? x + y : op == OpSubtract ? x - y : x * y;
            if (r < -32768 || r > 32767) return false;
            out.setInteger(static_cast<std::int16_t>(r));
            return true;
        }
        case VtLong: {
            // The builtins report overflow instead of running into undefined signed overflow; the
            // wrapped r is then dropped.
            std::int32_t r;
            bool over = op == OpAdd        ? __builtin_add_overflow(a.v.i32, b.v.i32, &r)
                        : op == OpSubtract ? __builtin_sub_overflow(a.v.i32, b.v.i32, &r)
                                           : __builtin_mul_overflow(a.v.i32, b.v.i32, &r);
            if (over) return false;
            out.setLong(r);
            return true;
        }
        case VtSingle: {
            float x = a.v.f32, y = b.v.f32;
            float r = op == OpAdd ? x + y : op == OpSubtract ? x - y : x * y;
            if (!std::isfinite(r)) return false;
            out.setSingle(r);
            return true;
        }
        case VtDouble: {
            double x = a.v.f64, y = b.v.f64;
            // A zero divisor raises an error here, so false keeps meaning overflow.
            if (op == OpDivide && y == 0.0) RaiseRunError(kErrDivisionByZero);
            double r = op == OpAdd        ? x + y
                       : op == OpSubtract ? x - y
                       : op == OpMultiply ? x * y
                                          : x / y;
            if (!std::isfinite(r)) return false;
            out.setDouble(r);
            return true;
        }
        case VtCurrency: {
            std::int64_t r = a.v.cy;
            // CurrencyAdd changes r in place, and the comma expression stores it only when the
            // call answered 0.
            if (op == OpAdd) return CurrencyAdd(r, b.v.cy) == 0 && (out.setCurrency(r), true);
            if (op == OpSubtract)
                return CurrencySubtract(r, b.v.cy) == 0 && (out.setCurrency(r), true);
            if (!TryDoubleToCurrency(CurrencyToDouble(a.v.cy) * CurrencyToDouble(b.v.cy), r))
                return false;
            out.setCurrency(r);
            return true;
        }
        case VtDate: {
            double x = a.v.f64, y = b.v.f64;
            double r = op == OpAdd ? x + y : op == OpSubtract ? x - y : x * y;
            if (!std::isfinite(r)) return false;
            // Only a sum within the date range stays a date; a difference is a plain number, so
            // 10.0 for two dates ten days apart.
            if (op == OpAdd && InDateRange(r))
                out.setDate(r);
            else
                out.setDouble(r);
            return true;
        }
    }
    RaiseRunError(kErrTypeMismatch);
}

}  // namespace merok::script
