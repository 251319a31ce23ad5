// LBOUND and UBOUND: the bounds of one dimension of an array passed by reference.
#include "script/core/builtin_routines.h"
#include "script/runtime/builtins/builtin_args.h"
#include "script/runtime/containers/array_ops.h"

namespace merok::script {
namespace {

void Bound(ScriptSession& s, ValueSlot* args, bool upper) {
    const int dimension = Omitted(args[1]) ? 1 : ArgInteger(s, args[1]);
    const std::int32_t bound = ArrayBoundOf(s, args[0], dimension, upper);
    args[0].setInteger(static_cast<std::int16_t>(bound));
}

}  // namespace

void BuiltinLBound(ScriptSession& s, ValueSlot* args) {
    Bound(s, args, false);
}
void BuiltinUBound(ScriptSession& s, ValueSlot* args) {
    Bound(s, args, true);
}

}  // namespace merok::script
