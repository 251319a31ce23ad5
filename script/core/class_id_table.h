// The session's table of registered host class ids: entries numbered from 1 in a block that
// grows by 20 entries up to 500, chained by (class id AND 3).
#pragma once

#include <cstdint>
#include <vector>

#include "script/core/run_string.h"

namespace merok::script {

struct ClassIdEntry {
    std::uint16_t next = 0;  // next entry of the chain, 0 ends it
    std::uint16_t classId = 0;
    RunString name = 0;
    std::uint32_t module = 0;       // module that holds the class
    std::uint16_t classSymbol = 0;  // 0 until the class is registered
};

class ClassIdTable {
public:
    static constexpr std::uint16_t kGrowth = 20;
    static constexpr std::uint16_t kMaxCapacity = 500;

    // The entry of an id (added when new); null for id 0 or when the table cannot grow.
    ClassIdEntry* add(std::uint16_t classId);
    ClassIdEntry* lookup(std::uint16_t classId);
    const ClassIdEntry* lookup(std::uint16_t classId) const;
    std::uint16_t capacity() const { return static_cast<std::uint16_t>(entries_.size()); }
    std::uint16_t used() const { return used_; }

private:
    std::vector<ClassIdEntry> entries_;  // entry 0 is never used
    std::uint16_t used_ = 0;
    std::uint16_t heads_[4] = {};
};

}  // namespace merok::script
