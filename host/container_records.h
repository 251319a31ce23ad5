// The records behind container, object and value handles. They live in the container's named
// heap and go with it; a set of live records lets every export refuse a stale handle before
// reading it.
#pragma once

#include "qrlhost/container.h"
#include "qrlhost/heap.h"

#include "host/container_schema.h"
#include "platform/containerhandlers/bento_handlers.h"
#include "platform/outside/qrlutil/qrlutil.h"

#include <cstdint>
#include <cstring>
#include <new>

extern "C" {

struct ContainerRecord {
    ContainerRecord* self;
    CMContainer library;
    CMRefCon refcon;
    CMProperty properties[merok::host::kDataKinds];
    CMType types[merok::host::kDataKinds];
    std::uint8_t header[8];
    char* path;     // the file the container stands for
    char* discard;  // the working file the library writes (host path); null in READ mode
    HeapHandle heap;
    std::uint8_t mode;
    UtilList* objects;  // open ContainerObjectRecords
    ContainerRecord* self2;
};

struct ContainerObjectRecord {
    CMObject library;
    std::uint8_t kind;
    ContainerRecord* container;
    UtilList* values;  // open ContainerDataRecords
};

struct ContainerDataRecord {
    CMValue library;
    std::uint32_t buffer_start;
    std::uint32_t position;
    std::uint32_t size;
    ContainerObjectRecord* object;
    std::uint8_t* buffer;
    std::uint16_t offset;
    std::uint16_t left;
    std::uint16_t buffer_size;
    std::uint8_t loaded;
    std::uint8_t last;
    std::uint16_t state;
};
}

namespace merok::host {

enum : std::uint16_t {
    kValueFresh = 0,
    kValuePending = 2,
    kValueFlushed = 3,
    kValueRepositioned = 4
};
constexpr std::uint16_t kNewValueBuffer = 8192;
constexpr std::uint32_t kLargestSingleRead = 32768;
constexpr std::uint32_t kCopyPiece = 8192;

// A zeroed record in the heap; null when the heap has no room.
template <class T>
T* heap_record(HeapHandle heap, std::size_t size = sizeof(T)) {
    void* p = nullptr;
    if (size > 0xFFFF || QLALLOC(heap, static_cast<std::uint16_t>(size), &p) != 0) return nullptr;
    std::memset(p, 0, size);
    return static_cast<T*>(p);
}

char* heap_copy(HeapHandle heap, const char* text);

void note_live(const void* record, HeapHandle heap);
void forget_live(const void* record);
bool is_live(const void* record);

// Screen enumeration cursors: known apart from object handles, by the container they walk.
void note_cursor(const ContainerObjectRecord* cursor, const ContainerRecord* c);
void forget_cursor(const ContainerObjectRecord* cursor);
void forget_cursors_of(const ContainerRecord* c);
const ContainerRecord* cursor_container(const ContainerObjectRecord* cursor);

bool valid(ContainerHandle c);
bool valid(ContainerObjectHandle o);
bool valid(ContainerDataHandle d);

std::uint16_t header_field(const ContainerRecord* c, int offset);
void set_header_field(ContainerRecord* c, int offset, std::uint16_t v);
void add_flags(ContainerRecord* c, std::uint16_t flags);
constexpr int kHeaderMagic = 0, kHeaderVersion = 2, kHeaderFlags = 4, kHeaderReserved = 6;

}  // namespace merok::host
