// The built-in service descriptors. The creators of FILE, DLIB, CLS and PLAT live in their
// services' own files; while one is not linked in, its descriptor has no creator.
#include "services/creators.h"
#include "services/service_object.h"

namespace merok::services {

__attribute__((weak)) ServiceObject* CreateFileService(ServiceObject* mem);
__attribute__((weak)) ServiceObject* CreateDlibService(ServiceObject* mem);
__attribute__((weak)) ServiceObject* CreateClsService(ServiceObject* mem);
__attribute__((weak)) ServiceObject* CreatePlatService(ServiceObject* mem);

const ServiceDescriptor kBuiltinDescriptors[] = {
    {"Memory Manager", 1, 0, merok::zas::MakeServiceId("MEM "), CreateMemService},
    {"System Asset Manager", 14, 1, merok::zas::MakeServiceId("SAM "), CreateSamService},
    {"Library Manager", 14, 1, merok::zas::MakeServiceId("DLIB"), CreateDlibService},
    {"File Manager", 1, 0, merok::zas::MakeServiceId("FILE"), CreateFileService},
    {"Platform", 14, 0, merok::zas::MakeServiceId("PLAT"), CreatePlatService},
    {"CLS", 14, 0, merok::zas::MakeServiceId("CLS "), CreateClsService},
    {nullptr, 0, 0, 0, nullptr},
};

const ServiceDescriptor* FindBuiltinDescriptor(ServiceId id) {
    for (const ServiceDescriptor* d = kBuiltinDescriptors; d->name; ++d)
        if (d->id == id) return d;
    return nullptr;
}

}  // namespace merok::services
