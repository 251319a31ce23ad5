// Graphics objects: pens, brushes, fonts, bitmaps, regions and palettes are typed handles from
// the one handle table, so live counts per kind show leaks. Stock objects are made once and
// never deleted; DeleteObject refuses an object that a device context has selected.
#pragma once

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

HGDIOBJ GetStockObject(int index);
// Selects a pen, brush, font or bitmap and answers the object it displaced (0 on failure);
// a region becomes the clip region and the answer carries its kind (NULLREGION, ...).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// False for a selected object or an unknown handle; true (and nothing done) for a stock one.
BOOL DeleteObject(HGDIOBJ object);
// The object's logical record; answers the bytes the record had in Windows 3.1, 0 on failure.
int GetObject(HPEN pen, LOGPEN* out);
int GetObject(HBRUSH brush, LOGBRUSH* out);
int GetObject(HFONT font, LOGFONT* out);
int GetObject(HBITMAP bitmap, BITMAP* out);
int GetObject(HPALETTE palette, WORD* entry_count);
// The object's kind (OBJ_PEN .. OBJ_RGN) for a live object, 0 otherwise.
int IsGDIObject(HGDIOBJ object);
// Lets a brush take the next brush origin; palettes are mapped afresh. True for live objects.
BOOL UnrealizeObject(HGDIOBJ object);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN& log);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The bitmap is copied: it may be deleted at once. Monochrome patterns paint their black bits
// in the text colour and their white bits in the background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH& log);

}  // namespace merok::gdi
