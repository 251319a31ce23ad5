// FOR loops: the start of a loop and its per-type test routines.
#pragma once

#include <cstdint>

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

// cells: the loop variable's target, the start value, the limit and the step (four cells).
// Assigns the start, chooses the test and runs it once without stepping; answers its result.
int ForStart(ValueSession& s, ValueSlot* cells, ForLoopState& state);

}  // namespace merok::script
