/*
 * Pins the random number functions and the text builtins to exact results, including their error
 * codes. The random functions keep their state in a float that the caller passes in, so the order
 * of calls decides each number. The text builtins work on slots made in a session and leave the
 * result in the slot of their first operand. Results are compared in shown form, which carries the
 * type as well as the value.
 */
#include "script/runtime/builtins/text_builtins.h"
#include "script/runtime/builtins/random_numbers.h"

#include <gtest/gtest.h>

#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

TEST(RandomNumbers, SequenceAfterRandomize) {
    float seed = 0;
    Randomize(seed, 5.0f);
    EXPECT_EQ(seed, 57079104.0f);
    const float expected[] = {0.5707910656929016f, 0.14104384183883667f, 0.34475088119506836f};
    // RND repeats the first number for 0, then moves on.
    EXPECT_EQ(Rnd(seed, false, 0), expected[1]);
    // Randomize has already produced the first number, so the call without an argument gives the
    // second and an argument of 0 repeats it.
    EXPECT_EQ(Rnd(seed, true, 0), expected[1]);
    EXPECT_EQ(Rnd(seed, true, 3), expected[2]);
    // A different old seed leads to the same state, and 0 right after Randomize gives the first
    // number.
    float other = 123;
    Randomize(other, 5.0f);
    EXPECT_EQ(Rnd(other, true, 0), expected[0]);
}

// Different seeds give the same number for -1: a negative argument replaces the state instead of
// continuing from it.
TEST(RandomNumbers, NegativeArgumentGivesItsOwnNumber) {
    float a = 1, b = 99999;
    EXPECT_EQ(Rnd(a, true, -1), 0.31415820121765137f);
    EXPECT_EQ(Rnd(b, true, -1), 0.31415820121765137f);
    EXPECT_EQ(Rnd(a, true, -7), 0.19910745322704315f);
    // The full product, 9999999800000001, does not fit in 32 bits; its remainder by 100,000,000 is
    // 1.
    EXPECT_EQ(MultiplyModulo(99999999, 99999999), 1);
}

TEST(TextBuiltins, RadixDigits) {
    struct {
        std::uint32_t v;
        int bits;
        const char* text;
    } cases[] = {
        {255, 4, "FF"},
        {256, 4, "100"},
        {8, 3, "10"},
        {0, 1, "0"},
        {0xFFFFFFFF, 4, "FFFFFFFF"},
        {0xFFFFFFFF, 3, "37777777777"},
        {0xFFFF, 3, "177777"},
        {5, 1, "101"},
        {0x8000, 1, "1000000000000000"},
    };
    // The second argument is the number of bits per digit. In octal, 32 bits make ten full digits
    // and two bits over, hence the leading 3; 16 bits leave one over, hence the leading 1.
    for (auto& c : cases) EXPECT_EQ(FormatRadixDigits(c.v, c.bits), c.text) << c.v;
}

// Blanks between digits are skipped, and reading ends at the first character that does not fit:
// "1e" stays 1, and an unknown prefix gives 0.
TEST(TextBuiltins, Val) {
    DefaultSession s;
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"  1 2 3abc", 123}, {"-4.5e2x", -450}, {"1e", 1},  {"&HFF", 255}, {"&o17", 15},
        {"&B101", 5},        {"&X1", 0},        {"abc", 0}, {"", 0},       {".5", 0.5},
        {"\t+7\r\n", 7},     {"2d1", 20},
    };
    for (auto& c : cases) {
        ValueSlot v = Str(s, c.text);
        BuiltinVal(s, v);
        EXPECT_EQ(Show(s, v), Show(s, Dbl(c.value))) << c.text;
    }
    ValueSlot big = Str(s, "1e400");
    EXPECT_EQ(ErrorOf([&] { BuiltinVal(s, big); }), kErrOverflow);
}

TEST(TextBuiltins, StringOfCharacter) {
    DefaultSession s;
    ValueSlot a = Str(s, "xyz");
    BuiltinString(s, 3, a);
    EXPECT_EQ(Show(s, a), "$:xxx");
    ValueSlot b = Int(321);  // low byte 0x41
    BuiltinString(s, 2, b);
    EXPECT_EQ(Show(s, b), "$:AA");
    ValueSlot n = Nul(), e = Str(s, ""), c = Str(s, "c");
    EXPECT_EQ(ErrorOf([&] { BuiltinString(s, 1, n); }), kErrInvalidNull);
    EXPECT_EQ(ErrorOf([&] { BuiltinString(s, 1, e); }), kErrIllegalCall);
    // The character is valid here, so it is the length that is refused.
    EXPECT_EQ(ErrorOf([&] { BuiltinString(s, 65489, c); }), kErrIllegalCall);
}

// Positions count from 1 at the beginning of the text, even with a later start: "ab" in "abab"
// from 3 is found at 3. An empty search string returns the start, even past the end.
TEST(TextBuiltins, Instr) {
    DefaultSession s;
    struct {
        bool hasStart;
        int start;
        const char* text;
        const char* search;
        int compare;
        const char* result;
    } cases[] = {
        {true, 5, "abc", "", 0, "L:0"},    {true, 2, "abc", "", 0, "L:2"},
        {false, 0, "aBc", "b", 1, "L:2"},  {false, 0, "aBc", "b", 0, "L:0"},
        {true, 3, "abab", "ab", 0, "L:3"}, {false, 0, "abc", "abcd", 0, "L:0"},
    };
    for (auto& c : cases) {
        ValueSlot t = Str(s, c.text), p = Str(s, c.search);
        BuiltinInstr(s, c.hasStart, c.start, t, p, c.compare);
        EXPECT_EQ(Show(s, t), c.result) << c.text << " " << c.search;
    }
    // A Null text makes the result Null instead of raising an error.
    ValueSlot n = Nul(), p = Str(s, "x");
    BuiltinInstr(s, false, 0, n, p, 0);
    EXPECT_EQ(Show(s, n), "NULL");
    ValueSlot t1 = Str(s, "abc"), p1 = Str(s, "b");
    EXPECT_EQ(ErrorOf([&] { BuiltinInstr(s, true, 0, t1, p1, 0); }), kErrIllegalCall);
    EXPECT_EQ(ErrorOf([&] { BuiltinInstr(s, true, 1, t1, p1, 2); }), kErrIllegalCall);
}
