// The modules built into the process that scripts may DECLARE: entries of our platform
// stand-ins for the system's own libraries, each with its ordinal, name and machine signature.
#pragma once

namespace merok::script {

// Makes them known to the module loader (once).
void RegisterNativeModules();

}  // namespace merok::script
