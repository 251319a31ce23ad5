// The graduation arithmetic of the rulers: the pixels per graduation and the step between
// graduations at a zoom scale, and the numbers to tick on a visible stretch. Kept apart from
// the windows so that the arithmetic can be checked on its own.
#pragma once

#include <cstdint>

namespace merok::host {

struct RulerStep {
    double pixels = 1.0;  // pixels per graduation (a sixteenth inch, a millimetre, a unit)
    int step = 1;         // graduations between two ticks
};

// unit: 0 inches, 1 centimetres, 2 device units. The step never grows past a few hundred
// graduations and never falls to 0, however small or large the scale.
RulerStep RulerStepFor(int unit, int pixels_per_inch, double scale);

// The graduations of one ruler.
struct RulerGraduation {
    int major = 16;  // graduations per labelled unit
    // Tick height in eighths of the ruler's thickness by the number's place within the major
    // unit.
    int (*height)(int place) = nullptr;
    // The label of a labelled number.
    int (*label)(int number) = nullptr;
};
const RulerGraduation& RulerGraduationFor(int unit);

// The numbers from first to last (inclusive, in steps of step) that the paint ticks.
struct RulerTickSpan {
    int first = 0;
    int last = -1;
};
// direction 0 counts from start upwards, 1 from end backwards; the span never holds more
// numbers than the visible stretch has pixels.
RulerTickSpan RulerTicks(int direction, int start, int visible_first, int visible_last,
                         const RulerStep& step);
// The pixel of number i.
int RulerTickPixel(int direction, int start, int end, int number, double pixels);

// The point size of the labels: size times the scale, rounded and kept within 7 to 10 points.
int RulerLabelPoints(int size, double scale);
// The FontId the labels are drawn with: the caller's font, else the default font, resized to
// RulerLabelPoints of its own size. 0 when neither is set.
std::uint32_t RulerLabelFont(std::uint32_t font, std::uint32_t default_font, double scale);

// Truncation toward zero, kept inside the int range.
int TruncateToInt(double value);

}  // namespace merok::host
