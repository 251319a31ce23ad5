// The interpreter loop: fetch, dispatch, statement starts and the host's polls.
#include <cmath>
#include <cstring>
#include <vector>

#include "script/core/builtin_table.h"
#include "script/core/file_op_table.h"
#include "script/core/opcodes.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/containers/array_block.h"
#include "script/runtime/containers/array_ops.h"
#include "script/runtime/files/file_dispatch.h"
#include "script/runtime/files/file_table.h"
#include "script/runtime/interpreter/assignment.h"
#include "script/runtime/interpreter/call_frames.h"
#include "script/runtime/interpreter/decoded_code.h"
#include "script/runtime/interpreter/error_handlers.h"
#include "script/runtime/interpreter/execute_text.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/run_clock.h"
#include "script/runtime/interpreter/string_table.h"
#include "script/runtime/interpreter/value_bridge.h"
#include "script/runtime/interpreter/variable_access.h"
#include "script/runtime/objects/object_ops.h"
#include "script/runtime/operators/operators.h"
#include "script/runtime/operators/typed_arith.h"

namespace merok::script {
namespace {

// The step handles these two builtin indexes itself and does not hand them to CallBuiltin: both
// become a yield event for the host, and the function form leaves 0 as its result. Without host
// events they do nothing more.
constexpr std::uint16_t kYieldBuiltinStatement = 3;
constexpr std::uint16_t kYieldBuiltinFunction = 22;
constexpr std::uint16_t kSendKeysBuiltin = 11;

// A copy of bytes rather than a cast, so the address needs no alignment and may lie in storage of
// another type. The fused operations read and write their operands this way.
template <class T>
inline T ReadAt(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
inline void WriteAt(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// The bytes of a number of 2, 4 or 8 bytes (a copy of a known size is a single move).
inline void CopyNumber(void* to, const void* from, std::uint8_t size) {
    // A size other than 2 and 4 moves eight bytes, so a wrong size in a decoded record would read
    // and write past a smaller variable.
    switch (size) {
        case 2:
            std::memcpy(to, from, 2);
            break;
        case 4:
            std::memcpy(to, from, 4);
            break;
        default:
            std::memcpy(to, from, 8);
            break;
    }
}

// The state of one RunInterpreterLoop call. Between instructions the thread's call state holds the
// registers; Run works on them through Step, one instruction at a time, or through RunDecoded,
// which keeps some of them in locals. Errors leave as exceptions: RunInterpreterLoop catches them,
// has them dispatched and calls Run again on the same object, so the poll time, the status and the
// loop state found last survive an error.
class Loop {
public:
    Loop(ScriptThread& t) : t_(t), s_(*t.session) { next_poll_ = LoopTick() + 1; }

    // What the run will answer. It may be set long before the loop is left: after a stop or an
    // untrapped error the frames still return, and that code runs with the status already in
    // place.
    std::uint16_t status = kRunDone;

    // Runs until the loop is left; true then. A raised error propagates to the caller.
    bool Run();
    // One instruction fetched from the code; true when the loop is to be left.
    bool Step();
    // The decoded form of the code until the loop is left; an instruction without a decoded
    // handler runs through Step.
    bool RunDecoded();
    bool WaitForSuspendRequest();
    // The decoded concatenation's case of `s = s & t`, the target reference below the pair:
    // appends t to the variable's text in place when it holds the only other reference to it
    // and answers true; false leaves everything to the step.
    [[gnu::noinline]] bool AppendInPlace(ValueSlot* pair);
    // The FOR loop state of a control record becomes the one NextTest uses; false when the
    // record has none. The states never leave the thread's map, so the last one found stays
    // valid for the run.
    bool FindForState(const void* record) {
        // The address of the control record is the key. A FOR that starts again at the same record
        // overwrites its state in place, so the pointer kept here already sees the new limit and
        // step. A failed lookup leaves the last pair as it was.
        if (record != for_record_) {
            auto it = t_.for_loops.find(record);
            if (it == t_.for_loops.end()) return false;
            for_record_ = record;
            for_state_ = &it->second;
        }
        return true;
    }
    // NEXT's step and test of the loop found last (INTEGER and LONG loops inline); true when
    // the loop is finished.
    bool NextTest() {
        const ForTestProc test = for_state_->test;
        return test == IntegerForTest<std::int16_t>
                   ? IntegerForTest<std::int16_t>(1, s_, *for_state_)
               : test == IntegerForTest<std::int32_t>
                   ? IntegerForTest<std::int32_t>(1, s_, *for_state_)
                   : test(1, s_, *for_state_);
    }
    // Counts a fused record's statement left to the ordinary records; true when the record
    // was made again without fusing, as it is at its kFusedStrikes-th time.
    [[gnu::noinline]] bool FusedStrike(DecodedCode& dc, ScriptModule& m, std::uint32_t at) {
        DecodedOp& d = dc.ops[at];
        // The record's bits hold three things: the index of the first fused operation in bits 0 to
        // 31, the module data it needs in bits 32 to 47 and the strikes from bit 48 up. Adding 1
        // << 48 therefore counts a strike without touching the other two.
        if ((d.bits >> 48) + 1 < kFusedStrikes) {
            d.bits += std::uint64_t{1} << 48;
            return false;
        }
        DecodeInstruction(dc, m, s_, at, false);
        return true;
    }
    // Whether a fused record's line start with these kFusedLine and kFusedStatement bits
    // stops as the line or statement record does: a single step or a poll due.
    [[gnu::noinline]] bool LineStops(std::uint8_t bits) {
        // The single-step bit counts for a line mark and not for a bare statement mark, just as
        // the line and statement handlers differ. With host events off neither a step nor a poll
        // stops the run.
        return (cs().flags & kRfHostEvents) &&
               (((bits & kFusedLine) && (cs().debug_mode & 1)) || PollDue());
    }
    // The poll a trapped error passes on its way to the handler, so that a script that traps
    // and resumes the same error forever is still stopped by its host; true: leave the loop.
    bool PollAfterTrap() { return Poll(); }

private:
    CallState& cs() { return t_.cs; }
    std::span<const std::uint8_t> code() { return CodeSpace(t_.cs, t_.cs.ip); }
    // Operands of the instruction being executed, read from the code fetched with it (its
    // whole length lies inside). Read them before a call that could run other code.
    std::uint8_t u8(std::size_t at) { return fetched_[at]; }
    std::uint16_t u16(std::size_t at) {
        return static_cast<std::uint16_t>(fetched_[at] | (fetched_[at + 1] << 8));
    }
    std::int16_t i16(std::size_t at) { return static_cast<std::int16_t>(u16(at)); }
    // The base is the offset just past the instruction (or past a jump table's entry), so an
    // instruction that ends at 13 with an offset of -13 goes to 0. The sum is formed in 64 bits
    // and checked against the code's size before ip changes; a bad target ends in an error no
    // handler can trap. The stub bit of ip is kept, so a jump stays in the code it started in.
    void JumpTo(std::size_t base, std::int16_t rel) {
        std::int64_t target = static_cast<std::int64_t>(base) + rel;
        if (target < 0 || target >= static_cast<std::int64_t>(code().size()))
            RaiseUntrappable(kErrInternal);
        cs().ip = (cs().ip & kStubSpace) | static_cast<CodeAddr>(target);
    }
    // Sends a statement event; true when the loop is to be left.
    bool HostEvent(std::uint16_t event, std::uintptr_t first = 0);
    bool Poll();
    // The signed difference keeps this right when the tick count wraps: with the next poll at
    // 0xFFFFFFFE and the tick at 5 the difference is 7, so the poll is due. A plain comparison
    // would put it off for nearly a whole round of the counter.
    bool PollDue() const { return static_cast<std::int32_t>(LoopTick() - next_poll_) >= 0; }
    void Resume();
    void Convert(std::uint8_t type) {
        if (type > VtString) RaiseUntrappable(kErrInternal);
        OperatorTable[kConvertEntry + type](s_, &t_.top());
    }
    // top is the offset of the topmost slot, not of the free one above it: with the pair on the
    // stack the left operand lies one slot below top. Two slots must lie above floor, since what
    // is at or below it belongs to an enclosing GOSUB or to the frame.
    ValueSlot* Pair() {
        if (cs().top < cs().floor + 2 * kSlotBytes) RaiseUntrappable(kErrInternal);
        return &t_.slot(static_cast<std::uint16_t>(cs().top - kSlotBytes));
    }
    // The two top slots as operands of an operator: values, never references, which the
    // compiler never hands to an operator (a reference's storage need not be a value slot).
    ValueSlot* Operands() {
        ValueSlot* pair = Pair();
        if (pair[0].isIndirect() || pair[1].isIndirect()) RaiseUntrappable(kErrInternal);
        return pair;
    }
    ValueSlot& Operand() {
        CheckTop();
        if (t_.top().isIndirect()) RaiseUntrappable(kErrInternal);
        return t_.top();
    }
    // A binary operation on the two top slots; the result stays in the left one.
    void Binary(OperatorRoutine routine) {
        // The routine writes its result into the left slot. PopRelease then drops the right one
        // with whatever string it still owns.
        routine(s_, Operands());
        PopRelease(t_);
    }
    void PushInteger(std::int16_t n) {
        ValueSlot v = MakeEmptySlot();
        v.setInteger(n);
        Push(t_, v);
    }
    void PushLong(std::int32_t n) {
        ValueSlot v = MakeEmptySlot();
        v.setLong(n);
        Push(t_, v);
    }
    void Print(std::uint8_t count, bool new_line);
    void Info();
    // Opcode 4: the routine gets the first of its argument slots (or one pushed result
    // slot when it has none); a function leaves one slot, its first.
    void CallBuiltin(std::uint8_t index) {
        const BuiltinDescriptor& d = BuiltinDescriptors()[index];
        const BuiltinProc routine = BuiltinRoutine(index);
        if (!routine) NotImplemented(BC_BUILTIN);
        // result is used as a number below, so the flag has to be 1. A routine with three
        // arguments and a result gets the first of the three slots, and top then falls by two
        // slots, leaving that first one; without a result it falls by three. No PopRelease runs
        // here, so what the argument slots own is the routine's to release.
        const int result = d.flags & kBuiltinHasResult;
        if (d.count == 0) {
            if (result) Push(t_, MakeEmptySlot());
            routine(s_, &t_.top());
            return;
        }
        if (cs().top < cs().floor + d.count * kSlotBytes) RaiseUntrappable(kErrInternal);
        routine(s_, &t_.slot(static_cast<std::uint16_t>(cs().top - (d.count - 1) * kSlotBytes)));
        cs().top = static_cast<std::uint16_t>(cs().top - (d.count - result) * kSlotBytes);
    }
    void CheckTop() {
        if (cs().top <= cs().frame) RaiseUntrappable(kErrInternal);
    }
    [[noreturn]] void NotImplemented(std::uint8_t op) {
        // An instruction or builtin without a routine raises an error the script can trap;
        // Invalid, for code that breaks the format, raises one it cannot. Both leave the opcode as
        // the error's insert, and Invalid adds the offset.
        s_.inserts[0] = std::int32_t{op};
        RaiseRunError(kErrNotImplemented);
    }
    [[noreturn]] void Invalid(std::uint8_t op, std::size_t at) {
        s_.inserts[0] = std::int32_t{op};
        s_.inserts[1] = static_cast<std::int32_t>(at);
        RaiseUntrappable(kErrInternal);
    }

    ScriptThread& t_;
    ScriptSession& s_;
    std::uint32_t next_poll_;
    const std::uint8_t* fetched_ = nullptr;  // the code the current instruction was fetched from
    // The FOR loop state the last FOR_NEXT found, by its control record.
    const void* for_record_ = nullptr;
    ForLoopState* for_state_ = nullptr;
};

// Answers of the host: 0 goes on and puts the next poll one tick ahead; 2 and 3 suspend, leaving
// the frames as they stand for a later run to go on with; 11 stops the script. Anything else is an
// error that no handler traps, with the event and the answer as its inserts.
bool Loop::HostEvent(std::uint16_t event, std::uintptr_t first) {
    std::uint16_t answer = CallClientProc(s_, event, first, t_.handle);
    switch (answer) {
        case 0:
            next_poll_ = LoopTick() + 1;
            return false;
        case 2:
        case 3:
            status = answer;
            return true;
        case 11:
            // A stop unwinds as END does and returns false, because the loop must still run the
            // code that returns the frames. The host's 11 is not the status kRunFailed, which has
            // the same number: the run answers kRunStopped.
            DispatchRunError(0, kUnwindLikeEnd, t_);
            status = kRunStopped;
            next_poll_ = LoopTick() + 1;
            return false;
        default:
            s_.inserts[0] = std::int32_t{event};
            s_.inserts[1] = std::int32_t{answer};
            RaiseUntrappable(kErrInternal);
    }
}

// Asks the host again and again while the request flag is set, so something the callback does has
// to clear it, or the answer has to be 2, 3 or 11. Other answers, which HostEvent would refuse,
// just go round once more. A stop returns false even with the flag still set, so that the caller
// goes on and the frames return.
bool Loop::WaitForSuspendRequest() {
    while (cs().flags & kRfSuspendRequest) {
        std::uint16_t answer = CallClientProc(s_, ZSI_EVENT_YIELD, ZSI_YIELD_WAITING, t_.handle);
        if (answer == 2 || answer == 3) {
            status = answer;
            return true;
        }
        if (answer == 11) {
            DispatchRunError(0, kUnwindLikeEnd, t_);
            status = kRunStopped;
            return false;
        }
    }
    return false;
}

bool Loop::Poll() {
    if (!(cs().flags & kRfHostEvents)) return false;
    if (!PollDue()) return false;
    ClockNeeded();
    return HostEvent(ZSI_EVENT_STATEMENT);
}

// Common end of the RESUME forms; RESUME NEXT and RESUME with a label first put their own target
// into resume. The line is taken back from erl before erl is cleared. The handler flag goes off
// and resume is emptied, so a second RESUME without a new error raises.
void Loop::Resume() {
    if (!(cs().flags & kRfInHandler) || cs().resume == kNoAddr)
        RaiseRunError(kErrResumeWithoutError);
    cs().flags &= static_cast<std::uint16_t>(~kRfInHandler);
    cs().ip = cs().resume;
    cs().resume = kNoAddr;
    cs().line = t_.erl;
    t_.error = 0;
    t_.erl = 0;
    ClearErrorText(t_);
}

// Builds the statement's text in the thread's line buffer and sends the host what was added. The
// arguments are the count topmost slots, the first one deepest. With a count of 0 the value of
// first is meaningless, but neither loop below uses it then.
void Loop::Print(std::uint8_t count, bool new_line) {
    if (count && cs().top < cs().floor + count * kSlotBytes) RaiseUntrappable(kErrInternal);
    std::uint16_t first = static_cast<std::uint16_t>(cs().top - (count - 1) * kSlotBytes);
    // The line buffer keeps the whole open line for the columns; the host is sent only the
    // text this statement adds to it.
    std::string& line = t_.output;
    std::size_t sent = line.size();
    auto append = [&](std::string_view text) {
        if (line.size() + text.size() > kOutputBufferSize) RaiseRunError(kErrStringSpace);
        line.append(text);
    };
    for (std::uint16_t i = 0; i < count; ++i) {
        ValueSlot& v = t_.slot(static_cast<std::uint16_t>(first + i * kSlotBytes));
        std::size_t column = line.size() + 1;
        if (v.type == kPrintComma) {
            // Two characters on the line make the column 3, the zone 14 and the padding 11 blanks,
            // so the next text starts in column 14. In column 14 itself the zone is 28: a comma
            // there moves on by a full 14.
            std::size_t zone = (column / 14 + 1) * 14;  // the next multiple of 14 above the column
            append(std::string(zone - column, ' '));
        } else if (v.type == kTabArg) {
            std::size_t to = v.v.i16 < 1 ? 1 : static_cast<std::size_t>(v.v.i16);
            if (column > to) {
                // The text is copied and the buffer emptied before the callback, so the line is
                // already closed if the callback raises. TAB(5) in column 9 thus sends the line
                // and then writes four blanks on a new one; the next text starts in column 5.
                std::string done = line.substr(sent);
                line.clear();
                sent = 0;
                CallClientProc(s_, ZSI_EVENT_PRINT_LINE,
                               reinterpret_cast<std::uintptr_t>(done.c_str()), done.size());
                column = 1;
            }
            append(std::string(to - column, ' '));
        } else if (v.type == kSpcArg) {
            append(std::string(v.v.i16 < 0 ? 0 : v.v.i16, ' '));
        } else {
            append(PrintText(s_, v));
        }
    }
    // The arguments are released and the text copied out before the host is called: an error
    // raised there finds the stack and the column already settled. The host gets a pointer into a
    // local string, good until the callback returns.
    for (std::uint16_t i = 0; i < count; ++i) PopRelease(t_);
    std::string text = line.substr(sent);
    if (new_line) line.clear();
    t_.column = static_cast<std::uint16_t>(line.size() + 1);
    CallClientProc(s_, new_line ? ZSI_EVENT_PRINT_LINE : ZSI_EVENT_PRINT_OPEN,
                   reinterpret_cast<std::uintptr_t>(text.c_str()), text.size());
}

void Loop::Info() {
    CheckTop();
    ValueSlot& v = t_.top();
    std::int16_t n = ToIntegerSlot(s_, v);
    const CallState* st = &cs();
    // Queries 11 to 13 are 1 to 3 asked of the caller: 12 becomes 2 and reads the procedure from
    // the registers saved in the frame's record. For a frame at a run boundary, and when no
    // entered frame is found, the running procedure answers for itself.
    if (n >= 11 && n <= 13) {
        if (!(st->flags & kRfRunBoundary)) {
            if (FrameRecord* fr = FindFrame(t_, st->frame); fr && fr->entered) st = &fr->caller;
        }
        n = static_cast<std::int16_t>(n - 10);
    }
    ScriptModule* m = st->module;
    switch (n) {
        case 1:
            v.setInteger(static_cast<std::int16_t>(st->line));
            break;
        case 2:
            if (!st->procedure || !m)
                v.setNull();
            else
                SetSlotText(s_, v, NameText(*m, SymbolsOf(*m).u16(st->procedure + sym::kName)));
            break;
        case 3:
            SetSlotText(s_, v, m ? m->Name() : std::string_view());
            break;
        case 4:
            v.setLong(static_cast<std::int32_t>(s_.handle));
            break;
        case 5: {
            std::int32_t bits = 0;
            if (cs().top > cs().floor)
                std::memcpy(&bits, &t_.slot(static_cast<std::uint16_t>(cs().top - kSlotBytes)).v,
                            4);
            v.setLong(bits);
            break;
        }
        case 14: {
            bool flagged = cs().top > cs().floor &&
                           t_.slot(static_cast<std::uint16_t>(cs().top - kSlotBytes)).isVariant();
            v.setInteger(flagged ? -1 : 0);
            break;
        }
        case 16:
            v.setLong(cs().top);
            break;
        case 17:
            v.setLong(cs().frame);
            break;
        case 18:
            v.setLong(cs().args);
            break;
        case 19:
            v.setLong(cs().locals);
            break;
        case 20:
            v.setLong(cs().floor);
            break;
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
            v.setLong(s_.objects_rt ? static_cast<std::int32_t>(
                                          s_.objects_rt->statistic(static_cast<std::uint16_t>(n)))
                                    : 0);
            break;
        default:
            break;  // the converted argument stays as the result
    }
}

bool Loop::AppendInPlace(ValueSlot* pair) {
    ValueSlot& l = pair[0];
    ValueSlot& r = pair[1];
    // Reads the slot below the pair, so the caller must have checked that three slots lie above
    // floor.
    const ValueSlot& target = pair[-1];
    // The variable and the left operand must share one string with exactly two references, theirs.
    // A third holder would see its text change. In `s = s & s` the right operand holds the string
    // too, so the count is at least 3 and the step makes a new string. A text that would grow past
    // the limit is left to the step as well.
    if (l.type != VtString || r.type != VtString || ((l.flags | r.flags) & kSlotFixed) ||
        !target.isIndirect() || target.type != VtString || (target.flags & kSlotFixed) ||
        !target.v.ptr || LoadU32(target.v.ptr) != l.v.str || s_.strings.RefCount(l.v.str) != 2 ||
        SlotText(s_, l).size() + SlotText(s_, r).size() > kMaxStringLength)
        return false;
    const StringHandle h = l.v.str;
    // Append comes first, as it may fail for lack of memory; until then both operands are
    // untouched. Afterwards the left slot keeps its handle and its reference, and the assignment
    // that follows hands that reference to the variable and releases the variable's old one.
    s_.strings.Append(h, SlotText(s_, r));
    ReleaseSlotString(s_, r);
    r.setEmpty();
    l.setString(h);
    l.markVariant();
    return true;
}

bool Loop::Run() {
    // A request that is still open is waited out before an instruction runs. When the host answers
    // with a stop instead, the loop still goes on, as the frames have to return.
    if (cs().flags & kRfSuspendRequest) {
        if (WaitForSuspendRequest()) return true;
    }
    // A constant folded at compile time runs through the step: decoding it would make the
    // module's decoded form anew for every fold, as the code grows with each statement.
    if (!ReferenceStepping() && !(cs().flags & kRfExpressionRun)) return RunDecoded();
    for (;;) {
        if (Step()) return true;
    }
}

// Runs one instruction of the running module or of the built-in stubs, working on the registers in
// the call state alone. It is the reference for behavior: RunDecoded sends here whatever its
// handlers do not take, and relies on this code to do the instruction from its start and to raise
// its errors.
bool Loop::Step() {
    {
        const std::size_t at = cs().ip & 0xFFFF;
        const auto here = code();
        // An offset past the end reads as 0xFF, and the length test then fails whatever the table
        // says, so the slow path decides. A table length of 0 also goes there, for instructions
        // whose length depends on their operands.
        const std::uint8_t op = at < here.size() ? here[at] : 0xFF;
        std::size_t len = kFixedInstructionLength[op];
        if (len == 0 || at + len > here.size()) {
            auto whole = instruction_length(here, at);
            if (!whole) Invalid(op, at);
            len = *whole;
        }
        const std::size_t o = at + 1;  // first operand byte
        fetched_ = here.data();
        // ip is moved on before the instruction runs. Jumps count from there, GOSUB saves it as
        // the return address, and a run suspended in a callback goes on with the next instruction
        // rather than repeating this one.
        cs().ip += static_cast<CodeAddr>(len);
        // Text compares, Like and LIST tags follow the running module's OPTION COMPARE.
        if (const ScriptModule* m = cs().module) s_.textCompareMode = m->text_compare_mode;
        switch (op) {
            case BC_END:
                CloseAllFiles(s_);
                DispatchRunError(0, kUnwindLikeEnd, t_);
                status = kRunDone;
                break;
            case BC_HALT:
                // Only an idle thread halts, on its stub; a HALT in a module's code would leave
                // the run's frames behind.
                if (!(cs().ip & kStubSpace) || at != kHaltStub) Invalid(op, at);
                // ip goes back onto the halt, so an idle thread that is run again halts again.
                cs().ip = (cs().ip & kStubSpace) | static_cast<CodeAddr>(at);
                return true;
            case BC_FILE: {
                const std::uint8_t sub = u8(o);
                if (sub >= kFileOpEntries) Invalid(op, at);
                DispatchFileOp(t_, sub, file_suboperation_size(sub) ? u8(o + 1) : 0);
                break;
            }
            case BC_BUILTIN: {
                std::uint8_t index = u8(o);
                if (index == kYieldBuiltinStatement || index == kYieldBuiltinFunction) {
                    // The result is pushed before the host is asked, so that a run suspended by
                    // the answer finds it on the stack when it goes on.
                    if (index == kYieldBuiltinFunction) PushInteger(0);
                    if (!(cs().flags & kRfHostEvents)) break;
                    if (HostEvent(ZSI_EVENT_YIELD, ZSI_YIELD_STATEMENT)) return true;
                    break;
                }
                if (index >= kBuiltinEntries) Invalid(op, at);
                CallBuiltin(index);
                // SendKeys with its wait flag: the host's loop plays the keys meanwhile.
                if (index == kSendKeysBuiltin && (cs().flags & kRfSuspendRequest) &&
                    WaitForSuspendRequest())
                    return true;
                break;
            }
            // Goes on at the saved address with the error number, its line and its text left
            // standing and the handler flag as it is, unlike Resume, which clears them.
            case BC_RESUME_AT:
                cs().ip = cs().resume;
                cs().resume = kNoAddr;
                cs().line = t_.erl;
                [[fallthrough]];
            case BC_HANDLER_ENTRY:
                // Throws away what the interrupted statement had pushed, frames it opened and did
                // not enter included; pending is cleared to match. GOSUB return slots lie at or
                // below floor and stay.
                DropSlotsAbove(t_, cs().floor);
                cs().pending = 0;
                break;
            case BC_ONERROR_OFF: {
                std::int16_t n = i16(o);
                if (n < 0) RaiseRunError(kErrExpressionRange);
                RemoveHandlers(t_, static_cast<std::uint16_t>(n));
                break;
            }
            case BC_ONERROR_GOTO:
            case BC_ONERROR_RESUME_NEXT: {
                std::int16_t n = i16(o);
                std::uint16_t local = u16(o + 2);
                if (n < 0) RaiseRunError(kErrExpressionRange);
                // The handler's entry takes ten bytes of the frame's locals, and the code names
                // the place, so it must fit inside local_size.
                if (local + 10u > cs().local_size) RaiseUntrappable(kErrInternal);
                bool go_to = op == BC_ONERROR_GOTO;
                // For GOTO the address kept is where ip stands now: the four-byte stub right
                // behind this instruction. In the normal flow it is skipped below, so ip must not
                // be moved before this call. RESUME NEXT has no stub and stores kNoAddr.
                AddHandler(t_, static_cast<std::uint16_t>(cs().locals + local),
                           static_cast<std::uint16_t>(n), go_to ? kHandlerGoto : kHandlerResumeNext,
                           go_to ? cs().ip : kNoAddr);
                if (go_to) {
                    if (cs().ip + 4 > code().size() + (cs().ip & kStubSpace))
                        RaiseUntrappable(kErrInternal);
                    cs().ip += 4;  // over the handler stub
                }
                break;
            }
            case BC_RESUME_NEXT: {
                if (!(cs().flags & kRfInHandler) || cs().resume == kNoAddr)
                    RaiseRunError(kErrResumeWithoutError);
                // The resume address is moved on to the next statement first and Resume then goes
                // there; the code is looked up by the resume address, not by ip.
                auto next =
                    NextStatementAddress(CodeSpace(cs(), cs().resume), cs().resume & 0xFFFF);
                if (!next) RaiseUntrappable(kErrInternal);
                cs().resume = (cs().resume & kStubSpace) | static_cast<CodeAddr>(*next);
                Resume();
                break;
            }
            case BC_RESUME:
                Resume();
                break;
            case BC_RESUME_LABEL: {
                if (!(cs().flags & kRfInHandler) || cs().resume == kNoAddr)
                    RaiseRunError(kErrResumeWithoutError);
                // JumpTo is borrowed for its range check: it works on ip, so ip is saved, the
                // checked target becomes the resume address, and ip is put back before Resume.
                CodeAddr saved = cs().ip;
                JumpTo(at + len, i16(o));
                cs().resume = cs().ip;
                cs().ip = saved;
                Resume();
                break;
            }
            case BC_ERROR_TEXT: {
                CheckTop();
                ValueSlot& v = t_.top();
                if (v.type != VtString || v.isIndirect()) RaiseRunError(kErrTypeMismatch);
                ClearErrorText(t_);
                t_.error_text = v.v.str;  // taken over from the slot
                // Lowered without a release: the slot's reference now belongs to error_text, and
                // PopRelease would give up a string still in use.
                cs().top -= kSlotBytes;
                [[fallthrough]];
            }
            case BC_ERROR: {
                // ERROR_TEXT arrives here by falling through with its text just set, which must
                // not be cleared. An error number of 0 or below is refused, and the text goes with
                // it.
                if (op == BC_ERROR) ClearErrorText(t_);
                CheckTop();
                std::int16_t n = ToIntegerSlot(s_, t_.top());
                PopRelease(t_);
                if (n <= 0) {
                    ClearErrorText(t_);
                    RaiseRunError(kErrExpressionRange);
                }
                cs().flags |= kRfStatementText;
                RaiseRunError(static_cast<std::uint16_t>(n));
            }
            case BC_SET_ERR: {
                CheckTop();
                std::int16_t n = ToIntegerSlot(s_, t_.top());
                PopRelease(t_);
                if (n < 0) RaiseRunError(kErrExpressionRange);
                t_.error = static_cast<std::uint16_t>(n);
                ClearErrorText(t_);
                if (n > 0) FormatRunErrorText(t_.error, kUserDefinedErrorText, t_);
                break;
            }
            case BC_ERR:
                PushInteger(static_cast<std::int16_t>(t_.error));
                break;
            case BC_ERL:
                PushInteger(static_cast<std::int16_t>(t_.erl));
                break;
            case BC_ERROR_STR: {
                ValueSlot v = MakeEmptySlot();
                v.setString(t_.error_text ? t_.error_text : s_.strings.Empty());
                // The slot needs a reference of its own: popping it later releases one, and
                // without this that would be the one error_text holds.
                AddRefString(s_, v.v.str);
                Push(t_, v);
                break;
            }
            case BC_ERROR_STR_N: {
                CheckTop();
                std::int16_t n = ToIntegerSlot(s_, t_.top());
                std::string text = RunErrorText(n, t_);
                SetSlotText(s_, t_.top(), text);
                break;
            }
            case BC_STOP:
                cs().statement = cs().ip;
                if ((cs().flags & kRfHostEvents) && HostEvent(ZSI_EVENT_STOP)) return true;
                break;
            case BC_LINE_BP:
            case BC_LINE: {
                cs().line = u16(o);
                cs().statement = cs().ip;
                bool host = cs().flags & kRfHostEvents;
                // One mark sends at most one event, and a breakpoint comes before a single step,
                // which comes before the poll. Line and statement are set earlier, so the host
                // sees the new position when it is asked.
                if (op == BC_LINE_BP && host && BreakpointEnabledAt(s_, cs().module, cs().line)) {
                    if (HostEvent(ZSI_EVENT_BREAKPOINT)) return true;
                } else if (host && (cs().debug_mode & 1)) {
                    if (HostEvent(ZSI_EVENT_STEP)) return true;
                } else if (Poll()) {
                    // A statement whose breakpoint is disabled is polled as any other, or a
                    // loop through it alone could never be stopped.
                    return true;
                }
                break;
            }
            case BC_STMT:
                cs().statement = cs().ip;
                if (Poll()) return true;
                break;
            case BC_EXIT_PROC:
                // EXIT clears the handler flag and so may leave from inside an error handler;
                // running into the end of the procedure there raises kErrNoResume.
                cs().flags &= static_cast<std::uint16_t>(~kRfInHandler);
                [[fallthrough]];
            case BC_END_PROC:
                if (cs().flags & kRfInHandler) RaiseRunError(kErrNoResume);
                // The return is left to the three instructions of the return stub. As separate
                // instructions they let the loop run other code that a release or the dropping of
                // arguments sets up, and then go on with the next of the three.
                cs().ip = kStubSpace | kReturnStub;
                break;
            case BC_RET_RELEASE:
                ReturnRelease(t_);
                break;
            case BC_RET_ARGS:
                ReturnArgs(t_);
                break;
            case BC_RET_FRAME:
                if (ReturnFrame(t_)) return true;
                break;
            case BC_CALL:
                EnterPendingFrame(t_);
                break;
            case BC_CALL_NEW_PRODUCT:
                CallNewProduct(t_);
                break;
            case BC_FRAME:
                OpenCallFrame(t_, u16(o));
                break;
            case BC_FRAME_NEW:
                NewScriptObject(t_, u16(o));
                break;
            case BC_FRAME_NEW_PRODUCT:
                NewHostObjectFrame(t_, u16(o));
                break;
            case BC_FRAME_METHOD:
                OpenMethodFrame(t_, u16(o), false, true);
                break;
            case BC_FRAME_ME_VIRTUAL:
                OpenMethodFrame(t_, u16(o), true, true);
                break;
            case BC_FRAME_ME_STATIC:
                OpenMethodFrame(t_, u16(o), true, false);
                break;
            case BC_POP:
                CheckTop();
                PopRelease(t_);
                break;
            case BC_DUP:
            case BC_OVER: {
                // OVER copies the slot below the top, DUP the top itself. A string in the copy
                // gets its own reference; a reference slot or a fixed-length text is copied as it
                // is.
                std::uint16_t from =
                    op == BC_DUP ? cs().top : static_cast<std::uint16_t>(cs().top - kSlotBytes);
                if (from <= cs().frame) RaiseUntrappable(kErrInternal);
                ValueSlot v = t_.slot(from);
                if (v.type == VtString && !(v.flags & (kSlotIndirect | kSlotFixed)))
                    AddRefString(s_, v.v.str);
                Push(t_, v);
                break;
            }
            case BC_FOR_INIT: {
                if (cs().top < cs().floor + 5 * kSlotBytes) RaiseUntrappable(kErrInternal);
                // From the lowest cell up: the loop variable's reference, the start, the limit,
                // the step, and the control record's reference on the top.
                ValueSlot* cells = &t_.slot(static_cast<std::uint16_t>(cs().top - 4 * kSlotBytes));
                // The loop variable and the control record come as references: a value there
                // would be taken for an address.
                auto* record = static_cast<std::uint8_t*>(cells[4].v.ptr);
                if (!cells[0].isIndirect() || !cells[0].v.ptr || !cells[4].isIndirect() || !record)
                    RaiseUntrappable(kErrInternal);
                const std::int16_t exit = i16(o);
                // The state is keyed by the address of the control record and lives in the thread,
                // while the record holds one byte: 1 while the loop runs, 0 once it has finished.
                // NEXT accepts the loop when both are there. Assigning an empty state clears what
                // an earlier loop at this record left.
                ForLoopState& loop = t_.for_loops[record];
                loop = ForLoopState{};
                bool finished = ForStart(s_, cells, loop) != 0;
                *record = finished ? 0 : 1;
                cs().top -= kSlotBytes;  // the control record's reference
                // The start, limit and step are popped with what they own, which needs the control
                // record's reference off the top first; references own nothing, so the two of them
                // are dropped by moving top.
                for (int i = 0; i < 3; ++i) PopRelease(t_);
                cs().top -= kSlotBytes;  // the loop variable's reference
                if (finished) JumpTo(at + len, exit);
                break;
            }
            case BC_FOR_NEXT: {
                const std::int16_t back = i16(o);
                CheckTop();
                if (!t_.top().isIndirect()) RaiseUntrappable(kErrInternal);
                auto* record = static_cast<std::uint8_t*>(t_.top().v.ptr);
                cs().top -= kSlotBytes;
                // The states never leave the map, so the last one found stays valid for the run.
                if (record && record != for_record_) {
                    auto it = t_.for_loops.find(record);
                    // A record without a state clears the cached pair, so the test below fails.
                    // That is the NEXT whose FOR has not run, for instance after a jump into the
                    // loop; a record byte other than 1 raises the same error for a loop that has
                    // finished.
                    for_record_ = it == t_.for_loops.end() ? nullptr : record;
                    for_state_ = it == t_.for_loops.end() ? nullptr : &it->second;
                }
                if (!record || record != for_record_ || *record != 1)
                    RaiseRunError(kErrForNotInitialized);
                if (for_state_->test(1, s_, *for_state_))
                    *record = 0;
                else
                    JumpTo(at + len, back);
                break;
            }
            case BC_JUMP_FALSE:
            case BC_JUMP_TRUE: {
                CheckTop();
                TruthValue(s_, &t_.top());
                // Whatever TruthValue leaves that is not an INTEGER counts as false: JUMP_FALSE
                // then jumps and JUMP_TRUE goes on.
                bool truth = t_.top().type == VtInteger && t_.top().v.i16 != 0;
                PopRelease(t_);
                if (truth == (op == BC_JUMP_TRUE)) JumpTo(at + len, i16(o));
                break;
            }
            case BC_JUMP:
                JumpTo(at + len, i16(o));
                break;
            case BC_ON_GOTO:
            case BC_ON_GOSUB: {
                CheckTop();
                std::uint8_t c = u8(o);
                std::int32_t n = t_.top().type == VtLong ? t_.top().v.i32 : t_.top().v.i16;
                PopRelease(t_);
                if (n >= 1 && n <= c) {
                    // The table of two-byte offsets follows the count byte at o. For n = 2 the
                    // entry ends at o + 5, its offset is read from o + 3, and the jump counts from
                    // the entry's own end. n = 0, or one above the count but not above 255, takes
                    // no branch and goes on behind the table.
                    std::size_t entry_end = o + 1 + 2 * static_cast<std::size_t>(n);
                    CodeAddr after_table = cs().ip;
                    if (op == BC_ON_GOSUB) {
                        if (cs().top + 2 * kSlotBytes > kValueStackSize)
                            RaiseRunError(kErrStackSpace);
                        ValueSlot r = MakeEmptySlot();
                        r.type = kGosubReturn;
                        r.v.i32 = static_cast<std::int32_t>(after_table);
                        Push(t_, r);
                        cs().floor = cs().top;
                        ++cs().gosub_depth;
                    }
                    JumpTo(entry_end, i16(entry_end - 2));
                } else if (n < 0 || n > 255) {
                    RaiseRunError(kErrExpressionRange);
                }
                break;
            }
            case BC_GOSUB: {
                if (cs().top + 2 * kSlotBytes > kValueStackSize) RaiseRunError(kErrStackSpace);
                ValueSlot r = MakeEmptySlot();
                r.type = kGosubReturn;
                r.v.i32 = static_cast<std::int32_t>(cs().ip);
                // The jump is checked before the push, so a bad target leaves no return slot
                // behind. ip was saved just above, before JumpTo overwrites it.
                JumpTo(at + len, i16(o));
                Push(t_, r);
                // Raising floor to the return slot shields it: an error that clears the
                // statement's leftovers drops down to floor and no further, and the subroutine's
                // operators cannot take their operands from the caller's slots.
                cs().floor = cs().top;
                ++cs().gosub_depth;
                break;
            }
            case BC_RETURN: {
                if (cs().gosub_depth == 0) RaiseRunError(kErrReturnWithoutGosub);
                if (t_.top().type != kGosubReturn) RaiseUntrappable(kErrInternal);
                cs().ip = static_cast<CodeAddr>(t_.top().v.i32);
                cs().top -= kSlotBytes;
                --cs().gosub_depth;
                // floor goes back to where top stood before the GOSUB, which fits because a GOSUB
                // runs as a statement with nothing above floor.
                cs().floor = cs().top;
                break;
            }
            case BC_PRINT:
                Print(u8(o), true);
                break;
            case BC_PRINT_NOLF:
                Print(u8(o), false);
                break;
            case BC_PRINT_TAB:
            case BC_PRINT_SPC: {
                CheckTop();
                std::int16_t n = ToIntegerSlot(s_, t_.top());
                // A number below 0 becomes 0, and the slot's type turns into a mark that Print
                // understands: TAB takes 0 as column 1, SPC as no blanks.
                t_.top().setInteger(n < 0 ? 0 : n);
                t_.top().type = op == BC_PRINT_TAB ? kTabArg : kSpcArg;
                break;
            }
            case BC_PRINT_COMMA: {
                ValueSlot v = MakeEmptySlot();
                v.type = kPrintComma;
                Push(t_, v);
                break;
            }
            case BC_NOP:
                break;
            case BC_PUSH_STR: {
                ValueSlot v = MakeEmptySlot();
                SetSlotText(s_, v, NameText(*cs().module, u16(o)));
                Push(t_, v);
                break;
            }
            case BC_PUSH_CONST: {
                auto syms = SymbolsOf(*cs().module).bytes();
                // The constant is a whole value slot stored in the symbol block two bytes behind
                // the offset given. It is copied out as bytes, since it need not be aligned there,
                // and a string gets a reference for the copy on the stack.
                std::size_t c = u16(o) + 2u;
                if (c + sizeof(ValueSlot) > syms.size()) RaiseUntrappable(kErrInternal);
                ValueSlot v;
                std::memcpy(&v, syms.data() + c, sizeof v);
                if (v.type == VtString) AddRefString(s_, v.v.str);
                Push(t_, v);
                break;
            }
            case BC_LOAD_MODVAR:
            case BC_LOAD_LOCAL:
            case BC_LOAD_MEMBER:
            case BC_REF_MODVAR:
            case BC_REF_LOCAL:
            case BC_REF_MEMBER: {
                const bool load =
                    op == BC_LOAD_MODVAR || op == BC_LOAD_LOCAL || op == BC_LOAD_MEMBER;
                LoadVariable(t_, *cs().module, u16(o), !load);
                break;
            }
            case BC_LOAD_MODVAR_EXT:
            case BC_LOAD_MEMBER_EXT:
                ExternalVariable(t_, u16(o), false);
                break;
            case BC_REF_MODVAR_EXT:
            case BC_REF_MEMBER_EXT:
                ExternalVariable(t_, u16(o), true);
                break;
            case BC_LOAD_PRODUCT_PROP:
                LoadProductProperty(t_, u16(o));
                break;
            case BC_REF_PRODUCT_PROP:
                RefProductProperty(t_, u16(o));
                break;
            case BC_PUSH_ME:
                PushMe(t_);
                break;
            case BC_BIND:
                BindObject(t_, u16(o));
                break;
            case BC_DELETE:
                DeleteObject(t_);
                break;
            case BC_ON_EVENT:
                OnEvent(t_, u16(o), u16(o + 2), false);
                break;
            case BC_OFF_EVENT:
                OnEvent(t_, u16(o), u16(o + 2), true);
                break;
            case BC_LOAD_PARAM:
            case BC_REF_PARAM: {
                SymbolBlock sb = SymbolsOf(*cs().module);
                std::uint16_t number = sb.u16(u16(o) + sym::kStorage);
                if (op == BC_LOAD_PARAM)
                    PushParameter(t_, number);
                else
                    PushParameterRef(t_, number);
                break;
            }
            case BC_LOAD_FIELD:
            case BC_LOAD_FIELD_EXT:
            case BC_LOAD_FIELD_B:
            case BC_LOAD_FIELD_EXT_B:
            case BC_REF_FIELD:
            case BC_REF_FIELD_EXT:
            case BC_REF_FIELD_B:
            case BC_REF_FIELD_EXT_B:
                ObjectField(t_, op, u16(o));
                break;
            case BC_LOAD_ELEM_MODVAR:
            case BC_LOAD_ELEM_MODVAR_EXT:
            case BC_LOAD_ELEM_MEMBER:
            case BC_LOAD_ELEM_MEMBER_EXT:
            case BC_LOAD_ELEM_PARAM:
            case BC_LOAD_ELEM_LOCAL:
            case BC_LOAD_ELEM_FIELD:
            case BC_LOAD_ELEM_FIELD_EXT:
            case BC_REF_ELEM_MODVAR:
            case BC_REF_ELEM_MODVAR_EXT:
            case BC_REF_ELEM_MEMBER:
            case BC_REF_ELEM_MEMBER_EXT:
            case BC_REF_ELEM_PARAM:
            case BC_REF_ELEM_LOCAL:
            case BC_REF_ELEM_FIELD:
            case BC_REF_ELEM_FIELD_EXT:
                ElementInstruction(t_, op, u16(o));
                break;
            case BC_REDIM:
            case BC_REDIM_PRESERVE:
                RedimInstruction(t_, u16(o), op == BC_REDIM_PRESERVE);
                break;
            case BC_ERASE:
                EraseInstruction(t_);
                break;
            case BC_ISELEMENT:
                break;  // consumed by a LIST element access before it
            case BC_FORALL_INIT:
            case BC_FORALL_NEXT: {
                // The target is read first, as the two calls may run other code. For INIT and NEXT
                // alike an answer of true takes the jump.
                const std::int16_t to = i16(o + 2);
                if (op == BC_FORALL_INIT ? ForAllInit(t_, u16(o)) : ForAllNext(t_, u16(o)))
                    JumpTo(at + len, to);
                break;
            }
            case BC_LOAD_ALIAS:
            case BC_REF_ALIAS:
                AliasInstruction(t_, u16(o), op == BC_REF_ALIAS);
                break;
            case BC_LISTTAG:
                ListTagInstruction(t_, u16(o));
                break;
            case BC_MARK_BYVAL:
                CheckTop();
                t_.top().flags |= kSlotByValue;
                break;
            case BC_PUSH_NULL:
            case BC_PUSH_NULL_B: {
                ValueSlot v = MakeEmptySlot();
                v.setNull();
                Push(t_, v);
                break;
            }
            case BC_PUSH_EMPTY:
                Push(t_, MakeEmptySlot());
                break;
            case BC_PUSH_TRUE:
                PushInteger(-1);
                break;
            case BC_PUSH_FALSE:
                PushInteger(0);
                break;
            case BC_PUSH_ONE:
                PushInteger(1);
                break;
            case BC_PUSH_LONG_M1:
                PushLong(-1);
                break;
            case BC_PUSH_LONG_0:
                PushLong(0);
                break;
            case BC_PUSH_LONG_1:
                PushLong(1);
                break;
            case BC_PUSH_EMPTY_STR: {
                ValueSlot v = MakeEmptySlot();
                v.setString(s_.strings.Empty());
                Push(t_, v);
                break;
            }
            case BC_PUSH_INT8:
                PushInteger(static_cast<std::int8_t>(u8(o)));
                break;
            case BC_PUSH_INT16:
                PushInteger(i16(o));
                break;
            case BC_MARK_VARIANT:
                CheckTop();
                if (t_.top().type > 15) RaiseRunError(kErrTypeMismatch);
                t_.top().flags |= kSlotVariant;
                break;
            case BC_PUSH_M1_CVT:
            case BC_PUSH_0_CVT:
            case BC_PUSH_1_CVT:
                PushInteger(static_cast<std::int16_t>(op - BC_PUSH_0_CVT));
                Convert(u8(o));
                break;
            case BC_PUSH_INT8_CVT:
                PushInteger(static_cast<std::int8_t>(u8(o)));
                Convert(u8(o + 1));
                break;
            case BC_PUSH_INT16_CVT:
                PushInteger(i16(o));
                Convert(u8(o + 2));
                break;
            case BC_CVT_NULL:
            case BC_CVT_INTEGER:
            case BC_CVT_INTEGER + 1:
            case BC_CVT_INTEGER + 2:
            case BC_CVT_INTEGER + 3:
            case BC_CVT_INTEGER + 4:
            case BC_CVT_INTEGER + 5:
            case BC_CVT_STRING:
                // Operand is called for its checks alone; Convert works on the top slot itself.
                // The conversion opcodes are laid out so that subtracting 120 gives the target
                // type's number.
                Operand();
                Convert(static_cast<std::uint8_t>(op - 120));
                break;
            case BC_NEG:
                Negate(s_, &Operand());
                break;
            case BC_NOT:
                NotValue(s_, &Operand());
                break;
            case BC_CONCAT:
                Binary(ConcatenateValues);
                break;
            case BC_ADD_T:
            case BC_ADD_T + 1:
            case BC_ADD_T + 2:
            case BC_DIV_T: {
                ValueSlot* pair = Operands();
                std::uint8_t type = pair[0].type;
                if (type > VtString) RaiseRunError(kErrTypeMismatch);
                // The table has nine entries per operator, by type number, and the left operand's
                // type picks the routine: the second operator (subtraction) on type number 3 uses
                // entry 9 * 1 + 3 = 12. The right operand's type is not looked at here.
                Binary(OperatorTable[9 * (op - BC_ADD_T) + type]);
                break;
            }
            case BC_ADD:
                Binary(VariantAdd);
                break;
            case BC_ADD + 1:
                Binary(VariantSubtract);
                break;
            case BC_ADD + 2:
                Binary(VariantMultiply);
                break;
            case BC_DIV:
                Binary(VariantDivide);
                break;
            case BC_IDIV:
            case BC_MOD:
            case BC_POW:
                Binary(OperatorTable[51 + (op - BC_IDIV)]);
                break;
            case BC_LT_T:
            case BC_LT_T + 1:
            case BC_LT_T + 2:
            case BC_LT_T + 3:
            case BC_LT_T + 4:
            case BC_NE_T:
                // The comparison opcodes must stay in the order of the table's entries, because
                // their distance from the first is the index. The typed form compares the operands
                // as they stand; the other form below has UnifyForCompare prepare them first and
                // marks the result as a Variant.
                Binary(OperatorTable[kCompareEntry + (op - BC_LT_T)]);
                break;
            case BC_LT:
            case BC_LT + 1:
            case BC_LT + 2:
            case BC_LT + 3:
            case BC_LT + 4:
            case BC_NE:
                UnifyForCompare(s_, Operands());
                Binary(OperatorTable[kCompareEntry + (op - BC_LT)]);
                t_.top().flags |= kSlotVariant;
                break;
            case BC_IMP:
            case BC_IMP + 1:
            case BC_IMP + 2:
            case BC_IMP + 3:
            case BC_AND: {
                ValueSlot* pair = Operands();
                LogicalOperand(s_, &pair[0]);
                LogicalOperand(s_, &pair[1]);
                Binary(OperatorTable[54 + (op - BC_IMP)]);
                t_.top().flags |= kSlotVariant;
                break;
            }
            case BC_LIKE:
                Binary(LikeValues);
                break;
            case BC_ABS: {
                ValueSlot& v = Operand();
                if (v.type == VtString) OperatorTable[kConvertEntry + VtDouble](s_, &v);
                ValueSlot zero = MakeEmptySlot();
                zero.setInteger(0);
                // The comparison runs on copies, so the value itself is untouched until it is
                // known to be negative. If the answer is not an INTEGER the value stays as it is.
                ValueSlot pair[2] = {v, zero};
                CompareLess(s_, pair);
                if (pair[0].type == VtInteger && pair[0].v.i16) Negate(s_, &v);
                break;
            }
            case BC_INT:
            case BC_FIX:
            case BC_FRACTION:
                WholePart(s_, &Operand(), op - BC_INT);
                break;
            case BC_ASSIGN: {
                // The lower slot is the target's reference, the upper one the value. The value's
                // slot is still on the stack after the store, so what it owns is released by
                // PopRelease.
                ValueSlot* pair = Pair();
                if (!pair[0].isIndirect() || !pair[0].v.ptr) RaiseRunError(kErrTypeMismatch);
                StoreValue(s_, pair);
                PopRelease(t_);
                cs().top -= kSlotBytes;  // the reference owns nothing
                break;
            }
            case BC_INVALID_177:
            case BC_INVALID_178:
            case BC_INVALID_1:
            case BC_INVALID_5:
            case BC_INVALID_14:
                Invalid(op, at);
            case BC_INFO:
                Info();
                break;
            case BC_EXECUTE:
                ExecuteText(t_);
                break;
            case BC_USE: {
                ScriptModule& m = *cs().module;
                if (std::uint16_t error = LoadUsedModule(s_, m, NameText(m, u16(o))))
                    RaiseRunError(error);
                break;
            }
            default:
                if (op >= kOpcodeCount) Invalid(op, at);
                NotImplemented(op);
        }
    }
    return false;
}

// The decoded form runs with the instruction pointer and the stack top in locals; they are
// written back before an instruction goes through Step and wherever a handler may raise. The
// handlers here never call out of the loop, so the module and its decoded code stay as they
// were when the loop took them; the frame's registers too, but for a call or a return within
// the module, which takes them anew in place.
bool Loop::RunDecoded() {
    // A record's handler number is the index into this table, so the labels must stand in the
    // order of the handler numbers. The assertion below checks their count alone: two labels
    // swapped would still build and run the wrong code. The same goes for kFused.
    static const void* const kHandlers[] = {
        &&decode,    &&step,         &&line,       &&statement,      &&load_local,    &&load_module,
        &&ref_local, &&ref_module,   &&load_param, &&ref_param,      &&push_value,    &&convert,
        &&add,       &&subtract,     &&multiply,   &&integer_divide, &&modulus,       &&compare,
        &&jump,      &&jump_false,   &&jump_true,  &&assign,         &&for_next,      &&pop,
        &&nop,       &&element,      &&frame,      &&call,           &&end_procedure, &&divide,
        &&concat,    &&text_convert, &&fused,
    };
    static_assert(std::size(kHandlers) == kDecodedHandlers, "one label per decoded handler");
    // The operations of fused statements, in FusedCode order (a row per type-indexed one).
    // clang-format off
    static const void* const kFused[] = {
        &&f_end,          &&f_move2,        &&f_move4,        &&f_move8,
        &&f_add_i,        &&f_add_l,        &&f_add_s,        &&f_add_d,        &&f_add_c,
        &&f_sub_i,        &&f_sub_l,        &&f_sub_s,        &&f_sub_d,        &&f_sub_c,
        &&f_mul_i,        &&f_mul_l,        &&f_mul_s,        &&f_mul_d,        &&f_mul_c,
        &&f_cmp_i,        &&f_cmp_l,        &&f_cmp_s,        &&f_cmp_d,        &&f_cmp_c,
        &&f_branch_cmp_i, &&f_branch_cmp_l, &&f_branch_cmp_s, &&f_branch_cmp_d, &&f_branch_cmp_c,
        &&f_divide,       &&f_idiv_i,       &&f_idiv_l,       &&f_mod_i,        &&f_mod_l,
        &&f_i_to_l,       &&f_i_to_s,       &&f_i_to_d,       &&f_l_to_i,       &&f_l_to_s,
        &&f_l_to_d,       &&f_s_to_d,
        &&f_load_element2, &&f_load_element4, &&f_load_element8,
        &&f_store_element2, &&f_store_element4, &&f_store_element8,
        &&f_branch,
        &&f_jump,         &&f_for_next,     &&f_line_start,   &&f_statement_start,
        &&f_argument,     &&f_push,
        &&f_add_li,       &&f_add_il,       &&f_sub_li,       &&f_sub_il,       &&f_mul_li,
        &&f_mul_il,       &&f_add_di,       &&f_add_id,       &&f_sub_di,       &&f_sub_id,
        &&f_mul_di,       &&f_mul_id,       &&f_add_dl,       &&f_add_ld,       &&f_sub_dl,
        &&f_sub_ld,       &&f_mul_dl,       &&f_mul_ld,
        &&f_mul_add_dd,   &&f_mul_add_di,   &&f_mul_add_id,   &&f_mul_add_dl,   &&f_mul_add_ld,
    };
    // clang-format on
    static_assert(std::size(kFused) == kFusedCodes, "one label per fused operation");
    ValueSlot* const stack = t_.stack.get();
    // Intermediate results of fused statements go here instead of onto the value stack, eight
    // bytes each, so such a statement moves top only when it pushes.
    alignas(8) std::uint8_t temporaries[kFusedDepth * 8];
    CallState* const call = &cs();
    // Set with a fused record's `areas` below: the published tick from which a line start
    // asks LineStops whether it stops: the next poll's; one already reached while the debug
    // mode steps or the ticks are read directly (so that every line start asks); one that is
    // not reached while host events are off.
    std::uint32_t poll_at = 0;
    // Each round takes the module, its decoded code and the frame's registers anew from the call
    // state. A continue is therefore the way out for anything that may have changed one of them,
    // such as a step, which can call, return or jump.
    for (;;) {
        ScriptModule* const m = cs().module;
        if (m && cs().ip == (kStubSpace | kReturnStub)) {
            // The return stub's three instructions, each as Step runs it.
            static_assert(kCodeStubs[kReturnStub] == BC_RET_RELEASE &&
                          kCodeStubs[kReturnStub + 1] == BC_RET_ARGS &&
                          kCodeStubs[kReturnStub + 2] == BC_RET_FRAME);
            const CodeAddr stub = kStubSpace | kReturnStub;
            // ReturnPlainFrame does the three at once where it can; otherwise they run here one by
            // one. After each of the first two, ip is compared: if the instruction sent the run
            // elsewhere, the loop starts over and the rest of the stub runs later through Step.
            if (ReturnPlainFrame(t_)) continue;
            s_.textCompareMode = m->text_compare_mode;
            cs().ip = stub + 1;
            ReturnRelease(t_);
            if (cs().ip != stub + 1 || !cs().module) continue;
            s_.textCompareMode = cs().module->text_compare_mode;
            cs().ip = stub + 2;
            ReturnArgs(t_);
            if (cs().ip != stub + 2 || !cs().module) continue;
            s_.textCompareMode = cs().module->text_compare_mode;
            cs().ip = stub + 3;
            if (ReturnFrame(t_)) return true;
            continue;
        }
        if (!m || (cs().ip & kStubSpace)) {
            if (Step()) return true;
            continue;
        }
        DecodedCode* dc;
        try {
            dc = &DecodedCodeOf(*m);
        } catch (const std::bad_alloc&) {
            if (Step()) return true;  // no room for the decoded form: the code itself runs
            continue;
        }
        s_.textCompareMode = m->text_compare_mode;
        // These pointers stay good while nothing resizes the module's decoded code or data.
        // Decoding one instruction fills its record in place, so ops is kept, while the fused
        // operations and constants are fetched again.
        DecodedOp* const ops = dc->ops.data();
        const std::size_t count = dc->ops.size();
        std::uint8_t* const data = DataOf(*m).data();
        const std::uint16_t data_used = m->data.used;
        // The frame's registers, taken anew in place by a call or a return within the module.
        std::uint8_t* locals = StackBytes(t_) + cs().locals;
        std::uint16_t local_size = cs().local_size;
        std::uint16_t floor = cs().floor;
        std::uint16_t frame = cs().frame;
        std::uint32_t ip = cs().ip;
        if (ip >= count) {
            if (Step()) return true;
            continue;
        }
        std::uint16_t top = cs().top;
        const DecodedOp* e = nullptr;
        ValueSlot* pair = nullptr;
        const FusedOp* f = nullptr;
        std::uint32_t fused_start = 0;   // the first instruction of the statement in progress
        std::uint32_t array_handle = 0;  // the dynamic array a fused record found last
        ArrayBlock* array_block = nullptr;
        // The base of each FusedArea and the fused operations, set when a fused record starts
        // after the registers above were taken or something was decoded (which may move the
        // operations and constants): a handler that takes new registers in place must clear
        // `areas`.
        std::uint8_t* area[5];
        const FusedOp* fused_ops = nullptr;
        bool areas = false;
        // The layout of the procedure whose frame the frame handler opened last in place; only
        // the frame routines, run outside these handlers, write the kept layouts.
        const ProcedureLayout* opened = nullptr;

// Every instruction ends inside the code and every decoded jump lands inside it, so the
// pointer stays within the records (the one after the code's end is a step).
#define MEROK_NEXT()                 \
    do {                             \
        e = &ops[ip];                \
        goto* kHandlers[e->handler]; \
    } while (0)
// Records are indexed by code offset, so going on means adding the instruction's length: a
// three-byte instruction at 10 is followed by the record at 13.
#define MEROK_ADVANCE()  \
    do {                 \
        ip += e->length; \
        MEROK_NEXT();    \
    } while (0)
// The registers of the frame a call or a return of the running module went to; its
// instruction pointer lies inside the code (a return to the stubs does not come here).
#define MEROK_TAKE_REGISTERS()                                                       \
    do {                                                                             \
        ip = cs().ip;                                                                \
        top = cs().top;                                                              \
        locals = StackBytes(t_) + cs().locals;                                       \
        local_size = cs().local_size;                                                \
        floor = cs().floor;                                                          \
        frame = cs().frame;                                                          \
        area[kAreaLocal] = locals;                                                   \
        area[kAreaArgument] = reinterpret_cast<std::uint8_t*>(stack) + cs().args;    \
    } while (0)
// Room for one more slot, as Push checks it; the step raises the error.
#define MEROK_ROOM() \
    if (top + 2 * kSlotBytes > kValueStackSize) goto step
// The two top slots as operator operands (values, never references).
#define MEROK_PAIR()                             \
    if (top < floor + 2 * kSlotBytes) goto step; \
    pair = &stack[top / kSlotBytes - 1];         \
    if (pair[0].isIndirect() || pair[1].isIndirect()) goto step

// Whether a line start may have to stop (a single step, or a poll due): one compare of the
// tick, true whenever LineStops may be.
#define MEROK_LINE_MAY_STOP()                                                                \
    __builtin_expect(static_cast<std::int32_t>(                                              \
                         g_published_tick.load(std::memory_order_relaxed) - poll_at) >= 0,   \
                     0)

        MEROK_NEXT();

    decode:
        // A record is filled in when the run first reaches it and then dispatched again at the
        // same ip, now by its real handler.
        DecodeInstruction(*dc, *m, s_, ip);
        areas = false;  // the fused operations and constants may have moved
        MEROK_NEXT();

    step:
        // Hands the current instruction to Step from its beginning. ip is still the instruction's
        // own offset, so a handler that jumps here must not have changed the stack or a variable
        // yet, or that change would be made twice. Step may have called or returned, so the
        // registers are taken anew afterwards.
        cs().ip = ip;
        cs().top = top;
        if (Step()) return true;
        continue;

    line:
        cs().line = e->line;
        cs().statement = ip + e->length;
        if ((cs().flags & kRfHostEvents) && ((cs().debug_mode & 1) || PollDue())) goto step;
        MEROK_ADVANCE();

    statement:
        cs().statement = ip + e->length;
        if ((cs().flags & kRfHostEvents) && PollDue()) goto step;
        MEROK_ADVANCE();

// A plain numeric variable of an area (its base and its bytes in use): its value, or a
// reference to it.
#define MEROK_VARIABLE(base, bound, reference)                                \
    if (e->a + e->size > (bound)) goto step;                                  \
    {                                                                         \
        MEROK_ROOM();                                                         \
        ValueSlot& v = stack[(top += kSlotBytes) / kSlotBytes];               \
        v = MakeEmptySlot();                                                  \
        if (reference) {                                                      \
            v.v.ptr = (base) + e->a;                                          \
            v.setTypeWord(static_cast<std::uint16_t>(kTwIndirect | e->type)); \
        } else {                                                              \
            CopyNumber(&v.v, (base) + e->a, e->size);                         \
            v.type = e->type;                                                 \
            if (v.type == VtString) AddRefString(s_, v.v.str);                \
        }                                                                     \
    }                                                                         \
    MEROK_ADVANCE()

    load_local:
        // Loading a string adds a reference for the stack's copy. A variable that does not lie
        // wholly inside the locals in use goes to the step.
        MEROK_VARIABLE(locals, local_size, false);
    load_module:
        MEROK_VARIABLE(data, data_used, false);
    ref_local:
        MEROK_VARIABLE(locals, local_size, true);
    ref_module:
        MEROK_VARIABLE(data, data_used, true);
#undef MEROK_VARIABLE

    load_param:
        if (e->a >= cs().arg_slots) goto step;
        {
            const ValueSlot& a =
                stack[static_cast<std::uint16_t>(cs().args + e->a * kSlotBytes) / kSlotBytes];
            if (a.isIndirect() || a.type == VtString) goto step;
            MEROK_ROOM();
            top += kSlotBytes;
            stack[top / kSlotBytes] = a;
        }
        MEROK_ADVANCE();

    ref_param:
        if (e->a >= cs().arg_slots) goto step;
        {
            ValueSlot& a =
                stack[static_cast<std::uint16_t>(cs().args + e->a * kSlotBytes) / kSlotBytes];
            MEROK_ROOM();
            ValueSlot v = a;
            // An argument that is itself a reference, an array, a LIST or a host property is
            // passed on as it is. For a plain one a reference to its slot is made; a Variant's
            // carries no type, as its type can change, while another's carries the argument's own
            // type word.
            if (!(a.isIndirect() || (a.flags & (kSlotArray | kSlotList)) ||
                  a.type == VtHostProperty)) {
                v.v.ptr = &a;
                v.setTypeWord(a.isVariant()
                                  ? kTwIndirect
                                  : static_cast<std::uint16_t>(a.typeWord() | kTwIndirect));
            }
            top += kSlotBytes;
            stack[top / kSlotBytes] = v;
        }
        MEROK_ADVANCE();

    push_value : {
        MEROK_ROOM();
        ValueSlot& v = stack[(top += kSlotBytes) / kSlotBytes];
        v = MakeEmptySlot();
        v.v.bits = e->bits;
        v.type = e->type;
    }
        MEROK_ADVANCE();

    convert:
        if (top <= frame) goto step;
        {
            ValueSlot& v = stack[top / kSlotBytes];
            if (v.isIndirect()) goto step;
            const std::uint8_t from = v.type;
            if (from == e->type) {
                v.setTypeWord(from);  // a value of its own type loses its flags only
            } else if (from == VtInteger || from == VtLong) {
                const std::int32_t n = from == VtInteger ? v.v.i16 : v.v.i32;
                // Whole numbers reach four targets here, and the default stands for DOUBLE, so
                // this handler must be given no other target for them. A LONG of 40000 does not
                // fit an INTEGER and goes to the step unchanged.
                switch (e->type) {
                    case VtInteger:
                        if (n < -32768 || n > 32767) goto step;
                        v.setInteger(static_cast<std::int16_t>(n));
                        break;
                    case VtLong:
                        v.setLong(n);
                        break;
                    case VtSingle:
                        v.setSingle(static_cast<float>(n));
                        break;
                    default:
                        v.setDouble(n);
                        break;
                }
            } else if (from == VtSingle && e->type == VtDouble) {
                v.setDouble(v.v.f32);
            } else {
                goto step;
            }
        }
        MEROK_ADVANCE();

// Both operands must have the same type, INTEGER, LONG or DOUBLE. The result is built aside in
// out: if TryArith refuses, the operands are intact and the step does the operation over.
#define MEROK_ARITH(op)                                                                        \
    MEROK_PAIR();                                                                              \
    {                                                                                          \
        const std::uint8_t type = pair[0].type;                                                \
        if (type != pair[1].type || (type != VtInteger && type != VtLong && type != VtDouble)) \
            goto step;                                                                         \
        ValueSlot out = MakeEmptySlot();                                                       \
        if (!TryArith(op, type, pair[0], pair[1], out)) goto step;                             \
        pair[0] = out;                                                                         \
        pair[1].setEmpty();                                                                    \
        top -= kSlotBytes;                                                                     \
    }                                                                                          \
    MEROK_ADVANCE()

    add:
        MEROK_ARITH(OpAdd);
    subtract:
        MEROK_ARITH(OpSubtract);
    multiply:
        MEROK_ARITH(OpMultiply);
#undef MEROK_ARITH

    divide:
        // Typed division of numbers: both read as DOUBLE, the quotient a DOUBLE.
        MEROK_PAIR();
        {
            // The operands may differ in type: INTEGER 7 by LONG 2 becomes 7.0 / 2.0 = 3.5. A
            // divisor of 0, or a quotient that is infinite or no number, is left to the step with
            // both slots unchanged.
            double operand[2];
            for (int i = 0; i < 2; ++i) {
                const ValueSlot& v = pair[i];
                switch (v.type) {
                    case VtInteger:
                        operand[i] = v.v.i16;
                        break;
                    case VtLong:
                        operand[i] = v.v.i32;
                        break;
                    case VtSingle:
                        operand[i] = v.v.f32;
                        break;
                    case VtDouble:
                        operand[i] = v.v.f64;
                        break;
                    default:
                        goto step;
                }
            }
            if (operand[1] == 0.0) goto step;
            const double q = operand[0] / operand[1];
            if (!std::isfinite(q)) goto step;
            pair[0].setDouble(q);
            pair[1].setEmpty();
            top -= kSlotBytes;
        }
        MEROK_ADVANCE();

    integer_divide:
    modulus:
        MEROK_PAIR();
        {
            const bool mod = e->handler == kDecodedModulus;
            ValueSlot& l = pair[0];
            const ValueSlot& r = pair[1];
            // Whole type words are compared, so a value flagged as a Variant goes to the step.
            if (l.typeWord() == VtInteger && r.typeWord() == VtInteger) {
                const std::int32_t a = l.v.i16, b = r.v.i16;
                if (b == 0) goto step;
                // The division is done in a wider type and cuts towards zero: -7 by 2 gives -3
                // with a remainder of -1. Only -32768 by -1 leaves the range, with 32768, so the
                // upper bound is the one to test; the LONG case below has its like in -2147483648
                // by -1.
                const std::int32_t q = mod ? a % b : a / b;
                if (q > 32767) goto step;
                l.setInteger(static_cast<std::int16_t>(q));
            } else if ((l.typeWord() == VtInteger || l.typeWord() == VtLong) &&
                       (r.typeWord() == VtInteger || r.typeWord() == VtLong)) {
                const std::int64_t a = l.type == VtInteger ? l.v.i16 : l.v.i32;
                const std::int64_t b = r.type == VtInteger ? r.v.i16 : r.v.i32;
                if (b == 0) goto step;
                const std::int64_t q = mod ? a % b : a / b;
                if (q > 2147483647LL) goto step;
                l.setLong(static_cast<std::int32_t>(q));
            } else {
                goto step;
            }
            pair[1].setEmpty();
            top -= kSlotBytes;
        }
        MEROK_ADVANCE();

    compare:
        MEROK_PAIR();
        {
            ValueSlot& l = pair[0];
            const ValueSlot& r = pair[1];
            if (l.type != r.type) goto step;
            int order;
            switch (l.type) {
                case VtInteger:
                    order = l.v.i16 < r.v.i16 ? -1 : l.v.i16 > r.v.i16 ? 1 : 0;
                    break;
                case VtLong:
                    order = l.v.i32 < r.v.i32 ? -1 : l.v.i32 > r.v.i32 ? 1 : 0;
                    break;
                case VtDouble:
                    order = l.v.f64 < r.v.f64 ? -1 : l.v.f64 > r.v.f64 ? 1 : 0;
                    break;
                default:
                    goto step;
            }
            // The outcome becomes a set of bits and e->size holds those the operator accepts. For
            // 3 <= 5 the outcome is less and unequal, the operator accepts less and equal, one bit
            // is shared, and the result is -1, the script's True. For 5 <= 3 nothing is shared and
            // it is 0.
            const int mask = order < 0   ? kCmpLess | kCmpUnequal
                             : order > 0 ? kCmpGreater | kCmpUnequal
                                         : kCmpEqual;
            l.setInteger((mask & e->size) ? -1 : 0);
            pair[1].setEmpty();
            top -= kSlotBytes;
        }
        MEROK_ADVANCE();

    text_convert:
        // A text stays as it is, flags and all; anything else converts in the step.
        if (top <= frame) goto step;
        {
            const ValueSlot& v = stack[top / kSlotBytes];
            if (v.isIndirect() || v.type != VtString || (v.flags & kSlotHostText)) goto step;
        }
        MEROK_ADVANCE();

    concat:
        // `s = s & t` where the variable holds the only other reference to its text: the
        // text grows in place and the assignment stores the same string back. Every other
        // concatenation makes a new string in the step.
        MEROK_PAIR();
        // A nonzero e->a marks a concatenation that may have this form. The third slot is asked
        // for because AppendInPlace looks at the target reference below the pair.
        if (e->a && top >= floor + 3 * kSlotBytes) {
            // No memory raises 14 before anything changed.
            cs().ip = ip;
            cs().top = top;
            if (AppendInPlace(pair)) {
                top -= kSlotBytes;
                MEROK_ADVANCE();
            }
        }
        goto step;

    jump:
        ip = e->a;
        MEROK_NEXT();

    jump_false:
    jump_true:
        if (top <= frame) goto step;
        {
            ValueSlot& v = stack[top / kSlotBytes];
            if (v.type != VtInteger) goto step;
            const bool truth = v.v.i16 != 0;
            v.setEmpty();
            top -= kSlotBytes;
            if (truth == (e->handler == kDecodedJumpTrue)) {
                ip = e->a;
                MEROK_NEXT();
            }
        }
        MEROK_ADVANCE();

    assign:
        if (top < floor + 2 * kSlotBytes) goto step;
        {
            ValueSlot* p = &stack[top / kSlotBytes - 1];
            ValueSlot& target = p[0];
            ValueSlot& src = p[1];
            if (!target.isIndirect() || !target.v.ptr || src.isIndirect() ||
                src.type != target.type)
                goto step;
            switch (target.type) {
                case VtInteger:
                    std::memcpy(target.v.ptr, &src.v.i16, 2);
                    break;
                case VtLong:
                case VtSingle:
                    std::memcpy(target.v.ptr, &src.v.i32, 4);
                    break;
                case VtDouble:
                case VtCurrency:
                    std::memcpy(target.v.ptr, &src.v.f64, 8);
                    break;
                case VtString: {
                    if ((target.flags | src.flags) & kSlotFixed) goto step;
                    // The old text's release may raise (no memory): the registers are the
                    // step's at that point.
                    cs().ip = ip + e->length;
                    cs().top = top;
                    const StringHandle old = LoadU32(target.v.ptr);
                    // The new handle is stored before the old text is released, so the variable at
                    // no time names a released string. No reference is added: the one the stack
                    // slot held passes to the variable, and setEmpty below makes the slot forget
                    // it. After an append in place old and new are the same handle, and the
                    // release just takes back the variable's former reference.
                    StoreU32(target.v.ptr, src.v.str);
                    ReleaseString(s_, old);
                    break;
                }
                default:
                    goto step;
            }
            src.setEmpty();
            top -= 2 * kSlotBytes;
        }
        MEROK_ADVANCE();

    for_next:
        if (top <= frame) goto step;
        {
            const ValueSlot& r = stack[top / kSlotBytes];
            if (!r.isIndirect()) goto step;
            auto* record = static_cast<std::uint8_t*>(r.v.ptr);
            if (!record) goto step;
            if (!FindForState(record) || *record != 1) goto step;
            top -= kSlotBytes;
            // The test may raise (an overflow of the loop variable): the registers are the
            // step's at that point.
            cs().ip = ip + e->length;
            cs().top = top;
            if (NextTest()) {
                *record = 0;
                MEROK_ADVANCE();
            }
            ip = e->a;
        }
        MEROK_NEXT();

    pop:
        if (top <= frame) goto step;
        {
            ValueSlot& v = stack[top / kSlotBytes];
            if (v.type == VtString || v.type == kCallFrameMark) goto step;
            v.setEmpty();
            top -= kSlotBytes;
        }
        MEROK_ADVANCE();

    nop:
        MEROK_ADVANCE();

    // Calls and returns run the frame steps with the registers written back. A call of a plain
    // procedure of this module and a plain return into this module's code take the new
    // frame's registers in place and go on; every other call and return goes through the
    // frame routines and the loop takes the registers anew.
    frame:
        // Opening a frame pushes its record and changes no register but the top.
        cs().ip = ip + e->length;
        cs().top = top;
        // OpenPlainFrame answers null for a procedure it does not take, so opened is set for the
        // frames it opened and empty for the others. The top alone is read back, as the new frame
        // becomes current at the call and not here.
        if (!(opened = OpenPlainFrame(t_, *m, e->a))) OpenCallFrame(t_, e->a);
        top = cs().top;
        MEROK_ADVANCE();

    call:
        cs().ip = ip + e->length;
        cs().top = top;
        // The frame opened last takes the layout its opening found; any other the lookup.
        if (!(opened && EnterOpenedFrame(t_, *m, opened)) && !EnterPlainFrame(t_)) {
            EnterPendingFrame(t_);
            continue;
        }
        // A plain entry that stayed in this module, at an offset that has a record, goes on in
        // place; that spares the new round that a step costs.
        if (cs().module != m || cs().ip >= count) continue;
        MEROK_TAKE_REGISTERS();
        MEROK_NEXT();

    end_procedure:
        if (cs().flags & kRfInHandler) goto step;
        // ip is pointed at the return stub before the short way is tried: if ReturnPlainFrame
        // declines, the loop's next round finds the stub and runs its three instructions.
        cs().ip = kStubSpace | kReturnStub;
        cs().top = top;
        // The return stub's steps at once when the frame holds nothing to release.
        if (!ReturnPlainFrame(t_) || cs().module != m || cs().ip >= count) continue;
        MEROK_TAKE_REGISTERS();
        // The return may carry single steps into the caller: the next fused record takes the
        // debug mode anew.
        areas &= !call->debug_mode;
        MEROK_NEXT();

    // A fused statement: its line or statement mark as those records run it, then its
    // operations; anything outside the common case runs the statement's instructions from its
    // first one through their own records.
    fused:
        // poll_at is set so that one signed comparison covers three cases. With host events off it
        // lies 0x40000000 ticks past the next poll, so the difference stays negative. While
        // single-stepping, or when the ticks are read directly, it lies one tick behind the
        // published one, so the difference is at least 1 and LineStops is asked. Otherwise it is
        // the next poll itself.
        if (!areas) {
            area[kAreaLocal] = locals;
            area[kAreaModule] = data;
            area[kAreaConstant] = reinterpret_cast<std::uint8_t*>(dc->constants.data());
            area[kAreaTemporary] = temporaries;
            area[kAreaArgument] = reinterpret_cast<std::uint8_t*>(stack) + call->args;
            fused_ops = dc->fused.data();
            // Nothing the decoded handlers do between two steps changes the frame's host
            // events, the debug mode or the next poll's tick.
            if (!(call->flags & kRfHostEvents))
                poll_at = next_poll_ + 0x40000000u;
            else if ((call->debug_mode & 1) || g_tick_direct.load(std::memory_order_relaxed))
                poll_at = g_published_tick.load(std::memory_order_relaxed) - 1;
            else
                poll_at = next_poll_;
            areas = true;
        }
        // size holds the mark's kind bits and is 0 for a record that starts without a mark. The
        // step, when taken, runs the mark's own instruction at ip and sends the event.
        if (e->size) {
            if (MEROK_LINE_MAY_STOP() && LineStops(e->size))
                goto step;
            if (e->size & kFusedLine) call->line = e->line;
            call->statement = ip + e->length;
        }
        // One test for the whole record: a is how far into the locals it reaches, the middle bits
        // how far into the module's data, type how many slots it pushes. The operations below rely
        // on it and do not check again.
        if (e->a > local_size || static_cast<std::uint16_t>(e->bits >> 32) > data_used ||
            top + e->type * kSlotBytes > kValueStackSize)
            goto fused_fallback;
        f = fused_ops + static_cast<std::uint32_t>(e->bits);
        // The mark has been run, so a statement that falls back starts behind it and is not polled
        // or traced twice. array_handle is cleared since code that ran before this record may have
        // changed an array.
        fused_start = ip + e->length;
        array_handle = 0;
        goto* kFused[f->code];

    fused_repeat:
        // A FOR loop's NEXT going round to the start of its own record: the registers, the
        // areas and the record's room checks are as they were at its start.
        if (e->size) {
            // The NEXT came straight here, so this is where a loop of a single record still meets
            // its polls and single steps. Without the check the host could not stop an endless
            // loop of this kind, such as one with a step of 0.
            if (MEROK_LINE_MAY_STOP() && LineStops(e->size))
                goto step;
            if (e->size & kFusedLine) call->line = e->line;
            call->statement = ip + e->length;
        }
        f = fused_ops + static_cast<std::uint32_t>(e->bits);
        fused_start = ip + e->length;
        goto* kFused[f->code];

    fused_fallback:
        // The statement in progress runs through its own records (and the step): a record
        // that keeps meeting what it does not take (an argument passed by reference, say) is
        // made again without fusing.
        if (FusedStrike(*dc, *m, ip)) {
            cs().ip = fused_start;
            cs().top = top;
            continue;
        }
        // ip has stayed at the fused record until now, which is how the strike was counted against
        // it. The statement is run again from its first instruction, so within a statement an
        // operation that may fall back has to come before the first store or push; otherwise that
        // would be done twice.
        ip = fused_start;
        goto step;

// Place 0 is the result (the source, for an element store), places 1 and 2 are the operands. Each
// names one of the five areas and a byte offset in it, so locals, module data, constants,
// temporaries and arguments are all reached the same way.
#define MEROK_AT(k) (area[f->area[k]] + f->at[k])
#define MEROK_FUSED_NEXT()     \
    do {                       \
        ++f;                   \
        goto* kFused[f->code]; \
    } while (0)
// Operands x and y of type T, the result r written to the result's place when the
// computation does not leave the statement to the ordinary records.
#define MEROK_FUSED_BINARY(T, compute)                                  \
    {                                                                   \
        const T x = ReadAt<T>(MEROK_AT(1)), y = ReadAt<T>(MEROK_AT(2)); \
        T r;                                                            \
        compute;                                                        \
        WriteAt<T>(MEROK_AT(0), r);                                     \
    }                                                                   \
    MEROK_FUSED_NEXT()
// INTEGER arithmetic is done in 32 bits, where it cannot overflow, and checked afterwards: 300 *
// 200 is 60000, above 32767, so the statement falls back and nothing has been written.
#define MEROK_FUSED_SMALL(op)                                      \
    MEROK_FUSED_BINARY(std::int16_t, {                             \
        const std::int32_t w = std::int32_t{x} op std::int32_t{y}; \
        if (w < -32768 || w > 32767) goto fused_fallback;          \
        r = static_cast<std::int16_t>(w);                          \
    })
#define MEROK_FUSED_REAL(T, op)                     \
    MEROK_FUSED_BINARY(T, {                         \
        r = x op y;                                 \
        if (!std::isfinite(r)) goto fused_fallback; \
    })

    f_end:
        ip = f->at[0];
        MEROK_NEXT();
    f_move2:
        std::memcpy(MEROK_AT(0), MEROK_AT(1), 2);
        MEROK_FUSED_NEXT();
    f_move4:
        std::memcpy(MEROK_AT(0), MEROK_AT(1), 4);
        MEROK_FUSED_NEXT();
    f_move8:
        std::memcpy(MEROK_AT(0), MEROK_AT(1), 8);
        MEROK_FUSED_NEXT();

    f_add_i:
        MEROK_FUSED_SMALL(+);
    f_add_l:
        MEROK_FUSED_BINARY(std::int32_t, if (__builtin_add_overflow(x, y, &r)) goto fused_fallback);
    f_add_s:
        MEROK_FUSED_REAL(float, +);
    f_add_d:
        MEROK_FUSED_REAL(double, +);
    f_add_c:
        // CURRENCY is a 64-bit integer here. CurrencyAdd works on r, a copy, and a nonzero answer
        // means that the sum is not to be used.
        MEROK_FUSED_BINARY(std::int64_t, {
            r = x;
            if (CurrencyAdd(r, y) != 0) goto fused_fallback;
        });
    f_sub_i:
        MEROK_FUSED_SMALL(-);
    f_sub_l:
        MEROK_FUSED_BINARY(std::int32_t, if (__builtin_sub_overflow(x, y, &r)) goto fused_fallback);
    f_sub_s:
        MEROK_FUSED_REAL(float, -);
    f_sub_d:
        MEROK_FUSED_REAL(double, -);
    f_sub_c:
        MEROK_FUSED_BINARY(std::int64_t, {
            r = x;
            if (CurrencySubtract(r, y) != 0) goto fused_fallback;
        });
    f_mul_i:
        MEROK_FUSED_SMALL(*);
    f_mul_l:
        MEROK_FUSED_BINARY(std::int32_t, if (__builtin_mul_overflow(x, y, &r)) goto fused_fallback);
    f_mul_s:
        MEROK_FUSED_REAL(float, *);
    f_mul_d:
        MEROK_FUSED_REAL(double, *);
    f_mul_c:
        MEROK_FUSED_BINARY(std::int64_t, {
            if (!TryDoubleToCurrency(CurrencyToDouble(x) * CurrencyToDouble(y), r))
                goto fused_fallback;
        });

// The same with the first (X) or the second (Y) operand narrower, widened to T first.
#define MEROK_FUSED_WIDENING(T, X, Y, compute)              \
    {                                                       \
        const T x = static_cast<T>(ReadAt<X>(MEROK_AT(1))); \
        const T y = static_cast<T>(ReadAt<Y>(MEROK_AT(2))); \
        T r;                                                \
        compute;                                            \
        WriteAt<T>(MEROK_AT(0), r);                         \
    }                                                       \
    MEROK_FUSED_NEXT()
#define MEROK_FUSED_WIDENING_LONG(X, Y, builtin) \
    MEROK_FUSED_WIDENING(std::int32_t, X, Y, if (builtin(x, y, &r)) goto fused_fallback)
// A LONG or an INTEGER fits a DOUBLE exactly, so widening loses nothing and the finite test on the
// result is the single check needed.
#define MEROK_FUSED_WIDENING_DOUBLE(X, Y, op)       \
    MEROK_FUSED_WIDENING(double, X, Y, {            \
        r = x op y;                                 \
        if (!std::isfinite(r)) goto fused_fallback; \
    })
    // The letters behind the operation give the operand types in order: l is a LONG, i an INTEGER,
    // d a DOUBLE. In f_sub_li an INTEGER is taken from a LONG, in f_sub_il a LONG from an INTEGER,
    // so the order matters even though both results are LONGs.
    f_add_li:
        MEROK_FUSED_WIDENING_LONG(std::int32_t, std::int16_t, __builtin_add_overflow);
    f_sub_li:
        MEROK_FUSED_WIDENING_LONG(std::int32_t, std::int16_t, __builtin_sub_overflow);
    f_mul_li:
        MEROK_FUSED_WIDENING_LONG(std::int32_t, std::int16_t, __builtin_mul_overflow);
    f_add_il:
        MEROK_FUSED_WIDENING_LONG(std::int16_t, std::int32_t, __builtin_add_overflow);
    f_sub_il:
        MEROK_FUSED_WIDENING_LONG(std::int16_t, std::int32_t, __builtin_sub_overflow);
    f_mul_il:
        MEROK_FUSED_WIDENING_LONG(std::int16_t, std::int32_t, __builtin_mul_overflow);
    f_add_di:
        MEROK_FUSED_WIDENING_DOUBLE(double, std::int16_t, +);
    f_sub_di:
        MEROK_FUSED_WIDENING_DOUBLE(double, std::int16_t, -);
    f_mul_di:
        MEROK_FUSED_WIDENING_DOUBLE(double, std::int16_t, *);
    f_add_id:
        MEROK_FUSED_WIDENING_DOUBLE(std::int16_t, double, +);
    f_sub_id:
        MEROK_FUSED_WIDENING_DOUBLE(std::int16_t, double, -);
    f_mul_id:
        MEROK_FUSED_WIDENING_DOUBLE(std::int16_t, double, *);
    f_add_dl:
        MEROK_FUSED_WIDENING_DOUBLE(double, std::int32_t, +);
    f_sub_dl:
        MEROK_FUSED_WIDENING_DOUBLE(double, std::int32_t, -);
    f_mul_dl:
        MEROK_FUSED_WIDENING_DOUBLE(double, std::int32_t, *);
    f_add_ld:
        MEROK_FUSED_WIDENING_DOUBLE(std::int32_t, double, +);
    f_sub_ld:
        MEROK_FUSED_WIDENING_DOUBLE(std::int32_t, double, -);
    f_mul_ld:
        MEROK_FUSED_WIDENING_DOUBLE(std::int32_t, double, *);
// The product of operands 1 (X) and 2 (Y) read as DOUBLE, then its sum with the addend, each
// checked as its own operation checks it.
#define MEROK_FUSED_MULTIPLY_ADD(X, Y)                                                    \
    {                                                                                     \
        const double p = static_cast<double>(ReadAt<X>(MEROK_AT(1))) *                    \
                         static_cast<double>(ReadAt<Y>(MEROK_AT(2)));                     \
        if (!std::isfinite(p)) goto fused_fallback;                                       \
        const double r = ReadAt<double>(area[f->mask] + f->count) + p;                    \
        if (!std::isfinite(r)) goto fused_fallback;                                       \
        WriteAt<double>(MEROK_AT(0), r);                                                  \
    }                                                                                     \
    MEROK_FUSED_NEXT()
    // A multiply-add has three operands and borrows fields for the third: mask is the addend's
    // area and count its offset. The addend may be the same variable as the result, as in `s = s +
    // a * b`, since it is read before the result is written.
    f_mul_add_dd:
        MEROK_FUSED_MULTIPLY_ADD(double, double);
    f_mul_add_di:
        MEROK_FUSED_MULTIPLY_ADD(double, std::int16_t);
    f_mul_add_id:
        MEROK_FUSED_MULTIPLY_ADD(std::int16_t, double);
    f_mul_add_dl:
        MEROK_FUSED_MULTIPLY_ADD(double, std::int32_t);
    f_mul_add_ld:
        MEROK_FUSED_MULTIPLY_ADD(std::int32_t, double);
#undef MEROK_FUSED_MULTIPLY_ADD
#undef MEROK_FUSED_WIDENING_DOUBLE
#undef MEROK_FUSED_WIDENING_LONG
#undef MEROK_FUSED_WIDENING
#undef MEROK_FUSED_REAL
#undef MEROK_FUSED_SMALL

// The comparison's mask bits of operands x and y of type T.
#define MEROK_FUSED_ORDER(T)                                        \
    const T x = ReadAt<T>(MEROK_AT(1)), y = ReadAt<T>(MEROK_AT(2)); \
    const int order = x < y ? kCmpLess | kCmpUnequal : x > y ? kCmpGreater | kCmpUnequal : kCmpEqual
// mask holds the outcomes the operator accepts, as size does in the compare handler; the script's
// True is stored as -1 in two bytes.
#define MEROK_FUSED_COMPARE(T)                                                                     \
    {                                                                                              \
        MEROK_FUSED_ORDER(T);                                                                      \
        WriteAt<std::int16_t>(MEROK_AT(0), static_cast<std::int16_t>((order & f->mask) ? -1 : 0)); \
    }                                                                                              \
    MEROK_FUSED_NEXT()
// size tells which truth value takes the branch. For `IF a < b` with size 0, 3 and 5 compare as
// true and the run goes on to the next operation; 5 and 3 compare as false and ip goes to at[0].
#define MEROK_FUSED_BRANCH_COMPARE(T)                     \
    {                                                     \
        MEROK_FUSED_ORDER(T);                             \
        if (((order & f->mask) != 0) == (f->size != 0)) { \
            ip = f->at[0];                                \
            MEROK_NEXT();                                 \
        }                                                 \
    }                                                     \
    MEROK_FUSED_NEXT()

    f_cmp_i:
        MEROK_FUSED_COMPARE(std::int16_t);
    f_cmp_l:
        MEROK_FUSED_COMPARE(std::int32_t);
    f_cmp_s:
        MEROK_FUSED_COMPARE(float);
    f_cmp_d:
        MEROK_FUSED_COMPARE(double);
    f_cmp_c:
        MEROK_FUSED_COMPARE(std::int64_t);
    f_branch_cmp_i:
        MEROK_FUSED_BRANCH_COMPARE(std::int16_t);
    f_branch_cmp_l:
        MEROK_FUSED_BRANCH_COMPARE(std::int32_t);
    f_branch_cmp_s:
        MEROK_FUSED_BRANCH_COMPARE(float);
    f_branch_cmp_d:
        MEROK_FUSED_BRANCH_COMPARE(double);
    f_branch_cmp_c:
        MEROK_FUSED_BRANCH_COMPARE(std::int64_t);
#undef MEROK_FUSED_BRANCH_COMPARE
#undef MEROK_FUSED_COMPARE
#undef MEROK_FUSED_ORDER

    f_divide:
        MEROK_FUSED_BINARY(double, {
            if (y == 0.0) goto fused_fallback;
            r = x / y;
            if (!std::isfinite(r)) goto fused_fallback;
        });
    f_idiv_i:
        MEROK_FUSED_BINARY(std::int16_t, {
            if (y == 0) goto fused_fallback;
            const std::int32_t q = std::int32_t{x} / y;
            if (q > 32767) goto fused_fallback;
            r = static_cast<std::int16_t>(q);
        });
    f_mod_i:
        MEROK_FUSED_BINARY(std::int16_t, {
            if (y == 0) goto fused_fallback;
            r = static_cast<std::int16_t>(std::int32_t{x} % y);
        });
    f_idiv_l:
        MEROK_FUSED_BINARY(std::int32_t, {
            if (y == 0) goto fused_fallback;
            const std::int64_t q = std::int64_t{x} / y;
            if (q > 2147483647LL) goto fused_fallback;
            r = static_cast<std::int32_t>(q);
        });
    // The 64-bit dividend matters: -2147483648 % -1 is undefined in 32 bits, while here it is 0. A
    // remainder is smaller in size than its divisor, so it needs no range check.
    f_mod_l:
        MEROK_FUSED_BINARY(std::int32_t, {
            if (y == 0) goto fused_fallback;
            r = static_cast<std::int32_t>(std::int64_t{x} % y);
        });
#undef MEROK_FUSED_BINARY

// These conversions have no failing case, so they carry no check. A LONG can lose digits as a
// SINGLE: 16777217 becomes 16777216.
#define MEROK_FUSED_CONVERT(From, To)                                     \
    WriteAt<To>(MEROK_AT(0), static_cast<To>(ReadAt<From>(MEROK_AT(1)))); \
    MEROK_FUSED_NEXT()
    f_i_to_l:
        MEROK_FUSED_CONVERT(std::int16_t, std::int32_t);
    f_i_to_s:
        MEROK_FUSED_CONVERT(std::int16_t, float);
    f_i_to_d:
        MEROK_FUSED_CONVERT(std::int16_t, double);
    f_l_to_s:
        MEROK_FUSED_CONVERT(std::int32_t, float);
    f_l_to_d:
        MEROK_FUSED_CONVERT(std::int32_t, double);
    f_s_to_d:
        MEROK_FUSED_CONVERT(float, double);
#undef MEROK_FUSED_CONVERT
    f_l_to_i : {
        const std::int32_t n = ReadAt<std::int32_t>(MEROK_AT(1));
        if (n < -32768 || n > 32767) goto fused_fallback;
        WriteAt<std::int16_t>(MEROK_AT(0), static_cast<std::int16_t>(n));
    }
        MEROK_FUSED_NEXT();

// An element of a one-dimensional numeric array: its T-sized value read into the result
// (load) or written from it.
#define MEROK_FUSED_ELEMENT(T, load)                                                        \
    {                                                                                       \
        std::uint8_t* const storage = MEROK_AT(2);                                          \
        std::uint8_t* elements;                                                             \
        std::int32_t lower;                                                                 \
        std::uint32_t count;                                                                \
        if (f->dynamic & kFusedDynamic) {                                                   \
            /* Nothing a fused record does changes an array's block: the one found last     \
               stays. */                                                                    \
            const std::uint32_t handle = LoadU32(storage);                                  \
            if (handle != array_handle || !handle) {                                        \
                array_block = s_.containers.arrays.get(handle);                             \
                if (!array_block || array_block->copy.dimensions != 1) goto fused_fallback; \
                array_handle = handle;                                                      \
            }                                                                               \
            elements = array_block->data;                                                   \
            lower = array_block->copy.bounds[0].lower;                                      \
            count = array_block->copy.bounds[0].count;                                      \
        } else {                                                                            \
            elements = storage;                                                             \
            lower = f->lower;                                                               \
            count = f->count;                                                               \
        }                                                                                   \
        std::int32_t subscript;                                                             \
        if (f->dynamic & kFusedLongSubscript) {                                             \
            /* The conversion to INTEGER the code makes first. */                           \
            subscript = ReadAt<std::int32_t>(MEROK_AT(1));                                  \
            if (subscript < -32768 || subscript > 32767) goto fused_fallback;               \
        } else {                                                                            \
            subscript = ReadAt<std::int16_t>(MEROK_AT(1));                                  \
        }                                                                                   \
        const std::int64_t k = std::int64_t{subscript} - lower;                             \
        if (k < 0 || k >= count) goto fused_fallback;                                       \
        std::uint8_t* const at = elements + k * sizeof(T);                                  \
        if (load)                                                                           \
            std::memcpy(MEROK_AT(0), at, sizeof(T));                                        \
        else                                                                                \
            std::memcpy(at, MEROK_AT(0), sizeof(T));                                        \
    }                                                                                       \
    MEROK_FUSED_NEXT()
    f_load_element2:
        // Elements move by width, whatever their type. With a lower bound of 1 and ten elements,
        // subscript 3 gives k = 2 and, for four-byte elements, byte 8; subscripts 0 and 11 give -1
        // and 10, which are out of range and fall back.
        MEROK_FUSED_ELEMENT(std::int16_t, true);
    f_load_element4:
        MEROK_FUSED_ELEMENT(std::int32_t, true);
    f_load_element8:
        MEROK_FUSED_ELEMENT(std::int64_t, true);
    f_store_element2:
        // For a store, place 0 is the source of the value and the element is written; place 1 is
        // still the subscript and place 2 the array.
        MEROK_FUSED_ELEMENT(std::int16_t, false);
    f_store_element4:
        MEROK_FUSED_ELEMENT(std::int32_t, false);
    f_store_element8:
        MEROK_FUSED_ELEMENT(std::int64_t, false);
#undef MEROK_FUSED_ELEMENT

    f_branch:
        if ((ReadAt<std::int16_t>(MEROK_AT(1)) != 0) == (f->size != 0)) {
            ip = f->at[0];
            MEROK_NEXT();
        }
        MEROK_FUSED_NEXT();

    f_jump:
        ip = f->at[0];
        MEROK_NEXT();

    f_for_next : {
        std::uint8_t* const record = MEROK_AT(0);
        // Checked before the variable is stepped: a NEXT that falls back is run again by its own
        // instructions, and a step already made would count twice.
        if (!FindForState(record) || *record != 1) goto fused_fallback;
        ForLoopState& st = *for_state_;
        bool finished;
        // INTEGER and LONG loops step here; an overflow of the variable leaves the NEXT to
        // its instructions, which raise it.
        if (st.test == IntegerForTest<std::int16_t>) {
            std::int16_t value;
            std::memcpy(&value, st.target.v.ptr, 2);
            // The sum goes into the local copy, so an overflow leaves the variable as it was. With
            // a limit of 10 and a step of 2, 9 becomes 11, is stored, and ends the loop.
            if (__builtin_add_overflow(value, st.step.v.i16, &value)) goto fused_fallback;
            std::memcpy(st.target.v.ptr, &value, 2);
            finished = st.negativeStep ? value < st.limit.v.i16 : value > st.limit.v.i16;
        } else if (st.test == IntegerForTest<std::int32_t>) {
            std::int32_t value;
            std::memcpy(&value, st.target.v.ptr, 4);
            if (__builtin_add_overflow(value, st.step.v.i32, &value)) goto fused_fallback;
            std::memcpy(st.target.v.ptr, &value, 4);
            finished = st.negativeStep ? value < st.limit.v.i32 : value > st.limit.v.i32;
        } else {
            // The test may raise (an overflow of the loop variable): the registers are those
            // of the step after the NEXT.
            call->ip = f->at[1];
            call->top = top;
            finished = st.test(1, s_, st);
        }
        if (finished) {
            *record = 0;
            // at[1] is the offset behind the NEXT and at[2] the start of the loop's body. When the
            // body starts with this very record, size is set, and the short way skips the record's
            // setup.
            ip = f->at[1];
        } else {
            ip = f->at[2];
            if (f->size) goto fused_repeat;  // the loop's start is this record
        }
    }
        MEROK_NEXT();
    f_line_start:
        // As the line or statement record at at[1] runs it.
        if (MEROK_LINE_MAY_STOP() && LineStops(f->mask)) {
            // ip moves to the mark's own instruction, so that the step runs that one and sends its
            // event; the statements of the record before it are done and are not run again.
            ip = f->at[1];
            goto step;
        }
        call->line = f->at[0];
        // Moving fused_start here marks the earlier statements of this record as finished. A later
        // fallback then repeats the statement in progress and no other.
        call->statement = fused_start = f->at[2];
        MEROK_FUSED_NEXT();
    f_statement_start:
        if (MEROK_LINE_MAY_STOP() && LineStops(f->mask)) {
            ip = f->at[1];
            goto step;
        }
        call->statement = fused_start = f->at[2];
        MEROK_FUSED_NEXT();

    f_argument : {
        // An argument slot of the frame holding a plain value of the type (a Variant's value
        // is stored the Variant's way).
        if (f->at[1] / kSlotBytes >= cs().arg_slots) goto fused_fallback;
        // Moves nothing: it lets later operations read the argument in place through the argument
        // area, once a value of the expected type is known to lie there. size holds the type here.
        const ValueSlot& a = *reinterpret_cast<const ValueSlot*>(MEROK_AT(1));
        if (a.type != f->size ||
            (a.flags & (kSlotIndirect | kSlotArray | kSlotList | kSlotVariant)))
            goto fused_fallback;
    }
        MEROK_FUSED_NEXT();

    f_push : {
        // Room was checked when the record started.
        ValueSlot& v = stack[(top += kSlotBytes) / kSlotBytes];
        v = MakeEmptySlot();
        CopyNumber(&v.v, MEROK_AT(1), f->size);
        v.type = f->mask;
    }
        MEROK_FUSED_NEXT();
#undef MEROK_FUSED_NEXT
#undef MEROK_AT

    element:
        // The subscript on the top becomes the element's value or reference.
        if (top < floor + kSlotBytes) goto step;
        {
            ValueSlot& v = stack[top / kSlotBytes];
            if (v.type != VtInteger || (v.flags & (kSlotIndirect | kSlotArray | kSlotList)))
                goto step;
            // bits packs the array's description: flags at the bottom and, for a fixed array, the
            // lower bound as a signed number in bits 16 to 31 and the number of elements in bits
            // 32 to 47. line is borrowed for the bytes the storage takes.
            const std::uint64_t kind = e->bits;
            std::uint8_t* const storage = ((kind & kElementLocal) ? locals : data) + e->a;
            if (e->a + e->line > ((kind & kElementLocal) ? local_size : data_used)) goto step;
            std::uint8_t* elements;
            std::int32_t lower;
            std::uint32_t count;
            if (kind & kElementDynamic) {
                // A dynamic array's storage holds a handle; the block it names is looked up each
                // time, because a REDIM or ERASE may have come between.
                ArrayBlock* const b = s_.containers.arrays.get(LoadU32(storage));
                if (!b || b->copy.dimensions != 1) goto step;
                elements = b->data;
                lower = b->copy.bounds[0].lower;
                count = b->copy.bounds[0].count;
            } else {
                elements = storage;
                lower = static_cast<std::int16_t>(kind >> 16);
                count = static_cast<std::uint16_t>(kind >> 32);
            }
            // The index counts from the lower bound and is formed in 64 bits: with a lower bound
            // of -5, subscript -7 gives -2 and goes to the step. k is taken before the slot is
            // reused for the result.
            const std::int64_t k = std::int64_t{v.v.i16} - lower;
            if (k < 0 || k >= count) goto step;
            std::uint8_t* const at = elements + k * e->size;
            v = MakeEmptySlot();
            if (kind & kElementReference) {
                v.v.ptr = at;
                v.setTypeWord(static_cast<std::uint16_t>(kTwIndirect | e->type));
            } else {
                CopyNumber(&v.v, at, e->size);
                v.type = e->type;
            }
        }
        MEROK_ADVANCE();

#undef MEROK_LINE_MAY_STOP
#undef MEROK_PAIR
#undef MEROK_ROOM
#undef MEROK_ADVANCE
#undef MEROK_NEXT
    }
}

}  // namespace

namespace {
// Sessions whose runs are in progress on this operating-system thread, the innermost last. A
// session stands in it once for each of its nested runs.
thread_local std::vector<ScriptSession*> t_running_sessions;
}

// Refuses before it changes anything, so a caller that gets false must not call LeaveRun.
bool EnterRun(ScriptSession& s, ScriptThread& t) {
    if (s.run_depth >= kMaxRunDepth) return false;
    s.run_stack[s.run_depth++] = &t;
    t_running_sessions.push_back(&s);
    return true;
}

// Runs have to end in the reverse order of their start: each call takes the newest entry off the
// session's stack, and off the thread's list when that entry is this session.
void LeaveRun(ScriptSession& s) {
    if (s.run_depth) s.run_stack[--s.run_depth] = nullptr;
    if (!t_running_sessions.empty() && t_running_sessions.back() == &s)
        t_running_sessions.pop_back();
}

// A suspension has no meaning for a caller that needs the result now, so statuses 2 to 5 enter the
// loop again at once. kRunTooDeep lies outside that range and is answered as it is.
std::uint16_t RunToEnd(ScriptThread& t, std::uint16_t status) {
    while (status >= kRunSuspended && status <= 5) status = RunInterpreterLoop(t);
    return status;
}

ScriptSession* RunningSession() {
    return t_running_sessions.empty() ? nullptr : t_running_sessions.back();
}

// Runs the thread until its run returns, halts or is suspended. Each pass calls Run; a raised
// error is turned into a number, DispatchRunError prepares either a handler or the return of the
// frames, and the next pass goes on from there. A run nested too deeply answers kRunTooDeep before
// an instruction has run.
std::uint16_t RunInterpreterLoop(ScriptThread& t, std::uint16_t status) {
    ScriptSession& s = *t.session;
    if (!EnterRun(s, t)) return kRunTooDeep;
    BeginTimedRun();
    // A guard object, so that the end of the timed run is reported even when an exception leaves
    // this function.
    struct TimedRun {
        ~TimedRun() { EndTimedRun(); }
    } timed;
    ++t.nesting;
    std::uint16_t saved_running = s.running;
    s.running = 1;
    // Looked up before the first instruction, while the frames are still in order; AbandonRun
    // needs it when they can no longer return.
    const RunBottom bottom = FindRunBottom(t);
    Loop loop(t);
    loop.status = status;
    bool trapped = false;
    for (;;) {
        std::uint16_t number;
        bool trappable;
        try {
            // The poll stands inside the try block, as it calls the host and may raise; such an
            // error is then dispatched like one from the script's code.
            if (trapped) {
                trapped = false;
                if (loop.PollAfterTrap()) break;
            }
            if (loop.Run()) break;
            continue;
        } catch (...) {
            // The number is taken inside the catch handler, where the exception is still at hand;
            // the dispatch below runs after the handler has ended and works from the number and
            // the flag alone.
            number = CaughtErrorNumber(&trappable);
        }
        s.current = &t;
        if (loop.status == kRunFailed) {
            // The frames of a run that an untrapped error ended could not return: the run
            // ends here, its frames dropped as they are, and the error is not raised again.
            AbandonRun(t, bottom);
            break;
        }
        // kRunDone here means that a handler took the error, and the next pass polls the host
        // before it goes on. Another status stays in loop.status while the frames return, and
        // kRunFailed makes a further error end the run above.
        std::uint16_t st = DispatchRunError(number, trappable ? kTrappable : kUntrappable, t);
        loop.status = st;
        trapped = trappable && st == kRunDone;
        s.running = 1;
    }
    --t.nesting;
    s.running = saved_running;
    LeaveRun(s);
    return loop.status;
}

}  // namespace merok::script
