// Sessions, threads and the registers of the running procedure.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/core/class_id_table.h"
#include "script/core/script_module.h"
#include "script/core/session_link.h"
#include "script/core/values/value_session.h"
#include "script/core/values/value_slot.h"
#include "script/runtime/containers/container_store.h"
#include "script/runtime/interpreter/breakpoints.h"
#include "script/runtime/interpreter/error_text.h"
#include "script/runtime/interpreter/for_loop.h"
#include "script/runtime/objects/object_runtime.h"
#include "zsi.h"

namespace merok::script {

struct ScriptThread;
struct ExecuteInterception;
struct FileNumberTable;  // the session's open files (file_table.h)

// A code address: an offset in the running module's code block, or (with kStubSpace) in the
// block of built-in code stubs.
using CodeAddr = std::uint32_t;
inline constexpr CodeAddr kStubSpace = 0x10000;
inline constexpr CodeAddr kNoAddr = 0xFFFFFFFF;

// Run flags.
enum RunFlag : std::uint16_t {
    kRfFrameReady = 0x0001,
    kRfArgsHeld = 0x0002,  // the argument slots hold a reference of the objects they carry
    kRfSuspendRequest = 0x0004,
    kRfHostEvents = 0x0008,
    kRfOwnCallList = 0x0010,  // objects made go to a call list of the procedure's own (temps)
    kRfPlainLocals = 0x0020,  // the locals hold nothing to release (ProcedureLayout)
    kRfEventChain = 0x0040,
    kRfVariantResult = 0x0080,
    kRfStatementText = 0x0200,
    kRfResultToHost = 0x0400,
    kRfExpressionRun = 0x0800,
    kRfInHandler = 0x1000,
    kRfHasResult = 0x4000,
    kRfRunBoundary = 0x8000,
};

// The registers of the running procedure; copied whole into the frame when it calls.
struct CallState {
    ScriptModule* module = nullptr;
    CodeAddr ip = kStubSpace;      // the halt stub
    std::uint32_t object = 0;      // Me: an object handle, 0 none
    // The fields up to gosub_depth start the same in every procedure: side by side, a call
    // writes them in a few wide stores.
    ObjectList* temps = nullptr;   // call-temporaries list of a script procedure
    CodeAddr statement = kNoAddr;  // just after the current statement's start instruction
    CodeAddr resume = kNoAddr;     // where RESUME continues, none when no error is handled
    std::uint16_t handlers = 0;    // stack offset of the first ON ERROR record, 0 none
    std::uint16_t pending = 0;     // innermost opened, not yet entered frame
    std::uint16_t line = 0;
    std::uint16_t gosub_depth = 0;
    std::uint16_t top = 0;
    std::uint16_t frame = 0;  // offset of this procedure's frame record, 0 none
    std::uint16_t args = 0;
    std::uint16_t locals = 0;
    std::uint16_t floor = 0;
    std::uint16_t procedure = 0;
    std::uint16_t debug_mode = 0;
    std::uint16_t flags = 0;
    std::uint16_t arg_slots = 0;
    std::uint16_t local_size = 0;
    std::uint16_t call_depth = 0;
};

// What a frame record holds beside its five stack slots: the opened call, then, once the
// procedure is entered, the caller's registers.
struct FrameRecord {
    std::uint16_t offset = 0;  // offset of the record's top (CALLFRAME) slot
    std::uint16_t previous_pending = 0;
    std::uint32_t object = 0;
    std::uint16_t base = 0;  // stack height before the frame
    std::uint16_t symbol = 0;
    bool late_bound = false;
    bool entered = false;
    CallState caller;
    ScriptModule* module = nullptr;  // module of the symbol when it is not the caller's
    // A host-class constructor's frame: the class to make (in place of Me).
    ScriptModule* new_module = nullptr;
    std::uint16_t new_class = 0;
};

inline constexpr std::uint16_t kSlotBytes = 16;
inline constexpr std::uint16_t kValueStackSize = 32896;
inline constexpr std::uint16_t kFrameSlots = 5;
inline constexpr std::size_t kOutputBufferSize = 32766;

// The frame records of a thread in stack order (their offsets rise), in room fixed for as many
// records as the value stack can hold and made at the first push: a record stays where it is
// while its frame lives, and the frame's mark slot names its index (FindFrame).
class FrameStack {
public:
    static constexpr std::size_t kCapacity = kValueStackSize / (kFrameSlots * kSlotBytes) + 1;

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    FrameRecord& back() { return records_[count_ - 1]; }
    FrameRecord& operator[](std::size_t i) { return records_[i]; }
    FrameRecord* begin() { return records_.get(); }
    FrameRecord* end() { return records_.get() + count_; }
    const FrameRecord* begin() const { return records_.get(); }
    const FrameRecord* end() const { return records_.get() + count_; }
    // Room for one more record; false when every place is taken.
    bool room() {
        if (!records_) records_ = std::make_unique<FrameRecord[]>(kCapacity);
        return count_ < kCapacity;
    }
    // Room for one more record, made before; no allocation.
    bool has_room() const { return records_ && count_ < kCapacity; }
    // The next place (room() said there is one), holding what its last record left there.
    FrameRecord& push_uninitialised() { return records_[count_++]; }
    void pop_back() { --count_; }
    void truncate(std::size_t count) { count_ = count; }
    void clear() { count_ = 0; }

private:
    std::unique_ptr<FrameRecord[]> records_;
    std::size_t count_ = 0;
};

struct ScriptThread {
    ScriptSession* session = nullptr;
    ZSITHREAD handle = 0;
    std::uint32_t refcon = 0;
    CallState cs;
    std::unique_ptr<ValueSlot[]> stack;
    FrameStack frames;
    std::uint16_t debug_mode = 0;
    std::uint16_t nesting = 0;  // runs of this thread in progress
    std::uint16_t error = 0;    // Err
    std::uint16_t erl = 0;      // Erl
    StringHandle error_text = 0;
    bool has_error_text = false;
    std::string output;  // the open PRINT line
    std::uint16_t column = 1;
    ValueSlot return_value{};
    // FOR loops by the address of their control record; the record's first byte says
    // whether the loop is active.
    std::unordered_map<const void*, ForLoopState> for_loops;

    ValueSlot& slot(std::uint16_t off) { return stack[off / kSlotBytes]; }
    ValueSlot& top() { return slot(cs.top); }
};

inline constexpr int kMaxRunDepth = 64;

// An error recorded while the host's callback runs, raised when it returns.
struct PendingError {
    bool set = false;
    std::uint16_t number = 0;
};

struct ScriptSession final : ValueSession, SessionLink {
    ZSISESSION handle = 0;
    // The task that opened the session: the only one that may use it. The session is a user of
    // that task's services (ValueSession::platform is its PLAT service).
    std::uint32_t owner_task = 0;
    std::string host_name, host_text;
    std::uint32_t refcon = 0;
    ZSICLIENTPROC client = nullptr;
    ModuleLists lists;  // loaded modules and modules visible to all
    std::vector<std::unique_ptr<ScriptModule>> modules;  // owns every module
    ScriptModule* compiling = nullptr;
    ScriptModule* default_module = nullptr;
    ScriptModule* immediate_target = nullptr;
    ScriptModule* registration_target = nullptr;
    std::vector<std::unique_ptr<ScriptThread>> threads;  // in list order
    ScriptThread* main_thread = nullptr;
    ScriptThread* current = nullptr;
    std::array<ScriptThread*, kMaxRunDepth> run_stack{};
    std::uint16_t run_depth = 0;
    std::uint16_t debug_mode = 0;
    std::uint16_t debugger_off = 0;
    std::uint16_t running = 0;
    std::uint16_t callback_depth = 0;  // host callbacks in progress
    PendingError pending_error;
    ErrorInsert inserts[2];
    std::string error_location_format;
    std::string null_text;
    BreakpointList breakpoints;
    RunString source_path = 0;
    ZSICOMPAREPROC compare = nullptr;
    std::unique_ptr<ObjectRunTime> objects_rt;  // made by AttachObjectRunTime
    float random_seed = 0;                      // RND's state; TIMER when the session opens
    // Host registration: class ids, what the object run time needs of each registered class,
    // the default class and the count of registry modules made ("Registry_0" is the first).
    ClassIdTable class_ids;
    std::map<std::uint16_t, HostClassInfo> host_classes;
    ScriptModule* default_class_module = nullptr;
    std::uint16_t default_class_symbol = 0;
    std::uint16_t registry_count = 1;
    std::uint16_t execute_depth = 0;             // Execute statements in progress
    std::vector<ExecuteInterception*> executes;  // their interception records, innermost last
    ContainerStore containers;                   // dynamic array blocks and LIST headers
    std::shared_ptr<FileNumberTable> files;      // made on first use; closed by CloseAllFiles

    // What the compiler and the linker ask of the session (session_link.cpp).
    ScriptModule* FindModule(std::string_view name) override;
    std::uint16_t UseModule(ScriptModule& user, std::string_view name) override;
    void SetErrorInsert(std::string_view name) override;
    const ClassIdEntry* FindClassId(std::uint16_t class_id) override;
    std::uint16_t DefaultClassSymbol(ScriptModule& asking) override;
    void ReportMemberUse(const ZSIMEMBERUSE& use) override;
    bool ProductConstant(std::string_view name, ValueSlot& out, std::string& text) override;
    bool CanRunCode() override;
    std::uint16_t RunConstant(ScriptModule& m, std::uint16_t code_offset, ValueSlot& out,
                              std::string& text) override;
    std::string RunErrorText(std::uint16_t number) override;
    std::uint16_t RunImmediate(ScriptModule& m, std::uint16_t code_offset) override;
};

// The session a module belongs to; null for a module outside any session.
inline ScriptSession* SessionOfModule(const ScriptModule& m) {
    return static_cast<ScriptSession*>(m.session);
}

// The module's count of calls in progress.
inline std::uint16_t& RunningCalls(ScriptModule& m) {
    return m.running_calls;
}

}  // namespace merok::script
