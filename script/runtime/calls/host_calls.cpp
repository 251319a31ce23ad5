// Host procedures, host-class methods and properties, NEW of a host class.
#include "script/runtime/calls/host_calls.h"

#include <cstring>
#include <vector>

#include "script/core/data_types.h"
#include "script/core/linker.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/host_registration.h"
#include "zsi_register.h"

namespace merok::script {
namespace {

// Marks a slot that carries a host object by key instead of by run-time handle.
// PrepareValueForHost writes it, and CallRegisteredProcedure looks for it in the result slot.
constexpr std::uint8_t kHostObjectKeyType = 32;

ObjectRunTime& Objects(ScriptThread& t) {
    if (!t.session->objects_rt) RaiseUntrappable(kErrInternal);
    return *t.session->objects_rt;
}

// The object handle a slot holds, directly or through a reference to an object variable.
std::uint32_t ObjectHandleOf(const ValueSlot& v) {
    // An indirect slot points at the object variable, whose 4-byte handle is copied out; a null
    // pointer counts as handle 0, no object.
    if (v.isIndirect()) {
        if (!v.v.ptr) return 0;
        std::uint32_t h;
        std::memcpy(&h, v.v.ptr, 4);
        return h;
    }
    return v.v.object;
}

// Overwrites the slot with the object's context: key in bytes 0-3, session in bytes 4-7, class id
// in aux. Without a cell, or with key 0, the slot stays EMPTY, so a caller must test the type
// afterwards.
void HostContextSlot(ValueSlot& v, const HostObjectCell* cell) {
    v = MakeEmptySlot();
    if (!cell || cell->context.key == 0) return;
    std::memcpy(reinterpret_cast<std::uint8_t*>(&v), &cell->context.key, 4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&v) + 4, &cell->context.session, 4);
    v.aux = cell->context.class_id;
    v.type = VtHostObject;
}

// The ValueType a declared type word gives a slot the host fills (with the Variant flag for a
// Variant), or 0xFF for a type the host cannot answer.
std::uint16_t DeclaredSlotType(std::uint16_t tw) {
    // The host class goes first because the next test refuses every flag in the high byte except
    // kTwByValue.
    if ((tw & 0xFF) == kDtNamed && (tw & kTwHostClass)) return VtHostObject;
    if (tw & 0xFF00 & ~kTwByValue) return 0xFF;
    const std::uint8_t dt = tw & 0xFF;
    if (dt == kDtVariant) return kTypeWordVariant;
    return dt < 7 ? ValueTypeOfDataType(dt) : 0xFF;
}

// The class of a declared host-object type entry.
const HostClassInfo* ClassOfEntry(ScriptSession& s, ScriptModule& m, const TypeEntry& e) {
    // The second word is a class id when kTwClassId is set, otherwise a symbol of m, so m must be
    // the module that owns the entry. Null makes KeyToObject answer EMPTY.
    if ((e.type & 0xFF) != kDtNamed || !(e.type & kTwHostClass)) return nullptr;
    if (e.type & kTwClassId) return HostClassById(s, e.second);
    return HostClassOf(s, m, e.second);
}

// A key the host answered becomes the object's cell (its count raised by one), or EMPTY.
void KeyToObject(ScriptThread& t, std::uint32_t key, const HostClassInfo* cls, ValueSlot& slot) {
    // The key arrives by value, so callers may pass the one held in this same slot although it is
    // emptied first.
    slot = MakeEmptySlot();
    if (key == 0 || !cls) return;
    ObjectRunTime& rt = Objects(t);
    const std::uint32_t h = rt.cellForKey(key, *cls);
    rt.addRef(h);
    ObjectBase* obj = rt.find(h);
    slot.v.object = h;
    slot.type = VtHostObject;
    slot.extra = obj->module;
    slot.aux = obj->classSymbol;
}

// A text the host answered: a run-time string, or plain text marked in bytes 12-15.
void TakeHostText(ScriptSession& s, ValueSlot& v) {
    // Flags, pointer and handle are read before MakeEmptySlot wipes them. Plain text is tested
    // first, because its value is a pointer and not a string handle; a handle the string store
    // does not know becomes the empty string. Only the Variant flag is put back at the end.
    const std::uint8_t flags = v.flags;
    if (v.extra == ZSI_ADT_PLAIN_TEXT) {
        const char* text = static_cast<const char*>(v.v.ptr);
        v = MakeEmptySlot();
        v.setString(ToRunString(s.strings, text));
    } else if (!s.strings.IsRunString(v.v.str)) {
        v = MakeEmptySlot();
        v.setString(s.strings.Empty());
    } else {
        const StringHandle h = v.v.str;
        v = MakeEmptySlot();
        v.setString(h);
    }
    v.flags = static_cast<std::uint8_t>(flags & kSlotVariant);
}

// Argument slots are put into host form for the call and given back as they were, so the
// frame releases what it holds; the result slot keeps what the host wrote.
class HostFormScope {
public:
    // The slots are copied in the initializer list, before the body converts them in place.
    HostFormScope(ValueSlot* first, std::uint16_t count, ScriptThread& t)
        : first_(first), saved_(first, first + count) {
        ConvertArgumentsForHost(first, count, t);
    }
    ~HostFormScope() {
        // Runs when the host call ends in a raised error too. What the host wrote into an argument
        // slot itself is dropped, while what it wrote through a pointer in the slot remains.
        for (std::size_t i = 0; i < saved_.size(); ++i) first_[i] = saved_[i];
    }
    HostFormScope(const HostFormScope&) = delete;
    HostFormScope& operator=(const HostFormScope&) = delete;

private:
    ValueSlot* first_;
    std::vector<ValueSlot> saved_;
};

// Follows a reference symbol to the module that defines it. The symbol is rewritten along with the
// returned module, and the two belong together: the new offset means nothing in the old module.
ScriptModule& DefiningModule(ScriptModule& m, std::uint16_t& symbol) {
    if (!(m.symbols.u8(symbol + 1u) & kSymFlagReference)) return m;
    ScriptModule* found = &m;
    symbol = ResolveExternalName(symbol, found, m);
    if (!found) RaiseUntrappable(kErrInternal);
    return *found;
}

}  // namespace

// Converts one value in place, so callers that still need the run-time form pass a copy. A string
// gets its length in aux and the session handle in extra; fixed strings and references are left
// alone. An object without a key ends up EMPTY and does not get the key type word.
void PrepareValueForHost(ScriptSession& s, ValueSlot& value) {
    if (value.type == VtString && !(value.flags & kSlotFixed) && !value.isIndirect()) {
        value.aux = RunStringLength(value.v.str, s.strings);
        value.extra = s.handle;
    } else if (value.type == VtHostObject && s.objects_rt) {
        auto* cell = dynamic_cast<HostObjectCell*>(s.objects_rt->find(ObjectHandleOf(value)));
        HostContextSlot(value, cell);
        if (value.type == VtHostObject)
            value.setTypeWord(static_cast<std::uint16_t>(kHostObjectKeyType | kTypeWordIndirect));
    }
}

void ConvertArgumentsForHost(ValueSlot* first, std::uint16_t count, ScriptThread& t) {
    ObjectRunTime& rt = Objects(t);
    for (std::uint16_t i = 0; i < count; ++i) {
        ValueSlot& v = first[i];
        // Resolved before the object tests below, because the property's value may itself be an
        // object: a VtHostProperty slot can turn into VtHostObject here and then into a context in
        // the same pass.
        if (v.type == VtHostProperty) {
            // A property reference: {object handle, module, property symbol}.
            const std::uint32_t obj = v.v.object;
            ScriptModule* pm = ModuleById(v.extra);
            if (!pm || rt.isNothing(obj)) RaiseRunError(kErrObjectNotSet);
            ValueSlot value;
            GetHostPropertyValue(t, *pm, v.aux, obj, value);
            v = value;
        }
        if (v.type == VtScriptObject) {
            auto* inst = dynamic_cast<ScriptInstance*>(rt.find(ObjectHandleOf(v)));
            // The instance was looked up before this line wipes the handle. The host gets a bare
            // pointer to data the instance still owns, or null when the handle names no script
            // instance.
            v = MakeEmptySlot();
            v.v.ptr = inst ? inst->data.get() : nullptr;
            v.type = VtScriptObject;
        } else if (v.type == VtHostObject) {
            HostContextSlot(v, dynamic_cast<HostObjectCell*>(rt.find(ObjectHandleOf(v))));
        }
    }
}

// Calls a declared procedure, either in an external library or through the host's client
// procedure. With a result, slots[0] receives it and the arguments follow; count includes it, so a
// function of two arguments comes with count 3 and its arguments at slots + 1.
void CallRegisteredProcedure(ScriptThread& t, ScriptModule& mod, std::uint16_t symbol,
                             ValueSlot* slots, std::uint16_t count) {
    ScriptModule& m = DefiningModule(mod, symbol);
    const bool result = HasResult(m, symbol);
    if (!(m.symbols.u8(symbol + 1u) & kProcHost)) {
        // Otherwise count - 1 would wrap to 65535 arguments.
        if (result && count == 0) RaiseUntrappable(kErrInternal);
        CallExternalProcedure(t, m, symbol, result ? slots : nullptr, result ? slots + 1 : slots,
                              static_cast<std::uint16_t>(result ? count - 1 : count));
        return;
    }
    ScriptSession& s = *t.session;
    {
        HostFormScope host(result ? slots + 1 : slots,
                           static_cast<std::uint16_t>(result ? count - 1 : count), t);
        // Converted outside the scope's saved range, so the scope's end does not undo the host's
        // answer.
        if (result) ConvertArgumentsForHost(slots, 1, t);
        ZSIHOSTCALLBLOCK block{count, reinterpret_cast<ZSIVALUESLOT*>(slots)};
        const std::uint16_t answer =
            CallClientProc(s, ZSI_EVENT_HOST_PROCEDURE, m.symbols.u32(symbol + sym::kEntryHandle),
                           reinterpret_cast<std::uintptr_t>(&block));
        if (answer != 0) RaiseRunError(kErrIllegalCall);
    }
    if (!result) return;
    ValueSlot& r = slots[0];
    // Has to precede the next test, since 32 is also >= 16. Type list entry 0 describes the result
    // and supplies the class for the key.
    if (r.type == kHostObjectKeyType) {
        TypeEntry e;
        TypeListEntry(m, symbol, 0, e);
        KeyToObject(t, r.v.object, ClassOfEntry(s, m, e), r);
    } else if (r.type >= 16) {
        // Emptied before the error is raised, so that no later release works on a type the run
        // time does not know.
        r = MakeEmptySlot();
        RaiseRunError(kErrReturnType);
    } else if (r.type == VtString) {
        TakeHostText(s, r);
    }
}

// Calls a method of a host object. A function has its result in slots[0], the object in slots[1]
// and arguments from slots[2]; otherwise the object is slots[0] and arguments start at slots[1]. A
// function of two arguments thus has count 4 and nargs 2.
void CallHostMember(ScriptThread& t, ScriptModule& mod, std::uint16_t symbol, ValueSlot* slots,
                    std::uint16_t count) {
    ScriptModule& m = DefiningModule(mod, symbol);
    ScriptSession& s = *t.session;
    ObjectRunTime& rt = Objects(t);
    const bool function = HasResult(m, symbol);
    if (count < (function ? 2 : 1)) RaiseUntrappable(kErrInternal);
    ValueSlot* object = function ? slots + 1 : slots;
    std::uint32_t handle = ObjectHandleOf(*object);
    if (handle == 0 || !rt.find(handle)) {
        // A member of the default class written without an object.
        const HostClassInfo* cls =
            s.default_class_module
                ? HostClassById(s, s.default_class_module->symbols.u16(s.default_class_symbol +
                                                                       hostclass::kClassId))
                : nullptr;
        if (!cls) RaiseRunError(kErrObjectNotSet);
        handle = rt.makeEmptyCell(*cls);
    } else if (rt.isNothing(handle)) {
        RaiseRunError(kErrObjectNotSet);
    }
    const std::uint16_t nargs = static_cast<std::uint16_t>(count - (function ? 2 : 1));
    if (!(m.symbols.u8(symbol + 1u) & kProcHost)) {
        // A library method receives the object as its key, passed by address next to the ordinary
        // arguments; the key is 0 when no host cell is found.
        auto* cell = dynamic_cast<HostObjectCell*>(rt.find(handle));
        const std::uint32_t key = cell ? cell->context.key : 0;
        CallExternalProcedure(t, m, symbol, function ? slots : nullptr, object + 1, nargs, &key);
        RaisePendingHostError(s);
        return;
    }
    TypeEntry result;
    TypeListEntry(m, symbol, 0, result);
    // The host expects the result directly before the arguments, so a function lends it the
    // object's slot. Two arguments then make passed_count 3, starting at object. The reference is
    // kept here meanwhile.
    const ValueSlot held = *object;
    if (function) {
        *object = MakeEmptySlot();
        const std::uint16_t st = DeclaredSlotType(result.type);
        // Tells the host which type to fill in; 0 stands for a declared type that has no slot
        // form.
        object->setTypeWord(st == 0xFF ? 0 : st);
    }
    ValueSlot* passed = function ? object : object + 1;
    const std::uint16_t passed_count = static_cast<std::uint16_t>(nargs + (function ? 1 : 0));
    {
        // Covers only the arguments, so the result written into the object's slot outlives the
        // scope.
        HostFormScope host(object + 1, nargs, t);
        const std::uint16_t id = m.symbols.u16(symbol + sym::kAliasName);
        auto* cell = dynamic_cast<HostObjectCell*>(rt.find(handle));
        if (cell && cell->context.key == 0) {
            // The default class's keyless object: the class hears the call with key 0.
            ZSIADTMETHODBLOCK block{passed, passed_count, id};
            ZSICLASSCONTROLPROC proc = cell->control ? cell->control : s.client;
            if (proc)
                proc(s.handle, ZSI_ADT_CALLMETHOD, reinterpret_cast<std::uintptr_t>(&cell->context),
                     reinterpret_cast<std::uintptr_t>(&block));
        } else {
            rt.callHostMethod(handle, id, passed_count, passed);
        }
    }
    RaisePendingHostError(s);
    if (!function) return;
    // Copied out before the next line puts the object reference back over it.
    ValueSlot r = *object;
    *object = held;  // the frame releases the object reference it holds
    const std::uint16_t st = DeclaredSlotType(result.type);
    if (st == kTypeWordVariant) {
        // The host chooses the type of a Variant result, so it is checked here; in the branches
        // below the declared type decides.
        if (r.type >= 16) RaiseRunError(kErrIllegalCall);
        if (r.type == VtString) TakeHostText(s, r);
        r.markVariant();
    } else if (st == VtString) {
        TakeHostText(s, r);
    } else if (st == VtHostObject) {
        KeyToObject(t, r.v.object, ClassOfEntry(s, m, result), r);
    } else if (st >= VtInteger && st <= VtCurrency) {
        // The declared type is imposed whatever type the host left in the slot. The range test
        // relies on the order of the value types from VtInteger to VtCurrency.
        r.type = static_cast<std::uint8_t>(st);
        r.flags = 0;
    } else {
        RaiseRunError(kErrIllegalCall);
    }
    // The result slot may still hold an earlier value, which has to be released before it is
    // overwritten.
    ReleaseSlot(s, slots[0]);
    slots[0] = r;
}

// Creates an object for NEW. The slot is EMPTY from the start and stays so if an error is raised
// or the host yields an object without a key.
void NewHostObject(ValueSlot& out, ScriptModule& m, std::uint16_t class_symbol, ValueSlot* args,
                   std::uint16_t argc, ScriptThread& t) {
    out = MakeEmptySlot();
    const HostClassInfo* cls = HostClassOf(*t.session, m, class_symbol);
    if (!cls) RaiseUntrappable(kErrInternal);
    ObjectRunTime& rt = Objects(t);
    std::uint32_t h;
    {
        HostFormScope host(args, argc, t);
        h = rt.createHostObject(*cls, argc, args);
    }
    // Raised after the scope has closed, so the arguments are back in run-time form by then.
    RaisePendingHostError(*t.session);
    if (rt.isNothing(h)) return;  // the keyless cell stays with the call's temporaries
    ObjectBase* obj = rt.find(h);
    // The handle is stored as createHostObject returned it; no count is raised here.
    out.v.object = h;
    out.type = VtHostObject;
    out.extra = obj->module;
    out.aux = obj->classSymbol;
}

// Reads a property through the host into dest and returns the host's answer. DefiningModule comes
// first because the type word, the id and a class symbol are all read relative to the defining
// module. The class is resolved only for object properties and is null otherwise.
std::uint16_t GetHostPropertyValue(ScriptThread& t, ScriptModule& mod, std::uint16_t property,
                                   std::uint32_t object, ValueSlot& dest) {
    ScriptModule& m = DefiningModule(mod, property);
    const std::uint16_t tw = m.symbols.u16(property + hostprop::kTypeWord);
    const std::uint16_t st = DeclaredSlotType(tw);
    const HostClassInfo* cls = nullptr;
    if (st == VtHostObject) {
        const std::uint16_t second = m.symbols.u16(property + hostprop::kSecond);
        cls = (tw & kTwClassId) ? HostClassById(*t.session, second)
                                : HostClassOf(*t.session, m, second);
    }
    const std::uint16_t answer = Objects(t).getHostProperty(
        object, m.symbols.u16(property + hostprop::kId), st == 0xFF ? 0 : st, cls, dest);
    RaisePendingHostError(*t.session);
    return answer;
}

void SetHostPropertyValue(ScriptThread& t, ScriptModule& mod, std::uint16_t property,
                          std::uint32_t object, ValueSlot& value) {
    ScriptModule& m = DefiningModule(mod, property);
    // A copy is converted, so the caller's value keeps its string or object handle.
    ValueSlot host = value;
    PrepareValueForHost(*t.session, host);
    Objects(t).setHostProperty(object, m.symbols.u16(property + hostprop::kId), host);
    RaisePendingHostError(*t.session);
}

}  // namespace merok::script

using namespace merok::script;

// Lets the host set a property of an object it names by its context's key. The object must already
// have a cell in this session, else the answer is ZSI_S_NOTAVAILABLE. Run-time errors are C++
// exceptions and must not leave this C entry point, so each becomes a status.
extern "C" ZSISTATUS ZSIADTSETPROPERTY(ZSISESSION session, const void* ref, uint16_t property,
                                       void* slot) {
    ScriptSession* s = SessionOf(session);
    if (!s || !slot || !ref || !s->objects_rt) return SessionRefusal(session, ZSI_S_BADARG);
    try {
        HostObjectCell* cell =
            s->objects_rt->lookupKey(static_cast<const ZSIOBJECTCONTEXT*>(ref)->key);
        if (!cell) return ZSI_S_NOTAVAILABLE;
        ValueSlot value;
        // The host's slot is copied, so the conversion that follows does not alter it.
        std::memcpy(&value, slot, sizeof value);
        PrepareValueForHost(*s, value);
        s->objects_rt->setHostProperty(cell->handle, property, value);
        return ZSI_S_OK;
    } catch (...) {
        // A changed key (161) cannot be raised through the host's frames: it is recorded and
        // raised in the script when the host's callback returns.
        if (s->callback_depth && !s->pending_error.set) s->pending_error = {true, 161};
        // Outside a callback nothing is recorded and this status is the host's only sign of the
        // failure; an error already pending is kept.
        return ZSI_S_BADADT;
    }
}
