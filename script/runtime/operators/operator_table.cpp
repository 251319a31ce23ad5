#include "script/core/values/conversions.h"
#include "script/core/values/date_serial.h"
#include "script/runtime/operators/operators.h"
#include "script/runtime/operators/typed_arith.h"

namespace merok::script {

namespace {

// Operands already of the entry's type are computed here; the rest (conversions, EMPTY,
// NULL, text, division) go through TypedArithmetic.
template <ArithOp op, std::uint8_t type>
void Arith(ValueSession& s, ValueSlot* pair) {
    if constexpr (op != OpDivide && (type == VtInteger || type == VtLong || type == VtDouble)) {
        if (pair[0].type == type && pair[1].type == type) {
            ValueSlot out = MakeEmptySlot();
            if (!TryArith(op, type, pair[0], pair[1], out)) RaiseRunError(kErrOverflow);
            pair[0] = out;
            return;
        }
    }
    TypedArithmetic(s, pair, op, type);
}

#define MEROK_ARITH_ROW(op)                                                             \
    Arith<op, 0>, Arith<op, 1>, Arith<op, 2>, Arith<op, 3>, Arith<op, 4>, Arith<op, 5>, \
        Arith<op, 6>, Arith<op, 7>, Arith<op, 8>

}  // namespace

// Entries 0-35 arithmetic (operation x 9 + type), 36-44 conversions to type 36 + t, 45-50 the
// comparisons, 51 integer division, 52 modulus, 53 power, 54-58 Imp, Eqv, Xor, Or, And.
const OperatorRoutine OperatorTable[kOperatorCount] = {
    MEROK_ARITH_ROW(OpAdd),
    MEROK_ARITH_ROW(OpSubtract),
    MEROK_ARITH_ROW(OpMultiply),
    MEROK_ARITH_ROW(OpDivide),
    RefuseConversion,
    RefuseConversion,
    ToInteger,
    ToLong,
    ToSingle,
    ToDouble,
    ToCurrency,
    ToDate,
    ToText,
    CompareLess,
    CompareLessEqual,
    CompareEqual,
    CompareGreaterEqual,
    CompareGreater,
    CompareUnequal,
    IntegerDivide,
    Modulus,
    Power,
    LogicalImp,
    LogicalEqv,
    LogicalXor,
    LogicalOr,
    LogicalAnd,
};

#undef MEROK_ARITH_ROW

}  // namespace merok::script
