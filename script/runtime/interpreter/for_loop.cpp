/*
 * Starts FOR loops and steps those whose variable is neither INTEGER nor LONG. ForStart fills a
 * ForLoopState from the four cells, stores the start value and picks the test routine; NEXT then
 * calls that routine with addStep 1. The routine reads the loop variable back from its storage, so
 * a change made in the loop body counts.
 */
#include "script/runtime/interpreter/for_loop.h"

#include <cstring>

#include "script/core/values/conversions.h"
#include "script/core/values/run_error.h"
#include "script/runtime/interpreter/assignment.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {

namespace {

// The current value of the loop variable as a slot of its declared type.
ValueSlot Current(const ForLoopState& st) {
    if (st.declaredType == VtEmpty) return LoadSlot(st.target.v.ptr);
    ValueSlot v = MakeEmptySlot();
    std::memcpy(&v.v, st.target.v.ptr, st.declaredType == VtSingle ? 4 : 8);
    v.setTypeWord(st.declaredType);
    return v;
}

int Finished(const ValueSlot& result) {
    // A comparison that comes out Null counts as finished, so the loop ends instead of running on.
    return result.type == VtNull || result.v.i16 != 0;
}

int TypedTest(int addStep, ValueSession& s, ForLoopState& st) {
    if (addStep) {
        ValueSlot pair[2] = {Current(st), st.step};
        OperatorTable[OpAdd * 9 + st.declaredType](s, pair);
        ValueSlot record[2] = {st.target, pair[0]};
        StoreValue(s, record);
    }
    ValueSlot pair[2] = {Current(st), st.limit};
    // Counting down, the loop ends when the variable is below the limit; otherwise, a zero step
    // included, when it is above.
    OperatorTable[kCompareEntry + (st.negativeStep ? 0 : 4)](s, pair);
    return Finished(pair[0]);
}

int VariantTest(int addStep, ValueSession& s, ForLoopState& st) {
    if (addStep) {
        ValueSlot pair[2] = {Current(st), st.step};
        pair[0].markVariant();
        pair[1].markVariant();
        VariantAdd(s, pair);
        ValueSlot record[2] = {st.target, pair[0]};
        StoreValue(s, record);
    }
    ValueSlot pair[2] = {Current(st), st.limit};
    pair[0].markVariant();
    pair[1].markVariant();
    UnifyForCompare(s, pair);
    OperatorTable[kCompareEntry + (st.negativeStep ? 0 : 4)](s, pair);
    return Finished(pair[0]);
}

}  // namespace

int ForStart(ValueSession& s, ValueSlot* cells, ForLoopState& st) {
    for (int i = 1; i <= 3; ++i)
        if (!IsNumericType(cells[i].type)) ToDouble(s, &cells[i]);
    st.target = cells[0];
    st.declaredType = cells[0].type;
    st.limit = cells[2];
    st.step = cells[3];
    // The sign comes from a Double copy taken before the step is converted to the variable's type,
    // so st.step keeps its own type for a Variant loop.
    ValueSlot sign = st.step;
    ToDouble(s, &sign);
    st.negativeStep = sign.v.f64 < 0;
    ValueSlot record[2] = {cells[0], cells[1]};
    StoreValue(s, record);
    switch (st.declaredType) {
        case VtEmpty:
            st.test = VariantTest;
            break;
        case VtInteger:
        case VtLong:
            // The limit and the step are read as values of the loop variable's type.
            ConvertValue(st.limit, st.declaredType);
            ConvertValue(st.step, st.declaredType);
            st.test = st.declaredType == VtInteger ? IntegerForTest<std::int16_t>
                                                   : IntegerForTest<std::int32_t>;
            break;
        case VtSingle:
        case VtDouble:
        case VtCurrency:
        case VtDate:
            ConvertValue(st.limit, st.declaredType);
            ConvertValue(st.step, st.declaredType);
            st.test = TypedTest;
            break;
        default:
            RaiseRunError(kErrTypeMismatch);
    }
    // With 5 as the start, 1 as the limit and a step of 1 this first test finds 5 > 1, and the
    // loop body is skipped.
    return st.test(0, s, st);
}

}  // namespace merok::script
