// The "MEM " service object, its method table and exports, and the allocation of the other
// service objects from a task's "General Heap".
#include "services/creators.h"
#include "services/mem_heap.h"
#include "services/service_object.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace merok::services {
namespace {

// Passes each block and heap call from an export through Dispatch and the method table to the heap
// functions. A null heap stands for the "General Heap" that CreateMemService makes with the
// object. Heaps made later are recorded in a set under the object's lock, and that record decides
// what may be destroyed singly and what goes with the service. The two allocation helpers put the
// service's own pointer in front of each object, so the object can be freed without naming its
// service.
struct MemObject : ServiceObject {
    MmHeap general;
    std::uint16_t refs;
    std::mutex lock;
    std::set<MmHeap> made;  // the heaps made through this object and not destroyed yet
};

MemObject* Mem(ServiceObject* s) {
    return static_cast<MemObject*>(s);
}
MmHeap HeapOr(ServiceObject* s, MmHeap heap) {
    return heap ? heap : Mem(s)->general;
}

// Calls HeapDestroy directly, since SlotHeapDestroy would erase from the set while this loop walks
// it. The general heap is not in the set and so needs its own call.
void DestroyMem(MemObject* m) {
    // The heaps made here go with the service, each once; every service object of the task
    // that was allocated here goes with "General Heap".
    for (MmHeap heap : m->made) HeapDestroy(heap);
    m->made.clear();
    HeapDestroy(m->general);
    delete m;
}

using Common = CommonSlots<MemObject, merok::zas::MakeServiceId("MEM "), DestroyMem>;

// The heap is made outside the lock, which covers only the set.
MmHeap SlotHeapCreate(ServiceObject* s, const char* name, std::uint16_t flags) {
    MmHeap heap = HeapCreate(name, flags);
    if (!heap) return heap;
    std::lock_guard guard(Mem(s)->lock);
    try {
        Mem(s)->made.insert(heap);
    } catch (const std::bad_alloc&) {
        // An unrecorded heap would be refused by SlotHeapDestroy and missed by DestroyMem, so it
        // is given up at once.
        HeapDestroy(heap);
        return nullptr;
    }
    return heap;
}
// The result is 0 whether or not a heap was destroyed.
std::uint16_t SlotHeapDestroy(ServiceObject* s, MmHeap heap) {
    // Destroying "General Heap" would take every service object of the task with it. A heap
    // this object did not make (or made and destroyed already, when the service that made it
    // has ended) is left alone: each heap is destroyed once.
    if (!heap) return 0;
    {
        std::lock_guard guard(Mem(s)->lock);
        // The erase settles who destroys: of two threads passing the same heap, one gets 1 and
        // goes on, the other gets 0 and leaves. HeapDestroy can then run without the lock.
        if (Mem(s)->made.erase(heap) == 0) return 0;
    }
    HeapDestroy(heap);
    return 0;
}
MmBlock SlotBlkAlloc(ServiceObject* s, MmHeap heap, std::uint16_t size, std::uint16_t flags) {
    return BlockAlloc(HeapOr(s, heap), size, flags);
}
std::uint16_t SlotBlkSize(ServiceObject*, MmBlock block) {
    return BlockSize(block);
}
MmBlock SlotBlkResize(ServiceObject*, MmBlock block, std::uint16_t size, std::uint16_t flags) {
    return BlockResize(block, size, flags);
}
std::uint16_t SlotBlkFree(ServiceObject*, MmBlock block) {
    return BlockFree(block);
}
std::uint32_t SlotHeapInfo(ServiceObject* s, MmHeap heap, std::uint16_t item, char* buf,
                           std::uint16_t len) {
    return HeapInfo(HeapOr(s, heap), item, buf, len);
}
MmHeap SlotHeapFromBlk(ServiceObject*, MmBlock block) {
    return HeapFromBlock(block);
}

// Filled by position, so the order must follow MemMethodTable. SlotBlkSize and SlotBlkFree have
// the same signature, and the compiler would accept them swapped.
constexpr MemMethodTable kMemTable{
    Common::table, SlotHeapCreate, SlotHeapDestroy, SlotBlkAlloc,    SlotBlkSize,
    SlotBlkResize, SlotBlkFree,    SlotHeapInfo,    SlotHeapFromBlk,
};

constexpr ServiceId kMemId = merok::zas::MakeServiceId("MEM ");

}  // namespace

// The object comes from new, not from a heap it has yet to make, so the parameter is unused and
// DestroyMem ends with delete.
ServiceObject* CreateMemService(ServiceObject*) {
    auto* m = new (std::nothrow) MemObject{};
    if (!m) return nullptr;
    m->methods = &kMemTable.common;
    m->general = HeapCreate("General Heap", 0);
    if (!m->general) {
        // Plain delete, because DestroyMem would pass the null general heap to HeapDestroy.
        delete m;
        return nullptr;
    }
    return m;
}

}  // namespace merok::services

using namespace merok::services;

namespace merok::zas {

void* AllocServiceObject(std::uint16_t size, ServiceObject* mem) {
    if (!mem) return nullptr;
    // Summed in 32 bits so that the limit can be tested: with 8-byte pointers, size 65530 gives
    // 65538 and is refused, where 16 bits would wrap to 2. The largest size accepted is then
    // 65527.
    std::uint32_t total = std::uint32_t(size) + sizeof(ServiceObject*);
    if (total > 0xFFFF) return nullptr;
    auto* block = static_cast<std::uint8_t*>(TableOf<MemMethodTable>(mem)->BlkAlloc(
        mem, nullptr, static_cast<std::uint16_t>(total), MM_ZEROINIT));
    if (!block) return nullptr;
    std::memcpy(block, &mem, sizeof mem);
    return block + sizeof(ServiceObject*);
}

// Takes only pointers that AllocServiceObject returned, or null. The service is read from the
// bytes before the object, so it must still be alive here.
void FreeServiceObject(void* obj) {
    if (!obj) return;
    auto* block = static_cast<std::uint8_t*>(obj) - sizeof(ServiceObject*);
    ServiceObject* mem;
    std::memcpy(&mem, block, sizeof mem);
    TableOf<MemMethodTable>(mem)->BlkFree(mem, block);
}

}  // namespace merok::zas

extern "C" {

MmHeap ZASMMHEAPCREATE(ServiceObject* mem, const char* name, std::uint16_t flags) {
    return Dispatch<MemMethodTable>(mem, kMemId, MmHeap{},
                                    [&](auto& t, auto* o) { return t.HeapCreate(o, name, flags); });
}
std::uint16_t ZASMMHEAPDESTROY(ServiceObject* mem, MmHeap heap) {
    // Answered before Dispatch, so a null heap gives 0 whatever mem is.
    if (!heap) return 0;
    return Dispatch<MemMethodTable>(mem, kMemId, std::uint16_t{0},
                                    [&](auto& t, auto* o) { return t.HeapDestroy(o, heap); });
}
// A null heap is passed on as it is; the slot replaces it, as only the object knows its general
// heap.
MmBlock ZASMMBLKALLOC(ServiceObject* mem, MmHeap heap, std::uint16_t size, std::uint16_t flags) {
    return Dispatch<MemMethodTable>(
        mem, kMemId, MmBlock{}, [&](auto& t, auto* o) { return t.BlkAlloc(o, heap, size, flags); });
}
std::uint16_t ZASMMBLKSIZE(ServiceObject* mem, MmBlock block) {
    return Dispatch<MemMethodTable>(mem, kMemId, std::uint16_t{0},
                                    [&](auto& t, auto* o) { return t.BlkSize(o, block); });
}
MmBlock ZASMMBLKRESIZE(ServiceObject* mem, MmBlock block, std::uint16_t size, std::uint16_t flags) {
    return Dispatch<MemMethodTable>(mem, kMemId, MmBlock{}, [&](auto& t, auto* o) {
        return t.BlkResize(o, block, size, flags);
    });
}
std::uint16_t ZASMMBLKFREE(ServiceObject* mem, MmBlock block) {
    // The fallback given to Dispatch is 1 here, while the other exports give zero or null.
    return Dispatch<MemMethodTable>(mem, kMemId, std::uint16_t{1},
                                    [&](auto& t, auto* o) { return t.BlkFree(o, block); });
}
std::uint32_t ZASMMHEAPINFO(ServiceObject* mem, MmHeap heap, std::uint16_t item, char* buf,
                            std::uint16_t len) {
    return Dispatch<MemMethodTable>(mem, kMemId, std::uint32_t{0}, [&](auto& t, auto* o) {
        return t.HeapInfo(o, heap, item, buf, len);
    });
}
MmHeap ZASMMHEAPFROMBLK(ServiceObject* mem, MmBlock block) {
    return Dispatch<MemMethodTable>(mem, kMemId, MmHeap{},
                                    [&](auto& t, auto* o) { return t.HeapFromBlk(o, block); });
}

}  // extern "C"

ZAS_EXPORT_ALIAS(ZASMMHEAPCREATE)
ZAS_EXPORT_ALIAS(ZASMMHEAPDESTROY)
ZAS_EXPORT_ALIAS(ZASMMBLKALLOC)
ZAS_EXPORT_ALIAS(ZASMMBLKSIZE)
ZAS_EXPORT_ALIAS(ZASMMBLKRESIZE)
ZAS_EXPORT_ALIAS(ZASMMBLKFREE)
ZAS_EXPORT_ALIAS(ZASMMHEAPINFO)
ZAS_EXPORT_ALIAS(ZASMMHEAPFROMBLK)
