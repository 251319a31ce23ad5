/*
 * Starts a service for the task's users and hands back the object this yields.
 */
#include "script/runtime/interpreter/task_service.h"

#include "zas_task_users.h"

namespace merok::script {

ServiceObject* TaskService(ServiceId id) {
    ServiceObject* object = nullptr;
    merok::zas::StartForUsers(id, &object);
    return object;
}

}  // namespace merok::script
