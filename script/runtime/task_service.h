// The service objects the interpreter's run time calls (PLAT for the clock, program start,
// environment and windows; FILE for source files).
#pragma once

#include "zas.h"

namespace merok::script {

// The calling task's object of the service; the first call of a task that has none starts it
// for the task until the calling thread ends, so that no call reaches a
// service through a null object. Null only when the service cannot be started.
ServiceObject* TaskService(ServiceId id);
inline ServiceObject* PlatService() { return TaskService(zas::kPlat); }

}  // namespace merok::script
