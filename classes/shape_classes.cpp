// The drawing objects' classes: Rectangle and Ellipse (corner rounding, fill pattern and its
// colour), LineObject (arrow heads and its two points, exact in twips on a screen that keeps
// twips) and Draw (the common properties only). They have no window: every change is shown
// by repainting or moving the object through the drawing module.
#include "classes/class_operations.h"
#include "classes/common_properties.h"
#include "classes/control_classes.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {
namespace {

constexpr std::int32_t kMaxCornerRounding = 3;
constexpr std::int32_t kMaxArrows = 3;

bool KeepsTwips(const ScreenObjectRecord& o) {
    return o.screen && o.screen->scale_twips;
}

// The side of a rectangle that a point property names.
std::int32_t& Side(merok::kernel::RECT& r, std::uint16_t id) {
    switch (id) {
        case kIdStartX:
            return r.left;
        case kIdStartY:
            return r.top;
        case kIdEndX:
            return r.right;
        default:
            return r.bottom;
    }
}

bool IsPointId(std::uint16_t id) {
    return id >= kIdStartX && id <= kIdEndY;
}

// Moves one end of the line: the value in twips on a screen that keeps twips (converted with
// the resolution of its direction, and kept as given), else in pixels. False when the value or
// its pixels do not fit in 16 bits.
bool SetLinePoint(ScreenObjectRecord& o, std::uint16_t id, std::int32_t value) {
    if (value < INT16_MIN || value > INT16_MAX) return false;
    const bool twips = KeepsTwips(o);
    const bool x = id == kIdStartX || id == kIdEndX;
    std::int32_t pixels = value;
    if (twips) {
        pixels = x ? UtilTwipsToPixelsX(value) : UtilTwipsToPixelsY(value);
        // The conversion answers the nearest 16-bit value; its ends mean the pixels overflowed.
        if ((pixels == INT16_MAX || pixels == INT16_MIN) && pixels != value) return false;
    }
    merok::kernel::RECT r;
    UtilRectCopy(&o.rect, &r);
    Side(r, id) = pixels;
    DrawSetObjectRect(&o, &r);
    if (twips) Side(o.twips, id) = value;
    return true;
}

const PropertyOperationsRegistrar kShapes{{kObjectRectangle, kObjectEllipse}, &GRADTGET, &GRADTSET};
const PropertyOperationsRegistrar kLines{{kObjectLine}, &LINEADTGET, &LINEADTSET};
const PropertyOperationsRegistrar kDraws{{kObjectDraw}, &DRWADTGET, &DRWADTSET};

}  // namespace

bool IsPatternValue(std::int32_t value) {
    return (value >= 0 && value <= 6) || (value >= 252 && value <= 255);
}

bool GetFill(const ScreenObjectRecord& o, std::uint16_t id, PropertyValue& value) {
    if (id == kIdPattern)
        value.integer = o.pattern;
    else if (id == kIdPatternColor)
        value.integer = static_cast<std::int32_t>(o.pattern_color);
    else
        return false;
    return true;
}

std::uint16_t SetFill(ScreenObjectRecord& o, std::uint16_t id, std::int32_t value, bool& handled) {
    handled = id == kIdPattern || id == kIdPatternColor;
    if (!handled) return 0;
    if (id == kIdPattern) {
        if (!IsPatternValue(value)) return kErrBadPropertyValue;
        o.pattern = static_cast<std::uint8_t>(value);
    } else {
        o.pattern_color = static_cast<merok::kernel::COLORREF>(value);
    }
    DrawRepaintObject(&o);
    return 0;
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::uint16_t GRADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &GRADTGET, id, value);
        if (!o || GetFill(*o, id, *value)) return 0;
        if (id != kIdCornerRounding) return OBJADTGET(reference, id, value);
        value->integer = o->type == kObjectRectangle ? o->corner_rounding : 0;
        return 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t GRADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &GRADTSET, id, value);
        if (!o) return 0;
        const std::int32_t v = value->integer;
        bool handled = false;
        std::uint16_t code = SetFill(*o, id, v, handled);
        if (!handled && id != kIdCornerRounding) return OBJADTSET(reference, id, value);
        if (id == kIdCornerRounding) {
            if (o->type != kObjectRectangle)
                code = kErrWrongClass;
            else if (v < 0 || v > kMaxCornerRounding)
                code = kErrBadPropertyValue;
            if (!code) {
                o->corner_rounding = static_cast<std::uint16_t>(v);
                DrawRepaintObject(o);
            }
        }
        return code ? ReportSetError(o, id, code) : 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t LINEADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &LINEADTGET, id, value);
        if (!o) return 0;
        if (id == kIdArrows) {
            value->integer = o->arrows;
            return 0;
        }
        if (!IsPointId(id)) return OBJADTGET(reference, id, value);
        merok::kernel::RECT r = KeepsTwips(*o) ? o->twips : o->rect;
        value->integer = Side(r, id);
        return 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t LINEADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &LINEADTSET, id, value);
        if (!o) return 0;
        const std::int32_t v = value->integer;
        if (id == kIdArrows) {
            if (v < 0 || v > kMaxArrows) return ReportSetError(o, id, kErrBadPropertyValue);
            // Repainted before and after, so that the old and the new heads are both redrawn.
            DrawRepaintObject(o);
            o->arrows = static_cast<std::uint16_t>(v);
            DrawRepaintObject(o);
            return 0;
        }
        if (!IsPointId(id)) return OBJADTSET(reference, id, value);
        if (!SetLinePoint(*o, id, v)) return ReportSetError(o, id, kErrBadPropertyValue);
        return 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t DRWADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    return OBJADTGET(reference, id, value);
}

std::uint16_t DRWADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        if (!SetTarget(reference, &DRWADTSET, id, value)) return 0;
        return OBJADTSET(reference, id, value);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
