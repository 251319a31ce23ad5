/*
 * Runs the script operators directly on pairs of ValueSlots and compares the printed form of the
 * result with a table. Binary operators take two adjacent slots and leave their result in the
 * first; unary ones change their slot in place. Apply, Unary and VarCompare wrap such a call, turn
 * a raised error into "err n" and otherwise show the slot. The tests go from result types through
 * overflow, Empty, Null and text to comparison, logic, unary operations and case-blind text.
 * Strings belong to the session that made them, so operands and operator must share one.
 */
#include "script/runtime/operators/operators.h"

#include <gtest/gtest.h>

#include <functional>

#include "script/core/values/text_helpers.h"
#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

using Binary = void (*)(ValueSession&, ValueSlot*);

// The result replaces the left operand, so pair[0] is what gets shown. The text must be built
// before the slots are released, since a string result lives in the session. Both slots are
// released after an error too.
std::string Apply(ValueSession& s, Binary op, ValueSlot l, ValueSlot r) {
    ValueSlot pair[2] = {l, r};
    int error = ErrorOf([&] { op(s, pair); });
    std::string out = error ? "err " + std::to_string(error) : Show(s, pair[0]);
    ReleaseSlotString(s, pair[0]);
    ReleaseSlotString(s, pair[1]);
    return out;
}

// The operand comes in by value, so the operation changes a local copy and the table entry stays
// as it was.
std::string Unary(ValueSession& s, const std::function<void(ValueSlot*)>& op, ValueSlot v) {
    int error = ErrorOf([&] { op(&v); });
    return error ? "err " + std::to_string(error) : Show(s, v);
}

// Variant CompareXxx as the Variant comparison instructions run it.
std::string VarCompare(ValueSession& s, Binary entry, ValueSlot l, ValueSlot r) {
    // Unifying has to come before the comparison, and both sit in one ErrorOf, so that a failure
    // in either is reported alike: Variant "x" against Integer 9 gives "err 13".
    ValueSlot pair[2] = {l, r};
    int error = ErrorOf([&] {
        UnifyForCompare(s, pair);
        entry(s, pair);
    });
    std::string out = error ? "err " + std::to_string(error) : Show(s, pair[0]);
    ReleaseSlotString(s, pair[0]);
    ReleaseSlotString(s, pair[1]);
    return out;
}

// The type number is the index into the string, so it must lie in 0 to 8. DATE is T because D is
// DOUBLE, and a string is a small s because S is SINGLE.
char TypeLetter(std::uint8_t t) {
    return "ENILSDCTs"[t];
}

}  // namespace

// Every operand holds the value 3 (CURRENCY counts in ten-thousandths, hence 30000), so no result
// overflows and the type depends on the operand types alone.
TEST(Operators, VariantResultTypeMatrix) {
    DefaultSession s;
    // Operands of each numeric type: INTEGER, LONG, SINGLE, DOUBLE, CURRENCY, DATE.
    const ValueSlot operand[6] = {Int(3), Lng(3), Sng(3), Dbl(3), Cur(30000), Dat(3)};
    // Result types for row type i with column type j (j >= i), by operator.
    struct {
        Binary op;
        // Row i starts at column i, so it has 6 - i letters. For VariantAdd row 2 is "SDCT":
        // SINGLE with SINGLE stays SINGLE, with DOUBLE gives D, with CURRENCY C, with DATE T.
        const char* rows[6];
    } table[] = {
        {VariantAdd, {"ILSDCT", "LSDCT", "SDCT", "DCT", "CT", "T"}},
        {VariantSubtract, {"ILSDCD", "LSDCD", "SDCD", "DCD", "CD", "D"}},
        {VariantMultiply, {"ILSDCD", "LSDCD", "SDDD", "DDD", "CD", "D"}},
        {VariantDivide, {"DDDDDD", "DDDDD", "DDDD", "DDD", "DD", "D"}},
        {IntegerDivide, {"LLLLLL", "LLLLL", "LLLL", "LLL", "LL", "L"}},
        {Modulus, {"LLLLLL", "LLLLL", "LLLL", "LLL", "LL", "L"}},
        {Power, {"DDDDDD", "DDDDD", "DDDD", "DDD", "DD", "D"}},
        {ConcatenateValues, {"ssssss", "sssss", "ssss", "sss", "ss", "s"}},
    };
    for (auto& row : table) {
        for (int i = 0; i < 6; ++i) {
            for (int j = i; j < 6; ++j) {
                // Each pair is tried in both orders against the same letter, which fixes that the
                // result type does not depend on which side an operand stands, not even for
                // subtraction and division.
                for (int swap = 0; swap < 2; ++swap) {
                    // A new pair is built for every run because the operator overwrites its left
                    // slot.
                    ValueSlot pair[2] = {Var(operand[swap ? j : i]), Var(operand[swap ? i : j])};
                    row.op(s, pair);
                    EXPECT_EQ(TypeLetter(pair[0].type), row.rows[i][j - i])
                        << i << "," << j << " swap " << swap;
                    EXPECT_TRUE(pair[0].isVariant());
                    // The operands are all numeric, so a string can appear only in the result
                    // slot, from ConcatenateValues.
                    ReleaseSlotString(s, pair[0]);
                }
            }
        }
    }
    // Typed integers keep 16 bits in \ and Mod.
    EXPECT_EQ(Apply(s, IntegerDivide, Int(7), Int(2)), "I:3");
    // The remainder takes the sign of the left operand: -7 is -3 * 2 - 1, so the result is -1 and
    // not 1.
    EXPECT_EQ(Apply(s, Modulus, Int(-7), Int(2)), "I:-1");
}

// A Variant result that does not fit moves to a wider type: 32767 + 1 becomes LONG, 2147483647 + 1
// DOUBLE. CURRENCY and DOUBLE have nothing to move to and raise 6. The typed entries of
// OperatorTable must keep their type, so the same sums raise 6 there.
TEST(Operators, OverflowPromotion) {
    DefaultSession s;
    struct {
        Binary op;
        ValueSlot l, r;
        // A leading V marks a Variant result, then comes the type letter, with $ for text.
        // CURRENCY shows its scaled integer: 30000 times 12345 is 3 * 1.2345 = 3.7035, printed as
        // C:37035.
        const char* want;
    } cases[] = {
        {VariantAdd, Var(Int(32767)), Var(Int(1)), "VL:32768"},
        {VariantSubtract, Var(Int(-32768)), Var(Int(1)), "VL:-32769"},
        {VariantMultiply, Var(Int(200)), Var(Int(200)), "VL:40000"},
        {VariantAdd, Var(Lng(2147483647)), Var(Lng(1)), "VD:2147483648"},
        {VariantMultiply, Var(Sng(3e38f)), Var(Sng(10)), "VD:3.0000000054977558e+39"},
        {VariantAdd, Var(Cur(INT64_MAX)), Var(Cur(1)), "err 6"},
        {VariantMultiply, Var(Dbl(1e308)), Var(Dbl(10)), "err 6"},
        {VariantAdd, Var(Int(1)), Var(Int(2)), "VI:3"},
        {OperatorTable[2], Int(32767), Int(1), "err 6"},
        {OperatorTable[3], Lng(2147483647), Lng(1), "err 6"},
        {OperatorTable[20], Int(200), Int(200), "err 6"},
        {OperatorTable[21], Lng(65536), Lng(65536), "err 6"},
        {OperatorTable[24], Cur(30000), Cur(12345), "C:37035"},
    };
    for (auto& c : cases) EXPECT_EQ(Apply(s, c.op, c.l, c.r), c.want) << c.want;
}

// Empty counts as 0 in arithmetic and Null on either side makes the result Null. Concatenation
// differs: it yields Null only when both sides are Null, and otherwise treats Null as no text.
TEST(Operators, EmptyNullTextAndDates) {
    DefaultSession s;
    // Whether + adds or joins depends on how the text is held. Variant "3" + Variant 4 is the
    // number 7, but a typed String "3" + Variant 4 joins to "34", and two Variant texts join as
    // well. Typed text in a subtraction raises 13.
    struct {
        Binary op;
        ValueSlot l, r;
        const char* want;
    } cases[] = {
        {VariantAdd, Emp(), Var(Int(5)), "VI:5"},
        {VariantSubtract, Emp(), Var(Int(5)), "VI:-5"},
        {VariantDivide, Emp(), Emp(), "err 11"},
        {VariantDivide, Var(Int(5)), Emp(), "err 11"},
        {VariantAdd, Emp(), Emp(), "VI:0"},
        {VariantAdd, Nul(), Var(Int(5)), "VNULL"},
        {VariantAdd, Var(Int(5)), Nul(), "VNULL"},
        {VariantMultiply, Var(Str(s, "2")), Emp(), "VD:0"},
        {VariantSubtract, Str(s, "2"), Emp(), "err 13"},
        {VariantAdd, Var(Str(s, "3")), Var(Int(4)), "VD:7"},
        {VariantAdd, Var(Str(s, "3")), Var(Cur(40000)), "VC:70000"},
        {VariantAdd, Str(s, "3"), Var(Int(4)), "V$:34"},
        {VariantAdd, Var(Int(4)), Str(s, "3"), "V$:43"},
        {VariantSubtract, Str(s, "3"), Str(s, "4"), "err 13"},
        {VariantAdd, Var(Str(s, "a")), Var(Str(s, "b")), "V$:ab"},
        {VariantSubtract, Var(Str(s, "x")), Var(Int(1)), "err 13"},
        {VariantAdd, Var(Dat(100)), Var(Int(1)), "VT:101"},
        {VariantAdd, Var(Dat(100)), Var(Lng(3000000)), "VD:3000100"},
        {VariantSubtract, Var(Dat(100)), Var(Dat(40)), "VD:60"},
        {OperatorTable[7], Dat(100), Dat(1), "T:101"},
        {OperatorTable[16], Dat(100), Dat(1), "D:99"},
        {OperatorTable[0], Emp(), Emp(), "I:0"},
        {OperatorTable[27], Emp(), Emp(), "err 11"},
        {OperatorTable[17], Str(s, "a"), Str(s, "b"), "err 6"},
        {OperatorTable[8], Str(s, "a"), Str(s, "b"), "$:ab"},
        {OperatorTable[29], Int(7), Int(2), "D:3.5"},
        {OperatorTable[32], Dbl(1), Dbl(0), "err 11"},
        {IntegerDivide, Int(7), Int(2), "I:3"},
        {IntegerDivide, Dbl(7.5), Int(2), "L:4"},
        {IntegerDivide, Int(-7), Int(2), "I:-3"},
        {Modulus, Int(-7), Int(2), "I:-1"},
        {IntegerDivide, Int(5), Int(0), "err 11"},
        {IntegerDivide, Int(-32768), Int(-1), "err 6"},
        {IntegerDivide, Lng(INT32_MIN), Lng(-1), "err 6"},
        {Modulus, Lng(INT32_MIN), Lng(-1), "L:0"},
        {IntegerDivide, Str(s, "9"), Int(2), "L:4"},
        {Modulus, Nul(), Int(2), "VNULL"},
        {Power, Dbl(-8), Dbl(1.0 / 3), "err 177"},
        {Power, Int(0), Int(-1), "err 177"},
        {Power, Int(2), Dbl(0.5), "D:1.4142135623730951"},
        {Power, Int(-2), Int(3), "D:-8"},
        {Power, Dbl(-8), Dbl(2), "D:64"},
        {Power, Int(10), Int(400), "err 6"},
        {Power, Nul(), Int(1), "VNULL"},
        {ConcatenateValues, Nul(), Nul(), "VNULL"},
        {ConcatenateValues, Nul(), Str(s, "a"), "V$:a"},
        {ConcatenateValues, Int(1), Dbl(2.5), "V$:12.5"},
        {LikeValues, Str(s, "abc"), Str(s, "a*"), "VI:-1"},
        {LikeValues, Str(s, "abc"), Str(s, "b*"), "VI:0"},
        {LikeValues, Nul(), Str(s, "a*"), "VNULL"},
    };
    for (auto& c : cases) EXPECT_EQ(Apply(s, c.op, c.l, c.r), c.want) << c.want;
    // Each string can be created by itself; it is the joined length of 70000 characters that fails
    // with 14.
    ValueSlot a = Str(s, std::string(40000, 'a')), b = Str(s, std::string(30000, 'b'));
    EXPECT_EQ(Apply(s, Concatenate, a, b), "err 14");
}

// Two sessions are used because case sensitivity is a session setting, and each row carries the
// session that owns its strings.
TEST(Operators, CompareTables) {
    DefaultSession blind;
    blind.textCompareMode = 1;
    DefaultSession exact;
    struct {
        // Two Variants holding text and a number are not converted: text ranks above any number,
        // so "1" > 9 is true. If the number is typed, the Variant text is converted, and "x"
        // raises 13. If the text is typed, both compare as text, so "10" < 9 holds.
        ValueSession* s;
        Binary entry;
        ValueSlot l, r;
        // 70000 and 4464 share their low 16 bits (70000 - 65536 = 4464), so that row fails if a
        // LONG is cut to INTEGER. DOUBLE meets SINGLE in SINGLE precision, which makes 0.1 equal
        // 0.1f, and meets CURRENCY at four decimals, which makes 1.00001 equal 1.
        const char* want;
    } cases[] = {
        {&blind, CompareEqual, Var(Str(blind, "abc")), Var(Str(blind, "ABC")), "I:-1"},
        {&exact, CompareEqual, Var(Str(exact, "abc")), Var(Str(exact, "ABC")), "I:0"},
        {&exact, CompareLess, Str(exact, "ab"), Str(exact, "abc"), "I:-1"},
        {&exact, CompareGreater, Var(Str(exact, "10")), Var(Int(9)), "I:-1"},
        {&exact, CompareGreater, Var(Str(exact, "1")), Var(Int(9)), "I:-1"},
        {&exact, CompareLess, Var(Int(9)), Var(Str(exact, "1")), "I:-1"},
        {&exact, CompareLess, Str(exact, "10"), Var(Int(9)), "I:-1"},
        {&exact, CompareGreater, Var(Str(exact, "10")), Int(9), "I:-1"},
        {&exact, CompareEqual, Var(Str(exact, "x")), Int(9), "err 13"},
        {&exact, CompareGreater, Var(Str(exact, "a")), Var(Nul()), "I:-1"},
        {&exact, CompareEqual, Var(Nul()), Var(Int(1)), "VNULL"},
        {&exact, CompareEqual, Var(Int(1)), Var(Nul()), "NULL"},
        {&exact, CompareEqual, Emp(), Emp(), "I:-1"},
        {&exact, CompareEqual, Emp(), Var(Nul()), "NULL"},
        {&exact, CompareEqual, Emp(), Var(Int(0)), "I:-1"},
        {&exact, CompareLess, Var(Int(-1)), Emp(), "I:-1"},
        {&exact, CompareEqual, Emp(), Str(exact, ""), "I:-1"},
        {&exact, CompareUnequal, Emp(), Str(exact, "a"), "I:-1"},
        {&exact, CompareEqual, Var(Dbl(0.1)), Var(Sng(0.1f)), "I:-1"},
        {&exact, CompareLess, Var(Int(2)), Var(Dbl(2.5)), "I:-1"},
        {&exact, CompareEqual, Var(Lng(70000)), Var(Int(4464)), "I:0"},
        {&exact, CompareEqual, Var(Dbl(1.00001)), Var(Cur(10000)), "I:-1"},
        {&exact, CompareGreater, Var(Dbl(1e300)), Var(Cur(10000)), "I:-1"},
        {&exact, CompareGreaterEqual, Var(Dat(5)), Var(Dbl(5)), "I:-1"},
        {&exact, CompareLessEqual, Cur(-1), Cur(0), "I:-1"},
    };
    for (auto& c : cases) EXPECT_EQ(VarCompare(*c.s, c.entry, c.l, c.r), c.want) << c.want;
    // CompareValues returns all relations that hold as bits, so 3 against 5 is both less and
    // unequal.
    ValueSlot p[2] = {Int(3), Int(5)};
    EXPECT_EQ(CompareValues(exact, p), kCmpLess | kCmpUnequal);
    // With Null no relation holds, not even unequal, so no bit is set.
    ValueSlot q[2] = {Nul(), Int(5)};
    EXPECT_EQ(CompareValues(exact, q), 0);
}

// Null gives way when the other operand settles the result by itself: 0 And Null is 0, and 0 Imp
// Null is -1. Or returns a nonzero operand as it is, so 4 Or Null is 4. Xor and Eqv always need
// both sides. 2.5 And "3" is 2, since 2.5 rounds to the even 2.
TEST(Operators, LogicalWithNullAndRealOperandTypes) {
    DefaultSession s;
    struct {
        Binary op;
        ValueSlot l, r;
        const char* want;
    } cases[] = {
        {LogicalAnd, Nul(), Int(0), "L:0"},
        {LogicalAnd, Nul(), Int(-1), "NULL"},
        {LogicalAnd, Int(-1), Nul(), "NULL"},
        {LogicalAnd, Int(0), Nul(), "L:0"},
        {LogicalOr, Nul(), Int(-1), "L:-1"},
        {LogicalOr, Nul(), Int(0), "NULL"},
        {LogicalOr, Int(4), Nul(), "L:4"},
        {LogicalImp, Nul(), Int(-1), "L:-1"},
        {LogicalImp, Int(0), Nul(), "L:-1"},
        {LogicalImp, Int(1), Nul(), "NULL"},
        {LogicalXor, Nul(), Int(1), "NULL"},
        {LogicalEqv, Int(1), Nul(), "NULL"},
        {LogicalAnd, Int(12), Int(10), "L:8"},
        {LogicalOr, Int(12), Lng(65536), "L:65548"},
        {LogicalXor, Int(-1), Int(1), "L:-2"},
        {LogicalEqv, Int(0), Int(0), "L:-1"},
        {LogicalImp, Int(-1), Int(0), "L:0"},
        {LogicalAnd, Dbl(2.5), Str(s, "3"), "L:2"},
        {LogicalOr, Emp(), Int(1), "L:1"},
        // An INTEGER operand and a LONG one are each read by their own type.
        {LogicalAnd, Int(-1), Lng(-1), "L:-1"},
    };
    for (auto& c : cases) EXPECT_EQ(Apply(s, c.op, c.l, c.r), c.want) << c.want;

    // The compiler types And of two Integers as Integer; the LONG it yields must still be
    // read correctly by the typed INTEGER operations that follow.
    ValueSlot pair[2] = {Int(-1), Int(-1)};
    // pair[0] now holds the LONG -1, although both operands were INTEGER.
    LogicalAnd(s, pair);
    EXPECT_EQ(Apply(s, OperatorTable[2], pair[0], Int(1)), "I:0");
    EXPECT_EQ(Apply(s, CompareEqual, pair[0], Int(-1)), "I:-1");
    // A LONG outside the INTEGER range must raise 6 in the INTEGER addition and not be cut to its
    // low 16 bits.
    EXPECT_EQ(Apply(s, OperatorTable[2], Lng(40000), Int(1)), "err 6");
}

TEST(Operators, UnaryOperations) {
    DefaultSession s;
    // The lambdas bind the session so that all operations fit one table column. Negation does not
    // widen: the lowest INTEGER and the lowest LONG have no positive counterpart and raise 6.
    auto neg = [&](ValueSlot* v) { Negate(s, v); };
    // Not works on the bits of a LONG after rounding: 2.5 becomes 2, and its complement is -3.
    // Text is accepted from a Variant but raises 13 as a typed String.
    auto notv = [&](ValueSlot* v) { NotValue(s, v); };
    // WholeInt rounds down and WholeFix towards zero, so they differ for negative values: -2.5
    // gives -3 and -2. Near the lowest CURRENCY value rounding down leaves the range and raises 6.
    auto intp = [&](ValueSlot* v) { WholePart(s, v, WholeInt); };
    auto fix = [&](ValueSlot* v) { WholePart(s, v, WholeFix); };
    // The fraction is what WholeFix cuts off and keeps the sign: CURRENCY -15000 (-1.5) splits
    // into -10000 and -5000.
    auto frac = [&](ValueSlot* v) { WholePart(s, v, WholeFraction); };
    // An INTEGER passes unchanged; other types become -1 or 0. LONG 65536 has only zero bits in
    // its low half, so the whole value must be tested. Text is rounded first, which makes "0.4"
    // false.
    auto truth = [&](ValueSlot* v) { TruthValue(s, v); };
    struct {
        std::function<void(ValueSlot*)> op;
        ValueSlot in;
        const char* want;
    } cases[] = {
        {neg, Emp(), "L:0"},
        {neg, Nul(), "NULL"},
        {neg, Int(-32768), "err 6"},
        {neg, Lng(INT32_MIN), "err 6"},
        {neg, Int(5), "I:-5"},
        {neg, Cur(25000), "C:-25000"},
        {neg, Dat(1), "err 13"},
        {neg, Var(Str(s, "2")), "VD:-2"},
        {neg, Str(s, "2"), "err 13"},
        {notv, Int(0), "L:-1"},
        {notv, Emp(), "L:-1"},
        {notv, Dbl(2.5), "L:-3"},
        {notv, Dat(1), "err 13"},
        {notv, Var(Str(s, "1")), "VL:-2"},
        {notv, Str(s, "1"), "err 13"},
        {notv, Nul(), "NULL"},
        {intp, Dbl(-2.5), "D:-3"},
        {fix, Dbl(-2.5), "D:-2"},
        {frac, Dbl(-2.5), "D:-0.5"},
        {intp, Sng(2.5f), "S:2"},
        {intp, Int(7), "I:7"},
        {frac, Lng(7), "L:0"},
        {intp, Emp(), "L:0"},
        {intp, Cur(-15000), "C:-20000"},
        {fix, Cur(-15000), "C:-10000"},
        {frac, Cur(-15000), "C:-5000"},
        {intp, Cur(INT64_MIN + 1), "err 6"},
        {intp, Dat(2.75), "T:2"},
        {intp, Var(Str(s, "-1.5")), "D:-2"},
        {truth, Int(5), "I:5"},
        {truth, Lng(65536), "I:-1"},
        {truth, Dbl(0), "I:0"},
        {truth, Emp(), "I:0"},
        {truth, Str(s, "2"), "I:-1"},
        {truth, Str(s, "0.4"), "I:0"},
        {truth, Nul(), "NULL"},
    };
    for (auto& c : cases) EXPECT_EQ(Unary(s, c.op, c.in), c.want) << c.want;
}

TEST(Operators, CaseBlindTextFollowsTheWindowsCharacterSet) {
    DefaultSession s;
    s.textCompareMode = 1;
    // "\xe9" and "\xc9" are e-acute in lower and upper case; "\xf7" (division sign) has no case.
    EXPECT_EQ(VarCompare(s, CompareEqual, Str(s, "caf\xe9"), Str(s, "CAF\xc9")), "I:-1");
    // These two bytes differ by 0x20, just as the two forms of e-acute do, but they are the
    // division and multiplication signs. Folding by that distance alone would wrongly make them
    // equal.
    EXPECT_EQ(VarCompare(s, CompareEqual, Str(s, "\xf7"), Str(s, "\xd7")), "I:0");
    // The start is an offset from 0, the result a position from 1, and 0 means not found. The
    // match begins at offset 2, so a search from 3 misses it and one from 2 returns 3.
    EXPECT_EQ(FindSubstring("xx\xc9T\xc9", 3, "\xe9t\xe9", true, false), 0u);
    EXPECT_EQ(FindSubstring("xx\xc9T\xc9", 2, "\xe9t\xe9", true, false), 3u);
    // With the case-blind argument false, "b" skips the capital B: it is found at position 2 of
    // "abB" and not at all in "aBB".
    EXPECT_EQ(FindSubstring("abB", 0, "b", false, false), 2u);
    EXPECT_EQ(FindSubstring("aBB", 0, "b", false, false), 0u);
}
