// A region as a set of rectangles, kept in one canonical form (bands from the top, rectangles
// in a band from the left, equal neighbouring bands merged), so two regions covering the same
// pixels compare equal. Update regions and visible regions use it.
#pragma once

#include <vector>

#include "platform/kernel/win_types.h"

namespace merok::user {

class UpdateRegion {
public:
    UpdateRegion() = default;
    explicit UpdateRegion(const kernel::RECT& r) { Add(r); }

    void Add(const kernel::RECT& r);
    void Add(const UpdateRegion& other);
    void Subtract(const kernel::RECT& r);
    void Subtract(const UpdateRegion& other);
    void IntersectWith(const kernel::RECT& r);
    void OffsetBy(int dx, int dy);
    void Clear() { rects_.clear(); }

    bool Empty() const { return rects_.empty(); }
    bool Contains(kernel::POINT p) const;
    // The smallest rectangle around the region; empty (all 0) for an empty region.
    kernel::RECT Bounds() const;
    const std::vector<kernel::RECT>& Rects() const { return rects_; }

    friend bool operator==(const UpdateRegion& a, const UpdateRegion& b) {
        return a.rects_ == b.rects_;
    }

private:
    void Canonicalise();
    std::vector<kernel::RECT> rects_;
};

}  // namespace merok::user
