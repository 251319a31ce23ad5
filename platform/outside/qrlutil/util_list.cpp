// Lists: doubly linked nodes walked forward in place by the callers, 0-based positions, and
// one backward walk per list.
#include "platform/outside/qrlutil/qrlutil.h"

#include <atomic>
#include <cstdlib>

namespace {

// Keeps element pointers in linked nodes and never frees the elements themselves. LinkBefore and
// Unlink change the chain, both ends and the count together, and the other functions build on
// them. The heap stored in a list decides how its header and nodes are allocated and freed, with 0
// meaning malloc. Only those heap 0 lists enter this live count.
std::atomic<std::uint32_t> g_live_lists{0};

void* ListAlloc(HeapHandle heap, std::size_t size) {
    return heap ? LangHeapAlloc(heap, static_cast<std::uint16_t>(size)) : std::malloc(size);
}

// The heap must be the one the block was allocated with, since it selects the matching release
// call.
void ListFree(HeapHandle heap, void* p) {
    if (heap)
        LangHeapFree(p);
    else
        std::free(p);
}

UtilList* MakeList(HeapHandle heap) {
    auto* l = static_cast<UtilList*>(ListAlloc(heap, sizeof(UtilList)));
    if (!l) return nullptr;
    *l = UtilList{nullptr, nullptr, 0, heap, nullptr};
    if (!heap) ++g_live_lists;
    return l;
}

// An index equal to the count gives null, which LinkBefore reads as the end of the list.
UtilListNode* NodeAt(const UtilList* list, std::uint32_t index) {
    if (!list || index >= list->count) return nullptr;
    UtilListNode* n = list->first;
    while (index--) n = n->next;
    return n;
}

// Links a new node for element before next (null: at the end).
std::int16_t LinkBefore(UtilList* list, UtilListNode* next, void* element) {
    // Allocated before any link changes, so a failure leaves the list as it was.
    auto* n = static_cast<UtilListNode*>(ListAlloc(list->heap, sizeof(UtilListNode)));
    if (!n) return -1;
    n->element = element;
    n->next = next;
    n->prev = next ? next->prev : list->last;
    if (n->prev)
        n->prev->next = n;
    else
        list->first = n;
    if (next)
        next->prev = n;
    else
        list->last = n;
    ++list->count;
    return 0;
}

void Unlink(UtilList* list, UtilListNode* n) {
    // Keeps the backward walk valid: in A, B, C, after Last has given C, removing B moves the walk
    // to A.
    if (list->walk == n) list->walk = n->prev;
    if (n->prev)
        n->prev->next = n->next;
    else
        list->first = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        list->last = n->prev;
    --list->count;
    ListFree(list->heap, n);
}

}  // namespace

extern "C" {

UtilList* UtilListNew(std::uint16_t) {
    return MakeList(0);
}

UtilList* UtilListNewInHeap(HeapHandle heap) {
    return heap ? MakeList(heap) : nullptr;
}

std::int16_t UtilListAppend(UtilList* list, void* element) {
    return list ? LinkBefore(list, nullptr, element) : -1;
}

// With three elements, index 3 appends and index 4 is refused.
std::int16_t UtilListInsertAt(UtilList* list, std::uint32_t index, void* element) {
    if (!list || index > list->count) return -1;
    return LinkBefore(list, NodeAt(list, index), element);
}

void* UtilListFirst(const UtilList* list) {
    return list && list->first ? list->first->element : nullptr;
}

// Starts the backward walk that UtilListPrev continues; a second call restarts it, as the list has
// one position.
void* UtilListLast(UtilList* list) {
    if (!list || !list->last) return nullptr;
    list->walk = list->last->prev;
    return list->last->element;
}

void* UtilListPrev(UtilList* list) {
    if (!list || !list->walk) return nullptr;
    UtilListNode* n = list->walk;
    list->walk = n->prev;
    return n->element;
}

void* UtilListGetAt(const UtilList* list, std::uint32_t index) {
    UtilListNode* n = NodeAt(list, index);
    return n ? n->element : nullptr;
}

std::int16_t UtilListRemoveAt(UtilList* list, std::uint32_t index) {
    UtilListNode* n = NodeAt(list, index);
    if (!n) return -1;
    Unlink(list, n);
    return 0;
}

// Removes the first match only; later duplicates stay.
std::int16_t UtilListRemove(UtilList* list, void* element) {
    if (!list) return -1;
    for (UtilListNode* n = list->first; n; n = n->next)
        if (n->element == element) {
            Unlink(list, n);
            return 0;
        }
    return -1;
}

std::int32_t UtilListFind(const UtilList* list, const void* element) {
    if (!list) return -1;
    std::int32_t index = 0;
    for (const UtilListNode* n = list->first; n; n = n->next, ++index)
        if (n->element == element) return index;
    return -1;
}

std::uint32_t UtilListCount(const UtilList* list) {
    return list ? list->count : 0;
}

// Copies the element pointers, not what they point to, into the same heap. The walk position is
// not carried over.
UtilList* UtilListCopy(const UtilList* source) {
    if (!source) return nullptr;
    UtilList* copy = MakeList(source->heap);
    if (!copy) return nullptr;
    for (const UtilListNode* n = source->first; n; n = n->next)
        if (UtilListAppend(copy, n->element) != 0) {
            // A half-built copy is released rather than returned.
            UtilListDestroy(copy);
            return nullptr;
        }
    return copy;
}

void UtilListDestroy(UtilList* list) {
    if (!list) return;
    for (UtilListNode* n = list->first; n;) {
        // Read before the node is freed.
        UtilListNode* next = n->next;
        ListFree(list->heap, n);
        n = next;
    }
    // Balances the increment in MakeList, and must come before the header holding the heap is
    // freed.
    if (!list->heap) --g_live_lists;
    ListFree(list->heap, list);
}

std::uint32_t UtilListLiveCount() {
    return g_live_lists;
}
}
