// The session's bookkeeping: handles, module lists, threads, host callbacks, closing.
#include <algorithm>
#include <cstring>

#include "platform/kernel/task.h"
#include "script/core/opcodes.h"
#include "script/core/use_graph.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/builtins/send_keys.h"
#include "script/runtime/files/file_table.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/live_handles.h"
#include "script/runtime/objects/host_registration.h"
#include "zas_task_users.h"

namespace merok::script {
namespace {

// The table is built on the first call and shared by the whole process. It lists sessions without
// owning them, so a session's entry stays until ForgetSession takes it out.
LiveHandles<ScriptSession>& Sessions() {
    static LiveHandles<ScriptSession> table;
    return table;
}
LiveHandles<ScriptThread>& Threads() {
    static LiveHandles<ScriptThread> table;
    return table;
}

// Threads keep the order of the design: a new one goes right after the first.
template <class T>
void InsertAfterFirst(std::vector<T>& list, T item) {
    // An empty list has no begin() + 1 to insert at, hence the separate case. With A and B listed,
    // adding C gives A, C, B, so the first thread keeps its place at the front.
    list.insert(list.empty() ? list.end() : list.begin() + 1, std::move(item));
}

// Whether a frame of any thread runs in the module, returns into it or is opened to call it.
bool ModuleOnAStack(const ScriptSession& s, const ScriptModule* m) {
    // A current state counts only while it has a frame, and a saved caller state only once its
    // frame was entered; before that the record holds no caller to return to.
    for (const auto& t : s.threads) {
        if (t->cs.frame && t->cs.module == m) return true;
        for (const FrameRecord& fr : t->frames)
            if (fr.module == m || (fr.entered && fr.caller.module == m)) return true;
    }
    return false;
}

// Ends every run of the thread: its frames return; those that do not are dropped without
// running their code, so that no frame is left to run in a module that goes away.
void EndThreadRuns(ScriptThread& t) {
    UnwindThread(t);
    // Each pass abandons one run. The loop stops when no run bottom is found, and the guard ends
    // it even if the passes make no headway; the lines after it then drop whatever records remain.
    for (int guard = 0; (t.cs.frame || !t.frames.empty()) && guard < 100000; ++guard) {
        const RunBottom bottom = FindRunBottom(t);
        AbandonRun(t, bottom);
        if (!bottom.found) break;
    }
    t.frames.clear();
    t.cs.frame = 0;
}

}  // namespace

// Stores the new handle in the session as well, since CallClientProc passes it to the host with
// every event.
ZSISESSION RegisterSession(ScriptSession* s) {
    return s->handle = Sessions().add(s);
}
void ForgetSession(ZSISESSION h) {
    Sessions().remove(h);
}
// A handle resolves only in the task that opened the session. Zero, a handle no longer listed and
// another task's handle all answer null; SessionRefusal tells the last case apart.
ScriptSession* SessionOf(ZSISESSION h) {
    if (!h) return nullptr;
    const merok::kernel::HTASK task = merok::kernel::GetCurrentTask();
    return Sessions().get_if(h, [&](const ScriptSession& s) { return s.owner_task == task; });
}

// Picks the status for a handle that SessionOf turned down: ZSI_S_ACCESS when the session is live
// but belongs to another task, the caller's own status in every other case.
ZSISTATUS SessionRefusal(ZSISESSION h, ZSISTATUS otherwise) {
    if (!h) return otherwise;
    const merok::kernel::HTASK task = merok::kernel::GetCurrentTask();
    return Sessions().get_if(h, [&](const ScriptSession& s) { return s.owner_task != task; })
               ? ZSISTATUS{ZSI_S_ACCESS}
               : otherwise;
}

// Handles 0 and 1 are shorthands for the current and the main thread, and either may answer null.
// Any other handle must name a thread of this very session, so one session cannot reach into
// another's threads.
ScriptThread* ThreadOf(ScriptSession& s, ZSITHREAD h) {
    if (h == 0) return s.current;
    if (h == 1) return s.main_thread;
    return Threads().get_if(h, [&](const ScriptThread& t) { return t.session == &s; });
}

ScriptModule* ModuleOf(ScriptSession& s, ZSIMODULE h) {
    return ModuleById(h, &s);
}

// The task is registered as a user first, because the services are started on behalf of its users.
// If either start fails the registration is undone, and s.platform is left untouched.
bool StartSessionServices(ScriptSession& s) {
    s.owner_task = merok::zas::BeginTaskUser();
    ServiceObject* plat = nullptr;
    if (merok::zas::StartForUsers(merok::zas::kFile) != merok::zas::StartResult::kStarted ||
        merok::zas::StartForUsers(merok::zas::kPlat, &plat) != merok::zas::StartResult::kStarted) {
        merok::zas::EndTaskUser(s.owner_task);
        return false;
    }
    s.platform = plat;
    return true;
}

void EndSessionServices(std::uint32_t owner_task) {
    merok::zas::EndTaskUser(owner_task);
}

// Calls the host with callback_depth raised for as long as it runs. An error the host raises
// meanwhile waits in pending_error and is raised here after the return, in which case the caller
// gets the error and not the answer. Without a client procedure the answer is 0.
std::uint16_t CallClientProc(ScriptSession& s, std::uint16_t event, std::uintptr_t a1,
                             std::uintptr_t a2) {
    if (!s.client) return 0;
    ++s.callback_depth;
    std::uint16_t answer = s.client(s.handle, event, a1, a2);
    --s.callback_depth;
    RaisePendingHostError(s);
    return answer;
}

void RaisePendingHostError(ScriptSession& s) {
    if (!s.pending_error.set) return;
    // An error the host raised during the call: raised now, on the interpreter's side.
    const std::uint16_t n = s.pending_error.number;
    // Cleared before raising, since RaiseRunError does not come back; otherwise the next host call
    // would raise the same error again.
    s.pending_error = {};
    RaiseRunError(n);
}

// The session owns the module through s.modules. The returned pointer stays good when that vector
// grows, because only the unique_ptrs move, and ends when UnloadModule or CloseSession erases the
// entry.
ScriptModule* CreateModule(ScriptSession& s, std::string_view name) {
    auto m = std::make_unique<ScriptModule>();
    InitModuleImage(&s, &s.lists, kDefaultBlockSize, kDefaultBlockSize, kDefaultBlockSize, 0, *m);
    SetModuleName(*m, name);
    s.modules.push_back(std::move(m));
    return s.modules.back().get();
}

void AddLoadedModule(ScriptSession& s, ScriptModule& m) {
    AddToLoadedList(s.lists, m);
}

// Only compares addresses and never reads through m, so a pointer to a module that has already
// gone can be asked about too.
bool IsLoadedModule(const ScriptSession& s, const ScriptModule* m) {
    for (const ScriptModule* p = s.lists.loaded; p && m; p = p->session_next)
        if (p == m) return true;
    return false;
}

bool IsKnownModule(const ScriptSession& s, const ScriptModule* m) {
    return m && (m == s.immediate_target || m == s.default_module || m == s.registration_target ||
                 IsLoadedModule(s, m));
}

// Loaded modules are searched first, so one of them wins over the module being compiled when both
// bear the name.
ScriptModule* FindModuleByName(ScriptSession& s, std::string_view name) {
    for (ScriptModule* m = s.lists.loaded; m; m = m->session_next)
        if (SameName(m->Name(), name)) return m;
    if (s.compiling && SameName(s.compiling->Name(), name)) return s.compiling;
    return nullptr;
}

// Takes a module out in a fixed order: refuse while it runs, run its terminate procedure, release
// its variables, tell the host, clear what refers to it, and only then destroy it. Errors leave
// through RaiseRunError, so a caller that must go on, like CloseSession, has to catch them.
void UnloadModule(ScriptSession& s, ScriptModule* m) {
    if (!m) return;
    // A module that still runs answers 48, the number of a library that cannot be loaded.
    if (RunningCalls(*m) || ModuleOnAStack(s, m)) RaiseRunError(kErrDllLoad);
    if ((m->state_flags & kModInitialised) && !(m->state_flags & kModGoingAway) && m->terminate &&
        s.current) {
        // Set before the procedure runs, so that an unload requested from inside it does not start
        // it a second time.
        m->state_flags |= kModGoingAway;
        RunToEnd(*s.current, RunProcedure(*m, m->terminate, 0, nullptr, *s.current));
    }
    // Asked again because the terminate procedure is script code and may have left calls into the
    // module.
    if (RunningCalls(*m) || ModuleOnAStack(s, m)) RaiseRunError(kErrDllLoad);
    if (s.current) ReleaseScopeVariables(*s.current, *m, 0, DataOf(*m).data());
    CallClientProc(s, ZSI_EVENT_MODULE_GONE, m->reference_value, 0);
    // The session's own pointers are cleared before the erase below frees the module, or they
    // would dangle.
    for (ScriptModule** p :
         {&s.default_module, &s.immediate_target, &s.registration_target, &s.compiling})
        if (*p == m) *p = nullptr;
    ForgetRegistrationsOf(s, *m);
    for (auto& t : s.threads) {
        // A suspended or idle thread must never run on in a module that is gone.
        if (t->cs.module == m) t->cs = CallState{};
    }
    RemoveModuleBreakpoints(s, m);
    auto it =
        std::find_if(s.modules.begin(), s.modules.end(), [&](auto& p) { return p.get() == m; });
    if (it != s.modules.end()) s.modules.erase(it);  // detaches it from lists and USE links
}

// Builds an idle thread whose instruction pointer rests on the halt stub. The session's list owns
// it, while the handle table only refers to it, so DeleteThread has to take it out of both.
ScriptThread* CreateThread(ScriptSession& s) {
    auto t = std::make_unique<ScriptThread>();
    t->session = &s;
    t->stack = std::make_unique<ValueSlot[]>(kValueStackSize / kSlotBytes);
    std::memset(&t->stack[0], 0xFF, sizeof(ValueSlot));  // the sentinel
    t->cs.ip = kStubSpace | kHaltStub;
    t->debug_mode = s.debug_mode;
    t->return_value = MakeEmptySlot();
    t->handle = Threads().add(t.get());
    // Raised while the unique_ptr still owns the thread, so the half-built thread is freed and
    // never reaches the session's list.
    if (!t->handle) RaiseRunError(kErrOutOfMemory);
    ScriptThread* raw = t.get();
    InsertAfterFirst(s.threads, std::move(t));
    return raw;
}

// The thread leaves the list first but stays alive in the local owner until the function returns.
// It is made current for the unwinding, so that work done on the session's current thread reaches
// the one that is ending. A thread not in the list is ignored.
void DeleteThread(ScriptSession& s, ScriptThread* t) {
    auto it =
        std::find_if(s.threads.begin(), s.threads.end(), [&](auto& p) { return p.get() == t; });
    if (it == s.threads.end()) return;
    std::unique_ptr<ScriptThread> owned = std::move(*it);
    s.threads.erase(it);
    ScriptThread* previous = s.current;
    s.current = t;
    UnwindThread(*t);
    ForgetSendKeysThread(t);
    ReleaseReturnValue(*t);
    ClearErrorText(*t);
    Threads().remove(t->handle);
    // The earlier current thread comes back unless it was the deleted one; then the front of the
    // list takes over, or null if the list is empty. While runs are active, the innermost entry of
    // run_stack overrides both.
    s.current = previous != t ? previous : (s.threads.empty() ? nullptr : s.threads.front().get());
    if (s.run_depth) s.current = s.run_stack[s.run_depth - 1];
}

// Closes from the outside in: other threads, objects, modules, the main thread, then the source
// string and the files. Script code can still run during the early steps, so the main thread stays
// current until its own turn comes.
void CloseSession(ScriptSession& s) {
    s.current = s.main_thread;
    while (s.threads.size() > 1) {
        ScriptThread* other =
            s.threads.front().get() == s.main_thread ? s.threads[1].get() : s.threads.front().get();
        DeleteThread(s, other);
    }
    // The main thread's runs end before anything they run in goes, and again after each
    // step that runs script code (Delete procedures, Terminate procedures).
    auto end_runs = [&] {
        if (s.main_thread) EndThreadRuns(*s.main_thread);
    };
    end_runs();
    // Objects go while their classes' modules are still there (Delete procedures run).
    if (s.objects_rt) {
        // An error out of a Delete procedure must not stop the closing, so it is swallowed and the
        // remaining steps go on.
        try {
            s.objects_rt->close();
        } catch (...) {
        }
    }
    end_runs();
    for (ScriptModule** head : {&s.lists.loaded, &s.lists.visible}) {
        // Each pass has to take the head off its list, or the loop would meet the same module
        // forever. UnloadModule does so by erasing the module; after an error DetachModule only
        // unlinks it, and s.modules.clear() destroys it later.
        while (ScriptModule* m = *head) {
            try {
                UnloadModule(s, m);
            } catch (...) {
                end_runs();
                DetachModule(*m);
            }
            end_runs();
        }
    }
    s.default_module = s.immediate_target = s.registration_target = nullptr;
    s.modules.clear();
    if (s.main_thread) DeleteThread(s, s.main_thread);
    s.main_thread = s.current = nullptr;
    if (s.source_path) ReleaseRunString(s.source_path, s.strings);
    s.source_path = 0;
    CloseAllFiles(s);
}

// Procedure 0 asks for initialisation alone. Any other procedure initialises the module first if
// needed: calling 120 on a fresh module recurses with 0, which runs the entry code and the
// initialize procedure, and 120 follows only if that answered 0.
std::uint16_t RunModuleProcedure(ScriptSession& s, ScriptModule& m, std::uint16_t proc,
                                 std::uint16_t argc, const ValueSlot* argv) {
    ScriptThread& t = *s.current;
    if (proc == 0) {
        if (m.state_flags & kModInitialised) return 0;
        bool entry_code = !(m.state_flags & (kModCompiledHere | kModEntryCodeRan)) && m.code.used;
        // Set before any of the module's code runs, so a call back into the module from that code
        // finds it initialised and does not start over.
        m.state_flags |= kModInitialised | kModEntryCodeRan;
        if (entry_code) RunCodeAt(m, 0, false, t);
        if (!m.initialize) return 0;
        // The initialize procedure falls through to the same checks as any other, so it must be a
        // valid procedure symbol without parameters.
        proc = m.initialize;
    } else if (!(m.state_flags & kModInitialised)) {
        if (std::uint16_t st = RunModuleProcedure(s, m, 0, 0, nullptr)) return st;
    }
    // The size is checked before the symbol's kind, so that no record reaching past the used part
    // of the block is read.
    if (proc + sym::kProcedureSize > m.symbols.used || !SymbolsOf(m).is_procedure(proc))
        return ZSI_S_BADSYMBOL;
    if (SymbolsOf(m).u16(proc + sym::kParamCount) != argc) return ZSI_S_ARGCOUNT;
    ReleaseReturnValue(t);
    t.debug_mode = s.debug_mode;
    return RunProcedure(m, proc, argc, argv, t);
}

// Asks the host for the module and links it to the user only after every check has passed. The
// tests run in order: not found, still being compiled, clashing public names. On failure the name
// goes into inserts[0] for the error text.
std::uint16_t LoadUsedModule(ScriptSession& s, ScriptModule& user, std::string_view name) {
    // The host gets a C string, and a string_view need not end in a zero byte. This copy and the
    // request live only for the call.
    std::string text(name);
    ZSIUSEREQUEST request{0, 1};
    std::uint16_t answer =
        CallClientProc(s, ZSI_EVENT_USE_MODULE, reinterpret_cast<std::uintptr_t>(text.c_str()),
                       reinterpret_cast<std::uintptr_t>(&request));
    ScriptModule* used = answer ? nullptr : ModuleOf(s, request.module);
    std::uint16_t error = 0;
    if (!used)
        error = kErrModuleNotFound;
    else if (used->state_flags & kModBeingCompiled)
        error = kErrCircularUse;
    else if (request.check_names && HasPublicNameClash(user, *used))
        error = kErrDuplicatePublic;
    if (error) {
        s.inserts[0] = text;
        return error;
    }
    AddUseLink(*used, user);
    return 0;
}

std::uint16_t RunImmediateCode(ScriptModule& m, std::uint16_t code_offset, ScriptSession& s) {
    return RunToEnd(*s.current, RunCodeAt(m, code_offset, false, *s.current));
}

// Needs a current thread. The result reaches out only when the status is 0; otherwise out is left
// as it was.
std::uint16_t RunConstantExpression(ScriptModule& m, std::uint16_t code_offset, ValueSlot& out,
                                    ScriptSession& s) {
    ScriptThread& t = *s.current;
    ReleaseReturnValue(t);
    std::uint16_t st = RunCodeAt(m, code_offset, true, t);
    if (st == 0) {
        out = t.return_value;  // the return value's reference goes to the caller
        // Emptied without a release: both slots would otherwise hold the one reference, and the
        // next ReleaseReturnValue would drop the caller's string.
        t.return_value = MakeEmptySlot();
    }
    return st;
}

}  // namespace merok::script
