// Service registry internals shared with the service map.
#pragma once

#include "zas.h"
#include "zas_task_users.h"

#include <cstdint>

namespace merok::services {

// Runs the service map lookup for the id and loads the library it names: its module handle
// (>= 32), or 0 when the map names none or the library cannot be loaded safely.
std::uint16_t LoadServiceLibrary(ServiceId id);

// ZASSERVICEINIT, telling why a start failed.
ServiceObject* InitService(ServiceId id, merok::zas::StartResult& result);

}  // namespace merok::services
