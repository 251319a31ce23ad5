// Rectangles and the placement of an item inside one.
#include "platform/outside/qrlutil/qrlutil.h"

#include <algorithm>

using merok::kernel::POINT;
using merok::kernel::RECT;

namespace {

// The offset of an item of the size along a side of the length: at the start, the end or
// centred (the extra pixel of an odd difference after the item).
int Place(int length, int size, bool at_start, bool at_end) {
    if (at_start) return 0;
    if (at_end) return length - size;
    // A length of 10 and a size of 5 give 2, leaving 2 before and 3 after.
    return (length - size) / 2;
}

}  // namespace

extern "C" {

// Null measures as 0, as it does for the height.
std::int16_t UtilRectWidth(const RECT* rect) {
    return rect ? static_cast<std::int16_t>(rect->right - rect->left) : 0;
}

std::int16_t UtilRectHeight(const RECT* rect) {
    return rect ? static_cast<std::int16_t>(rect->bottom - rect->top) : 0;
}

void UtilRectSet(RECT* rect, std::int16_t left, std::int16_t top, std::int16_t right,
                 std::int16_t bottom) {
    if (rect) *rect = {left, top, right, bottom};
}

// Each side moves, so the width grows by twice dx: 10 to 20 inflated by 2 becomes 8 to 22.
// Negative values shrink.
void UtilRectInflate(RECT* rect, std::int16_t dx, std::int16_t dy) {
    if (rect) *rect = {rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
}

void UtilRectOffset(RECT* rect, std::int16_t dx, std::int16_t dy) {
    if (rect) *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
}

// An empty or null rectangle adds nothing, and two of them give all zeros. The new value is
// complete before it is assigned, so destination may also be a or b.
void UtilRectUnion(RECT* destination, const RECT* a, const RECT* b) {
    if (!destination) return;
    const auto empty = [](const RECT* r) {
        return !r || r->left >= r->right || r->top >= r->bottom;
    };
    if (empty(a) && empty(b))
        *destination = {};
    else if (empty(a))
        *destination = *b;
    else if (empty(b))
        *destination = *a;
    else
        *destination = {std::min(a->left, b->left), std::min(a->top, b->top),
                        std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
}

void UtilRectCopy(const RECT* source, RECT* destination) {
    if (source && destination) *destination = *source;
}

std::uint8_t UtilPointInRect(const RECT* rect, POINT point) {
    // The right and bottom edges lie outside: 0 to 10 holds 0 through 9.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

std::uint8_t UtilRectsOverlap(const RECT* a, const RECT* b) {
    if (!a || !b) return 0;
    // Touching edges do not overlap: for 0 to 10 and 10 to 20 the test is 10 < 10.
    return std::max(a->left, b->left) < std::min(a->right, b->right) &&
           std::max(a->top, b->top) < std::min(a->bottom, b->bottom);
}

void UtilPlaceInRect(const RECT* rect, std::int16_t width, std::int16_t height,
                     std::uint16_t placement, POINT* origin) {
    if (!origin) return;
    if (!rect) {
        *origin = {};
        return;
    }
    // The two directions are chosen separately, and a value that names neither edge centres the
    // item. In a side from 100 to 200, a width of 40 starts at 160 when placed right and at 130
    // when centred.
    const unsigned vertical = placement & kPlaceVerticalMask;
    const unsigned horizontal = placement & kPlaceHorizontalMask;
    *origin = {rect->left + Place(rect->right - rect->left, width, horizontal == kPlaceLeft,
                                  horizontal == kPlaceRight),
               rect->top + Place(rect->bottom - rect->top, height, vertical == kPlaceTop,
                                 vertical == kPlaceBottom)};
}

}  // extern "C"
