// The service objects the interpreter's run time calls (PLAT for the clock, program start,
// environment and windows; FILE for source files).
#pragma once

#include "zas.h"

namespace merok::script {

// The calling task's object of the service; the first call of a task that has none starts it
// for the task until the thread's last open session closes or the thread ends, so that no
// call reaches a service through a null object. Null only when the service cannot be started.
ServiceObject* TaskService(ServiceId id);

// Sessions opened and closed on the calling thread: when the last one closes, the services
// started for the thread are stopped again, so the host's own stops free them.
void NoteSessionOpened();
void NoteSessionClosed();
inline ServiceObject* PlatService() {
    return TaskService(merok::zas::kPlat);
}

}  // namespace merok::script
