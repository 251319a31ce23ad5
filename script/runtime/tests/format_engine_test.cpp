/*
 * Checks how the format engine turns script values into text under a format string, and which
 * errors it raises for patterns it refuses. Most tests are tables of value, pattern and expected
 * text, run through the fixture's Fmt, which formats a copy of the slot in place and hands back
 * plain text. The results also depend on the international settings held in the session, so the
 * fixture pins some of them and single tests change others before formatting. The later tests call
 * the pattern classifier and the date conversion directly.
 */
#include "script/runtime/format/format_engine.h"

#include <gtest/gtest.h>

#include "script/core/values/date_serial.h"
#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

struct FormatTest : ::testing::Test {
    DefaultSession s;
    FormatTest() {
        SetIntlItem(s.intl, Intl1159, 0, "AM");
        SetIntlItem(s.intl, Intl2359, 0, "PM");
        SetIntlItem(s.intl, IntlCurrDigits, 2, nullptr);
    }

    // Takes the slot by value because FormatValue replaces its content with the resulting string.
    // The text is copied out before both strings are released; afterwards the slot must not be
    // read.
    std::string Fmt(ValueSlot v, const char* format) {
        ValueSlot f = Str(s, format);
        FormatValue(s, v, &f);
        // An EXPECT is needed here: the ASSERT forms return without a value and do not compile in
        // a function that returns a string.
        EXPECT_EQ(v.type, VtString) << format;
        std::string out(SlotText(s, v));
        ReleaseSlotString(s, v);
        ReleaseSlotString(s, f);
        return out;
    }
    int ErrorFor(ValueSlot v, const char* format) {
        return ErrorOf([&] { Fmt(v, format); });
    }
    // Adds the day number and the fraction of a day, so 10:30 contributes 0.4375. The casts are
    // required because braces do not accept a narrowing from int to int16.
    double Serial(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
        double date = 0, time = 0;
        DateSerial({static_cast<std::int16_t>(y), static_cast<std::int16_t>(m),
                    static_cast<std::int16_t>(d)},
                   date);
        TimeSerial({static_cast<std::int16_t>(hh), static_cast<std::int16_t>(mm),
                    static_cast<std::int16_t>(ss)},
                   time);
        return date + time;
    }
};

struct Case {
    ValueSlot value;
    const char* format;
    const char* text;
};

}  // namespace

TEST_F(FormatTest, NamedNumberFormats) {
    // Names match in any letter case. Percent multiplies first, so 0.125 becomes 12.50%. For the
    // two-word names any nonzero number, -1 or 2, gives the first word and zero the second, while
    // Null gives empty text.
    const Case cases[] = {
        {Dbl(1234.5), "Standard", "1,234.50"},
        {Dbl(1234.5), "fixed", "1234.50"},
        {Dbl(0.125), "Percent", "12.50%"},
        {Dbl(1234.5), "Scientific", "1.23E+03"},
        {Dbl(0.00012), "Scientific", "1.20E-04"},
        {Dbl(0), "Yes/No", "No"},
        {Nul(), "Yes/No", ""},
        {Int(-1), "On/Off", "On"},
        {Dbl(2), "TRUE/FALSE", "True"},
        {Dbl(-5), "Currency", "($5.00)"},
        {Dbl(0), "Currency", "$0.00"},
        {Dbl(1234567.891), "Currency", "$1,234,567.89"},
        {Dbl(2.5), "General Number", "2.5"},
        {Nul(), "General Number", ""},
        {Dbl(-0.5), "Fixed", "-0.50"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.value, c.format), c.text) << c.format;
}

// A null format pointer, unlike an empty pattern, selects the general text. Null then becomes an
// empty string and does not stay Null.
TEST_F(FormatTest, WithoutFormatGivesGeneralText) {
    ValueSlot v = Dbl(12.25);
    FormatValue(s, v, nullptr);
    EXPECT_EQ(Show(s, v), "$:12.25");
    ValueSlot n = Nul();
    FormatValue(s, n, nullptr);
    EXPECT_EQ(Show(s, n), "$:");
}

// A comma after the last digit place divides by a thousand: 1234567 under "#," is 1234.567 and
// rounds to 1235. Halves round away from zero, so -2.5 gives -3. Surplus digits go in front of the
// first place, which turns 123456 under "0-00" into 1234-56, and literals stay even where a # has
// no digit to show.
TEST_F(FormatTest, NumericPatterns) {
    // With an exponent, the places before the point fix the scale: "##0.0E+0" writes 1234.5 as
    // 123.5E+1. Rounding can carry into the exponent, as 9.99 becomes 1.0E+1. E- prints a sign for
    // negative exponents only. An empty second section falls back to the first with a minus sign,
    // and text that is not a number passes through unchanged.
    const Case cases[] = {
        {Lng(1234567), "#,##0", "1,234,567"},
        {Lng(1234567), "#,", "1235"},
        {Lng(1234567890), "#,##0,,", "1,235"},
        {Dbl(0.5), "0%", "50%"},
        {Int(5), "#.", "5."},
        {Int(-5), "#;(#)", "(5)"},
        {Int(-5), "#", "-5"},
        {Int(0), "#;(#);\"nil\"", "nil"},
        {Int(0), "#.##", "."},
        {Int(0), "0.00", "0.00"},
        {Dbl(2.5), "0", "3"},
        {Dbl(-2.5), "0", "-3"},
        {Dbl(0.5), "#.##", ".5"},
        {Dbl(12.5), ".00", "12.50"},
        {Int(5), "000", "005"},
        {Int(5), "#0#", "05"},
        {Lng(123456), "0-00", "1234-56"},
        {Lng(5551234), "(###) ###-####", "() 555-1234"},
        {Dbl(1.5), "$#,##0.00", "$1.50"},
        {Lng(1), "0,000", "0,001"},
        {Dbl(3.14159), "0.0##", "3.142"},
        {Dbl(3.1), "0.0##", "3.1"},
        {Dbl(1234.5), "##0.0E+0", "123.5E+1"},
        {Dbl(1234.5), "0.00e-00", "1.23e03"},
        {Dbl(0.000123), "0.0E-0", "1.2E-4"},
        {Dbl(0), "0.00E+00", "0.00E+00"},
        {Dbl(9.99), "0.0E+0", "1.0E+1"},
        {Dbl(1.5), "000000000.000000000E+0", "150000000.000000000E-8"},
        {Dbl(1e20), "0", "100000000000000000000"},
        {Dbl(7), "\\#0 \"units\"", "#7 units"},
        {Dbl(7), "*x0", "7"},
        {Nul(), "0;0;0;\"none\"", "none"},
        {Nul(), "0;0;0", ""},
        {Int(-3), "0;;\"z\"", "-3"},
        {Str(s, "12"), "000", "012"},
        {Str(s, "xyz"), "0.00", "xyz"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.value, c.format), c.text) << c.format;
}

// The rejected forms are a second decimal point, a comma among the decimals or after a literal, a
// second exponent, an exponent without a sign and an unclosed quote. No text is expected, so that
// column is null.
TEST_F(FormatTest, PatternErrors) {
    const Case cases[] = {
        {Int(0), "#;#;zero", nullptr},  // e of zero starts an exponent without a sign
        {Int(1), "0.0.0", nullptr},    {Int(1), "0.0,0", nullptr}, {Int(1), "0x,0", nullptr},
        {Int(1), "0E+0E+0", nullptr},  {Int(1), "0E0", nullptr},   {Int(1), "0 \"open", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorFor(c.value, c.format), kErrIllegalCall) << c.format;
}

// The sign of the value decides which setting gives the layout. The three negative rows with
// iCurrency 0 print three different layouts, so iNegCurr alone shapes them. With 0 digits the
// decimal point disappears as well.
TEST_F(FormatTest, CurrencyPatternsFollowSettings) {
    struct {
        int iCurrency, iNegCurr, digits;
        double value;
        const char* text;
    } cases[] = {
        {0, 0, 2, -5, "($5.00)"}, {1, 1, 2, 5, "5.00$"},    {2, 1, 2, -5, "-$5.00"},
        {3, 5, 2, 5, "5.00 $"},   {0, 8, 2, -5, "-5.00 $"}, {0, 4, 0, -1234, "(1,234$)"},
        {2, 10, 1, -5, "$ 5.0-"},
    };
    // The settings change between calls on one session, so the engine has to read them anew for
    // each Currency text.
    for (auto& c : cases) {
        s.intl.iCurrency = static_cast<std::int16_t>(c.iCurrency);
        s.intl.iNegCurr = static_cast<std::int16_t>(c.iNegCurr);
        s.intl.iCurrDigits = static_cast<std::int16_t>(c.digits);
        EXPECT_EQ(Fmt(Dbl(c.value), "Currency"), c.text) << c.iCurrency << "/" << c.iNegCurr;
    }
}

// In a pattern the point, comma and $ are fixed markers; the characters written for them come from
// the settings.
TEST_F(FormatTest, SeparatorsComeFromSettings) {
    s.intl.sDecimal[0] = ',';
    s.intl.sThousand[0] = '.';
    std::strcpy(s.intl.sCurrency, "DM");
    EXPECT_EQ(Fmt(Dbl(1234.5), "#,##0.00 $"), "1.234,50 DM");
}

// An m means minutes after an hour and the month elsewhere. An hour turns to the 12-hour clock
// only when an AM/PM marker follows it before the next hour, hence "13 x 1 pm". General Date drops
// a midnight time, drops the date for a bare fraction such as 0.75, and writes 2005 in full but
// 1993 as 93.
TEST_F(FormatTest, DatePatterns) {
    const double d = Serial(1993, 1, 5, 10, 30);
    // Weeks start on Sunday and week 1 contains January 1: Monday 1 March 1993 is weekday 2, week
    // 10, and day 31 + 28 + 1 = 60. Numbers beyond the calendar are clamped to its ends, the years
    // 100 and 9999.
    const Case cases[] = {
        {Dat(d), "General Date", "1/5/93 10:30:00 AM"},
        {Dat(Serial(2005, 1, 5, 10, 30)), "General Date", "1/5/2005 10:30:00 AM"},
        {Dat(Serial(2005, 1, 5)), "ddddd", "1/5/05"},
        {Dat(Serial(2005, 1, 5)), "General Date", "1/5/2005"},
        {Dat(0.75), "General Date", "6:00:00 PM"},
        {Dat(d), "hh:mm", "10:30"},
        {Dat(d), "mm/dd", "01/05"},
        {Dat(Serial(1993, 1, 5, 13)), "h AM/PM", "1 PM"},
        {Dat(Serial(1993, 1, 5, 0, 5)), "h:nn a/p", "12:05 a"},
        {Dat(Serial(1993, 1, 5, 13)), "h", "13"},
        {Dat(Serial(1993, 1, 5, 13)), "h \"x\" h am/pm", "13 x 1 pm"},
        {Dat(d), "dddd d mmmm yyyy", "Tuesday 5 January 1993"},
        {Dat(d), "ddd mmm yy", "Tue Jan 93"},
        {Dat(d), "Medium Date", "05-Jan-93"},
        {Dat(d), "Short Time", "10:30"},
        {Dat(d), "Medium Time", "10:30 AM"},
        {Dat(d), "Long Time", "10:30:00 AM"},
        {Dat(Serial(1993, 3, 1)), "w ww q y", "2 10 1 60"},
        {Dat(Serial(1993, 12, 31)), "ww y", "53 365"},
        {Dat(d), "h:m:s", "10:30:0"},
        {Dat(d), "m", "1"},
        {Dat(d), "\"at\" hh\\h", "at 10h"},
        {Dat(d), "yyyy#0,", "1993#0,"},
        {Dbl(3000000), "d mmmm yyyy", "31 December 9999"},
        {Dbl(-1e9), "d/m/yyyy", "1/1/100"},
        {Dat(Serial(1993, 1, 5, 15)), "hh ampm", "03 PM"},
        {Nul(), "d;d;d;\"no date\"", "no date"},
        {Dat(-1), "d;\"before\"", "before"},
        {Str(s, "1/5/93"), "yyyy-mm-dd", "1993-01-05"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.value, c.format), c.text) << c.format;
}

// Single quotes enclose literal text only inside the session's long date setting. In a pattern
// given by the script they are ordinary characters and are printed.
TEST_F(FormatTest, LongDateAndQuotedSessionText) {
    std::strcpy(s.intl.sLongDate, "dddd', the 'd. MMMM yyyy");
    EXPECT_EQ(Fmt(Dat(Serial(1993, 1, 5)), "Long Date"), "Tuesday, the 5. January 1993");
    EXPECT_EQ(Fmt(Dat(Serial(1993, 1, 5)), "d'x'"), "5'x'");
}

// The fixture has put PM into the afternoon text, so it is emptied here to get a time without a
// suffix.
TEST_F(FormatTest, TwentyFourHourSettings) {
    s.intl.iTime = 1;
    s.intl.iTLZero = 1;
    std::strcpy(s.intl.s2359, "");
    EXPECT_EQ(Fmt(Dat(Serial(1993, 1, 5, 15, 4, 5)), "ttttt"), "15:04:05");
}

// A missing character gives a space for @ and nothing for &. Places fill from the right, or from
// the left after !, and surplus characters are kept. The second section serves both empty text and
// Null. Case conversion also covers accented single-byte letters: E9 becomes C9.
TEST_F(FormatTest, StringPatterns) {
    const Case cases[] = {
        {Str(s, "abc"), ">", "ABC"},
        {Str(s, "AbC"), "<", "abc"},
        {Str(s, "AbC"), "<>", "AbC"},
        {Str(s, "abc"), "@@@@@", "  abc"},
        {Str(s, "abc"), "!@@@@@", "abc  "},
        {Str(s, "abc"), "&&&&&", "abc"},
        {Str(s, "abcdef"), "(@@@)", "(abcdef)"},
        {Str(s, "abcdef"), "!(@@@)", "(abcdef)"},
        {Str(s, "5551234"), "@@@-@@@@", "555-1234"},
        {Str(s, ""), "@;\"empty\"", "empty"},
        {Str(s, "x"), "@;\"empty\"", "x"},
        {Str(s, "\xe9t\xe9"), ">", "\xc9T\xc9"},
        {Int(42), "@@@@", "  42"},
        {Nul(), "@;\"null\"", "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.value, c.format), c.text) << c.format;
}

// Quoted or escaped characters do not decide the kind, nor does a lone a, though am/pm does.
// Without a deciding character the pattern is numeric. Extra sections are dropped, to four for
// dates and two for strings, and a semicolon inside quotes does not split.
TEST_F(FormatTest, ClassifiesByFirstDecidingCharacter) {
    struct {
        const char* pattern;
        PatternKind kind;
        std::size_t sections;
    } cases[] = {
        {"#,##0", PatternNumeric, 1},  {"\"d\"0", PatternNumeric, 1},
        {"x", PatternNumeric, 1},      {"am/pm", PatternDate, 1},
        {"ab@", PatternString, 1},     {"\\d@", PatternString, 1},
        {"d;d;d;d;d", PatternDate, 4}, {"@;@;@", PatternString, 2},
        {"\"open", PatternInvalid, 0}, {"0;\"a;b\"", PatternNumeric, 2},
    };
    for (auto& c : cases) {
        std::vector<std::string_view> sections;
        EXPECT_EQ(ClassifyPattern(c.pattern, sections), c.kind) << c.pattern;
        if (c.kind != PatternInvalid) {
            EXPECT_EQ(sections.size(), c.sections) << c.pattern;
        }
    }
}

// ErrorFor covers all of Fmt, including the creation of the format string, so these lines fix the
// error code and not the step that raises it.
TEST_F(FormatTest, LongPatternsRunOutOfStringSpace) {
    EXPECT_EQ(ErrorFor(Dat(1), std::string(2047, 'd').c_str()), kErrStringSpace);
    EXPECT_EQ(ErrorFor(Dbl(1), std::string(70000, '0').c_str()), kErrStringSpace);
}

// Without a format the conversion uses General Date. The slot changes from a date to a string in
// place, so it must be released afterwards.
TEST_F(FormatTest, DateToTextDefaultsToGeneralDate) {
    ValueSlot v = Dat(Serial(1993, 1, 5, 10, 30));
    DateToText(s, nullptr, v);
    EXPECT_EQ(Show(s, v), "$:1/5/93 10:30:00 AM");
    ReleaseSlotString(s, v);
    ValueSlot w = Dat(Serial(1993, 1, 5));
    DateToText(s, "yyyy", w);
    EXPECT_EQ(Show(s, w), "$:1993");
    ReleaseSlotString(s, w);
}
