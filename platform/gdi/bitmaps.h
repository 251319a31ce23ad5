// Device-dependent bitmaps. Monochrome bitmaps (1 plane, 1 bit per pixel) keep rows of whole
// 16-bit words, most significant bit leftmost, a set bit white. Colour bitmaps follow the
// screen: 32 bits per pixel, each pixel the bytes blue, green, red, 0. 24-bit bitmaps hold
// blue, green, red with rows padded to whole words.
#pragma once

#include <cstddef>

#include "platform/gdi/gdi_records.h"

namespace merok::gdi {

// bits (may be null) holds the initial rows in the layout above.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_pixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP& bitmap, const void* bits);
// A bitmap like the one selected in hdc: monochrome for a fresh memory context, the screen's
// depth for others (0: the screen). Its pixels start black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
// Copy at most count bytes of the bitmap's rows out or in; answer the bytes copied.
long GetBitmapBits(HBITMAP bitmap, long count, void* bits);
long SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
// Bytes of one stored row: whole 16-bit words.
constexpr int BitmapRowBytes(int width, int bits_pixel) {
    return ((width * bits_pixel + 15) / 16) * 2;
}

}  // namespace merok::gdi
