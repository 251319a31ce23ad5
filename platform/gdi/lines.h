// Lines with the current pen and raster operation: a line covers its start point and not its
// end point, so connected lines meet without a pixel drawn twice.
#pragma once

#include <span>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

// Answers the previous position packed as Windows 3.1 did: x in the low word, y in the high.
DWORD MoveTo(HDC hdc, int x, int y);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
// Does not use or move the current position.
BOOL Polyline(HDC hdc, std::span<const POINT> points);

}  // namespace merok::gdi
