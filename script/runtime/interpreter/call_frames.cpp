// Call frames: opening, entering and returning from procedures, runs started by the host,
// and the binding of the host's arguments.
#include <cstring>

#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/call_frames.h"
#include "script/runtime/interpreter/decoded_code.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/objects/object_ops.h"

namespace merok::script {
namespace {

// The steps of a call and a return are written out once and inlined into the few routines
// that run them on every call.
#define MEROK_CALL_STEP [[gnu::always_inline]] inline

std::uint16_t RoundToSlots(std::uint16_t bytes) {
    return static_cast<std::uint16_t>((bytes + kSlotBytes - 1) & ~(kSlotBytes - 1));
}

// Pushes the five slots of a frame record and its record on the thread's side stack; answers
// the record, its caller's registers not yet set.
MEROK_CALL_STEP FrameRecord& PushRecord(ScriptThread& t, std::uint16_t symbol, std::uint32_t object,
                                        std::uint16_t previous_pending) {
    const std::uint16_t base = t.cs.top;
    if (base + kRecordBytes + kSlotBytes > kValueStackSize) RaiseRunError(kErrStackSpace);
    // Records of slots that were dropped without them go first.
    while (!t.frames.empty() && t.frames.back().offset > base) t.frames.pop_back();
    if (!t.frames.room()) RaiseRunError(kErrStackSpace);
    return PlaceRecord(t, base, symbol, object, previous_pending);
}

// The declared type of a function result as the value it starts with.
void TypeResultSlot(ScriptThread& t, ScriptModule& m, std::uint16_t sym, ValueSlot& r,
                    std::uint16_t type_word) {
    r = MakeEmptySlot();
    if (type_word & (kTwClass | kTwHostClass)) {
        auto [cm, cls] = DefiningSymbol(m, SymbolsOf(m).u16(sym + sym::kResultSecond));
        r.type = (type_word & kTwClass) ? VtScriptObject : VtHostObject;
        r.extra = cm ? cm->id() : 0;
        r.aux = cls;
        return;
    }
    switch (type_word & 0xFF) {
        case 0:
            t.cs.flags |= kRfVariantResult;
            break;
        case 1:
            r.setInteger(0);
            break;
        case 2:
            r.setLong(0);
            break;
        case 3:
            r.setSingle(0);
            break;
        case 4:
            r.setDouble(0);
            break;
        case 5:
            r.setCurrency(0);
            break;
        case 6:
            r.setString(0);
            break;
        default:
            break;
    }
}

// A procedure whose argument area starts with a result slot: a FUNCTION, and a PROPERTY's GET
// half (parameter count 0), whose value variable is that slot.
bool HasResultSlot(SymbolBlock sb, std::uint16_t sym) {
    const std::uint8_t kind = sb.kind(sym);
    return kind == kSymFunction || (kind == kSymProperty && sb.u16(sym + sym::kParamCount) == 0);
}

// The layout of procedure `sym`: kept with the module's decoded code, read from the symbol
// record when the module has none or the symbols changed.
// Whether releasing the local variables of procedure `sym` gives back nothing but their texts
// (numbers, fixed-length texts and a few strings: no Variants, objects, records, arrays or
// LISTs), the strings' offsets then kept in `l`. A symbol table that cannot be read says no:
// the release then reads it as before.
bool ReadPlainLocals(SymbolBlock sb, std::uint16_t sym, ProcedureLayout& l) {
    try {
        std::uint16_t s = sb.u16(sym + sym::kLocalFirst);
        for (int guard = 0; s && guard < 65536; ++guard, s = sb.u16(s + sym::kNextDecl)) {
            if (sb.kind(s) != kSymVariable || (sb.flags(s) & 3) != kStoreLocal) continue;
            const std::uint16_t tw = sb.u16(s + sym::kTypeWord);
            if (tw & (kTwArray | kTwList | kTwNamedMask)) return false;
            if (tw & kTwFixed) continue;
            const std::uint8_t dt = tw & 0xFF;
            if (dt == 6) {
                // A string beyond the local area is never released (nor read) by the walk.
                const std::uint16_t off = sb.u16(s + sym::kStorage);
                if (off + 4u > l.local_size) continue;
                if (l.string_locals == ProcedureLayout::kPlainStrings) return false;
                l.string_offsets[l.string_locals++] = off;
            } else if (dt < 1 || dt > 5) {
                return false;
            }
        }
        return !s;
    } catch (...) {
        return false;
    }
}

ProcedureLayout ReadLayout(ScriptModule& m, std::uint16_t sym, ProcedureLayout* kept) {
    SymbolBlock sb = SymbolsOf(m);
    ProcedureLayout l;
    l.plain = sb.is_procedure(sym) && !(sb.flags(sym) & (kSymFlagReference | kFlForward));
    l.function = HasResultSlot(sb, sym);
    l.entry = sb.u16(sym + sym::kEntry);
    l.arg_slots = static_cast<std::uint16_t>(sb.u16(sym + sym::kParamCount) + (l.function ? 1 : 0));
    l.local_size = RoundToSlots(sb.u16(sym + sym::kLocalSize));
    l.plain_locals = l.local_size == 0 || ReadPlainLocals(sb, sym, l);
    l.stack_need = sb.u16(sym + sym::kStackNeed);
    l.type_word = l.function ? sb.u16(sym + sym::kTypeWord) : 0;
    l.entry_flags = static_cast<std::uint16_t>(kRfFrameReady | kRfOwnCallList |
                                               (l.plain_locals ? kRfPlainLocals : 0));
    if (l.function) {
        l.entry_flags |= kRfHasResult | ((l.type_word & 0xFF) == 0 ? kRfVariantResult : 0);
        l.start_type = ScalarStartType(l.type_word);
    }
    l.frame_need = kSlotBytes * (l.stack_need + 3u) + kSlotBytes + l.arg_slots * kSlotBytes +
                   l.local_size;
    l.symbol = sym;
    l.symbol_version = m.symbols.version;
    l.symbols_used = m.symbols.used;
    if (kept) *kept = l;
    return l;
}

MEROK_CALL_STEP ProcedureLayout LayoutOf(ScriptModule& m, std::uint16_t sym) {
    ProcedureLayout* kept = LayoutPlace(m, sym);
    // (A kept reference's answer is no layout of its own.)
    return IsKept(kept, m, sym) && !kept->target ? *kept : ReadLayout(m, sym, kept);
}

// New registers for procedure `sym` of layout `l` whose frame record is at `record`; the
// caller's registers have been saved. `pushed`: argument slots already on the stack (-1: none yet).
MEROK_CALL_STEP void SetupProcedure(ScriptThread& t, ScriptModule& m, std::uint16_t sym,
                                    const ProcedureLayout& l, std::uint16_t record,
                                    std::uint32_t object, int pushed, std::uint16_t extra_flags) {
    CallState& cs = t.cs;
    // Debug modes are bits: 1 single steps, 2 stepping carries into calls, 4 stepping resumes
    // when this procedure returns. A callee keeps its caller's mode only when it carries in.
    const std::uint16_t debug_mode = (cs.debug_mode & 2) ? cs.debug_mode : 0;
    const auto flags = static_cast<std::uint16_t>((cs.flags & kRfHostEvents) | extra_flags |
                                                  (l.function ? kRfHasResult : 0) |
                                                  (l.plain_locals ? kRfPlainLocals : 0));
    const auto call_depth = static_cast<std::uint16_t>(cs.call_depth + 1);
    const auto args = static_cast<std::uint16_t>(record + kSlotBytes);
    const auto locals = static_cast<std::uint16_t>(args + l.arg_slots * kSlotBytes);
    const auto below_locals = static_cast<std::uint16_t>(locals - kSlotBytes);
    if (pushed >= 0 && pushed != l.arg_slots) RaiseUntrappable(kErrInternal);
    if (pushed < 0) {
        // A run from the host: the argument slots start EMPTY, the binding fills them.
        if (locals > kValueStackSize) RaiseRunError(kErrStackSpace);
        for (std::uint16_t o = args; o < locals; o += kSlotBytes) t.slot(o) = MakeEmptySlot();
    }
    WriteRegisters(cs, m, sym, l, record, object, below_locals, flags, debug_mode, call_depth);
    if (++RunningCalls(m) == 0) {
        RunningCalls(m) = 0xFFFF;
        RaiseRunError(kErrTooManyCalls);
    }
    std::uint32_t need = 16u * (l.stack_need + 3u) + locals + l.local_size;
    if (need > kValueStackSize) RaiseRunError(kErrStackSpace);
    if (l.function) {
        ValueSlot& r = t.slot(args);
        if (l.start_type == l.kNoScalarStart) {
            TypeResultSlot(t, m, sym, r, l.type_word);
        } else {
            StartResult(r, l.start_type);
            if ((l.type_word & 0xFF) == 0) cs.flags |= kRfVariantResult;
        }
    }
    if (l.local_size) std::memset(StackBytes(t) + locals, 0, l.local_size);
    cs.top = cs.floor = static_cast<std::uint16_t>(locals + l.local_size - kSlotBytes);
    // Objects made during the call die with it unless they gain a reference: they go to a
    // call list of its own, opened when the first one is made.
    cs.flags |= kRfFrameReady | kRfOwnCallList;
    if (ObjectRunTime* rt = t.session->objects_rt.get()) rt->deferCallList(&cs.temps);
    t.session->debug_mode = debug_mode;
}

// Runs a step of a frame's return that releases what the frame holds. An error raised there
// cannot be trapped: its handler would resume in a frame that is half released. It ends the
// run instead.
template <class F>
void Releasing(F&& release) {
    try {
        release();
    } catch (const UntrappableError&) {
        throw;
    } catch (...) {
        RaiseUntrappable(CaughtErrorNumber());
    }
}

void PopFrameRecordsFrom(ScriptThread& t, std::uint16_t record) {
    while (!t.frames.empty() && t.frames.back().offset >= record) t.frames.pop_back();
}

}  // namespace

void OpenCallFrame(ScriptThread& t, std::uint16_t symbol) {
    ScriptModule* const m = t.cs.module;
    if (m && OpenPlainFrame(t, *m, symbol)) return;
    // Too little room: the record's steps raise the error.
    const ProcedureLayout* plain = m ? PlainLayout(*m, symbol) : nullptr;
    if (!plain) return OpenFrame(t, symbol, 0, false);
    FrameRecord& fr = PushRecord(t, symbol, 0, t.cs.pending);
    t.cs.pending = fr.offset;
    if (plain->function) Push(t, MakeEmptySlot());
}

void OpenFrame(ScriptThread& t, std::uint16_t symbol, std::uint32_t object, bool late_bound,
               ScriptModule* in) {
    ScriptModule& m = in ? *in : *t.cs.module;
    bool result;
    if (const ProcedureLayout* plain = PlainLayout(m, symbol)) {
        result = plain->function;
    } else {
        SymbolBlock sb = SymbolsOf(m);
        std::uint8_t kind = symbol ? sb.kind(symbol) : static_cast<std::uint8_t>(kSymSub);
        result = symbol && HasResultSlot(sb, symbol);
        if (kind == kSymExternal || kind == kSymHostMethod) {
            result = HasResult(m, symbol);
        } else if (kind != kSymSub && kind != kSymProperty && kind != kSymFunction) {
            RaiseRunError(kErrInternal);
        }
    }
    FrameRecord& fr = PushRecord(t, symbol, object, t.cs.pending);
    fr.late_bound = late_bound;
    if (in && in != t.cs.module) fr.module = in;
    t.cs.pending = fr.offset;
    if (result) Push(t, MakeEmptySlot());
}

namespace {

// The procedure that the reference `sym` of module `m` names (ResolveReference), kept with
// m's layouts once resolved: the linker's answer reads the reference's record, its use entry
// and the module registry at every call.
std::uint16_t ResolveCall(ScriptModule& m, std::uint16_t sym, ScriptModule*& found) {
    ProcedureLayout* kept = LayoutPlace(m, sym);
    if (IsKept(kept, m, sym) && kept->target) {
        found = kept->target;
        return kept->target_symbol;
    }
    const std::uint16_t resolved = ResolveReference(m, sym, found);
    if (kept && found) {
        // Read after the resolution, which may have recorded itself in m's symbols.
        *kept = ProcedureLayout{};
        kept->symbol = sym;
        kept->symbol_version = m.symbols.version;
        kept->symbols_used = m.symbols.used;
        kept->target = found;
        kept->target_symbol = resolved;
    }
    return resolved;
}

}  // namespace

void EnterPendingFrame(ScriptThread& t) {
    if (EnterPlainFrame(t)) return;
    std::uint16_t record = t.cs.pending;
    FrameRecord* fr = record ? FindFrame(t, record) : nullptr;
    if (!fr || fr->entered) RaiseUntrappable(kErrInternal);
    ScriptModule* m = fr->module ? fr->module : t.cs.module;
    std::uint16_t sym = fr->symbol;
    // A procedure set up before runs from its kept layout, without reading its symbol.
    const ProcedureLayout* plain = PlainLayout(*m, sym);
    if (!plain) {
        if (sym == 0) {  // NEW of a class without a constructor: nothing to run
            std::uint16_t base = fr->base;
            t.cs.pending = fr->previous_pending;
            DropSlotsAbove(t, record);
            PopFrameRecordsFrom(t, record);
            t.cs.top = base;
            return;
        }
        std::uint8_t kind = SymbolsOf(*m).kind(sym);
        if (kind != kSymHostMethod && (SymbolsOf(*m).flags(sym) & kSymFlagReference)) {
            sym = ResolveCall(*m, sym, m);
            kind = SymbolsOf(*m).kind(sym);
        }
        if (kind == kSymExternal || kind == kSymHostMethod) {
            t.cs.pending = fr->previous_pending;
            RunHostCall(t, record, *m, sym);
            return;
        }
        if (SymbolsOf(*m).flags(sym) & kFlForward) RaiseRunError(kErrNotDefined);
        // A plain procedure of a used module, set up before, enters as one of this module.
        if (!fr->late_bound && EnterPlainFrameOf(t, *fr, *m, sym)) return;
    }
    if (fr->late_bound && fr->object) {
        LateBoundTarget(t, fr->object, m, sym);
        plain = nullptr;
    }
    const ProcedureLayout l = plain ? *plain : LayoutOf(*m, sym);
    int pushed = (t.cs.top - record) / kSlotBytes;
    t.cs.pending = fr->previous_pending;
    SaveCaller(t, *fr);
    SetupProcedure(t, *m, sym, l, record, fr->object, pushed, 0);
    if (ObjectRunTime* rt = t.session->objects_rt.get()) HoldArguments(t, *rt);
}

void StartRun(ScriptModule& m, std::uint16_t proc, std::uint32_t object, ScriptThread& t) {
    FrameRecord& fr = PushRecord(t, proc, object, 0);
    SaveCaller(t, fr);
    const std::uint16_t record = fr.offset;
    CallState n;
    n.pending = t.cs.pending;
    n.module = &m;
    n.frame = record;
    n.top = n.floor = record;
    n.args = n.locals = static_cast<std::uint16_t>(record + kSlotBytes);
    n.flags = kRfRunBoundary;
    t.cs = n;
    bool function = HasResultSlot(SymbolsOf(m), proc);
    SetupProcedure(t, m, proc, LayoutOf(m, proc), record, object, -1,
                   static_cast<std::uint16_t>(kRfRunBoundary | (function ? kRfResultToHost : 0)));
}

namespace {

void ReleaseFrameContents(ScriptThread& t) {
    CallState& cs = t.cs;
    if (cs.flags & kRfExpressionRun && cs.top > cs.locals + cs.local_size - kSlotBytes)
        SetReturnValue(t, t.top());
    // A frame whose entry failed has no locals: its local size was never checked against the
    // stack, and nothing of it lies above its arguments.
    const bool ready = (cs.flags & kRfFrameReady) != 0;
    const std::uint16_t end = static_cast<std::uint16_t>(
        ready ? cs.locals + cs.local_size - kSlotBytes : cs.locals - kSlotBytes);
    DropSlotsAbove(t, end);
    if (ready) {
        cs.floor = end;
        // A procedure without local storage has no locals to release: its walk is skipped.
        if (cs.local_size) {
            ReleaseScopeVariables(t, *cs.module, cs.procedure, StackBytes(t) + cs.locals);
            std::memset(StackBytes(t) + cs.locals, 0, cs.local_size);
        }
    }
    if (cs.flags & kRfOwnCallList) {
        ObjectList* list = cs.temps;
        cs.temps = nullptr;
        cs.flags &= static_cast<std::uint16_t>(~kRfOwnCallList);
        if (ObjectRunTime* rt = t.session->objects_rt.get()) {
            // What is made from here on goes to the caller's list; then this one closes.
            FrameRecord* fr = FindFrame(t, cs.frame);
            if (fr && fr->entered)
                CollectObjectsOf(*rt, fr->caller);
            else
                rt->setCallList(nullptr);
            if (list) rt->closeCallList(list);
        }
    }
}

void ReleaseFrameArguments(ScriptThread& t) {
    CallState& cs = t.cs;
    std::uint16_t keep =
        (cs.flags & kRfHasResult) ? cs.args : static_cast<std::uint16_t>(cs.args - kSlotBytes);
    if (cs.top > cs.locals - kSlotBytes)
        cs.top = static_cast<std::uint16_t>(cs.locals - kSlotBytes);
    ObjectRunTime* rt = (cs.flags & kRfArgsHeld) ? t.session->objects_rt.get() : nullptr;
    while (cs.top > keep) {
        const std::uint32_t held = rt ? CarriedObject(t.top()) : 0;
        ReleaseSlot(*t.session, t.top());
        cs.top -= kSlotBytes;
        if (held) rt->release(held);
    }
}

}  // namespace

void ReturnRelease(ScriptThread& t) {
    Releasing([&] { ReleaseFrameContents(t); });
}

void ReturnArgs(ScriptThread& t) {
    Releasing([&] { ReleaseFrameArguments(t); });
}

namespace {

MEROK_CALL_STEP bool ReturnToCaller(ScriptThread& t) {
    // What the return needs of the callee's registers before the caller's come back.
    const std::uint16_t frame = t.cs.frame;
    const std::uint16_t flags = t.cs.flags;
    const std::uint16_t debug_mode = t.cs.debug_mode;
    ScriptModule* const module = t.cs.module;
    FrameRecord* fr = FindFrame(t, frame);
    if (!fr || !fr->entered) RaiseUntrappable(kErrInternal);
    const bool has_result = (flags & kRfHasResult) && t.cs.top >= t.cs.args;
    ValueSlot result = has_result ? t.slot(t.cs.args) : MakeEmptySlot();
    CopyRegisters(t.cs, fr->caller);
    t.frames.truncate(static_cast<std::size_t>(fr - t.frames.begin()));
    ObjectRunTime* rt = t.session->objects_rt.get();
    if (rt) CollectObjectsOf(*rt, t.cs);
    // An object result gives back the reference its result slot held; unstored, it lives
    // on the caller's call list until that call ends.
    if (rt && has_result && (result.type == VtScriptObject || result.type == VtHostObject) &&
        !result.isIndirect())
        rt->releaseResult(result.v.object);
    if (module && RunningCalls(*module)) --RunningCalls(*module);
    CarryStepping(t, debug_mode);
    if (has_result) {
        if (flags & kRfResultToHost) {
            ReleaseReturnValue(t);
            t.return_value = result;
        } else {
            if (flags & kRfVariantResult) result.flags |= kSlotVariant;
            Push(t, result);
        }
    }
    return (flags & kRfRunBoundary) != 0;
}

}  // namespace

bool ReturnFrame(ScriptThread& t) {
    return ReturnToCaller(t);
}

std::uint16_t BindCallArguments(std::uint16_t argc, const ValueSlot* argv, ScriptThread& t,
                                std::uint16_t filled) {
    try {
        CallState& cs = t.cs;
        ScriptModule& m = *cs.module;
        SymbolBlock sb = SymbolsOf(m);
        std::uint16_t nparams = sb.u16(cs.procedure + sym::kParamCount);
        if (argc + filled > nparams) return ZSI_S_ARGCOUNT;
        std::uint16_t first =
            static_cast<std::uint16_t>(((cs.flags & kRfHasResult) ? 1 : 0) + filled);
        std::uint16_t p = sb.u16(cs.procedure + sym::kLocalFirst);
        for (std::uint16_t i = 0; i < first && p; ++i) p = sb.u16(p + sym::kNextDecl);
        for (std::uint16_t i = 0; i < argc; ++i) {
            ValueSlot v = argv[i];
            std::uint16_t tw = p ? sb.u16(p + sym::kTypeWord) : 0;
            std::uint8_t dt = tw & 0xFF;
            if (tw & 0x0700)
                return ZSI_S_ARGTYPE;  // records and objects are not passed by the host
            if (v.isIndirect()) {
                if (!(tw & 0x0800) || !v.v.ptr) return ZSI_S_ARGTYPE;
                ValueSlot target;
                std::memcpy(&target, v.v.ptr, sizeof target);
                v = target;
            }
            static constexpr std::uint8_t kScalar[] = {0,        VtInteger,  VtLong,  VtSingle,
                                                       VtDouble, VtCurrency, VtString};
            if (dt == 0) {
                if (v.type > 15) return ZSI_S_ARGTYPE;
                v.flags |= kSlotVariant;
            } else if (dt <= 6) {
                if (v.type != kScalar[dt]) return ZSI_S_ARGTYPE;
            } else {
                return ZSI_S_ARGTYPE;
            }
            if (v.type == VtString) AddRefString(*t.session, v.v.str);
            ValueSlot& dst = t.slot(static_cast<std::uint16_t>(cs.args + (first + i) * kSlotBytes));
            ReleaseSlot(*t.session, dst);
            dst = v;
            if (p) p = sb.u16(p + sym::kNextDecl);
        }
        return 0;
    } catch (...) {
        return CaughtErrorNumber();
    }
}

void PopRunFrame(ScriptThread& t) {
    ReturnRelease(t);
    t.cs.flags &= static_cast<std::uint16_t>(~kRfHasResult);
    ReturnArgs(t);
    ReturnFrame(t);
}

std::uint16_t RunProcedure(ScriptModule& m, std::uint16_t proc, std::uint16_t argc,
                           const ValueSlot* argv, ScriptThread& t) {
    if (t.session->run_depth >= kMaxRunDepth) return kRunTooDeep;  // the thread stays untouched
    std::uint16_t before = t.cs.top;
    try {
        StartRun(m, proc, 0, t);
    } catch (...) {
        std::uint16_t n = CaughtErrorNumber();
        if (t.cs.top == before && !(t.cs.flags & kRfRunBoundary)) return n;
        // The frames return through the loop; an untrapped error still ends the run with 11.
        return RunInterpreterLoop(t, DispatchRunError(n, kTrappable, t));
    }
    t.cs.debug_mode = t.debug_mode;
    if (argc) {
        std::uint16_t st = BindCallArguments(argc, argv, t);
        if (st) {
            PopRunFrame(t);
            return st;
        }
    }
    if (!(t.session->debugger_off & 1)) t.cs.flags |= kRfHostEvents;
    return RunInterpreterLoop(t);
}

std::uint16_t RunCodeAt(ScriptModule& m, std::uint16_t code_offset, bool expression,
                        ScriptThread& t) {
    if (t.session->run_depth >= kMaxRunDepth) return kRunTooDeep;
    std::uint16_t record;
    try {
        // The code's objects go to the running procedure's list, which is opened now if it
        // has none yet.
        ObjectRunTime* rt = t.session->objects_rt.get();
        if (rt && !t.cs.temps && (t.cs.flags & kRfOwnCallList)) t.cs.temps = rt->openCallList();
        FrameRecord& fr = PushRecord(t, 0, 0, 0);
        SaveCaller(t, fr);
        record = fr.offset;
    } catch (...) {
        return CaughtErrorNumber();
    }
    CallState n;
    n.pending = t.cs.pending;
    n.module = &m;
    n.ip = code_offset;
    n.frame = record;
    n.top = n.floor = record;
    n.args = n.locals = static_cast<std::uint16_t>(record + kSlotBytes);
    n.flags = static_cast<std::uint16_t>(kRfRunBoundary | (expression ? kRfExpressionRun : 0));
    n.call_depth = 1;
    t.cs = n;
    ++RunningCalls(m);
    return RunInterpreterLoop(t);
}

RunBottom FindRunBottom(ScriptThread& t) {
    CallState* st = &t.cs;
    while (st && !(st->flags & kRfRunBoundary)) {
        FrameRecord* fr = st->frame ? FindFrame(t, st->frame) : nullptr;
        st = fr && fr->entered ? &fr->caller : nullptr;
    }
    FrameRecord* fr = st && st->frame ? FindFrame(t, st->frame) : nullptr;
    if (!fr) return {};
    return {true, st->frame, fr->caller};
}

void AbandonRun(ScriptThread& t, const RunBottom& bottom) {
    // Each procedure still on the way down counted itself as running in its module.
    for (CallState* st = &t.cs; st;) {
        if (st->module && RunningCalls(*st->module)) --RunningCalls(*st->module);
        if (st->flags & kRfRunBoundary) break;
        FrameRecord* fr = st->frame ? FindFrame(t, st->frame) : nullptr;
        st = fr && fr->entered ? &fr->caller : nullptr;
    }
    if (bottom.found) {
        PopFrameRecordsFrom(t, bottom.record);
        t.cs = bottom.before;
    } else {
        t.frames.clear();
        t.cs = CallState{};
    }
    if (ObjectRunTime* rt = t.session->objects_rt.get()) CollectObjectsOf(*rt, t.cs);
}

void UnwindThread(ScriptThread& t) {
    for (int guard = 0; t.cs.frame && guard < 100000; ++guard) {
        // Every frame returns through the return stub, each run boundary in turn.
        CallState* st = &t.cs;
        for (;;) {
            st->ip = kStubSpace | kReturnStub;
            st->debug_mode = 0;
            st->flags &= static_cast<std::uint16_t>(~(kRfHostEvents | kRfSuspendRequest));
            FrameRecord* fr = st->frame ? FindFrame(t, st->frame) : nullptr;
            if (!fr || !fr->caller.frame) break;
            st = &fr->caller;
        }
        std::uint16_t status = RunInterpreterLoop(t);
        if (status != 0 && !(status >= 2 && status <= 5) && t.cs.frame) {
            try {
                PopRunFrame(t);
            } catch (...) {
                t.frames.clear();
                t.cs = CallState{};
                if (ObjectRunTime* rt = t.session->objects_rt.get()) rt->setCallList(nullptr);
            }
        }
    }
}

#undef MEROK_CALL_STEP

}  // namespace merok::script
