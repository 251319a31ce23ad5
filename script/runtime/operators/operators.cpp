/*
 * Implements arithmetic, joining, integer division, power and Like on a pair of slots, with the
 * result in the left one. Typed operations go through TypedArithmetic, where the requested type is
 * fixed and a result that does not fit is an error. Variant operations go through
 * VariantArithmetic, which settles EMPTY, NULL and text before NumericVariantArithmetic picks a
 * common type and may widen the result. Failures are raised as run errors, and a slot may already
 * have been converted by then.
 */
#include "script/runtime/operators/operators.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "script/core/like_pattern.h"
#include "script/core/values/conversions.h"
#include "script/core/values/currency.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/operators/typed_arith.h"

namespace merok::script {

namespace {

// A copy of a numeric operand as the given type, read by its real type.
ValueSlot As(const ValueSlot& slot, std::uint8_t type) {
    // Working on a copy lets NumericVariantArithmetic try again at a wider type from the same
    // operands.
    ValueSlot c = slot;
    if (c.type != type) ConvertValue(c, type);
    return c;
}

// Moves the right operand into the left slot; the right slot no longer owns anything.
void TakeRight(ValueSlot* pair) {
    // The old left value is not released, so this fits only a left slot that owns no string;
    // VariantArithmetic calls it with EMPTY on the left. Without emptying the right slot, two
    // slots would hold the same string.
    pair[0] = pair[1];
    pair[1].setEmpty();
}

void NullResult(ValueSession& s, ValueSlot& left) {
    ReleaseSlotString(s, left);
    left.setNull();
    left.markVariant();
}

// A NULL on either side makes the result NULL.
bool NullOperand(ValueSession& s, ValueSlot* pair) {
    if (pair[0].type != VtNull && pair[1].type != VtNull) return false;
    NullResult(s, pair[0]);
    return true;
}

// A zero of the given numeric type, marked Variant, standing for an EMPTY operand.
void ZeroOf(ValueSlot& slot, std::uint8_t type) {
    // The type comes from the opposite operand, so a non-numeric value facing EMPTY is refused
    // here.
    if (!IsNumericType(type)) RaiseRunError(kErrTypeMismatch);
    slot.clearPayload();
    slot.setTypeWord(static_cast<std::uint16_t>(type | kTypeWordVariant));
}

// Chooses the common type by the order of the type codes, in which CURRENCY and DATE rank above
// DOUBLE. DATE wins over all other numbers, so DATE + 1 is a DATE one day later.
void NumericVariantArithmetic(ValueSlot* pair, ArithOp op) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    std::uint8_t common = L.type;
    if (L.type != R.type) {
        std::uint8_t high = std::max(L.type, R.type), low = std::min(L.type, R.type);
        ValueSlot& lower = L.type == low ? L : R;
        if (high == VtDate) {
            ConvertValue(lower, VtDouble);
            lower.setDate(lower.v.f64);
            common = VtDate;
        } else if (high == VtCurrency) {
            // CURRENCY + DOUBLE stays CURRENCY and so does CURRENCY * LONG, but CURRENCY * DOUBLE
            // is worked out in DOUBLE.
            bool asCurrency = op == OpAdd || op == OpSubtract ||
                              (op == OpMultiply && (low == VtInteger || low == VtLong));
            common = asCurrency ? VtCurrency : VtDouble;
        } else {
            common = high;
        }
    }
    std::uint8_t work = common;
    // Division is done in DOUBLE whatever the operands, so 7 / 2 is 3.5. The product of two DATE
    // values is a plain DOUBLE.
    if (op == OpDivide || (op == OpMultiply && common == VtDate)) work = VtDouble;
    const std::uint8_t wider = work == VtInteger ? VtLong : VtDouble;
    ValueSlot out = MakeEmptySlot();
    if (!TryArith(op, work, As(L, work), As(R, work), out)) {
        // A result that does not fit gets one more try: INTEGER goes to LONG, LONG and SINGLE to
        // DOUBLE. 200 * 200 is 40000, too large for INTEGER, and comes out as a LONG. DOUBLE,
        // CURRENCY and DATE have nothing wider, so they overflow.
        if (wider <= work || !TryArith(op, wider, As(L, wider), As(R, wider), out))
            RaiseRunError(kErrOverflow);
    }
    L = out;
    L.markVariant();
}

}  // namespace

void Concatenate(ValueSession& s, ValueSlot* pair) {
    std::string_view a = SlotText(s, pair[0]), b = SlotText(s, pair[1]);
    // Checked before anything is joined or released, so on this error both slots are as they were
    // on entry.
    if (a.size() + b.size() > kMaxStringLength) RaiseRunError(kErrStringSpace);
    StringHandle h = a.empty() && b.empty() ? s.strings.Empty() : s.strings.Join(a, b);
    // The views a and b point at the operands' text, so the left string may be released only after
    // the join.
    ReleaseSlotString(s, pair[0]);
    pair[0].setString(h);
}

void DivideAsDouble(ValueSession& s, ValueSlot* pair) {
    ToDouble(s, &pair[0]);
    ToDouble(s, &pair[1]);
    if (pair[1].v.f64 == 0.0) RaiseRunError(kErrDivisionByZero);
    double q = pair[0].v.f64 / pair[1].v.f64;
    // Two finite numbers can still overflow: 1e308 / 0.1 is beyond the DOUBLE range and gives
    // infinity.
    if (!std::isfinite(q)) RaiseRunError(kErrOverflow);
    pair[0].setDouble(q);
}

// The type is the one asked for, not one found from the operands, and the result is never widened:
// INTEGER 30000 + 30000 is an overflow here, while VariantArithmetic gives the LONG 60000.
void TypedArithmetic(ValueSession& s, ValueSlot* pair, ArithOp op, std::uint8_t type) {
    switch (type) {
        case VtEmpty:
            // Both sides count as zero, so a division would be 0 / 0.
            if (op == OpDivide) RaiseRunError(kErrDivisionByZero);
            pair[0].setInteger(0);
            return;
        case VtNull:
            NullResult(s, pair[0]);
            return;
        case VtString:
            if (op != OpAdd) RaiseRunError(kErrOverflow);
            Concatenate(s, pair);
            return;
        default:
            if (!IsNumericType(type)) RaiseRunError(kErrTypeMismatch);
            if (op == OpDivide) {
                DivideAsDouble(s, pair);
                return;
            }
            ValueSlot out = MakeEmptySlot();
            if (!TryArith(op, type, As(pair[0], type), As(pair[1], type), out))
                RaiseRunError(kErrOverflow);
            pair[0] = out;
    }
}

// The order of the cases matters: EMPTY and NULL are settled first, then text, so that two numbers
// are left for NumericVariantArithmetic.
void VariantArithmetic(ValueSession& s, ValueSlot* pair, ArithOp op) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    if (L.type == VtEmpty) {
        if (R.type == VtEmpty) {
            if (op == OpDivide) RaiseRunError(kErrDivisionByZero);
            L.setInteger(0);
            L.markVariant();
            return;
        }
        // EMPTY + x is x itself with its type kept, text included; a NULL on the right is handed
        // over the same way for any operator.
        if (R.type == VtNull || op == OpAdd) {
            TakeRight(pair);
            L.markVariant();
            return;
        }
        if (R.type == VtString) {
            if (!R.isVariant()) RaiseRunError(kErrTypeMismatch);
            // Must come before ZeroOf, which refuses a text type. EMPTY - "5" becomes 0 - 5 in
            // DOUBLE, giving -5.
            TextToNumber(s, R, VtDouble);
        }
        ZeroOf(L, R.type);
    } else if (L.type == VtNull) {
        L.setNull();
        L.markVariant();
        return;
    } else if (R.type == VtEmpty) {
        if (op == OpAdd) {
            L.markVariant();
            return;
        }
        if (L.type == VtString) {
            if (!L.isVariant()) RaiseRunError(kErrTypeMismatch);
            TextToNumber(s, L, VtDouble);
        }
        if (op == OpDivide) RaiseRunError(kErrDivisionByZero);
        ZeroOf(R, L.type);
    } else if (R.type == VtNull) {
        // Swapping rather than overwriting keeps a left string owned; it ends up in the right
        // slot.
        std::swap(L, R);
        L.markVariant();
        return;
    }
    // Type codes above VtString have no arithmetic, and the cases below rely on meeting only text
    // and numbers.
    if (L.type > VtString || R.type > VtString) RaiseRunError(kErrTypeMismatch);
    if (L.type == VtString && R.type == VtString) {
        // Two texts are never read as numbers: "2" + "3" is "23", and "6" - "2" is a type
        // mismatch.
        if (op != OpAdd) RaiseRunError(kErrTypeMismatch);
        Concatenate(s, pair);
        L.markVariant();
        return;
    }
    if (L.type == VtString || R.type == VtString) {
        ValueSlot& text = L.type == VtString ? L : R;
        ValueSlot& number = L.type == VtString ? R : L;
        if (text.isVariant()) {
            // The number is converted first because its type decides how the text is read. "1.5" +
            // INTEGER 2 is worked out in DOUBLE as 3.5, while a CURRENCY operand has the text read
            // as CURRENCY.
            if (number.type != VtCurrency && number.type != VtDouble)
                ConvertValue(number, VtDouble);
            // A plain STRING is not read as a number; with a Variant number, + joins the two as
            // text.
            TextToNumber(s, text, number.type);
        } else if (number.isVariant() && op == OpAdd) {
            ToText(s, &number);
            Concatenate(s, pair);
            L.markVariant();
            return;
        } else {
            RaiseRunError(kErrTypeMismatch);
        }
    }
    NumericVariantArithmetic(pair, op);
}

void VariantAdd(ValueSession& s, ValueSlot* pair) {
    VariantArithmetic(s, pair, OpAdd);
}
void VariantSubtract(ValueSession& s, ValueSlot* pair) {
    VariantArithmetic(s, pair, OpSubtract);
}
void VariantMultiply(ValueSession& s, ValueSlot* pair) {
    VariantArithmetic(s, pair, OpMultiply);
}
void VariantDivide(ValueSession& s, ValueSlot* pair) {
    VariantArithmetic(s, pair, OpDivide);
}

namespace {

void IntegerDivision(ValueSession& s, ValueSlot* pair, bool modulus) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    // Noted before the conversions below, which may rewrite the type words.
    const bool variant = L.isVariant() || R.isVariant();
    if (NullOperand(s, pair)) return;
    if (L.type == VtString) TextToNumber(s, L, VtDouble);
    if (R.type == VtString) TextToNumber(s, R, VtDouble);
    // The type word includes the Variant flag, so only two plain INTEGERs take the 16-bit path; a
    // Variant INTEGER gives a LONG result.
    if (L.typeWord() == VtInteger && R.typeWord() == VtInteger) {
        std::int32_t a = L.v.i16, b = R.v.i16;
        if (b == 0) RaiseRunError(kErrDivisionByZero);
        std::int32_t r = modulus ? a % b : a / b;
        if (r > 32767) RaiseRunError(kErrOverflow);  // -32,768 \ -1
        L.setInteger(static_cast<std::int16_t>(r));
    } else {
        ToLong(s, &L);
        ToLong(s, &R);
        std::int64_t a = L.v.i32, b = R.v.i32;
        if (b == 0) RaiseRunError(kErrDivisionByZero);
        std::int64_t r = modulus ? a % b : a / b;
        if (r > 2147483647LL) RaiseRunError(kErrOverflow);  // the smallest LONG \ -1
        L.setLong(static_cast<std::int32_t>(r));
    }
    if (variant) L.markVariant();
}

}  // namespace

void IntegerDivide(ValueSession& s, ValueSlot* pair) {
    IntegerDivision(s, pair, false);
}
void Modulus(ValueSession& s, ValueSlot* pair) {
    IntegerDivision(s, pair, true);
}

void Power(ValueSession& s, ValueSlot* pair) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    const bool variant = L.isVariant() || R.isVariant();
    if (NullOperand(s, pair)) return;
    if (R.type == VtString) TextToNumber(s, R, VtDouble);
    ToDouble(s, &L);
    const double base = L.v.f64;
    // A negative base needs a whole exponent: (-2) ^ 3.0 is -8, but (-2) ^ 0.5 has no real result.
    // INTEGER and LONG exponents are whole by type and skip the test.
    if (R.type != VtInteger && R.type != VtLong && base < 0.0) {
        ValueSlot e = R;
        ToDouble(s, &e);
        if (e.v.f64 != std::trunc(e.v.f64)) RaiseRunError(kErrPowerOperands);
    }
    ToDouble(s, &R);
    const double exponent = R.v.f64;
    // std::pow would return infinity for 0 ^ -1, and the test below would then report an overflow
    // instead.
    if (base == 0.0 && exponent < 0.0) RaiseRunError(kErrPowerOperands);
    double r = std::pow(base, exponent);
    if (std::isnan(r)) RaiseRunError(kErrPowerOperands);
    if (std::isinf(r)) RaiseRunError(kErrOverflow);
    L.setDouble(r);
    if (variant) L.markVariant();
}

// Unlike + on Variants, one NULL does not spoil the result: it counts as empty text, so "a" joined
// with NULL is "a". Only two NULLs give NULL.
void ConcatenateValues(ValueSession& s, ValueSlot* pair) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    if (L.type == VtNull && R.type == VtNull) {
        L.setNull();
        L.markVariant();
        return;
    }
    if (L.type == VtNull) L.setString(NewString(s, {}));
    if (R.type == VtNull) R.setString(NewString(s, {}));
    if (L.type != VtString) ToText(s, &L);
    if (R.type != VtString) ToText(s, &R);
    Concatenate(s, pair);
    L.markVariant();
}

// The left operand is the text and the right one the pattern. A match gives -1, otherwise 0, and a
// NULL on either side gives NULL.
void LikeValues(ValueSession& s, ValueSlot* pair) {
    ValueSlot& L = pair[0];
    ValueSlot& R = pair[1];
    if (L.type == VtNull || R.type == VtNull) {
        NullResult(s, L);
        return;
    }
    if (L.type != VtString) ToText(s, &L);
    if (R.type != VtString) ToText(s, &R);
    int match = MatchLikePattern(SlotText(s, L), SlotText(s, R), s.textCompareMode == 1);
    ReleaseSlotString(s, L);
    L.setInteger(match ? -1 : 0);
    L.markVariant();
}

}  // namespace merok::script
