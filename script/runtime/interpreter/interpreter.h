// The interpreter's internal operations: the loop, runs and frames, the error run time,
// variable access and the session's module and thread bookkeeping.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "script/core/opcodes.h"
#include "script/core/script_module.h"
#include "script/runtime/interpreter/run_state.h"

namespace merok::script {

// Run statuses of the loop.
enum RunStatus : std::uint16_t {
    kRunDone = 0,
    kRunSuspended = 2,
    kRunSuspended3 = 3,
    kRunStopped = 10,
    kRunFailed = 11,
    kRunTooDeep = 20,
};

// Kinds of DispatchRunError.
enum ErrorKind : int { kUnwindLikeEnd = 0, kTrappable = 1, kUntrappable = 2 };

// Raised for an error that no ON ERROR handler may trap.
struct UntrappableError {
    std::uint16_t number;
};

// Inside a catch handler: the error number the exception carries (a run-time error, a
// status, out of memory as 7, anything else as 51) and whether it may be trapped.
std::uint16_t CaughtErrorNumber(bool* trappable = nullptr);

[[noreturn]] void RaiseUntrappable(std::uint16_t number);

// Runs f for an export and answers its status; an exception answers the error number it carries.
template <class F>
ZSISTATUS Guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return CaughtErrorNumber();
    }
}

// The tick count that paces the polls of the host (milliseconds); replaceable for tests.
std::uint32_t TickCount();
void SetTickSource(std::function<std::uint32_t()> source);

// --- the loop ---
// `status`: what the run already stands at when the loop is entered to return its frames
// (kRunFailed after an untrapped error at the entry of its bottom procedure).
std::uint16_t RunInterpreterLoop(ScriptThread& t, std::uint16_t status = kRunDone);
// A run that must end before its caller goes on (a module's Terminate, a Delete procedure,
// immediate code): a suspension the host asks for resumes it at once; answers its status.
std::uint16_t RunToEnd(ScriptThread& t, std::uint16_t status);
bool EnterRun(ScriptSession& s, ScriptThread& t);  // false: nested too deeply
void LeaveRun(ScriptSession& s);
// The session whose run is innermost on the calling thread; null when none runs here.
ScriptSession* RunningSession();

// --- host callbacks ---
// Calls the session's ClientProc; an error the host recorded meanwhile is raised here.
std::uint16_t CallClientProc(ScriptSession& s, std::uint16_t event, std::uintptr_t a1,
                             std::uintptr_t a2);
// Raises an error the host recorded (ZSIRAISEERROR) while the interpreter called into it: a
// client callback, a host class's control procedure or a library method.
void RaisePendingHostError(ScriptSession& s);

// --- runs and frames ---
void StartRun(ScriptModule& m, std::uint16_t proc, std::uint32_t object, ScriptThread& t);
std::uint16_t RunProcedure(ScriptModule& m, std::uint16_t proc, std::uint16_t argc,
                           const ValueSlot* argv, ScriptThread& t);
std::uint16_t RunCodeAt(ScriptModule& m, std::uint16_t code_offset, bool expression,
                        ScriptThread& t);
void UnwindThread(ScriptThread& t);
// The bottom frame of the run the thread is in and the registers from before it began, so
// that a run whose frames cannot return can still be ended.
struct RunBottom {
    bool found = false;
    std::uint16_t record = 0;
    CallState before;
};
RunBottom FindRunBottom(ScriptThread& t);
// Ends the thread's run by force: its frames go without running code and the registers from
// before it are restored (a thread whose run has no known bottom is left empty).
void AbandonRun(ScriptThread& t, const RunBottom& bottom);
// `filled`: leading parameters already bound (the host object of an event handler).
std::uint16_t BindCallArguments(std::uint16_t argc, const ValueSlot* argv, ScriptThread& t,
                                std::uint16_t filled = 0);
std::uint16_t DispatchRunError(std::uint16_t number, ErrorKind kind, ScriptThread& t);
void FormatRunErrorText(std::uint16_t number, std::uint16_t fallback, ScriptThread& t);
// The text of error n for Error$(n): "" for 0, the host's for n above 177.
std::string RunErrorText(std::int32_t n, ScriptThread& t);
void SetErrorText(ScriptThread& t, std::string_view text);
void ClearErrorText(ScriptThread& t);
void SetReturnValue(ScriptThread& t, const ValueSlot& v);
void ReleaseReturnValue(ScriptThread& t);
bool IsErrorTrapped(ScriptThread& t, std::uint16_t number, bool current_only);

// Instructions of the frame family, used by the loop.
// `in`: the module of the symbol when it is not the running one (a class's constructor).
void OpenFrame(ScriptThread& t, std::uint16_t symbol, std::uint32_t object, bool late_bound,
               ScriptModule* in = nullptr);
// OpenFrame of a procedure of the running module for a call (BC_FRAME).
void OpenCallFrame(ScriptThread& t, std::uint16_t symbol);
// Takes a run frame off again before its procedure ran.
void PopRunFrame(ScriptThread& t);
void EnterPendingFrame(ScriptThread& t);
void ReturnRelease(ScriptThread& t);
void ReturnArgs(ScriptThread& t);
bool ReturnFrame(ScriptThread& t);  // true: a run boundary returned
// (The steps of plain calls and returns that the loop runs inline: call_frames.h.)

// --- the value stack ---
// Inline: every load, operator and store of the loop pushes and pops.
inline void Push(ScriptThread& t, const ValueSlot& v) {  // raises 28 when full
    if (t.cs.top + 2 * kSlotBytes > kValueStackSize) RaiseRunError(kErrStackSpace);
    t.cs.top += kSlotBytes;
    t.top() = v;
}
// Pops a slot with what it owns; an abandoned frame mark takes its whole frame.
void PopReleaseSlow(ScriptThread& t);
inline void PopRelease(ScriptThread& t) {
    ValueSlot& v = t.top();
    if (v.type == VtString || v.type == kCallFrameMark) return PopReleaseSlow(t);
    v.setEmpty();
    t.cs.top -= kSlotBytes;
}
void DropSlotsAbove(ScriptThread& t, std::uint16_t floor);
void ReleaseSlot(ScriptSession& s, ValueSlot& v);
inline std::uint8_t* StackBytes(ScriptThread& t) {
    return reinterpret_cast<std::uint8_t*>(t.stack.get());
}
// The record of the frame whose mark slot is at `record`, or null. The mark names the record's
// index; a mark that does not is searched for.
FrameRecord* FindFrameSlow(ScriptThread& t, std::uint16_t record);
inline FrameRecord* FindFrame(ScriptThread& t, std::uint16_t record) {
    if (record < kValueStackSize) {
        const std::uint32_t i = t.slot(record).extra;
        if (i < t.frames.size() && t.frames[i].offset == record) return &t.frames[i];
    }
    return FindFrameSlow(t, record);
}

// --- variable access ---
void PushCopy(ScriptThread& t, const std::uint8_t* address, std::uint16_t type_word);
void PushCopy(ScriptThread& t, const std::uint8_t* address, std::uint16_t type_word,
              std::uint16_t length);
void PushVariable(ScriptThread& t, std::uint8_t* storage, ScriptModule& m, std::uint16_t symbol);
void PushVariableRef(ScriptThread& t, std::uint8_t* storage, ScriptModule& m, std::uint16_t symbol);
// The value (or reference) slot of a variable symbol of the running procedure or module: the
// load and reference instructions, with the symbol record decoded once.
void PushVariableOperand(ScriptThread& t, ScriptModule& m, std::uint16_t symbol, bool reference);
// The value or reference slot of storage of a declared type word (without the array and LIST
// bits) and its second word (type symbol or fixed length).
void PushStored(ScriptThread& t, std::uint8_t* storage, ScriptModule& m, std::uint16_t tw,
                std::uint16_t second);
void PushStoredRef(ScriptThread& t, std::uint8_t* storage, ScriptModule& m, std::uint16_t tw,
                   std::uint16_t second);
void PushParameter(ScriptThread& t, std::uint16_t arg_slot);
void PushParameterRef(ScriptThread& t, std::uint16_t arg_slot);
// Where a variable symbol of the running procedure or module lives.
std::uint8_t* VariableStorage(ScriptThread& t, ScriptModule& m, std::uint16_t symbol);
void ReleaseScopeVariables(ScriptThread& t, ScriptModule& m, std::uint16_t scope,
                           std::uint8_t* base);
// Releases what the member variables of one class hold in an instance's data.
void ReleaseMemberVariables(ScriptThread& t, ScriptModule& m, std::uint16_t classSymbol,
                            std::uint8_t* data, std::size_t size);
// Bytes of storage of a variable symbol.
std::size_t VariableStorageSize(ScriptModule& m, std::uint16_t symbol);

// --- code ---
// The code an address lies in: the built-in stubs, or the running module's code block.
// Inline: the loop asks for it on every operand it reads.
inline std::span<const std::uint8_t> CodeSpace(const CallState& cs, CodeAddr a) {
    if (a & kStubSpace) return kCodeStubs;
    if (!cs.module) return {};
    return CodeOf(*cs.module);
}

// --- session bookkeeping ---
ScriptModule* CreateModule(ScriptSession& s, std::string_view name);
void AddLoadedModule(ScriptSession& s, ScriptModule& m);
bool IsLoadedModule(const ScriptSession& s, const ScriptModule* m);
bool IsKnownModule(const ScriptSession& s, const ScriptModule* m);
ScriptModule* FindModuleByName(ScriptSession& s, std::string_view name);
void UnloadModule(ScriptSession& s, ScriptModule* m);
ScriptThread* CreateThread(ScriptSession& s);
void DeleteThread(ScriptSession& s, ScriptThread* t);
void CloseSession(ScriptSession& s);
// USE of a module: asks the host (event 32) and links it; answers 0, 150, 174 or 175 with the
// name kept as the error's insert.
std::uint16_t LoadUsedModule(ScriptSession& s, ScriptModule& user, std::string_view name);
// Code just compiled in immediate mode, resumed while it is suspended.
std::uint16_t RunImmediateCode(ScriptModule& m, std::uint16_t code_offset, ScriptSession& s);
// A constant expression's code; on success its value is delivered (untrapped errors are not
// reported to the host).
std::uint16_t RunConstantExpression(ScriptModule& m, std::uint16_t code_offset, ValueSlot& out,
                                    ScriptSession& s);
std::uint16_t RunModuleProcedure(ScriptSession& s, ScriptModule& m, std::uint16_t proc,
                                 std::uint16_t argc, const ValueSlot* argv);

// Live objects by handle: a session only for the task that opened it; threads and modules
// checked against their session.
ScriptSession* SessionOf(ZSISESSION h);
// What an export answers when it cannot take the session or its other arguments:
// ZSI_S_ACCESS for a live session that another task opened, else `otherwise`.
ZSISTATUS SessionRefusal(ZSISESSION h, ZSISTATUS otherwise);
ScriptThread* ThreadOf(ScriptSession& s, ZSITHREAD h);  // 0 current, 1 main
ScriptModule* ModuleOf(ScriptSession& s, ZSIMODULE h);
ZSISESSION RegisterSession(ScriptSession* s);
void ForgetSession(ZSISESSION h);

// The calling task's services for a session being opened: the session becomes a user of
// them and keeps their PLAT service. False when they cannot start (the registry's ten task
// tables are all owned, or a service cannot be made); nothing is left counted then.
bool StartSessionServices(ScriptSession& s);
// A session of the owner task no longer uses its services: counted against that task,
// whichever thread closes the session.
void EndSessionServices(std::uint32_t owner_task);

}  // namespace merok::script
