/*
 * Turns logical coordinates into device ones and back, and keeps the mapping mode, origins and
 * extents that decide how. The setters change the DCState of a context, and the conversions read
 * only that state. On a metafile context a setter writes its record and then changes the state as
 * well, so the getters and conversions follow it.
 */
#include "platform/gdi/mapping.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/call_log.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/mapping_internal.h"
#include "platform/gdi/metafile_format.h"
#include "platform/gdi/metafile_recorder.h"

namespace merok::gdi {

namespace {

// Computes value * num / den, rounding halves away from zero: 5 * 1 / 2 gives (10 + 2) / 4 = 3,
// and -5 gives -3. A zero den leaves the value unscaled.
long long ScaleRoundWide(long long value, long long num, long long den) {
    if (den == 0) return value;
    long long n = value * num;
    // The sign moves to the numerator, because the rounding below adds den as a positive half.
    if (den < 0) {
        n = -n;
        den = -den;
    }
    return n >= 0 ? (2 * n + den) / (2 * den) : -((-2 * n + den) / (2 * den));
}

int ScaleRound(long long value, long long num, long long den) {
    return static_cast<int>(ScaleRoundWide(value, num, den));
}

// Device coordinates hold 16 bits, as on the system this stands in for: a point mapped beyond
// stays at the end of the range, so no scale makes a figure of millions of pixels.
int DeviceCoordinate(long long logical, long long window_org, long long viewport_ext,
                     long long window_ext, long long viewport_org) {
    // The origin is added after rounding, so moving the viewport shifts a figure by whole pixels
    // without changing its shape.
    const long long device =
        ScaleRoundWide(logical - window_org, viewport_ext, window_ext) + viewport_org;
    return ToShortRange(device);
}

bool FixedScale(int mode) {
    return mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC;
}

// Shrinks one viewport extent so a logical unit is as long across as down.
void AdjustIsotropic(DCState& s) {
    if (s.map_mode != MM_ISOTROPIC || s.window_ext.cx == 0 || s.window_ext.cy == 0) return;
    // Compares the two scales by cross-multiplying, which avoids division. With window 100 x 50
    // and viewport 300 x 100, sx is 15000 and sy 10000, so the width shrinks to 100 * 100 / 50 =
    // 200 and both scales are 2.
    const long long sx = std::llabs(static_cast<long long>(s.viewport_ext.cx) * s.window_ext.cy);
    const long long sy = std::llabs(static_cast<long long>(s.viewport_ext.cy) * s.window_ext.cx);
    // The signs are put back after the sizes are worked out, so the axes keep their directions.
    const int sign_x = s.viewport_ext.cx < 0 ? -1 : 1;
    const int sign_y = s.viewport_ext.cy < 0 ? -1 : 1;
    if (sx > sy) {
        s.viewport_ext.cx =
            sign_x * ScaleRound(std::abs(s.viewport_ext.cy), std::abs(s.window_ext.cx),
                                std::abs(s.window_ext.cy));
    } else if (sy > sx) {
        s.viewport_ext.cy =
            sign_y * ScaleRound(std::abs(s.viewport_ext.cx), std::abs(s.window_ext.cy),
                                std::abs(s.window_ext.cx));
    }
}

int DeviceDpi(DeviceContext& dc, bool x) {
    return x ? GetDeviceCaps(HDC{dc.handle}, LOGPIXELSX)
             : GetDeviceCaps(HDC{dc.handle}, LOGPIXELSY);
}

}  // namespace

POINT ToDevice(const DCState& s, POINT p) {
    return {
        DeviceCoordinate(p.x, s.window_org.x, s.viewport_ext.cx, s.window_ext.cx, s.viewport_org.x),
        DeviceCoordinate(p.y, s.window_org.y, s.viewport_ext.cy, s.window_ext.cy,
                         s.viewport_org.y)};
}

// Undoes ToDevice only as far as rounding allows: in MM_HIENGLISH at 96 dpi with origins at 0,
// logical x 4 gives pixel 0, which comes back as 0.
POINT ToLogical(const DCState& s, POINT p) {
    return {
        ScaleRound(p.x - s.viewport_org.x, s.window_ext.cx, s.viewport_ext.cx) + s.window_org.x,
        ScaleRound(p.y - s.viewport_org.y, s.window_ext.cy, s.viewport_ext.cy) + s.window_org.y};
}

// Lengths use the extents and no origin, and lose their sign; a small one can round to 0.
int ToDeviceWidth(const DCState& s, int logical) {
    return std::abs(ScaleRound(logical, s.viewport_ext.cx, s.window_ext.cx));
}

int ToDeviceHeight(const DCState& s, int logical) {
    return std::abs(ScaleRound(logical, s.viewport_ext.cy, s.window_ext.cy));
}

int ToLogicalWidth(const DCState& s, int device) {
    return std::abs(ScaleRound(device, s.window_ext.cx, s.viewport_ext.cx));
}

int ToLogicalHeight(const DCState& s, int device) {
    return std::abs(ScaleRound(device, s.window_ext.cy, s.viewport_ext.cy));
}

RECT ToDeviceRect(const DCState& s, const RECT& r) {
    // Where the y axis points up, top maps below bottom, so the corners are sorted to keep left <=
    // right and top <= bottom.
    const POINT a = ToDevice(s, {r.left, r.top});
    const POINT b = ToDevice(s, {r.right, r.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void ApplyMapMode(DCState& s, int mode, int dpi_x, int dpi_y) {
    // Must be set before AdjustIsotropic runs, since that does nothing unless the mode is already
    // MM_ISOTROPIC.
    s.map_mode = mode;
    int units = 0;
    switch (mode) {
        case MM_TEXT:
            s.window_ext = {1, 1};
            s.viewport_ext = {1, 1};
            return;
        case MM_LOMETRIC:
            // The numbers are logical units to an inch: tenths of a millimetre make 254.
            units = 254;
            break;
        case MM_HIMETRIC:
            units = 2540;
            break;
        case MM_LOENGLISH:
            units = 100;
            break;
        case MM_HIENGLISH:
            units = 1000;
            break;
        case MM_TWIPS:
            units = 1440;
            break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            // Entering a free mode keeps the current scale (from MM_TEXT: one to one).
            if (mode == MM_ISOTROPIC) AdjustIsotropic(s);
            return;
        default:
            return;
    }
    // One inch in units maps to one inch in pixels, and the minus makes y grow upwards. At 96 dpi
    // in MM_LOMETRIC with origins at 0, logical (254, 254) gives (96, -96).
    s.window_ext = {units, units};
    s.viewport_ext = {dpi_x, -dpi_y};
}

int SetMapMode(HDC hdc, int mode) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetMapMode", mode);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSetMapMode, {mode});
    // Modes start at 1, so 0 is free to mean failure.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const int old = dc->state.map_mode;
    ApplyMapMode(dc->state, mode, DeviceDpi(*dc, true), DeviceDpi(*dc, false));
    return old;
}

int GetMapMode(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.map_mode : 0;
}

POINT SetWindowOrg(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetWindowOrg", x, y);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSetWindowOrg, {y, x});
    if (!dc) return {};
    const POINT old = dc->state.window_org;
    dc->state.window_org = {x, y};
    return old;
}

POINT GetWindowOrg(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.window_org : POINT{};
}

SIZE SetWindowExt(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetWindowExt", x, y);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSetWindowExt, {y, x});
    if (!dc) return {};
    const SIZE old = dc->state.window_ext;
    // A refused change still answers the current extent, as a successful one does. Refusing zeros
    // keeps the divisor in ToDevice from being zero.
    if (FixedScale(dc->state.map_mode) || x == 0 || y == 0) return old;
    dc->state.window_ext = {x, y};
    // Only the viewport gives way, so in MM_ISOTROPIC the window extent should be set first. From
    // 1 x 1 extents, window 200 x 100 then viewport 200 x 100 keeps 200 x 100; the other order
    // ends at 100 x 50.
    AdjustIsotropic(dc->state);
    return old;
}

SIZE GetWindowExt(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.window_ext : SIZE{};
}

POINT SetViewportOrg(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetViewportOrg", x, y);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSetViewportOrg, {y, x});
    if (!dc) return {};
    const POINT old = dc->state.viewport_org;
    dc->state.viewport_org = {x, y};
    return old;
}

POINT GetViewportOrg(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.viewport_org : POINT{};
}

SIZE SetViewportExt(HDC hdc, int x, int y) {
    DeviceContext* dc = LookupDC(hdc);
    Record(dc, "SetViewportExt", x, y);
    if (IsMetaDC(dc)) MetaPut(*dc, meta::kSetViewportExt, {y, x});
    if (!dc) return {};
    const SIZE old = dc->state.viewport_ext;
    if (FixedScale(dc->state.map_mode) || x == 0 || y == 0) return old;
    dc->state.viewport_ext = {x, y};
    // The extent kept may be smaller than the one asked for; GetViewportExt tells the result.
    AdjustIsotropic(dc->state);
    return old;
}

SIZE GetViewportExt(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->state.viewport_ext : SIZE{};
}

POINT OffsetWindowOrg(HDC hdc, int dx, int dy) {
    const POINT old = GetWindowOrg(hdc);
    // Going through the setter logs the move, and a metafile gets the resulting origin, not the
    // offset.
    SetWindowOrg(hdc, old.x + dx, old.y + dy);
    return old;
}

POINT OffsetViewportOrg(HDC hdc, int dx, int dy) {
    const POINT old = GetViewportOrg(hdc);
    SetViewportOrg(hdc, old.x + dx, old.y + dy);
    return old;
}

BOOL DPtoLP(HDC hdc, std::span<POINT> points) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return kFalse;
    for (POINT& p : points) p = ToLogical(dc->state, p);
    return kTrue;
}

BOOL LPtoDP(HDC hdc, std::span<POINT> points) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return kFalse;
    // Points are replaced in place, each held to the 16-bit device range by ToDevice.
    for (POINT& p : points) p = ToDevice(dc->state, p);
    return kTrue;
}

}  // namespace merok::gdi
