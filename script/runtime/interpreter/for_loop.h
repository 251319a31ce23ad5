// FOR loops: the start of a loop and its per-type test routines.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/core/values/run_error.h"
#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

struct ForLoopState;
// addStep 1 adds the step before the test; answers nonzero when the loop is finished.
using ForTestProc = int (*)(int addStep, ValueSession& s, ForLoopState& state);

struct ForLoopState {
    ValueSlot target;  // the loop variable's assignment target (storage and declared type)
    ForTestProc test = nullptr;
    std::uint8_t declaredType = 0;  // 0 for a Variant
    ValueSlot limit;
    ValueSlot step;
    bool negativeStep = false;
};

// The test of a loop over an INTEGER (T: 16 bits) or a LONG (32 bits) variable; inline, so
// that the loop's NEXT runs it without a call.
template <class T>
int IntegerForTest(int addStep, ValueSession&, ForLoopState& st) {
    T value;
    std::memcpy(&value, st.target.v.ptr, sizeof value);
    const T step = sizeof(T) == 2 ? static_cast<T>(st.step.v.i16) : static_cast<T>(st.step.v.i32);
    const T limit =
        sizeof(T) == 2 ? static_cast<T>(st.limit.v.i16) : static_cast<T>(st.limit.v.i32);
    if (addStep) {
        T next;
        if (__builtin_add_overflow(value, step, &next)) RaiseRunError(kErrOverflow);
        value = next;
        std::memcpy(st.target.v.ptr, &value, sizeof value);
    }
    return st.negativeStep ? value < limit : value > limit;
}

// cells: the loop variable's target, the start value, the limit and the step (four cells).
// Assigns the start, chooses the test and runs it once without stepping; answers its result.
int ForStart(ValueSession& s, ValueSlot* cells, ForLoopState& state);

}  // namespace merok::script
