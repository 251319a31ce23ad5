// The tick count that paces the host's polls. While runs are in progress a clock thread keeps
// the current tick in memory, so that a statement start compares one word instead of reading
// the clock; a tick source set for tests is read directly. The thread is made when the first
// poll falls due; until then statement starts read the clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace merok::script {

extern std::atomic<std::uint32_t> g_published_tick;
// Set while every statement start reads TickCount() itself: a tick source is set, the clock
// thread is not made yet, or no clock thread can run (it could not be made, or this is a
// forked child).
extern std::atomic<bool> g_tick_direct;

std::uint32_t TickCount();

// The tick as the loop compares it: the test source when one is set, else the tick the clock
// thread published (at most about a millisecond old).
inline std::uint32_t LoopTick() {
    if (g_tick_direct.load(std::memory_order_relaxed)) return TickCount();
    return g_published_tick.load(std::memory_order_relaxed);
}

// Around every run of the loop: the first of the runs in progress publishes the tick at once
// and wakes the clock thread; it sleeps again when no run is left.
void BeginTimedRun();
void EndTimedRun();

// Makes the clock thread (once; nothing when a tick source is set or no thread can run).
void StartClockThread();
// At a poll that fell due while statement starts read the clock: from here on the thread
// keeps the tick.
inline void ClockNeeded() {
    if (g_tick_direct.load(std::memory_order_relaxed)) StartClockThread();
}

}  // namespace merok::script
