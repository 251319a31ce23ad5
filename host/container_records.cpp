/*
 * Decides whether a handle may be used, and keeps the header flags and schema tables of a
 * container. Records are noted by address with their heap, and valid() looks the address up before
 * reading through it, then climbs from value to object to container. Enumeration cursors have a
 * map of their own, so they never pass as open objects. Both maps are static and lose a heap's
 * entries when the heap goes.
 */
#include "host/container_internal.h"

#include "host/heap_watch.h"
#include "merok/bytes.h"

#include <unordered_map>

namespace merok::host {

namespace {

std::unordered_map<const ContainerObjectRecord*, const ContainerRecord*>& cursors() {
    static std::unordered_map<const ContainerObjectRecord*, const ContainerRecord*> m;
    return m;
}

// Live records by the heap they are in: when a heap goes, its records are forgotten.
std::unordered_map<const void*, HeapHandle>& live() {
    // Runs once, on the first use of live(), to register the watcher. The callback calls live()
    // itself, so it must not fire before this initialiser has returned.
    static std::unordered_map<const void*, HeapHandle> s = [] {
        watch_heaps([](HeapHandle h) {
            std::erase_if(live(), [&](const auto& e) { return e.second == h; });
            // Reads the container record, so the heap's memory must still be readable when the
            // watcher is called.
            std::erase_if(cursors(), [&](const auto& e) { return e.second->heap == h; });
        });
        return std::unordered_map<const void*, HeapHandle>{};
    }();
    return s;
}

}  // namespace

void note_cursor(const ContainerObjectRecord* cursor, const ContainerRecord* c) {
    cursors()[cursor] = c;
}
void forget_cursor(const ContainerObjectRecord* cursor) {
    cursors().erase(cursor);
}
// Only the entries go; the cursors' memory is not freed here.
void forget_cursors_of(const ContainerRecord* c) {
    std::erase_if(cursors(), [&](const auto& e) { return e.second == c; });
}
const ContainerRecord* cursor_container(const ContainerObjectRecord* cursor) {
    auto it = cursors().find(cursor);
    return it == cursors().end() ? nullptr : it->second;
}

char* heap_copy(HeapHandle heap, const char* text) {
    std::size_t n = std::strlen(text);
    auto* p = heap_record<char>(heap, n + 1);
    if (p) std::memcpy(p, text, n + 1);
    return p;
}

void note_live(const void* record, HeapHandle heap) {
    live()[record] = heap;
}
void forget_live(const void* record) {
    live().erase(record);
}
bool is_live(const void* record) {
    return record && live().count(record);
}

// The map holds all sorts of records, so a live address alone does not prove a container; the two
// self pointers do that.
bool valid(ContainerHandle c) {
    return is_live(c) && c->self == c && c->self2 == c;
}
bool valid(ContainerObjectHandle o) {
    return is_live(o) && valid(o->container);
}
bool valid(ContainerDataHandle d) {
    return is_live(d) && valid(d->object);
}

std::uint16_t header_field(const ContainerRecord* c, int offset) {
    return merok::load_u16(c->header + offset);
}
void set_header_field(ContainerRecord* c, int offset, std::uint16_t v) {
    merok::store_u16(c->header + offset, v);
}
// Only sets bits: 0x0001 with 0x0004 added gives 0x0005.
void add_flags(ContainerRecord* c, std::uint16_t flags) {
    set_header_field(c, kHeaderFlags,
                     static_cast<std::uint16_t>(header_field(c, kHeaderFlags) | flags));
}

// Handles are stored by data kind, whatever the registration order, and all properties are
// registered before the first type.
void register_schema(ContainerRecord* c) {
    for (std::uint8_t k : kRegistrationOrder)
        c->properties[k] = CM(CMRegisterProperty, c->library, kPropertyNames[k]);
    for (std::uint8_t k : kRegistrationOrder)
        c->types[k] =
            CM(CMRegisterType, c->library, kIsStringData[k] ? kStringDataType : kBinaryDataType);
}

// Compares handles, not names, so property must come from this same container.
int data_kind_of(const ContainerRecord* c, CMProperty property) {
    for (int k = 0; k < kDataKinds; ++k)
        if (c->properties[k] == property) return k;
    return kNoDataKind;
}

}  // namespace merok::host
