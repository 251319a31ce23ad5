// Named heaps over the language module's heap primitives. The registry, its entries and
// the names live in the default heap, so the default heap is made first and destroyed last.
#include "qrlhost/heap.h"

#include "host/heap_watch.h"

#include "platform/outside/qrllang/lang_heap.h"
#include "platform/outside/qrlutil/qrlutil.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The name under which the default heap lists itself in the registry.
constexpr const char* kDefaultHeapName = "MemHeap";

struct RegistryEntry {
    HeapHandle heap;
    // A copy in the default heap, owned by the entry.
    char* name;  // null for an unnamed heap
};

struct HeapState {
    HeapHandle default_heap = 0;
    UtilList* registry = nullptr;  // in the default heap
    UtilList* users = nullptr;     // client names of the default heap
    std::uint32_t allocs = 0;
    // Allocations still to pass before forced failures begin; -1 means none are forced.
    std::int32_t countdown = -1;
    std::int32_t failures = 0;
};

HeapState& state() {
    static HeapState s;
    return s;
}

// Kept apart from HeapState, so callbacks stay registered when destroy_all resets the state.
std::vector<merok::host::HeapGone>& watchers() {
    static std::vector<merok::host::HeapGone> w;
    return w;
}

// Those who keep records in the heap hear of it while the records are still there.
void destroy(HeapHandle heap) {
    for (auto w : watchers()) w(heap);
    LangHeapDestroy(heap);
}

// Compares handle values only and never looks into the heap, so it also works for a heap just
// destroyed.
RegistryEntry* find_entry(HeapHandle heap) {
    if (!state().registry) return nullptr;
    for (UtilListNode* n = state().registry->first; n; n = n->next) {
        auto* e = static_cast<RegistryEntry*>(n->element);
        if (e->heap == heap) return e;
    }
    return nullptr;
}

char* copy_into_default_heap(const char* text) {
    void* block = nullptr;
    std::size_t n = std::strlen(text);
    // The size with its terminator must fit 16 bits: 0xFFFE characters plus one is 0xFFFF. Going
    // through QLALLOC, the copy is counted and can be made to fail like a client's allocation.
    if (n > 0xFFFE || QLALLOC(state().default_heap, static_cast<std::uint16_t>(n + 1), &block) != 0)
        return nullptr;
    std::memcpy(block, text, n + 1);
    return static_cast<char*>(block);
}

// A failure here leaves the heap working but unlisted; the caller still succeeds.
void register_heap(HeapHandle heap, const char* name) {
    HeapState& s = state();
    if (!s.registry) return;
    // Taken directly from the language module, so the entry does not count in the allocation
    // total.
    auto* e = static_cast<RegistryEntry*>(LangHeapAlloc(s.default_heap, sizeof(RegistryEntry)));
    if (!e) return;
    e->heap = heap;
    e->name = nullptr;
    if (name) {
        e->name = copy_into_default_heap(name);
        if (!e->name) {
            LangHeapFree(e);
            return;
        }
    }
    // The entry was not listed, so nothing else will release it or its name.
    if (UtilListAppend(s.registry, e) != 0) {
        QLFREE(e->name);
        LangHeapFree(e);
    }
}

// Returns the stored copy, not the argument, because the list is searched and edited by that
// pointer.
char* find_user(const char* client) {
    if (!state().users || !client) return nullptr;
    for (UtilListNode* n = state().users->first; n; n = n->next)
        if (std::strcmp(static_cast<char*>(n->element), client) == 0)
            return static_cast<char*>(n->element);
    return nullptr;
}

void destroy_all() {
    HeapState& s = state();
    bool moved = false;
    while (s.registry && s.registry->first) {
        auto* e = static_cast<RegistryEntry*>(s.registry->first->element);
        if (e->heap == s.default_heap) {
            // With default, A, B listed, the first pass makes the order A, B, default. A and B are
            // then destroyed, and meeting the default heap a second time ends the loop.
            if (moved) break;
            // Move the default heap's entry behind the others, so it goes last.
            UtilListAppend(s.registry, e);
            UtilListRemove(s.registry, e);
            moved = true;
            continue;
        }
        // The entry leaves the list while the default heap still holds both. Its name is not freed
        // singly; it goes with the default heap.
        UtilListRemove(s.registry, e);
        destroy(e->heap);
        LangHeapFree(e);
    }
    if (s.default_heap) destroy(s.default_heap);
    UtilListDestroy(s.users);  // its names were in the default heap, its nodes are not
    // The allocation total and any forced failures are reset as well, and a later call can make a
    // new default heap.
    s = HeapState{};
}

}  // namespace

void merok::host::watch_heaps(HeapGone callback) {
    // There is no way to unregister, so a callback must stay callable as long as heaps may be
    // destroyed.
    watchers().push_back(callback);
}

extern "C" {

std::int16_t QLCREATEHEAP(std::uint32_t options, HeapHandle* out) {
    return QLCREATENAMEDHEAP(options, nullptr, out);
}

// The options are ignored, and a null name makes an unnamed heap. Success does not promise that
// the heap is listed.
std::int16_t QLCREATENAMEDHEAP(std::uint32_t, const char* name, HeapHandle* out) {
    if (!out) return -1;
    HeapHandle heap = LangHeapCreate(0);
    if (!heap) return -1;
    register_heap(heap, name);
    *out = heap;
    return 0;
}

std::int16_t QLCREATEDEFHEAP() {
    HeapState& s = state();
    if (s.default_heap) return 0;
    HeapHandle heap = LangHeapCreate(0);
    if (!heap) return -1;
    // Set before register_heap, which takes the entry and its name from this heap.
    s.default_heap = heap;
    s.registry = UtilListNewInHeap(heap);
    register_heap(heap, kDefaultHeapName);
    return 0;
}

// A null handle is accepted as nothing to do. Destroying the default heap destroys all listed
// heaps with it.
std::int16_t QLDESTROYHEAP(HeapHandle heap) {
    if (!heap) return 0;
    HeapState& s = state();
    if (heap == s.default_heap) {
        // The registry lived in it: forget every heap as a full shut-down does.
        destroy_all();
        return 0;
    }
    // The entry is looked up afterwards, which works because it lives in the default heap, not in
    // this one.
    destroy(heap);
    if (RegistryEntry* e = find_entry(heap)) {
        QLFREE(e->name);
        UtilListRemove(s.registry, e);
        LangHeapFree(e);
    }
    return 0;
}

std::int16_t QLDESTROYALLHEAPS() {
    destroy_all();
    return 0;
}

// Writes the block to out only on success. Every call counts in the total, failed ones included.
std::int16_t QLALLOC(HeapHandle heap, std::uint16_t size, void** out) {
    HeapState& s = state();
    ++s.allocs;
    // With countdown 2 and failures 1, two calls pass, the third fails, and the fourth finds no
    // failures left, switches the forcing off and allocates normally.
    if (s.countdown == 0) {
        if (s.failures > 0) {
            --s.failures;
            return -1;
        }
        s.countdown = -1;
    } else if (s.countdown > 0) {
        --s.countdown;
    }
    if (!out) return -1;
    void* block = LangHeapAlloc(heap, size);
    if (!block) return -1;
    *out = block;
    return 0;
}

// Needs an existing block; null is refused, not treated as a new allocation. These calls are
// neither counted nor subject to forced failures.
std::int16_t QLREALLOC(void* block, std::uint16_t size, void** out) {
    if (!block || !out) return -1;
    void* moved = LangHeapRealloc(block, size);
    if (!moved) return -1;
    *out = moved;
    return 0;
}

std::int16_t QLFREE(void* block) {
    if (block) LangHeapFree(block);
    return 0;
}

std::int16_t QLQUERYHEAP(std::uint32_t, std::uint32_t) {
    return -1;
}

std::int16_t QLQUERYSIZE(void* block, std::uint16_t* out) {
    if (!out) return -1;
    // A size of 0 is taken as failure, and out is left as it was.
    std::uint16_t n = LangHeapBlockSize(block);
    if (!n) return -1;
    *out = n;
    return 0;
}

std::int16_t QLQUERYHEAPOPTIONS(std::uint32_t, std::uint32_t) {
    return -1;
}

std::int16_t QLQUERYHEAPSTATS(std::uint32_t, void*) {
    return 0;
}

HeapHandle QLQUERYDEFHEAP() {
    return state().default_heap;
}

// Makes the default heap on first use and records the client by name. A name already recorded is
// not added again, so one release undoes any number of uses. The result is 0 even when something
// failed.
std::int16_t QLUSEDEFAULTHEAP(const char* client) {
    if (!client) return 0;
    HeapState& s = state();
    if (!s.default_heap) QLCREATEDEFHEAP();
    // This list is made outside the default heap, though the names in it are copied there.
    if (!s.users) s.users = UtilListNew(0);
    if (!s.users || find_user(client)) return 0;
    if (!s.default_heap) return 0;
    if (char* copy = copy_into_default_heap(client))
        if (UtilListAppend(s.users, copy) != 0) QLFREE(copy);
    return 0;
}

std::int16_t QLRELEASEDEFAULTHEAP(const char* client) {
    HeapState& s = state();
    char* copy = find_user(client);
    if (!copy) return -1;
    // Unlinked before it is freed, since a later search would compare against the freed text.
    UtilListRemove(s.users, copy);
    QLFREE(copy);
    // The last user gone: every heap goes with the registry that lists them.
    if (UtilListCount(s.users) == 0 && s.default_heap) destroy_all();
    return 0;
}

std::uint32_t QLMEMQUERYTOTALALLOCS() {
    return state().allocs;
}

std::int16_t QLMEMFORCEALLOCFAIL(std::int32_t countdown, std::int32_t failures) {
    state().countdown = countdown;
    state().failures = failures;
    return 0;
}

std::uint16_t QLMEMFORMATHEAPINFO(char** lines, std::uint16_t capacity) {
    if (!lines || !capacity) return 0;
    std::uint16_t used = 0, counted = 0;
    char text[96];
    UtilListNode* n = state().registry ? state().registry->first : nullptr;
    // One slot is held back for the closing line. With capacity 3 and five heaps, two are listed
    // and the third slot says there are more.
    for (; n && capacity - used >= 2; n = n->next) {
        auto* e = static_cast<RegistryEntry*>(n->element);
        std::snprintf(text, sizeof text, "%#8.8lx %16.16s", static_cast<unsigned long>(e->heap),
                      e->name ? e->name : "** UnNamed **");
        UtilStringAssign(&lines[used++], text);
        ++counted;
    }
    if (n) {
        UtilStringAssign(&lines[used], "There are more heaps...");
        return counted;
    }
    // The label is 27 wide, as are the heap lines for 32-bit handles. With six columns of nine the
    // text takes 81 characters, within the 96-byte buffer.
    std::snprintf(text, sizeof text, "%27.27s %8ld %8ld %8ld %8ld %8ld %8ld", "**** TOTALS ****",
                  0L, 0L, 0L, 0L, 0L, 0L);
    UtilStringAssign(&lines[used], text);
    return static_cast<std::uint16_t>(counted + 1);
}

std::int16_t QLQUERYHEAPCOUNT(std::uint32_t, std::uint32_t* out) {
    if (!out) return -1;
    *out = UtilListCount(state().registry) & 0xFFFF;
    return 0;
}

// Answers from the registry, so a heap that could not be listed gives 0 though it works.
std::uint16_t QLISHEAP(HeapHandle heap) {
    return heap && find_entry(heap) ? 1 : 0;
}
}
