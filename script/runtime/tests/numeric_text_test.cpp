/*
 * Checks the two directions between numbers and text. ParseNumericText is driven through a helper
 * that turns its result into one string, either a type letter with the value or the failing
 * status, so each table row needs a single comparison. Mode 1 reads compiler literals without a
 * session, and mode 0 reads run-time text under a session's decimal and thousand separators.
 * NumberToText is checked the other way, in place on a slot, with errors for values that have no
 * text.
 */
#include "script/core/values/numeric_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "script/core/values/conversions.h"
#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

// s may be null for literals, but showing the slot needs a session, so shower is passed
// separately. A status other than 0 ends the work before out is read.
std::string Parse(const ValueSession* s, std::string_view text, int mode, std::uint8_t wanted,
                  ValueSession& shower) {
    ValueSlot out = MakeEmptySlot();
    int r = ParseNumericText(s, text, out, mode, wanted);
    if (r != 0) return "status " + std::to_string(r);
    return Show(shower, out);
}

}  // namespace

TEST(NumericText, CompilerLiterals) {
    DefaultSession s;
    // A wanted of 1 lets the text choose the type. For &H literals the bit count decides: &H8000
    // fits 16 bits and is -32768, &H10000 becomes a Long, and a 33-bit value is -3. A wanted Long
    // keeps &HFFFF at 65535. Currency is scaled by 10000, so 1.2345 is 12345 and a fifth decimal
    // is refused.
    struct {
        const char* text;
        std::uint8_t wanted;
        const char* want;
    } cases[] = {
        {"&H7FFF", 1, "I:32767"},
        {"&H8000", 1, "I:-32768"},
        {"&HFFFF", 1, "I:-1"},
        {"&H10000", 1, "L:65536"},
        {"&HFFFFFFFF", 1, "L:-1"},
        {"&H100000000", 1, "status -3"},
        {"&HFFFF", VtLong, "L:65535"},
        {"&B", 1, "I:0"},
        {"&H1G", 1, "status -2"},
        {"&O777", 1, "I:511"},
        {"&O8", 1, "status -2"},
        {"&B102", 1, "status -2"},
        {"&X1", 1, "status -2"},
        {"&H1", VtEmpty, "status -3"},
        {"&HFF", VtDouble, "D:255"},
        {"&H10000", VtInteger, "status -3"},
        {"1", 1, "I:1"},
        {"40000", 1, "L:40000"},
        {"1.0", 1, "D:1"},
        {"1E3", 1, "D:1000"},
        {"3000000000", 1, "D:3000000000"},
        {"1E400", 1, "status -3"},
        {"1E-400", 1, "D:0"},
        {"12", VtInteger, "I:12"},
        {"40000", VtInteger, "status -3"},
        {"3000000000", VtLong, "status -3"},
        {"1.5", VtLong, "status -2"},
        {"1.5", VtSingle, "S:1.5"},
        {"1E39", VtSingle, "status -3"},
        {"2.5", VtDouble, "D:2.5"},
        {"1.2.3", VtDouble, "status -2"},
        {"inf", VtDouble, "status -2"},
        {"0x10", VtDouble, "status -2"},
        {"1.2345", VtCurrency, "C:12345"},
        {"1.23456", VtCurrency, "status -2"},
        {"922337203685477.5807", VtCurrency, "C:9223372036854775807"},
        {"922337203685477.5808", VtCurrency, "status -2"},
        {"7", VtDate, "status -2"},
        {"1,5", VtDouble, "status -2"},
    };
    for (auto& c : cases) EXPECT_EQ(Parse(nullptr, c.text, 1, c.wanted, s), c.want) << c.text;
}

TEST(NumericText, RunTimeTextUnderTheSessionSeparators) {
    DefaultSession us;
    DefaultSession eu;
    SetIntlItem(eu.intl, IntlDecimal, 0, ",");
    SetIntlItem(eu.intl, IntlThousand, 0, ".");
    const std::string longText(300, '1');
    // Plain digits give a Double unless a type is wanted. Thousand separators are skipped, so
    // &H1,000 is 4096, but one before or inside the &H prefix is refused. A percent sign divides
    // by 100: 50% as Currency is 0.5, stored as 5000.
    struct {
        ValueSession* s;
        const char* text;
        std::uint8_t wanted;
        const char* want;
    } cases[] = {
        {&eu, "1.234,5", 1, "D:1234.5"},
        {&eu, "1,5", VtSingle, "S:1.5"},
        {&us, "1,234.5", 1, "D:1234.5"},
        {&us, "  ,12", 1, "D:12"},
        {&us, "12%", 1, "D:0.12"},
        {&us, "1D3", 1, "D:1000"},
        {&us, "5", 1, "D:5"},
        {&us, "5", VtInteger, "I:5"},
        {&us, "-2.5", VtInteger, "I:-2"},
        {&us, "5  ", VtLong, "L:5"},
        {&us, "5x", 1, "status -2"},
        {&us, "1E", 1, "status -2"},
        {&us, ".", 1, "status -2"},
        {&us, "", 1, "status -2"},
        {&us, "&HFF", 1, "I:255"},
        {&us, "&H1,000", 1, "I:4096"},
        {&us, "&,H1", 1, "status -2"},
        {&us, ",&H1", 1, "status -2"},
        {&us, "50%", VtCurrency, "C:5000"},
        {&us, "1E5", VtInteger, "status -3"},
        {&us, "7", VtDate, "status -2"},
        {&us, longText.c_str(), 1, "status -2"},
    };
    for (auto& c : cases) EXPECT_EQ(Parse(c.s, c.text, 0, c.wanted, us), c.want) << c.text;
}

TEST(NumericText, NumberToText) {
    DefaultSession s;
    DefaultSession eu;
    SetIntlItem(eu.intl, IntlDecimal, 0, ",");
    // Singles keep 7 significant digits and Doubles 15, so 12345678 rounds to 1.234568E+07. The
    // zero before the point is dropped, except in a positive Currency: 0.25 against -.25.
    struct {
        ValueSession* s;
        ValueSlot in;
        const char* want;
    } cases[] = {
        {&s, Sng(1234567.0f), "1234567"},
        {&s, Sng(12345678.0f), "1.234568E+07"},
        {&s, Sng(0.5f), ".5"},
        {&s, Sng(0.0000001f), ".0000001"},
        {&s, Sng(0.00000001f), "1E-08"},
        {&s, Sng(0.00001234f), "1.234E-05"},
        {&s, Dbl(0.00001234), ".00001234"},
        {&s, Dbl(123456789012345.0), "123456789012345"},
        {&s, Dbl(1234567890123456.0), "1.23456789012346E+15"},
        {&s, Dbl(-0.05), "-.05"},
        {&s, Dbl(1000), "1000"},
        {&s, Dbl(0), "0"},
        {&s, Dbl(2.5), "2.5"},
        {&s, Dbl(1e100), "1E+100"},
        {&s, Sng(0.1f), ".1"},
        {&eu, Dbl(2.5), "2,5"},
        {&s, Cur(125000), "12.5"},
        {&s, Cur(-2500), "-.25"},
        {&s, Cur(30000), "3"},
        {&s, Cur(0), "0"},
        {&s, Cur(1), "0.0001"},
        {&s, Cur(2500), "0.25"},
        {&s, Cur(-1), "-.0001"},
        {&eu, Cur(-12345), "-1,2345"},
        {&s, Int(-32768), "-32768"},
        {&s, Lng(2147483647), "2147483647"},
        {&s, Emp(), ""},
    };
    for (auto& c : cases) {
        // Conversion overwrites the slot, so it works on a copy and c.in stays for the failure
        // message.
        ValueSlot v = c.in;
        NumberToText(*c.s, v);
        EXPECT_EQ(v.type, VtString);
        EXPECT_EQ(SlotText(*c.s, v), c.want) << Show(s, c.in);
    }
    ValueSlot inf = Dbl(HUGE_VAL);
    EXPECT_EQ(ErrorOf([&] { NumberToText(s, inf); }), 6);
    ValueSlot n = Nul();
    EXPECT_EQ(ErrorOf([&] { ToText(s, &n); }), 94);
}
