// Heap primitives of the outside language module QRLLANG, as the host services use them:
// a heap is a set of blocks released together; a block knows its own heap. They keep no state
// of the module's start and end, so they serve until the process ends (the heaps are
// destroyed after LangTerm). Ordinals: 226 create, 227 destroy and 230 block size are ours;
// 228 alloc, 229 free and 232 realloc.
#pragma once

#include <cstdint>

extern "C" {

typedef std::uint32_t HeapHandle;  // 0 = no heap

// A new empty heap; 0 on failure. flags: always 0.
HeapHandle LangHeapCreate(std::uint16_t flags);
// Releases the heap and every block in it. Unknown handles are ignored.
void LangHeapDestroy(HeapHandle heap);
// At least size bytes in the heap (contents not cleared); null on failure or an unknown heap.
void* LangHeapAlloc(HeapHandle heap, std::uint16_t size);
// Releases one block; its heap is found from the block. Null is ignored.
void LangHeapFree(void* block);
// The block's usable size; 0 for null or a block that is not one of ours.
std::uint16_t LangHeapBlockSize(void* block);
// A block of the new size with the old contents (it may move); null with the old block intact.
void* LangHeapRealloc(void* block, std::uint16_t size);
}
