/*
 * Checks how script values are turned into the bytes of a record and back. Expected bytes pin the
 * encoded form, a round trip through a writer and a reader shows that variants keep type and
 * value, and damaged input must raise the right error. The values live in a default session, and
 * strings made or decoded there are released by the test that holds them.
 */
#include "script/runtime/files/record_codec.h"

#include <gtest/gtest.h>

#include "script/runtime/tests/value_test_support.h"
#include "testkit/testkit.h"

using namespace merok::script;
using namespace merok::script::testing;

TEST(RecordCodec, GoldenBytes) {
    DefaultSession s;
    ValueSlot text = Str(s, "abc");
    struct {
        ValueSlot v;
        bool variant;
        StringForm form;
        // A variant is led by its type word, low byte first, and its string keeps the count even
        // in the Plain form: 08 00, then 03 00, then the three letters. Currency 12345 is 0x3039,
        // hence 39 30 and six zero bytes.
        const char* bytes;
    } cases[] = {
        {text, false, StringForm::Counted, "03 00 61 62 63 "},
        {text, false, StringForm::Plain, "61 62 63 "},
        {text, true, StringForm::Plain, "08 00 03 00 61 62 63 "},
        {Int(-2), false, StringForm::Counted, "fe ff "},
        {Lng(0x01020304), false, StringForm::Counted, "04 03 02 01 "},
        {Dbl(1.0), false, StringForm::Counted, "00 00 00 00 00 00 f0 3f "},
        {Cur(12345), true, StringForm::Counted, "06 00 39 30 00 00 00 00 00 00 "},
        {Nul(), true, StringForm::Counted, "01 00 "},
        {Emp(), true, StringForm::Counted, "00 00 "},
    };
    for (auto& c : cases) {
        merok::ByteWriter w;
        EncodeRecordValue(s, c.v, c.variant, c.form, w);
        EXPECT_EQ(w.data(), merok::testkit::hex(c.bytes)) << c.bytes;
    }
    // Two count bytes and three letters make 5, and the type word brings it to 7. Null outside a
    // variant takes no bytes.
    EXPECT_EQ(RecordValueSize(s, text, false), 5u);
    EXPECT_EQ(RecordValueSize(s, text, true), 7u);
    EXPECT_EQ(RecordValueSize(s, Nul(), false), 0u);
    ReleaseSlotString(s, text);
}

TEST(RecordCodec, VariantRoundTrips) {
    DefaultSession s;
    ValueSlot values[] = {Int(7),       Lng(-9), Sng(1.5f), Dbl(-0.25),    Cur(-5),
                          Dat(34000.5), Nul(),   Emp(),     Str(s, "x\0y")};
    for (auto& v : values) {
        merok::ByteWriter w;
        EncodeRecordValue(s, v, true, StringForm::Counted, w);
        merok::ByteReader r(w.data());
        // The target starts as an Integer variant, so decoding has to replace its type as well as
        // its value.
        ValueSlot back = Var(Int(0));
        DecodeRecordValue(s, back, true, StringForm::Counted, r);
        EXPECT_EQ(Show(s, back), "V" + Show(s, v));
        // Bytes left over would mean that encoder and decoder disagree on the length.
        EXPECT_TRUE(r.at_end());
        ReleaseSlotString(s, back);
    }
}

TEST(RecordCodec, ShortOrBadInput) {
    DefaultSession s;
    // One byte fewer than a Long needs.
    const std::uint8_t shortLong[] = {1, 2, 3};
    merok::ByteReader r1(shortLong, sizeof shortLong);
    ValueSlot l = Lng(5);
    EXPECT_EQ(ErrorOf([&] { DecodeRecordValue(s, l, false, StringForm::Counted, r1); }), 62);
    EXPECT_EQ(Show(s, l), "L:5");  // left as it was
    // The count says 255 bytes, but only one follows.
    const std::uint8_t longText[] = {0x08, 0x00, 0xFF, 0x00, 'a'};
    merok::ByteReader r2(longText, sizeof longText);
    ValueSlot v = Var(Emp());
    EXPECT_EQ(ErrorOf([&] { DecodeRecordValue(s, v, true, StringForm::Counted, r2); }), 62);
    // An unknown type word is an illegal call, unlike input that ends too early, which is 62.
    const std::uint8_t badType[] = {0x21, 0x00};
    merok::ByteReader r3(badType, sizeof badType);
    EXPECT_EQ(ErrorOf([&] { DecodeRecordValue(s, v, true, StringForm::Counted, r3); }),
              kErrIllegalCall);
    ValueSlot plain = Str(s, "12");  // a plain string reads as many bytes as it holds
    const std::uint8_t two[] = {'o', 'k', '!'};
    merok::ByteReader r4(two, sizeof two);
    DecodeRecordValue(s, plain, false, StringForm::Plain, r4);
    EXPECT_EQ(Show(s, plain), "$:ok");
    ReleaseSlotString(s, plain);
}
