// What the compiler and the linker ask of the session that owns a module: other modules, the
// host's class registrations, the host's events of a compilation and code run on the session's
// thread. The run time's session implements it; a module compiled outside any session has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/core/class_id_table.h"
#include "script/core/module_image.h"
#include "script/core/values/value_slot.h"
#include "zsi.h"

namespace merok::script {

class SessionLink {
public:
    // A loaded module of the session by name (case-blind); null when there is none.
    virtual ScriptModule* FindModule(std::string_view name) = 0;
    // USE of a module by name: asks the host to load it when it is not loaded yet and links it
    // to user; answers 0 or the run-time error number, with the name kept as the error's insert.
    virtual std::uint16_t UseModule(ScriptModule& user, std::string_view name) = 0;
    // The name that the text of the next run-time error inserts.
    virtual void SetErrorInsert(std::string_view name) = 0;

    // The registration of a product class id; null for an unknown id.
    virtual const ClassIdEntry* FindClassId(std::uint16_t class_id) = 0;
    // The session's default class as a symbol of the asking module, 0 when there is none.
    virtual std::uint16_t DefaultClassSymbol(ScriptModule& asking) = 0;

    // The host's event of a product object, or a member of its class, used by the code.
    virtual void ReportMemberUse(const ZSIMEMBERUSE& use) = 0;
    // Asks the host for the value of the product constant `name`; false when it knows none. A
    // String value comes as its text (and `out` keeps only its type).
    virtual bool ProductConstant(std::string_view name, ValueSlot& out, std::string& text) = 0;

    // Whether compiled code can run now (the session has a current thread).
    virtual bool CanRunCode() = 0;
    // Runs the code of a constant expression at code_offset (ended by END PROC). Answers 0 with
    // the value in out, a String result as its text (out keeps only its type and flags); else
    // the number of the error it raised.
    virtual std::uint16_t RunConstant(ScriptModule& m, std::uint16_t code_offset, ValueSlot& out,
                                      std::string& text) = 0;
    // The text of a run-time error number, as Error$ gives it.
    virtual std::string RunErrorText(std::uint16_t number) = 0;
    // Runs module-level code just compiled in immediate mode; nonzero when it failed.
    virtual std::uint16_t RunImmediate(ScriptModule& m, std::uint16_t code_offset) = 0;

protected:
    ~SessionLink() = default;
};

}  // namespace merok::script
