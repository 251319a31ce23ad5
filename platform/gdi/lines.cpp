/*
 * Moves the pen position and strokes lines. The position is kept in logical units and mapped only
 * when a line is drawn; on a metafile context the calls become records and leave it alone.
 */
#include "platform/gdi/lines.h"

#include "platform/gdi/call_log.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"
#include "platform/gdi/painter.h"

namespace merok::gdi {

DWORD MoveTo(HDC hdc, int x, int y) {
    POINT previous;
    if (!MoveToEx(hdc, x, y, &previous)) return 0;
    // A former position of 0, 0 packs to the same 0 that tells of failure.
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(previous.x), static_cast<WORD>(previous.y)));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "MoveTo", x, y);
    if (IsMetaDC(dc)) return MetaPut(*dc, meta::kMoveTo, {y, x});
    if (!dc) return kFalse;
    if (previous) *previous = dc->state.current_pos;
    dc->state.current_pos = {x, y};
    return kTrue;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "LineTo", x, y);
    if (IsMetaDC(dc)) return MetaPut(*dc, meta::kLineTo, {y, x});
    if (!dc) return kFalse;
    // Both ends are mapped with the scale in force now, so a mapping changed since MoveTo shifts
    // the start too; this must come before the position is overwritten.
    const POINT from = ToDevice(dc->state, dc->state.current_pos);
    const POINT to = ToDevice(dc->state, {x, y});
    dc->state.current_pos = {x, y};
    StrokePath(*dc, {from, to}, false, SelectedPen(*dc));
    return kTrue;
}

BOOL Polyline(HDC hdc, std::span<const POINT> points) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "Polyline", static_cast<int>(points.size()));
    if (IsMetaDC(dc)) return MetaPutPoints(*dc, meta::kPolyline, points);
    // One point makes no line, so it fails.
    if (!dc || points.size() < 2) return kFalse;
    std::vector<POINT> device;
    device.reserve(points.size());
    for (const POINT& p : points) device.push_back(ToDevice(dc->state, p));
    StrokePath(*dc, device, false, SelectedPen(*dc));
    return kTrue;
}

}  // namespace merok::gdi
