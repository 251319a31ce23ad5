/*
 * Puts the values layer's string calls on the session's pool, s.strings, and ties them to value
 * slots. Text written to a slot becomes a pool string whose handle the slot then holds; reading
 * gives a view and copies nothing.
 */
#include "script/core/values/value_strings.h"

namespace merok::script {

StringHandle NewString(ValueSession& s, std::string_view text) {
    if (text.empty()) return s.strings.Empty();
    return AllocRunString(text.data(), static_cast<std::int32_t>(text.size()), s.strings);
}

std::string_view StringText(const ValueSession& s, StringHandle h) {
    return s.strings.View(h);
}

void AddRefString(ValueSession& s, StringHandle h) {
    AddRefRunString(s.strings, h);
}

void ReleaseString(ValueSession& s, StringHandle h) {
    ReleaseRunString(h, s.strings);
}

std::string_view SlotText(const ValueSession& s, const ValueSlot& slot) {
    if (slot.flags & kSlotFixed)
        return slot.v.ptr
                   ? std::string_view(static_cast<const char*>(slot.v.ptr), slot.fixedLength())
                   : std::string_view();
    return StringText(s, slot.v.str);
}

void SetSlotText(ValueSession& s, ValueSlot& slot, std::string_view text) {
    slot.setString(NewString(s, text));
}

void ReleaseSlotString(ValueSession& s, ValueSlot& slot) {
    // A fixed slot's v is a buffer pointer, not a pool handle, so it has no reference to give
    // back.
    if (slot.type == VtString && !(slot.flags & (kSlotFixed | kSlotIndirect)))
        ReleaseString(s, slot.v.str);
}

}  // namespace merok::script
