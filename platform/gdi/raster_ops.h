// Raster operations on pixels. A binary operation (R2_*) combines the pen P with the
// destination D: bit ((P << 1) | D) of (code - 1) gives each result bit. A ternary operation
// combines pattern P, source S and destination D: bit ((P << 2) | (S << 1) | D) of the code's
// byte 2 (bits 16-23) gives each result bit. Both work on all 24 colour bits at once.
#pragma once

#include "platform/gdi/gdi_constants.h"
#include "platform/gdi/raster.h"

namespace merok::gdi {

constexpr Pixel ApplyRop2(int rop2, Pixel pen, Pixel dst) {
    const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
    Pixel r = 0;
    if (table & 8) r |= pen & dst;
    if (table & 4) r |= pen & ~dst;
    if (table & 2) r |= ~pen & dst;
    if (table & 1) r |= ~pen & ~dst;
    return r & 0xFFFFFF;
}

constexpr Pixel ApplyRop3(DWORD rop, Pixel pat, Pixel src, Pixel dst) {
    const unsigned table = (rop >> 16) & 0xFF;
    switch (table) {  // the common ones directly
        case 0xCC:
            return src;
        case 0xF0:
            return pat;
        case 0xAA:
            return dst;
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFF;
        default:
            break;
    }
    Pixel r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
    }
    return r & 0xFFFFFF;
}

// Whether a ternary operation reads the source or the pattern at all.
constexpr bool Rop3UsesSource(DWORD rop) {
    const unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}
constexpr bool Rop3UsesPattern(DWORD rop) {
    const unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

}  // namespace merok::gdi
