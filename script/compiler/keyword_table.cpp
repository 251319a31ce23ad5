#include "script/compiler/keyword_table.h"

namespace merok::script {

namespace {

std::uint8_t Upper(char c) {
    auto b = static_cast<std::uint8_t>(c);
    return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 'a' + 'A') : b;
}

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
    explicit Probe(std::string_view word) : h(KeywordHash(word)), slot(h % kKeywordSlots) {}
    void Next() {
        h = static_cast<std::uint16_t>(h * 263u + 1u);
        slot = h / 82;
    }
    std::uint16_t h;
    unsigned slot;
};

bool SameWord(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == 0 || Upper(a[i]) != Upper(b[i])) return false;
    return b[i] == 0;
}

}  // namespace

void BuildKeywordTable(KeywordTable& table) {
    table.slots.fill(kKeywordEmpty);
    table.count = 0;
    table.longest = 0;
    for (int t = 0; t < kTokenCount; ++t) {
        std::string_view name = kTokenNames[t];
        table.entries[t] = {kTokenNames[t], static_cast<std::uint16_t>(t)};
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
    int probes = 1;
    for (std::uint16_t e;
         (e = table.slots[p.slot]) != kKeywordEmpty && !SameWord(word, table.entries[e].name);
         p.Next())
        ++probes;
    return probes;
}

int LookupKeyword(std::string_view word, const KeywordTable& table) {
    if (word.size() > table.longest) return -1;
    for (Probe p(word);; p.Next()) {
        std::uint16_t e = table.slots[p.slot];
        if (e == kKeywordEmpty) return -1;
        if (SameWord(word, table.entries[e].name)) return table.entries[e].token;
    }
}

}  // namespace merok::script
