// Values of container objects, read and written through a buffer of their own.
#include "host/container_internal.h"

#include <algorithm>

namespace merok::host {

namespace {

// With the terminator added, the longest string still fits the 16-bit size given to
// UtilStringResize: 65534 + 1 = 65535.
constexpr std::uint32_t kMaxStringBytes = 65534;

// Builds the record for a library value already obtained. The heap records come zeroed, so
// position, buffer_start, offset, left and loaded all start at 0. The handle is noted live last,
// when the record is complete and in its object's list.
ContainerDataRecord* data_record(ContainerObjectRecord* o, CMValue library, std::uint32_t size,
                                 std::uint16_t buffer_size) {
    ContainerRecord* c = o->container;
    auto* d = heap_record<ContainerDataRecord>(c->heap);
    if (!d) return nullptr;
    d->buffer = heap_record<std::uint8_t>(c->heap, buffer_size);
    if (!d->buffer || UtilListAppend(o->values, d) != 0) {
        QLFREE(d->buffer);
        QLFREE(d);
        return nullptr;
    }
    d->library = library;
    d->size = size;
    d->object = o;
    d->buffer_size = buffer_size;
    d->state = kValueFresh;
    note_live(d, c->heap);
    return d;
}

// Reads the next piece at buffer_start and then moves buffer_start past it. While a piece is
// loaded, buffer_start is therefore the value offset of the piece's end, and its beginning is
// buffer_start - (offset + left); CONTAINERSEEK relies on this.
void load_piece(ContainerDataRecord* d) {
    CMSize got = CM(CMReadValueData, d->library, d->buffer, d->buffer_start, d->buffer_size);
    got = std::min<CMSize>(got, d->buffer_size);
    d->buffer_start += got;
    d->loaded = 1;
    d->left = static_cast<std::uint16_t>(got);
    d->offset = 0;
    // A short read marks the end of the value: 10 bytes got into a buffer of 11 set last, so
    // data_read stops without another load.
    d->last = got < d->buffer_size;
}

}  // namespace

ContainerDataRecord* data_new(ContainerObjectRecord* o, int kind) {
    ContainerRecord* c = o->container;
    CMValue v = CM(_CMNewValue, o->library, c->properties[kind], c->types[kind]);
    if (!v) return nullptr;
    ContainerDataRecord* d = data_record(o, v, 0, kNewValueBuffer);
    if (d) add_flags(c, kValsAdd | kHdrMod);
    return d;
}

// Opens an existing value, or gives null when the object has none of this kind. A value of up to
// 32768 bytes fits in one load; a larger one is read in pieces of 32768.
ContainerDataRecord* data_open(ContainerObjectRecord* o, int kind) {
    ContainerRecord* c = o->container;
    if (CM(CMCountValues, o->library, c->properties[kind], c->types[kind]) == 0) return nullptr;
    CMValue v = CM(CMUseValue, o->library, c->properties[kind], c->types[kind]);
    if (!v) return nullptr;
    CMSize size = CM(CMGetValueSize, v);
    // One byte more than the value lets the first load see the end of it.
    std::uint16_t buffer_size = size <= kLargestSingleRead
                                    ? static_cast<std::uint16_t>(size + 1)
                                    : static_cast<std::uint16_t>(kLargestSingleRead);
    return data_record(o, v, size, buffer_size);
}

// Writes out pending bytes. In the pending state buffer_start is the value offset of the first
// buffered byte, unlike after a load. With 100 bytes pending at 50 in a value of 120, size becomes
// 150 and both buffer_start and position end at 150.
void data_flush(ContainerDataRecord* d) {
    if (d->state != kValuePending) return;
    if (d->offset) {
        CM(CMWriteValueData, d->library, d->buffer, d->buffer_start, d->offset);
        // A value written is a change that the file must get at close.
        add_flags(d->object->container, kValsMod | kHdrMod);
    }
    d->state = kValueFlushed;
    // Overwriting inside the value must not shrink the recorded size, so it only grows here.
    d->size = std::max(d->size, d->buffer_start + d->offset);
    d->left = d->buffer_size;
    // The buffer holds written bytes, not a loaded piece; clearing this makes the next read load
    // from buffer_start.
    d->loaded = 0;
    d->buffer_start += d->offset;
    d->position = d->buffer_start;
    d->offset = 0;
}

// Takes the record out of its object's list and the live set before freeing it. The library value
// is left alone: the caller releases or deletes it.
void data_drop(ContainerDataRecord* d) {
    UtilListRemove(d->object->values, d);
    forget_live(d);
    QLFREE(d->buffer);
    QLFREE(d);
}

// The record goes even when the flush or the release throws, so the handle is stale after this
// call either way; the exception still reaches the caller.
void data_close(ContainerDataRecord* d) {
    try {
        data_flush(d);
        CM(CMReleaseValue, d->library);
    } catch (...) {
        data_drop(d);
        throw;
    }
    data_drop(d);
}

// Copies into the buffer and flushes each time it fills. Writing 10000 bytes to a fresh 8192-byte
// buffer flushes 8192, then leaves 1808 pending until a later write fills the buffer, or a read,
// seek or close flushes it.
std::uint32_t data_write(ContainerDataRecord* d, const void* source, std::uint32_t count) {
    if (d->state != kValuePending) {
        // A fresh buffer starts where the caller is, also after a read or a seek.
        d->buffer_start = d->position;
        // A piece loaded by an earlier read is given up here, as its bytes are about to be
        // overwritten.
        d->loaded = 0;
        d->left = d->buffer_size;
        d->offset = 0;
    }
    auto* in = static_cast<const std::uint8_t*>(source);
    for (std::uint32_t done = 0; done < count;) {
        std::uint16_t n =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(count - done, d->left));
        std::memcpy(d->buffer + d->offset, in + done, n);
        d->offset = static_cast<std::uint16_t>(d->offset + n);
        d->position += n;
        d->left = static_cast<std::uint16_t>(d->left - n);
        done += n;
        d->state = kValuePending;
        // The flush sets left back to the buffer size, so the next pass has room and the loop
        // moves on.
        if (d->offset == d->buffer_size) data_flush(d);
    }
    return count;
}

// Returns fewer bytes than asked only when the value ends first. Pending writes are flushed
// beforehand, because the same buffer serves both directions.
std::uint32_t data_read(ContainerDataRecord* d, void* destination, std::uint32_t count) {
    data_flush(d);
    if (!d->loaded) load_piece(d);
    auto* out = static_cast<std::uint8_t*>(destination);
    std::uint32_t done = 0;
    while (done < count) {
        if (d->left == 0) {
            if (d->last) break;
            load_piece(d);
            // A piece that filled the buffer exactly does not show the end; the following load
            // then brings nothing, and the loop stops here.
            if (d->left == 0) break;
            continue;
        }
        std::uint16_t n =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(count - done, d->left));
        std::memcpy(out + done, d->buffer + d->offset, n);
        d->offset = static_cast<std::uint16_t>(d->offset + n);
        d->position += n;
        d->left = static_cast<std::uint16_t>(d->left - n);
        done += n;
    }
    return done;
}

}  // namespace merok::host

using namespace merok::host;

extern "C" {

// The kind is checked before data_new uses it to index the container's property and type arrays.
// The last argument is ignored.
ContainerDataHandle CONTAINERDATANEW(ContainerObjectHandle o, std::uint8_t kind, std::uint32_t) {
    return host_call(static_cast<ContainerDataHandle>(nullptr), [&]() -> ContainerDataHandle {
        return valid(o) && kind < kDataKinds ? data_new(o, kind) : nullptr;
    });
}

ContainerDataHandle CONTAINERDATAOPEN(ContainerObjectHandle o, std::uint8_t kind, std::uint32_t) {
    return host_call(static_cast<ContainerDataHandle>(nullptr), [&]() -> ContainerDataHandle {
        return valid(o) && kind < kDataKinds ? data_open(o, kind) : nullptr;
    });
}

std::uint16_t CONTAINERDATACLOSE(ContainerDataHandle d) {
    return host_call(std::uint16_t{0}, [&]() -> std::uint16_t {
        if (!valid(d)) return 0;
        data_close(d);
        return 1;
    });
}

std::uint16_t CONTAINERDATADELETE(ContainerDataHandle d) {
    return host_call(std::uint16_t{0}, [&]() -> std::uint16_t {
        if (!valid(d)) return 0;
        // The container and library value are copied out first, since data_drop frees the record
        // that leads to them.
        ContainerRecord* c = d->object->container;
        CMValue library = d->library;
        data_drop(d);  // bytes still in the buffer go with the value
        CM(CMDeleteValue, library);
        add_flags(c, kValsDel | kHdrMod);
        return 1;
    });
}

std::int16_t CONTAINERWRITE(ContainerDataHandle d, const void* source, std::uint16_t count) {
    return host_call(std::int16_t{-1}, [&]() -> std::int16_t {
        // A null source is accepted only with a count of zero, when there is nothing to copy.
        if (!valid(d) || (!source && count)) return -1;
        return static_cast<std::int16_t>(data_write(d, source, count));
    });
}

std::int16_t CONTAINERREAD(ContainerDataHandle d, void* destination, std::uint16_t count) {
    return host_call(std::int16_t{-1}, [&]() -> std::int16_t {
        if (!valid(d) || (!destination && count)) return -1;
        return static_cast<std::int16_t>(data_read(d, destination, count));
    });
}

// Stores a two-byte length, low byte first, then the text without its terminator: 300 characters
// start with 0x2C, 0x01. A text that is too long writes nothing, not even the length.
void CONTAINERWRITESTRING(ContainerDataHandle d, const char* text) {
    host_call(0, [&] {
        if (!valid(d) || !text) return 0;
        std::size_t n = std::strlen(text);
        if (n > kMaxStringBytes) return 0;
        std::uint8_t count[2] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
        data_write(d, count, 2);
        if (n) data_write(d, text, static_cast<std::uint32_t>(n));
        return 0;
    });
}

// Reads what CONTAINERWRITESTRING stores. A stale handle or a value with fewer than two bytes left
// gives an empty string.
void CONTAINERREADSTRING(ContainerDataHandle d, char** variable) {
    host_call(0, [&] {
        if (!variable) return 0;
        if (!valid(d)) {
            UtilStringAssign(variable, "");
            return 0;
        }
        std::uint8_t count[2] = {};
        if (data_read(d, count, 2) < 2) {
            UtilStringAssign(variable, "");
            return 0;
        }
        std::uint32_t n = static_cast<std::uint32_t>(count[0] | (count[1] << 8));
        // The count is checked against what the value really holds.
        std::uint32_t there = d->size > d->position ? d->size - d->position : 0;
        // A stored length of 500 with only 20 bytes left after it gives 20, so the string is not
        // sized from the length alone.
        std::uint32_t want = std::min({n, there, kMaxStringBytes});
        if (UtilStringResize(variable, static_cast<std::uint16_t>(want + 1)) != 0) return 0;
        // The terminator goes after the bytes actually read, which may be fewer than wanted.
        std::uint32_t got = want ? data_read(d, *variable, want) : 0;
        (*variable)[got] = 0;
        return 0;
    });
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end, where the offset
// must not be positive. The result is the new position, or -1 with the position unchanged.
std::int32_t CONTAINERSEEK(ContainerDataHandle d, std::int32_t offset, std::uint16_t origin) {
    return host_call(std::int32_t{-1}, [&]() -> std::int32_t {
        if (!valid(d)) return -1;
        data_flush(d);
        std::int32_t result = -1;
        auto reposition = [&](std::int64_t target) {
            // A target equal to the size is allowed, so that a following write appends.
            if (target < 0 || target > static_cast<std::int64_t>(d->size)) return;
            d->position = d->buffer_start = static_cast<std::uint32_t>(target);
            d->loaded = 0;
            d->offset = d->left = 0;
            result = static_cast<std::int32_t>(target);
        };
        if (origin == 0) {
            reposition(offset);
        } else if (origin == 2) {
            if (offset <= 0) reposition(static_cast<std::int64_t>(d->size) + offset);
        } else if (origin == 1) {
            std::int64_t target = static_cast<std::int64_t>(d->position) + offset;
            std::uint32_t piece = d->offset + d->left;
            std::int64_t piece_start = static_cast<std::int64_t>(d->buffer_start) - piece;
            // A move within the loaded piece needs no new load. With bytes 0 to 99 loaded and
            // position 30, an offset of 20 gives target 50, offset 50 and left 50. Without loaded
            // set, offset and left describe no piece, hence the first test.
            if (d->loaded && target >= piece_start && target <= d->buffer_start) {
                // Here buffer_start stays at the piece's end; data_write sets it from position
                // before buffering anything.
                d->offset = static_cast<std::uint16_t>(target - piece_start);
                d->left = static_cast<std::uint16_t>(piece - d->offset);
                d->position = static_cast<std::uint32_t>(target);
                result = static_cast<std::int32_t>(target);
            } else {
                reposition(target);
            }
        }
        d->state = kValueRepositioned;
        return result;
    });
}

ContainerObjectHandle CONTAINERGETOBJECTFROMDATA(ContainerDataHandle d) {
    return valid(d) ? d->object : nullptr;
}
ContainerHandle CONTAINERGETCNTRFROMDATA(ContainerDataHandle d) {
    return valid(d) ? d->object->container : nullptr;
}
}
