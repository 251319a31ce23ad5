/*
 * Hands out memory blocks that belong to numbered heaps, so that a whole set can be released at
 * once. Each block is one malloc allocation with a header in front of the caller's bytes; the
 * header names the heap and links the block into that heap's list. Allocation goes from handle to
 * heap, while free, size and reallocation start from the block's address and step back to its
 * header.
 */
#include "platform/outside/qrllang/lang_heap.h"

#include "merok/handle_table.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::uint32_t kBlockMagic = 0x4B4C4248;  // "HBLK"

// Prefix of every block: the owning heap's handle and the links of its list.
struct alignas(std::max_align_t) BlockHeader {
    std::uint32_t magic;
    HeapHandle heap;
    std::uint16_t size;
    BlockHeader* prev;
    BlockHeader* next;
};

struct Heap {
    BlockHeader* first = nullptr;
    ~Heap() {
        for (BlockHeader* b = first; b;) {
            BlockHeader* n = b->next;
            b->magic = 0;
            std::free(b);
            b = n;
        }
    }
    void link(BlockHeader* b) {
        b->prev = nullptr;
        b->next = first;
        if (first) first->prev = b;
        first = b;
    }
    void unlink(BlockHeader* b) {
        if (b->prev)
            b->prev->next = b->next;
        else
            first = b->next;
        if (b->next) b->next->prev = b->prev;
    }
};

merok::HandleTable<Heap>& heaps() {
    static merok::HandleTable<Heap> table;
    return table;
}

BlockHeader* header_of(void* block) {
    if (!block) return nullptr;
    // The address must be one LangHeapAlloc returned, since the bytes in front of it are read
    // before the magic can be compared.
    auto* h =
        reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(block) - sizeof(BlockHeader));
    return h->magic == kBlockMagic ? h : nullptr;
}

}  // namespace

extern "C" {

HeapHandle LangHeapCreate(std::uint16_t) {
    try {
        return heaps().Add(std::make_unique<Heap>());
    } catch (...) {
        return 0;
    }
}

void LangHeapDestroy(HeapHandle heap) {
    heaps().Remove(heap);
}

void* LangHeapAlloc(HeapHandle heap, std::uint16_t size) {
    Heap* h = heaps().Get(heap);
    if (!h) return nullptr;
    // Size 0 still gets one byte, so the returned address lies inside the allocation.
    auto* b = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (size ? size : 1)));
    if (!b) return nullptr;
    b->magic = kBlockMagic;
    b->heap = heap;
    b->size = size;
    h->link(b);
    return b + 1;
}

void LangHeapFree(void* block) {
    BlockHeader* b = header_of(block);
    if (!b) return;
    if (Heap* h = heaps().Get(b->heap)) h->unlink(b);
    b->magic = 0;
    std::free(b);
}

std::uint16_t LangHeapBlockSize(void* block) {
    BlockHeader* b = header_of(block);
    return b ? b->size : 0;
}

void* LangHeapRealloc(void* block, std::uint16_t size) {
    BlockHeader* b = header_of(block);
    if (!b) return nullptr;
    void* n = LangHeapAlloc(b->heap, size);
    if (!n) return nullptr;
    // Copies the smaller size: growing 10 to 40 copies 10 and leaves 30 bytes uncleared, shrinking
    // 10 to 4 copies 4.
    std::memcpy(n, block, b->size < size ? b->size : size);
    LangHeapFree(block);
    return n;
}
}
