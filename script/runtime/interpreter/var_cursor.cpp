/*
 * Walks the variables of a module, procedure or type one record at a time and describes each to
 * the host. BeginVarCursor checks the request and finds the first record; each NextVar call then
 * moves the cursor on and fills in one description. The cursor keeps ids instead of pointers for
 * module and thread, and its call state is looked up anew every time, because frames may return
 * between two calls. A variable whose storage cannot be reached is still listed, with a null
 * value.
 */
#include "script/runtime/interpreter/var_cursor.h"

#include <cstring>

#include "script/core/symbol_records.h"
#include "script/runtime/interpreter/interpreter.h"

namespace merok::script {
namespace {

// Storage class of a variable by its flag byte: 1 parameter, 2 local (0x20 alone is a STATIC
// local), 3 member, else 0.
int StorageClassOf(std::uint8_t flags) {
    if ((flags & 3) == 2 || flags == kFlStatic) return 2;
    return flags & 3;
}

// STATIC and public are tested before the storage class, so a public member answers 0x01 and not
// 0x08.
std::uint16_t StorageBits(std::uint8_t flags) {
    if (flags & kFlStatic) return 0x10;
    if (flags & kFlPublic) return 0x01;
    switch (StorageClassOf(flags)) {
        case 1:
            return 0x02;
        case 2:
            return 0x04;
        case 3:
            return 0x08;
        default:
            return 0;
    }
}

ObjectBase* FindObject(ScriptSession& s, std::uint32_t handle) {
    return s.objects_rt && handle ? s.objects_rt->find(handle) : nullptr;
}

// The value address of a parameter slot, following a reference to the value it stands for.
void* ParameterValue(ScriptSession& s, ValueSlot* slot, ZSIVARINFO& out) {
    // One step is followed. A host property is left alone, since its slot is described by the
    // switch below and does not point to another slot.
    if (slot->isIndirect() && slot->type != VtHostProperty && slot->v.ptr)
        slot = static_cast<ValueSlot*>(slot->v.ptr);
    switch (slot->type) {
        case VtHostProperty:
        case VtHostObject: {
            if (slot->type == VtHostProperty) {
                out.storage |= 0x40;
                out.session = s.handle;
                out.property = slot->aux;
                out.property_type = static_cast<std::uint16_t>(slot->extra & 0xFF);
            }
            if (auto* cell = dynamic_cast<HostObjectCell*>(FindObject(s, slot->v.object))) {
                out.object_key = cell->context.key;
                out.class_id = cell->context.class_id;
            }
            // Host objects and properties have no value address on the script's side; the fields
            // filled in above identify them instead.
            return nullptr;
        }
        case VtScriptObject: {
            auto* inst = dynamic_cast<ScriptInstance*>(FindObject(s, slot->v.object));
            // An object parameter answers the address of the instance's data, not of the slot that
            // holds its handle.
            return inst ? inst->data.get() : nullptr;
        }
        default:
            return slot;
    }
}

}  // namespace

std::uint16_t FirstMember(const SymbolBlock& sb, std::uint16_t symbol) {
    bool type = sb.kind(symbol) == kSymType || sb.kind(symbol) == kSymClass ||
                sb.kind(symbol) == kSymHostClass;
    return sb.u16(symbol + (type ? sym::kMemberTable + 2 : sym::kLocalFirst));
}

// A frame that was opened but not entered has no caller state yet, so the chain ends there.
const CallState* CallerState(ScriptThread& t, const CallState& cs) {
    FrameRecord* fr = cs.frame ? FindFrame(t, cs.frame) : nullptr;
    return fr && fr->entered ? &fr->caller : nullptr;
}

// The number is only compared with the states in the thread's chain and never dereferenced, so one
// whose frame has returned answers null. The step count bounds the walk: three frames allow four
// states, the current one and a caller for each frame.
const CallState* LiveCallState(ScriptThread& t, std::uintptr_t call_state) {
    std::size_t steps = t.frames.size() + 1;
    for (const CallState* cs = &t.cs; cs && steps--; cs = CallerState(t, *cs))
        if (reinterpret_cast<std::uintptr_t>(cs) == call_state) return cs;
    return nullptr;
}

std::uint16_t BeginVarCursor(ScriptSession& s, ScriptModule& m, std::uint16_t symbol,
                             std::uintptr_t call_state, std::uint8_t* base, std::uint16_t scope,
                             VarCursor& out) {
    // Filled in locally and copied to out at the end, so a refused request leaves the caller's
    // cursor unchanged.
    VarCursor c;
    c.session = &s;
    c.module = m.id();
    c.thread = s.current ? s.current->handle : 0;
    c.base = base;
    if (call_state) {
        if (!s.current || !LiveCallState(*s.current, call_state)) return ZSI_S_BADARG;
        c.call_state = call_state;
    }
    // Bit 0x1000 does not affect the choice here: 0x1004 is handled as 4.
    scope &= static_cast<std::uint16_t>(~0x1000);
    SymbolBlock sb = SymbolsOf(m);
    if (scope == 1) {
        c.kind = kCursorModule;
        c.position = TableFirst(m, 0);
    } else if (scope == 4 || scope == 8) {
        if (symbol == 0) return ZSI_S_ACCESS;
        switch (sb.kind(symbol)) {
            case kSymFunction:
            case kSymSub:
            case kSymProperty:
                // Parameters and locals share one declaration chain, so both cursors start at the
                // same record and NextVar filters by storage class.
                c.kind = scope == 4 ? kCursorParams : kCursorLocals;
                break;
            case kSymType:
            case kSymClass:
            case kSymHostClass:
                c.kind = kCursorMembers;
                break;
            case kSymExternal:
            case kSymHostProperty:
            case kSymHostMethod:
                return ZSI_S_ACCESS;
            default:
                return ZSI_S_BADARG;
        }
        c.symbol = symbol;
        c.position = FirstMember(sb, symbol);
    } else {
        return ZSI_S_BADARG;
    }
    out = c;
    return 0;
}

std::uint16_t NextVar(VarCursor& c, ZSIVARINFO& out) {
    std::memset(&out, 0, sizeof out);
    ScriptModule* m = ModuleOf(*c.session, c.module);
    if (!m) return ZSI_S_ENUMEND;
    SymbolBlock sb = SymbolsOf(*m);
    // Bounds the walk should the chain loop: 800 used bytes allow 101 steps.
    std::size_t steps = m->symbols.used / 8u + 1;
    std::uint16_t rec = 0;
    while (c.position && steps--) {
        std::uint16_t r = c.position;
        // Moved on before the record is judged, so skipped records are passed over and the next
        // call resumes after this one.
        c.position = sb.u16(r + sym::kNextDecl);
        if (sb.kind(r) != kSymVariable) continue;
        int cls = StorageClassOf(sb.flags(r));
        if ((cls == 2 && c.kind != kCursorLocals) || (cls == 1 && c.kind != kCursorParams))
            continue;
        rec = r;
        break;
    }
    if (!rec) {
        c.position = 0;
        return ZSI_S_ENUMEND;
    }
    const std::uint8_t flags = sb.flags(rec);
    const std::uint16_t tw = sb.u16(rec + sym::kTypeWord);
    const std::uint16_t storage = sb.u16(rec + sym::kStorage);
    out.name = NameText(*m, sb.u16(rec + sym::kName)).data();
    out.module = m->id();
    out.scope = c.symbol;
    out.type = tw;
    if (tw & kTwHostClass) {
        std::uint16_t cls = sb.u16(rec + sym::kSecondWord);
        out.second = cls ? sb.u16(cls + 74u) : 0;
    } else if (tw & (kTwType | kTwClass | kTwFixed)) {
        out.second = sb.u16(rec + sym::kSecondWord);
    }
    out.storage = StorageBits(flags);
    out.call_state = c.call_state;
    if (tw & kTwArray) out.symbol = rec;

    // Looked up on every call; once the frame has returned, cs is null and parameters and locals
    // lose their value address.
    ScriptThread* t = c.thread ? ThreadOf(*c.session, c.thread) : nullptr;
    const CallState* cs = t && c.call_state ? LiveCallState(*t, c.call_state) : nullptr;
    if (c.symbol == 0) {
        out.value = DataOf(*m).data() + storage;
    } else if (!cs && c.kind != kCursorMembers) {
        out.value = nullptr;
    } else if (c.base) {
        out.value = c.base + storage;
    } else if (!cs) {
        out.value = nullptr;
    } else if (flags & 1) {
        // For a parameter the storage word is a slot index, not a byte offset: 2 means args + 2 *
        // kSlotBytes. An index beyond the passed arguments keeps the null value from the memset.
        if (storage < cs->arg_slots)
            out.value = ParameterValue(
                *c.session, &t->slot(static_cast<std::uint16_t>(cs->args + storage * kSlotBytes)),
                out);
    } else if (flags & kFlStatic) {
        // A STATIC local lives in the module's data, not in the frame.
        out.value = DataOf(*m).data() + storage;
    } else if (storage < cs->local_size) {
        // Other locals lie at a byte offset within the frame's local area, and an offset outside
        // it leaves the value null.
        out.value = StackBytes(*t) + cs->locals + storage;
    }
    return 0;
}

}  // namespace merok::script
