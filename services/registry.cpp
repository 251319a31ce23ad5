// The service registry: one table of service slots per task, shared by all tasks.
//
// Tasks here are threads that really run at once. The shared state (the block of tables,
// their owners, the counts) is guarded by the registry's lock, held only briefly; each table's
// slots by a guard of their own, held while a service of that task is made or freed, so that
// tasks start and stop their services side by side. Both are recursive: creators and
// destroyers call back into the registry.
#include "services/registry.h"

#include "platform/kernel/module_loader.h"
#include "platform/kernel/task.h"
#include "services/service_ids.h"
#include "services/service_object.h"

#include <array>
#include <memory>
#include <mutex>

namespace merok::services {
namespace {

constexpr std::size_t kMaxTasks = 10;

struct ServiceSlot {
    ServiceObject* object = nullptr;
    std::uint16_t module = 0;  // library that supplied the object; 0 built in or the host's
};

struct TaskServiceTable {
    std::uint16_t size = 0;
    std::uint16_t version = 0;
    merok::kernel::HTASK owner = 0;  // 0 = free
    std::array<ServiceSlot, kSlotIds.size()> slots{};
    // "MEM " was stopped while other services of the task were live; it ends with the last.
    std::uint16_t mem_terms_pending = 0;

    bool empty() const {
        for (auto& s : slots)
            if (s.object) return false;
        return true;
    }
};

struct Registry {
    std::recursive_mutex lock;
    std::unique_ptr<std::array<TaskServiceTable, kMaxTasks>> block;
    std::array<std::recursive_mutex, kMaxTasks> guards;  // one per table of the block
    std::uint32_t users = 0;  // calls inside a table: the block stays while there are any
    merok::kernel::HTASK cached_task = 0;
    TaskServiceTable* cached_table = nullptr;
    // Occupied slots over all tasks: a slot counts from the moment it holds an object until
    // it is emptied, whatever the object's own reference count says.
    std::uint32_t live = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

TaskServiceTable* FindTable(Registry& r, bool claim) {
    merok::kernel::HTASK task = merok::kernel::GetCurrentTask();
    if (!r.block) {
        if (!claim) return nullptr;
        r.block = std::make_unique<std::array<TaskServiceTable, kMaxTasks>>();
    }
    if (r.cached_table && r.cached_task == task) return r.cached_table;
    for (auto& t : *r.block)
        if (t.owner == task) {
            r.cached_task = task;
            r.cached_table = &t;
            return &t;
        }
    if (!claim) return nullptr;
    for (auto& t : *r.block)
        if (t.owner == 0) {
            t = TaskServiceTable{};
            t.size = 136;
            t.version = 2;
            t.owner = task;
            r.cached_task = task;
            r.cached_table = &t;
            return &t;
        }
    return nullptr;
}

// A task's table in use: the block stays while a call is inside it, and the table's guard is
// held. get() is null when the task has no table (and none could be claimed).
class TableUse {
public:
    TableUse(Registry& r, bool claim) : r_(r) {
        const merok::kernel::HTASK task = merok::kernel::GetCurrentTask();
        for (;;) {
            {
                std::lock_guard g(r.lock);
                table_ = FindTable(r, claim);
                if (!table_) return;
                index_ = static_cast<std::size_t>(table_ - r.block->data());
                ++r.users;
            }
            r.guards[index_].lock();
            std::lock_guard g(r.lock);
            // Given back by another thread of the task while this one waited: look again.
            if (table_->owner == task) return;
            --r.users;
            r.guards[index_].unlock();
        }
    }
    ~TableUse() {
        if (!table_) return;
        r_.guards[index_].unlock();
        std::lock_guard g(r_.lock);
        // The block goes when no task has a live service and no call is inside it.
        if (--r_.users == 0 && r_.live == 0) {
            r_.block.reset();
            r_.cached_table = nullptr;
            r_.cached_task = 0;
        }
    }
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;
    TaskServiceTable* get() const { return table_; }

private:
    Registry& r_;
    TaskServiceTable* table_ = nullptr;
    std::size_t index_ = 0;
};

void Occupy(Registry& r, ServiceSlot& slot, ServiceObject* obj, std::uint16_t module) {
    slot.object = obj;
    slot.module = module;
    std::lock_guard g(r.lock);
    ++r.live;
}

// A table claimed for a start that failed is given back when it holds nothing.
void Tidy(Registry& r, TaskServiceTable& table) {
    std::lock_guard g(r.lock);
    if (!table.empty()) return;
    table = TaskServiceTable{};
    if (r.cached_table == &table) r.cached_table = nullptr, r.cached_task = 0;
}

// Empties a slot whose object has gone, and gives the table back once every slot is empty.
void Vacate(Registry& r, TaskServiceTable& table, ServiceSlot& slot) {
    std::uint16_t module = slot.module;
    slot = ServiceSlot{};
    if (module) merok::kernel::FreeLibrary(module);
    {
        std::lock_guard g(r.lock);
        --r.live;
    }
    Tidy(r, table);
}

constexpr int kMemSlot = SlotOf(merok::zas::MakeServiceId("MEM "));

bool OthersLive(const TaskServiceTable& table) {
    for (std::size_t i = 0; i < table.slots.size(); ++i)
        if (static_cast<int>(i) != kMemSlot && table.slots[i].object) return true;
    return false;
}

// Drops one reference of the slot's object; at 0 the slot is emptied.
std::uint16_t ReleaseSlot(Registry& r, TaskServiceTable& table, int index) {
    ServiceSlot& slot = table.slots[static_cast<std::size_t>(index)];
    if (!slot.object) return 0;
    ServiceObject* obj = slot.object;
    if (index == kMemSlot) {
        // The task's other service objects live in "MEM "'s heap: its last reference waits
        // until they have all ended.
        obj->methods->AddRef(obj);
        std::uint16_t count = obj->methods->Release(obj);
        if (count <= 1 && OthersLive(table)) {
            ++table.mem_terms_pending;
            return count;
        }
    }
    std::uint16_t left = obj->methods->Release(obj);
    if (left != 0) return left;
    Vacate(r, table, slot);
    if (index == kMemSlot || !table.mem_terms_pending) return 0;
    if (OthersLive(table)) return 0;
    // The last service that lived in "MEM "'s heap has ended: the stops of "MEM " that
    // waited for it take effect now.
    std::uint16_t pending = table.mem_terms_pending;
    table.mem_terms_pending = 0;
    ServiceSlot& mem = table.slots[kMemSlot];
    while (pending-- && mem.object) {
        if (mem.object->methods->Release(mem.object) == 0) {
            Vacate(r, table, mem);
            break;
        }
    }
    return 0;
}

ServiceObject* ObjectOf(ServiceId id) {
    int index = SlotOf(id);
    if (index < 0) return nullptr;
    TableUse use(registry(), false);
    return use.get() ? use.get()->slots[static_cast<std::size_t>(index)].object : nullptr;
}

}  // namespace

ServiceObject* InitService(ServiceId id, merok::zas::StartResult& result) {
    result = merok::zas::StartResult::kNotCreated;
    try {
        int index = SlotOf(id);
        if (index < 0) return nullptr;
        Registry& r = registry();
        TableUse use(r, true);
        TaskServiceTable* table = use.get();
        if (!table) {
            result = merok::zas::StartResult::kNoTaskTable;
            return nullptr;
        }
        if (index != kMemSlot && !table->slots[kMemSlot].object) {
            if (!InitService(merok::zas::kMem, result)) return nullptr;
            if (!table->slots[kMemSlot].object) return nullptr;
        }
        ServiceSlot& slot = table->slots[static_cast<std::size_t>(index)];
        if (!slot.object) {
            ServiceObject* mem = table->slots[kMemSlot].object;
            std::uint32_t module = 0;
            ServiceObject* obj = ZASSERVICECREATEINSTANCE(id, mem);
            if (!obj) obj = ZASSERVICECREATEREMOTEINST(id, mem, &module);
            if (!obj) {
                Tidy(r, *table);
                result = merok::zas::StartResult::kNotCreated;
                return nullptr;
            }
            Occupy(r, slot, obj, static_cast<std::uint16_t>(module));
        }
        slot.object->methods->AddRef(slot.object);
        result = merok::zas::StartResult::kStarted;
        return slot.object;
    } catch (...) {
        result = merok::zas::StartResult::kNotCreated;
        return nullptr;
    }
}

}  // namespace merok::services

using namespace merok::services;

extern "C" {

ServiceObject* ZASSERVICEINIT(ServiceId id) {
    merok::zas::StartResult result;
    return merok::services::InitService(id, result);
}

std::uint16_t ZASSERVICETERM(ServiceId id) {
    try {
        int index = SlotOf(id);
        if (index < 0) return 0;
        Registry& r = registry();
        TableUse use(r, false);
        if (!use.get()) return 0;
        return ReleaseSlot(r, *use.get(), index);
    } catch (...) {
        return 0;
    }
}

std::uint16_t ZASSERVICERELEASE(ServiceId id) {
    return ZASSERVICETERM(id);
}

std::uint16_t ZASSERVICEOVERRIDE(ServiceId id, ServiceObject* obj, std::uint32_t extra) {
    try {
        int index = SlotOf(id);
        if (index < 0 || !obj) return 0;
        Registry& r = registry();
        TableUse use(r, true);
        TaskServiceTable* table = use.get();
        if (!table) return 0;
        ServiceSlot& slot = table->slots[static_cast<std::size_t>(index)];
        if (slot.object) return 0;
        Occupy(r, slot, obj, static_cast<std::uint16_t>(extra & 0xFFFF));
        obj->methods->AddRef(obj);
        return 1;
    } catch (...) {
        return 0;
    }
}

ServiceObject* ZASSERVICEGETPTR(ServiceId id) {
    try {
        return ObjectOf(id);
    } catch (...) {
        return nullptr;
    }
}

ServiceObject* ZASSERVICECREATEINSTANCE(ServiceId id, ServiceObject* mem) {
    try {
        const ServiceDescriptor* d = FindBuiltinDescriptor(id);
        if (!d || !d->creator) return nullptr;
        return d->creator(mem);
    } catch (...) {
        return nullptr;
    }
}

ServiceObject* ZASSERVICECREATEREMOTEINST(ServiceId id, ServiceObject* mem, std::uint32_t* module) {
    try {
        std::uint16_t lib = LoadServiceLibrary(id);
        if (!lib) return nullptr;
        auto create = reinterpret_cast<ServiceObject* (*)(ServiceId, ServiceObject*)>(
            merok::kernel::GetProcAddress(lib, merok::kernel::Ordinal(3)));
        ServiceObject* obj = create ? create(id, mem) : nullptr;
        if (!obj) {
            // A library that cannot serve the id is not kept loaded.
            merok::kernel::FreeLibrary(lib);
            return nullptr;
        }
        if (module) *module = lib;
        return obj;
    } catch (...) {
        return nullptr;
    }
}

std::uint16_t ZASSERVICEGETINFO(ServiceId id, ServiceDescriptor* out) {
    try {
        if (const ServiceDescriptor* d = FindBuiltinDescriptor(id)) {
            if (out) *out = *d;
            return 1;
        }
        std::uint16_t lib = LoadServiceLibrary(id);
        if (!lib) return 0;
        auto info = reinterpret_cast<std::uint16_t (*)(ServiceId, ServiceDescriptor*)>(
            merok::kernel::GetProcAddress(lib, merok::kernel::Ordinal(4)));
        std::uint16_t answer = info ? info(id, out) : 0;
        merok::kernel::FreeLibrary(lib);
        return answer;
    } catch (...) {
        return 0;
    }
}

std::uint16_t ZASSERVICEADDREF(ServiceId id) {
    try {
        ServiceObject* o = ObjectOf(id);
        return o ? o->methods->AddRef(o) : 0;
    } catch (...) {
        return 0;
    }
}

std::uint32_t ZASSERVICEGETVECTORCNT(ServiceId id) {
    try {
        ServiceObject* o = ObjectOf(id);
        return o ? o->methods->GetVectorCnt(o) : 0;
    } catch (...) {
        return 0;
    }
}

void* ZASSERVICEGETVECTOR(ServiceId id, std::uint32_t index) {
    try {
        ServiceObject* o = ObjectOf(id);
        return o ? o->methods->GetVector(o, index) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::uint16_t LIBMAIN() {
    return 1;
}
std::uint16_t WEP(std::uint16_t) {
    return 1;
}

}  // extern "C"

ZAS_EXPORT_ALIAS(ZASSERVICEINIT)
ZAS_EXPORT_ALIAS(ZASSERVICETERM)
ZAS_EXPORT_ALIAS(ZASSERVICERELEASE)
ZAS_EXPORT_ALIAS(ZASSERVICEOVERRIDE)
ZAS_EXPORT_ALIAS(ZASSERVICEGETPTR)
ZAS_EXPORT_ALIAS(ZASSERVICECREATEINSTANCE)
ZAS_EXPORT_ALIAS(ZASSERVICECREATEREMOTEINST)
ZAS_EXPORT_ALIAS(ZASSERVICEGETINFO)
ZAS_EXPORT_ALIAS(ZASSERVICEADDREF)
ZAS_EXPORT_ALIAS(ZASSERVICEGETVECTORCNT)
ZAS_EXPORT_ALIAS(ZASSERVICEGETVECTOR)
ZAS_EXPORT_ALIAS(LIBMAIN)
ZAS_EXPORT_ALIAS(WEP)
