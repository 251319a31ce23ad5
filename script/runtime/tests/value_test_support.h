// Helpers of the value tests: slot builders and the run-time error of a call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/core/values/run_error.h"
#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"
#include "script/core/values/value_strings.h"

namespace merok::script::testing {

// The run-time error that f raised, or 0 when it returned.
template <class F>
int ErrorOf(F&& f) {
    try {
        f();
        return 0;
    } catch (const ScriptException& e) {
        return RunErrorNumberOf(e);
    }
}

inline ValueSlot Int(std::int16_t x) {
    ValueSlot s = MakeEmptySlot();
    s.setInteger(x);
    return s;
}
inline ValueSlot Lng(std::int32_t x) {
    ValueSlot s = MakeEmptySlot();
    s.setLong(x);
    return s;
}
inline ValueSlot Sng(float x) {
    ValueSlot s = MakeEmptySlot();
    s.setSingle(x);
    return s;
}
inline ValueSlot Dbl(double x) {
    ValueSlot s = MakeEmptySlot();
    s.setDouble(x);
    return s;
}
inline ValueSlot Cur(std::int64_t units) {
    ValueSlot s = MakeEmptySlot();
    s.setCurrency(units);
    return s;
}
inline ValueSlot Dat(double x) {
    ValueSlot s = MakeEmptySlot();
    s.setDate(x);
    return s;
}
inline ValueSlot Emp() {
    return MakeEmptySlot();
}
inline ValueSlot Nul() {
    ValueSlot s = MakeEmptySlot();
    s.setNull();
    return s;
}
inline ValueSlot Str(ValueSession& ses, std::string_view t) {
    ValueSlot s = MakeEmptySlot();
    SetSlotText(ses, s, t);
    return s;
}
inline ValueSlot Var(ValueSlot s) {
    s.markVariant();
    return s;
}

// A session with the default international settings.
struct DefaultSession : ValueSession {
    DefaultSession();
};

// "type:value" text of a slot, for readable comparisons.
std::string Show(ValueSession& s, const ValueSlot& slot);

}  // namespace merok::script::testing
