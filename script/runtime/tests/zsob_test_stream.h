// A host stream for ZSISAVE and ZSILOAD kept in memory, and a compile helper, for the tests
// of compiled module files.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "script/runtime/modules/zsob_format.h"
#include "zsi.h"

namespace merok::script::testing {

// Saved records, read back in order from `next`.
struct MemoryStream {
    std::vector<ZsobRecord> records;
    std::size_t next = 0;
    std::uint8_t buffer[kZsobRecordMax];
    bool fail = false;

    // The stream value that names this stream for StreamProc (valid while it lives).
    std::uintptr_t handle() {
        Table().push_back(this);
        return Table().size() - 1;
    }
    static std::vector<MemoryStream*>& Table() {
        static std::vector<MemoryStream*> streams;
        return streams;
    }
    // Writes bytes at `offset` of the stored block whose chunks have `type`.
    void Patch(std::uint16_t type, std::size_t offset, std::vector<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) {
            bool done = false;
            for (auto& r : records) {
                if (r.type != type) continue;
                std::size_t start = r.data[0] | (r.data[1] << 8);
                if (offset >= start && offset < start + r.data.size() - 2) {
                    r.data[2 + offset - start] = b;
                    done = true;
                }
            }
            EXPECT_TRUE(done) << "no chunk holds offset " << offset;
            ++offset;
        }
    }
};

inline void* StreamProc(std::uint32_t stream, std::uint16_t type, std::uint16_t length,
                        std::uint16_t* out_type, std::uint16_t* out_length) {
    MemoryStream* ms = MemoryStream::Table().at(stream);
    if (ms->fail) return nullptr;
    if (out_type) {  // load form
        if (ms->next >= ms->records.size()) return nullptr;
        const ZsobRecord& r = ms->records[ms->next++];
        *out_type = r.type;
        *out_length = static_cast<std::uint16_t>(r.data.size());
        if (!r.data.empty()) std::memcpy(ms->buffer, r.data.data(), r.data.size());
        return ms->buffer;
    }
    if (type)
        ms->records.push_back({type, std::vector<std::uint8_t>(ms->buffer, ms->buffer + length)});
    return ms->buffer;
}

inline std::uint16_t FailOnCompileError(ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id,
                                        std::uint16_t line, const char* text, const char*) {
    ADD_FAILURE() << "compile error " << id << " line " << line << ": " << (text ? text : "");
    return 0;
}

inline ZSIMODULE CompileText(ZSISESSION session, const char* name, const char* text) {
    ZSISOURCESTREAM src{text, nullptr, 0};
    ZSIMODULE m = 0;
    EXPECT_EQ(ZSICOMPILE(session, name, reinterpret_cast<uintptr_t>(&src), nullptr, ZSI_READ_STREAM,
                         FailOnCompileError, ZSI_COMPILE_REPLACE, &m),
              0);
    return m;
}

}  // namespace merok::script::testing
