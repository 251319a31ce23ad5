// The built-in statements and functions: one descriptor and one routine per index of the
// BuiltinTable. The code generator reads the descriptors and argument words to compile a
// call; the interpreter loop reads the same descriptors to call the routine.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "script/core/values/value_slot.h"

namespace merok::script {

struct ScriptSession;

inline constexpr int kBuiltinEntries = 82;

// Descriptor flags.
inline constexpr std::uint8_t kBuiltinHasResult = 0x01;
inline constexpr std::uint8_t kBuiltinCarried = 0x80;  // read by the code generator only

// Argument word, low byte: compile-time type in bits 0-3 and these flags.
inline constexpr std::uint16_t kArgOptional = 0x10;         // omitted: an EMPTY slot
inline constexpr std::uint16_t kArgVariantOrString = 0x20;  // plain name Variant, "$" name String
inline constexpr std::uint16_t kArgCompareMode = 0x80;      // omitted: the module's compare mode
// Compile-time types of the argument words.
enum BuiltinArgType : std::uint8_t {
    ArgVariant = 0,
    ArgInteger = 1,
    ArgLong = 2,
    ArgSingle = 3,
    ArgDouble = 4,
    ArgString = 6,
    ArgArray = 11,
};

struct BuiltinDescriptor {
    std::uint8_t flags;    // kBuiltinHasResult, kBuiltinCarried
    std::uint8_t count;    // argument slots of the call, omitted optional ones included
    std::uint8_t pattern;  // index of the first argument word (a function's result word first)
    std::uint8_t zero;
};

// Descriptors and the shared argument words, built from rows that have `flags` and `words`
// (a function's result word first); the file sub-operation table is built the same way.
template <std::size_t N>
struct DescriptorTable {
    std::array<BuiltinDescriptor, N> descriptors{};
    std::vector<std::uint16_t> words;

    template <class Rows>
    explicit DescriptorTable(const Rows& rows) {
        for (std::size_t i = 0; i < rows.size() && i < N; ++i) {
            const auto& r = rows[i];
            const bool result = r.flags & kBuiltinHasResult;
            descriptors[i] = BuiltinDescriptor{
                r.flags, static_cast<std::uint8_t>(r.words.size() - (result ? 1 : 0)),
                static_cast<std::uint8_t>(words.size()), 0};
            words.insert(words.end(), r.words.begin(), r.words.end());
        }
    }
};

// The descriptors by index and the shared argument words.
std::span<const BuiltinDescriptor, kBuiltinEntries> BuiltinDescriptors();
std::span<const std::uint16_t> BuiltinArgPatterns();
// The keyword of an index ("" for none); indexes 58 to 81 also stand with "$".
std::string_view BuiltinName(std::uint8_t index);

// A routine: args addresses the first argument slot (or the one pushed result slot);
// a function leaves its result in that slot.
using BuiltinProc = void (*)(ScriptSession& s, ValueSlot* args);
// The routine of an index; null for the two YIELD indexes, the ones not built here and
// indexes past the table.
BuiltinProc BuiltinRoutine(std::uint8_t index);

}  // namespace merok::script
