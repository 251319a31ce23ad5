// The session as the compiler and the linker see it: modules by name, USE, the host's class
// registrations and events, and code run on the session's current thread.
#include <string>

#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/host_registration.h"

namespace merok::script {

ScriptModule* ScriptSession::FindModule(std::string_view name) {
    return FindModuleByName(*this, name);
}

std::uint16_t ScriptSession::UseModule(ScriptModule& user, std::string_view name) {
    return LoadUsedModule(*this, user, name);
}

// The second insert is cleared too, so that one left from an earlier error does not turn up in
// this error's text.
void ScriptSession::SetErrorInsert(std::string_view name) {
    inserts[0] = std::string(name);
    inserts[1] = std::monostate{};
}

const ClassIdEntry* ScriptSession::FindClassId(std::uint16_t class_id) {
    return class_ids.lookup(class_id);
}

std::uint16_t ScriptSession::DefaultClassSymbol(ScriptModule& asking) {
    return GetDefaultClassSymbol(*this, asking);
}

void ScriptSession::ReportMemberUse(const ZSIMEMBERUSE& use) {
    CallClientProc(*this, ZSI_EVENT_MEMBER_USE, reinterpret_cast<std::uintptr_t>(&use), 0);
}

// Lets the host write the constant straight into out. The record starts as not found, so a session
// without a client, or a host that ignores the event, answers false.
bool ScriptSession::ProductConstant(std::string_view name, ValueSlot& out, std::string& text) {
    ZSIPRODUCTCONSTANT record{0, reinterpret_cast<ZSIVALUESLOT*>(&out)};
    const StringHandle name_text = NewString(*this, name);
    try {
        CallClientProc(*this, ZSI_EVENT_PRODUCT_CONSTANT, name_text,
                       reinterpret_cast<std::uintptr_t>(&record));
    } catch (...) {
        // An error may come after the host has already marked the constant as found, so the mark
        // is taken back. Swallowing the error here also means the name's string is released on
        // both paths.
        record.found = 0;
    }
    ReleaseString(*this, name_text);
    // The characters are copied before the slot's reference is dropped, so the caller reads a
    // string constant from text and not from out.
    if (out.type == VtString) {
        text = SlotText(*this, out);
        ReleaseSlotString(*this, out);
    }
    return record.found != 0;
}

// The run functions below dereference current without a test, so callers ask here first.
bool ScriptSession::CanRunCode() {
    return current != nullptr;
}

// Turns whatever goes wrong into an error number, so no exception from the run reaches the
// compiler. On failure out is released and emptied.
std::uint16_t ScriptSession::RunConstant(ScriptModule& m, std::uint16_t code_offset, ValueSlot& out,
                                         std::string& text) {
    std::uint16_t status = 0;
    try {
        status = RunConstantExpression(m, code_offset, out, *this);
    } catch (...) {
        status = kErrInternal;
    }
    if (status != 0) {
        ReleaseSlotString(*this, out);
        out = MakeEmptySlot();
        // The thread's own error number says more than the run's status, so it goes first when
        // there is one.
        return current->error ? static_cast<std::uint16_t>(current->error) : status;
    }
    if (out.type == VtString) {
        text = SlotText(*this, out);
        ReleaseSlotString(*this, out);
    }
    return 0;
}

std::string ScriptSession::RunErrorText(std::uint16_t number) {
    return merok::script::RunErrorText(number, *current);
}

std::uint16_t ScriptSession::RunImmediate(ScriptModule& m, std::uint16_t code_offset) {
    return RunImmediateCode(m, code_offset, *this);
}

}  // namespace merok::script
