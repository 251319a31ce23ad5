// GetTickCount: milliseconds since the process started, from the monotonic clock, wrapping at
// 32 bits. Tests replace the source with a clock they step.
#pragma once

#include <cstdint>
#include <functional>

namespace merok::kernel {

std::uint32_t GetTickCount();

using TickSource = std::function<std::uint32_t()>;
// Replaces the clock (empty: the monotonic clock again).
void SetTickSource(TickSource source);
// Whether the monotonic clock is the source (so waiting for a time means sleeping).
bool TicksAreReal();

}  // namespace merok::kernel
