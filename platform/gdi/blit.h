// Block transfers with ternary raster operations (any of the 256 truth tables). The pattern is
// the destination's selected brush. A monochrome source put on a colour destination gives its
// black pixels the destination's text colour and its white pixels its background colour; a
// colour source put on a monochrome destination gives white where it holds the source
// context's background colour and black elsewhere. Source and destination may overlap.
#pragma once

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, DWORD rop);
// Negative extents mirror. Shrinking combines the source pixels that fall on one destination
// pixel by AND (BLACKONWHITE), OR (WHITEONBLACK) or keeps one (COLORONCOLOR).
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, int ws,
                int hs, DWORD rop);

}  // namespace merok::gdi
