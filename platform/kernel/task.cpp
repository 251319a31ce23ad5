/*
 * Answers the innermost context's task if that is nonzero, else a number the thread draws on its
 * first call and keeps.
 */
#include "platform/kernel/task.h"

#include <atomic>

namespace merok::kernel {
namespace {

std::atomic<HTASK> next_thread_task{0x10000};
thread_local HTASK thread_task = 0;
thread_local HTASK context_task = 0;

}  // namespace

HTASK GetCurrentTask() {
    if (context_task) return context_task;
    if (!thread_task) thread_task = next_thread_task.fetch_add(1);
    return thread_task;
}

TaskContext::TaskContext(HTASK task) : previous_(context_task) {
    context_task = task;
}
// Contexts must end in reverse order of creation, as scoped objects do.
TaskContext::~TaskContext() {
    context_task = previous_;
}

}  // namespace merok::kernel
