// The steps of a call and a return that every call of a plain procedure runs: written once
// here and inlined into the frame routines of call_frames.cpp and into the decoded loop, which
// runs the whole call of a procedure of its own module without leaving its handlers.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/decoded_code.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/object_runtime.h"

namespace merok::script {

#define MEROK_CALL_STEP [[gnu::always_inline]] inline

inline constexpr std::uint16_t kRecordBytes = kFrameSlots * kSlotBytes;

// The place of procedure `sym`'s layout among those kept, or null when the module keeps none.
MEROK_CALL_STEP ProcedureLayout* LayoutPlace(ScriptModule& m, std::uint16_t sym) {
    auto* c = static_cast<DecodedCode*>(m.run_cache.get());
    return c ? &c->layouts[(sym >> 1) % c->layouts.size()] : nullptr;
}

MEROK_CALL_STEP bool IsKept(const ProcedureLayout* l, const ScriptModule& m, std::uint16_t sym) {
    return l && sym && l->symbol == sym && l->symbol_version == m.symbols.version &&
           l->symbols_used == m.symbols.used;
}

// The kept layout of a plain procedure `sym` (one set up before), or null.
MEROK_CALL_STEP const ProcedureLayout* PlainLayout(ScriptModule& m, std::uint16_t sym) {
    const ProcedureLayout* kept = LayoutPlace(m, sym);
    return IsKept(kept, m, sym) && kept->plain ? kept : nullptr;
}

// Places the five slots of a frame record on the stack at `base` (the top) and its record on
// the thread's side stack, the room for both checked; answers the record, its caller's
// registers not yet set.
MEROK_CALL_STEP FrameRecord& PlaceRecord(ScriptThread& t, std::uint16_t base, std::uint16_t symbol,
                                         std::uint32_t object, std::uint16_t previous_pending) {
    const std::uint16_t record = static_cast<std::uint16_t>(base + kRecordBytes);
    // Records of slots that were dropped without them go first.
    while (!t.frames.empty() && t.frames.back().offset > base) t.frames.pop_back();
    // Five empty slots (an empty slot is all zero bytes), the top one the frame's mark, which
    // names the record's index.
    std::memset(static_cast<void*>(&t.slot(static_cast<std::uint16_t>(base + kSlotBytes))), 0,
                kRecordBytes);
    ValueSlot& mark = t.slot(record);
    mark.type = kCallFrameMark;
    mark.extra = static_cast<std::uint32_t>(t.frames.size());
    t.cs.top = record;
    FrameRecord& fr = t.frames.push_uninitialised();
    fr.offset = record;
    fr.previous_pending = previous_pending;
    fr.object = object;
    fr.base = base;
    fr.symbol = symbol;
    fr.late_bound = false;
    fr.entered = false;
    fr.module = nullptr;
    fr.new_module = nullptr;
    fr.new_class = 0;
    return fr;
}

// Opening the frame of procedure `symbol` of the running module `m` for a call when the
// procedure is plain and set up before and there is room for its record and its result slot:
// what OpenCallFrame does, nothing of it able to raise. Answers the procedure's layout, or
// null, with nothing done, otherwise.
MEROK_CALL_STEP const ProcedureLayout* OpenPlainFrame(ScriptThread& t, ScriptModule& m,
                                                      std::uint16_t symbol) {
    const ProcedureLayout* l = PlainLayout(m, symbol);
    const std::uint16_t base = t.cs.top;
    if (!l || base + kRecordBytes + 2 * kSlotBytes > kValueStackSize || !t.frames.has_room())
        return nullptr;
    t.cs.pending = PlaceRecord(t, base, symbol, 0, t.cs.pending).offset;
    if (l->function) {
        t.cs.top += kSlotBytes;
        std::memset(static_cast<void*>(&t.top()), 0, sizeof(ValueSlot));
    }
    return l;
}

// A copy of the registers in four 16-byte moves: the compiler makes a plain assignment in the
// decoded loop a string move, which counts its 4-byte steps one by one.
MEROK_CALL_STEP void CopyRegisters(CallState& to, const CallState& from) {
#if defined(__SSE2__)
    static_assert(sizeof(CallState) == 64 && std::is_trivially_copyable_v<CallState>);
    const auto* in = reinterpret_cast<const __m128i*>(&from);
    auto* out = reinterpret_cast<__m128i*>(&to);
    const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
    const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
    _mm_storeu_si128(out, a);
    _mm_storeu_si128(out + 1, b);
    _mm_storeu_si128(out + 2, c);
    _mm_storeu_si128(out + 3, d);
#else
    to = from;
#endif
}

// The record of an entered frame: the caller's registers saved, their top the stack height
// from before the frame.
MEROK_CALL_STEP void SaveCaller(ScriptThread& t, FrameRecord& fr) {
    CopyRegisters(fr.caller, t.cs);
    fr.caller.top = fr.base;
    fr.entered = true;
}

// The registers of procedure `sym` of layout `l` as it starts, its frame record at `record`
// and the stack's top at `top`.
MEROK_CALL_STEP void WriteRegisters(CallState& cs, ScriptModule& m, std::uint16_t sym,
                                    const ProcedureLayout& l, std::uint16_t record,
                                    std::uint32_t object, std::uint16_t top, std::uint16_t flags,
                                    std::uint16_t debug_mode, std::uint16_t call_depth) {
    const auto args = static_cast<std::uint16_t>(record + kSlotBytes);
    cs.module = &m;
    cs.ip = l.entry;
    cs.object = object;
    cs.temps = nullptr;
    cs.handlers = 0;
    cs.statement = kNoAddr;
    cs.resume = kNoAddr;
    cs.top = top;
    cs.frame = record;
    cs.args = args;
    cs.locals = static_cast<std::uint16_t>(args + l.arg_slots * kSlotBytes);
    cs.floor = top;
    cs.pending = 0;
    cs.procedure = sym;
    cs.line = 0;
    cs.debug_mode = debug_mode;
    cs.flags = flags;
    cs.arg_slots = l.arg_slots;
    cs.local_size = l.local_size;
    cs.gosub_depth = 0;
    cs.call_depth = call_depth;
}

// The value type a plain scalar or Variant result (not an object of a class) starts with, as
// a zero value; ProcedureLayout::kNoScalarStart for any other type.
constexpr std::uint8_t ScalarStartType(std::uint16_t type_word) {
    constexpr std::uint8_t kStartType[] = {VtEmpty,  VtInteger,  VtLong,  VtSingle,
                                           VtDouble, VtCurrency, VtString};
    if ((type_word & (kTwClass | kTwHostClass)) || (type_word & 0xFF) >= std::size(kStartType))
        return ProcedureLayout::kNoScalarStart;
    return kStartType[type_word & 0xFF];
}

// A result slot as the zero value of type `type` it starts with.
MEROK_CALL_STEP void StartResult(ValueSlot& r, std::uint8_t type) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.type = type;
}

// The object an argument slot carries by value (a slot of its own, not a reference), or 0.
MEROK_CALL_STEP std::uint32_t CarriedObject(const ValueSlot& v) {
    const bool object = v.type == VtScriptObject || v.type == VtHostObject;
    return object && !(v.flags & (kSlotIndirect | kSlotArray | kSlotList)) ? v.v.object : 0;
}

// An argument slot is the parameter's storage: like a variable it holds a reference of the
// object it carries, so storing into the parameter never releases the caller's one.
MEROK_CALL_STEP void HoldArguments(ScriptThread& t, ObjectRunTime& rt) {
    const std::uint16_t first =
        static_cast<std::uint16_t>(t.cs.args + ((t.cs.flags & kRfHasResult) ? kSlotBytes : 0));
    for (std::uint16_t o = first; o < t.cs.locals; o += kSlotBytes)
        if (std::uint32_t h = CarriedObject(t.slot(o))) rt.addRef(h);
    t.cs.flags |= kRfArgsHeld;
}

// The run time's objects go to the call list of the procedure whose registers are `cs`.
MEROK_CALL_STEP void CollectObjectsOf(ObjectRunTime& rt, CallState& cs) {
    if (!cs.temps && (cs.flags & kRfOwnCallList))
        rt.deferCallList(&cs.temps);
    else
        rt.setCallList(cs.temps);
}

// Entering the frame at `fr`, the pending one, when it calls procedure `sym` of module `m`, a
// plain one with a scalar or Variant result or none: what EnterPendingFrame and its setup of
// the procedure do for it, every check made before anything changes. False, with nothing done,
// for any other procedure and for an entry that fails (EnterPendingFrame then raises).
MEROK_CALL_STEP bool EnterLaidOutFrame(ScriptThread& t, FrameRecord& fr, ScriptModule& m,
                                       std::uint16_t sym, const ProcedureLayout* l) {
    CallState& cs = t.cs;
    const std::uint16_t record = fr.offset;
    const std::uint32_t locals = record + kSlotBytes + l->arg_slots * kSlotBytes;
    const std::uint32_t end = locals + l->local_size;
    if (std::uint32_t{cs.top} + kSlotBytes != locals || record + l->frame_need > kValueStackSize ||
        RunningCalls(m) == 0xFFFF || (l->function && l->start_type == l->kNoScalarStart))
        return false;
    if (l->function) StartResult(t.slot(static_cast<std::uint16_t>(record + kSlotBytes)), l->start_type);
    ++RunningCalls(m);
    cs.pending = fr.previous_pending;
    SaveCaller(t, fr);
    // Debug modes are bits: 1 single steps, 2 stepping carries into calls, 4 stepping resumes
    // when this procedure returns. A callee keeps its caller's mode only when it carries in.
    const std::uint16_t debug_mode = (cs.debug_mode & 2) ? cs.debug_mode : 0;
    const auto flags = static_cast<std::uint16_t>((cs.flags & kRfHostEvents) | l->entry_flags);
    if (l->local_size) std::memset(StackBytes(t) + locals, 0, l->local_size);
    WriteRegisters(cs, m, sym, *l, record, fr.object,
                   static_cast<std::uint16_t>(end - kSlotBytes), flags, debug_mode,
                   static_cast<std::uint16_t>(cs.call_depth + 1));
    if (ObjectRunTime* rt = t.session->objects_rt.get()) {
        rt->deferCallList(&cs.temps);
        HoldArguments(t, *rt);
    }
    t.session->debug_mode = debug_mode;
    return true;
}

// Entering the frame at `fr` as EnterLaidOutFrame does, the layout of procedure `sym` of `m`
// looked up first.
MEROK_CALL_STEP bool EnterPlainFrameOf(ScriptThread& t, FrameRecord& fr, ScriptModule& m,
                                       std::uint16_t sym) {
    const ProcedureLayout* l = PlainLayout(m, sym);
    return l && EnterLaidOutFrame(t, fr, m, sym, l);
}

// Entering the pending frame when it is the one OpenPlainFrame opened last, in the running
// module `m`, with the layout `l` it answered: nothing that could have written the kept
// layouts ran since (the decoded loop forgets the layout whenever it leaves its handlers).
MEROK_CALL_STEP bool EnterOpenedFrame(ScriptThread& t, ScriptModule& m, const ProcedureLayout* l) {
    if (t.frames.empty()) return false;
    FrameRecord& fr = t.frames.back();
    if (fr.offset != t.cs.pending || fr.entered || fr.symbol != l->symbol) return false;
    return EnterLaidOutFrame(t, fr, m, fr.symbol, l);
}

// Entering the frame opened last when it calls a plain procedure and binds no object late.
MEROK_CALL_STEP bool EnterPlainFrame(ScriptThread& t) {
    if (t.frames.empty()) return false;
    FrameRecord& fr = t.frames.back();
    ScriptModule* const caller = t.cs.module;
    if (fr.offset != t.cs.pending || fr.entered || fr.new_module || fr.late_bound || !caller)
        return false;
    return EnterPlainFrameOf(t, fr, fr.module ? *fr.module : *caller, fr.symbol);
}

// Stepping carries out of a callee whose debug mode was `callee_mode` into the caller, whose
// registers are back.
MEROK_CALL_STEP void CarryStepping(ScriptThread& t, std::uint16_t callee_mode) {
    if (t.session->debug_mode == 0 && (t.cs.debug_mode & 2)) {
        t.cs.debug_mode = (callee_mode & 4) ? 1 : 0;
    } else if (callee_mode & (2 | 4)) {
        t.cs.debug_mode = t.session->debug_mode = (callee_mode & 2) ? 3 : 1;
    }
}

// The three steps of the return stub at once, for a frame that has nothing to release that
// could run code or raise (locals of numbers, fixed texts and a few strings only, no objects,
// no list of objects, no run boundary); false, with nothing done, for any other frame.
MEROK_CALL_STEP bool ReturnPlainFrame(ScriptThread& t) {
    static constexpr ProcedureLayout kNoStrings{};
    CallState& cs = t.cs;
    const std::uint16_t flags = cs.flags;
    // The flags tested together: every frame set up from a layout whose locals are empty says
    // they are plain too (ProcedureLayout::plain_locals), so one compare covers both.
    constexpr std::uint16_t kNotPlain = kRfExpressionRun | kRfRunBoundary | kRfResultToHost;
    constexpr std::uint16_t kPlain = kRfFrameReady | kRfPlainLocals;
    if ((flags & (kPlain | kNotPlain)) != kPlain || cs.temps ||
        cs.top != cs.locals + cs.local_size - kSlotBytes)
        return false;
    std::uint8_t* const bytes = StackBytes(t);
    // The result slot or argument 1, and the slot after the last argument.
    ValueSlot* const first = reinterpret_cast<ValueSlot*>(bytes + cs.args);
    ValueSlot* const end = reinterpret_cast<ValueSlot*>(bytes + cs.locals);
    const bool has_result = (flags & kRfHasResult) != 0;
    ValueSlot* const arguments = first + (has_result ? 1 : 0);
    // Arguments that carry an object, or an object result, release it (which may run code).
    for (ValueSlot* v = first; v < end; ++v)
        if (CarriedObject(*v)) return false;
    // The frame's mark names its record (FindFrame's first step, inline here).
    const std::uint32_t index = cs.frame < kValueStackSize ? t.slot(cs.frame).extra : ~0u;
    FrameRecord* fr = index < t.frames.size() && t.frames[index].offset == cs.frame
                          ? &t.frames[index]
                          : FindFrame(t, cs.frame);
    if (!fr || !fr->entered) return false;
    // The strings among the locals, from the procedure's kept layout.
    const ProcedureLayout* strings = &kNoStrings;
    if (cs.local_size && !(strings = PlainLayout(*cs.module, cs.procedure))) return false;
    for (ValueSlot* v = end; v-- > arguments;) {
        if (v->type == VtString)
            ReleaseSlot(*t.session, *v);
        else
            v->setEmpty();
    }
    if (cs.local_size) {
        std::uint8_t* const locals = bytes + cs.locals;
        for (std::uint8_t i = 0; i < strings->string_locals; ++i)
            ReleaseString(*t.session, LoadU32(locals + strings->string_offsets[i]));
        std::memset(locals, 0, cs.local_size);
    }
    ValueSlot result = *first;
    const std::uint16_t debug_mode = cs.debug_mode;
    ScriptModule* const module = cs.module;
    // No list of objects was opened: the caller's becomes current again.
    CopyRegisters(cs, fr->caller);
    t.frames.truncate(static_cast<std::size_t>(fr - t.frames.begin()));
    if (ObjectRunTime* rt = t.session->objects_rt.get()) CollectObjectsOf(*rt, cs);
    if (module && RunningCalls(*module)) --RunningCalls(*module);
    if (debug_mode || (cs.debug_mode & 2)) CarryStepping(t, debug_mode);
    if (has_result) {
        if (flags & kRfVariantResult) result.flags |= kSlotVariant;
        // Push's steps written out: the loop's body is too large for it to be inlined there.
        if (cs.top + 2 * kSlotBytes > kValueStackSize) RaiseRunError(kErrStackSpace);
        cs.top += kSlotBytes;
        t.top() = result;
    }
    return true;
}

#undef MEROK_CALL_STEP

}  // namespace merok::script
