#include "script/runtime/interpreter/task_service.h"

#include <vector>

namespace merok::script {

namespace {

// The services a thread started for itself, stopped again when the thread ends (the MEM
// service that a first start brings along included).
struct StartedServices {
    std::vector<ServiceId> ids;
    unsigned sessions = 0;  // sessions open on this thread
    void stop() {
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) ZASSERVICETERM(*it);
        ids.clear();
    }
    ~StartedServices() { stop(); }
};
thread_local StartedServices t_started;

}  // namespace

ServiceObject* TaskService(ServiceId id) {
    if (ServiceObject* object = ZASSERVICEGETPTR(id)) return object;
    const bool memRunning = ZASSERVICEGETPTR(merok::zas::kMem) != nullptr;
    ServiceObject* object = ZASSERVICEINIT(id);
    if (object != nullptr) {
        if (!memRunning && id != merok::zas::kMem) t_started.ids.push_back(merok::zas::kMem);
        t_started.ids.push_back(id);
    }
    return object;
}

void NoteSessionOpened() {
    ++t_started.sessions;
}

void NoteSessionClosed() {
    if (t_started.sessions && --t_started.sessions == 0) t_started.stop();
}

}  // namespace merok::script
