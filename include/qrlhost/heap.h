// QRLHOST named heaps: a process-wide registry of the heaps the host makes, the default heap
// "MemHeap" with its named users, allocation counting and forced allocation failure.
#pragma once

#include <cstdint>

extern "C" {

typedef std::uint32_t HeapHandle;  // 0 = no heap

std::int16_t QLCREATEHEAP(std::uint32_t options, HeapHandle* out);
std::int16_t QLCREATENAMEDHEAP(std::uint32_t options, const char* name, HeapHandle* out);
std::int16_t QLCREATEDEFHEAP();
std::int16_t QLDESTROYHEAP(HeapHandle heap);
std::int16_t QLDESTROYALLHEAPS();
std::int16_t QLALLOC(HeapHandle heap, std::uint16_t size, void** out);
std::int16_t QLREALLOC(void* block, std::uint16_t size, void** out);
std::int16_t QLFREE(void* block);
std::int16_t QLQUERYHEAP(std::uint32_t a, std::uint32_t b);
std::int16_t QLQUERYSIZE(void* block, std::uint16_t* out);
std::int16_t QLQUERYHEAPOPTIONS(std::uint32_t a, std::uint32_t b);
std::int16_t QLQUERYHEAPSTATS(std::uint32_t heap, void* out);
HeapHandle QLQUERYDEFHEAP();
std::int16_t QLUSEDEFAULTHEAP(const char* client);
std::int16_t QLRELEASEDEFAULTHEAP(const char* client);
std::uint32_t QLMEMQUERYTOTALALLOCS();
std::int16_t QLMEMFORCEALLOCFAIL(std::int32_t countdown, std::int32_t failures);
// lines: string variables of the utility module (char*), capacity: their number.
std::uint16_t QLMEMFORMATHEAPINFO(char** lines, std::uint16_t capacity);
std::int16_t QLQUERYHEAPCOUNT(std::uint32_t heap, std::uint32_t* out);
std::uint16_t QLISHEAP(HeapHandle heap);
}
