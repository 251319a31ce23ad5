// Mapping modes: logical coordinates go to device coordinates by
//   device = (logical - window origin) * viewport extent / window extent + viewport origin,
// rounded to the nearest pixel (halves away from zero). The metric and English modes scale by
// the logical inch of the device (96 pixels on the screen): MM_LOMETRIC has 254 units to the
// inch, MM_HIMETRIC 2540, MM_LOENGLISH 100, MM_HIENGLISH 1000, MM_TWIPS 1440, all with y
// growing upward. MM_ISOTROPIC keeps one unit equally long on both axes by shrinking the
// viewport extent that would stretch it.
#pragma once

#include <span>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
// Each answers the previous value.
POINT SetWindowOrg(HDC hdc, int x, int y);
POINT GetWindowOrg(HDC hdc);
SIZE SetWindowExt(HDC hdc, int x, int y);
SIZE GetWindowExt(HDC hdc);
POINT SetViewportOrg(HDC hdc, int x, int y);
POINT GetViewportOrg(HDC hdc);
SIZE SetViewportExt(HDC hdc, int x, int y);
SIZE GetViewportExt(HDC hdc);
POINT OffsetWindowOrg(HDC hdc, int dx, int dy);
POINT OffsetViewportOrg(HDC hdc, int dx, int dy);
BOOL DPtoLP(HDC hdc, std::span<POINT> points);
BOOL LPtoDP(HDC hdc, std::span<POINT> points);

}  // namespace merok::gdi
