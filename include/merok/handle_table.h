// Opaque handles: small table indexes handed out in place of addresses.
// 0 always means "none"; a freed slot is reused only after the others.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace merok {

template <class T>
class HandleTable {
public:
    // first: the smallest handle value handed out (some callers expect >= 32).
    explicit HandleTable(std::uint32_t first = 1) : first_(first ? first : 1) {}

    std::uint32_t Add(std::unique_ptr<T> obj) {
        std::uint32_t idx;
        if (!free_.empty()) {
            idx = free_.front();
            free_.pop_front();
            slots_[idx] = std::move(obj);
        } else {
            idx = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(std::move(obj));
        }
        return idx + first_;
    }

    T* Get(std::uint32_t h) const {
        if (h < first_) return nullptr;
        std::uint32_t idx = h - first_;
        return idx < slots_.size() ? slots_[idx].get() : nullptr;
    }

    // Takes the object out of the table; null for an unknown handle.
    std::unique_ptr<T> Remove(std::uint32_t h) {
        if (!Get(h)) return nullptr;
        std::uint32_t idx = h - first_;
        free_.push_back(idx);
        return std::move(slots_[idx]);
    }

    template <class F>
    void ForEach(F&& f) const {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) f(i + first_, *slots_[i]);
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& s : slots_) n += s != nullptr;
        return n;
    }

private:
    std::uint32_t first_;
    std::vector<std::unique_ptr<T>> slots_;
    std::deque<std::uint32_t> free_;
};

}  // namespace merok
