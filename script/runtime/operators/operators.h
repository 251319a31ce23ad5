// The operators of the language on value slots. A binary operation works in place on two
// consecutive slots (left, then right); the result replaces the left slot. The right slot is
// left for the value stack's cleanup and keeps only what it still owns (a string it handed
// over is emptied).
#pragma once

#include <cstdint>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

enum ArithOp : std::uint8_t { OpAdd = 0, OpSubtract = 1, OpMultiply = 2, OpDivide = 3 };

// Typed arithmetic: the entry op x 9 + type of the operator table. Operands are read by
// their real type (an INTEGER entry also takes a LONG that fits 16 bits).
void TypedArithmetic(ValueSession& s, ValueSlot* pair, ArithOp op, std::uint8_t type);
void DivideAsDouble(ValueSession& s, ValueSlot* pair);
void Concatenate(ValueSession& s, ValueSlot* pair);

// Variant arithmetic: common type, text and EMPTY/NULL rules, widening on overflow
// (INTEGER to LONG, LONG and SINGLE to DOUBLE). The result is marked Variant.
void VariantArithmetic(ValueSession& s, ValueSlot* pair, ArithOp op);
void VariantAdd(ValueSession& s, ValueSlot* pair);
void VariantSubtract(ValueSession& s, ValueSlot* pair);
void VariantMultiply(ValueSession& s, ValueSlot* pair);
void VariantDivide(ValueSession& s, ValueSlot* pair);

void IntegerDivide(ValueSession& s, ValueSlot* pair);
void Modulus(ValueSession& s, ValueSlot* pair);
void Power(ValueSession& s, ValueSlot* pair);

// The & instruction: NULL is the empty text unless both are NULL; the result is marked Variant.
void ConcatenateValues(ValueSession& s, ValueSlot* pair);
// The Like instruction under the running module's text compare mode: INTEGER -1 or 0 (Variant).
void LikeValues(ValueSession& s, ValueSlot* pair);

// Comparison mask bits.
inline constexpr int kCmpLess = 1, kCmpEqual = 2, kCmpGreater = 4, kCmpUnequal = 8;
int CompareValues(ValueSession& s, ValueSlot* pair);
void UnifyForCompare(ValueSession& s, ValueSlot* pair);
// The comparison entries: INTEGER -1 or 0 in the left slot, NULL stays NULL.
void CompareLess(ValueSession& s, ValueSlot* pair);
void CompareLessEqual(ValueSession& s, ValueSlot* pair);
void CompareEqual(ValueSession& s, ValueSlot* pair);
void CompareGreaterEqual(ValueSession& s, ValueSlot* pair);
void CompareGreater(ValueSession& s, ValueSlot* pair);
void CompareUnequal(ValueSession& s, ValueSlot* pair);

// Logical operators on LONG operands with the NULL rules; operands are read by their real
// type, so an INTEGER operand and a LONG one give the same result.
void LogicalOperand(ValueSession& s, ValueSlot* slot);
void LogicalImp(ValueSession& s, ValueSlot* pair);
void LogicalEqv(ValueSession& s, ValueSlot* pair);
void LogicalXor(ValueSession& s, ValueSlot* pair);
void LogicalOr(ValueSession& s, ValueSlot* pair);
void LogicalAnd(ValueSession& s, ValueSlot* pair);

// Unary operations.
void Negate(ValueSession& s, ValueSlot* slot);
void NotValue(ValueSession& s, ValueSlot* slot);
enum WholePartMode { WholeInt = 0, WholeFix = 1, WholeFraction = 2 };
void WholePart(ValueSession& s, ValueSlot* slot, int mode);
void TruthValue(ValueSession& s, ValueSlot* slot);

// The run-time routines by entry number (0 to 58), each taking the session and a slot.
using OperatorRoutine = void (*)(ValueSession&, ValueSlot*);
inline constexpr int kOperatorCount = 59;
extern const OperatorRoutine OperatorTable[kOperatorCount];
inline constexpr int kConvertEntry = 36;  // + target type
inline constexpr int kCompareEntry = 45;  // <, <=, =, >=, >, <>

}  // namespace merok::script
