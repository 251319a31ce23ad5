/*
 * Checks reference-counted strings that live in a pool and are named by integer handles: block
 * sizes, counts, stale handles, resizing and appending. Each test builds its own StringPool, so
 * handles and live counts start afresh. The free functions and the pool's own methods act on the
 * same strings, so a change made through one is checked through the other. Failures are caught
 * with RaisedCode and compared with the run error for string space.
 */
#include "script/core/run_string.h"
#include "script/compiler/tests/raised.h"
#include "script/core/values/run_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace merok::script;

// The expected sizes equal length + 8 rounded up to a multiple of 16: 24 gives 32, while 25 gives
// 33 and so 48. At 65513 the rounded size would be 65536, which a 16-bit size cannot hold, and the
// answer is 0.
TEST(RunString, BlockSizeSteps) {
    struct {
        std::uint32_t length;
        std::uint16_t size;
    } cases[] = {
        {0, 16}, {8, 16}, {9, 32}, {24, 32}, {25, 48}, {65512, 65520}, {65513, 0}, {70000, 0},
    };
    for (auto& c : cases) EXPECT_EQ(RunStringBlockSize(c.length), c.size) << c.length;
    StringPool pool;
    // A length of -1 takes the text up to its NUL, here 9 characters, one too many for a 16-byte
    // block.
    RunString s = AllocRunString("abcdefghi", -1, pool);
    EXPECT_EQ(pool.BlockSize(s), 32);
    EXPECT_EQ(pool.BlockSize(AllocRunString("abcdefgh", 8, pool)), 16);
}

TEST(RunString, CountsReferencesAndFreesAtZero) {
    StringPool pool;
    // An explicit length cuts the text: only the first 5 of its 11 characters are kept.
    RunString s = AllocRunString("hello world", 5, pool);
    EXPECT_STREQ(pool.Text(s), "hello");
    EXPECT_EQ(RunStringLength(s, pool), 5);
    EXPECT_EQ(pool.RefCount(s), 1u);
    EXPECT_EQ(AddRefRunString(pool, s), s);
    EXPECT_EQ(pool.RefCount(s), 2u);
    ReleaseRunString(s, pool);
    EXPECT_TRUE(pool.IsRunString(s));
    ReleaseRunString(s, pool);
    EXPECT_FALSE(pool.IsRunString(s));
    // A handle kept past the end names nothing, even once its slot is reused.
    RunString t = AllocRunString("other", -1, pool);
    EXPECT_NE(t, s);
    EXPECT_FALSE(pool.IsRunString(s));
    EXPECT_EQ(RunStringLength(s, pool), 0);
    EXPECT_STREQ(pool.Text(s), "");
    ReleaseRunString(s, pool);  // stale: nothing happens
    EXPECT_EQ(pool.RefCount(t), 1u);
}

TEST(RunString, PermanentEmptyStringIsNeverCounted) {
    StringPool pool;
    RunString e = pool.Empty();
    EXPECT_EQ(AllocRunString(nullptr, -1, pool), e);
    EXPECT_EQ(ToRunString(pool, nullptr), e);
    // Adding a reference to handle 0 yields the shared empty string, so callers must go on with
    // the returned handle.
    EXPECT_EQ(AddRefRunString(pool, 0), e);
    EXPECT_EQ(AddRefRunString(pool, e), e);
    EXPECT_EQ(pool.RefCount(e), StringPool::kPermanentRefs);
    for (int i = 0; i < 3; ++i) ReleaseRunString(e, pool);
    EXPECT_TRUE(pool.IsRunString(e));
    EXPECT_EQ(RunStringLength(e, pool), 0);
    // Resizing it leaves the shared string alone.
    RunString r = ResizeRunString(e, 3, pool);
    EXPECT_NE(r, e);
    EXPECT_EQ(RunStringLength(e, pool), 0);
    // The view is compared with an explicit length because the three added bytes are NULs, which a
    // plain literal would lose.
    EXPECT_EQ(pool.View(r), std::string_view("\0\0\0", 3));
}

TEST(RunString, NonMembersAreNeverRead) {
    StringPool pool;
    // A value that is no live string: treated as none, whatever lies before it.
    for (RunString bogus :
         {RunString(0), RunString(0x494C), RunString(0xFFFFFFFF), RunString(0x00000777)}) {
        EXPECT_FALSE(pool.IsRunString(bogus));
        EXPECT_EQ(RunStringLength(bogus, pool), 0);
        EXPECT_EQ(AddRefRunString(pool, bogus), pool.Empty());
        ReleaseRunString(bogus, pool);
    }
    // The one live string is the pool's permanent empty string; none of the bogus handles added or
    // removed an entry.
    EXPECT_EQ(pool.LiveCount(), 1u);
}

TEST(RunString, ToRunStringCopiesPlainText) {
    StringPool pool;
    std::string text = "plain";
    RunString s = ToRunString(pool, text.c_str());
    // Changing the source afterwards shows whether the pool holds its own copy.
    text[0] = 'X';
    EXPECT_STREQ(pool.Text(s), "plain");
    EXPECT_EQ(pool.RefCount(s), 1u);
}

TEST(RunString, ResizeKeepsPrefixAndCount) {
    StringPool pool;
    RunString s = AllocRunString("abcdef", -1, pool);
    // A second reference lets each step check that the count of 2 survives a change of block, in
    // both directions.
    AddRefRunString(pool, s);
    struct {
        std::uint32_t length;
        const char* text;
        std::uint16_t block;
    } steps[] = {
        {8, "abcdef\0\0", 16},
        {3, "abc", 16},
        {40, "abc", 48},
        {2, "ab", 16},
    };
    for (auto& st : steps) {
        s = ResizeRunString(s, st.length, pool);
        // Only the part before the first NUL of st.text is compared, since strlen stops there: 6
        // characters in the first step, though the string is then 8 long.
        EXPECT_EQ(pool.View(s).substr(0, std::strlen(st.text)), st.text);
        EXPECT_EQ(RunStringLength(s, pool), st.length);
        EXPECT_EQ(pool.Text(s)[st.length], '\0');
        EXPECT_EQ(pool.BlockSize(s), st.block);
        EXPECT_EQ(pool.RefCount(s), 2u);
    }
    EXPECT_EQ(RaisedCode([&] { ResizeRunString(s, 65513, pool); }), RunError(kErrStringSpace));
    // The refused resize leaves the string at the length of the last step.
    EXPECT_EQ(RunStringLength(s, pool), 2);
}

TEST(RunString, TooLongIsOutOfStringSpace) {
    StringPool pool;
    std::string big(65513, 'x');
    EXPECT_EQ(RaisedCode([&] { AllocRunString(big.c_str(), -1, pool); }),
              RunError(kErrStringSpace));
    EXPECT_EQ(RunStringLength(AllocRunString(big.c_str(), 65512, pool), pool), 65512);
}

TEST(RunString, AppendGrowsInPlaceUnderTheSameHandle) {
    StringPool pool;
    const RunString s = AllocRunString("ab", -1, pool);
    std::string expected = "ab";
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 6, so empty pieces are appended too, and many appends stay within
        // the current block.
        const std::string piece(static_cast<std::size_t>(i % 7), static_cast<char>('c' + i % 20));
        pool.Append(s, piece);
        expected += piece;
        ASSERT_EQ(pool.View(s), expected) << i;
        ASSERT_EQ(pool.BlockSize(s), RunStringBlockSize(static_cast<std::uint32_t>(expected.size())));
        // The bytes after the text up to the block's end are zero, as in a new string.
        for (std::size_t k = expected.size(); k < pool.BlockSize(s); ++k)
            ASSERT_EQ(pool.Text(s)[k], '\0') << i << " " << k;
    }
    // The source view points into the string being grown, so its bytes must survive any move of
    // the block.
    pool.Append(s, pool.View(s));  // its own text
    EXPECT_EQ(pool.View(s), expected + expected);
    EXPECT_EQ(pool.RefCount(s), 1u);
    EXPECT_EQ(ResizeRunString(s, 3, pool), s);
    // The first piece is empty and the second is a single "d", hence "abd".
    EXPECT_EQ(pool.View(s), "abd");
    pool.Append(s, "xyz");
    EXPECT_EQ(pool.View(s), "abdxyz");
    // The string holds 6 characters here, so this fills it to exactly 65512, and one more
    // character must raise the error without changing the length.
    const std::string big(65512 - 6, 'q');
    pool.Append(s, big);
    EXPECT_EQ(RunStringLength(s, pool), 65512);
    EXPECT_EQ(RaisedCode([&] { pool.Append(s, "!"); }), RunError(kErrStringSpace));
    EXPECT_EQ(RunStringLength(s, pool), 65512);
    pool.Append(pool.Empty(), "never");  // the shared empty string never changes
    EXPECT_EQ(pool.View(pool.Empty()), "");
}
