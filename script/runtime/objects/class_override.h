// Late-bound calls of script-class members: the member that an object of a given class runs
// for a member record of one of its base classes.
#pragma once

#include <cstdint>

#include "script/core/script_module.h"

namespace merok::script {

// m, member: in, the member named by the call; out, the member to run. object_module and
// object_class: the object's class. Answers true with the override (or the member itself when
// the class does not override it); false, with m null and member 0, when the class chain
// reaches neither.
bool FindClassOverride(ScriptModule*& m, std::uint16_t& member, ScriptModule& object_module,
                       std::uint16_t object_class);

}  // namespace merok::script
