/*
 * Maps words to token numbers through an open-addressed hash table that ignores the case of ASCII
 * letters. BuildKeywordTable must run first; it and both look-ups follow the same Probe sequence
 * from the same hash, so a change to either must reach all of them. KeywordHash and WordKey
 * compute that hash separately and have to agree.
 */
#include "script/compiler/keyword_table.h"

#include <cstring>

namespace merok::script {

namespace {

std::uint8_t Upper(char c) {
    auto b = static_cast<std::uint8_t>(c);
    return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 'a' + 'A') : b;
}

// Starts from the length and adds the upper-cased letters shifted by 0, 4, 8, 12 and again 0 bits.
// "AS" gives 2 + 65 + 83 * 16 = 1395.
std::uint16_t KeywordHash(std::string_view word) {
    auto h = static_cast<std::uint16_t>(word.size());
    unsigned s = 0;
    for (char c : word) {
        h = static_cast<std::uint16_t>(h + (Upper(c) << s));
        s = (s + 4) % 16;
    }
    return h;
}

// The probe sequence: h mod 800 first, then h = h * 263 + 1 (16 bits) and slot h / 82.
struct Probe {
    explicit Probe(std::string_view word) : Probe(KeywordHash(word)) {}
    explicit Probe(std::uint16_t hash) : h(hash), slot(h % kKeywordSlots) {}
    void Next() {
        h = static_cast<std::uint16_t>(h * 263u + 1u);
        // Dividing by 82 keeps the slot in range, as 65535 / 82 is 799. "AS" starts at 1395 % 800
        // = 595; its next h is 39206, slot 478.
        slot = h / 82;
    }
    std::uint16_t h;
    unsigned slot;
};

bool SameWord(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == 0 || Upper(a[i]) != Upper(b[i])) return false;
    // The name must end here too, or a mere prefix of it would match.
    return b[i] == 0;
}

// The word upper-cased and zero-padded as an entry's key, and its hash (KeywordHash) in
// the same pass; the word is no longer than the key.
struct WordKey {
    explicit WordKey(std::string_view word) {
        auto h = static_cast<std::uint16_t>(word.size());
        for (std::size_t i = 0; i < word.size(); ++i) {
            const std::uint8_t u = Upper(word[i]);
            bytes[i] = static_cast<char>(u);
            h = static_cast<std::uint16_t>(h + (u << ((i & 3) * 4)));
        }
        hash = h;
    }
    bool Matches(const KeywordEntry& e, std::size_t length) const {
        std::uint64_t a[2], b[2];
        std::memcpy(a, bytes.data(), sizeof a);
        std::memcpy(b, e.key.data(), sizeof b);
        // Comparing whole 8-byte words works because both keys are upper-cased and zero-padded.
        return e.length == length && a[0] == b[0] && a[1] == b[1];
    }
    alignas(8) std::array<char, kKeywordKeySize> bytes{};
    std::uint16_t hash;
};

}  // namespace

void BuildKeywordTable(KeywordTable& table) {
    // Zero is a valid entry index, so empty slots need their own mark before anything is inserted.
    table.slots.fill(kKeywordEmpty);
    table.count = 0;
    table.longest = 0;
    for (int t = 0; t < kTokenCount; ++t) {
        std::string_view name = kTokenNames[t];
        KeywordEntry& e = table.entries[t];
        e = {kTokenNames[t], static_cast<std::uint16_t>(t),
             static_cast<std::uint16_t>(name.size()), {}};
        for (std::size_t i = 0; i < name.size() && i < kKeywordKeySize; ++i)
            e.key[i] = static_cast<char>(Upper(name[i]));
        // A name equal to an earlier one would land further along the sequence, and look-ups would
        // keep finding the earlier token.
        Probe p(name);
        while (table.slots[p.slot] != kKeywordEmpty) p.Next();
        table.slots[p.slot] = static_cast<std::uint16_t>(t);
        ++table.count;
        if (name.size() > table.longest) table.longest = static_cast<std::uint16_t>(name.size());
    }
}

int KeywordProbes(std::string_view word, const KeywordTable& table) {
    if (word.size() > table.longest) return 0;
    Probe p(word);
    // Starts at 1 to count the slot that ends the search; an over-long word visits none and gives
    // 0.
    int probes = 1;
    for (std::uint16_t e;
         (e = table.slots[p.slot]) != kKeywordEmpty && !SameWord(word, table.entries[e].name);
         p.Next())
        ++probes;
    return probes;
}

int LookupKeyword(std::string_view word, const KeywordTable& table) {
    // The key size check protects WordKey, which copies the word without a bound of its own.
    if (word.size() > table.longest || word.size() > kKeywordKeySize) return -1;
    const WordKey key(word);
    for (Probe p(key.hash);; p.Next()) {
        std::uint16_t e = table.slots[p.slot];
        // Nothing is ever removed from the table, so an empty slot proves that the word is absent.
        if (e == kKeywordEmpty) return -1;
        if (key.Matches(table.entries[e], word.size())) return table.entries[e].token;
    }
}

}  // namespace merok::script
