/*
 * Turns single slots into what the interpreter loop needs: an INTEGER made in place, or the text a
 * PRINT item shows.
 */
#include "script/runtime/interpreter/value_bridge.h"

#include <cstring>

#include "script/core/values/conversions.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

std::int16_t ToIntegerSlot(ScriptSession& s, ValueSlot& v) {
    if (v.isIndirect()) RaiseRunError(kErrTypeMismatch);
    ToInteger(s, &v);
    return v.v.i16;
}

std::string PrintText(ScriptSession& s, const ValueSlot& v) {
    switch (v.type) {
        case VtEmpty:
            return {};
        case VtNull:
            return s.null_text;
        case VtString:
            return std::string(SlotText(s, v));
        default:
            break;
    }
    // Conversion works on a copy, so the caller's value keeps its type.
    ValueSlot t = v;
    t.flags &= static_cast<std::uint8_t>(~kSlotVariant);
    ToText(s, &t);
    std::string text(SlotText(s, t));
    ReleaseSlotString(s, t);
    // Numbers get a sign column and a trailing blank: 5 prints as " 5 ", -5 as "-5 ". Dates are
    // left out.
    if (IsNumericType(v.type) && v.type != VtDate) {
        if (text.empty() || (text[0] != '-' && text[0] != '+')) text.insert(text.begin(), ' ');
        text += ' ';
    }
    return text;
}

}  // namespace merok::script
