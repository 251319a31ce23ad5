/*
 * Looks up a service object and starts the service when none exists.
 */
#include "runtime/task_service.h"

namespace merok::script {

ServiceObject* TaskService(ServiceId id) {
    if (ServiceObject* object = ZASSERVICEGETPTR(id)) return object;
    return ZASSERVICEINIT(id);
}

}  // namespace merok::script
