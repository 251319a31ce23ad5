// The "PLAT" service object the built-ins call (clock, program start, environment, windows).
#pragma once

#include "zas.h"

namespace merok::script {

// The calling task's PLAT object; the first call of a task that has none starts it for the
// task (it then lives as long as the task's services), so that the built-ins never reach the
// service through a null object. Null only when the service cannot be started.
ServiceObject* PlatService();

}  // namespace merok::script
