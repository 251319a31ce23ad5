// The ZSI exports of sessions, runs, threads and strings. Every export checks its handles
// and catches whatever is raised inside it.
#include <cstring>
#include <utility>
#include <vector>

#include "script/core/builtin_routines.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/builtins/send_keys.h"
#include "script/runtime/containers/record_layout.h"
#include "script/runtime/format/format_engine.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/string_table.h"
#include "script/runtime/objects/object_ops.h"
#include "script/runtime/objects/session_objects.h"
#include "zsi.h"

using namespace merok::script;

namespace {

// Runs f; an exception answers `fallback`.
template <class R, class F>
R GuardedValue(R fallback, F&& f) {
    // For exports that answer a value rather than a status: no exception may cross the C boundary
    // to the host, so the caller gets the fallback instead.
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

// The sessions a thread opened. When the thread ends, those still open that belong to its own
// task are closed there: no other thread may close them, and they would be lost.
struct ThreadSessions {
    std::vector<ZSISESSION> open;
    // The list is moved out before the loop because ZSICLOSE erases each handle from open, which
    // would otherwise change the vector being walked.
    ~ThreadSessions() {
        const std::vector<ZSISESSION> left = std::move(open);
        for (ZSISESSION h : left) ZSICLOSE(h);
    }
};
thread_local ThreadSessions t_sessions;

// Copies the host's slots byte for byte, so both slot types must have the same size and layout.
// With argc 0 the loop does not run and argv may be null.
void ToSlots(const ZSIVALUESLOT* argv, std::uint16_t argc, std::vector<ValueSlot>& out) {
    out.resize(argc);
    for (std::uint16_t i = 0; i < argc; ++i) std::memcpy(&out[i], argv[i].bytes, sizeof(ValueSlot));
}

}  // namespace

extern "C" {

// Starts the task's services first, then builds the session under a unique_ptr, which keeps
// ownership until registration has succeeded. After that the session lives until ZSICLOSE deletes
// it. Out holds 0 unless the open succeeds.
ZSISTATUS ZSIOPEN(const char* host_name, const char* host_text, ZSICLIENTPROC proc,
                  ZSISESSION* out) {
    if (!out) return ZSI_S_BADARG;
    *out = 0;
    auto s = std::make_unique<ScriptSession>();
    // A session runs on its task's services; without them it cannot open.
    if (!StartSessionServices(*s)) return ZSI_S_NOMEMORY;
    try {
        s->host_name = host_name ? host_name : "";
        s->host_text = host_text ? host_text : "";
        s->client = proc;
        // Every DATE value's text comes from the FORMAT engine's general date.
        s->dateText = [](ValueSession& vs, ValueSlot& slot) { DateToText(vs, nullptr, slot); };
        s->random_seed = SecondsSinceMidnight(*s);
        s->null_text = std::string(LibraryString(kNullText));
        s->error_location_format = std::string(LibraryString(kErrorLocationFormat));
        // The default module joins the loaded modules and becomes the immediate target. The
        // registry module goes on the visible list instead and receives registrations.
        s->default_module = CreateModule(*s, "Default");
        AddLoadedModule(*s, *s->default_module);
        s->immediate_target = s->default_module;
        ScriptModule* registry = CreateModule(*s, "Registry_0");
        AddToVisibleList(s->lists, *registry);
        s->registration_target = registry;
        s->main_thread = s->current = CreateThread(*s);
        AttachObjectRunTime(*s);
        AttachRecordLayouts(*s);
        // The handle is used only after registration, so the object run time and the thread's list
        // of open sessions get it here and not earlier.
        if (RegisterSession(s.get())) {
            s->objects_rt->setSession(s->handle);
            t_sessions.open.push_back(s->handle);
            *out = s.release()->handle;
            return ZSI_S_OK;
        }
    } catch (...) {
    }
    // Reached by a raise and by a refused registration alike. The owner is copied out first
    // because the reset destroys the session, and the services must outlast it.
    const std::uint32_t owner = s->owner_task;
    s.reset();
    EndSessionServices(owner);
    return ZSI_S_NOMEMORY;
}

// Tears down in a fixed order: stop pending keys, close the session's contents, forget the handle,
// free the memory, then end the services it ran on.
ZSISTATUS ZSICLOSE(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_OK);
    // Closing from inside the session's own callback would free what the run still uses.
    if (s->run_depth || s->callback_depth) return ZSI_S_ACCESS;
    // A raise during teardown is swallowed so that the handle and the memory are still given up
    // below.
    try {
        StopSendKeys(s);
        CloseSession(*s);
    } catch (...) {
    }
    // The handle is forgotten before the delete so that no lookup can reach a freed session.
    ForgetSession(h);
    const std::uint32_t owner = s->owner_task;
    delete s;
    EndSessionServices(owner);
    std::erase(t_sessions.open, h);
    return ZSI_S_OK;
}

uint32_t ZSIREFCONGET(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    return s ? s->refcon : 0;
}

// Returns the previous value. A result of 0 may mean either that the old value was 0 or that the
// handle was bad.
uint32_t ZSIREFCONSET(ZSISESSION h, uint32_t value) {
    ScriptSession* s = SessionOf(h);
    if (!s) return 0;
    return std::exchange(s->refcon, value);
}

ZSICLIENTPROC ZSICLIENTPROCGET(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    return s ? s->client : nullptr;
}

ZSICLIENTPROC ZSICLIENTPROCSET(ZSISESSION h, ZSICLIENTPROC proc) {
    ScriptSession* s = SessionOf(h);
    if (!s) return nullptr;
    return std::exchange(s->client, proc);
}

// Ignores the handle, so a host can ask before it has opened a session.
uint16_t ZSIVERSION(ZSISESSION) {
    return 2108;
}

ZSISTATUS ZSISOURCEPATHSET(ZSISESSION h, const char* path) {
    ScriptSession* s = SessionOf(h);
    if (!s || !path) return SessionRefusal(h, ZSI_S_OK);
    if (s->source_path) ReleaseRunString(s->source_path, s->strings);
    // Cleared before the new allocation, so that a failure leaves the session with no source path
    // instead of a handle already released.
    s->source_path = 0;
    try {
        s->source_path = AllocRunString(path, -1, s->strings);
        return ZSI_S_OK;
    } catch (...) {
        return ZSI_S_NOMEMORY;
    }
}

// Hands out the session's own string without adding a reference. The next ZSISOURCEPATHSET
// releases it, so a host that keeps it longer should take a reference with ZSISTRINGREF.
ZSISTRING ZSISOURCEPATHGET(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    return s ? s->source_path : 0;
}

ZSISTATUS ZSISTRINGCOMPARESET(ZSISESSION h, ZSICOMPAREPROC proc) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    // The procedure is kept in two forms, the raw pointer and a wrapper that turns its result into
    // an int. Both must change together, and a null proc clears both.
    s->compare = proc;
    if (proc)
        s->hostCompare = [proc](const char* a, const char* b, std::uint16_t n,
                                std::uint16_t blind) {
            return static_cast<int>(proc(a, b, n, blind));
        };
    else
        s->hostCompare = nullptr;
    return ZSI_S_OK;
}

ZSISTATUS ZSIRUN(ZSISESSION h, ZSIMODULE mh, uint16_t procedure, uint16_t argc,
                 const ZSIVALUESLOT* argv) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    ScriptModule* m = ModuleOf(*s, mh);
    // A null argv is accepted when argc is 0. The module must be on the loaded list, not merely
    // have a valid handle, and the run needs a current thread.
    if (!m || !IsLoadedModule(*s, m) || (argc && !argv) || !s->current) return ZSI_S_BADARG;
    return Guarded([&]() -> ZSISTATUS {
        // The settings are loaded before each run, and likewise in ZSIRAISEEVENT; ZSIRESUME
        // continues with those already there.
        LoadIntlSettings(*s);
        std::vector<ValueSlot> args;
        ToSlots(argv, argc, args);
        return RunModuleProcedure(*s, *m, procedure, argc, args.data());
    });
}

ZSISTATUS ZSIRESUME(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    if (!s || !s->current) return SessionRefusal(h, ZSI_S_BADARG);
    return Guarded([&]() -> ZSISTATUS {
        ScriptThread& t = *s->current;
        // The debug mode is copied afresh into the thread and its current state, so a change the
        // host made to the session while it was stopped takes effect on resuming.
        t.debug_mode = t.cs.debug_mode = s->debug_mode;
        return RunInterpreterLoop(t);
    });
}

ZSISTATUS ZSIRAISEEVENT(ZSISESSION h, uint32_t host_object, uint16_t event, uint16_t argc,
                        const ZSIVALUESLOT* argv) {
    ScriptSession* s = SessionOf(h);
    if (!s || (argc && !argv)) return SessionRefusal(h, ZSI_S_BADARG);
    return Guarded([&]() -> ZSISTATUS {
        LoadIntlSettings(*s);
        std::vector<ValueSlot> args;
        ToSlots(argv, argc, args);
        return RaiseHostEvent(*s, host_object, event, argc, args.data());
    });
}

ZSISTATUS ZSIRAISEERROR(ZSISESSION h, ZSITHREAD th, uint16_t error, const char* text) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    ScriptThread* t = ThreadOf(*s, th);
    if (!t) return ZSI_S_BADARG;
    // Without a running script nothing would pick up the pending error, so the call is refused.
    if (!s->running) return ZSI_S_NORESOURCE;
    return Guarded([&]() -> ZSISTATUS {
        // The text is set before the error is made pending: if storing it raises, no error is left
        // waiting.
        if (text) {
            SetErrorText(*t, text);
            t->cs.flags |= kRfStatementText;
        }
        // Raised when the host's callback returns, never through the host's own frames.
        s->pending_error = {true, error};
        return ZSI_S_OK;
    });
}

// A bad session, a bad thread and a raise inside the check all answer 0, the same as an untrapped
// error.
uint16_t ZSIISERRORTRAPPED(ZSISESSION h, ZSITHREAD th, uint16_t error, uint16_t current_only) {
    ScriptSession* s = SessionOf(h);
    ScriptThread* t = s ? ThreadOf(*s, th) : nullptr;
    if (!t) return 0;
    return GuardedValue<uint16_t>(
        0, [&] { return IsErrorTrapped(*t, error, current_only != 0) ? 1 : 0; });
}

const ZSIVALUESLOT* ZSIRETURNVALUEGET(ZSISESSION h) {
    ScriptSession* s = SessionOf(h);
    if (!s || !s->current) return nullptr;
    // Points straight at the current thread's slot, with no copy. A later run can change the
    // contents, and the pointer must not be used once that thread is deleted.
    return reinterpret_cast<const ZSIVALUESLOT*>(&s->current->return_value);
}

ZSISTATUS ZSIFLOATSIGNALHANDLER(ZSISESSION h, uint16_t, uint16_t) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_OK);
    // Uses the same single pending slot as ZSIRAISEERROR, so the later of two errors replaces the
    // earlier. With no script running the signal is ignored.
    if (s->running) s->pending_error = {true, kErrOverflow};
    return ZSI_S_OK;
}

ZSISTATUS ZSITHREADCREATE(ZSISESSION h, ZSITHREAD* out) {
    ScriptSession* s = SessionOf(h);
    if (!s || !out) return SessionRefusal(h, ZSI_S_BADARG);
    *out = 0;
    return Guarded([&]() -> ZSISTATUS {
        *out = CreateThread(*s)->handle;
        return ZSI_S_OK;
    });
}

ZSISTATUS ZSITHREADDELETE(ZSISESSION h, ZSITHREAD th) {
    ScriptSession* s = SessionOf(h);
    if (!s) return SessionRefusal(h, ZSI_S_BADARG);
    if (th == 0) return ZSI_S_ACCESS;
    // Handle 1 stands for the main thread here, so it is refused with ZSI_S_ACCESS by the next
    // test instead of being looked up.
    ScriptThread* t = th == 1 ? s->main_thread : ThreadOf(*s, th);
    if (!t) return ZSI_S_BADARG;
    if (t == s->main_thread || t->nesting) return ZSI_S_ACCESS;
    // A thread can be waiting beneath a nested run without being the current one, so every active
    // entry of the run stack is compared. With run_depth 2, those are entries 0 and 1.
    for (std::uint16_t i = 0; i < s->run_depth; ++i)
        if (s->run_stack[i] == t) return ZSI_S_ACCESS;
    return Guarded([&]() -> ZSISTATUS {
        DeleteThread(*s, t);
        return ZSI_S_OK;
    });
}

ZSISTATUS ZSITHREADINFO(ZSISESSION h, ZSITHREAD th, ZSITHREADINFODATA* info) {
    ScriptSession* s = SessionOf(h);
    ScriptThread* t = s ? ThreadOf(*s, th) : nullptr;
    if (!t || !info) return SessionRefusal(h, ZSI_S_BADARG);
    info->session = h;
    // A thread that is in no module reports module 0.
    info->module = t->cs.module ? t->cs.module->id() : 0;
    info->line = t->cs.line;
    info->procedure = t->cs.procedure;
    info->reserved1 = info->reserved2 = 0;
    info->frame_position = t->cs.frame;
    info->last_error = t->error;
    return ZSI_S_OK;
}

ZSITHREAD ZSITHREADSET(ZSISESSION h, ZSITHREAD th) {
    ScriptSession* s = SessionOf(h);
    if (!s) return 0;
    ZSITHREAD previous = s->current ? s->current->handle : 0;
    // Handle 0 just asks for the current thread. An unknown handle changes nothing yet still
    // returns the current one, so the result does not tell whether the switch took place.
    if (th) {
        if (ScriptThread* t = ThreadOf(*s, th)) s->current = t;
    }
    return previous;
}

uint32_t ZSITHREADREFCONGET(ZSISESSION h, ZSITHREAD th) {
    ScriptSession* s = SessionOf(h);
    ScriptThread* t = s ? ThreadOf(*s, th) : nullptr;
    return t ? t->refcon : 0;
}

uint32_t ZSITHREADREFCONSET(ZSISESSION h, ZSITHREAD th, uint32_t value) {
    ScriptSession* s = SessionOf(h);
    ScriptThread* t = s ? ThreadOf(*s, th) : nullptr;
    return t ? std::exchange(t->refcon, value) : 0;
}

ZSISTRING ZSISTRINGCREATE(ZSISESSION h, const char* text, int16_t length) {
    ScriptSession* s = SessionOf(h);
    if (!s) return 0;
    // Every negative length is passed on as -1, and a failed allocation answers 0.
    return GuardedValue<ZSISTRING>(
        0, [&] { return AllocRunString(text, length < 0 ? -1 : length, s->strings); });
}

uint16_t ZSISTRINGLENGTH(ZSISESSION h, ZSISTRING str) {
    ScriptSession* s = SessionOf(h);
    return s ? RunStringLength(str, s->strings) : 0;
}

const char* ZSISTRINGTEXT(ZSISESSION h, ZSISTRING str) {
    ScriptSession* s = SessionOf(h);
    // An empty string answers a literal, so the host gets a readable pointer even for a bad
    // session. Other text is returned without a copy and must not be used after the string is
    // released.
    if (!s || RunStringLength(str, s->strings) == 0) return "";
    return StringText(*s, str).data();
}

ZSISTRING ZSISTRINGREF(ZSISESSION h, ZSISTRING str) {
    ScriptSession* s = SessionOf(h);
    return s ? AddRefRunString(s->strings, str) : 0;
}

ZSISTRING ZSISTRINGDEREF(ZSISESSION h, ZSISTRING str) {
    ScriptSession* s = SessionOf(h);
    if (!s) return 0;
    ReleaseRunString(str, s->strings);
    // Asks the string table again after the release: the handle comes back while the string still
    // exists, and 0 once it is gone.
    return s->strings.IsRunString(str) ? str : 0;
}

}  // extern "C"
