#include "platform/outside/qrlutil/qrlutil.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<std::uint32_t> g_live_lists{0};

void* list_alloc(HeapHandle heap, std::size_t size) {
    return heap ? LangHeapAlloc(heap, static_cast<std::uint16_t>(size)) : std::malloc(size);
}

void list_free(HeapHandle heap, void* p) {
    if (heap)
        LangHeapFree(p);
    else
        std::free(p);
}

UtilList* make_list(HeapHandle heap) {
    auto* l = static_cast<UtilList*>(list_alloc(heap, sizeof(UtilList)));
    if (!l) return nullptr;
    l->first = l->last = nullptr;
    l->count = 0;
    l->heap = heap;
    if (!heap) ++g_live_lists;
    return l;
}

}  // namespace

extern "C" {

UtilList* UtilListNew(std::uint16_t) {
    return make_list(0);
}

UtilList* UtilListNewInHeap(HeapHandle heap) {
    return heap ? make_list(heap) : nullptr;
}

std::int16_t UtilListAppend(UtilList* list, void* element) {
    if (!list) return -1;
    auto* n = static_cast<UtilListNode*>(list_alloc(list->heap, sizeof(UtilListNode)));
    if (!n) return -1;
    n->next = nullptr;
    n->element = element;
    if (list->last)
        list->last->next = n;
    else
        list->first = n;
    list->last = n;
    ++list->count;
    return 0;
}

std::int16_t UtilListInsertAt(UtilList* list, std::uint32_t index, void* element) {
    if (!list) return -1;
    if (index >= list->count) return UtilListAppend(list, element);
    auto* n = static_cast<UtilListNode*>(list_alloc(list->heap, sizeof(UtilListNode)));
    if (!n) return -1;
    n->element = element;
    UtilListNode** link = &list->first;
    for (std::uint32_t i = 0; i < index; ++i) link = &(*link)->next;
    n->next = *link;
    *link = n;
    ++list->count;
    return 0;
}

void* UtilListFirst(const UtilList* list) {
    return list && list->first ? list->first->element : nullptr;
}

std::int16_t UtilListRemove(UtilList* list, void* element) {
    if (!list) return -1;
    UtilListNode* prev = nullptr;
    for (UtilListNode* n = list->first; n; prev = n, n = n->next) {
        if (n->element != element) continue;
        if (prev)
            prev->next = n->next;
        else
            list->first = n->next;
        if (list->last == n) list->last = prev;
        --list->count;
        list_free(list->heap, n);
        return 0;
    }
    return -1;
}

std::uint32_t UtilListCount(const UtilList* list) {
    return list ? list->count : 0;
}

void UtilListDestroy(UtilList* list) {
    if (!list) return;
    for (UtilListNode* n = list->first; n;) {
        UtilListNode* next = n->next;
        list_free(list->heap, n);
        n = next;
    }
    if (!list->heap) --g_live_lists;
    list_free(list->heap, list);
}

std::uint32_t UtilListLiveCount() {
    return g_live_lists;
}
}
