// The container library's error target for a scope, as the manager's steps use it.
#pragma once

#include "qrlhost/container_trap.h"

namespace merok::manager {

using host::ContainerTrap;

}  // namespace merok::manager
