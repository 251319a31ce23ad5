/*
 * Runs one file operation on the evaluation stack: finds its routine, passes the lowest argument
 * slot, then pops the arguments but keeps a result.
 */
#include "script/runtime/files/file_dispatch.h"

#include "script/core/file_op_table.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {

void DispatchFileOp(ScriptThread& t, std::uint8_t subop, std::uint8_t count) {
    if (subop >= kFileOpEntries) RaiseUntrappable(kErrInternal);
    const FileProc routine = FileOpRoutine(subop);
    CallState& cs = t.cs;
    // The item-list forms have the file number below their items.
    const bool list = FileOpHasItemCount(subop);
    const BuiltinDescriptor& d = FileOpDescriptors()[subop];
    const int slots = list ? count + 1 : d.count;
    const int result = list ? 0 : (d.flags & kBuiltinHasResult);
    if (slots == 0) {
        // With no argument slot to reuse, a result needs a fresh one.
        if (result) Push(t, MakeEmptySlot());
        routine(t, &t.top(), count);
        return;
    }
    if (cs.top < cs.floor + slots * kSlotBytes) RaiseUntrappable(kErrInternal);
    // cs.top addresses the topmost slot itself, so three slots start two below it.
    ValueSlot* first = &t.slot(static_cast<std::uint16_t>(cs.top - (slots - 1) * kSlotBytes));
    routine(t, first, count);
    // Starting at `result` leaves the first slot, which holds the result, on the stack.
    for (int i = result; i < slots; ++i) PopRelease(t);
}

}  // namespace merok::script
