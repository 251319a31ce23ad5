// Regions as canonical rectangle sets.
#include "platform/user/update_region.h"

#include <algorithm>

namespace merok::user {
namespace {

using kernel::POINT;
using kernel::RECT;

// Inverted rectangles count as empty too, so callers need not put the edges in order first.
bool EmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The parts of a that lie outside b (up to four rectangles).
void SubtractOne(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    if (b.left >= a.right || b.right <= a.left || b.top >= a.bottom || b.bottom <= a.top) {
        out.push_back(a);
        return;
    }
    if (b.top > a.top) out.push_back({a.left, a.top, a.right, b.top});
    if (b.bottom < a.bottom) out.push_back({a.left, b.bottom, a.right, a.bottom});
    // The strips above and below take a's full width, so the side pieces are held to the rows a
    // and b share and no two pieces overlap. Cutting {3,3,6,6} out of {0,0,10,10} leaves
    // {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    int top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
    if (b.left > a.left) out.push_back({a.left, top, b.left, bottom});
    if (b.right < a.right) out.push_back({b.right, top, a.right, bottom});
}

}  // namespace

void UpdateRegion::Add(const RECT& r) {
    if (EmptyRect(r)) return;
    Subtract(r);
    rects_.push_back(r);
    Canonicalise();
}

void UpdateRegion::Add(const UpdateRegion& other) {
    // The same step as adding one rectangle, but the canonical form is restored once at the end
    // and not after each one.
    for (const RECT& r : other.rects_) {
        std::vector<RECT> kept;
        for (const RECT& mine : rects_) SubtractOne(mine, r, kept);
        rects_ = std::move(kept);
        rects_.push_back(r);
    }
    Canonicalise();
}

void UpdateRegion::Subtract(const RECT& r) {
    if (EmptyRect(r) || rects_.empty()) return;
    std::vector<RECT> kept;
    for (const RECT& mine : rects_) SubtractOne(mine, r, kept);
    rects_ = std::move(kept);
    Canonicalise();
}

void UpdateRegion::Subtract(const UpdateRegion& other) {
    for (const RECT& r : other.rects_) Subtract(r);
}

// Clips each rectangle to r; an empty r leaves an empty region.
void UpdateRegion::IntersectWith(const RECT& r) {
    std::vector<RECT> kept;
    for (const RECT& mine : rects_) {
        RECT c{std::max(mine.left, r.left), std::max(mine.top, r.top),
               std::min(mine.right, r.right), std::min(mine.bottom, r.bottom)};
        if (!EmptyRect(c)) kept.push_back(c);
    }
    rects_ = std::move(kept);
    Canonicalise();
}

// A shift changes neither the order nor the neighbours, so the canonical form holds without being
// rebuilt.
void UpdateRegion::OffsetBy(int dx, int dy) {
    for (RECT& r : rects_) r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool UpdateRegion::Contains(POINT p) const {
    return std::any_of(rects_.begin(), rects_.end(), [p](const RECT& r) {
        // Left and top edges belong to the region, right and bottom do not, so rectangles that
        // touch share no point.
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    });
}

RECT UpdateRegion::Bounds() const {
    if (rects_.empty()) return {};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void UpdateRegion::Canonicalise() {
    if (rects_.empty()) return;
    // All tops and bottoms, sorted and without duplicates, cut the region into bands inside which
    // no rectangle begins or ends. A rectangle therefore covers a band fully or not at all.
    std::vector<int> ys;
    for (const RECT& r : rects_) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<RECT> out;
    std::vector<std::pair<int, int>> previous;  // spans of the band above, to merge equal bands
    std::size_t previous_first = 0;
    int previous_bottom = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        int top = ys[i], bottom = ys[i + 1];
        std::vector<std::pair<int, int>> spans;
        for (const RECT& r : rects_)
            if (r.top <= top && r.bottom >= bottom) spans.push_back({r.left, r.right});
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& s : spans) {
            // Spans that touch are joined as well as those that overlap: 0-5 and 5-9 become 0-9.
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        if (merged.empty()) {
            // A gap lies here, so the band below it must not be merged with the one above.
            previous.clear();
            continue;
        }
        // Equal spans directly below the last band stretch its rectangles instead of adding new
        // ones: {0,0,10,5} and {0,5,10,9} become {0,0,10,9}. previous_first marks where that band
        // starts in out.
        if (merged == previous && previous_bottom == top) {
            for (std::size_t k = previous_first; k < out.size(); ++k) out[k].bottom = bottom;
        } else {
            previous_first = out.size();
            for (const auto& s : merged) out.push_back({s.first, top, s.second, bottom});
            previous = std::move(merged);
        }
        previous_bottom = bottom;
    }
    rects_ = std::move(out);
}

}  // namespace merok::user
