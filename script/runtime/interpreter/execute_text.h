// The Execute statement: the text on the top of the stack is compiled into a temporary module
// ("$EXECUTE$", nested ones "$EXECUTE1$", ...), run and unloaded. Meanwhile the session's
// client procedure is intercepted: error texts are captured, module events stay inside, and
// every other event reaches the host, whose answer is passed on. A compile or run error
// becomes run-time error 156 with the captured text.
#pragma once

#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

void ExecuteText(ScriptThread& t);

}  // namespace merok::script
