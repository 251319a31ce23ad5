// Creators of the built-in services: each takes the creating task's "MEM " object and
// answers a new object with no reference yet, or null.
#pragma once

#include "zas.h"

namespace merok::services {

ServiceObject* CreateMemService(ServiceObject* mem);
ServiceObject* CreateSamService(ServiceObject* mem);
ServiceObject* CreateFileService(ServiceObject* mem);
ServiceObject* CreateDlibService(ServiceObject* mem);
ServiceObject* CreateClsService(ServiceObject* mem);
ServiceObject* CreatePlatService(ServiceObject* mem);

}  // namespace merok::services
