// Screen units: twips, millimetres and inches to pixels and back, at the screen's pixels per
// logical inch; and the program's instance.
#include "platform/outside/qrlutil/qrlutil.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kMillimetresPerInch = 25.4;

int ScreenPixelsPerInch(int index) {
    const merok::gdi::HDC screen = merok::gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const int dpi = screen ? merok::gdi::GetDeviceCaps(screen, index) : 0;
    if (screen) merok::gdi::DeleteDC(screen);
    return dpi > 0 ? dpi : 96;
}

int PixelsPerInchX() {
    static const int dpi = ScreenPixelsPerInch(merok::gdi::LOGPIXELSX);
    return dpi;
}

int PixelsPerInchY() {
    static const int dpi = ScreenPixelsPerInch(merok::gdi::LOGPIXELSY);
    return dpi;
}

std::int16_t ToPixels(double inches, int dpi) {
    const double pixels = std::round(inches * dpi);
    if (!std::isfinite(pixels)) return 0;
    return static_cast<std::int16_t>(std::clamp(pixels, -32768.0, 32767.0));
}

std::uint16_t& MainInstance() {
    static std::uint16_t instance = 0;
    return instance;
}

}  // namespace

extern "C" {

std::int16_t UtilTwipsToPixelsX(std::int16_t twips) {
    return ToPixels(twips / kTwipsPerInch, PixelsPerInchX());
}
std::int16_t UtilTwipsToPixelsY(std::int16_t twips) {
    return ToPixels(twips / kTwipsPerInch, PixelsPerInchY());
}
std::int16_t UtilMillimetresToPixelsX(float millimetres) {
    return ToPixels(millimetres / kMillimetresPerInch, PixelsPerInchX());
}
std::int16_t UtilMillimetresToPixelsY(float millimetres) {
    return ToPixels(millimetres / kMillimetresPerInch, PixelsPerInchY());
}
std::int16_t UtilInchesToPixelsX(float inches) {
    return ToPixels(inches, PixelsPerInchX());
}
std::int16_t UtilInchesToPixelsY(float inches) {
    return ToPixels(inches, PixelsPerInchY());
}
float UtilPixelsToMillimetresX(std::int16_t pixels) {
    return static_cast<float>(pixels * kMillimetresPerInch / PixelsPerInchX());
}
float UtilPixelsToMillimetresY(std::int16_t pixels) {
    return static_cast<float>(pixels * kMillimetresPerInch / PixelsPerInchY());
}

void UtilSetMainInstance(std::uint16_t instance) {
    MainInstance() = instance;
}
std::uint16_t UtilGetMainInstance() {
    return MainInstance();
}

}  // extern "C"
