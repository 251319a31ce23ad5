/*
 * Carries out the logical operators and the one-operand operations: negation, Not, whole part and
 * truth value. All work in place, and the two-operand ones leave their result in the left slot.
 * Logical operators and Not act on the bits of 32-bit integers, so they serve both as truth
 * operators, with -1 for true, and as bit operators. The one-operand routines return a NULL
 * unchanged, while the two-operand ones give a known result where the other side alone settles it.
 */
#include <cmath>

#include "script/core/values/conversions.h"
#include "script/core/values/currency.h"
#include "script/core/values/run_error.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {

// NULL is left as NULL, so a caller must rule it out before reading the slot as a LONG.
void LogicalOperand(ValueSession& s, ValueSlot* slot) {
    if (slot->type == VtNull)
        slot->setNull();
    else
        ToLong(s, slot);
}

namespace {

// An operand of a logical operator read by its real type: NULL, or its 32-bit value.
bool ReadLogical(ValueSession& s, ValueSlot& slot, std::int32_t& value) {
    switch (slot.type) {
        case VtNull:
            return false;
        case VtInteger:
            // Widening keeps the sign: -1 becomes 32 set bits, so And with a true INTEGER keeps
            // all bits of the other operand.
            value = slot.v.i16;
            return true;
        case VtLong:
            value = slot.v.i32;
            return true;
        default:
            LogicalOperand(s, &slot);
            value = slot.v.i32;
            return true;
    }
}

enum LogicalOp { Imp, Eqv, Xor, Or, And };

// Both operands are read into locals first, because the result overwrites the left slot.
void Logical(ValueSession& s, ValueSlot* pair, LogicalOp op) {
    std::int32_t l = 0, r = 0;
    const bool hasL = ReadLogical(s, pair[0], l);
    const bool hasR = ReadLogical(s, pair[1], r);
    ValueSlot& out = pair[0];
    if (hasL && hasR) {
        std::int32_t v = 0;
        switch (op) {
            case Imp:
                // Bit by bit, false only where l is set and r is not: -1 Imp 0 is 0, and 0 Imp 5
                // is -1.
                v = ~l | r;
                break;
            case Eqv:
                v = ~(l ^ r);
                break;
            case Xor:
                v = l ^ r;
                break;
            case Or:
                v = l | r;
                break;
            case And:
                v = l & r;
                break;
        }
        out.setLong(v);
        return;
    }
    // One side NULL: the other side decides where it can.
    bool known = false;
    std::int32_t v = 0;
    // NULL And 0 is 0, NULL Or 4 is 4, and NULL Imp 4 is 4. NULL Or 0 stays NULL, and Xor and Eqv
    // are never settled by one side.
    if (!hasL && hasR) {
        if (op == And && r == 0) known = true, v = 0;
        if ((op == Or || op == Imp) && r != 0) known = true, v = r;
    } else if (hasL && !hasR) {
        if (op == And && l == 0) known = true, v = 0;
        if (op == Or && l != 0) known = true, v = l;
        // With l = 0, ~l already has all bits set, so the right side cannot change the result.
        if (op == Imp && l == 0) known = true, v = -1;
    }
    if (known)
        out.setLong(v);
    else
        out.setNull();
}

}  // namespace

void LogicalImp(ValueSession& s, ValueSlot* p) {
    Logical(s, p, Imp);
}
void LogicalEqv(ValueSession& s, ValueSlot* p) {
    Logical(s, p, Eqv);
}
void LogicalXor(ValueSession& s, ValueSlot* p) {
    Logical(s, p, Xor);
}
void LogicalOr(ValueSession& s, ValueSlot* p) {
    Logical(s, p, Or);
}
void LogicalAnd(ValueSession& s, ValueSlot* p) {
    Logical(s, p, And);
}

void Negate(ValueSession& s, ValueSlot* slot) {
    switch (slot->type) {
        case VtEmpty:
            slot->setLong(0);
            return;
        case VtNull:
            return;
        case VtInteger:
            // The INTEGER range ends at 32767, so 32768 cannot be stored; the result is not
            // widened to LONG.
            if (slot->v.i16 == -32768) RaiseRunError(kErrOverflow);
            slot->setInteger(static_cast<std::int16_t>(-slot->v.i16));
            return;
        case VtLong:
            // Tested before negating, since negating the smallest 32-bit value is signed overflow,
            // which C++ leaves undefined.
            if (slot->v.i32 == INT32_MIN) RaiseRunError(kErrOverflow);
            slot->setLong(-slot->v.i32);
            return;
        case VtSingle:
            slot->setSingle(-slot->v.f32);
            return;
        case VtDouble:
            slot->setDouble(-slot->v.f64);
            return;
        case VtCurrency:
            if (slot->v.cy == INT64_MIN) RaiseRunError(kErrOverflow);
            CurrencyNegate(slot->v.cy);
            // The amount was negated in place, so just the type word needs writing.
            slot->setTypeWord(VtCurrency);
            return;
        case VtString:
            // Variant text is read as a number, so "3" gives the DOUBLE -3. A plain STRING falls
            // through to the type mismatch.
            if (slot->isVariant()) {
                TextToNumber(s, *slot, VtDouble);
                slot->setDouble(-slot->v.f64);
                slot->markVariant();
                return;
            }
            [[fallthrough]];
        default:
            RaiseRunError(kErrTypeMismatch);
    }
}

// Flips all 32 bits and gives a LONG, also for an INTEGER operand. Only -1 turns into 0: Not 1 is
// -2, which still counts as true.
void NotValue(ValueSession& s, ValueSlot* slot) {
    switch (slot->type) {
        case VtEmpty:
            slot->setLong(-1);
            return;
        case VtNull:
            return;
        case VtInteger:
        case VtSingle:
        case VtDouble:
        case VtCurrency:
        case VtLong:
            ToLong(s, slot);
            slot->setLong(~slot->v.i32);
            return;
        case VtString:
            if (slot->isVariant()) {
                TextToNumber(s, *slot, VtLong);
                slot->setLong(~slot->v.i32);
                slot->markVariant();
                return;
            }
            [[fallthrough]];
        default:
            RaiseRunError(kErrTypeMismatch);
    }
}

namespace {

// For -2.5 the fraction mode gives -0.5, WholeInt gives -3 and the remaining case gives -2. The
// test fix != v keeps an exact -2 from dropping to -3.
double WholeOf(double v, int mode) {
    double fix = std::trunc(v);
    if (mode == WholeFraction) return v - fix;
    if (mode == WholeInt && v < 0 && fix != v) return fix - 1.0;
    return fix;
}

}  // namespace

// Numbers keep their type, so the whole part of a DATE is still a DATE. EMPTY becomes a LONG zero,
// and Variant text is worked out as DOUBLE.
void WholePart(ValueSession& s, ValueSlot* slot, int mode) {
    switch (slot->type) {
        case VtEmpty:
            slot->setLong(0);
            return;
        case VtNull:
            return;
        case VtInteger:
            slot->setInteger(mode == WholeFraction ? 0 : slot->v.i16);
            return;
        case VtLong:
            slot->setLong(mode == WholeFraction ? 0 : slot->v.i32);
            return;
        case VtSingle:
            slot->setSingle(static_cast<float>(WholeOf(slot->v.f32, mode)));
            return;
        case VtDouble:
            slot->setDouble(WholeOf(slot->v.f64, mode));
            return;
        case VtDate:
            slot->setDate(WholeOf(slot->v.f64, mode));
            return;
        case VtCurrency: {
            std::int64_t v = slot->v.cy;
            std::int64_t fraction = CurrencyTruncate(v);
            if (mode == WholeFraction)
                v = fraction;
            else if (mode == WholeInt && fraction < 0 && CurrencySubtract(v, 10000))
                RaiseRunError(kErrOverflow);
            slot->setCurrency(v);
            return;
        }
        case VtString:
            if (slot->isVariant()) {
                TextToNumber(s, *slot, VtDouble);
                slot->setDouble(WholeOf(slot->v.f64, mode));
                return;
            }
            [[fallthrough]];
        default:
            RaiseRunError(kErrTypeMismatch);
    }
}

void TruthValue(ValueSession& s, ValueSlot* slot) {
    bool truth;
    switch (slot->type) {
        case VtInteger:
            // An INTEGER keeps its value, so 5 stays 5. Callers must test the result for nonzero,
            // not for -1.
            slot->setTypeWord(VtInteger);
            return;
        case VtNull:
            return;
        case VtEmpty:
            truth = false;
            break;
        case VtLong:
            truth = slot->v.i32 != 0;
            break;
        case VtSingle:
            truth = slot->v.f32 != 0;
            break;
        case VtDouble:
        case VtDate:
            // Tested without rounding, so 0.4 is true.
            truth = slot->v.f64 != 0;
            break;
        case VtCurrency:
            truth = slot->v.cy != 0;
            break;
        case VtString:
            // Text of either kind, Variant or plain, is accepted here and read as a LONG.
            TextToNumber(s, *slot, VtLong);
            truth = slot->v.i32 != 0;
            break;
        default:
            truth = slot->v.bits != 0;  // references: the pointer
    }
    slot->setInteger(truth ? -1 : 0);
}

}  // namespace merok::script
