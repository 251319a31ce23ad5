// Instructions on host objects: NEW of a host class (35, 32), BIND, host property loads and
// references, and the frames of host procedures and host-class members, run to completion
// through the host calls (host_calls.h).
#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/host_registration.h"
#include "script/runtime/objects/object_ops.h"
#include "script/runtime/operators/operators.h"

namespace merok::script {
namespace {

const HostClassInfo& RequireClass(ScriptSession& s, ScriptModule& m, std::uint16_t classSymbol) {
    const HostClassInfo* cls = HostClassOf(s, m, classSymbol);
    if (!cls) RaiseUntrappable(kErrInternal);
    return *cls;
}

// A frame's result that is an object gives back the reference the host call gave it, as a
// returning function does: unstored, it lives on the caller's call list.
void GiveBackResultReference(ScriptSession& s, const ValueSlot& r) {
    if ((r.type == VtHostObject || r.type == VtScriptObject) && !r.isIndirect() && r.v.object &&
        s.objects_rt)
        s.objects_rt->releaseResult(r.v.object);
}

// Drops the frame whose record is at `record` with its argument slots; answers the result
// slot (taken out of the frame) when `result`.
ValueSlot DropHostFrame(ScriptThread& t, std::uint16_t record, bool result) {
    const std::uint16_t count = static_cast<std::uint16_t>((t.cs.top - record) / kSlotBytes);
    ValueSlot r = MakeEmptySlot();
    if (result && count) {
        ValueSlot& first = t.slot(static_cast<std::uint16_t>(record + kSlotBytes));
        r = first;
        first = MakeEmptySlot();
    }
    DropSlotsAbove(t, record);
    PopRelease(t);  // the record itself
    return r;
}

}  // namespace

void RunHostCall(ScriptThread& t, std::uint16_t record, ScriptModule& m, std::uint16_t symbol) {
    const std::uint16_t count = static_cast<std::uint16_t>((t.cs.top - record) / kSlotBytes);
    ValueSlot* slots = count ? &t.slot(static_cast<std::uint16_t>(record + kSlotBytes)) : nullptr;
    const bool result = HasResult(m, symbol);
    if (SymbolsOf(m).kind(symbol) == kSymHostMethod)
        CallHostMember(t, m, symbol, slots, count);
    else
        CallRegisteredProcedure(t, m, symbol, slots, count);
    ValueSlot r = DropHostFrame(t, record, result);
    if (!result) return;
    GiveBackResultReference(*t.session, r);
    Push(t, r);
}

void NewHostObjectFrame(ScriptThread& t, std::uint16_t classSymbol) {
    auto [cm, cls] = DefiningSymbol(*t.cs.module, classSymbol);
    if (!cm || SymbolsOf(*cm).kind(cls) != kSymHostClass) RaiseUntrappable(kErrInternal);
    std::uint16_t ctor = SymbolsOf(*cm).u16(cls + hostclass::kConstructor);
    if (!ctor) {
        ValueSlot out = MakeEmptySlot();
        NewHostObject(out, *cm, cls, nullptr, 0, t);
        Push(t, out);
        return;
    }
    // The constructor's frame: its arguments follow the slot the new object will take.
    OpenFrame(t, ctor, 0, false, cm);
    FrameRecord* fr = FindFrame(t, t.cs.pending);
    fr->new_module = cm;
    fr->new_class = cls;
    if (!HasResult(*cm, ctor)) Push(t, MakeEmptySlot());
}

void CallNewProduct(ScriptThread& t) {
    const std::uint16_t record = t.cs.pending;
    FrameRecord* fr = record ? FindFrame(t, record) : nullptr;
    if (!fr || fr->entered || !fr->new_module) RaiseUntrappable(kErrInternal);
    const std::uint16_t count = static_cast<std::uint16_t>((t.cs.top - record) / kSlotBytes);
    if (!count) RaiseUntrappable(kErrInternal);
    ScriptModule& cm = *fr->new_module;
    const std::uint16_t cls = fr->new_class;
    t.cs.pending = fr->previous_pending;
    ValueSlot* slots = &t.slot(static_cast<std::uint16_t>(record + kSlotBytes));
    ValueSlot out = MakeEmptySlot();
    NewHostObject(out, cm, cls, slots + 1, static_cast<std::uint16_t>(count - 1), t);
    DropHostFrame(t, record, false);
    Push(t, out);
}

void LoadProductProperty(ScriptThread& t, std::uint16_t propertySymbol) {
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    ValueSlot& top = t.top();
    if (top.typeWord() == VtEmpty) RaiseRunError(kErrObjectNotSet);
    ObjectRunTime& rt = ObjectsOf(*t.session);
    const std::uint32_t h = ObjectHandleOf(top);
    if (rt.requireLive(h).kind == ObjectKind::Script) return;  // a script object stays as it is
    GetHostPropertyValue(t, *t.cs.module, propertySymbol, h, top);
}

void RefProductProperty(ScriptThread& t, std::uint16_t propertySymbol) {
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    ValueSlot& top = t.top();
    if (top.typeWord() == VtEmpty) RaiseRunError(kErrObjectNotSet);
    if (top.type == VtHostProperty) {  // the object of a nested property
        ScriptModule* m = ModuleById(top.extra);
        const std::uint32_t h = top.v.object;
        if (!m || ObjectsOf(*t.session).isNothing(h)) RaiseRunError(kErrObjectNotSet);
        GetHostPropertyValue(t, *m, top.aux, h, top);
    }
    ValueSlot ref = MakeEmptySlot();
    ref.v.object = ObjectHandleOf(top);
    ref.aux = propertySymbol;
    ref.extra = t.cs.module->id();
    ref.setTypeWord(static_cast<std::uint16_t>(kTypeWordIndirect | VtHostProperty));
    ReleaseSlot(*t.session, top);
    top = ref;
}

void StoreHostProperty(ScriptSession& s, std::uint32_t object, std::uint32_t owner,
                       std::uint16_t property, ValueSlot& value) {
    ScriptModule* m = ModuleById(owner);
    if (!m || !s.current || SymbolsOf(*m).kind(property) != kSymHostProperty)
        RaiseUntrappable(kErrInternal);
    // The value takes the property's declared scalar type first, as any assignment does.
    static constexpr std::uint8_t kScalar[] = {VtEmpty,  VtInteger,  VtLong,  VtSingle,
                                               VtDouble, VtCurrency, VtString};
    const std::uint16_t tw = SymbolsOf(*m).u16(property + hostprop::kTypeWord);
    const std::uint8_t dt = tw & 0xFF;
    if (!(tw & 0xFF00) && dt >= kDtInteger && dt <= kDtString && value.type != kScalar[dt])
        OperatorTable[kConvertEntry + kScalar[dt]](s, &value);
    SetHostPropertyValue(*s.current, *m, property, object, value);
}

void BindObject(ScriptThread& t, std::uint16_t classSymbol) {
    if (t.cs.top <= t.cs.floor) RaiseUntrappable(kErrInternal);
    ValueSlot& top = t.top();
    if (top.type != VtString || top.isIndirect()) RaiseRunError(kErrTypeMismatch);
    const HostClassInfo& cls = RequireClass(*t.session, *t.cs.module, classSymbol);
    ObjectRunTime& rt = ObjectsOf(*t.session);
    const std::uint32_t h = rt.bindNamedObject(cls, top.v.str);
    ReleaseSlot(*t.session, top);
    top = MakeEmptySlot();
    RaisePendingHostError(*t.session);
    if (!h) RaiseRunError(kErrNoNamedObject);
    top = ObjectSlot(rt, h);
}

}  // namespace merok::script
