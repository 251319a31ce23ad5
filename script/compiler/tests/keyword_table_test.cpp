/*
 * Checks the keyword hash table: that each token name is found under its own token number in
 * either case, that other words give -1, and that the number of probes per name stays as recorded.
 * The fixture builds a new table for each test.
 */
#include "script/compiler/keyword_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace merok::script;

class Keywords : public ::testing::Test {
protected:
    void SetUp() override { BuildKeywordTable(table); }
    KeywordTable table;
};

TEST_F(Keywords, EveryNameIsFoundInAnyCase) {
    EXPECT_EQ(table.count, kTokenCount);
    EXPECT_EQ(table.longest, 14);  // <integerconst>
    for (int t = 0; t < kTokenCount; ++t) {
        std::string name = kTokenNames[t], lower;
        // Folds only A to Z, so names containing signs such as $ or < keep them.
        for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        EXPECT_EQ(LookupKeyword(name, table), t) << name;
        EXPECT_EQ(LookupKeyword(lower, table), t) << lower;
    }
    // A match needs the whole word: DIMS is not found although DIM is a name.
    struct {
        const char* word;
        int token;
    } cases[] = {
        {"dIm", TokDim}, {"left$", TokLeft_s},    {"FOO", -1}, {"DIMS", -1},
        {"", -1},        {"ABCDEFGHIJKLMNO", -1},  // longer than any name: no hashing at all
        {"INPUT#", -1},
    };
    for (auto& c : cases) EXPECT_EQ(LookupKeyword(c.word, table), c.token) << c.word;
}

TEST_F(Keywords, ProbeCountsOfTheHashAndProbeConstants) {
    // Inserting in token order with h mod 800, then h = h * 263 + 1 and slot h / 82.
    std::map<int, int> distribution;
    for (int t = 0; t < kTokenCount; ++t) ++distribution[KeywordProbes(kTokenNames[t], table)];
    // The counts add up to 292, one for each token. They depend on the insertion order as well as
    // the constants, because a name's probes depend on the slots taken before it.
    EXPECT_EQ(distribution,
              (std::map<int, int>{{1, 232}, {2, 44}, {3, 11}, {4, 3}, {5, 1}, {6, 1}}));
    struct {
        const char* word;
        int probes;
    } cases[] = {
        {"DIM", 1}, {"LEFT$", 1}, {"COMPARE", 2},  {"FOR", 3},    {"ELSE", 3},   {"CSTR", 4},
        {"IS", 4},  {"FROM", 4},  {"<intdiv>", 5}, {"RESUME", 6}, {"resume", 6}, {"HELLOWORLD", 1},
    };
    for (auto& c : cases) EXPECT_EQ(KeywordProbes(c.word, table), c.probes) << c.word;
}
