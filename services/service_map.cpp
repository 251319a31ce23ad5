// The service map: an INI file in the product's tools directory that names the library
// supplying each service that is not built in.
#include "services/registry.h"

#include "kernel/module_loader.h"

namespace merok::services {

std::uint16_t LoadServiceLibrary(ServiceId) { return 0; }

}  // namespace merok::services
