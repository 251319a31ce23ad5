// The 16-byte value cell of the interpreter: value stack, variables, argument blocks.
#pragma once

#include <cstdint>
#include <cstring>

#include "script/core/run_string.h"

namespace merok::script {

enum ValueType : std::uint8_t {
    VtEmpty = 0,
    VtNull = 1,
    VtInteger = 2,
    VtLong = 3,
    VtSingle = 4,
    VtDouble = 5,
    VtCurrency = 6,
    VtDate = 7,
    VtString = 8,
    VtRecord = 33,        // user-defined type
    VtScriptObject = 34,  // script class instance
    VtHostObject = 35,
    VtHostProperty = 36,
};

// Flags in byte 11 of a slot.
inline constexpr std::uint8_t kSlotVariant = 0x80;   // belongs to a Variant, may change type
inline constexpr std::uint8_t kSlotIndirect = 0x40;  // payload points at the slot holding the value
inline constexpr std::uint8_t kSlotArray = 0x20;
inline constexpr std::uint8_t kSlotFixed = 0x10;  // fixed-length string
inline constexpr std::uint8_t kSlotList = 0x08;
inline constexpr std::uint8_t kSlotByValue = 0x04;
inline constexpr std::uint8_t kSlotHostText = 0x01;  // host turns the value into text itself

// The same flags seen in the 16-bit type word (type in the low byte).
inline constexpr std::uint16_t kTypeWordVariant = 0x8000;
inline constexpr std::uint16_t kTypeWordIndirect = 0x4000;
inline constexpr std::uint16_t kTypeWordArray = 0x2000;
inline constexpr std::uint16_t kTypeWordFixed = 0x1000;

// CURRENCY: a signed 64-bit count of 1/10,000 units.
inline constexpr std::int64_t kCurrencyScale = 10000;

// Valid DATE serials: 1 January 100 inclusive to 1 January 10000 exclusive.
inline constexpr double kDateMin = -657434.0;
inline constexpr double kDateEnd = 2958466.0;
inline bool InDateRange(double v) {
    return v >= kDateMin && v < kDateEnd;
}

// A run-time string of the session's string pool (a 32-bit handle, 0 = none).
using StringHandle = RunString;

// Layout: payload in bytes 0-7, per-type word in 8-9, type in 10, flags in 11, per-type 12-15.
// Native pointers (fixed-length buffers, indirect targets, record storage) take the whole
// payload; where a 16-bit length goes with them (fixed-length strings) it lies in bytes 12-13.
struct ValueSlot {
    union Payload {
        std::int16_t i16;
        std::int32_t i32;
        float f32;
        double f64;
        std::int64_t cy;
        StringHandle str;
        std::uint32_t object;  // object reference: a 32-bit object handle, 0 = nothing
        void* ptr;
        std::uint64_t bits;
    } v;
    std::uint16_t aux;    // bytes 8-9: arrays, members, references
    std::uint8_t type;    // byte 10: ValueType
    std::uint8_t flags;   // byte 11
    std::uint32_t extra;  // bytes 12-15: per type (fixed-length string length in the low 16 bits)

    std::uint16_t typeWord() const { return static_cast<std::uint16_t>(type | (flags << 8)); }
    void setTypeWord(std::uint16_t w) {
        type = static_cast<std::uint8_t>(w & 0xFF);
        flags = static_cast<std::uint8_t>(w >> 8);
    }
    bool isVariant() const { return (flags & kSlotVariant) != 0; }
    bool isIndirect() const { return (flags & kSlotIndirect) != 0; }
    std::uint16_t fixedLength() const { return static_cast<std::uint16_t>(extra & 0xFFFF); }

    // Writers store the plain type word (clearing every flag) and zero the rest of the payload.
    void clearPayload() { v.bits = 0; }
    void setEmpty() {
        clearPayload();
        setTypeWord(VtEmpty);
    }
    void setNull() {
        clearPayload();
        setTypeWord(VtNull);
    }
    void setInteger(std::int16_t x) {
        clearPayload();
        v.i16 = x;
        setTypeWord(VtInteger);
    }
    void setLong(std::int32_t x) {
        clearPayload();
        v.i32 = x;
        setTypeWord(VtLong);
    }
    void setSingle(float x) {
        clearPayload();
        v.f32 = x;
        setTypeWord(VtSingle);
    }
    void setDouble(double x) {
        v.f64 = x;
        setTypeWord(VtDouble);
    }
    void setCurrency(std::int64_t x) {
        v.cy = x;
        setTypeWord(VtCurrency);
    }
    void setDate(double x) {
        v.f64 = x;
        setTypeWord(VtDate);
    }
    void setString(StringHandle h) {
        clearPayload();
        v.str = h;
        setTypeWord(VtString);
    }
    void markVariant() { flags |= kSlotVariant; }
};
static_assert(sizeof(ValueSlot) == 16, "a value slot is 16 bytes");

inline ValueSlot MakeEmptySlot() {
    ValueSlot s;
    std::memset(&s, 0, sizeof s);
    return s;
}

// The 32-bit cells of in-memory storage (object handles, string handles) read and written
// without alignment assumptions.
inline std::uint32_t LoadU32(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreU32(void* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
// A Variant's slot in storage, which may lie at any 4-byte boundary, read as a copy.
inline ValueSlot LoadSlot(const void* p) {
    ValueSlot v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline bool IsNumericType(std::uint8_t t) {
    return t >= VtInteger && t <= VtDate;
}

}  // namespace merok::script
