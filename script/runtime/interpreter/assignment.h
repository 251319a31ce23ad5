// Assignment with conversion to the declared type of the target.
#pragma once

#include <cstdint>
#include <vector>

#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"

namespace merok::script {

// An AssignRecord is two consecutive cells: the target, then the source value.
// The target cell: type = the declared ValueType (0 Variant); v.ptr = the target's storage
// (a 16-byte slot for a Variant, 2/4/8 bytes for numbers, a 32-bit string handle, a
// fixed-length buffer, a record, a 32-bit object handle); for a host property (36) v.object
// is the host object instead. aux = the type or property index in its owner, and bytes 12-15
// hold the owner (module or class), or for a fixed-length string (flag kSlotFixed) its length.
struct AssignTarget {
    static ValueSlot Make(void* storage, std::uint8_t declared, std::uint16_t index = 0,
                          std::uint32_t owner = 0);
    static ValueSlot Fixed(char* buffer, std::uint16_t length);
    static ValueSlot HostProperty(std::uint32_t object, std::uint32_t owner, std::uint16_t index);
};
// The owner of a record or host-property target (kept in bytes 12-15 of the target cell).
inline std::uint32_t TargetOwner(const ValueSlot& target) {
    return target.extra;
}

// Layout of a user-defined type, as the module's symbol table describes it.
struct RecordMember {
    enum Kind : std::uint8_t {
        Variant,
        String,
        FixedString,
        Record,
        FixedArray,
        DynamicArray,
        Scalar,
        Internal
    };
    Kind kind = Scalar;
    std::uint16_t offset = 0;
    std::uint16_t size = 0;                   // scalar size (2, 4, 8) or fixed-string length
    const struct RecordType* type = nullptr;  // nested record, or record elements of an array
    Kind elementKind = Scalar;                // kind of a fixed array's elements
    std::uint16_t elementCount = 0;           // elements of a fixed array (all dimensions)
    std::uint16_t elementSize = 0;            // bytes of one element
};
struct RecordType {
    std::uint16_t size = 0;
    std::vector<RecordMember> members;
};

// Stores the source into the target; raises 6, 13, 14, 91, 94, 157 or 51. On success the
// target owns the source's string or object reference and the source cell is left EMPTY;
// on an error the target is as it was (except a refused object reference, which becomes
// nothing).
void StoreValue(ValueSession& s, ValueSlot* record);
void StoreObjectRef(ValueSession& s, ValueSlot* record);
// Copies a record member by member; strings are duplicated, never shared.
void CopyRecord(ValueSession& s, const RecordType& type, void* destination, const void* source);

}  // namespace merok::script
