// The shape every built-in service shares: the common method-table slots, the built-in
// descriptor list, and the pattern of the exported service functions.
#pragma once

#include "zas.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace merok::services {

// The built-in descriptor list, in search order, ending with a null entry.
extern const ServiceDescriptor kBuiltinDescriptors[];
const ServiceDescriptor* FindBuiltinDescriptor(ServiceId id);

// The full method table of an object whose table begins with the common slots.
template <class Table>
const Table* TableOf(ServiceObject* obj) {
    static_assert(std::is_standard_layout_v<Table>);
    return reinterpret_cast<const Table*>(obj->methods);
}

// Slots 0 to 4 of a built-in service whose object type Obj derives from ServiceObject and
// holds `std::uint16_t refs`. Destroy runs the service's own clean-up and frees the object.
template <class Obj, ServiceId Id, void (*Destroy)(Obj*)>
struct CommonSlots {
    static std::uint16_t AddRef(ServiceObject* s) { return ++static_cast<Obj*>(s)->refs; }
    static std::uint16_t Release(ServiceObject* s) {
        auto* o = static_cast<Obj*>(s);
        if (o->refs > 0 && --o->refs > 0) return o->refs;
        Destroy(o);
        return 0;
    }
    static std::uint16_t GetInfo(ServiceObject*, ServiceId id, ServiceDescriptor* out) {
        if (id != Id) return 1;
        if (out) *out = *FindBuiltinDescriptor(Id);
        return 0;
    }
    static std::uint32_t GetVectorCnt(ServiceObject*) { return 0; }
    static void* GetVector(ServiceObject*, std::uint32_t) { return nullptr; }
    static constexpr ServiceMethodTable table{AddRef, Release, GetInfo, GetVectorCnt, GetVector};
};

// The shape of the creators of services that need "SAM " (CLS, PLAT, DLIB, ...): inside a
// try block the object is allocated from the MEM object's "General Heap", given its method
// table, its MEM pointer and a count of 0, and set up by setup(obj); an exception on the way
// frees it again and answers null, as does a task without "SAM ". Obj derives from
// ServiceObject and has `ServiceObject* mem` and `std::uint16_t refs`.
template <class Obj, class Setup>
ServiceObject* CreateServiceObject(ServiceObject* mem, const ServiceMethodTable* table,
                                   Setup&& setup) {
    if (!merok::zas::Sam() || !mem) return nullptr;
    Obj* obj = nullptr;
    merok::zas::TryBlock tb;
    bool ok = tb.Run([&] {
        void* p = merok::zas::AllocServiceObject(sizeof(Obj), mem);
        if (!p) merok::zas::Raise(merok::zas::kOutOfMemory);
        obj = new (p) Obj{};
        obj->methods = table;
        obj->mem = mem;
        obj->refs = 0;
        setup(*obj);
    });
    if (ok) return obj;
    if (obj) {
        obj->~Obj();
        merok::zas::FreeServiceObject(obj);
    }
    return nullptr;
}

// The exported-function pattern: a null object means the calling task's object for the id,
// found without adding a reference; the slot's answer is handed back unchanged. No exception
// ever leaves: any that arrives gives the failure value.
template <class Table, class R, class Call>
R Dispatch(ServiceObject* obj, ServiceId id, R failure, Call&& call) noexcept {
    try {
        if (!obj) obj = ZASSERVICEGETPTR(id);
        if (!obj) return failure;
        return call(*TableOf<Table>(obj), obj);
    } catch (...) {
        return failure;
    }
}

template <class Table, class Call>
void DispatchVoid(ServiceObject* obj, ServiceId id, Call&& call) noexcept {
    Dispatch<Table>(obj, id, 0, [&](const Table& t, ServiceObject* o) {
        call(t, o);
        return 0;
    });
}

}  // namespace merok::services

// Every export also goes out under its name with a leading underscore.
#define ZAS_EXPORT_ALIAS(name) \
    extern "C" __attribute__((alias(#name), visibility("default"))) decltype(name) _##name;
