// Dynamic arrays: the block that holds an array's bounds and elements (column-major, up to
// eight dimensions, at most 65,535 bytes with its header), REDIM, ERASE and the bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/core/symbol_records.h"
#include "script/core/values/value_session.h"

namespace merok::script {

inline constexpr std::uint32_t kMaxArrayBlock = 65535;

struct ArrayBounds {
    std::int16_t lower;
    std::uint16_t count;
};

// The declaration's descriptor: kind byte, number of dimensions, six further bytes, bounds.
struct ArrayDescriptor {
    std::uint8_t kind = 14;
    std::uint8_t dimensions = 0;
    std::uint8_t extra[6] = {};
    ArrayBounds bounds[kMaxArrayDimensions] = {};
};

// What the elements hold, for releasing them.
enum ElementClass : std::uint8_t {
    ElementPlain,    // numbers, fixed-length strings
    ElementString,   // a RunString handle (4 bytes)
    ElementVariant,  // a whole ValueSlot
    ElementObject,   // a 32-bit object handle
    ElementRecord,   // an instance of a user-defined type, members inline
};

// The TYPE of record elements: its module (by reference) and symbol.
struct ElementType {
    std::uint32_t module = 0;
    std::uint16_t symbol = 0;
};

struct ArrayBlock {
    std::uint8_t* data = nullptr;
    ArrayDescriptor* descriptor = nullptr;
    std::uint16_t elementSize = 0;
    ElementClass elementClass = ElementPlain;
    ElementType recordType;
    ArrayDescriptor copy;
    std::vector<std::uint8_t> storage;
};

// Bytes of the block's header before its elements in the stored layout.
inline std::uint32_t ArrayHeaderSize(int dimensions) {
    return 20 + 4 * static_cast<std::uint32_t>(dimensions);
}
std::uint32_t ArrayElementCount(const ArrayDescriptor& d);

// One dimension's new bounds as popped from the stack.
struct RedimBounds {
    std::int32_t lower, upper;
};

// REDIM [PRESERVE]: block is null for an array without bounds. dimensions: the declared count.
// Errors: 9 (bounds, dimension count, PRESERVE changing more than the last dimension), 171
// (block above 65,535 bytes). On an error the array keeps its bounds and elements. Without
// PRESERVE the old elements' strings and objects are released and the elements zeroed.
void RedimArray(ValueSession& s, std::unique_ptr<ArrayBlock>& block, int dimensions,
                ElementClass cls, std::uint16_t elementSize, const RedimBounds* bounds,
                bool preserve, ElementType recordType = {});

// ERASE: releases what the elements hold and frees the block.
void EraseArray(ValueSession& s, std::unique_ptr<ArrayBlock>& block);

// Releases the strings and objects of count elements at data.
void ReleaseElements(ValueSession& s, ElementClass cls, std::uint8_t* data, std::uint32_t count,
                     std::uint16_t elementSize, ElementType recordType = {});
// Releases the strings and objects held by the members of one record, by the TYPE's layout
// (record_layout.cpp).
void ReleaseRecordMembers(ValueSession& s, ElementType type, std::uint8_t* record);

// Column-major element number of the subscripts; error 9 outside the bounds or for a count of
// subscripts other than the array's.
std::uint32_t ElementNumber(const ArrayDescriptor& d, const std::int32_t* subscripts, int count);
// LBOUND / UBOUND of dimension (1-based); error 9 for a dimension out of range.
std::int32_t ArrayBound(const ArrayDescriptor& d, int dimension, bool upper);

}  // namespace merok::script
