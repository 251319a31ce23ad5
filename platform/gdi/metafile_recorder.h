// What the drawing and state calls do on a metafile context: each writes its record (with the
// records that make the objects it uses) and answers as Windows does there; drawing calls do
// not draw. Parameters are 16-bit words in their stored order; a 32-bit value is two words,
// the low one first.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/gdi/gdi_internal.h"

namespace merok::gdi {

struct MetaRecorder;

inline bool IsMetaDC(const DeviceContext* dc) {
    return dc && dc->meta;
}
constexpr int LowWord(std::uint32_t v) {
    return static_cast<int>(v & 0xFFFF);
}
constexpr int HighWord(std::uint32_t v) {
    return static_cast<int>(v >> 16);
}

BOOL MetaPut(DeviceContext& dc, std::uint16_t function, std::initializer_list<int> words);
// Polygon and Polyline: the count, then the points.
BOOL MetaPutPoints(DeviceContext& dc, std::uint16_t function, std::span<const POINT> points);
BOOL MetaPutPolyPolygon(DeviceContext& dc, std::span<const POINT> points,
                        std::span<const int> counts);
BOOL MetaPutTextOut(DeviceContext& dc, int x, int y, std::string_view text);
BOOL MetaPutExtTextOut(DeviceContext& dc, int x, int y, UINT options, const RECT* rect,
                       std::string_view text, const int* widths);
// words, then the packed DIB.
BOOL MetaPutDib(DeviceContext& dc, std::uint16_t function, std::initializer_list<int> words,
                const BITMAPINFO& info, std::span<const std::uint8_t> bits);
// BitBlt and StretchBlt: the source's rectangle goes in as a 24-bit DIB; without a source
// the record has no bitmap.
BOOL MetaPutBlt(DeviceContext& dc, int x, int y, int width, int height, HDC src, int xs, int ys,
                int ws, int hs, DWORD rop, bool stretch);
HGDIOBJ MetaSelectObject(DeviceContext& dc, HGDIOBJ object);
HPALETTE MetaSelectPalette(DeviceContext& dc, HPALETTE palette);
int MetaSelectClipRgn(DeviceContext& dc, HRGN region);
// FillRgn, PaintRgn, InvertRgn and FrameRgn.
BOOL MetaPutRegionCall(DeviceContext& dc, std::uint16_t function, HRGN region, HBRUSH brush,
                       int width, int height);
// FillRect and FrameRect as the brush's block transfers.
BOOL MetaFillRect(DeviceContext& dc, const RECT& rect, HBRUSH brush, bool frame);
// DeleteObject of an object metafiles hold: each recording that made it deletes it too.
void MetaObjectDeleted(std::uint32_t handle);

}  // namespace merok::gdi
