// A 32-bit raster: the pixels that device contexts draw into. A memory bitmap owns one; the
// window system owns the screen's and hands it to the device contexts it makes.
//
// A pixel is 0x00RRGGBB (the red byte high, unlike a COLORREF); the top byte is always 0.
// Monochrome bitmaps use the same storage and hold only black (0) and white (0x00FFFFFF).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/win_types.h"

namespace merok::gdi {

using kernel::COLORREF;

using Pixel = std::uint32_t;

constexpr Pixel kBlackPixel = 0x000000;
constexpr Pixel kWhitePixel = 0xFFFFFF;

constexpr Pixel PixelFromColor(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr COLORREF ColorFromPixel(Pixel pixel) {
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}
// Black or white for a monochrome surface: white when the colour's intensity is at least half.
constexpr Pixel MonoPixel(Pixel pixel) {
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? kWhitePixel : kBlackPixel;
}

class Raster {
public:
    Raster() = default;
    Raster(int width, int height, Pixel fill = kBlackPixel) { Reset(width, height, fill); }

    void Reset(int width, int height, Pixel fill = kBlackPixel) {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Callers check Contains first.
    Pixel At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, Pixel pixel) { pixels_[Index(x, y)] = pixel; }
    Pixel* Row(int y) { return pixels_.data() + Index(0, y); }
    const Pixel* Row(int y) const { return pixels_.data() + Index(0, y); }
    void Fill(Pixel pixel) { pixels_.assign(pixels_.size(), pixel); }
    // All rows, top first; stable while the raster keeps its size.
    Pixel* Data() { return pixels_.data(); }

    friend bool operator==(const Raster&, const Raster&) = default;

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

}  // namespace merok::gdi
