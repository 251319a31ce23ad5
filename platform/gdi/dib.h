// Device-independent bitmaps: 1, 4, 8 and 24 bits per pixel, uncompressed or RLE8 / RLE4,
// rows bottom-up (top-down for a negative height), each row padded to whole 32-bit words.
// Bits come as spans with their sizes, so a short or damaged buffer is refused, never read
// past; RLE streams that run out or step outside the bitmap stop where they went wrong.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "merok/bytes.h"
#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

// The bytes one row of a DIB of this width and depth takes.
constexpr std::size_t DibRowBytes(int width, int bit_count) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bit_count) + 31) / 32) * 4;
}
// The colour table entries a header implies (biClrUsed, or all of a depth up to 8 bits).
std::size_t DibColorCount(const BITMAPINFOHEADER& header);

// A bitmap compatible with hdc of the header's size; with CBM_INIT the bits are set from the
// DIB as SetDIBits does.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER& header, DWORD init,
                       std::span<const std::uint8_t> bits, const BITMAPINFO* info, UINT usage);
// Sets scans rows of the bitmap from DIB row start_scan on (counted from the bottom for a
// bottom-up DIB); answers the rows set, 0 on failure. Compressed DIBs set the whole bitmap.
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start_scan, UINT scans,
              std::span<const std::uint8_t> bits, const BITMAPINFO& info, UINT usage);
// With empty bits, the header pass: fills the header's size fields (biBitCount 0 becomes the
// bitmap's depth, rounded up to 1, 4, 8 or 24) and answers the bitmap's height. With bits and
// a depth: writes the rows (BI_RLE8 / BI_RLE4 encode when asked at 8 or 4 bits), the colour
// table (1 bit: black and white; 4 bits: the 16 standard colours; 8 bits: the palette selected
// in hdc) with every pixel the nearest entry; answers the rows written.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start_scan, UINT scans, std::span<std::uint8_t> bits,
              BITMAPINFO& info, UINT usage);
int SetDIBitsToDevice(HDC hdc, int x, int y, int width, int height, int xs, int ys, UINT start_scan,
                      UINT scans, std::span<const std::uint8_t> bits, const BITMAPINFO& info,
                      UINT usage);
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xs, int ys, int ws, int hs,
                  std::span<const std::uint8_t> bits, const BITMAPINFO& info, UINT usage,
                  DWORD rop);

// A bitmap whose pixels the caller reaches directly through bits: a top-down DIB (negative
// biHeight) of 32 bits per pixel, BI_RGB, each pixel the bytes blue, green, red, 0. That is
// the bitmap's own layout, so what is written through bits shows at once, and drawing shows in
// bits. Other depths and bottom-up rows are refused (0, and bits null).
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO& info, UINT usage, void** bits);

// The 40 bytes of a DIB header, field by field (a short input raises ByteRangeError).
BITMAPINFOHEADER ReadDibHeader(ByteReader& r);
void WriteDibHeader(ByteWriter& w, const BITMAPINFOHEADER& header);

// A packed DIB as stored (header, colour table, bits), read with bounds checks; false for a
// header or depth this layer does not take or a table that runs past the data.
bool ReadPackedDib(std::span<const std::uint8_t> data, BITMAPINFO& info,
                   std::span<const std::uint8_t>& bits);
std::vector<std::uint8_t> WritePackedDib(const BITMAPINFO& info,
                                         std::span<const std::uint8_t> bits);

}  // namespace merok::gdi
