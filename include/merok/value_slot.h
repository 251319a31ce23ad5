// Reading numbers out of the interpreter's value slots (zsi.h ZSIVALUESLOT) for hosts that take
// 16-bit arguments: coordinates, sizes, flags.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "zsi.h"

namespace merok {

// A number held to the 16-bit range after rounding; 0 for NaN and infinities.
inline std::int16_t Held16(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::round(v);
    if (v < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    if (v > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(v);
}

// A number slot's value as a 16-bit integer, rounded and held to the range (0 for another type).
inline std::int16_t SlotInteger16(const ZSIVALUESLOT& slot) {
    switch (slot.bytes[10]) {
        case 2: {  // INTEGER
            std::int16_t v;
            std::memcpy(&v, slot.bytes, sizeof v);
            return v;
        }
        case 3: {  // LONG
            std::int32_t v;
            std::memcpy(&v, slot.bytes, sizeof v);
            return Held16(v);
        }
        case 4: {  // SINGLE
            float v;
            std::memcpy(&v, slot.bytes, sizeof v);
            return Held16(v);
        }
        case 5: {  // DOUBLE
            double v;
            std::memcpy(&v, slot.bytes, sizeof v);
            return Held16(v);
        }
        default:
            return 0;
    }
}

}  // namespace merok
