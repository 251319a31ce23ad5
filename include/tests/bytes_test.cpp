/*
 * Checks that values come back from a ByteReader in the order a ByteWriter laid them down, that
 * reads and writes which do not fit throw ByteRangeError, and that HandleTable reuses a removed
 * handle.
 */
#include "merok/bytes.h"
#include "merok/handle_table.h"

#include <gtest/gtest.h>

using namespace merok;

TEST(Bytes, RoundTripLittleEndian) {
    ByteWriter w;
    w.u8(0xAB)
        .u16(0x1236)
        .i16(-2)
        .u32(0xDEADBEEF)
        .f64(1.5)
        .pstr16("QRL")
        .cstr("ab")
        .fixed_str("x", 4);
    const auto& d = w.data();
    // The strings take 5 bytes (16-bit count plus 3 characters), 3 (2 characters plus a zero) and
    // 4 (fixed width).
    ASSERT_EQ(d.size(), 1u + 2 + 2 + 4 + 8 + 5 + 3 + 4);
    EXPECT_EQ(d[1], 0x36);
    EXPECT_EQ(d[2], 0x12);
    ByteReader r(d);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1236);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.f64(), 1.5);
    EXPECT_EQ(r.pstr16(), "QRL");
    EXPECT_EQ(r.cstr(), "ab");
    EXPECT_EQ(r.fixed_str(4), "x");
    EXPECT_TRUE(r.at_end());
}

TEST(Bytes, HostileInputIsRefused) {
    std::uint8_t three[] = {1, 2, 3};
    ByteReader r(three, 3);
    EXPECT_THROW(r.u32(), ByteRangeError);
    EXPECT_EQ(r.pos(), 0u);  // a failed read consumes nothing
    // None of the three bytes is zero, so no terminator is found.
    EXPECT_THROW(r.cstr(), ByteRangeError);
    std::uint8_t len[] = {0xFF, 0xFF, 'a'};
    ByteReader p(len, 3);
    // The count reads 65,535 but only one byte follows it.
    EXPECT_THROW(p.pstr16(), ByteRangeError);
    EXPECT_THROW(ByteWriter().fixed_str("toolong", 3), ByteRangeError);
}

TEST(HandleTable, HandlesStartAtBaseAndAreReusedLast) {
    HandleTable<int> t(32);
    auto a = t.Add(std::make_unique<int>(1));
    auto b = t.Add(std::make_unique<int>(2));
    EXPECT_EQ(a, 32u);
    EXPECT_EQ(b, 33u);
    EXPECT_EQ(t.Get(0), nullptr);
    EXPECT_EQ(*t.Remove(a), 1);
    EXPECT_EQ(t.Get(a), nullptr);
    EXPECT_EQ(t.Remove(a), nullptr);
    // Handle 32 is free again, so it is given out before 34.
    auto c = t.Add(std::make_unique<int>(3));
    EXPECT_EQ(c, 32u);
    EXPECT_EQ(t.Count(), 2u);
}
