/*
 * Implements region handles and the clipping calls of a context. The region functions look a
 * handle up and then read, change or replace the RegionData behind it. The functions that change
 * the clip log the call, pass it to the metafile if the context is one, and work on state.clip, an
 * optional region: unset means there is no clip region, which differs from one that is set but
 * empty. Each change to it is followed by ClipChanged, and only then is EffectiveClip asked for
 * the kind to answer.
 */
#include "platform/gdi/regions.h"

#include "platform/gdi/call_log.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/shape_geometry.h"

namespace merok::gdi {

namespace {

// Clip operations on a context without a clip region start from everything.
constexpr RECT kEverything{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};

// The data may be empty: it is registered all the same, as a region of kind NULLREGION.
HRGN MakeRegion(RegionData data) {
    auto region = std::make_unique<RegionObject>();
    region->data = std::move(data);
    return HRGN{RegisterObject(std::move(region))};
}

// Lets corners come in any order: (10, 20, 0, 5) becomes (0, 5, 10, 20). Unordered, such a
// rectangle would count as empty in RegionData::FromRect.
RECT Ordered(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

int ClipKind(DeviceContext& dc) {
    return EffectiveClip(dc).Kind();
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return MakeRegion(RegionData::FromRect(Ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT& r) {
    return CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    return MakeRegion(EllipseSet(Ordered(left, top, right, bottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT& r) {
    return CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int corner_w, int corner_h) {
    return MakeRegion(RoundRectSet(Ordered(left, top, right, bottom), corner_w, corner_h));
}

HRGN CreatePolygonRgn(std::span<const POINT> points, int fill_mode) {
    // The span below points at this local, which therefore has to live until the call returns.
    const int count = static_cast<int>(points.size());
    return CreatePolyPolygonRgn(points, std::span<const int>(&count, 1), fill_mode);
}

HRGN CreatePolyPolygonRgn(std::span<const POINT> points, std::span<const int> counts,
                          int fill_mode) {
    if (fill_mode != ALTERNATE && fill_mode != WINDING) return HRGN{};
    return MakeRegion(PolygonSet(points, counts, fill_mode));
}

void SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (RegionObject* r = LookupRegion(region.value))
        r->data = RegionData::FromRect(Ordered(left, top, right, bottom));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    RegionObject* d = LookupRegion(dest.value);
    const RegionObject* ra = LookupRegion(a.value);
    const RegionObject* rb = LookupRegion(b.value);
    // The range test relies on RGN_AND and RGN_COPY being the lowest and highest modes. Only
    // RGN_COPY, which ignores b, may do without a valid b.
    if (!d || !ra || mode < RGN_AND || mode > RGN_COPY || (mode != RGN_COPY && !rb)) return ERROR;
    // Combine finishes a separate result before the assignment, so dest may be the same object as
    // a or b.
    d->data = RegionData::Combine(ra->data, rb ? rb->data : RegionData{}, mode);
    return d->data.Kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    const RegionObject* ra = LookupRegion(a.value);
    const RegionObject* rb = LookupRegion(b.value);
    // Comparing band lists is enough, as equal sets of pixels have equal bands.
    return ra && rb && ra->data == rb->data ? kTrue : kFalse;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    RegionObject* r = LookupRegion(region.value);
    if (!r) return ERROR;
    r->data.Offset(dx, dy);
    return r->data.Kind();
}

int GetRgnBox(HRGN region, RECT* box) {
    const RegionObject* r = LookupRegion(region.value);
    if (!r) return ERROR;
    if (box) *box = r->data.Bounds();
    return r->data.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
    const RegionObject* r = LookupRegion(region.value);
    return r && r->data.Contains(x, y) ? kTrue : kFalse;
}

BOOL RectInRegion(HRGN region, const RECT& rect) {
    const RegionObject* r = LookupRegion(region.value);
    return r && r->data.IntersectsRect(rect) ? kTrue : kFalse;
}

int SelectClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SelectClipRgn", region);
    // On a metafile context a region is left entirely to MetaSelectClipRgn, and state.clip is not
    // touched here. A null region goes on to reset the clip as on other contexts.
    if (IsMetaDC(dc) && region) return MetaSelectClipRgn(*dc, region);
    if (!dc) return ERROR;
    if (region) {
        const RegionObject* r = LookupRegion(region.value);
        if (!r) return ERROR;
        dc->state.clip = r->data;
    } else {
        dc->state.clip.reset();
    }
    dc->ClipChanged();
    return ClipKind(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "IntersectClipRect", left, top, right, bottom);
    // The parameters are stored last to first, as in the exclude and offset records below.
    // Recording does not end the call: the context's own clip is updated too.
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kIntersectClipRect, {bottom, right, top, left});
    if (!dc) return ERROR;
    const RegionData rect =
        RegionData::FromRect(ToDeviceRect(dc->state, {left, top, right, bottom}));
    // Without a clip region the rectangle itself becomes the clip. A rectangle that misses the old
    // clip leaves state.clip set but empty, not unset.
    dc->state.clip = dc->state.clip ? dc->state.clip->Intersect(rect) : rect;
    dc->ClipChanged();
    return ClipKind(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "ExcludeClipRect", left, top, right, bottom);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kExcludeClipRect, {bottom, right, top, left});
    if (!dc) return ERROR;
    const RegionData rect =
        RegionData::FromRect(ToDeviceRect(dc->state, {left, top, right, bottom}));
    // An unset clip holds no pixels to subtract from, so it is first replaced by a huge rectangle.
    // The clip is set afterwards even when rect is empty.
    const RegionData base = dc->state.clip ? *dc->state.clip : RegionData::FromRect(kEverything);
    dc->state.clip = base.Subtract(rect);
    dc->ClipChanged();
    return ClipKind(*dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "OffsetClipRgn", dx, dy);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kOffsetClipRgn, {dy, dx});
    if (!dc) return ERROR;
    // With no clip region there is nothing to move, and the clip stays unset.
    if (dc->state.clip) {
        dc->state.clip->Offset(ToDeviceWidth(dc->state, dx) * (dx < 0 ? -1 : 1),
                               ToDeviceHeight(dc->state, dy) * (dy < 0 ? -1 : 1));
        dc->ClipChanged();
    }
    return ClipKind(*dc);
}

int GetClipRgn(HDC hdc, HRGN dest) {
    DeviceContext* dc = LookupDC(hdc);
    RegionObject* r = LookupRegion(dest.value);
    if (!dc || !r) return -1;
    if (!dc->state.clip) return 0;
    r->data = *dc->state.clip;
    return 1;
}

int GetClipBox(HDC hdc, RECT* box) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return ERROR;
    const RegionData& clip = EffectiveClip(*dc);
    if (box) {
        RECT r = clip.Bounds();
        // An empty clip answers the zero rectangle unmapped, since mapping could turn it into
        // other numbers. Otherwise the corners are ordered again after mapping, as an axis can run
        // the opposite way in logical units.
        if (!clip.Empty()) {
            r = DeviceClipBox(*dc);
            const POINT a = ToLogical(dc->state, {r.left, r.top});
            const POINT b = ToLogical(dc->state, {r.right, r.bottom});
            r = Ordered(a.x, a.y, b.x, b.y);
        }
        *box = r;
    }
    return clip.Kind();
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return kFalse;
    const POINT p = ToDevice(dc->state, {x, y});
    // The effective clip is compared in coordinates that include the context's origin, so the
    // origin is added to the mapped point; RectVisible does the same for its rectangle.
    return EffectiveClip(*dc).Contains(p.x + dc->origin.x, p.y + dc->origin.y) ? kTrue : kFalse;
}

BOOL RectVisible(HDC hdc, const RECT& rect) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return kFalse;
    RECT r = ToDeviceRect(dc->state, rect);
    r = {r.left + dc->origin.x, r.top + dc->origin.y, r.right + dc->origin.x,
         r.bottom + dc->origin.y};
    return EffectiveClip(*dc).IntersectsRect(r) ? kTrue : kFalse;
}

}  // namespace merok::gdi
