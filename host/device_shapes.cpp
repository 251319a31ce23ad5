// The drawing device's figures: boxes with their three-dimensional and etched frames, lines,
// arrow heads, transparent patterns and pixels.
#include <cmath>

#include "host/device_internal.h"

using namespace merok;
using namespace merok::gdi;
using namespace merok::host;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

// Raised (top-left light) or sunken (top-left dark) frame n lines wide inside the rectangle.
void ThreeDFrame(Device* d, const DeviceShape& s, int n, COLORREF top_left, COLORREF bottom_right) {
    // The inset by n makes the passes run from the inside outwards. With n = 3 the left line falls
    // on s.left + 2, s.left + 1 and s.left, the right one on s.right - 3, s.right - 2 and s.right
    // - 1, so the frame stays inside the rectangle.
    const int left = s.left + n, top = s.top + n, right = s.right - n, bottom = s.bottom - n;
    for (int i = 0; i < n; ++i) {
        // The outermost line is black, except in a frame of one line, which would otherwise lose
        // its light and dark sides.
        const bool last = i == n - 1 && n > 1;
        DEVICESETPEN(d, kPenSolid, 1, last ? kBlack : top_left);
        Line(d->dc, left - i - 1, top - i - 1, right + i, top - i - 1);
        Line(d->dc, left - i - 1, top - i - 1, left - i - 1, bottom + i);
        DEVICESETPEN(d, kPenSolid, 1, last ? kBlack : bottom_right);
        Line(d->dc, right + i, bottom + i, left - i - 1, bottom + i);
        Line(d->dc, right + i, bottom + i, right + i, top - i - 1);
    }
}

// Away from zero at halves, as the arrow head's corners are rounded.
int Round(double v) {
    // The cast cuts towards zero, so the half takes the sign of v: -2.5 becomes -3, where adding
    // 0.5 would give -2.
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

}  // namespace

extern "C" {

void DEVICERENDERBOX(Device* d, const DeviceShape* shape) {
    if (!Bound(d) || !shape) return;
    const DeviceShape s = *shape;
    // Held in a local so that the tests below see the style on entry, whatever the DEVICESETPEN
    // calls leave in the device.
    const std::uint8_t code = d->pen_style;
    if (code == kPenEtched || code == kPenEtched2) {
        const COLORREF a = code == kPenEtched ? kWhite : kGrey;
        const COLORREF b = code == kPenEtched ? kGrey : kWhite;
        // For 0, 0, 10, 10 this outline lies on 1 and 9 and the next on 0 and 8, as Rectangle
        // leaves out the right and bottom edges. The order matters: the second also fills its
        // inside with the current brush, over the first one's top and left lines.
        DEVICESETPEN(d, kPenSolid, 1, b);
        Rectangle(d->dc, s.left + 1, s.top + 1, s.right, s.bottom);
        DEVICESETPEN(d, kPenSolid, 1, a);
        Rectangle(d->dc, s.left, s.top, s.right - 1, s.bottom - 1);
        return;
    }
    Rectangle(d->dc, s.left, s.top, s.right, s.bottom);
    if (code == kPenRaised) ThreeDFrame(d, s, d->pen_width, kWhite, kGrey);
    if (code == kPenSunken) ThreeDFrame(d, s, d->pen_width, kGrey, kWhite);
}

void DEVICERENDERSHAPE(Device* d, const DeviceShape* shape) {
    // The fill uses the device's own brush, not the one selected in the context, so a device
    // without a brush draws nothing.
    if (!Bound(d) || !shape || !d->brush) return;
    FillRect(d->dc, ToRect(*shape), d->brush);
}

void DEVICERENDERROUNDBOX(Device* d, const DeviceShape* s, std::int16_t corner_w,
                          std::int16_t corner_h) {
    if (!Bound(d) || !s) return;
    RoundRect(d->dc, s->left, s->top, s->right, s->bottom, corner_w, corner_h);
}

void DEVICERENDERELLIPSE(Device* d, const DeviceShape* s) {
    if (!Bound(d) || !s) return;
    Ellipse(d->dc, s->left, s->top, s->right, s->bottom);
}

void DEVICERENDERBORDER(Device* d, const DeviceShape* s) {
    if (!Bound(d) || !s) return;
    // Unlike Rectangle this fills nothing, and its far lines lie on s->right and s->bottom
    // themselves, one unit further out.
    MoveTo(d->dc, s->left, s->top);
    LineTo(d->dc, s->right, s->top);
    LineTo(d->dc, s->right, s->bottom);
    LineTo(d->dc, s->left, s->bottom);
    LineTo(d->dc, s->left, s->top);
}

std::uint32_t DEVICEMOVETO(Device* d, std::int16_t x, std::int16_t y) {
    if (!Bound(d)) return 0;
    return MoveTo(d->dc, x, y);
}

std::int16_t DEVICELINETO(Device* d, std::int16_t x, std::int16_t y) {
    if (!Bound(d)) return 0;
    return static_cast<std::int16_t>(LineTo(d->dc, x, y));
}

void DEVICERENDERLINE(Device* d, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                      std::int16_t y2) {
    if (!Bound(d)) return;
    Line(d->dc, x1, y1, x2, y2);
}

void DEVICERENDERARROW(Device* d, std::int16_t head_width, std::int16_t head_length,
                       const DevicePoint* from, const DevicePoint* tip) {
    if (!Bound(d) || !from || !tip) return;
    const double dx = from->x - tip->x, dy = from->y - tip->y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Coinciding points give no direction, and the divisions below would be by zero.
    if (len == 0) return;
    const double t = head_length / len;
    const POINT base{tip->x + Round(dx * t), tip->y + Round(dy * t)};
    const double w = head_width * 0.5;
    // The offset is the shaft's direction turned by a right angle. With the tip at 0, 0, from at
    // 10, 0, width 6 and length 5, base is 5, 0 and the corners are 5, -3 and 5, 3.
    const int ox = Round(dy / len * w), oy = Round(dx / len * w);
    const POINT head[] = {{tip->x, tip->y}, {base.x + ox, base.y - oy}, {base.x - ox, base.y + oy}};
    Polygon(d->dc, head);
}

void DEVICERENDERTRANSPATTERN(Device* d, std::uint32_t color, std::uint8_t pattern,
                              const DeviceShape* s) {
    if (!Bound(d) || !s) return;
    const int width = s->right - s->left, height = s->bottom - s->top;
    if (width <= 0 || height <= 0) return;
    const HDC memory = CreateCompatibleDC(d->dc);
    Device temp;
    DEVICESETCONTEXT(&temp, nullptr, memory);
    // Made to match d->dc, because a new memory context holds a monochrome bitmap and would yield
    // another one.
    const HBITMAP bitmap = CreateCompatibleBitmap(d->dc, width, height);
    const HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
    // Black pattern lines on white.
    DEVICESETBACKPATTERN(&temp, pattern);
    const DeviceShape all{0, 0, static_cast<std::int16_t>(width + 1),
                          static_cast<std::int16_t>(height + 1)};
    DEVICERENDERSHAPE(&temp, &all);
    const HBRUSH solid = CreateSolidBrush(color);
    const HGDIOBJ old_brush = SelectObject(d->dc, solid);
    // The operation is ((D xor P) and S) xor P: a white source pixel gives the destination back, a
    // black one gives the brush colour.
    BitBlt(d->dc, s->left, s->top, width, height, memory, 0, 0, ROP_PSDPXAX);
    SelectObject(d->dc, old_brush);
    DeleteObject(solid);
    SelectObject(memory, old_bitmap);
    DeleteObject(bitmap);
    // The temporary device lets go of the context before it is deleted.
    DEVICESETCONTEXT(&temp, nullptr, HDC{});
    DeleteDC(memory);
}

std::uint32_t DEVICESETPIXEL(Device* d, std::int16_t x, std::int16_t y, std::uint32_t color) {
    if (!Bound(d)) return 0;
    return SetPixel(d->dc, x, y, color);
}

}  // extern "C"
