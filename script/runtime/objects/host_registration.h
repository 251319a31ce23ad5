// Host registration: the symbols that ZSICONSTREGISTER, ZSIVARREGISTER, ZSIPROCREGISTER and
// ZSICLASSREGISTER put into the session's registry modules, the session's default class and
// what the run time needs to know of a registered host class.
#pragma once

#include <cstdint>

#include "script/core/host_class_layout.h"
#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

// Registration kinds 0 to 4 into a symbol's flags: 0 a host procedure, 1 to 4 library call
// kinds 0 to 3. False for any other kind.
bool SetCallKind(std::uint16_t kind, ScriptModule& m, std::uint16_t symbol);

// The class registered under an id, as the object run time needs it (bound control procedure
// included); null for an unknown id.
const HostClassInfo* HostClassById(ScriptSession& s, std::uint16_t class_id);
// The same for a class symbol of a module (followed to its registration by class id).
const HostClassInfo* HostClassOf(ScriptSession& s, ScriptModule& m, std::uint16_t class_symbol);

// The default class as a symbol of the asking module: 0 when none, the class symbol when it
// lives in that module, else the symbol made known there.
std::uint16_t GetDefaultClassSymbol(ScriptSession& s, ScriptModule& asking);

// A module goes away: the default class and the class ids it held are forgotten.
void ForgetRegistrationsOf(ScriptSession& s, ScriptModule& m);

}  // namespace merok::script
