// Variable access: where each storage class lives, and the value or reference slot that
// each declared type produces on the value stack.
#include <cstring>

#include "script/core/opcodes.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/containers/array_ops.h"
#include "script/runtime/containers/record_layout.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/interpreter/variable_access.h"
#include "script/runtime/objects/object_ops.h"

namespace merok::script {
namespace {

// Answers 0 for a type word without a second word. A plain record ends before that field, so
// reading it regardless would pick up bytes of the next record or run past the block.
std::uint16_t SecondWord(const SymbolBlock& sb, std::uint16_t symbol, std::uint16_t tw) {
    if (!CarriesSecondWord(tw)) return 0;
    return sb.u16(symbol + sym::kSecondWord);
}

// Releases what the variable `symbol` holds in storage at base (strings, Variants, object
// references, arrays and LISTs) and clears it; `limit` bounds the storage.
void ReleaseStoredValue(ScriptThread& t, ScriptModule& m, std::uint16_t symbol, std::uint8_t* base,
                        std::size_t limit) {
    ScriptSession& s = *t.session;
    SymbolBlock sb = SymbolsOf(m);
    const std::uint16_t tw = sb.u16(symbol + sym::kTypeWord);
    const std::size_t off = sb.u16(symbol + sym::kStorage);
    // Containers are tested first, so an array or LIST is released as a whole whatever other type
    // bits its word has.
    if (tw & (kTwArray | kTwList)) {
        // The remaining size is clamped to 0 because both values are unsigned: with limit 8 and
        // off 12, limit - off would wrap to a huge number.
        ReleaseContainerVariable(t, m, symbol, base + off, off < limit ? limit - off : 0);
        return;
    }
    if (tw & kTwType) {
        if (off < limit)
            ReleaseRecordOf(s, m.id(), SecondWord(sb, symbol, tw), base + off, limit - off);
        return;
    }
    // A fixed-length string keeps its characters in the storage itself, so there is no handle to
    // give back.
    if (tw & kTwFixed) return;
    if (tw & (kTwHostClass | kTwClass)) {
        if (off + 4u > limit) return;
        std::uint32_t h;
        std::memcpy(&h, base + off, 4);
        // The storage is cleared before the release callback runs, so a second release of the same
        // variable finds handle 0 and does nothing.
        std::memset(base + off, 0, 4);
        if (h && s.objects.release) s.objects.release(h);
        return;
    }
    // Of the plain scalars, String (6) holds a 4-byte handle and Variant (0) a 16-byte slot that
    // may own something. The numeric types own nothing and keep their bytes.
    std::uint8_t dt = tw & 0xFF;
    if (dt == 6 && off + 4u <= limit) {
        StringHandle h;
        std::memcpy(&h, base + off, 4);
        ReleaseString(s, h);
        std::memset(base + off, 0, 4);
    } else if (dt == 0 && off + 16u <= limit) {
        ValueSlot v;
        std::memcpy(&v, base + off, sizeof v);
        std::memset(base + off, 0, sizeof v);
        // The object handle is taken out before ReleaseSlot, so the release afterwards does not
        // depend on what that call leaves in v. An indirect slot is left out because its payload
        // is an address, not a handle.
        bool is_object = (v.type == VtScriptObject || v.type == VtHostObject) && !v.isIndirect();
        std::uint32_t object = is_object ? v.v.object : 0;
        ReleaseSlot(s, v);
        if (object && s.objects.release) s.objects.release(object);
    }
}

}  // namespace

// Arrays must be caught before StorageSize, which answers 4 for them. A LIST does go there and
// counts as 4 bytes; a Double counts as 8 and a Variant as 16.
std::size_t VariableStorageSize(ScriptModule& m, std::uint16_t symbol) {
    SymbolBlock sb = SymbolsOf(m);
    std::uint16_t tw = sb.u16(symbol + sym::kTypeWord);
    if (tw & kTwArray) return ContainerStorageBytes(m, symbol);  // a fixed array: all its elements
    return StorageSize(sb, tw, SecondWord(sb, symbol, tw));
}

// Reads the record through the block's accessors and asks for the second word only if the type
// carries one, so it also works for a short record at the very end of the symbol block.
std::uint8_t* VariableStorage(ScriptThread& t, ScriptModule& m, std::uint16_t symbol) {
    SymbolBlock sb = SymbolsOf(m);
    if (!IsVariableKind(sb.kind(symbol))) RaiseUntrappable(kErrInternal);
    std::uint16_t tw = sb.u16(symbol + sym::kTypeWord);
    std::uint16_t off = sb.u16(symbol + sym::kStorage);
    return StorageOf(t, m, symbol,
                     VariableRecord{sb.flags(symbol), tw, off, SecondWord(sb, symbol, tw)});
}

// The route LoadVariable takes for whatever is not a plain scalar. It pushes one slot, either the
// value or a reference to the storage.
void PushVariableOperand(ScriptThread& t, ScriptModule& m, std::uint16_t symbol, bool reference) {
    const auto block = SymbolsOf(m).bytes();
    if (std::size_t{symbol} + sym::kVariableSize > block.size()) {
        // A record at the end of the block, perhaps without its second word: field by field.
        std::uint8_t* storage = VariableStorage(t, m, symbol);
        return reference ? PushVariableRef(t, storage, m, symbol)
                         : PushVariable(t, storage, m, symbol);
    }
    // The record read once: its kind, flags, type word, storage and second word.
    const std::uint8_t* r = block.data() + symbol;
    if (!IsVariableKind(r[sym::kKind])) RaiseUntrappable(kErrInternal);
    // Words are stored low byte first: the bytes 34 12 (hex) read as 0x1234.
    const auto word = [r](std::size_t at) {
        return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
    };
    const std::uint16_t tw = word(sym::kTypeWord);
    const std::uint16_t second = CarriesSecondWord(tw) ? word(sym::kSecondWord) : 0;
    std::uint8_t* storage =
        StorageOf(t, m, symbol, VariableRecord{r[sym::kFlags], tw, word(sym::kStorage), second});
    if (tw & (kTwArray | kTwList)) {
        // An array or LIST has no value slot of its own, so it can only be pushed by reference.
        if (!reference) RaiseRunError(kErrTypeMismatch);
        return PushContainerRef(t, storage, m, symbol);
    }
    if (reference)
        PushStoredRef(t, storage, m, tw, second);
    else
        PushStored(t, storage, m, tw, second);
}

// Copies the payload by the low byte of type_word, which is a ValueType here and not a declared
// data type number. `length` matters only for fixed-length strings. An unlisted type pushes a slot
// with its type word set and an empty payload.
void PushCopy(ScriptThread& t, const std::uint8_t* address, std::uint16_t type_word,
              std::uint16_t length) {
    ValueSlot v = MakeEmptySlot();
    switch (type_word & 0xFF) {
        case VtInteger:
            std::memcpy(&v.v.i16, address, 2);
            break;
        case VtLong:
        case VtSingle:
            std::memcpy(&v.v.i32, address, 4);
            break;
        case VtDouble:
        case VtDate:
        case VtCurrency:
            std::memcpy(&v.v.f64, address, 8);
            break;
        case VtScriptObject:
        case VtHostObject:
            std::memcpy(&v.v.i32, address, 4);
            break;  // an object variable's handle
        case VtString:
            if (type_word & kTwFixedString) {
                // The characters become a new ordinary string of exactly `length` bytes, padding
                // included. The type word must then drop the fixed-length flag, since the slot now
                // holds a handle; just the Variant bit is kept.
                v.setString(NewString(
                    *t.session, std::string_view(reinterpret_cast<const char*>(address), length)));
                type_word = static_cast<std::uint16_t>((type_word & kTwVariant) | VtString);
            } else {
                std::memcpy(&v.v.str, address, 4);
                // The variable and the pushed slot now both hold the handle, so the slot needs a
                // reference of its own.
                AddRefString(*t.session, v.v.str);
            }
            break;
        default:
            break;
    }
    v.setTypeWord(type_word);
    Push(t, v);
}

void PushCopy(ScriptThread& t, const std::uint8_t* address, std::uint16_t type_word) {
    PushCopy(t, address, type_word, 0);
}

// Pushes the value of anything but an array or LIST; callers sort those out first.
void PushStored(ScriptThread& t, std::uint8_t* storage, ScriptModule& m, std::uint16_t tw,
                std::uint16_t second) {
    if (tw & kTwFixed) return PushCopy(t, storage, kTwFixedString | VtString, second);
    if (tw & kTwType) {
        ValueSlot v = MakeEmptySlot();
        // A record is not copied: the slot points at the variable's own storage, with the module
        // id and the TYPE's symbol telling how to read it. Later changes to the variable show
        // through this slot.
        v.v.ptr = storage;
        v.extra = m.id();
        v.aux = second;
        v.type = VtRecord;
        return Push(t, v);
    }
    if (tw & (kTwHostClass | kTwClass)) {
        ValueSlot v = MakeEmptySlot();
        std::memcpy(&v.v.i32, storage, 4);
        v.extra = m.id();
        v.aux = second;
        v.type = (tw & kTwClass) ? VtScriptObject : VtHostObject;
        return Push(t, v);
    }
    std::uint8_t dt = tw & 0xFF;
    // PushScalar treats a number above 5 as a String and indexes kScalarType, which ends at 6, so
    // larger ones must stop here.
    if (dt >= 7) RaiseUntrappable(kErrInternal);
    PushScalar(t, storage, dt);
}

// The slot holds just the address of the storage, with no copy and no added string reference, so
// it is good only while that storage stays in place.
void PushStoredRef(ScriptThread& t, std::uint8_t* storage, ScriptModule& m, std::uint16_t tw,
                   std::uint16_t second) {
    ValueSlot v = MakeEmptySlot();
    v.v.ptr = storage;
    if (tw & kTwFixed) {
        // The declared length travels in `extra`, because the characters carry no length of their
        // own.
        v.extra = second;
        v.setTypeWord(kTwIndirect | kTwFixedString | VtString);
    } else if (tw & (kTwType | kTwHostClass | kTwClass)) {
        v.extra = m.id();
        v.aux = second;
        std::uint8_t type = (tw & kTwType)    ? VtRecord
                            : (tw & kTwClass) ? VtScriptObject
                                              : VtHostObject;
        v.setTypeWord(static_cast<std::uint16_t>(kTwIndirect | type));
    } else {
        std::uint8_t dt = tw & 0xFF;
        if (dt >= 7) RaiseUntrappable(kErrInternal);
        // For a Variant, kScalarType[0] is VtEmpty, so the word is kTwIndirect with an empty type.
        // PushParameter recognises a Variant reference by exactly that; a String gives kTwIndirect
        // | VtString.
        v.setTypeWord(static_cast<std::uint16_t>(kTwIndirect | kScalarType[dt]));
    }
    Push(t, v);
}

void PushVariable(ScriptThread& t, std::uint8_t* storage, ScriptModule& m, std::uint16_t symbol) {
    SymbolBlock sb = SymbolsOf(m);
    std::uint16_t tw = sb.u16(symbol + sym::kTypeWord);
    if (tw & (kTwArray | kTwList)) RaiseRunError(kErrTypeMismatch);
    PushStored(t, storage, m, tw, SecondWord(sb, symbol, tw));
}

void PushVariableRef(ScriptThread& t, std::uint8_t* storage, ScriptModule& m,
                     std::uint16_t symbol) {
    SymbolBlock sb = SymbolsOf(m);
    std::uint16_t tw = sb.u16(symbol + sym::kTypeWord);
    if (tw & (kTwArray | kTwList)) return PushContainerRef(t, storage, m, symbol);
    PushStoredRef(t, storage, m, tw, SecondWord(sb, symbol, tw));
}

// Pushes the argument's current value, following a reference if the caller passed one. The special
// references are handled before the general copy at the end, which knows just a plain type.
void PushParameter(ScriptThread& t, std::uint16_t arg_slot) {
    if (arg_slot >= t.cs.arg_slots) RaiseUntrappable(kErrInternal);
    ValueSlot a = t.slot(static_cast<std::uint16_t>(t.cs.args + arg_slot * kSlotBytes));
    // A record is always a pointer to its storage, so an indirect one already serves as its own
    // value and is pushed unchanged below.
    if (a.isIndirect() && a.type != VtRecord) {
        if (!a.v.ptr) RaiseRunError(kErrObjectNotSet);
        // This comes before the test by type: such an argument is also a VtString, and the plain
        // copy would take its first four characters for a string handle.
        if (a.flags & kSlotFixed)
            return PushCopy(t, static_cast<std::uint8_t*>(a.v.ptr), kTwFixedString | VtString,
                            a.fixedLength());
        if (a.type == VtHostProperty) {  // a property passed by reference: its value now
            ScriptModule* owner = ModuleById(a.extra);
            if (!owner || ObjectsOf(*t.session).isNothing(a.v.object))
                RaiseRunError(kErrObjectNotSet);
            ValueSlot v = MakeEmptySlot();
            GetHostPropertyValue(t, *owner, a.aux, a.v.object, v);
            return Push(t, v);
        }
        if (a.type == VtEmpty) {  // a Variant reference: the referenced slot, as a Variant value
            ValueSlot v;
            std::memcpy(&v, a.v.ptr, sizeof v);
            if (v.type == VtString && !(v.flags & (kSlotIndirect | kSlotFixed)))
                AddRefString(*t.session, v.v.str);
            v.flags |= kSlotVariant;
            return Push(t, v);
        }
        // Only the bare type is passed on, so the pushed value loses the indirect flag.
        return PushCopy(t, static_cast<std::uint8_t*>(a.v.ptr), a.type);
    }
    if (a.type == VtString && !(a.flags & kSlotFixed)) AddRefString(*t.session, a.v.str);
    Push(t, a);
}

void PushParameterRef(ScriptThread& t, std::uint16_t arg_slot) {
    if (arg_slot >= t.cs.arg_slots) RaiseUntrappable(kErrInternal);
    // Taken by reference, unlike in PushParameter, because the address of this very slot may be
    // pushed. That reference is good while the frame's arguments are on the stack.
    ValueSlot& a = t.slot(static_cast<std::uint16_t>(t.cs.args + arg_slot * kSlotBytes));
    if (a.isIndirect() || (a.flags & (kSlotArray | kSlotList)) || a.type == VtHostProperty) {
        return Push(t, a);  // a by-reference parameter passes its own reference on
    }
    ValueSlot v = a;
    v.v.ptr = &a;
    // A Variant's reference leaves out the type held now. If it holds a Long and a String is
    // stored later, a reader still takes the type from the slot itself.
    if (a.isVariant())
        v.setTypeWord(kTwIndirect);
    else
        v.setTypeWord(static_cast<std::uint16_t>(a.typeWord() | kTwIndirect));
    Push(t, v);
}

// Scope 0 walks the module's own declarations, otherwise those of the procedure. The local limit
// comes from the running registers, so the procedure's frame must still be the current one.
void ReleaseScopeVariables(ScriptThread& t, ScriptModule& m, std::uint16_t scope,
                           std::uint8_t* base) {
    SymbolBlock sb = SymbolsOf(m);
    std::uint16_t s = scope ? sb.u16(scope + sym::kLocalFirst) : TableFirst(m, 0);
    std::uint8_t wanted = scope ? kStoreLocal : kStoreModule;
    std::size_t limit = scope ? t.cs.local_size : m.data.used;
    // The guard ends a chain that loops back on itself. Offsets are 16 bits wide, so a proper
    // chain ends before it is reached.
    for (int guard = 0; s && guard < 65536; ++guard, s = sb.u16(s + sym::kNextDecl)) {
        // Records of another storage class are passed over, as their offsets count from a
        // different base.
        if (sb.kind(s) != kSymVariable || (sb.flags(s) & 3) != wanted) continue;
        ReleaseStoredValue(t, m, s, base, limit);
    }
}

// Like ReleaseScopeVariables, but the caller supplies the instance data and its size, so it does
// not depend on the running frame.
void ReleaseMemberVariables(ScriptThread& t, ScriptModule& m, std::uint16_t classSymbol,
                            std::uint8_t* data, std::size_t size) {
    SymbolBlock sb = SymbolsOf(m);
    std::uint16_t s = sb.u16(classSymbol + sym::kMemberTable + 2);  // first of the member table
    for (int guard = 0; s && guard < 65536; ++guard, s = sb.u16(s + sym::kNextDecl)) {
        if (sb.kind(s) != kSymVariable || (sb.flags(s) & 3) != kStoreMember) continue;
        ReleaseStoredValue(t, m, s, data, size);
    }
}

}  // namespace merok::script
