// The tick clock.
#include "platform/kernel/tick_count.h"

#include <chrono>
#include <mutex>

namespace merok::kernel {
namespace {

std::mutex g_mu;
TickSource g_source;

std::uint32_t MonotonicTicks() {
    // Fixed on the first call, so counting begins there at about 0.
    static const auto start = std::chrono::steady_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    // The cast wraps after 4294967295 ms, about 49.7 days.
    return static_cast<std::uint32_t>(ms);
}

}  // namespace

std::uint32_t GetTickCount() {
    TickSource source;
    {
        // The source is copied under the lock but called outside it, so it may itself call these
        // functions without deadlock.
        std::lock_guard lock(g_mu);
        source = g_source;
    }
    return source ? source() : MonotonicTicks();
}

void SetTickSource(TickSource source) {
    std::lock_guard lock(g_mu);
    g_source = std::move(source);
}

bool TicksAreReal() {
    std::lock_guard lock(g_mu);
    return !g_source;
}

}  // namespace merok::kernel
