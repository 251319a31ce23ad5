// The hashed table of the parser's 292 token names, for classifying identifiers and for the
// exported keyword tests.
#pragma once

#include "script/compiler/tokens.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace merok::script {

inline constexpr int kKeywordSlots = 800;
inline constexpr std::uint16_t kKeywordEmpty = 0xFFFF;

// Room for the longest token name (14) upper-cased, zero-padded.
inline constexpr std::size_t kKeywordKeySize = 16;

struct KeywordEntry {
    const char* name;
    std::uint16_t token;
    std::uint16_t length;
    // The name upper-cased (ASCII letters) and zero-padded, compared as two words.
    alignas(8) std::array<char, kKeywordKeySize> key;
};

struct KeywordTable {
    std::array<KeywordEntry, kTokenCount> entries{};
    std::array<std::uint16_t, kKeywordSlots> slots{};  // entry indexes, kKeywordEmpty = empty
    std::uint16_t count = 0;
    std::uint16_t longest = 0;
};

// Inserts every token name in token order, each into the first empty slot of its probe
// sequence, and records the longest name length.
void BuildKeywordTable(KeywordTable& table);
// The token number of the word (ASCII letters compare without regard to case), or -1.
int LookupKeyword(std::string_view word, const KeywordTable& table);
// How many slots the look-up of the word visits (the last one empty or holding the word).
int KeywordProbes(std::string_view word, const KeywordTable& table);

}  // namespace merok::script
