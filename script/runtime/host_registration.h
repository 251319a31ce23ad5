// Host registration: the symbols that ZSICONSTREGISTER, ZSIVARREGISTER, ZSIPROCREGISTER and
// ZSICLASSREGISTER put into the session's registry modules, the session's default class and
// what the run time needs to know of a registered host class.
#pragma once

#include <cstdint>

#include "script/runtime/run_state.h"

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

// Registration kinds 0 to 4 into a symbol's flags: 0 a host procedure, 1 to 4 library call
// kinds 0 to 3. False for any other kind.
bool SetCallKind(std::uint16_t kind, ScriptModule& m, std::uint16_t symbol);

// Compact type lists of kinds 15 and 18: the count of words at +20, the words from +24; an
// entry is one word, or two when its type word has a second word (HasSecondWord).
struct TypeEntry {
    std::uint16_t type = 0;
    std::uint16_t second = 0;
};
// Entry i of the list (0 the result); false when the list ends before it.
bool TypeListEntry(const ScriptModule& m, std::uint16_t symbol, std::uint16_t i, TypeEntry& out);
bool HasResult(const ScriptModule& m, std::uint16_t symbol);

// The class registered under an id, as the object run time needs it (bound control procedure
// included); null for an unknown id.
const HostClassInfo* HostClassById(ScriptSession& s, std::uint16_t class_id);
// The same for a class symbol of a module (followed to its registration by class id).
const HostClassInfo* HostClassOf(ScriptSession& s, ScriptModule& m, std::uint16_t class_symbol);

// The default class as a symbol of the asking module: 0 when none, the class symbol when it
// lives in that module, else the symbol made known there.
std::uint16_t GetDefaultClassSymbol(ScriptSession& s, ScriptModule& asking);

// A module goes away: the default class and the class ids it held are forgotten.
void ForgetRegistrationsOf(ScriptSession& s, ScriptModule& m);

}  // namespace merok::script
