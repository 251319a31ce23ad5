// The service objects the interpreter's run time calls (PLAT for the clock, program start,
// environment and windows; FILE for source files).
#pragma once

#include "script/core/values/value_session.h"
#include "zas.h"

namespace merok::script {

// The calling task's object of the service; a task that has none starts it for the task's
// users (its sessions), so that no call reaches a service through a null object. It stops
// after the task's last session closes or when the thread ends. Null only when the service
// cannot be started.
ServiceObject* TaskService(ServiceId id);

// The session's PLAT service: the one of the task that opened it.
inline ServiceObject* PlatService(const ValueSession& s) {
    return s.platform ? s.platform : TaskService(merok::zas::kPlat);
}

}  // namespace merok::script
