// Formatted text in a rectangle, and grayed text.
//
// DrawText lays the text out in lines: CR, LF or CR LF end a line unless DT_SINGLELINE;
// DT_WORDBREAK also breaks lines between words where the next word would pass the right edge
// (a word wider than the rectangle keeps a line of its own). DT_LEFT, DT_CENTER and DT_RIGHT
// place each line; DT_TOP, DT_VCENTER and DT_BOTTOM place a single line. DT_EXPANDTABS moves
// tabs to stops every 8 average character widths (with DT_TABSTOP the high byte of the format
// gives the number instead, and then takes the place of the flags that live there). Unless
// DT_NOPREFIX, "&" underlines the next character and "&&" gives one "&". The text is clipped
// to the rectangle unless DT_NOCLIP. DT_CALCRECT draws nothing and sets the rectangle's right
// and bottom to the text's extent. Lines are tmHeight apart (plus tmExternalLeading with
// DT_EXTERNALLEADING). The answer is the height of the text.
#pragma once

#include <string_view>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

int DrawText(HDC hdc, std::string_view text, RECT* rect, UINT format);

// Draws into a monochrome bitmap of width x height at the origin, then paints its black pixels
// on hdc at (x, y) in the brush (the selected brush for 0), with every other pixel left out.
// Without a procedure, data is the text (a NUL-terminated string when count is 0); a width or
// height of 0 is taken from the text's extent. The procedure answers false to fail the call.
using GRAYSTRINGPROC = BOOL (*)(HDC hdc, LPARAM data, int count);
BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int width, int height);

}  // namespace merok::gdi
