/*
 * Checks the ANSI text functions: case mapping, comparison, stepping through double-byte text and
 * conversion to and from UTF-8. The single-byte mapping is held against a table in the test data,
 * the rest against literals. The double-byte code page outlives a single call, so tests that set
 * one do it through a scope object that puts 0 back, and the other tests see no lead bytes.
 */
#include "platform/kernel/ansi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testkit/testkit.h"

namespace {

struct CodePageScope {
    // EXPECT rather than ASSERT, because gtest's fatal assertions return a value-less result and
    // cannot be used in a constructor.
    explicit CodePageScope(std::uint16_t cp) { EXPECT_TRUE(merok::kernel::SetDBCSCodePage(cp)); }
    ~CodePageScope() { merok::kernel::SetDBCSCodePage(0); }
};

// Every byte's case mapping and code point agree with Python's cp1252 codec.
TEST(Ansi, CaseMappingMatchesCp1252Codec) {
    std::ifstream in(merok::testkit::testdata("kernel/cp1252_table.txt"));
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        unsigned b, up, low, cp;
        // The columns are read as unsigned because extraction into an 8-bit type would take one
        // character instead of a hex number.
        std::istringstream(line) >> std::hex >> b >> up >> low >> cp;
        auto c = static_cast<std::uint8_t>(b);
        EXPECT_EQ(merok::kernel::AnsiUpperChar(c), up) << line;
        EXPECT_EQ(merok::kernel::AnsiLowerChar(c), low) << line;
        EXPECT_EQ(static_cast<unsigned>(merok::kernel::AnsiToUnicode(c)), cp) << line;
        ++rows;
    }
    // Catches a truncated table, which would otherwise pass with fewer bytes checked.
    EXPECT_EQ(rows, 256);
}

TEST(Ansi, StringAndBufferMapping) {
    char s[] =
        "abc\xE9\xFF\x9A"
        "xyz";
    // The mapping works in place and answers its argument. 0xE9 to 0xC9 is a step of 0x20, but
    // 0xFF goes to 0x9F and 0x9A to 0x8A, so a fixed offset would fail.
    EXPECT_EQ(merok::kernel::AnsiUpper(s), s);
    EXPECT_STREQ(s,
                 "ABC\xC9\x9F\x8A"
                 "XYZ");
    merok::kernel::AnsiLower(s);
    EXPECT_STREQ(s,
                 "abc\xE9\xFF\x9A"
                 "xyz");
    // Buffers are mapped over their full length, NUL bytes included.
    char buf[] = {'a', '\0', 'b', 'c'};
    EXPECT_EQ(merok::kernel::AnsiUpperBuff(buf, 3), 3u);
    // The explicit length compares past the embedded NUL; the fourth byte lies outside the count
    // of 3 and stays lower case.
    EXPECT_EQ(std::string(buf, 4), std::string("A\0Bc", 4));
}

TEST(Ansi, Compare) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
        int sign_nocase;
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"\xC9t\xE9", "\xE9T\xC9", -1, 0},  // accented capitals fold as well
        {"ab", "abc", -1, -1},
        {"\xE9", "z", 1, 1},  // unsigned bytes: 0xE9 sorts after z
        {"", "", 0, 0},
    };
    // Only the sign of a comparison is checked, so its magnitude is left open.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(merok::kernel::lstrcmp(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(sign(merok::kernel::lstrcmpi(c.a, c.b)), c.sign_nocase) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(merok::kernel::AnsiEqualNoCase("File.TXT", "FILE.txt"));
    EXPECT_FALSE(merok::kernel::AnsiEqualNoCase("File", "Files"));
}

TEST(Ansi, LeadBytesFollowTheCodePage) {
    EXPECT_FALSE(merok::kernel::IsDBCSLeadByte(0x81));  // default: no double-byte characters
    // A refused code page is tried before the scope below sets a valid one.
    EXPECT_FALSE(merok::kernel::SetDBCSCodePage(1250));
    CodePageScope cp(932);
    EXPECT_TRUE(merok::kernel::IsDBCSLeadByte(0x81));
    EXPECT_TRUE(merok::kernel::IsDBCSLeadByte(0xE0));
    EXPECT_FALSE(merok::kernel::IsDBCSLeadByte(0xA0));
    EXPECT_FALSE(merok::kernel::IsDBCSLeadByte('A'));
}

TEST(Ansi, SteppingNeverSkipsTheTerminator) {
    CodePageScope cp(932);
    // The literal is split because "b" is a hex digit and would be read as part of \xA0. The
    // offsets are a at 0, the pair at 1 and 2, b at 3, the lone lead byte at 4 and the NUL at 5.
    const char text[] =
        "a\x82\xA0"
        "b\x82";  // one-byte, double-byte, one-byte, lone lead byte
    EXPECT_EQ(merok::kernel::CharBytes(text), 1u);
    EXPECT_EQ(merok::kernel::CharBytes(text + 1), 2u);
    // An answer of 2 here would carry a caller's loop past the end of the string.
    EXPECT_EQ(merok::kernel::CharBytes(text + 4), 1u);  // lead byte followed by the NUL
    EXPECT_EQ(merok::kernel::AnsiPrev(text, text + 4), text + 3);
    EXPECT_EQ(merok::kernel::AnsiPrev(text, text + 3), text + 1);  // back over the whole character
    EXPECT_EQ(merok::kernel::AnsiPrev(text, text + 1), text);
    // At the start of the text there is nothing to step back over, so the pointer stays.
    EXPECT_EQ(merok::kernel::AnsiPrev(text, text), text);
}

TEST(Ansi, Utf8RoundTrip) {
    std::string all;
    // Starts at 1, leaving NUL out of the round trip.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(merok::kernel::Utf8ToAnsi(merok::kernel::AnsiToUtf8(all)), all);
    EXPECT_EQ(merok::kernel::AnsiToUtf8("\x80 \xE9"), "\xE2\x82\xAC \xC3\xA9");
    // The three-byte character becomes a single question mark, not one for each byte.
    EXPECT_EQ(merok::kernel::Utf8ToAnsi("\xE4\xB8\x80|\xFF|"),
              "?|?|");  // outside the code page; not UTF-8
}

}  // namespace
