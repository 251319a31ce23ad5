// Variable access on the loop's hot path: a variable's symbol record decoded once, its storage
// found, and the value or reference slot of a scalar pushed inline. What is not a scalar of a
// module, local or parameter variable goes through the out-of-line routines of
// variable_access.cpp.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/interpreter.h"
#include "script/runtime/objects/object_ops.h"

namespace merok::script {

// ValueType of a declared scalar data type (0 Variant .. 6 String).
inline constexpr std::uint8_t kScalarType[] = {VtEmpty,  VtInteger,  VtLong,  VtSingle,
                                               VtDouble, VtCurrency, VtString};

// Bytes of storage of a declared type word and its second word. A record takes its TYPE's size
// (a TYPE of another module: the size its reference records, which its layout checks against
// the defining TYPE).
inline std::size_t StorageSize(const SymbolBlock& sb, std::uint16_t tw, std::uint16_t second) {
    if (tw & (kTwArray | kTwList)) return 4;
    if (tw & kTwFixed) return second;
    if (tw & kTwType) return second ? sb.u16(second + sym::kInstanceSize) : 0;
    if (tw & (kTwHostClass | kTwClass)) return 4;
    constexpr std::uint8_t kSize[] = {16, 2, 4, 4, 8, 8, 4};
    std::uint8_t dt = tw & 0xFF;
    return dt < 7 ? kSize[dt] : 16;
}

// Only records of fixed-length strings, named types and arrays carry a second word (a plain
// record ends before it).
inline bool CarriesSecondWord(std::uint16_t tw) {
    return (tw & (kTwFixed | kTwArray | kTwType | kTwHostClass | kTwClass)) != 0;
}

inline bool IsVariableKind(std::uint8_t kind) {
    return kind == kSymVariable || kind == kSymIteration || kind == kSymAlias;
}

// The fields of a variable record that access needs.
struct VariableRecord {
    std::uint8_t flags;
    std::uint16_t tw, storage, second;
};

// Where a variable of the running procedure or module lives; error 51 when its storage lies
// outside the area of its class.
inline std::uint8_t* StorageOf(ScriptThread& t, ScriptModule& m, std::uint16_t symbol,
                               const VariableRecord& r) {
    const std::size_t size = StorageSize(SymbolsOf(m), r.tw, r.second);
    const CallState& cs = t.cs;
    switch (r.flags & 3) {
        case kStoreModule:
            if (r.storage + size > m.data.used) RaiseUntrappable(kErrInternal);
            return DataOf(m).data() + r.storage;
        case kStoreLocal:
            if (r.storage + size > cs.local_size) RaiseUntrappable(kErrInternal);
            return StackBytes(t) + cs.locals + r.storage;
        case kStoreParameter:
            if (r.storage >= cs.arg_slots) RaiseUntrappable(kErrInternal);
            return StackBytes(t) + cs.args + r.storage * kSlotBytes;
        default:
            return MemberStorage(t, cs.object, m, symbol);
    }
}

// The value slot of a plain scalar of declared data type dt (0 Variant .. 6 String) stored at
// `storage`: a copy, a string with one more reference, a Variant's slot marked as a Variant.
inline void PushScalar(ScriptThread& t, const std::uint8_t* storage, std::uint8_t dt) {
    ValueSlot v = MakeEmptySlot();
    switch (dt) {
        case 0:
            std::memcpy(&v, storage, sizeof v);
            if (v.type == VtString && !(v.flags & (kSlotIndirect | kSlotFixed)))
                AddRefString(*t.session, v.v.str);
            v.flags |= kSlotVariant;
            return Push(t, v);
        case 1:
            std::memcpy(&v.v.i16, storage, 2);
            break;
        case 2:
        case 3:
            std::memcpy(&v.v.i32, storage, 4);
            break;
        case 4:
        case 5:
            std::memcpy(&v.v.f64, storage, 8);
            break;
        default:
            std::memcpy(&v.v.str, storage, 4);
            AddRefString(*t.session, v.v.str);
            break;
    }
    v.type = kScalarType[dt];
    Push(t, v);
}

// The load and reference instructions of module, local and member variables. A plain scalar
// is pushed here; fixed-length strings, records, objects, arrays and LISTs, and records that
// end the symbol block, go through PushVariableOperand.
inline void LoadVariable(ScriptThread& t, ScriptModule& m, std::uint16_t symbol, bool reference) {
    const auto block = SymbolsOf(m).bytes();
    if (std::size_t{symbol} + sym::kVariableSize > block.size())
        return PushVariableOperand(t, m, symbol, reference);
    const std::uint8_t* p = block.data() + symbol;
    const std::uint16_t tw =
        static_cast<std::uint16_t>(p[sym::kTypeWord] | (p[sym::kTypeWord + 1] << 8));
    const std::uint8_t dt = tw & 0xFF;
    if ((tw & 0xFF00) || dt > 6 || !IsVariableKind(p[sym::kKind]))
        return PushVariableOperand(t, m, symbol, reference);
    const VariableRecord r{
        p[sym::kFlags], tw,
        static_cast<std::uint16_t>(p[sym::kStorage] | (p[sym::kStorage + 1] << 8)), 0};
    std::uint8_t* storage = StorageOf(t, m, symbol, r);
    if (!reference) return PushScalar(t, storage, dt);
    ValueSlot v = MakeEmptySlot();
    v.v.ptr = storage;
    v.setTypeWord(static_cast<std::uint16_t>(kTwIndirect | kScalarType[dt]));
    Push(t, v);
}

}  // namespace merok::script
