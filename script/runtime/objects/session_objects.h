// The object run time of a session: made when the session opens and handed to the value
// layer's object hooks (Nothing tests, reference counts, host property writes).
#pragma once

#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

void AttachObjectRunTime(ScriptSession& s);

}  // namespace merok::script
