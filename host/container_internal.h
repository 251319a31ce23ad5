// What the container, object and value code share inside the host services. These functions
// raise ContainerError for library errors and answer null where an allocation failed.
#pragma once

#include "host/container_library.h"
#include "host/container_records.h"

#include <string>

namespace merok::host {

// Registers the sixteen properties and their types in the container, in registration order.
void register_schema(ContainerRecord* c);
// The data kind of one of the container's properties, kNoDataKind for another property.
int data_kind_of(const ContainerRecord* c, CMProperty property);

// A stored name read as at most max_bytes bytes, cut at its NUL and always terminated.
std::string read_name(CMValue value, std::size_t max_bytes);
// The next object after previous that has the kind's name property.
CMObject next_named(ContainerRecord* c, CMObject previous, std::uint8_t kind);
// The first object of the kind with that name (compared as the kind compares), or null.
CMObject find_object(ContainerRecord* c, std::uint8_t kind, const char* name,
                     std::size_t read_bytes);
bool names_equal(std::uint8_t kind, const std::string& a, const char* b);

ContainerObjectRecord* object_record(ContainerRecord* c, CMObject library, std::uint8_t kind);
void object_close(ContainerObjectRecord* o);  // closes (and flushes) its open values first
void object_drop(ContainerObjectRecord* o);   // forgets the record and its values, no library calls

ContainerDataRecord* data_new(ContainerObjectRecord* o, int data_kind);
ContainerDataRecord* data_open(ContainerObjectRecord* o, int data_kind);
void data_flush(ContainerDataRecord* d);
void data_close(ContainerDataRecord* d);
void data_drop(ContainerDataRecord* d);
std::uint32_t data_write(ContainerDataRecord* d, const void* source, std::uint32_t count);
std::uint32_t data_read(ContainerDataRecord* d, void* destination, std::uint32_t count);

// Flushes every open value of the container (they stay open).
void flush_open_values(ContainerRecord* c);
// Closes every open object and value; flush: write pending bytes first (else they are dropped).
void close_open_objects(ContainerRecord* c, bool flush);

// A copy buffer of kCopyPiece bytes in a container's heap, freed when it goes.
class CopyBuffer {
public:
    explicit CopyBuffer(ContainerRecord* c) : p_(heap_record<std::uint8_t>(c->heap, kCopyPiece)) {}
    ~CopyBuffer() { QLFREE(p_); }
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;
    std::uint8_t* get() const { return p_; }

private:
    std::uint8_t* p_;
};

// Copies a value's bytes in pieces through buffer (kCopyPiece bytes).
void copy_value_data(CMValue from, CMValue to, std::uint8_t* buffer);
// Copies every value of one property of the object onto target, registering their global
// names in the target container.
void copy_property_values(CMObject from, CMProperty property, ContainerRecord* target, CMObject to,
                          std::uint8_t* buffer);
// Every object of source into target; false when no buffer could be had.
bool copy_container(ContainerRecord* source, ContainerRecord* target);

}  // namespace merok::host
