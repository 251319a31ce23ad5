// Text output and measurement in the selected font. Text is bytes of the ANSI code page.
// Glyphs are painted in the text colour (the binary raster operation does not apply); in
// OPAQUE mode the text's cell is first filled with the background colour.
#pragma once

#include <string_view>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

BOOL TextOut(HDC hdc, int x, int y, std::string_view text);
// ETO_OPAQUE fills rect with the background colour first; ETO_CLIPPED keeps the text inside
// rect. widths, when given, are the advances of the characters in logical units.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, std::string_view text,
                const int* widths);
// Width in the low word, height in the high word, as Windows 3.1 answered.
DWORD GetTextExtent(HDC hdc, std::string_view text);
BOOL GetTextExtentPoint(HDC hdc, std::string_view text, SIZE* size);
// Spreads extra logical units over the break characters of the following text output.
int SetTextJustification(HDC hdc, int extra, int breaks);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);

}  // namespace merok::gdi
