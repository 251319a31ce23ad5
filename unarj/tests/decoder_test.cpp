// The decoder on hand-made bit streams: damaged tables and counts that overrun the tables end
// the run with 22; sound streams decode, and never beyond the member's original size.
#include "unarj/decoder.h"
#include "unarj/tests/unarj_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace unarj_test {
namespace {

using merok::testkit::BitWriter;

// Code-length table with every code the same symbol (count 0, then the symbol).
BitWriter& Constant(BitWriter& w, unsigned symbol, int bits) {
    return w.put(0, bits).put(symbol, bits);
}

// A block of literal 'A' only: length codes all symbol 3, literal code 65, position code 0.
BitWriter LiteralBlock(unsigned size) {
    BitWriter w;
    w.put(size, 16);
    Constant(w, 3, 5);
    Constant(w, 'A', 9);
    Constant(w, 0, 5);
    return w;
}

struct StreamCase {
    const char* what;
    BitWriter stream;
    std::uint32_t original;
    std::string expected;  // the member's true content (its CRC goes into the header)
    int16_t result;
    std::optional<std::string> written;  // the target afterwards; none: no file is left
};

std::vector<StreamCase> StreamCases() {
    BitWriter w;
    std::vector<StreamCase> cases;
    auto add = [&](const char* what, BitWriter s, std::uint32_t original, std::string expected,
                   int16_t result, std::optional<std::string> written) {
        cases.push_back(
            {what, std::move(s), original, std::move(expected), result, std::move(written)});
    };
    add("sound constant tables", LiteralBlock(100), 100, std::string(100, 'A'), 0,
        std::string(100, 'A'));
    // Padded with zero bits to its size, then found damaged by the CRC.
    add("too short: zero bits, then the CRC", LiteralBlock(100), 300, std::string(300, 'A'),
        UNARJ_ERR_BAD_MEMBERS, std::nullopt);
    {
        BitWriter s;
        s.put(5, 16);
        Constant(s, 3, 5);
        Constant(s, 509, 9);  // a match of 256 bytes ...
        Constant(s, 0, 5);
        add("a match never goes past the original size", s, 10, std::string(10, '\0'), 0,
            std::string(10, '\0'));
    }
    {
        BitWriter s;
        s.put(1, 16).put(31, 5);
        add("code-length count above 19", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16);
        Constant(s, 25, 5);
        add("constant code-length code beyond its table", s, 10, "", UNARJ_ERR_BAD_TABLE,
            std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16).put(3, 5).put(0b1111111111111, 13).put(0, 1);
        add("unary code length above 16", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16).put(3, 5).put(1, 3).put(1, 3).put(1, 3).put(0, 2);
        add("over-full code lengths", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16).put(3, 5).put(1, 3).put(2, 3).put(0, 3).put(0, 2);
        add("incomplete code lengths", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16);
        Constant(s, 3, 5);
        s.put(511, 9);
        add("literal count above 510", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16);
        Constant(s, 2, 5);          // every code-length code is "long run of zeros"
        s.put(510, 9).put(500, 9);  // 520 zeros
        add("zero run past the literal table", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16);
        Constant(s, 3, 5);
        Constant(s, 510, 9);
        add("constant literal beyond its table", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16);
        Constant(s, 3, 5);
        Constant(s, 'A', 9);
        s.put(18, 5);
        add("position count above 17", s, 10, "", UNARJ_ERR_BAD_TABLE, std::nullopt);
    }
    {
        BitWriter s;
        s.put(1, 16);
        Constant(s, 3, 5);
        Constant(s, 'A', 9);
        Constant(s, 17, 5);
        add("constant position code beyond its table", s, 10, "", UNARJ_ERR_BAD_TABLE,
            std::nullopt);
    }
    return cases;
}

TEST(Decoder, HandMadeStreams) {
    for (auto& c : StreamCases()) {
        SCOPED_TRACE(c.what);
        merok::testkit::TempDir tmp;
        merok::testkit::ArjMember m;
        m.name = "M";
        m.method = 1;
        m.data = c.stream.bytes();
        m.original = c.original;
        m.crc = merok::testkit::crc32_of({c.expected.begin(), c.expected.end()});
        WriteBytes(tmp / "T.ARJ", merok::testkit::arj_archive({m}));
        EXPECT_EQ(ExecAll(tmp / "T.ARJ", tmp.path()), c.result);
        ASSERT_EQ(fs::exists(tmp / "M"), c.written.has_value());
        if (c.written) {
            EXPECT_TRUE(merok::testkit::read_file(tmp / "M") == *c.written);
        }
    }
}

// A match copies as a byte-by-byte copy does, for every distance: behind (overlapping or not),
// on itself (a whole window back) and ahead (wrapped around the window's end).
TEST(Decoder, MatchCopyEqualsTheByteByByteCopy) {
    constexpr std::size_t kSize = 48;
    std::uint8_t start[kSize];
    for (std::size_t i = 0; i < kSize; ++i) start[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (std::size_t r = 0; r < kSize; ++r) {
        for (std::size_t from = 0; from < kSize; ++from) {
            for (std::size_t n = 1; n <= kSize - std::max(r, from); ++n) {
                std::uint8_t want[kSize], got[kSize];
                std::memcpy(want, start, kSize);
                std::memcpy(got, start, kSize);
                for (std::size_t k = 0; k < n; ++k) want[r + k] = want[from + k];
                merok::unarj::CopyMatch(got, r, from, n);
                ASSERT_EQ(std::memcmp(want, got, kSize), 0)
                    << "r " << r << " from " << from << " n " << n;
            }
        }
    }
}

}  // namespace
}  // namespace unarj_test
