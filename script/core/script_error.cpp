/*
 * Throws the packed code that RaiseRunError and RaiseCompileError pass in.
 */
#include "script/core/script_error.h"

namespace merok::script {

void RaiseException(std::uint32_t code) {
    throw ScriptException(code);
}

}  // namespace merok::script
