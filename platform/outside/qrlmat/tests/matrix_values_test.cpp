// Reading cells as other types, the buffer-too-small answer, and criterion literals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/outside/qrlmat/qrlmat.h"

namespace {

// 2024-01-01 as a date-time double.
constexpr double kNewYear = 45292.0;

// Checks how a cell stored as one type reads as another, what a short buffer receives, and how
// texts become literals for a criterion. The fixture builds a single row in which the column
// number equals the cell's type number, so a test picks a source type by picking a column. Column
// 1 is left unset and serves as the empty cell. The criterion tests need no matrix and call
// MatrixFormatCriterion directly.
class ConversionTest : public ::testing::Test {
protected:
    // Column c holds one cell of type c (1 to 9).
    void SetUp() override {
        ASSERT_EQ(MatrixCreate(0, 1, 9, -1, -1, &m), kMatrixOk);
        ASSERT_EQ(MatrixAddColumns(m, 0, 9), kMatrixOk);
        ASSERT_EQ(MatrixAddRows(m, 0, 1), kMatrixOk);
        // The whole part of a date-time counts days and the fraction is the time of day: 0.5 is
        // 12:00 and 0.75 is 18:00.
        double d = 42.5, date = kNewYear, time = 0.5, stamp = kNewYear + 0.75;
        std::int32_t l = 42;
        ASSERT_EQ(MatrixSetCell(m, 1, 2, kMatrixString, "42.5", 0), kMatrixOk);
        ASSERT_EQ(MatrixSetCell(m, 1, 3, kMatrixDouble, &d, 8), kMatrixOk);
        ASSERT_EQ(MatrixSetCell(m, 1, 4, kMatrixLong, &l, 4), kMatrixOk);
        ASSERT_EQ(MatrixSetCell(m, 1, 5, kMatrixDate, &date, 8), kMatrixOk);
        ASSERT_EQ(MatrixSetCell(m, 1, 6, kMatrixTime, &time, 8), kMatrixOk);
        ASSERT_EQ(MatrixSetCell(m, 1, 7, kMatrixDateTime, &stamp, 8), kMatrixOk);
        // Length 0 measures bytes and rich text up to the zero byte as it does a string, so this
        // cell holds the one byte "7".
        ASSERT_EQ(MatrixSetCell(m, 1, 8, kMatrixBytes, "7", 0), kMatrixOk);
        ASSERT_EQ(MatrixSetCell(m, 1, 9, kMatrixRichText, "2024-01-01 06:00", 0), kMatrixOk);
    }
    void TearDown() override { MatrixDestroy(m); }

    MatrixHandle m{};
};

TEST_F(ConversionTest, EveryCellTypeReadsAsEveryType) {
    // Per source column 1 to 9: the text form, then the double, long, date, time and
    // date-time it reads as.
    struct Row {
        const char* text;
        double number;
        std::int32_t integer;
        double date, time, stamp;
    };
    // Longs are rounded, not cut: 42.5 gives 43, 0.5 gives 1 and 45292.75 gives 45293, but
    // 45292.25 gives 45292. The date form keeps the whole days and the time form the fraction, so
    // 42.5 splits into 42 and 0.5. Rich text reads back as it was written, while a date-time cell
    // gets the compact form with a T.
    const Row want[] = {
        {"", 0, 0, 0, 0, 0},  // empty: length -1 whatever is asked
        {"42.5", 42.5, 43, 42, 0.5, 42.5},
        {"42.5", 42.5, 43, 42, 0.5, 42.5},
        {"42", 42, 42, 42, 0, 42},
        {"20240101", kNewYear, 45292, kNewYear, 0, kNewYear},
        {"12:00:00", 0.5, 1, 0, 0.5, 0.5},
        {"20240101T180000", kNewYear + 0.75, 45293, kNewYear, 0.75, kNewYear + 0.75},
        {"7", 7, 7, 7, 0, 7},
        {"2024-01-01 06:00", kNewYear + 0.25, 45292, kNewYear, 0.25, kNewYear + 0.25},
    };
    for (std::int32_t c = 1; c <= 9; ++c) {
        const Row& w = want[c - 1];
        SCOPED_TRACE("source type " + std::to_string(c));
        for (std::uint16_t as : {kMatrixString, kMatrixBytes, kMatrixRichText}) {
            char buf[32];
            std::int32_t len = 0;
            ASSERT_EQ(MatrixGetCell(m, 1, c, buf, sizeof buf, as, &len), kMatrixOk);
            // Reading an empty cell succeeds. Only the length of -1 tells it from a text of length
            // 0, as the buffer holds "" either way.
            if (c == 1) {
                EXPECT_EQ(len, -1);
                EXPECT_STREQ(buf, "");
            } else {
                EXPECT_EQ(std::string(buf, std::size_t(len)), w.text);
                // The length leaves out the zero byte that follows the text.
                EXPECT_EQ(buf[len], '\0');
            }
        }
        const std::pair<std::uint16_t, double> doubles[] = {{kMatrixDouble, w.number},
                                                            {kMatrixDate, w.date},
                                                            {kMatrixTime, w.time},
                                                            {kMatrixDateTime, w.stamp}};
        for (auto [as, value] : doubles) {
            double got = -1;
            std::int32_t len = 0;
            ASSERT_EQ(MatrixGetCell(m, 1, c, &got, 8, as, &len), kMatrixOk) << as;
            // For an empty cell only the length is checked, not what the number buffer holds.
            if (c == 1) {
                EXPECT_EQ(len, -1);
                continue;
            }
            EXPECT_EQ(len, 8);
            EXPECT_NEAR(got, value, 1e-9) << as;
        }
        std::int32_t got = -1, len = 0;
        ASSERT_EQ(MatrixGetCell(m, 1, c, &got, 4, kMatrixLong, &len), kMatrixOk);
        EXPECT_EQ(len, c == 1 ? -1 : 4);
        if (c != 1) {
            EXPECT_EQ(got, w.integer);
        }
    }
}

TEST_F(ConversionTest, ValuesWithoutAFormOfTheWantedTypeAreRefused) {
    double big = 1e10, far = 1e7;
    // Replaces the empty cell of column 1, which would have read as any type, with a text that is
    // neither a number nor a date.
    ASSERT_EQ(MatrixSetCell(m, 1, 1, kMatrixString, "abc", 0), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 3, kMatrixDouble, &big, 8), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 5, kMatrixDate, &far, 8), kMatrixOk);
    char buf[32];
    std::int32_t len = 0;
    for (std::uint16_t as : {kMatrixDouble, kMatrixLong, kMatrixDate, kMatrixTime, kMatrixDateTime})
        EXPECT_EQ(MatrixGetCell(m, 1, 1, buf, sizeof buf, as, &len), kMatrixNoConversion) << as;
    // 1e10 is beyond the largest 32-bit long, 2147483647, and is refused instead of wrapped or
    // capped.
    EXPECT_EQ(MatrixGetCell(m, 1, 3, buf, sizeof buf, kMatrixLong, &len), kMatrixNoConversion);
    // 1e7 days is more than 27,000 years, past what a four-digit year can write.
    EXPECT_EQ(MatrixGetCell(m, 1, 5, buf, sizeof buf, kMatrixString, &len), kMatrixNoConversion);
    // An unknown type is a different error from a value that can't be converted.
    EXPECT_EQ(MatrixGetCell(m, 1, 2, buf, sizeof buf, 10, &len), kMatrixBadType);
}

TEST_F(ConversionTest, ABufferTooSmallGetsWhatFitsAndTheLengthNeeded) {
    // The bytes after the buffer stay untouched.
    struct Case {
        std::int32_t column;
        std::uint16_t as;
        std::int32_t size;
        std::int32_t need;
        const char* text;  // what the buffer holds as text, or null for a number
    };
    // The length needed leaves out the zero byte, so a 15-character text doesn't fit in 15 bytes:
    // 14 characters and the zero go in. With size 1 there is room for the zero alone.
    const Case cases[] = {
        {7, kMatrixString, 8, 15, "2024010"}, {7, kMatrixString, 15, 15, "20240101T18000"},
        {2, kMatrixString, 1, 4, ""},         {3, kMatrixDouble, 7, 8, nullptr},
        {4, kMatrixLong, 3, 4, nullptr},
    };
    for (const Case& k : cases) {
        // Four extra bytes behind the stated size show any write past the end.
        std::vector<char> buf(std::size_t(k.size) + 4, '#');
        std::int32_t len = 0;
        EXPECT_EQ(MatrixGetCell(m, 1, k.column, buf.data(), k.size, k.as, &len),
                  kMatrixBufferTooSmall);
        EXPECT_EQ(len, k.need);
        if (k.text) {
            EXPECT_STREQ(buf.data(), k.text);
        }
        EXPECT_EQ(std::string(buf.end() - 4, buf.end()), "####");
    }
    // A size of 0 writes nothing, and length + 1 is enough.
    char none = '#';
    std::int32_t len = 0;
    EXPECT_EQ(MatrixGetCell(m, 1, 2, &none, 0, kMatrixString, &len), kMatrixBufferTooSmall);
    EXPECT_EQ(none, '#');
    // The refused call still reported length 4, so a caller can ask with size 0 first and then
    // allocate 5 bytes.
    std::vector<char> exact(std::size_t(len) + 1);
    EXPECT_EQ(MatrixGetCell(m, 1, 2, exact.data(), len + 1, kMatrixString, &len), kMatrixOk);
    EXPECT_STREQ(exact.data(), "42.5");
}

TEST(MatrixCriterion, ValuesBecomeLiteralsThatCannotBeSyntax) {
    struct Case {
        const char* value;
        std::uint16_t kind;
        const char* literal;
    };
    // Quotes are doubled inside a quoted text, so operators, wildcards and keywords stay part of
    // the value. Only a text that reads wholly as a number goes out bare, rewritten as in 12.50 to
    // 12.5; "> 3" and "3; DROP" don't and become quoted texts. Dates and times are completed and
    // quoted.
    const Case cases[] = {
        {"Smith", kMatrixString, "'Smith'"},
        {"O'Brien", kMatrixString, "'O''Brien'"},
        {"'", kMatrixString, "''''"},
        {"x' OR '1'='1", kMatrixString, "'x'' OR ''1''=''1'"},
        {">= 5", kMatrixString, "'>= 5'"},
        {"<>", kMatrixString, "'<>'"},
        {"LIKE %a*_?", kMatrixString, "'LIKE %a*_?'"},
        {"a AND b", kMatrixBytes, "'a AND b'"},
        {"", kMatrixString, "''"},
        {" 12.50 ", kMatrixDouble, "12.5"},
        {"1e300", kMatrixDouble, "1e300"},
        {"-3", kMatrixLong, "-3"},
        {"> 3", kMatrixLong, "'> 3'"},
        {"3; DROP", kMatrixDouble, "'3; DROP'"},
        {"20240101", kMatrixDateTime, "'2024-01-01 00:00:00'"},
        {"2024-02-29T13:05", kMatrixDateTime, "'2024-02-29 13:05:00'"},
        {"2024-02-29 13:05", kMatrixDate, "'2024-02-29'"},
        {"07:30", kMatrixTime, "'07:30:00'"},
        {"2023-02-29", kMatrixDate, "'2023-02-29'"},  // no such day: a text
        {"tomorrow'", kMatrixDateTime, "'tomorrow'''"},
    };
    for (const Case& k : cases) {
        std::string value = k.value;
        // In the worst case each character is a quote and doubles, plus two outer quotes and the
        // zero byte: "'" needs 2 * 1 + 3 = 5. The floor of 32 is for dates, which can grow more:
        // "20240101" would get 19 bytes, but its literal takes 22.
        std::vector<char> out(std::max<std::size_t>(2 * value.size() + 3, 32), '#');
        ASSERT_EQ(MatrixFormatCriterion(value.data(), std::uint16_t(value.size()), kMatrixString,
                                        out.data(), std::uint32_t(out.size()), k.kind),
                  kMatrixOk)
            << k.value;
        EXPECT_STREQ(out.data(), k.literal) << k.value;
    }
}

TEST(MatrixCriterion, TheTextEndsAtAZeroByteAndASmallBlockGetsNothing) {
    const char value[] = {'a', '\0', '\'', 'b'};
    char out[16];
    // The given length is 4, yet the text stops at the zero byte after "a", so the quote and the
    // "b" behind it don't reach the literal.
    ASSERT_EQ(MatrixFormatCriterion(value, 4, kMatrixString, out, sizeof out, kMatrixString),
              kMatrixOk);
    EXPECT_STREQ(out, "'a'");
    // "''''" needs 5 bytes.
    char small[5] = {'#', '#', '#', '#', '#'};
    // Unlike a cell read, which hands over what fits, a literal that doesn't fit leaves an empty
    // text, so no half-quoted piece can end up in a criterion.
    EXPECT_EQ(MatrixFormatCriterion("'", 1, kMatrixString, small, 4, kMatrixString),
              kMatrixBufferTooSmall);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(small[4], '#');
    // The value itself must come in as a string; the wanted kind is the last argument.
    EXPECT_EQ(MatrixFormatCriterion("x", 1, kMatrixLong, out, sizeof out, kMatrixString),
              kMatrixBadType);
    EXPECT_EQ(MatrixFormatCriterion(nullptr, 1, kMatrixString, out, sizeof out, kMatrixString),
              kMatrixBadArgument);
}

}  // namespace
