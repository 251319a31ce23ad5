// The services tasks start for their users, counted per task.
#include "zas_task_users.h"

#include "platform/kernel/task.h"
#include "services/registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace merok::services {
namespace {

using merok::kernel::HTASK;

// One record per task: how many users it has, and which services were started on their behalf and
// must be stopped again.
struct TaskUsers {
    HTASK task = 0;
    std::uint32_t users = 0;
    std::vector<ServiceId> started;  // in the order of their starts
};

// Guarded by its lock, which is never held while the registry runs: creators may start
// services of their own.
struct UserTable {
    std::mutex lock;
    std::vector<TaskUsers> tasks;

    // The pointer leads into the vector, so it holds only under the lock and until a record is
    // added or erased.
    TaskUsers* Find(HTASK task) {
        for (TaskUsers& t : tasks)
            if (t.task == task) return &t;
        return nullptr;
    }
    TaskUsers& Of(HTASK task) {
        if (TaskUsers* t = Find(task)) return *t;
        return tasks.emplace_back(TaskUsers{task, 0, {}});
    }
    // Takes the task's record out of the table.
    std::vector<ServiceId> Forget(HTASK task) {
        auto it = std::find_if(tasks.begin(), tasks.end(),
                               [&](const TaskUsers& t) { return t.task == task; });
        if (it == tasks.end()) return {};
        // Moved out first, because erase destroys the record.
        std::vector<ServiceId> started = std::move(it->started);
        tasks.erase(it);
        return started;
    }
};

UserTable& user_table() {
    static UserTable table;
    return table;
}

void StopAs(HTASK task, const std::vector<ServiceId>& started) {
    // The calling thread may have another task current, and ZASSERVICETERM acts for the current
    // one.
    merok::kernel::TaskContext as(task);
    for (auto it = started.rbegin(); it != started.rend(); ++it) ZASSERVICETERM(*it);
}

// The tasks whose services this thread started: what is left of them stops with the thread.
struct ThreadTasks {
    std::vector<HTASK> tasks;
    void Note(HTASK task) {
        if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) tasks.push_back(task);
    }
    // If EndTaskUser has already taken a task's record, Forget answers an empty list and nothing
    // is stopped twice.
    ~ThreadTasks() {
        for (HTASK task : tasks) {
            std::vector<ServiceId> started;
            {
                UserTable& table = user_table();
                std::lock_guard g(table.lock);
                started = table.Forget(task);
            }
            StopAs(task, started);
        }
    }
};
thread_local ThreadTasks t_tasks;

}  // namespace
}  // namespace merok::services

namespace merok::zas {

using namespace merok::services;

StartResult StartForUsers(ServiceId id, ServiceObject** out) {
    if (out) *out = nullptr;
    // A service that already runs is handed out but not noted, so it is not stopped on this call's
    // account.
    if (ServiceObject* object = ZASSERVICEGETPTR(id)) {
        if (out) *out = object;
        return StartResult::kStarted;
    }
    // Asked before the start, since afterwards MEM's presence would no longer show who brought it
    // up. Starting FILE in a task without MEM notes MEM, then FILE; the reverse walk in StopAs
    // then stops FILE before the MEM it rests on.
    const bool mem_running = ZASSERVICEGETPTR(kMem) != nullptr;
    StartResult result;
    ServiceObject* object = InitService(id, result);
    if (!object) return result;
    const HTASK task = merok::kernel::GetCurrentTask();
    {
        UserTable& table = user_table();
        std::lock_guard g(table.lock);
        TaskUsers& users = table.Of(task);
        if (!mem_running && id != kMem) users.started.push_back(kMem);
        users.started.push_back(id);
    }
    t_tasks.Note(task);
    if (out) *out = object;
    return StartResult::kStarted;
}

std::uint32_t BeginTaskUser() {
    const HTASK task = merok::kernel::GetCurrentTask();
    {
        UserTable& table = user_table();
        std::lock_guard g(table.lock);
        ++table.Of(task).users;
    }
    t_tasks.Note(task);
    return task;
}

// Takes the number BeginTaskUser returned. The last user's leaving stops the noted services.
void EndTaskUser(std::uint32_t task) {
    std::vector<ServiceId> started;
    {
        UserTable& table = user_table();
        std::lock_guard g(table.lock);
        TaskUsers* users = table.Find(task);
        // The test for 0 comes before the decrement, so the unsigned count cannot wrap. With two
        // users the count drops to 1 and the call returns; with one it drops to 0 and goes on.
        if (!users || !users->users || --users->users) return;
        started = table.Forget(task);
    }
    StopAs(task, started);
}

}  // namespace merok::zas
