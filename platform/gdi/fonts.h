// Fonts: logical fonts realised through FreeType on the mapped faces (font_faces.h), with
// hinting and monochrome rendering fixed in code so every machine draws the same pixels.
//
// Heights: a negative lfHeight asks for that character (em) height; a positive one for that
// cell height (ascent + descent), and gets the largest size whose cell is not taller; 0 gives
// a cell of 16 pixels. A non-zero lfWidth scales the glyphs across to that average width.
// Weights of FW_SEMIBOLD and more take the bold style. Escapement is not supported (drawn 0).
// Metrics follow the TrueType tables as Windows reads them: ascent and descent from the
// OS/2 Windows metrics, the average width from the weighted lowercase letters and space.
#pragma once

#include <string>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_family, const char* face);
HFONT CreateFontIndirect(const LOGFONT& log);

// Metrics of the selected font in logical units.
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
// The face of the selected font as this layer names it (the mapped face); answers the bytes
// copied without the NUL.
int GetTextFace(HDC hdc, int count, char* face);
// Advance widths of the characters first to last.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);

// Enumeration procedures answer nonzero to go on; the enumerations answer the last answer.
using FONTENUMPROC = int (*)(const LOGFONT* log, const TEXTMETRIC* metrics, int font_type,
                             LPARAM data);
// Without a face: one call for each face the context offers (screen: the raster and TrueType
// faces; printers: their device faces, then the TrueType faces). With a face: one call for
// each size of a raster or device face, or each style of a TrueType face.
int EnumFonts(HDC hdc, const char* face, FONTENUMPROC proc, LPARAM data);
int EnumFontFamilies(HDC hdc, const char* family, FONTENUMPROC proc, LPARAM data);

}  // namespace merok::gdi
