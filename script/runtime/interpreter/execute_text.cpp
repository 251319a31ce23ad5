/*
 * Compiles a text taken from the value stack as a temporary module, runs it and unloads it, while
 * a substitute client procedure catches the errors reported meanwhile. ExecuteText installs that
 * procedure through Interception, whose records stack up on the session when one Execute runs
 * inside another. Compile errors are formatted and sent down the same path as run-time errors, so
 * both end as captured text, which is then raised in the calling code as one error.
 */
#include "script/runtime/interpreter/execute_text.h"

#include <cstdio>
#include <string>

#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/string_table.h"

namespace merok::script {

struct ExecuteInterception {
    ZSICLIENTPROC saved = nullptr;
    std::string name;
    std::string use;  // the executing module, used by the text
    std::string captured;
    bool has_captured = false;
};

namespace {

ExecuteInterception* Innermost(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    return s && !s->executes.empty() ? s->executes.back() : nullptr;
}

std::uint16_t Intercept(ZSISESSION h, std::uint16_t event, std::uintptr_t a1, std::uintptr_t a2) {
    ScriptSession* s = SessionOf(h);
    ExecuteInterception* rec = Innermost(h);
    if (!s || !rec) return 0;
    switch (event) {
        case ZSI_EVENT_RUN_ERROR:
            // The text is copied since ReportCompileError passes a buffer in its own stack frame;
            // a later error overwrites an earlier one.
            rec->captured = a1 ? reinterpret_cast<const char*>(a1) : "";
            rec->has_captured = true;
            return 0;
        case ZSI_EVENT_MODULE_MADE:
        case ZSI_EVENT_MODULE_GONE:
            return 0;
        default: {
            // The enclosing level hears the event (the host, or the interception of an outer
            // Execute, which then finds its own record innermost), and its answer counts.
            s->executes.pop_back();
            // Were the record still on the list, an outer Intercept called below would read its
            // saved client, which is Intercept itself, and recurse without end.
            s->client = rec->saved;
            std::uint16_t answer = 0;
            // An exception must not skip the two lines that put the record and Intercept back; the
            // event is then answered with 0.
            try {
                answer = s->client ? s->client(h, event, a1, a2) : 0;
            } catch (...) {
            }
            s->executes.push_back(rec);
            s->client = &Intercept;
            return answer;
        }
    }
}

std::uint16_t ReportCompileError(ZSISESSION h, ZSIMODULE, std::uint16_t, std::uint16_t id,
                                 std::uint16_t line, const char* text, const char*) {
    ExecuteInterception* rec = Innermost(h);
    ScriptSession* s = SessionOf(h);
    if (!rec || !s) return 0;
    char buffer[256];
    std::string format(LibraryString(kErrorLocationFormat));
    std::snprintf(buffer, sizeof buffer, format.c_str(), rec->name.c_str(), static_cast<long>(line),
                  text ? text : "");
    try {
        CallClientProc(*s, ZSI_EVENT_RUN_ERROR, reinterpret_cast<std::uintptr_t>(buffer), id);
    } catch (...) {
    }
    return 0;
}

// Restores the session's client procedure and the depth however the statement ends.
class Interception {
public:
    // The list keeps a pointer to the caller's record, so the record must outlive this object.
    Interception(ScriptSession& s, ExecuteInterception& rec) : s_(s), rec_(rec) {
        rec.saved = s.client;
        s.client = &Intercept;
        s.executes.push_back(&rec);
        ++s.execute_depth;
    }
    ~Interception() {
        s_.executes.pop_back();
        s_.client = rec_.saved;
        --s_.execute_depth;
    }
    Interception(const Interception&) = delete;
    Interception& operator=(const Interception&) = delete;

private:
    ScriptSession& s_;
    ExecuteInterception& rec_;
};

}  // namespace

void ExecuteText(ScriptThread& t) {
    ScriptSession& s = *t.session;
    if (t.cs.top < kSlotBytes || t.top().type != VtString) RaiseRunError(kErrIllegalCall);
    // Copied because the slot is released before the text is compiled.
    const std::string text(SlotText(s, t.top()));
    PopRelease(t);
    ExecuteInterception rec;
    char name[41];
    // Each depth gets its own name ($EXECUTE$, then $EXECUTE1$), so compiling with replace does
    // not hit the module of an enclosing Execute that is still running.
    if (s.execute_depth == 0)
        std::snprintf(name, sizeof name, "$EXECUTE$");
    else
        std::snprintf(name, sizeof name, "$EXECUTE%d$", static_cast<int>(s.execute_depth));
    rec.name = name;
    if (t.cs.module && !(t.cs.module->state_flags & kModBeingCompiled)) {
        rec.use = std::string(t.cs.module->Name());
    }
    const std::string& use = rec.use;
    const char* uses[] = {use.c_str(), nullptr};
    ZSISOURCESTREAM stream{text.c_str(), nullptr, 0};
    ZSISTATUS status;
    {
        // The scope ends before RaiseRunError below, so the enclosing client is back in place when
        // the error is raised.
        Interception active(s, rec);
        ZSIMODULE m = 0;
        status = ZSICOMPILE(s.handle, rec.name.c_str(), reinterpret_cast<uintptr_t>(&stream),
                            use.empty() ? nullptr : uses, ZSI_READ_STREAM, &ReportCompileError,
                            ZSI_COMPILE_REPLACE | ZSI_COMPILE_IMMEDIATE, &m);
        if (status == 0) {
            status = ZSIRUN(s.handle, m, 0, 0, nullptr);
            ZSIMODULEUNLOAD(s.handle, m);
        }
    }
    // A captured error counts as a failure even when the status is 0.
    if (status == 0 && !rec.has_captured) return;
    if (rec.has_captured) {
        SetErrorText(t, rec.captured);
        t.cs.flags |= kRfStatementText;
    }
    RaiseRunError(kErrCompiler);
}

}  // namespace merok::script
