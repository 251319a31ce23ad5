#include "script/runtime/interpreter/run_clock.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

std::atomic<std::uint32_t> g_published_tick{0};
std::atomic<bool> g_tick_direct{true};

namespace {

// A replacement of the clock for tests; empty: the monotonic clock.
std::function<std::uint32_t()> g_tick_source;
std::atomic<bool> g_tick_source_set{false};
std::atomic<bool> g_clock_unusable{false};
// Set once the clock thread publishes the tick.
std::atomic<bool> g_clock_running{false};

void UpdateTickDirect() {
    g_tick_direct.store(g_tick_source_set.load() || g_clock_unusable.load() ||
                            !g_clock_running.load(),
                        std::memory_order_relaxed);
}

std::uint32_t ClockMilliseconds() {
    // The coarse monotonic clock: a few milliseconds of resolution are finer than the tick
    // that paces the polls.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

struct ClockThread {
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<int> runs{0};
    std::atomic<bool> waiting{false};  // the thread sleeps until a run begins
    std::atomic<bool> started{false};
};

// How long the thread keeps the tick after the last run ended, so that runs in quick
// succession do not wake it each time.
constexpr int kLingerTicks = 50;

// Made once and never destroyed: the clock thread may still wait on it while the process
// exits. A forked child has no clock thread: it reads the clock at every statement start.
// The thread is made when a poll first falls due: runs shorter than a tick, and runs without
// host events, never need it, and until then statement starts read the clock themselves.
ClockThread* g_clock = nullptr;
std::once_flag g_clock_once;

void ClockLoop(ClockThread* c) {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(c->lock);
            c->waiting = true;
            c->wake.wait(hold, [c] { return c->runs.load() > 0; });
            c->waiting = false;
        }
        for (int idle = 0; idle < kLingerTicks;) {
            g_published_tick.store(ClockMilliseconds(), std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            idle = c->runs.load(std::memory_order_relaxed) > 0 ? 0 : idle + 1;
        }
    }
}

void ReadClockInChild() {
    g_clock_unusable.store(true);
    UpdateTickDirect();
}

ClockThread& Clock() {
    std::call_once(g_clock_once, [] {
        g_clock = new ClockThread;
        pthread_atfork(nullptr, nullptr, ReadClockInChild);
    });
    return *g_clock;
}

// The thread runs this library's code to the end of the process: the library stays loaded
// even when a host unloads it.
void KeepLibraryLoaded() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&ClockMilliseconds), &self) && self.dli_fname)
        dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::uint32_t TickCount() {
    if (g_tick_source) return g_tick_source();
    return ClockMilliseconds();
}

void SetTickSource(std::function<std::uint32_t()> source) {
    g_tick_source_set.store(static_cast<bool>(source));
    g_tick_source = std::move(source);
    UpdateTickDirect();
}

void BeginTimedRun() {
    ClockThread& c = Clock();
    if (g_clock_unusable.load(std::memory_order_relaxed)) return;
    if (c.runs.fetch_add(1) != 0) return;
    if (!c.started) return;  // statement starts read the clock until a poll needs the thread
    g_published_tick.store(ClockMilliseconds(), std::memory_order_relaxed);
    if (!c.waiting) return;  // it keeps the tick still
    std::lock_guard<std::mutex> hold(c.lock);
    c.wake.notify_one();
}

void StartClockThread() {
    if (g_tick_source_set.load() || g_clock_unusable.load()) return;
    ClockThread& c = Clock();
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.started) return;
    KeepLibraryLoaded();
    // The tick is in memory before statement starts stop reading the clock.
    g_published_tick.store(ClockMilliseconds(), std::memory_order_relaxed);
    try {
        std::thread(ClockLoop, &c).detach();
        c.started = true;
        g_clock_running.store(true);
    } catch (const std::system_error&) {
        g_clock_unusable.store(true);
    }
    UpdateTickDirect();
    c.wake.notify_one();
}

void EndTimedRun() {
    ClockThread& c = Clock();
    if (g_clock_unusable.load(std::memory_order_relaxed)) return;
    c.runs.fetch_sub(1);
}

}  // namespace merok::script
