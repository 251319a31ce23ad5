#include "script/core/name_pool.h"
#include "script/compiler/tests/raised.h"
#include "script/core/values/run_error.h"

#include <merok/bytes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace merok::script;

TEST(NamePool, HashRotatesAndXors) {
    struct {
        const char* name;
        std::uint16_t hash;
    } cases[] = {
        {"", 0x0000},           {"A", 0x0041},        {"AB", 0x00C0},  // (0x41 << 1) ^ 0x42
        {"ABC", 0x01C3},                                               // (0xC0 << 1) ^ 0x43
        {"INITIALIZE", 0xE305}, {"\xFF\xFF", 0x0101},                  // high bytes stay unsigned
    };
    for (auto& c : cases) EXPECT_EQ(HashName(c.name), c.hash) << c.name;
    // Bit 15 comes round to bit 0.
    EXPECT_EQ(HashName(std::string(16, '\x01')), 0xFFFF);
    EXPECT_EQ(HashName(std::string(17, '\x01')), 0xFFFE);
}

TEST(NamePool, InternsOncePerName) {
    NamePool pool;
    InitNamePool(0, pool);
    EXPECT_EQ(pool.capacity(), 4096);
    struct {
        const char* name;
        std::uint16_t offset;
        int added;
    } cases[] = {
        {"X", 4, 1},                    // entry 0: 4 + 1 + 1 = 6 bytes
        {"", 10, 1},                    // entry 6: 6 bytes (header, NUL, pad)
        {"ABCD", 16, 1},                // entry 12: 4 + 4 + 1 -> 10 bytes
        {"X", 4, 0},     {"x", 26, 1},  // names differing in case are different entries
        {"ABCD", 16, 0}, {"", 10, 0},
    };
    for (auto& c : cases) {
        std::uint16_t off = 0;
        std::string_view n(c.name);
        EXPECT_EQ(
            InternName(n.data(), static_cast<std::uint16_t>(n.size()), HashName(n), off, pool),
            c.added)
            << c.name;
        EXPECT_EQ(off, c.offset) << c.name;
        EXPECT_EQ(NameAt(pool, off), n);
        EXPECT_EQ(pool.block[off + n.size()], 0) << "NUL after " << c.name;
        EXPECT_EQ(FindName(n, pool), c.offset);
    }
    EXPECT_EQ(pool.used, 28);
    EXPECT_EQ(FindName("ABC", pool), kNoName);
    EXPECT_EQ(FindName("Y", pool), kNoName);
}

TEST(NamePool, BucketChainsLinkInOrder) {
    NamePool pool;
    InitNamePool(0, pool);
    // "A" (0x41) and "H" (0x48) share bucket 0x41 % 7 == 0x48 % 7 == 2.
    std::uint16_t a = InternNameUpper("a", nullptr, pool);
    std::uint16_t h = 0;
    std::uint16_t hash = 0;
    h = InternNameUpper("h", &hash, pool);
    EXPECT_EQ(hash, 0x48);
    EXPECT_EQ(pool.heads[2], a - 4);
    EXPECT_EQ(merok::load_u16(pool.block.data() + a - 4), h - 4);
    EXPECT_EQ(merok::load_u16(pool.block.data() + h - 4), kNoName);
    EXPECT_EQ(pool.heads[0], kNoName);
    EXPECT_EQ(NameAt(pool, h), "H");
}

TEST(NamePool, UpperCasesAndCutsAt41) {
    NamePool pool;
    InitNamePool(0, pool);
    std::string longname(50, 'q');
    std::uint16_t off = InternNameUpper(longname, nullptr, pool);
    EXPECT_EQ(NameAt(pool, off), std::string(41, 'Q'));
    EXPECT_EQ(InternNameUpper("MixedCase_1", nullptr, pool),
              InternNameUpper("mixedcase_1", nullptr, pool));
}

TEST(NamePool, NullNameAddsZeroFilledEntry) {
    NamePool pool;
    InitNamePool(0, pool);
    std::uint16_t a = 0, b = 0;
    EXPECT_EQ(InternName(nullptr, 3, 0, a, pool), 1);
    EXPECT_EQ(InternName(nullptr, 3, 0, b, pool), 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(NameAt(pool, a), std::string_view("\0\0\0", 3));
}

TEST(NamePool, GrowsUpToSixtyFourK) {
    NamePool pool;
    InitNamePool(0, pool);
    std::string name(4000, 'n');
    std::uint16_t off = 0;
    // Each 4000-byte name takes a 4006-byte entry; the block grows by 4096 at a time, and the
    // step from 61,440 to 65,536 bytes no longer fits 16 bits.
    for (int i = 0; i < 15; ++i) {
        name[0] = static_cast<char>('A' + i);
        ASSERT_EQ(InternName(name.data(), 4000, HashName(name), off, pool), 1);
    }
    EXPECT_EQ(pool.capacity(), 4096 * 15);
    EXPECT_EQ(NameAt(pool, off).substr(0, 1), "O");
    name[0] = 'Z';
    EXPECT_EQ(RaisedCode([&] { InternName(name.data(), 4000, HashName(name), off, pool); }),
              RunError(kErrStringSpace));
    // Names already there are still found.
    name[0] = 'C';
    EXPECT_NE(FindName(name, pool), kNoName);
}

TEST(NamePool, RestoredBlockIsReadDefensively) {
    NamePool pool;
    InitNamePool(12, pool);
    EXPECT_EQ(pool.used, 12);
    // A chain head that points into itself must not hang the walk.
    merok::store_u16(pool.block.data(), 0);  // next = itself
    merok::store_u16(pool.block.data() + 2, 1);
    pool.block[4] = 'Q';
    pool.heads[HashName("Z") % 7] = 0;
    EXPECT_EQ(FindName("Z", pool), kNoName);
    EXPECT_EQ(NameAt(pool, 4), "Q");
    EXPECT_EQ(NameAt(pool, 2), "");
    EXPECT_EQ(NameAt(pool, 0xFFF0), "");
}

// A pool started empty finds and adds its names through its index; the same interns into a
// pool walked along its chains give the same answers and the same bytes, also when names
// share a hash (AAA, ABG, ACE), repeat, are added as zero bytes or outgrow the index and the
// block; with the index dropped the pool answers the same.
TEST(NamePool, TheIndexAnswersAsTheChains) {
    NamePool indexed, walked;
    InitNamePool(0, indexed);
    InitNamePool(0, walked);
    DropNameIndex(walked);
    ASSERT_TRUE(indexed.indexed);
    ASSERT_FALSE(walked.indexed);
    std::vector<std::string> names = {"AAA", "ABG", "ACE", "X", "", "AAA", "x", "ABG"};
    for (int i = 0; i < 2000; ++i) names.push_back("NAME" + std::to_string(i % 1500));
    names.push_back(std::string(300, 'L'));
    const auto intern = [](const std::string* n, std::uint16_t length, NamePool& pool) {
        std::uint16_t off = 0;
        const char* text = n ? n->data() : nullptr;
        const std::uint16_t hash = n ? HashName(*n) : 0;
        const int added = InternName(text, length, hash, off, pool);
        return std::pair<int, std::uint16_t>(added, off);
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto length = static_cast<std::uint16_t>(names[i].size());
        EXPECT_EQ(intern(&names[i], length, indexed), intern(&names[i], length, walked))
            << names[i];
        if (i % 500 == 0) {  // zero bytes, twice: the first is the one found
            for (int twice = 0; twice < 2; ++twice)
                EXPECT_EQ(intern(nullptr, 3, indexed), intern(nullptr, 3, walked));
        }
    }
    ASSERT_EQ(indexed.used, walked.used);
    EXPECT_TRUE(std::equal(indexed.block.begin(), indexed.block.begin() + indexed.used,
                           walked.block.begin()));
    EXPECT_EQ(indexed.heads, walked.heads);
    names.insert(names.end(), {"AAB", "NAME1500", "ABGX", std::string(3, '\0'), "NAM"});
    for (const std::string& n : names) EXPECT_EQ(FindName(n, indexed), FindName(n, walked)) << n;
    DropNameIndex(indexed);
    for (const std::string& n : names) EXPECT_EQ(FindName(n, indexed), FindName(n, walked)) << n;
}

