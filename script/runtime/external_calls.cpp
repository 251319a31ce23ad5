// DECLARE ... LIB procedures and library methods, called through libffi.
#include "runtime/host_calls.h"

#include "runtime/interpreter.h"

namespace merok::script {

void CallExternalProcedure(ScriptThread& t, ScriptModule&, std::uint16_t, ValueSlot*, ValueSlot*, std::uint16_t,
                           const std::uint32_t*) {
    t.session->inserts[0] = std::int32_t{31};
    RaiseRunError(157);
}

}  // namespace merok::script
