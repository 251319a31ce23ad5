/*
 * Converts value slots to a 16-bit integer or to print text, and stores a value through a
 * reference to a typed target. The integer form changes its slot in place, printing works on a
 * copy, and a completed assignment uses up the value it is given. A slot that is a reference where
 * a value is needed, or the other way round, raises a type mismatch.
 */
#include "runtime/value_bridge.h"

#include <cstring>

#include "runtime/conversions.h"
#include "runtime/interpreter.h"
#include "runtime/value_strings.h"

namespace merok::script {

std::int16_t ToIntegerSlot(ScriptSession& s, ValueSlot& v) {
    if (v.isIndirect()) RaiseRunError(ErrTypeMismatch);
    ToInteger(s, &v);
    return v.v.i16;
}

std::string PrintText(ScriptSession& s, const ValueSlot& v) {
    switch (v.type) {
    case VtEmpty: return {};
    case VtNull: return s.null_text;
    case VtString: return std::string(SlotText(s, v));
    default: break;
    }
    // ToText rewrites its slot, so it gets a copy, and the string it makes is released once the
    // text is taken.
    ValueSlot t = v;
    t.flags &= static_cast<std::uint8_t>(~kSlotVariant);
    ToText(s, &t);
    std::string text(SlotText(s, t));
    ReleaseSlotString(s, t);
    // Numbers other than dates get a space in place of a plus sign and one behind: 5 prints as " 5
    // " and -5 as "-5 ".
    if (IsNumericType(v.type) && v.type != VtDate) {
        if (text.empty() || (text[0] != '-' && text[0] != '+')) text.insert(0, " ");
        text += ' ';
    }
    return text;
}

void AssignThroughReference(ScriptSession& s, const ValueSlot& target, ValueSlot& value) {
    if (!target.isIndirect() || !target.v.ptr) RaiseRunError(ErrTypeMismatch);
    auto* dst = static_cast<std::uint8_t*>(target.v.ptr);
    ValueSlot v = value;
    v.flags &= static_cast<std::uint8_t>(~kSlotVariant);
    if (target.type == VtEmpty) {  // a Variant: the whole slot
        ValueSlot old;
        std::memcpy(&old, dst, sizeof old);
        ReleaseSlot(s, old);
        v.flags |= kSlotVariant;
        std::memcpy(dst, &v, sizeof v);
        value.setEmpty();
        return;
    }
    if (target.type == VtString) {
        if (v.type != VtString) ToText(s, &v);
        StringHandle old;
        std::memcpy(&old, dst, sizeof old);
        ReleaseString(s, old);
        std::memcpy(dst, &v.v.str, sizeof v.v.str);
        // An unconverted string changes owner, so the source is emptied and not released, which
        // would free the target's text.
        if (v.v.str == value.v.str && value.type == VtString) value.setEmpty();  // taken over
        else ReleaseSlot(s, value);
        return;
    }
    if (v.type == VtString) TextToNumber(s, v, target.type);
    else ConvertValue(v, target.type);
    switch (target.type) {
    case VtInteger: std::memcpy(dst, &v.v.i16, 2); break;
    case VtLong: std::memcpy(dst, &v.v.i32, 4); break;
    case VtSingle: std::memcpy(dst, &v.v.f32, 4); break;
    default: std::memcpy(dst, &v.v.f64, 8); break;
    }
    ReleaseSlot(s, value);
}

}  // namespace merok::script
