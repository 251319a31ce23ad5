// Task identity. A task is the calling thread, unless the thread has entered an explicit task
// context (tests that play several tasks in one thread do this).
#pragma once

#include <cstdint>

namespace merok::kernel {

// Nonzero. Threads get values from 0x10000 up, so small explicit values never collide.
using HTASK = std::uint32_t;

HTASK GetCurrentTask();

// While alive, GetCurrentTask() in this thread answers the given task; contexts nest.
class TaskContext {
public:
    explicit TaskContext(HTASK task);
    ~TaskContext();
    TaskContext(const TaskContext&) = delete;
    TaskContext& operator=(const TaskContext&) = delete;

private:
    HTASK previous_;
};

}  // namespace merok::kernel
