// Named heaps of variable-size blocks. A heap is a chain of segments, each a 64 KB-aligned
// region with its own local heap; every segment begins with a pointer to its heap, so a
// block's heap is found from the block's address alone.
#pragma once

#include "zas.h"

#include <cstddef>
#include <cstdint>

namespace merok::services {

MmHeap HeapCreate(const char* name, std::uint16_t flags);
void HeapDestroy(MmHeap heap);
MmBlock BlockAlloc(MmHeap heap, std::uint16_t size, std::uint16_t flags);
std::uint16_t BlockSize(MmBlock block);
MmBlock BlockResize(MmBlock block, std::uint16_t size, std::uint16_t flags);
std::uint16_t BlockFree(MmBlock block);
std::uint32_t HeapInfo(MmHeap heap, std::uint16_t item, char* buf, std::uint16_t len);
MmHeap HeapFromBlock(MmBlock block);

// Counts of a heap, for the heap's own users and its tests.
struct HeapStats {
    std::uint32_t live_blocks;
    std::uint32_t bytes_in_use;
    std::uint16_t segments;
};
HeapStats HeapStatsOf(MmHeap heap);
// The heaps of the process made and not destroyed yet.
std::size_t LiveHeapCount();

}  // namespace merok::services
