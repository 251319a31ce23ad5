// The button classes (CommandButton, OptionButton, CheckBox, through the Button operations)
// and the ScrollBar class: their own properties in the object's fields, the values handed to
// the controls through the drawing module.
#include "classes/class_operations.h"
#include "classes/common_methods.h"
#include "classes/common_properties.h"
#include "classes/control_classes.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/screen_records.h"

namespace merok::adt {
namespace {

// Style bits are joined by OR in the two builders below. 0x3 and 0x6 share a bit, so they are
// alternatives: joined, they would give 0x7, which is neither kind.
constexpr std::uint32_t kChildWindow = 0x40000000;
constexpr std::uint32_t kScrollVerticalBit = 0x1;
constexpr std::uint32_t kAutoCheckBox = 0x3, kAutoThreeState = 0x6, kLeftText = 0x20;
constexpr std::uint16_t kJustifyTextLeft = 4;
constexpr std::int16_t kButtonStyleShownAsZero = 4;
constexpr std::uint16_t kIdState = 6;

// True becomes -1, all bits set, so that a bitwise NOT of it gives 0, which is false.
std::int16_t Boolean(bool b) {
    return b ? -1 : 0;
}

// Called after a new value has been accepted, never before, so that linked data follows the
// control.
void NotifyLinks(ScreenObjectRecord* o) {
    if (LinkOleHasLinks(o)) LinkOleNotifyLinks(o);
}

// A check box's style set: 0 to 2 through id 300, any value through ThreeState.
std::uint16_t SetCheckBoxStyle(ScreenObjectRecord& o, std::uint16_t id, std::int32_t v) {
    // The range rule holds for the button style id only. Through ThreeState a value such as -1
    // passes and counts as true.
    if (id == kIdButtonStyle && (v < 0 || v > 2)) return kErrBadPropertyValue;
    // The whole style word is rebuilt, so the justify code has to go in again or the left-text bit
    // would be lost. Styles 1 and 2 both give a three-state box: with justify code 4 either one
    // yields 0x40000026.
    DrawSetObjectStyle(&o, CheckBoxWindowStyle(v != 0, o.justify));
    return 0;
}

// Constructing these objects enters each get and set pair in the table that OperationsForType
// reads. Nothing refers to the objects afterwards.
const PropertyOperationsRegistrar kCommandButton{{kObjectCommandButton}, &PBADTGET, &PBADTSET};
const PropertyOperationsRegistrar kOptionButton{{kObjectOptionButton}, &RBADTGET, &RBADTSET};
const PropertyOperationsRegistrar kCheckBox{{kObjectCheckBox}, &CHADTGET, &CHADTSET};
const PropertyOperationsRegistrar kScrollBar{{kObjectScrollBar}, &SBADTGET, &SBADTSET};

}  // namespace

// Gives 0x40000001 for a vertical bar and 0x40000000 for a horizontal one. SBADTGET reads the same
// low bit back, so the two must stay in step.
std::uint32_t ScrollBarWindowStyle(bool vertical) {
    return kChildWindow | (vertical ? kScrollVerticalBit : 0);
}

// Justify code 4 alone adds the left-text bit: a two-state box with it gives 0x40000023, with any
// other code 0x40000003.
std::uint32_t CheckBoxWindowStyle(bool three_state, std::uint16_t justify_code) {
    return kChildWindow | (three_state ? kAutoThreeState : kAutoCheckBox) |
           (justify_code == kJustifyTextLeft ? kLeftText : 0);
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

// Middle step of the chain: the three button classes pass on the ids they do not handle, and this
// passes them to OBJADTGET. Each level resolves the reference again and names itself as the
// operation to repeat for a class reference.
std::uint16_t BUTADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        if (!GetTarget(reference, &BUTADTGET, id, value)) return 0;
        return OBJADTGET(reference, id, value);
    } catch (...) {
        // No exception may leave an extern "C" entry point. The caller gets 0, the same as after a
        // normal return.
        return 0;
    }
}

std::uint16_t BUTADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        // A null target means the call is finished: it went to the Link class, was handed to the
        // design-time family, was ignored or raised an error. Going on to OBJADTSET would handle
        // it twice.
        if (!SetTarget(reference, &BUTADTSET, id, value)) return 0;
        return OBJADTSET(reference, id, value);
    } catch (...) {
        return 0;
    }
}

std::uint16_t PBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &PBADTGET, id, value);
        if (!o) return 0;
        switch (id) {
            case kIdState:
                value->integer = Boolean(DrawGetObjectValue(o) != 0);
                return 0;
            case kIdButtonStyle:
                // Stored style 4 reads as 0; other styles are returned as stored.
                value->integer = o->button_style == kButtonStyleShownAsZero ? 0 : o->button_style;
                return 0;
            case kIdDefault:
                value->integer = Boolean(o->is_default != 0);
                return 0;
            case kIdCancel:
                value->integer = Boolean(o->is_cancel != 0);
                return 0;
            default:
                return BUTADTGET(reference, id, value);
        }
    } catch (...) {
        return 0;
    }
}

std::uint16_t PBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &PBADTSET, id, value);
        if (!o) return 0;
        // Values beyond 16 bits are cut to the low half, so 65537 counts as 1.
        const auto v = static_cast<std::int16_t>(value->integer);
        switch (id) {
            case kIdState:
                // The state is narrowed again to 8 bits: -1 stays -1, but 256 becomes 0. After an
                // aborted change the links are not notified.
                if (DrawSetObjectValue(o, static_cast<std::int8_t>(v)) == kDrawStateAborted) return 0;
                NotifyLinks(o);
                return 0;
            case kIdButtonStyle:
                // This setter and the two below hand the drawing module's result back as the
                // return code.
                return static_cast<std::uint16_t>(DrawSetButtonStyle(o, v));
            case kIdDefault:
                return static_cast<std::uint16_t>(DrawSetDefaultButton(o, v));
            case kIdCancel:
                return static_cast<std::uint16_t>(DrawSetCancelButton(o, v));
            default:
                return BUTADTSET(reference, id, value);
        }
    } catch (...) {
        return 0;
    }
}

std::uint16_t RBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        if (!GetTarget(reference, &RBADTGET, id, value)) return 0;
        // An option button has one style only, so the answer is fixed and no field is read.
        if (id == kIdButtonStyle) {
            value->integer = 0;
            return 0;
        }
        return BUTADTGET(reference, id, value);
    } catch (...) {
        return 0;
    }
}

std::uint16_t RBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        if (!SetTarget(reference, &RBADTSET, id, value)) return 0;
        // The set is accepted and dropped, so it raises no error. SetTarget has run by then, so a
        // screen in design mode is already marked modified.
        if (id == kIdButtonStyle) return 0;
        return BUTADTSET(reference, id, value);
    } catch (...) {
        return 0;
    }
}

std::uint16_t CHADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &CHADTGET, id, value);
        if (!o) return 0;
        // Both ids are derived from the window style; no separate flag is kept. A three-state box
        // gives -1 for ThreeState and 1 for the button style, so a style set as 2 never reads back
        // as 2.
        const bool three_state = IsThreeStateStyle(o->style);
        switch (id) {
            case kIdThreeState:
                value->integer = Boolean(three_state);
                return 0;
            case kIdButtonStyle:
                value->integer = three_state ? 1 : 0;
                return 0;
            default:
                return BUTADTGET(reference, id, value);
        }
    } catch (...) {
        return 0;
    }
}

std::uint16_t CHADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        // A design screen is marked modified for the box's own style too, so that the
        // designer keeps the change.
        ScreenObjectRecord* o = SetTarget(reference, &CHADTSET, id, value);
        if (!o) return 0;
        if (id != kIdButtonStyle && id != kIdThreeState) return BUTADTSET(reference, id, value);
        // A nonzero code means that the style was left unchanged; the error is reported against
        // the object and the property id.
        if (const std::uint16_t code = SetCheckBoxStyle(*o, id, value->integer))
            return ReportSetError(o, id, code);
        return 0;
    } catch (...) {
        return 0;
    }
}

std::uint16_t SBADTGET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = GetTarget(reference, &SBADTGET, id, value);
        if (!o) return 0;
        switch (id) {
            case kIdScrollBarStyle:
                value->integer = (o->style & kScrollVerticalBit) ? kScrollVertical : kScrollHorizontal;
                return 0;
            case kIdScrollMax:
                value->integer = o->scroll_max;
                return 0;
            case kIdScrollMin:
                value->integer = o->scroll_min;
                return 0;
            case kIdScrollValue:
                // The position is asked of the drawing module, while the limits and steps come
                // straight from the record.
                value->integer = DrawGetObjectValue(o);
                return 0;
            case kIdLargeChange:
                value->integer = o->large_change;
                return 0;
            case kIdSmallChange:
                value->integer = o->small_change;
                return 0;
            default:
                return OBJADTGET(reference, id, value);
        }
    } catch (...) {
        return 0;
    }
}

std::uint16_t SBADTSET(std::uint32_t reference, std::uint16_t id, PropertyValue* value) {
    try {
        ScreenObjectRecord* o = SetTarget(reference, &SBADTSET, id, value);
        if (!o) return 0;
        const auto v = static_cast<std::int16_t>(value->integer);
        switch (id) {
            case kIdScrollBarStyle:
                // Only the two named directions are accepted; anything else is reported before the
                // style is touched.
                if (v != kScrollVertical && v != kScrollHorizontal)
                    return ReportSetError(o, id, kErrBadPropertyValue);
                DrawSetObjectStyle(o, ScrollBarWindowStyle(v == kScrollVertical));
                return 0;
            case kIdScrollMax:
                return static_cast<std::uint16_t>(DrawSetScrollMax(o, v));
            case kIdScrollMin:
                return static_cast<std::uint16_t>(DrawSetScrollMin(o, v));
            case kIdScrollValue: {
                // Only kUnwind is handed back, and then the links are not notified. Any other
                // result counts as done and returns 0.
                const std::int16_t r = DrawSetScrollPosition(o, v, 1);
                if (r == kUnwind) return static_cast<std::uint16_t>(r);
                NotifyLinks(o);
                return 0;
            }
            // The conditional picks the field to write. Negative steps are stored as 0: -5 gives
            // 0, 10 stays 10.
            case kIdLargeChange:
            case kIdSmallChange:
                (id == kIdLargeChange ? o->large_change : o->small_change) = v < 0 ? 0 : v;
                return 0;
            default:
                // A scroll bar is not a button, so unknown ids go straight to the common object
                // operations, without the BUTADTSET step.
                return OBJADTSET(reference, id, value);
        }
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
