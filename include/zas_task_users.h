// Services a task starts on behalf of its users (the interpreter's sessions): a task keeps
// them while it has users, and they stop when its last user ends, whichever thread ends it,
// or when the thread that started them ends.
#pragma once

#include "zas.h"

#include <cstdint>

namespace merok::zas {

// How a start ended. The registry keeps tables for ten tasks at a time: an eleventh task's
// start is told apart from a service that cannot be created.
enum class StartResult : std::uint16_t { kStarted, kNoTaskTable, kNotCreated };

// The calling task's object for the id in *out (null on failure; out may be null). A task
// that has none starts it, together with the "MEM " service a first start brings along; both
// are then kept for the task's users. A service the task had already started stays its own.
ZAS_API StartResult StartForUsers(ServiceId id, ServiceObject** out = nullptr);

// One more user of the calling task's services; answers the task, by which the user ends.
ZAS_API std::uint32_t BeginTaskUser();

// One user of the task's services ends. After its last user the services started for the
// task's users are stopped, the latest first, as that task's own stops.
ZAS_API void EndTaskUser(std::uint32_t task);

}  // namespace merok::zas
