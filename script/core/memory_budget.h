// What a session's script values may take of the machine's memory. Strings, LIST elements and
// script objects take from it as they are made and give back as they go; running out raises
// run-time error 7 "Out of memory" into the script. An eighth is held back: the first error
// opens it, so that the script's handler can still work, and it closes again once use falls
// back below three quarters.
#pragma once

#include <cstddef>

namespace merok::script {

class MemoryBudget {
public:
    MemoryBudget() : limit_(DefaultLimit()) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    void SetLimit(std::size_t bytes) { limit_ = bytes; }
    std::size_t Limit() const { return limit_; }
    std::size_t InUse() const { return used_; }
    // Raises error 7 when the bytes do not fit.
    void Take(std::size_t bytes);
    void Give(std::size_t bytes) noexcept;

    // The setting MEROK_SCRIPT_MEMORY (megabytes), else a quarter of the machine's memory, held
    // between 64 MB and 1 GiB.
    static std::size_t DefaultLimit();

private:
    std::size_t Ordinary() const { return limit_ - limit_ / 8; }

    std::size_t limit_;
    std::size_t used_ = 0;
    bool reserve_open_ = false;
};

}  // namespace merok::script
