/*
 * Fills a session's international settings from an empty argument, and turns a slot into short
 * text so that tests compare type and value as one string. Show puts V before the type mark of a
 * Variant: a Variant Long of 70000 gives "VL:70000", a plain one "L:70000".
 */
#include "script/runtime/tests/value_test_support.h"

#include <cstdio>

namespace merok::script::testing {

DefaultSession::DefaultSession() {
    LoadIntlSettings(intl, {});
}

std::string Show(ValueSession& s, const ValueSlot& slot) {
    char buf[64];
    std::string v = slot.isVariant() ? "V" : "";
    switch (slot.type) {
        case VtEmpty:
            return v + "EMPTY";
        case VtNull:
            return v + "NULL";
        case VtInteger:
            return v + "I:" + std::to_string(slot.v.i16);
        case VtLong:
            return v + "L:" + std::to_string(slot.v.i32);
        // Nine digits tell any two finite floats apart, and the 17 below any two doubles, so
        // unequal values cannot print alike.
        case VtSingle:
            std::snprintf(buf, sizeof buf, "S:%.9g", slot.v.f32);
            return v + buf;
        case VtDouble:
            std::snprintf(buf, sizeof buf, "D:%.17g", slot.v.f64);
            return v + buf;
        case VtCurrency:
            return v + "C:" + std::to_string(slot.v.cy);
        case VtDate:
            std::snprintf(buf, sizeof buf, "T:%.17g", slot.v.f64);
            return v + buf;
        case VtString:
            return v + "$:" + std::string(SlotText(s, slot));
        default:
            return v + "type" + std::to_string(slot.type);
    }
}

}  // namespace merok::script::testing
