// Graduation steps and tick numbers of the rulers.
#include "host/ruler_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qrlhost/fonts.h"

namespace merok::host {
namespace {

// The inch step is 2^n sixteenths: n is bounded, so a tiny scale cannot make the step
// overflow (2^10 sixteenths are 64 inches between ticks).
constexpr int kMaxInchStepPower = 10;
// RulerStepFor indexes this table with an exponent clamped to 0..5, so that clamp has to change
// together with the number of entries.
constexpr int kCentimetreSteps[] = {1, 5, 10, 20, 40, 80};
constexpr double kInchesPerCentimetre = 0.3937007874;
constexpr int kMinLabelPoints = 7, kMaxLabelPoints = 10;

// The place counts sixteenths within the inch: 8 is the half inch, 4 and 12 are the quarters.
int InchHeight(int place) {
    if (place == 0) return 6;
    if (place == 8) return 4;
    if (place == 4 || place == 12) return 3;
    return 1;
}
int CentimetreHeight(int place) {
    if (place == 0) return 6;
    if (place == 5) return 3;
    return 1;
}
int DeviceHeight(int place) {
    return place == 0 ? 6 : 3;
}
int InchLabel(int number) {
    return number / 16;
}
int CentimetreLabel(int number) {
    return number / 10;
}
int DeviceLabel(int number) {
    return number;
}

// The order is that of the unit numbers, since RulerGraduationFor indexes the table by unit.
constexpr RulerGraduation kGraduations[] = {
    {16, InchHeight, InchLabel},
    {10, CentimetreHeight, CentimetreLabel},
    {50, DeviceHeight, DeviceLabel},
};

// The integer part of log2(limit / d) + 0.5, the exponent the step is chosen by.
int StepPower(double limit, double pixels) {
    // The negated comparison also catches NaN. The huge result is cut by both callers to their
    // largest step.
    if (!(pixels > 0.0) || !std::isfinite(pixels)) return std::numeric_limits<int>::max();
    return TruncateToInt(std::log2(limit / pixels) + 0.5);
}

}  // namespace

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined.
    return static_cast<int>(std::clamp(std::trunc(value), kMin, kMax));
}

RulerStep RulerStepFor(int unit, int pixels_per_inch, double scale) {
    RulerStep r;
    if (unit == 0) {
        r.pixels = pixels_per_inch * scale / 16.0;
        // At 96 pixels per inch and scale 0.25 a sixteenth is 1.5 pixels: log2(6 / 1.5) + 0.5 =
        // 2.5 gives n = 2, a step of 4 and 6 pixels between ticks. A negative n, from a large
        // scale, must not reach the shift.
        const int n = std::min(StepPower(6.0, r.pixels), kMaxInchStepPower);
        r.step = n >= 1 ? 1 << n : 1;
    } else if (unit == 1) {
        r.pixels = pixels_per_inch * kInchesPerCentimetre * scale / 10.0;
        // At 96 pixels per inch and scale 0.25 a millimetre is about 0.94 pixels: the exponent
        // 2.58 truncates to 2 and picks 10 millimetres.
        const int n = std::clamp(StepPower(4.0, r.pixels), 0, 5);
        r.step = kCentimetreSteps[n];
    } else {
        r.pixels = 1.0;
        r.step = 10;
    }
    return r;
}

const RulerGraduation& RulerGraduationFor(int unit) {
    return kGraduations[std::clamp(unit, 0, 2)];
}

RulerTickSpan RulerTicks(int direction, int start, int visible_first, int visible_last,
                         const RulerStep& step) {
    RulerTickSpan span;
    const double d = step.pixels;
    // The default span has last below first, so a loop over it ticks nothing.
    if (!(d > 0.0) || step.step <= 0 || visible_last < visible_first) return span;
    long long first = 0, last = 0;
    if (direction == 0) {
        // With start 0, pixels 100 to 200 visible, 6 pixels per graduation and step 4, from is 16,
        // so first is 20 (pixel 120) and last is 32 (pixel 192). Rounding last to the nearest step
        // can take in one tick just past the visible end.
        const int from = TruncateToInt((visible_first - start) / d);
        first = static_cast<long long>(step.step) * (from / step.step + 1);
        last = static_cast<long long>(step.step) *
               TruncateToInt((visible_last - start) / (d * step.step) + 0.5);
    } else {
        // Counting backwards begins one step away from the end. Here last need not be a multiple
        // of step; it only bounds the loop.
        first = step.step;
        last = TruncateToInt((visible_last - visible_first) / d + 0.5);
    }
    // Ticks closer than a pixel show nothing more: at most one number per visible pixel.
    const long long pixels = static_cast<long long>(visible_last) - visible_first + 1;
    if ((last - first) / step.step + 1 > pixels) last = first + (pixels - 1) * step.step;
    // Half the int range leaves a caller room to add the step to a number without overflow.
    constexpr long long kLimit = std::numeric_limits<int>::max() / 2;
    span.first = static_cast<int>(std::clamp(first, -kLimit, kLimit));
    span.last = static_cast<int>(std::clamp(last, -kLimit, kLimit));
    return span;
}

int RulerTickPixel(int direction, int start, int end, int number, double pixels) {
    // The 64-bit offset keeps the sum and the difference from overflowing before the clamp.
    const long long offset = TruncateToInt(number * pixels + 0.5);
    const long long pixel = direction == 0 ? start + offset : end - offset;
    return static_cast<int>(std::clamp<long long>(pixel, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int RulerLabelPoints(int size, double scale) {
    return std::clamp(TruncateToInt(size * scale + 0.5), kMinLabelPoints, kMaxLabelPoints);
}

std::uint32_t RulerLabelFont(std::uint32_t font, std::uint32_t default_font, double scale) {
    const std::uint32_t chosen = font ? font : default_font;
    if (!chosen) return 0;
    const int points = RulerLabelPoints(QLFONTGETSIZE(chosen), scale);
    return QLFONTSETSIZE(chosen, static_cast<std::uint16_t>(points));
}

}  // namespace merok::host
