// Instructions on script objects: NEW, method frames, Me, fields, DELETE, ON EVENT, the
// variables of other modules, and the release of an instance's members.
#include "script/runtime/objects/object_ops.h"

#include <cstring>
#include <tuple>
#include <vector>

#include "script/core/linker.h"
#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/runtime/containers/record_layout.h"
#include "script/runtime/objects/class_override.h"
#include "script/runtime/objects/host_registration.h"

namespace merok::script {
namespace {

// Null for an unknown handle, for a host object and for an instance whose member data is gone, so
// a caller has one test to make before it touches the data. The cast is valid only after the check
// of the kind.
ScriptInstance* LiveInstance(ObjectRunTime& rt, std::uint32_t handle) {
    ObjectBase* obj = rt.find(handle);
    if (!obj || obj->kind != ObjectKind::Script) return nullptr;
    auto* inst = static_cast<ScriptInstance*>(obj);
    return inst->data ? inst : nullptr;
}

}  // namespace

// A session without an object run time can't carry out an object instruction, so this raises an
// error that the script cannot trap.
ObjectRunTime& ObjectsOf(ScriptSession& s) {
    if (!s.objects_rt) RaiseUntrappable(kErrInternal);
    return *s.objects_rt;
}

std::uint16_t ResolveReference(ScriptModule& m, std::uint16_t symbol, ScriptModule*& found) {
    found = &m;
    return ResolveExternalName(symbol, found, m);
}

// The returned offset is valid only in the returned module, so the two must be used together.
// Symbol 0 gives a null module, which is how the walk over base classes in DeleteInstanceContents
// ends.
std::pair<ScriptModule*, std::uint16_t> DefiningSymbol(ScriptModule& m, std::uint16_t symbol) {
    if (!symbol) return {nullptr, 0};
    if (!(SymbolsOf(m).flags(symbol) & kSymFlagReference)) return {&m, symbol};
    ScriptModule* found = nullptr;
    std::uint16_t s = ResolveReference(m, symbol, found);
    return {found, s};
}

// An indirect slot points at the variable that holds the handle, so the handle is read from there.
// A slot of another type and a null pointer both give 0.
std::uint32_t ObjectHandleOf(const ValueSlot& v) {
    if (v.type != VtScriptObject && v.type != VtHostObject) return 0;
    if (!v.isIndirect()) return v.v.object;
    return v.v.ptr ? LoadU32(v.v.ptr) : 0;
}

// The slot takes no reference of its own, so whoever stores it for longer must add one. An unknown
// handle gives an empty slot.
ValueSlot ObjectSlot(ObjectRunTime& rt, std::uint32_t handle) {
    ValueSlot v = MakeEmptySlot();
    ObjectBase* obj = rt.find(handle);
    if (!obj) return v;
    v.v.object = handle;
    v.type = obj->kind == ObjectKind::Script ? VtScriptObject : VtHostObject;
    v.extra = obj->module;
    v.aux = obj->classSymbol;
    return v;
}

void NewScriptObject(ScriptThread& t, std::uint16_t classSymbol) {
    auto [cm, cls] = DefiningSymbol(*t.cs.module, classSymbol);
    if (!cm || SymbolsOf(*cm).kind(cls) != kSymClass) RaiseUntrappable(kErrInternal);
    SymbolBlock sb = SymbolsOf(*cm);
    ObjectRunTime& rt = ObjectsOf(*t.session);
    // The class, its instance size and its constructor are all read from the defining module, and
    // cm goes to OpenFrame as well, because the offset in kSubNew means nothing in the calling
    // module.
    std::uint32_t h = rt.createScriptInstance(cm->id(), cls, sb.u16(cls + sym::kInstanceSize));
    Push(t, ObjectSlot(rt, h));
    // The constructor runs on the new instance; the instance stays below its frame as the
    // value of the NEW expression.
    OpenFrame(t, sb.u16(cls + sym::kSubNew), h, false, cm);
}

// With me set, the method runs on the current object and nothing is taken from the stack.
// Otherwise the object is on top; its handle must be read before the slot is dropped and the frame
// opened in its place.
void OpenMethodFrame(ScriptThread& t, std::uint16_t symbol, bool me, bool late) {
    ObjectRunTime& rt = ObjectsOf(*t.session);
    if (me) {
        if (rt.isNothing(t.cs.object)) RaiseRunError(kErrObjectNotSet);
        OpenFrame(t, symbol, t.cs.object, late);
        return;
    }
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    std::uint32_t h = ObjectHandleOf(t.top());
    t.cs.top -= kSlotBytes;  // object slots hold no reference of their own
    if (SymbolsOf(*t.cs.module).kind(symbol) == kSymHostMethod) {
        // The object becomes the call's first argument; a missing one is left to the call,
        // which may take the default class.
        if (h && rt.isNothing(h)) RaiseRunError(kErrObjectNotSet);
        OpenFrame(t, symbol, 0, false);
        Push(t, h ? ObjectSlot(rt, h) : MakeEmptySlot());
        return;
    }
    if (rt.isNothing(h)) RaiseRunError(kErrObjectNotSet);
    OpenFrame(t, symbol, h, true);
}

void PushMe(ScriptThread& t) {
    ObjectRunTime& rt = ObjectsOf(*t.session);
    ValueSlot v = t.cs.object ? ObjectSlot(rt, t.cs.object) : MakeEmptySlot();
    // The type is set even when there is no current object, so ObjectHandleOf reads the slot as an
    // object instead of turning it away by its type.
    v.type = VtScriptObject;
    Push(t, v);
}

std::uint8_t* MemberStorage(ScriptThread& t, std::uint32_t object, ScriptModule& m,
                            std::uint16_t member) {
    return MemberStorage(t, object, m, member, VariableStorageSize(m, member));
}

std::uint8_t* MemberStorage(ScriptThread& t, std::uint32_t object, ScriptModule& m,
                            std::uint16_t member, std::size_t size) {
    ScriptInstance* inst = LiveInstance(ObjectsOf(*t.session), object);
    if (!inst) RaiseRunError(kErrObjectNotSet);
    std::size_t off = SymbolsOf(m).u16(member + sym::kStorage);
    // The member has to end inside the instance. With a size of 12, a 4-byte member at offset 8
    // just fits, while an 8-byte one would end at 16 and raises an untrappable error.
    if (off + size > inst->size) RaiseUntrappable(kErrInternal);
    return inst->data.get() + off;
}

void ObjectField(ScriptThread& t, std::uint8_t op, std::uint16_t operand) {
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    const bool ext = op == BC_LOAD_FIELD_EXT || op == BC_LOAD_FIELD_EXT_B ||
                     op == BC_REF_FIELD_EXT || op == BC_REF_FIELD_EXT_B;
    // This range test needs the load opcodes to stay next to each other, from BC_LOAD_FIELD to
    // BC_LOAD_FIELD_EXT_B; an opcode placed between them would be treated as a load.
    const bool load = op >= BC_LOAD_FIELD && op <= BC_LOAD_FIELD_EXT_B;
    ScriptModule* m = t.cs.module;
    // For the EXT forms m becomes the defining module, and from here on the member's offset, size
    // and type must all be read through m.
    std::uint16_t member = ext ? ResolveReference(*t.cs.module, operand, m) : operand;
    ValueSlot rec = t.top();
    std::uint8_t* storage;
    if (rec.type == VtRecord) {
        if (!rec.v.ptr) RaiseRunError(kErrObjectNotSet);
        // The member must lie inside the record's TYPE, whichever member the instruction names.
        const std::size_t off = SymbolsOf(*m).u16(member + sym::kStorage);
        if (off + VariableStorageSize(*m, member) >
            RecordLayoutOf(*t.session, rec.extra, rec.aux).size)
            RaiseUntrappable(kErrInternal);
        storage = static_cast<std::uint8_t*>(rec.v.ptr) + off;
    } else if (rec.type == VtScriptObject) {
        storage = MemberStorage(t, ObjectHandleOf(rec), *m, member);
    } else {
        RaiseRunError(kErrObjectNotSet);
    }
    // The object slot goes only after the storage is found, and before the push, so the value or
    // reference takes its place.
    t.cs.top -= kSlotBytes;
    if (load)
        PushVariable(t, storage, *m, member);
    else
        PushVariableRef(t, storage, *m, member);
}

void ExternalVariable(ScriptThread& t, std::uint16_t symbol, bool reference) {
    ScriptModule* m = nullptr;
    std::uint16_t s = ResolveReference(*t.cs.module, symbol, m);
    // Storage and type both come from the defining module; the symbol of the calling module is
    // only a reference to it.
    std::uint8_t* storage = VariableStorage(t, *m, s);
    if (reference)
        PushVariableRef(t, storage, *m, s);
    else
        PushVariable(t, storage, *m, s);
}

void DeleteObject(ScriptThread& t) {
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    ValueSlot v = t.top();
    ObjectRunTime& rt = ObjectsOf(*t.session);
    std::uint32_t h = ObjectHandleOf(v);
    rt.requireLive(h);
    rt.deleteObject(h);
    // The variable becomes Nothing even when the host kept its object.
    if (v.isIndirect() && v.v.ptr) {
        // The handle is read from the variable again because deleteObject ran in between. The
        // variable is cleared before the release, so that whatever the release sets off already
        // finds Nothing there.
        std::uint32_t old = LoadU32(v.v.ptr);
        StoreU32(v.v.ptr, 0);
        if (old) rt.release(old);
    }
    t.cs.top -= kSlotBytes;
}

void OnEvent(ScriptThread& t, std::uint16_t event, std::uint16_t handler, bool remove) {
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    ObjectRunTime& rt = ObjectsOf(*t.session);
    std::uint32_t h = ObjectHandleOf(t.top());
    rt.requireLive(h);
    // The binding keeps the id of the handler's defining module and the symbol there, which
    // RaiseHostEvent later uses to start the run. For handler 0 it gets the current module's id
    // and symbol 0.
    auto [hm, hs] = DefiningSymbol(*t.cs.module, handler);
    std::uint32_t module = hm ? hm->id() : t.cs.module->id();
    if (remove)
        rt.removeEventBinding(h, event, module, hs);
    else
        rt.addEventBinding(h, event, module, hs);
    t.cs.top -= kSlotBytes;
}

void LateBoundTarget(ScriptThread& t, std::uint32_t object, ScriptModule*& m,
                     std::uint16_t& symbol) {
    ObjectBase* obj = ObjectsOf(*t.session).find(object);
    if (!obj || obj->kind != ObjectKind::Script) return;
    if (!SymbolsOf(*m).u16(symbol + sym::kOwnerClass)) return;
    ScriptModule* cm = ModuleById(obj->module);
    if (!cm) return;
    // The search works on copies, so m and symbol still name the original method when no override
    // is found.
    ScriptModule* mm = m;
    std::uint16_t ss = symbol;
    if (FindClassOverride(mm, ss, *cm, obj->classSymbol)) {
        m = mm;
        symbol = ss;
    }
}

void DeleteInstanceContents(ScriptSession& s, ScriptInstance& inst) {
    ScriptThread* t = s.current ? s.current : s.main_thread;
    ScriptModule* cm = ModuleById(inst.module);
    if (!t || !cm || !IsLoadedModule(s, cm) || SymbolsOf(*cm).kind(inst.classSymbol) != kSymClass)
        return;
    std::uint16_t del = SymbolsOf(*cm).u16(inst.classSymbol + sym::kSubDelete);
    // At the depth limit the Delete procedure is skipped, but the members are still released
    // below.
    if (del && s.run_depth < kMaxRunDepth) {
        // The class's Delete procedure runs on the instance; its status is ignored. It polls
        // the host as any run does, so that the host can stop a Delete that does not end.
        std::uint16_t before = t->cs.top;
        try {
            StartRun(*cm, del, inst.handle, *t);
            if (!(s.debugger_off & 1)) t->cs.flags |= kRfHostEvents;
            RunToEnd(*t, RunInterpreterLoop(*t));
        } catch (...) {
            // A changed stack top together with the boundary flag shows that StartRun had opened
            // its frame, so the error is handed to that run and the run is brought to its end. If
            // the start itself failed, there is no frame to finish.
            if (t->cs.top != before && (t->cs.flags & kRfRunBoundary))
                RunToEnd(*t, RunInterpreterLoop(*t, DispatchRunError(CaughtErrorNumber(),
                                                                      kTrappable, *t)));
        }
    }
    // The members of the class, then of each base class.
    ScriptModule* m = cm;
    std::uint16_t c = inst.classSymbol;
    // The walk comes after Delete, which may still use the members. Every class in the chain works
    // on the same instance data. The limit of 256 steps ends the loop even if the parent links
    // form a ring.
    for (int guard = 0; m && c && guard < 256; ++guard) {
        if (SymbolsOf(*m).kind(c) != kSymClass) break;
        ReleaseMemberVariables(*t, *m, c, inst.data.get(), inst.size);
        std::tie(m, c) = DefiningSymbol(*m, SymbolsOf(*m).u16(c + sym::kParentClass));
    }
}

std::uint16_t RaiseHostEvent(ScriptSession& s, std::uint32_t key, std::uint16_t event,
                             std::uint16_t argc, const ValueSlot* argv) {
    ObjectRunTime& rt = ObjectsOf(s);
    HostObjectCell* cell = key ? rt.lookupKey(key) : nullptr;
    if (!cell || !s.current) return ZSI_S_NOTAVAILABLE;
    const std::uint32_t h = cell->handle;
    if (!rt.nextLiveBinding(event, h)) return ZSI_S_NOTAVAILABLE;
    // Every live handler of the event runs in turn, newest binding first.
    std::vector<EventBinding> handlers;
    // The matching bindings are copied because a handler can add or remove bindings while it runs.
    // The set is fixed at the start: a binding added by a handler waits for the next event.
    for (const EventBinding& b : cell->bindings)
        if (b.eventId == event) handlers.push_back(b);
    ScriptThread& t = *s.current;
    ReleaseReturnValue(t);
    std::uint16_t status = 0;
    for (const EventBinding& b : handlers) {
        ScriptModule* hm = ModuleById(b.module);
        // Checked before each handler, since an earlier one may have unloaded the module or
        // deleted the object.
        if (!hm || !IsLoadedModule(s, hm) || !rt.find(h)) continue;
        if (s.run_depth >= kMaxRunDepth) return kRunTooDeep;
        StartRun(*hm, b.handler, 0, t);
        t.cs.debug_mode = t.debug_mode;
        // The first parameter receives the object: it must be of the object's host class.
        SymbolBlock sb = SymbolsOf(*hm);
        std::uint16_t p = sb.u16(b.handler + sym::kLocalFirst);
        if ((t.cs.flags & kRfHasResult) && p) p = sb.u16(p + sym::kNextDecl);
        std::uint16_t tw = p ? sb.u16(p + sym::kTypeWord) : 0;
        bool fits = false;
        if (p && (tw & kTwHostClass) && !(tw & (kTwArray | kTwList))) {
            // The classes are compared by id, because the handler's module may name the class
            // through a symbol of its own. The frame is already open at this point, so a refusal
            // has to pop it.
            auto [pm, pc] = DefiningSymbol(*hm, sb.u16(p + sym::kSecondWord));
            fits = pm && SymbolsOf(*pm).kind(pc) == kSymHostClass &&
                   SymbolsOf(*pm).u16(pc + hostclass::kClassId) == cell->context.class_id;
        }
        if (!fits) {
            PopRunFrame(t);
            return ZSI_S_BADARG;
        }
        // If the handler has a result, its slot comes first in the argument area and the object
        // goes one slot further.
        ValueSlot& first = t.slot(
            static_cast<std::uint16_t>(t.cs.args + ((t.cs.flags & kRfHasResult) ? kSlotBytes : 0)));
        first = ObjectSlot(rt, h);
        // This reference keeps the object alive while the handler runs; it is given back when
        // binding the arguments fails and when the run ends. The 1 passed to BindCallArguments
        // leaves the first parameter to the object, so argv[0] goes to the second.
        rt.addRef(h);
        if (std::uint16_t st = BindCallArguments(argc, argv, t, 1)) {
            PopRunFrame(t);
            rt.release(h);
            return st;
        }
        t.cs.flags |= kRfEventChain | kRfHostEvents;
        status = RunInterpreterLoop(t);
        // A suspended run still has its frame and uses the object, so the reference is not
        // released here.
        if (status == kRunSuspended || status == kRunSuspended3) return status;
        rt.release(h);
        // A run that ends in any other way than kRunDone stops the chain, and its status goes back
        // to the host.
        if (status != kRunDone) break;
    }
    return status;
}

}  // namespace merok::script
