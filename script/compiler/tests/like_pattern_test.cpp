/*
 * Checks the matcher behind the LIKE operator, which answers 1 or 0 and raises a run error for a
 * malformed character list. One table runs each pattern both case-sensitive and case-blind, and
 * another separates lists that raise from those never tested far enough to do so. The last tests
 * cover long texts with many stars and the overload for pooled strings.
 */
#include "script/core/like_pattern.h"
#include "script/compiler/tests/raised.h"
#include "script/core/values/run_error.h"

#include <gtest/gtest.h>

#include <string>

using namespace merok::script;

TEST(LikePattern, MatchesTableOfPatterns) {
    // An empty list "[]" matches no character at all, so "[]a" matches "a", while "[!]" takes
    // exactly one character of any kind. A hyphen at the end of a list is literal. In "[[]x]" the
    // list holds only the opening bracket, and "x]" is plain text. For "*abd" against "abcabd" the
    // star must first fail at the start and then grow to take "abc".
    struct {
        const char* text;
        const char* pattern;
        int exact;
        int blind;
    } cases[] = {
        {"abc", "a*", 1, 1},
        {"", "*", 1, 1},
        {"", "", 1, 1},
        {"a", "", 0, 0},
        {"", "[]", 1, 1},
        {"a", "[]a", 1, 1},
        {"a", "[]", 0, 0},
        {"5", "#", 1, 1},
        {"x", "#", 0, 0},
        {"x", "[!a-c]", 1, 1},
        {"b", "[!a-c]", 0, 0},
        {"b", "[a-c]", 1, 1},
        {"-", "[a-]", 1, 1},
        {"b", "[a-]", 0, 0},
        {"q", "[!]", 1, 1},
        {"", "[!]", 0, 0},
        {"", "?", 0, 0},
        {"ABC", "a?c", 0, 1},
        {"abc", "A?C", 0, 1},
        {"B", "[a-c]", 0, 1},
        {"\xE9", "\xC9", 0, 0},         // only ASCII letters fold
        {"\xE9", "[\xE0-\xEF]", 1, 1},  // bytes compare unsigned
        {"abcabd", "*abd", 1, 1},
        {"abcabd", "a*c*d", 1, 1},
        {"abcabd", "a*c", 0, 0},
        {"ab", "a*b*", 1, 1},
        {"aa", "*a*[]", 1, 1},  // the last star may take nothing only at the end
        {"ab", "*[]", 0, 0},
        {"", "*[]", 1, 1},
        {"ab", "a*[]*", 1, 1},
        {"ab", "a[]b", 1, 1},
        {"x", "**", 1, 1},
        {"hello world", "h*o w?r[a-m]#", 0, 0},
        {"hello wor5d", "h*o w?r[!a-m]d", 1, 1},
        {"[x]", "[[]x]", 1, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(MatchLikePattern(c.text, c.pattern, false), c.exact)
            << c.text << " LIKE " << c.pattern;
        EXPECT_EQ(MatchLikePattern(c.text, c.pattern, true), c.blind)
            << c.text << " LIKE " << c.pattern << " (blind)";
    }
}

TEST(LikePattern, MalformedListsRaiseWhenTested) {
    // Items are tested from left to right, so in "[bz-a]" the text "b" is settled before the
    // reversed range, while "c" reaches it and raises. A missing closing bracket raises even for
    // "a", the first item of "[abc".
    struct {
        const char* text;
        const char* pattern;
        bool raises;
    } cases[] = {
        {"m", "[z-a]", true},   {"", "[z-a]", false},  // no character is tested against it
        {"b", "[bz-a]", false},                        // the first item already holds the character
        {"c", "[bz-a]", true},  {"a", "[abc", true},
        {"", "[abc", false},    {"x", "y[z-a]", false},  // the match fails before the list
    };
    for (auto& c : cases) {
        auto code = RaisedCode([&] { MatchLikePattern(c.text, c.pattern, false); });
        EXPECT_EQ(code, c.raises ? RunError(kErrIllegalLikePattern) : std::nullopt)
            << c.text << " LIKE " << c.pattern;
    }
}

TEST(LikePattern, ManyStarsStayFast) {
    // Retrying every star at every position would take far too long on 200000 characters.
    // Returning only to the most recent star is enough, since an earlier one taking more cannot
    // help.
    std::string text(200000, 'a');
    EXPECT_EQ(MatchLikePattern(text, "*a*a*a*a*a*a*a*b", false), 0);
    text.back() = 'b';
    EXPECT_EQ(MatchLikePattern(text, "*a*a*a*a*a*a*a*b", false), 1);
}

TEST(LikePattern, RunStringsUseModuleCompareMode) {
    StringPool pool;
    RunString t = AllocRunString("ABC", -1, pool);
    RunString p = AllocRunString("a?c", -1, pool);
    // Mode 1 ignores case and mode 0 does not, so the same two strings match only here.
    EXPECT_EQ(MatchLikePattern(pool, 1, t, p), 1);
    EXPECT_EQ(MatchLikePattern(pool, 0, t, p), 0);
}
