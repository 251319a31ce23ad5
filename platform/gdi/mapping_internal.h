// The coordinate transform the drawing code applies to every logical coordinate.
#pragma once

#include "platform/gdi/gdi_internal.h"

namespace merok::gdi {

POINT ToDevice(const DCState& s, POINT logical);
POINT ToLogical(const DCState& s, POINT device);
// A logical length along x (pen widths, ellipse corners) in device pixels, never negative.
int ToDeviceWidth(const DCState& s, int logical);
int ToDeviceHeight(const DCState& s, int logical);
// A device length back in logical units, never negative.
int ToLogicalWidth(const DCState& s, int device);
int ToLogicalHeight(const DCState& s, int device);
// A logical rectangle in device coordinates, put in order so left <= right, top <= bottom.
RECT ToDeviceRect(const DCState& s, const RECT& logical);
// The extents a fixed mapping mode implies for a device of that resolution.
void ApplyMapMode(DCState& s, int mode, int dpi_x, int dpi_y);

}  // namespace merok::gdi
