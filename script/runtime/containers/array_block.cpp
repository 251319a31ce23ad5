/*
 * Creates, resizes, indexes and frees dynamic arrays whose elements lie as raw bytes in one
 * vector. RedimArray checks the new bounds completely, then releases what is dropped, resizes the
 * storage and sets the block's fields anew. Since the bytes own strings and objects that the
 * vector knows nothing of, ReleaseElements has to run before any of them are cut off, cleared or
 * freed. ElementNumber and ArrayBound only read the descriptor.
 */
#include "script/runtime/containers/array_block.h"

#include <cstring>

#include "script/core/values/run_error.h"
#include "script/core/values/value_slot.h"
#include "script/core/values/value_strings.h"

namespace merok::script {

namespace {}  // namespace

// Bounds 1 To 3 and 0 To 4 give 15; no dimensions give 0. Three dimensions of 65,535 exceed 32
// bits and are answered as 0xFFFFFFFF, which the size check in RedimArray then refuses.
std::uint32_t ArrayElementCount(const ArrayDescriptor& d) {
    std::uint64_t n = d.dimensions ? 1 : 0;
    for (int i = 0; i < d.dimensions; ++i) n *= d.bounds[i].count;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

// Leaves the element bytes as they are, old handles included, so the caller must clear or discard
// them afterwards or they would be released twice.
void ReleaseElements(ValueSession& s, ElementClass cls, std::uint8_t* data, std::uint32_t count,
                     std::uint16_t elementSize, ElementType recordType) {
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* e = data + static_cast<std::size_t>(i) * elementSize;
        switch (cls) {
            case ElementString: {
                // Copied out because elements lie at byte offsets that need not be aligned for
                // their type.
                StringHandle h;
                std::memcpy(&h, e, sizeof h);
                if (h) ReleaseString(s, h);
                break;
            }
            case ElementVariant: {
                ValueSlot v;
                std::memcpy(&v, e, sizeof v);
                // Fixed and indirect strings are passed over; only the others are given back
                // through the slot.
                if (v.type == VtString && !(v.flags & (kSlotFixed | kSlotIndirect)))
                    ReleaseSlotString(s, v);
                else if ((v.type == VtScriptObject || v.type == VtHostObject) && v.v.object &&
                         s.objects.release)
                    s.objects.release(v.v.object);
                break;
            }
            case ElementObject: {
                std::uint32_t obj;
                std::memcpy(&obj, e, sizeof obj);
                if (obj && s.objects.release) s.objects.release(obj);
                break;
            }
            case ElementRecord:
                ReleaseRecordMembers(s, recordType, e);
                break;
            case ElementPlain:
                break;
        }
    }
}

void RedimArray(ValueSession& s, std::unique_ptr<ArrayBlock>& block, int dimensions,
                ElementClass cls, std::uint16_t elementSize, const RedimBounds* bounds,
                bool preserve, ElementType recordType) {
    if (dimensions < 1 || dimensions > kMaxArrayDimensions) RaiseRunError(kErrSubscript);
    // An existing array keeps its number of dimensions even without PRESERVE; only after ERASE can
    // a different count be given.
    if (block && block->copy.dimensions != dimensions) RaiseRunError(kErrSubscript);
    preserve = preserve && block;

    // New bounds, checked before anything changes.
    ArrayDescriptor next = block ? block->copy : ArrayDescriptor{};
    next.dimensions = static_cast<std::uint8_t>(dimensions);
    for (int i = 0; i < dimensions; ++i) {
        const RedimBounds& b = bounds[i];
        // Only the lower bound must fit 16 bits by itself; the upper one is limited through the
        // count.
        if (b.upper < b.lower || b.lower < INT16_MIN || b.lower > INT16_MAX)
            RaiseRunError(kErrSubscript);
        // Worked out in 64 bits, as the difference of two 32-bit bounds can overflow. For example,
        // -5 To 5 gives 11.
        const std::int64_t count = static_cast<std::int64_t>(b.upper) - b.lower + 1;
        const std::uint16_t stored = count > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(count);
        // The last dimension has the largest stride, so changing it only adds or cuts elements at
        // the end. Going from 3 by 4 to 3 by 5, element (i, j) counted from 0 stays at i + 3 * j.
        // Any other change would move elements, so it is refused.
        if (preserve && i < dimensions - 1 &&
            (block->copy.bounds[i].lower != b.lower || block->copy.bounds[i].count != count))
            RaiseRunError(kErrSubscript);
        if (count > 0xFFFF) RaiseRunError(kErrArrayTooLarge);
        next.bounds[i] = {static_cast<std::int16_t>(b.lower), stored};
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(ArrayElementCount(next)) * elementSize;
    const std::uint64_t size = bytes + ArrayHeaderSize(dimensions);
    // The limit includes the header: one dimension takes 24 bytes, which leaves room for 16,377
    // elements of 4 bytes.
    if (bytes == 0 || size > kMaxArrayBlock) RaiseRunError(kErrArrayTooLarge);

    std::unique_ptr<ArrayBlock> fresh;
    ArrayBlock* b = block.get();
    if (!b) {
        // Kept apart until the end, so an exception while allocating leaves the caller's pointer
        // null.
        fresh = std::make_unique<ArrayBlock>();
        b = fresh.get();
    }
    if (preserve && bytes < b->storage.size()) {
        // Elements that PRESERVE cuts off give back what they hold.
        const std::uint32_t kept = static_cast<std::uint32_t>(bytes / elementSize);
        // Must precede the resize, which would drop the handles. Cutting ten 4-byte elements to
        // six gives bytes 24 and kept 6, so the four from offset 24 on are released.
        ReleaseElements(s, b->elementClass, b->data + bytes, ArrayElementCount(b->copy) - kept,
                        b->elementSize, b->recordType);
    }
    if (block && !preserve) {
        // Uses the block's own class, size and count, which still describe the old elements; the
        // new values are stored further down.
        ReleaseElements(s, b->elementClass, b->data, ArrayElementCount(b->copy), b->elementSize,
                        b->recordType);
        // The resize zeroes only the bytes it adds, so the remaining ones are cleared here;
        // otherwise released handles would look live.
        std::fill(b->storage.begin(), b->storage.end(), 0);
    }
    b->storage.resize(static_cast<std::size_t>(bytes), 0);
    b->copy = next;
    // The resize may have moved the storage, so data is fetched again, and element pointers taken
    // before the call are no longer valid.
    b->data = b->storage.data();
    b->descriptor = &b->copy;
    b->elementSize = elementSize;
    b->elementClass = cls;
    b->recordType = recordType;
    if (fresh) block = std::move(fresh);
}

// Does nothing for an array without bounds. The pointer is null afterwards, which RedimArray takes
// as an array still to be created.
void EraseArray(ValueSession& s, std::unique_ptr<ArrayBlock>& block) {
    if (!block) return;
    ReleaseElements(s, block->elementClass, block->data, ArrayElementCount(block->copy),
                    block->elementSize, block->recordType);
    block.reset();
}

// With bounds 1 To 3 and 0 To 4, subscripts (2, 3) give 1 * 1 + 3 * 3 = 10. The first subscript
// varies fastest, and the result counts from 0.
std::uint32_t ElementNumber(const ArrayDescriptor& d, const std::int32_t* subscripts, int count) {
    if (d.dimensions == 0 || count != d.dimensions) RaiseRunError(kErrSubscript);
    std::uint32_t number = 0, stride = 1;
    for (int i = 0; i < count; ++i) {
        // The 64-bit difference cannot wrap, so a subscript far out of range is still caught.
        const std::int64_t k = static_cast<std::int64_t>(subscripts[i]) - d.bounds[i].lower;
        if (k < 0 || k >= d.bounds[i].count) RaiseRunError(kErrSubscript);
        number += static_cast<std::uint32_t>(k) * stride;
        stride *= d.bounds[i].count;
    }
    return number;
}

std::int32_t ArrayBound(const ArrayDescriptor& d, int dimension, bool upper) {
    if (dimension < 1 || dimension > d.dimensions) RaiseRunError(kErrSubscript);
    const ArrayBounds& b = d.bounds[dimension - 1];
    // Lower bound -2 with count 5 gives the upper bound 2. The count is made signed first so that
    // negative bounds come out right.
    return upper ? b.lower + static_cast<std::int32_t>(b.count) - 1 : b.lower;
}

}  // namespace merok::script
