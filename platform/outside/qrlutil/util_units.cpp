// Screen units: twips, millimetres and inches to pixels and back, at the display's pixels per
// logical inch, horizontal and vertical apart; and the program's instance.
#include "platform/outside/qrlutil/qrlutil.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"

using merok::kernel::POINT;
using merok::kernel::RECT;

namespace {

constexpr std::int64_t kTwipsPerInch = 1440;
constexpr std::int64_t kSavedPerInch = 96;  // the desktop file's unit: 1/96 inch
constexpr double kMillimetresPerInch = 25.4;

// Asks an information context of the display and gives it back after the one query. No context, or
// an answer of zero or less, becomes 96, so the result can be used as a divisor.
int DisplayPixelsPerInch(int index) {
    const merok::gdi::HDC screen = merok::gdi::CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const int dpi = screen ? merok::gdi::GetDeviceCaps(screen, index) : 0;
    if (screen) merok::gdi::DeleteDC(screen);
    return dpi > 0 ? dpi : 96;
}

// The resolutions the manager stored; the display's own until then.
int PixelsPerInchX() {
    // A nonzero stored value is read afresh at every call, so a change counts at once. The display
    // is asked a single time, at the first call that finds zero here, and that answer is kept for
    // the process.
    if (int stored = UtilGetAppGlobals()->logpixels_x) return stored;
    static const int dpi = DisplayPixelsPerInch(merok::gdi::LOGPIXELSX);
    return dpi;
}

int PixelsPerInchY() {
    if (int stored = UtilGetAppGlobals()->logpixels_y) return stored;
    static const int dpi = DisplayPixelsPerInch(merok::gdi::LOGPIXELSY);
    return dpi;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would turn it negative.
std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// value * num / den rounded to the nearest, halves away from zero.
std::int64_t Scale(std::int64_t value, std::int64_t num, std::int64_t den) {
    // Integer division cuts towards zero, so half the divisor is added to the magnitude and the
    // sign put back after. For -23 twips at 96 per inch: -23 * 96 = -2208, (2208 + 720) / 1440 =
    // 2, so -2.
    const std::int64_t p = value * num;
    return p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den);
}

std::int16_t ToPixels(double inches, int dpi) {
    const double pixels = std::round(inches * dpi);
    // NaN and infinity must leave before the cast, which is undefined for NaN. Finite values out
    // of range are clamped instead.
    if (!std::isfinite(pixels)) return 0;
    return static_cast<std::int16_t>(std::clamp(pixels, -32768.0, 32767.0));
}

// The setter and the getter share this one static through the reference; it reads 0 until set.
std::uint16_t& MainInstance() {
    static std::uint16_t instance = 0;
    return instance;
}

}  // namespace

extern "C" {

std::int32_t UtilPixelsToTwipsX(std::int16_t pixels) {
    // At 96 pixels per inch a pixel is 1440 / 96 = 15 twips.
    return static_cast<std::int32_t>(Scale(pixels, kTwipsPerInch, PixelsPerInchX()));
}
std::int32_t UtilPixelsToTwipsY(std::int16_t pixels) {
    return static_cast<std::int32_t>(Scale(pixels, kTwipsPerInch, PixelsPerInchY()));
}
std::int16_t UtilTwipsToPixelsX(std::int32_t twips) {
    return Clamp16(Scale(twips, PixelsPerInchX(), kTwipsPerInch));
}
std::int16_t UtilTwipsToPixelsY(std::int32_t twips) {
    return Clamp16(Scale(twips, PixelsPerInchY(), kTwipsPerInch));
}

// Coordinates are clamped to 16 bits before the conversion, so at 96 per inch x = 40000 gives
// 32767 * 15 = 491505 twips.
void UtilPointPixelsToTwips(const POINT* pixels, UtilTwipsPoint* twips) {
    if (!pixels || !twips) return;
    *twips = {UtilPixelsToTwipsX(Clamp16(pixels->x)), UtilPixelsToTwipsY(Clamp16(pixels->y))};
}

// The point is in twips, unlike the rectangles of UtilRectToSaved and UtilRectFromSaved, which are
// in 1/96 inch.
void UtilPointFromSaved(const UtilTwipsPoint* twips, POINT* pixels) {
    if (!twips || !pixels) return;
    *pixels = {UtilTwipsToPixelsX(twips->x), UtilTwipsToPixelsY(twips->y)};
}

void UtilRectPixelsToTwips(const RECT* pixels, UtilTwipsRect* twips) {
    if (!pixels || !twips) return;
    *twips = {UtilPixelsToTwipsX(Clamp16(pixels->left)), UtilPixelsToTwipsY(Clamp16(pixels->top)),
              UtilPixelsToTwipsX(Clamp16(pixels->right)),
              UtilPixelsToTwipsY(Clamp16(pixels->bottom))};
}

void UtilRectTwipsToPixels(const UtilTwipsRect* twips, RECT* pixels) {
    if (!twips || !pixels) return;
    *pixels = {UtilTwipsToPixelsX(twips->left), UtilTwipsToPixelsY(twips->top),
               UtilTwipsToPixelsX(twips->right), UtilTwipsToPixelsY(twips->bottom)};
}

// Scales first and clamps after. At 120 pixels per inch 150 pixels are saved as 150 * 96 / 120 =
// 120.
void UtilRectToSaved(const RECT* pixels, RECT* saved) {
    if (!pixels || !saved) return;
    const int x = PixelsPerInchX(), y = PixelsPerInchY();
    *saved = {Clamp16(Scale(pixels->left, kSavedPerInch, x)),
              Clamp16(Scale(pixels->top, kSavedPerInch, y)),
              Clamp16(Scale(pixels->right, kSavedPerInch, x)),
              Clamp16(Scale(pixels->bottom, kSavedPerInch, y))};
}

// The way back need not be exact. At 120 pixels per inch 2 pixels are saved as 2 (from 1.6) and
// come back as 3 (from 2.5), so repeated saving and loading can move an edge.
void UtilRectFromSaved(const RECT* saved, RECT* pixels) {
    if (!saved || !pixels) return;
    const int x = PixelsPerInchX(), y = PixelsPerInchY();
    *pixels = {Clamp16(Scale(saved->left, x, kSavedPerInch)),
               Clamp16(Scale(saved->top, y, kSavedPerInch)),
               Clamp16(Scale(saved->right, x, kSavedPerInch)),
               Clamp16(Scale(saved->bottom, y, kSavedPerInch))};
}

std::int16_t UtilMillimetresToPixelsX(float millimetres) {
    // The division is done in double, and rounding comes once, in ToPixels: 10 mm at 96 per inch
    // are 37.8 pixels, so 38.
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
    // The result keeps its fraction; nothing is rounded to whole millimetres.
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
