// A service library serving "TEST", as a product module would supply one through the map.
// Built three ways: complete, without its creator entry, and with a creator that fails.
#include "platform/kernel/module_loader.h"
#include "zas.h"

#include <cstring>
#include <new>

namespace {

constexpr ServiceId kTest = merok::zas::MakeServiceId("TEST");

struct TestObject : ServiceObject {
    // The creator leaves this at 0, so the first reference comes from whoever calls AddRef.
    std::uint16_t refs;
};

std::uint16_t AddRef(ServiceObject* s) {
    return ++static_cast<TestObject*>(s)->refs;
}
// A count of 2 drops to 1 and the object stays; a count of 1 drops to 0 and the object is freed. A
// count already at 0 skips the decrement, which would wrap to 65535, and goes straight to the
// free.
std::uint16_t Release(ServiceObject* s) {
    auto* o = static_cast<TestObject*>(s);
    if (o->refs > 0 && --o->refs > 0) return o->refs;
    merok::zas::FreeServiceObject(o);
    return 0;
}
std::uint16_t ServiceGetInfo(ServiceId id, ServiceDescriptor* out);
// The table slot reports success as 0, the exported function as 1, so the answer is turned round
// here.
std::uint16_t GetInfo(ServiceObject*, ServiceId id, ServiceDescriptor* out) {
    return ServiceGetInfo(id, out) ? 0 : 1;
}
std::uint32_t GetVectorCnt(ServiceObject*) {
    return 0;
}
void* GetVector(ServiceObject*, std::uint32_t) {
    return nullptr;
}
const ServiceMethodTable kTable{AddRef, Release, GetInfo, GetVectorCnt, GetVector};

// The build without a creator entry leaves this function unreferenced.
[[maybe_unused]] ServiceObject* ServiceCreateInstance(ServiceId id, ServiceObject* mem) {
#ifdef TESTSVC_NULL_CREATOR
    (void)id, (void)mem;
    return nullptr;
#else
    if (id != kTest) return nullptr;
    // The object is built in place in this memory, so Release hands it to FreeServiceObject
    // instead of using delete.
    void* p = merok::zas::AllocServiceObject(sizeof(TestObject), mem);
    if (!p) return nullptr;
    auto* o = new (p) TestObject{};
    o->methods = &kTable;
    return o;
#endif
}

std::uint16_t ServiceGetInfo(ServiceId id, ServiceDescriptor* out) {
    if (id != kTest) return 0;
    if (out) *out = ServiceDescriptor{"Test Service", 3, 4, kTest, nullptr};
    return 1;
}

const merok::kernel::ModuleExport kExports[] = {
#ifndef TESTSVC_NO_CREATOR
    {3, "_SERVICECREATEINSTANCE", reinterpret_cast<void*>(&ServiceCreateInstance)},
#endif
    {4, "_SERVICEGETINFO", reinterpret_cast<void*>(&ServiceGetInfo)},
};
// The count is taken from the array because it is 2 with the creator entry and 1 without.
const merok::kernel::ModuleDefinition kDef{"TESTSVC", kExports,
                                           sizeof kExports / sizeof kExports[0], nullptr, 0};

}  // namespace

extern "C" __attribute__((visibility("default"))) const merok::kernel::ModuleDefinition*
MerokModuleDefinition() {
    return &kDef;
}
