// The mathematical built-ins: trigonometry, EXP, LOG, SQR, SGN, ROUND.
#include <cmath>

#include "script/core/builtin_routines.h"
#include "script/core/values/text_helpers.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

namespace {

// About the natural logarithm of the largest finite double; beyond it exp has no finite result.
inline constexpr double kMaxExpArgument = 709.782712893384;
// Just below 2 to the power 31; TAN accepts arguments up to this size in either direction.
inline constexpr double kMaxTanArgument = 2147483647.999999;

// The common exit for results of type double: infinity and NaN both become an overflow error, so
// neither is stored in a slot.
void Result(ValueSlot* args, double r) {
    if (!std::isfinite(r)) RaiseRunError(kErrOverflow);
    args[0].setDouble(r);
}

}  // namespace

void BuiltinAcos(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    // A NaN passes this range test, as both comparisons are false; acos then returns NaN and
    // Result raises overflow.
    if (x < -1 || x > 1) RaiseRunError(kErrIllegalCall);
    Result(args, std::acos(x));
}

void BuiltinAsin(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    if (x < -1 || x > 1) RaiseRunError(kErrIllegalCall);
    Result(args, std::asin(x));
}

void BuiltinAtn(ScriptSession& s, ValueSlot* args) {
    Result(args, std::atan(ArgDouble(s, args[0])));
}

void BuiltinAtn2(ScriptSession& s, ValueSlot* args) {
    // The script gives x first and y second, while atan2 wants y first. For x = 0 and y = 1 the
    // result is half of pi, about 1.5708.
    const double x = ArgDouble(s, args[0]), y = ArgDouble(s, args[1]);
    if (x == 0 && y == 0) RaiseRunError(kErrIllegalCall);
    Result(args, std::atan2(y, x));
}

void BuiltinCos(ScriptSession& s, ValueSlot* args) {
    Result(args, std::cos(ArgDouble(s, args[0])));
}
void BuiltinSin(ScriptSession& s, ValueSlot* args) {
    Result(args, std::sin(ArgDouble(s, args[0])));
}

void BuiltinTan(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    if (x < -kMaxTanArgument || x > kMaxTanArgument) RaiseRunError(kErrIllegalCall);
    Result(args, std::tan(x));
}

void BuiltinExp(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    // Only the upper side needs a limit: a large negative argument such as -1000 simply gives 0.
    if (x > kMaxExpArgument) RaiseRunError(kErrOverflow);
    Result(args, std::exp(x));
}

void BuiltinLog(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    // Written as a negation so that NaN is refused along with zero and negative numbers.
    if (!(x > 0)) RaiseRunError(kErrIllegalCall);
    Result(args, std::log(x));
}

void BuiltinSqr(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    if (x < 0) RaiseRunError(kErrIllegalCall);
    Result(args, std::sqrt(x));
}

void BuiltinSgn(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    // The sign is stored as an Integer, so this result does not pass through Result.
    args[0].setInteger(static_cast<std::int16_t>(x > 0 ? 1 : x < 0 ? -1 : 0));
}

void BuiltinRound(ScriptSession& s, ValueSlot* args) {
    const double x = ArgDouble(s, args[0]);
    const std::int16_t places = ArgInteger(s, args[1]);
    // Result also checks the rounded value, so a rounding that leaves the finite range raises
    // overflow.
    Result(args, RoundToPlaces(x, places, false));
}

}  // namespace merok::script
