/*
 * Builds and combines sets of pixels kept as bands. FromPredicate and FromPixels collect a span
 * list per row and hand it to FromRows, which normalises each row; FromRect and Combine produce
 * ordered spans themselves. Bands are added through AppendBand from the top down, so bands_ stays
 * sorted and disjoint, with no band lacking spans and no two touching bands with equal spans. A
 * set of pixels therefore has a single representation, which lets operator== compare the lists and
 * lets BandAt and Contains search by halving.
 */
#include "platform/gdi/region_data.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_constants.h"

namespace merok::gdi {

namespace {

// Sorts and merges overlapping or touching spans.
std::vector<Span> Normalise(std::vector<Span> spans) {
    // Empty and reversed spans must go before the merge, which could otherwise push them as spans
    // of their own.
    spans.erase(
        std::remove_if(spans.begin(), spans.end(), [](const Span& s) { return s.right <= s.left; }),
        spans.end());
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.left < b.left; });
    std::vector<Span> out;
    for (const Span& s : spans) {
        // The <= also joins spans that only touch: [0,4) and [4,9) become [0,9). The max keeps a
        // span nested in the previous one from shortening it.
        if (!out.empty() && s.left <= out.back().right)
            out.back().right = std::max(out.back().right, s.right);
        else
            out.push_back(s);
    }
    return out;
}

bool Inside(bool in_a, bool in_b, int mode) {
    switch (mode) {
        case RGN_AND:
            return in_a && in_b;
        case RGN_OR:
            return in_a || in_b;
        case RGN_XOR:
            return in_a != in_b;
        case RGN_DIFF:
            return in_a && !in_b;
        default:
            return in_a;
    }
}

// The boolean combination of two normalised span lists.
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode) {
    std::vector<int> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (const Span& s : a) xs.insert(xs.end(), {s.left, s.right});
    for (const Span& s : b) xs.insert(xs.end(), {s.left, s.right});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Span> out;
    std::size_t ia = 0, ib = 0;
    // Membership cannot change between two neighbouring edges, so testing at the left one settles
    // the whole piece. For a = [0,10) and b = [5,15) the edges are 0, 5, 10 and 15: RGN_XOR keeps
    // [0,5) and [10,15), while RGN_OR keeps all three pieces, joined below into [0,15).
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const int x = xs[i];
        while (ia < a.size() && a[ia].right <= x) ++ia;
        while (ib < b.size() && b[ib].right <= x) ++ib;
        const bool in_a = ia < a.size() && a[ia].left <= x;
        const bool in_b = ib < b.size() && b[ib].left <= x;
        if (!Inside(in_a, in_b, mode)) continue;
        if (!out.empty() && out.back().right == x)
            out.back().right = xs[i + 1];
        else
            out.push_back({x, xs[i + 1]});
    }
    return out;
}

}  // namespace

bool IsRectEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// Callers must append from top to bottom, as only the last band is looked at. Three calls for rows
// 0, 1 and 2 with the same span [2,6) leave a single band from 0 to 3.
void RegionData::AppendBand(int top, int bottom, std::vector<Span> spans) {
    if (bottom <= top || spans.empty()) return;
    if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back({top, bottom, std::move(spans)});
}

RegionData RegionData::FromRect(const RECT& rect) {
    RegionData r;
    if (!IsRectEmpty(rect)) r.AppendBand(rect.top, rect.bottom, {{rect.left, rect.right}});
    return r;
}

RegionData RegionData::FromRows(int top, const std::vector<std::vector<Span>>& rows) {
    RegionData r;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = top + static_cast<int>(i);
        r.AppendBand(y, y + 1, Normalise(rows[i]));
    }
    return r;
}

RegionData RegionData::FromPredicate(const RECT& bounds,
                                     const std::function<bool(double, double)>& inside) {
    std::vector<std::vector<Span>> rows;
    if (IsRectEmpty(bounds)) return {};
    rows.resize(static_cast<std::size_t>(bounds.bottom - bounds.top));
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        auto& row = rows[static_cast<std::size_t>(y - bounds.top)];
        // Where the current run of inside pixels began, while in one.
        bool in_run = false;
        int run = 0;
        for (int x = bounds.left; x < bounds.right; ++x) {
            const bool in = inside(x + 0.5, y + 0.5);
            if (in && !in_run) run = x;
            if (!in && in_run) row.push_back({run, x});
            in_run = in;
        }
        // A run that reaches the right edge meets no outside pixel to close it.
        if (in_run) row.push_back({run, bounds.right});
    }
    return FromRows(bounds.top, rows);
}

RegionData RegionData::FromPixels(std::vector<POINT> pixels) {
    if (pixels.empty()) return {};
    std::sort(pixels.begin(), pixels.end(),
              [](const POINT& a, const POINT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    const int top = pixels.front().y;
    // One list for each row from the smallest to the largest y. Rows without pixels stay empty and
    // yield no band; a pixel listed twice is merged in FromRows.
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(pixels.back().y - top + 1));
    for (const POINT& p : pixels)
        rows[static_cast<std::size_t>(p.y - top)].push_back({p.x, p.x + 1});
    return FromRows(top, rows);
}

RECT RegionData::Bounds() const {
    if (bands_.empty()) return {};
    // Taking the first and last span relies on no stored band being without spans. Top and bottom
    // follow from the order of the bands; only left and right need the scan.
    RECT r{bands_.front().spans.front().left, bands_.front().top, bands_.front().spans.back().right,
           bands_.back().bottom};
    for (const Band& b : bands_) {
        r.left = std::min(r.left, b.spans.front().left);
        r.right = std::max(r.right, b.spans.back().right);
    }
    return r;
}

int RegionData::Kind() const {
    if (bands_.empty()) return NULLREGION;
    return bands_.size() == 1 && bands_.front().spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

const Band* RegionData::BandAt(int y) const {
    // Finds the first band that ends below row y; the test of top then rejects gaps. With bands 0
    // to 5 and 8 to 10, y = 5 finds the second, whose top 8 is past it, so the answer is null.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int v, const Band& b) { return v < b.bottom; });
    if (it == bands_.end() || it->top > y) return nullptr;
    return &*it;
}

bool RegionData::Contains(int x, int y) const {
    const Band* band = BandAt(y);
    if (!band) return false;
    auto it = std::upper_bound(band->spans.begin(), band->spans.end(), x,
                               [](int v, const Span& s) { return v < s.right; });
    return it != band->spans.end() && it->left <= x;
}

bool RegionData::IntersectsRect(const RECT& rect) const {
    return !Intersect(FromRect(rect)).Empty();
}

std::vector<RECT> RegionData::Rects() const {
    std::vector<RECT> out;
    for (const Band& b : bands_)
        for (const Span& s : b.spans) out.push_back({s.left, b.top, s.right, b.bottom});
    return out;
}

RegionData RegionData::Boundary() const {
    // A pixel is inside the interior when it and its four neighbours are all in the region:
    // the interior is the region intersected with itself moved one pixel each way.
    RegionData interior = *this;
    const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& m : moves) {
        RegionData moved = *this;
        moved.Offset(m[0], m[1]);
        interior = interior.Intersect(moved);
    }
    // A 3 by 3 square has only its centre pixel as interior, which leaves 8; a rectangle one or
    // two pixels thick has no interior and comes back whole.
    return Subtract(interior);
}

// Moving every edge alike keeps order and gaps, so nothing has to be normalised again.
void RegionData::Offset(int dx, int dy) {
    for (Band& b : bands_) {
        b.top += dy;
        b.bottom += dy;
        for (Span& s : b.spans) {
            s.left += dx;
            s.right += dx;
        }
    }
}

// Cuts the rows at every band edge of both regions, so that within a strip each region has one
// fixed span list, and combines those lists strip by strip. Rows 0 to 10 and 5 to 15 give the
// strips 0 to 5, 5 to 10 and 10 to 15. AppendBand drops strips that come out empty and rejoins
// neighbours that come out equal.
RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode) {
    if (mode == RGN_COPY) return a;
    std::vector<int> ys;
    for (const Band& band : a.bands_) ys.insert(ys.end(), {band.top, band.bottom});
    for (const Band& band : b.bands_) ys.insert(ys.end(), {band.top, band.bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    RegionData out;
    static const std::vector<Span> kNone;
    std::size_t ia = 0, ib = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y = ys[i];
        while (ia < a.bands_.size() && a.bands_[ia].bottom <= y) ++ia;
        while (ib < b.bands_.size() && b.bands_[ib].bottom <= y) ++ib;
        const auto& sa = ia < a.bands_.size() && a.bands_[ia].top <= y ? a.bands_[ia].spans : kNone;
        const auto& sb = ib < b.bands_.size() && b.bands_[ib].top <= y ? b.bands_[ib].spans : kNone;
        if (sa.empty() && sb.empty()) continue;
        out.AppendBand(y, ys[i + 1], CombineSpans(sa, sb, mode));
    }
    return out;
}

RegionData RegionData::Intersect(const RegionData& other) const {
    return Combine(*this, other, RGN_AND);
}
RegionData RegionData::Subtract(const RegionData& other) const {
    return Combine(*this, other, RGN_DIFF);
}
RegionData RegionData::Union(const RegionData& other) const {
    return Combine(*this, other, RGN_OR);
}

}  // namespace merok::gdi
