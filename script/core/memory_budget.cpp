/*
 * Keeps one running count of the bytes in use against a limit. Take raises before it adds
 * anything, so a refused request leaves the count as it was and needs no Give.
 */
#include "script/core/memory_budget.h"

#include <algorithm>
#include <cstdlib>

#include <unistd.h>

#include "script/core/script_error.h"
#include "script/core/values/run_error.h"

namespace merok::script {

void MemoryBudget::Take(std::size_t bytes) {
    // Capping use at the limit keeps the unsigned subtraction from wrapping after SetLimit has
    // gone below what is in use.
    if (bytes > limit_ - std::min(used_, limit_)) RaiseRunError(kErrOutOfMemory);
    // With a 64 MB limit the first request past 56 MB fails and opens the reserve; later ones may
    // fill all 64 until use falls to 48.
    if (used_ + bytes > Ordinary() && !reserve_open_) {
        reserve_open_ = true;
        RaiseRunError(kErrOutOfMemory);
    }
    used_ += bytes;
}

void MemoryBudget::Give(std::size_t bytes) noexcept {
    used_ -= std::min(bytes, used_);
    // Closed again well below the ordinary part, so that what the failed statement lets go
    // does not close it under the handler.
    if (used_ <= limit_ - limit_ / 4) reserve_open_ = false;
}

std::size_t MemoryBudget::DefaultLimit() {
    constexpr std::size_t kMegabyte = 1024 * 1024;
    if (const char* setting = std::getenv("MEROK_SCRIPT_MEMORY")) {
        char* end = nullptr;
        const unsigned long long mb = std::strtoull(setting, &end, 10);
        if (end != setting && *end == 0 && mb > 0 && mb <= (1ull << 20)) return mb * kMegabyte;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
    const std::size_t machine =
        pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page)
                              : 0;
    return std::clamp(machine / 4, 64 * kMegabyte, 1024 * kMegabyte);
}

}  // namespace merok::script
