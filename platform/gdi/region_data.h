// The geometry of a region: a set of pixels kept as horizontal bands, each band a run of rows
// with the same sorted, disjoint x spans. Right and bottom edges are outside, as for RECT.
// Region objects, clip regions and the shapes the rasteriser fills are all RegionData.
#pragma once

#include <functional>
#include <vector>

#include "platform/kernel/win_types.h"

namespace merok::gdi {

using kernel::POINT;
using kernel::RECT;

struct Span {
    int left = 0;
    int right = 0;  // exclusive
    friend bool operator==(const Span&, const Span&) = default;
};

struct Band {
    int top = 0;
    int bottom = 0;  // exclusive
    std::vector<Span> spans;
};

class RegionData {
public:
    RegionData() = default;
    static RegionData FromRect(const RECT& rect);
    // Rows from top downward, one list of spans each (spans in any order, may overlap).
    static RegionData FromRows(int top, const std::vector<std::vector<Span>>& rows);
    // The pixels of bounds whose centres (x + 0.5, y + 0.5) satisfy inside.
    static RegionData FromPredicate(const RECT& bounds,
                                    const std::function<bool(double, double)>& inside);
    // The pixels listed, in any order.
    static RegionData FromPixels(std::vector<POINT> pixels);

    bool Empty() const { return bands_.empty(); }
    RECT Bounds() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    bool Contains(int x, int y) const;
    bool IntersectsRect(const RECT& rect) const;
    // The band holding row y, or null.
    const Band* BandAt(int y) const;
    const std::vector<Band>& Bands() const { return bands_; }
    std::vector<RECT> Rects() const;
    // The pixels of the region that touch a pixel outside it (4-neighbourhood): a one-pixel
    // outline of a filled shape.
    RegionData Boundary() const;

    void Offset(int dx, int dy);
    // Mode is RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF or RGN_COPY (the first region).
    static RegionData Combine(const RegionData& a, const RegionData& b, int mode);
    RegionData Intersect(const RegionData& other) const;
    RegionData Subtract(const RegionData& other) const;
    RegionData Union(const RegionData& other) const;

    friend bool operator==(const RegionData& a, const RegionData& b);

private:
    void AppendBand(int top, int bottom, std::vector<Span> spans);

    std::vector<Band> bands_;
};

inline bool operator==(const Band& a, const Band& b) {
    return a.top == b.top && a.bottom == b.bottom && a.spans == b.spans;
}
inline bool operator==(const RegionData& a, const RegionData& b) {
    return a.bands_ == b.bands_;
}

bool IsRectEmpty(const RECT& rect);

}  // namespace merok::gdi
