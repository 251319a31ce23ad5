// The typed handles of graphics. Each is a distinct strong type over a 32-bit value from the one
// handle table (platform/kernel/handles.h); 0 means none. HGDIOBJ takes any object kind, so
// SelectObject and DeleteObject accept pens, brushes, fonts, bitmaps, regions and palettes alike.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/win_types.h"

namespace merok::gdi {

using namespace merok::kernel;  // the shared basic types (POINT, RECT, COLORREF, ...)

struct DCTag {};
struct PenTag {};
struct BrushTag {};
struct FontTag {};
struct BitmapTag {};
struct RegionTag {};
struct PaletteTag {};
struct MetaFileTag {};

using HDC = Handle<DCTag>;
using HPEN = Handle<PenTag>;
using HBRUSH = Handle<BrushTag>;
using HFONT = Handle<FontTag>;
using HBITMAP = Handle<BitmapTag>;
using HRGN = Handle<RegionTag>;
using HPALETTE = Handle<PaletteTag>;
using HMETAFILE = Handle<MetaFileTag>;

// Any GDI object; made from each object handle, and turned back with the explicit constructors
// (HPEN{obj.value}) once KindOfHandle has told the kind.
struct HGDIOBJ {
    std::uint32_t value = 0;

    constexpr HGDIOBJ() = default;
    constexpr explicit HGDIOBJ(std::uint32_t v) : value(v) {}
    constexpr HGDIOBJ(HPEN h) : value(h.value) {}
    constexpr HGDIOBJ(HBRUSH h) : value(h.value) {}
    constexpr HGDIOBJ(HFONT h) : value(h.value) {}
    constexpr HGDIOBJ(HBITMAP h) : value(h.value) {}
    constexpr HGDIOBJ(HRGN h) : value(h.value) {}
    constexpr HGDIOBJ(HPALETTE h) : value(h.value) {}
    constexpr explicit operator bool() const { return value != 0; }
    friend constexpr auto operator<=>(HGDIOBJ, HGDIOBJ) = default;
};

}  // namespace merok::gdi
