/*
 * Checks the string exports of the CLS service against fixed bytes and exact return values. The
 * fixture starts CLS for the test's task, so the exports can be called with a null object or with
 * the object it keeps. Most tests run with no double-byte code page; those on stepping and on
 * searching switch to code page 932 themselves. The fixture's destructor sets the code page back
 * to 0, so the tests do not depend on their order.
 */
#include "zas_cls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/ansi.h"
#include "services/tests/task_fixture.h"

namespace {

class Cls : public servicetest::TaskTest {
protected:
    Cls() { cls_ = ZASSERVICEINIT(merok::zas::kCls); }
    ~Cls() override {
        ZASSERVICETERM(merok::zas::kCls);
        merok::kernel::SetDBCSCodePage(0);
    }
    ServiceObject* cls_;
};

TEST_F(Cls, StartsAndAnswersThroughTheTaskOrTheObject) {
    ASSERT_NE(cls_, nullptr);
    ServiceDescriptor d{};
    EXPECT_EQ(cls_->methods->GetInfo(cls_, merok::zas::kCls, &d), 0);
    EXPECT_STREQ(d.name, "CLS");
    // Asked for an id that is not its own, the service answers 1.
    EXPECT_EQ(cls_->methods->GetInfo(cls_, merok::zas::kPlat, &d), 1);
    EXPECT_EQ(ZASCLSSTRLEN(nullptr, "abc"), 3);
    EXPECT_EQ(ZASCLSSTRLEN(cls_, "abcd"), 4);
}

TEST_F(Cls, Comparisons) {
    struct Case {
        const char* a;
        const char* b;
        int cmp, icmp, nicmp3;
    };
    // The results are exactly -1, 0 or 1. In the row "abcX" and "ABCy", the plain comparison gives
    // 1 because 'a' (0x61) is above 'A' (0x41); ignoring case, x before y gives -1; and over three
    // characters no difference is left.
    const Case cases[] = {
        {"abc", "abc", 0, 0, 0},
        {"ABC", "abc", -1, 0, 0},
        {"\xC9t\xE9", "\xE9T\xC9", -1, 0, -1},  // accents fold only in the full comparison
        {"abcX", "ABCy", 1, -1, 0},             // the count stops at 3
        {"ab", "abc", -1, -1, -1},
        {"b", "a", 1, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZASCLSSTRCMP(nullptr, c.a, c.b), c.cmp) << c.a << " " << c.b;
        EXPECT_EQ(ZASCLSSTRICMP(nullptr, c.a, c.b), c.icmp) << c.a << " " << c.b;
        EXPECT_EQ(ZASCLSSTRNICMP(nullptr, c.a, c.b, 3), c.nicmp3) << c.a << " " << c.b;
    }
    EXPECT_EQ(ZASCLSSTRNICMP(nullptr, "a\0x", "a\0y", 3), 0);  // stops at the NUL
    EXPECT_EQ(ZASCLSMEMCMP(nullptr, "a", "b", 0), 0);
    EXPECT_EQ(ZASCLSMEMCMP(nullptr, "a\0b", "a\0c", 3), -1);  // blocks run past NUL bytes
    EXPECT_EQ(ZASCLSMEMCMP(nullptr, "\xE9", "e", 1), 1);      // unsigned bytes
    EXPECT_EQ(ZASCLSMEMICMP(nullptr, "\xE9x", "\xC9X", 2), 0);
    EXPECT_EQ(ZASCLSMEMICMP(nullptr, "a", "B", 1), -1);
}

TEST_F(Cls, Copies) {
    char buf[8];
    // The fill of 'z' shows which bytes the copy wrote: with a count of 5, two letters and three
    // NULs, then three untouched bytes.
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(ZASCLSSTRNCPY(nullptr, buf, "ab", 5), buf);
    EXPECT_EQ(std::string(buf, 8), std::string("ab\0\0\0zzz", 8));  // padded to the count
    std::memset(buf, 'z', sizeof buf);
    ZASCLSSTRNCPY(nullptr, buf, "abcdef", 4);
    EXPECT_EQ(std::string(buf, 8), "abcdzzzz");  // no terminator added
    EXPECT_EQ(ZASCLSSTRCPY(nullptr, buf, "xyz"), buf);
    EXPECT_STREQ(buf, "xyz");
}

TEST_F(Cls, CaseMappingInTheWindowsCharacterSet) {
    struct Case {
        std::uint16_t in, upper, lower;
    };
    // The last row shows that only the low byte counts: 0x1261 is mapped as 0x61, the letter 'a',
    // and the high byte is gone from the result.
    const Case cases[] = {{'a', 'A', 'a'},    {0xE9, 0xC9, 0xE9}, {0xFF, 0x9F, 0xFF},
                          {0x9A, 0x8A, 0x9A}, {0xDF, 0xDF, 0xDF}, {0xD7, 0xD7, 0xD7},
                          {0x1261, 'A', 'a'}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZASCLSTOUPPER(nullptr, c.in), c.upper) << c.in;
        EXPECT_EQ(ZASCLSTOLOWER(nullptr, c.in), c.lower) << c.in;
    }
    char s[] = "caf\xE9 \x9C";
    EXPECT_EQ(ZASCLSSTRUPR(nullptr, s), s);
    EXPECT_STREQ(s, "CAF\xC9 \x8C");
    EXPECT_STREQ(ZASCLSSTRLWR(nullptr, s), "caf\xE9 \x9C");
    // The NUL in the middle must not stop the block forms, which go by the count alone and return
    // it.
    char buf[] = {'a', '\0', '\xE0'};
    EXPECT_EQ(ZASCLSMEMUPR(nullptr, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), std::string("A\0\xC0", 3));
    // A count of 1 changes only the first byte, so 0xC0 stays in upper case.
    EXPECT_EQ(ZASCLSMEMLWR(nullptr, buf, 1), 1);
    EXPECT_EQ(std::string(buf, 3), std::string("a\0\xC0", 3));
}

TEST_F(Cls, SearchesForTheFirstByte) {
    const char* s = "a.b.c";
    EXPECT_EQ(ZASCLSSTRCHR(nullptr, s, "."), s + 1);
    EXPECT_EQ(ZASCLSSTRRCHR(nullptr, s, "."), s + 3);
    EXPECT_EQ(ZASCLSSTRCHR(nullptr, s, "x"), nullptr);
    // The first byte of an empty search string is its NUL, which is found at offset 5, behind the
    // last letter.
    EXPECT_EQ(ZASCLSSTRRCHR(nullptr, s, ""), s + 5);  // the terminator counts
    merok::kernel::SetDBCSCodePage(932);
    // The whole pair stands at offset 3, but a match on the first byte alone is already found at
    // offset 1.
    const char* d = "x\x82y\x82\xA0";
    EXPECT_EQ(ZASCLSSTRCHR(nullptr, d, "\x82\xA0"), d + 1);  // first byte only
}

TEST_F(Cls, SteppingThroughDoubleByteText) {
    merok::kernel::SetDBCSCodePage(932);
    EXPECT_NE(ZASCLSISLEADBYTE(nullptr, 0x82), 0);
    EXPECT_EQ(ZASCLSISLEADBYTE(nullptr, 'a'), 0);
    // The literal is split because "\xA0b" would be read as one hex escape, b being a hex digit.
    // The offsets are: a at 0, the pair at 1 and 2, b at 3, the lone lead byte at 4 and the NUL at
    // 5.
    const char text[] =
        "a\x82\xA0"
        "b\x82";  // the last lead byte stands before the NUL
    const char* cur = text;
    std::vector<std::ptrdiff_t> steps;
    for (int i = 0; i < 5; ++i) {
        ZASCLSNEXTCHAR(nullptr, &cur);
        steps.push_back(cur - text);
    }
    EXPECT_EQ(steps, (std::vector<std::ptrdiff_t>{1, 3, 4, 5, 6}));  // never over the NUL at 5
    // Going back from 3 has to skip both bytes of the pair and land on 1. The last of the four
    // calls starts at the beginning of the text and must not move.
    cur = text + 4;
    ZASCLSPREVCHAR(nullptr, text, &cur);
    EXPECT_EQ(cur - text, 3);
    ZASCLSPREVCHAR(nullptr, text, &cur);
    EXPECT_EQ(cur - text, 1);
    ZASCLSPREVCHAR(nullptr, text, &cur);
    ZASCLSPREVCHAR(nullptr, text, &cur);
    EXPECT_EQ(cur, text);
    // A pair comes back with its lead byte in the high half; a lead byte in front of the NUL comes
    // back alone.
    EXPECT_EQ(ZASCLSCURRCHAR(nullptr, text + 1), 0x82A0);
    EXPECT_EQ(ZASCLSCURRCHAR(nullptr, text + 4), 0x82);
    EXPECT_EQ(ZASCLSCURRCHAR(nullptr, text), 'a');
    struct Count {
        std::uint16_t bytes, chars;
    };
    // A character cut by the count is left out: 2 bytes hold a and half a pair, giving 1. With 5
    // bytes the last lead byte is cut off, giving 3; with 6 it and the NUL together add one more,
    // giving 4.
    for (Count c : {Count{0, 0}, Count{1, 1}, Count{2, 1}, Count{3, 2}, Count{4, 3}, Count{5, 3},
                    Count{6, 4}})
        EXPECT_EQ(ZASCLSCHARCOUNT(nullptr, text, c.bytes), c.chars) << c.bytes;
}

// The same two bytes make one character under code page 932 but two here, as no code page has been
// set.
TEST_F(Cls, WithoutDoubleByteCharactersEveryByteIsOne) {
    const char text[] = "\x82\xA0";
    const char* cur = text;
    ZASCLSNEXTCHAR(nullptr, &cur);
    EXPECT_EQ(cur, text + 1);
    EXPECT_EQ(ZASCLSCHARCOUNT(nullptr, text, 2), 2);
    cur = text + 2;  // on the terminator
    // The step is taken even from the terminator, to one past the end of the array, so callers
    // have to test for the NUL themselves.
    ZASCLSNEXTCHAR(nullptr, &cur);
    EXPECT_EQ(cur, text + 3);
}

}  // namespace
