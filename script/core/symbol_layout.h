// Where the run time finds the fields of symbol records in a module's symbol block.
// Every access goes through these helpers, with bounds checks: module images may come
// from files and are treated as hostile.
#pragma once

#include <cstdint>
#include <span>

#include "script/core/values/run_error.h"

namespace merok::script {

enum SymbolKind : std::uint8_t {
    kSymVariable = 3,
    kSymConstant = 4,
    kSymAlias = 5,
    kSymIteration = 6,
    kSymFunction = 7,
    kSymSub = 8,
    kSymProperty = 9,
    kSymType = 10,
    kSymClass = 11,
    kSymLabel = 13,
    kSymArrayDescriptor = 14,
    kSymExternal = 15,
    kSymHostClass = 16,
    kSymHostProperty = 17,
    kSymHostMethod = 18,
};

inline constexpr std::uint8_t kSymFlagPublic = 0x10;
inline constexpr std::uint8_t kSymFlagReference = 0x40;
inline constexpr std::uint8_t kSymFlagParameter = 0x20;  // variable record of a parameter
inline constexpr std::uint8_t kSymFlagNoInfo = 0x80;

// Storage class of a variable: the low two bits of its flags.
enum StorageClass : std::uint8_t {
    kStoreModule = 0,
    kStoreParameter = 1,
    kStoreLocal = 2,
    kStoreMember = 3
};

// Field offsets from a record's head.
namespace sym {
inline constexpr std::size_t kKind = 0, kFlags = 1, kNextDecl = 2, kNextHash = 4, kName = 6;
inline constexpr std::size_t kTypeWord = 8;  // variables, constants, parameters, results
inline constexpr std::size_t kStorage =
    10;  // variable: data/local/member offset, or parameter number
inline constexpr std::size_t kSecondWord = 12;  // variable: type symbol, fixed length or class id
inline constexpr std::size_t kConstValue = 10;  // constant: its 16-byte value slot
// Procedures (kinds 7, 8 and each half of 9).
inline constexpr std::size_t kLocalTable = 12;  // SymbolTable: count, first, last, chains
inline constexpr std::size_t kLocalFirst = 14;
inline constexpr std::size_t kParamCount = 70;
inline constexpr std::size_t kEntry = 72;      // code offset of the body
inline constexpr std::size_t kStackNeed = 74;  // value slots its statements use at most
inline constexpr std::size_t kLocalSize = 78;  // bytes of the local area
inline constexpr std::size_t kLabelTable = 80;
inline constexpr std::size_t kProcedureSize = 138;
inline constexpr std::size_t kVariableSize = 14;
}  // namespace sym

// Bounds-checked little-endian access to a symbol block; a read outside raises error 51.
class SymbolBlock {
public:
    explicit SymbolBlock(std::span<const std::uint8_t> b) : b_(b) {}
    std::uint8_t u8(std::size_t off) const {
        if (off >= b_.size()) RaiseRunError(kErrInternal);
        return b_[off];
    }
    std::uint16_t u16(std::size_t off) const {
        if (off + 2 > b_.size()) RaiseRunError(kErrInternal);
        return static_cast<std::uint16_t>(b_[off] | (b_[off + 1] << 8));
    }
    std::uint8_t kind(std::uint16_t s) const { return u8(s + sym::kKind); }
    std::uint8_t flags(std::uint16_t s) const { return u8(s + sym::kFlags); }
    bool is_procedure(std::uint16_t s) const {
        auto k = kind(s);
        return k == kSymFunction || k == kSymSub || k == kSymProperty;
    }
    std::span<const std::uint8_t> bytes() const { return b_; }

private:
    std::span<const std::uint8_t> b_;
};

}  // namespace merok::script
