// The creators of CLS, PLAT and DLIB share one shape: inside a try block, allocate the object
// from the task's "General Heap", set its method table, MEM object and count, then do the
// service's own set-up. An exception during any of it frees the object and answers null.
#pragma once

#include "services/service_object.h"

namespace merok::services {

template <class Obj, class Setup>
ServiceObject* CreateInTryBlock(ServiceObject* mem, const ServiceMethodTable* table,
                                Setup&& setup) {
    Obj* obj = nullptr;
    merok::zas::TryBlock guard;
    bool ok = guard.Run([&] {
        obj = static_cast<Obj*>(merok::zas::AllocServiceObject(sizeof(Obj), mem));
        if (!obj) return;
        obj->methods = table;
        obj->mem = mem;
        obj->refs = 0;
        setup(*obj);
    });
    if (!ok && obj) {
        merok::zas::FreeServiceObject(obj);
        obj = nullptr;
    }
    return obj;
}

template <class Obj>
ServiceObject* CreateInTryBlock(ServiceObject* mem, const ServiceMethodTable* table) {
    return CreateInTryBlock<Obj>(mem, table, [](Obj&) {});
}

}  // namespace merok::services
