// The records of host classes, host properties and registered procedures in a module's symbol
// block: field offsets, flag bits and the compact type lists of kinds 15 and 18. The run time
// makes and reads them, the compiler and the linker read and copy them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/core/module_image.h"

namespace merok::script {

// Host class symbol (kind 16, 92 bytes).
namespace hostclass {
inline constexpr std::size_t kParentSymbol = 10;
inline constexpr std::size_t kMembers = 12;  // SymbolTable of properties and methods
inline constexpr std::size_t kClassValue = 70;
inline constexpr std::size_t kClassId = 74;
inline constexpr std::size_t kParentId = 76;
inline constexpr std::size_t kLibraryEntry = 78;
inline constexpr std::size_t kConstructor = 80;
inline constexpr std::size_t kEvents = 82;
inline constexpr std::size_t kControl = 84;  // u32: bound control procedure (native entry handle)
inline constexpr std::size_t kEntry = 88;    // entry name offset or ordinal
inline constexpr std::size_t kByOrdinal = 90;
inline constexpr std::uint16_t kSize = 92;
}  // namespace hostclass

// Host property symbol (kind 17).
namespace hostprop {
inline constexpr std::size_t kTypeWord = 8;
inline constexpr std::size_t kId = 10;
inline constexpr std::size_t kClassId = 12;
inline constexpr std::size_t kSecond = 14;
}  // namespace hostprop

// Flag bits of external procedure and method symbols (kinds 15 and 18).
inline constexpr std::uint8_t kProcCallKindMask = 0x03;  // call kind of a library procedure
inline constexpr std::uint8_t kProcViaControl = 0x02;    // with kProcHost: a method through code 49
inline constexpr std::uint8_t kProcHost = 0x04;          // reached through the host, not a library
inline constexpr std::uint8_t kProcByNumber = 0x08;      // entry by ordinal / method id

// Compact type lists of kinds 15 and 18: the count of words at +20, the words from +24; an
// entry is one word, or two when its type word has a second word (HasSecondWord).
struct TypeEntry {
    std::uint16_t type = 0;
    std::uint16_t second = 0;
};
// Entry i of the list (0 the result); false when the list ends before it.
bool TypeListEntry(const ScriptModule& m, std::uint16_t symbol, std::uint16_t i, TypeEntry& out);
bool HasResult(const ScriptModule& m, std::uint16_t symbol);

}  // namespace merok::script
