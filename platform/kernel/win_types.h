// The basic types the window system, graphics and their callers share: sized words, message
// parameters, points, rectangles and colours.
//
// Message parameters: WPARAM is 32 bits wide, so a full handle fits where Windows 3.1 passed one
// in wParam (WM_SETFOCUS, WM_ERASEBKGND, WM_CTLCOLOR); LPARAM is pointer-wide, so a pointer fits
// where a far pointer was passed (WM_CREATE, WM_SETTEXT, WM_DRAWITEM). Two 16-bit halves are
// still packed into the low 32 bits of LPARAM with MakeLong, as the callers expect; a handle
// packed into one half travels as its 16-bit image (see handles.h) and is taken back with
// HandleFromImage.
#pragma once

#include <cstdint>

namespace merok::kernel {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;
using UINT = unsigned int;
using WPARAM = std::uint32_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;

constexpr BOOL kTrue = 1;
constexpr BOOL kFalse = 0;

constexpr WORD LOWORD(std::uint64_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(std::uint64_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(WORD v) {
    return static_cast<BYTE>(v & 0xFF);
}
constexpr BYTE HIBYTE(WORD v) {
    return static_cast<BYTE>(v >> 8);
}
// Two words into the low 32 bits of an LPARAM, as Windows 3.1 packed them.
constexpr LPARAM MAKELONG(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return MAKELONG(low, high);
}

// Colours: 0x00bbggrr; the high byte selects palette-index (1) or palette-relative (2) colours.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
constexpr COLORREF PALETTEINDEX(WORD index) {
    return 0x01000000u | index;
}
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) {
    return 0x02000000u | RGB(r, g, b);
}

// A coordinate or size held to the 16-bit range it had: a value beyond stays at the range's end.
constexpr int ToShortRange(long long value) {
    return value < -32768 ? -32768 : value > 32767 ? 32767 : static_cast<int>(value);
}

// Coordinates were 16-bit ints; in memory they are ints, and stored layouts write 16 bits.
struct POINT {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom edges lie outside the rectangle.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

}  // namespace merok::kernel
