// Opens bytes as a container through in-memory file handlers and reads everything in it:
// shared by the reader's robustness test and its fuzz target.
#pragma once

#include "platform/container/container_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace reader_exercise {

// Serves as the reference constant of the handlers below, which cast it back, so it must outlive
// the container opened on it.
struct MemoryFileRef {
    std::vector<std::uint8_t> bytes;
};

// The count only grows, so callers compare it before and after a step.
inline int& error_count() {
    static int n = 0;
    return n;
}

// The mode is ignored and the bytes are kept, which lets a test reopen what it has just written. A
// new container needs a fresh, empty MemoryFileRef.
inline std::int32_t mem_open(CMRefCon, std::int32_t) {
    return 0;
}
inline std::int32_t mem_close(CMRefCon) {
    return 0;
}
inline std::int32_t mem_flush(CMRefCon) {
    return 0;
}
// The offset is checked first because the subtraction would wrap past the end. With 10 bytes, a
// read of 4 at offset 8 returns 2.
inline std::int32_t mem_read(CMRefCon f, CMSize offset, void* buffer, CMSize count) {
    auto& b = static_cast<MemoryFileRef*>(f)->bytes;
    if (offset >= b.size()) return 0;
    CMSize n = std::min<CMSize>(count, static_cast<CMSize>(b.size() - offset));
    std::memcpy(buffer, b.data() + offset, n);
    return static_cast<std::int32_t>(n);
}
// A write past the end grows the file, and a gap is filled with zeros.
inline std::int32_t mem_write(CMRefCon f, CMSize offset, const void* buffer, CMSize count) {
    auto& b = static_cast<MemoryFileRef*>(f)->bytes;
    if (b.size() < offset + count) b.resize(offset + count);
    std::memcpy(b.data() + offset, buffer, count);
    return static_cast<std::int32_t>(count);
}
inline std::int64_t mem_size(CMRefCon f) {
    return static_cast<std::int64_t>(static_cast<MemoryFileRef*>(f)->bytes.size());
}
inline void mem_error(CMErrorNbr, const char*) {
    ++error_count();
}

// Serves as both the session's and the container type's meta handler, so one table holds the error
// handler and the file handlers. An unknown operation gets null.
inline CMHandlerAddr memory_meta(CMType, const char* op) {
    struct E {
        const char* op;
        CMHandlerAddr h;
    };
    static const E table[] = {
        {CM_OP_OPEN, reinterpret_cast<CMHandlerAddr>(&mem_open)},
        {CM_OP_CLOSE, reinterpret_cast<CMHandlerAddr>(&mem_close)},
        {CM_OP_READ, reinterpret_cast<CMHandlerAddr>(&mem_read)},
        {CM_OP_WRITE, reinterpret_cast<CMHandlerAddr>(&mem_write)},
        {CM_OP_FLUSH, reinterpret_cast<CMHandlerAddr>(&mem_flush)},
        {CM_OP_SIZE, reinterpret_cast<CMHandlerAddr>(&mem_size)},
        {CM_OP_ERROR, reinterpret_cast<CMHandlerAddr>(&mem_error)},
    };
    for (const auto& e : table)
        if (std::strcmp(e.op, op) == 0) return e.h;
    return nullptr;
}

// Started at the first call and shared from then on. The type name "MEM" must be the one given
// when a container is opened.
inline CMSession session() {
    static CMSession s = [] {
        CMSession x = CMStartSession(&memory_meta, nullptr);
        CMSetMetaHandler(x, "MEM", &memory_meta);
        return x;
    }();
    return s;
}

// True when the bytes opened as a container; every value of it has then been read whole.
inline bool exercise_reader(std::span<const std::uint8_t> bytes) {
    MemoryFileRef file{{bytes.begin(), bytes.end()}};
    CMContainer c = CMOpenContainer(session(), &file, "MEM", 0);
    if (!c) return false;
    // Longer values are read in pieces: 10000 bytes take reads of 4096, 4096 and 1808.
    std::vector<std::uint8_t> buf(4096);
    for (CMObject o = CMGetNextObject(c, nullptr); o; o = CMGetNextObject(c, o)) {
        for (CMProperty p = CMGetNextObjectProperty(o, nullptr); p;
             p = CMGetNextObjectProperty(o, p)) {
            CMGetGlobalName(p);
            for (CMValue v = CMGetNextValue(o, p, nullptr); v; v = CMGetNextValue(o, p, v)) {
                CMSize size = CMGetValueSize(v);
                for (CMSize at = 0; at < size;) {
                    CMSize n = CMReadValueData(v, buf.data(), at, static_cast<CMSize>(buf.size()));
                    // A read that gives nothing must end the loop, or the offset would stay below
                    // the size for good.
                    if (!n) break;
                    at += n;
                }
            }
        }
    }
    // Has to come before file goes out of scope, since the container refers to it.
    CMAbortContainer(c);
    return true;
}

}  // namespace reader_exercise
