// Handles of the ZSI interface: a table index in the low 16 bits and the slot's generation
// in the high 16 bits, so that a handle of an object that is gone never reaches a newer
// object in the same slot. Handles are always 0x10000 or above (0 and 1 keep their
// meanings "none", "current" and "main" where the interface gives them).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace merok::script {

// The lock of a table that one thread uses alone (a session's, which refuses every other
// thread): nothing to take.
struct NoLock {
    void lock() {}
    void unlock() {}
};

template <class T, class Lock = std::mutex>
class LiveHandles {
public:
    std::uint32_t add(T* obj) {
        std::lock_guard lock(mu_);
        std::uint32_t idx;
        if (!free_.empty()) {
            idx = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= 0xFFFF) return 0;
            idx = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[idx];
        s.obj = obj;
        return (std::uint32_t{s.generation} << 16) | idx;
    }

    T* get(std::uint32_t h) const {
        return get_if(h, [](const T&) { return true; });
    }

    // The object when it also passes the test, which runs under the table's lock: an object
    // removed first and freed after cannot go away while the test reads it.
    template <class Test>
    T* get_if(std::uint32_t h, Test&& test) const {
        std::lock_guard lock(mu_);
        std::uint32_t idx = h & 0xFFFF;
        if (idx >= slots_.size()) return nullptr;
        const Slot& s = slots_[idx];
        return s.obj && s.generation == (h >> 16) && test(*s.obj) ? s.obj : nullptr;
    }

    void remove(std::uint32_t h) {
        std::lock_guard lock(mu_);
        std::uint32_t idx = h & 0xFFFF;
        if (idx >= slots_.size()) return;
        Slot& s = slots_[idx];
        if (!s.obj || s.generation != (h >> 16)) return;
        s.obj = nullptr;
        s.generation = s.generation == 0xFFFF ? 1 : s.generation + 1;
        free_.push_back(idx);
    }

private:
    struct Slot {
        T* obj = nullptr;
        std::uint16_t generation = 1;
    };
    mutable Lock mu_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace merok::script
