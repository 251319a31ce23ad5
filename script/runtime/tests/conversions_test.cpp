/*
 * Drives the value conversions through a table and then checks single routines directly. Each
 * table row's slot goes by copy through Convert, which runs one entry on it in place and hands
 * back the error number and the shown text of the result. The later tests cover conversion without
 * a session, the state of a slot after a failed conversion, and the 64-bit currency arithmetic.
 * Their shared rule is that a value that cannot be converted stays as it was.
 */
#include "script/core/values/conversions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "script/core/values/currency.h"
#include "script/core/values/numeric_text.h"
#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

using Entry = void (*)(ValueSession&, ValueSlot*);

// One row of the conversion table. The slot is built together with the table, so a row that holds
// text needs its session to exist already.
struct ConvCase {
    const char* name;
    ValueSlot in;
    Entry entry;
    std::string want;  // Show() of the result, or "" when an error is expected
    int error;
};

// Takes the slot by value, so the entry rewrites a private copy and the const row stays intact.
// After an error the slot is not shown; the empty text stands for the failure and matches the want
// column of failing rows.
std::string Convert(ValueSession& s, ValueSlot in, Entry entry, int& error) {
    error = ErrorOf([&] { entry(s, &in); });
    return error ? "" : Show(s, in);
}

}  // namespace

TEST(Conversions, RangesRoundingAndTypes) {
    DefaultSession s;
    // Cur takes ten-thousandths: Cur(25000) is 2.5 and gives 2, Cur(35000) is 3.5 and gives 4, the
    // same ties to even as for floats. A number out of range fails with 6, but the text "40000"
    // fails with 13. Text with five decimals is refused for CURRENCY unless it has an exponent:
    // "1.23456" gives 13, "1.23456E0" rounds to 12346.
    const ConvCase cases[] = {
        // float to INTEGER / LONG: ties to even after a range test on the unrounded value
        {"2.5", Dbl(2.5), ToInteger, "I:2", 0},
        {"3.5", Dbl(3.5), ToInteger, "I:4", 0},
        {"-2.5", Dbl(-2.5), ToInteger, "I:-2", 0},
        {"-3.5", Dbl(-3.5), ToInteger, "I:-4", 0},
        {"32767.5", Dbl(32767.5), ToInteger, "", 6},
        {"-32768.5", Dbl(-32768.5), ToInteger, "I:-32768", 0},
        {"long max+.4", Dbl(2147483647.4), ToLong, "", 6},
        {"long 46.5", Dbl(2147483646.5), ToLong, "L:2147483646", 0},
        {"long min", Dbl(-2147483648.0), ToLong, "L:-2147483648", 0},
        {"nan", Dbl(std::nan("")), ToLong, "", 6},
        {"single tie", Sng(4.5f), ToLong, "L:4", 0},
        {"long to int", Lng(40000), ToInteger, "", 6},
        {"int to long", Int(-5), ToLong, "L:-5", 0},
        {"currency to int", Cur(25000), ToInteger, "I:2", 0},
        {"currency to long", Cur(35000), ToLong, "L:4", 0},
        // CURRENCY: four decimals, half up from the fifth
        {"cy .00005", Dbl(0.00005), ToCurrency, "C:1", 0},
        {"cy .00004999", Dbl(0.00004999), ToCurrency, "C:0", 0},
        {"cy 1.23456", Dbl(1.23456), ToCurrency, "C:12346", 0},
        {"cy -1.23456", Dbl(-1.23456), ToCurrency, "C:-12346", 0},
        {"cy too big", Dbl(1e15), ToCurrency, "", 6},
        {"cy from long", Lng(-7), ToCurrency, "C:-70000", 0},
        {"cy empty", Emp(), ToCurrency, "VC:0", 0},
        {"single overflow", Dbl(1e300), ToSingle, "", 6},
        {"single from cy", Cur(5000), ToSingle, "S:0.5", 0},
        {"double from cy", Cur(-25000), ToDouble, "D:-2.5", 0},
        // EMPTY, NULL, kept values lose the Variant flag
        {"empty int", Emp(), ToInteger, "I:0", 0},
        {"null long", Nul(), ToLong, "", 94},
        {"variant kept", Var(Int(7)), ToInteger, "I:7", 0},
        {"to empty", Int(1), RefuseConversion, "", 13},
        {"record",
         [] {
             ValueSlot r = MakeEmptySlot();
             r.type = VtRecord;
             return r;
         }(),
         ToDouble, "", 13},
        // text through the run-time parser
        {"text 1.5", Str(s, "1.5"), ToInteger, "I:2", 0},
        {"text 2.5", Str(s, "2.5"), ToInteger, "I:2", 0},
        {"text x", Str(s, "x"), ToInteger, "", 13},
        {"text cy 5 decimals", Str(s, "1.23456"), ToCurrency, "", 13},
        {"text cy exponent", Str(s, "1.23456E0"), ToCurrency, "C:12346", 0},
        {"text cy 15 digits", Str(s, "-123456789012345.6789"), ToCurrency, "C:-1234567890123456789",
         0},
        {"text overflow", Str(s, "40000"), ToInteger, "", 13},
    };
    for (const auto& c : cases) {
        int error = 0;
        std::string got = Convert(s, c.in, c.entry, error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// ConvertValue works without a session. The type word joins the type with the Variant flag, so an
// EMPTY turned into an Integer still counts as a Variant.
TEST(Conversions, ConvertValueOfEmptyIsMarkedVariant) {
    ValueSlot e = Emp();
    ConvertValue(e, VtInteger);
    EXPECT_EQ(e.typeWord(), VtInteger | kTypeWordVariant);
    EXPECT_EQ(e.v.i16, 0);
    ValueSlot x = Int(1);
    // A string is no target for ConvertValue, even from a plain Integer.
    EXPECT_EQ(ErrorOf([&] { ConvertValue(x, VtString); }), 13);
    ValueSlot big = Dbl(1e10);
    // The trapped form returns a negative status where the other raises an error; 1e10 is far
    // above the Long limit of 2147483647.
    EXPECT_EQ(ConvertValueTrapped(big, VtLong), -3);
    EXPECT_EQ(big.type, VtDouble);  // unchanged on failure
}

// The text has to be parsed before the slot gives up its string, or the failure would leave
// nothing to show.
TEST(Conversions, FailedTextConversionKeepsTheString) {
    DefaultSession s;
    ValueSlot t = Str(s, "abc");
    EXPECT_EQ(ErrorOf([&] { ToDouble(s, &t); }), 13);
    EXPECT_EQ(Show(s, t), "$:abc");
}

TEST(Currency, RoutinesAtTheEdges) {
    std::int64_t v = INT64_MAX;
    // Overflow is reported as the returned error 6, and the sum is not stored: v keeps its
    // maximum.
    EXPECT_EQ(CurrencyAdd(v, 1), 6);
    EXPECT_EQ(v, INT64_MAX);
    v = INT64_MIN;
    EXPECT_EQ(CurrencySubtract(v, 1), 6);
    // CurrencyTruncate cuts toward zero, leaves the whole part in its argument and returns the
    // rest with the sign of the input. For -12345 that is -10000 and -2345, which add up to the
    // input again.
    struct {
        std::int64_t in, whole, rem;
    } trunc[] = {
        {12345, 10000, 2345},
        {-12345, -10000, -2345},
        {9999, 0, 9999},
        {-20000, -20000, 0},
        {INT64_MIN, INT64_MIN + 5808, -5808},
    };
    for (auto& c : trunc) {
        std::int64_t x = c.in;
        EXPECT_EQ(CurrencyTruncate(x), c.rem) << c.in;
        EXPECT_EQ(x, c.whole) << c.in;
    }
    EXPECT_DOUBLE_EQ(CurrencyToDouble(-25000), -2.5);
    EXPECT_DOUBLE_EQ(CurrencyToDouble(INT64_MAX), 922337203685477.5807);
}
