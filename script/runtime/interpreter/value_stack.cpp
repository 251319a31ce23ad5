// The thread's value stack: pushing, popping and dropping slots with their references.
#include <cstring>

#include "script/core/opcodes.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

void ReleaseSlot(ScriptSession& s, ValueSlot& v) {
    if (v.type == VtString && !(v.flags & (kSlotFixed | kSlotIndirect | kSlotArray | kSlotList)))
        ReleaseString(s, v.v.str);
    v.setEmpty();
}

FrameRecord* FindFrameSlow(ScriptThread& t, std::uint16_t record) {
    for (FrameRecord& fr : t.frames)
        if (fr.offset == record) return &fr;
    return nullptr;
}

void PopReleaseSlow(ScriptThread& t) {
    ValueSlot& v = t.top();
    if (v.type == kCallFrameMark) {
        // An abandoned opened frame: its five slots and its record go together.
        std::uint16_t off = t.cs.top;
        if (auto* f = FindFrame(t, off); f && t.cs.pending == off)
            t.cs.pending = f->previous_pending;
        while (!t.frames.empty() && t.frames.back().offset >= off) t.frames.pop_back();
        t.cs.top = static_cast<std::uint16_t>(off - kFrameSlots * kSlotBytes);
        return;
    }
    ReleaseSlot(*t.session, v);
    t.cs.top -= kSlotBytes;
}

void DropSlotsAbove(ScriptThread& t, std::uint16_t floor) {
    while (t.cs.top > floor) PopRelease(t);
}

}  // namespace merok::script
