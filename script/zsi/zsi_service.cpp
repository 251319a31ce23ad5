// The "ZSI " service: its descriptor, creator and method table, the two service entry points
// the registry calls through the service map, and the library's export table for the module
// loader (every export by name, the two entry points also by their ordinals 3 and 4).
#include "zsi_service.h"

#include <cstring>
#include <new>

#include "platform/kernel/module_loader.h"
#include "zsi_call.h"

namespace {

constexpr ServiceId kZsiId = merok::zas::MakeServiceId("ZSI ");

ServiceObject* CreateZsiObject(ServiceObject* mem);

const ServiceDescriptor kDescriptor{"MerokScript Service", 0, 0, kZsiId, CreateZsiObject};

std::uint16_t AddRef(ServiceObject* self) {
    return ++static_cast<ZsiServiceObject*>(self)->refs;
}

// The last release frees the object through the "MEM " object it was made with; sessions
// opened through it stay open until ZSICLOSE.
std::uint16_t Release(ServiceObject* self) {
    auto* o = static_cast<ZsiServiceObject*>(self);
    if (o->refs > 0 && --o->refs > 0) return o->refs;
    merok::zas::FreeServiceObject(o);
    return 0;
}

std::uint16_t GetInfo(ServiceObject*, ServiceId id, ServiceDescriptor* out) {
    if (id != kZsiId) return 1;
    if (out) *out = kDescriptor;
    return 0;
}

std::uint32_t GetVectorCnt(ServiceObject*) {
    return 0;
}
void* GetVector(ServiceObject*, std::uint32_t) {
    return nullptr;
}

const ZsiServiceTable kTable{{AddRef, Release, GetInfo, GetVectorCnt, GetVector},
#define ZSI_SLOT_CALL(name) zsi_service::Slot<&name>::Call,
                             ZSI_SERVICE_SLOTS(ZSI_SLOT_CALL)
#undef ZSI_SLOT_CALL
};

ServiceObject* CreateZsiObject(ServiceObject* mem) {
    void* p = mem ? merok::zas::AllocServiceObject(sizeof(ZsiServiceObject), mem) : nullptr;
    if (!p) return nullptr;
    auto* o = new (p) ZsiServiceObject{};
    o->methods = &kTable.common;
    o->mem = mem;
    o->refs = 0;
    return o;
}

template <class F>
void* Address(F* f) {
    return reinterpret_cast<void*>(f);
}

const merok::kernel::ModuleExport kExports[] = {
    {3, "_SERVICECREATEINSTANCE", Address(_SERVICECREATEINSTANCE)},
    {4, "_SERVICEGETINFO", Address(_SERVICEGETINFO)},
    {0, "ZSICALLBYNAME", Address(ZSICALLBYNAME)},
#define ZSI_EXPORT(name) {0, #name, Address(name)},
    ZSI_SERVICE_SLOTS(ZSI_EXPORT)
#undef ZSI_EXPORT
};

const merok::kernel::ModuleDefinition kDefinition{"MRKSIW21", kExports,
                                                  sizeof kExports / sizeof kExports[0], nullptr, 0};

}  // namespace

extern "C" ServiceObject* _SERVICECREATEINSTANCE(ServiceId id, ServiceObject* mem) {
    if (id != kZsiId) return nullptr;
    try {
        return kDescriptor.creator(mem);
    } catch (...) {
        return nullptr;
    }
}

extern "C" std::uint16_t _SERVICEGETINFO(ServiceId id, ServiceDescriptor* out) {
    if (id != kZsiId) return 0;
    if (out) *out = kDescriptor;
    return 1;
}

// The module loader takes the export table from here.
extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDefinition;
}
