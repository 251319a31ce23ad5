/*
 * Tests the array block directly on a session, with no script running: element numbering, size
 * limits, what PRESERVE keeps, and the release of strings and objects that elements own. The
 * fixture holds one array that successive Redim calls reshape, so within a test the order of the
 * steps matters.
 */
#include "script/runtime/containers/array_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

struct ArrayTest : ::testing::Test {
    DefaultSession s;
    std::unique_ptr<ArrayBlock> a;

    void Redim(std::initializer_list<RedimBounds> b, bool preserve = false,
               ElementClass cls = ElementPlain, std::uint16_t size = 8) {
        RedimArray(s, a, static_cast<int>(b.size()), cls, size, b.begin(), preserve);
    }
    // Answers the error number the REDIM raised, or 0 when it succeeded.
    int RedimError(std::initializer_list<RedimBounds> b, bool preserve = false,
                   std::uint16_t size = 8) {
        return ErrorOf([&] { Redim(b, preserve, ElementPlain, size); });
    }
    std::uint32_t Number(std::initializer_list<std::int32_t> subs) {
        return ElementNumber(a->copy, subs.begin(), static_cast<int>(subs.size()));
    }
    // A string element is a 4-byte handle, hence the element size of 4 in the string tests.
    StringHandle* StringAt(std::uint32_t i) {
        return reinterpret_cast<StringHandle*>(a->data + i * 4);
    }
};

}  // namespace

TEST_F(ArrayTest, ElementsAreColumnMajor) {
    Redim({{1, 3}, {0, 1}});
    // The first subscript moves fastest: (3, 1) is (3 - 1) + (1 - 0) x 3 = 5.
    EXPECT_EQ(Number({2, 0}), 1u);
    EXPECT_EQ(Number({1, 1}), 3u);
    EXPECT_EQ(Number({3, 1}), 5u);
    EXPECT_EQ(ErrorOf([&] { Number({0, 0}); }), 9);
    EXPECT_EQ(ErrorOf([&] { Number({1}); }), 9);
    EXPECT_EQ(ArrayBound(a->copy, 1, false), 1);
    EXPECT_EQ(ArrayBound(a->copy, 2, true), 1);
    // Dimensions count from 1, so both 0 and 3 are outside this array.
    EXPECT_EQ(ErrorOf([&] { ArrayBound(a->copy, 3, true); }), 9);
    EXPECT_EQ(ErrorOf([&] { ArrayBound(a->copy, 0, true); }), 9);
}

TEST_F(ArrayTest, BlockLimitOf64KB) {
    EXPECT_EQ(RedimError({{1, 8188}}), 0);  // 24 header bytes + 65,504
    EXPECT_EQ(a->storage.size(), 65504u);
    // One more element makes 65,512 + 24 = 65,536 bytes, which no longer fits. The storage size
    // checked above leaves the header out.
    EXPECT_EQ(RedimError({{1, 8189}}), 171);
    EXPECT_EQ(ArrayBound(a->copy, 1, true), 8188);  // a refused REDIM keeps the old bounds
    EXPECT_EQ(RedimError({{-32768, 32767}}, false, 1), 171);
    EXPECT_EQ(RedimError({{5, 4}}), 9);
    // This array would hold two elements only, so the bounds themselves are refused, not the size.
    EXPECT_EQ(RedimError({{40000, 40001}}), 9);
}

TEST_F(ArrayTest, ProductsAboveTheLimitDoNotWrap) {
    // 65,536 x 65,536 elements would wrap a 32-bit product to 0.
    EXPECT_EQ(RedimError({{0, 65535}, {0, 65535}}), 171);
    // 256 to the fourth power is 2^32, which would also wrap to 0, here only at the last of four
    // dimensions.
    EXPECT_EQ(RedimError({{0, 255}, {0, 255}, {0, 255}, {0, 255}}), 171);
}

TEST_F(ArrayTest, PreserveKeepsElementsWhenTheLastDimensionChanges) {
    Redim({{1, 10}, {1, 5}}, false, ElementPlain, 2);
    for (std::uint32_t i = 0; i < 50; ++i)
        reinterpret_cast<std::int16_t*>(a->data)[i] = static_cast<std::int16_t>(i + 1);
    Redim({{1, 10}, {1, 8}}, true, ElementPlain, 2);
    // (7, 4) is element 6 + 3 x 10 = 36 and was filled with 37. Growing the last dimension appends
    // elements and leaves the earlier numbers as they were.
    EXPECT_EQ(reinterpret_cast<std::int16_t*>(a->data)[Number({7, 4})], 37);
    EXPECT_EQ(reinterpret_cast<std::int16_t*>(a->data)[Number({10, 8})], 0);
    // Another first dimension would renumber the elements, so PRESERVE refuses it, as it does a
    // changed number of dimensions; the old shape survives both.
    EXPECT_EQ(ErrorOf([&] { Redim({{1, 11}, {1, 5}}, true, ElementPlain, 2); }), 9);
    EXPECT_EQ(ErrorOf([&] { Redim({{1, 10}}, true, ElementPlain, 2); }), 9);
    EXPECT_EQ(ArrayBound(a->copy, 2, true), 8);
    // Even with equal bounds, a REDIM without PRESERVE clears the elements.
    Redim({{1, 10}, {1, 8}}, false, ElementPlain, 2);
    EXPECT_EQ(reinterpret_cast<std::int16_t*>(a->data)[Number({7, 4})], 0);
}

TEST_F(ArrayTest, RedimAndEraseReleaseStrings) {
    // Live strings are compared with this starting count, so a leaked or doubly released string
    // shows up.
    const std::size_t before = s.strings.LiveCount();
    Redim({{0, 3}}, false, ElementString, 4);
    for (std::uint32_t i = 0; i < 4; ++i) *StringAt(i) = NewString(s, "text" + std::to_string(i));
    Redim({{0, 3}}, false, ElementString, 4);  // without PRESERVE: the old strings go
    EXPECT_EQ(s.strings.LiveCount(), before);
    EXPECT_EQ(*StringAt(2), 0u);

    for (std::uint32_t i = 0; i < 4; ++i) *StringAt(i) = NewString(s, "again" + std::to_string(i));
    Redim({{0, 1}}, true, ElementString, 4);  // PRESERVE cutting two off releases them
    EXPECT_EQ(s.strings.LiveCount(), before + 2);
    EXPECT_EQ(StringText(s, *StringAt(1)), "again1");
    EraseArray(s, a);
    EXPECT_EQ(s.strings.LiveCount(), before);
    EXPECT_EQ(a, nullptr);
}

TEST_F(ArrayTest, VariantAndObjectElementsReleased) {
    std::vector<std::uint32_t> released;
    // The hook records each released object, so the test can check that 77 is released exactly
    // once.
    s.objects.release = [&](std::uint32_t o) { released.push_back(o); };
    const std::size_t before = s.strings.LiveCount();
    Redim({{1, 3}}, false, ElementVariant, 16);
    ValueSlot text = Str(s, "held"), obj = MakeEmptySlot();
    obj.type = VtHostObject;
    obj.v.object = 77;
    // Copying the raw 16 bytes hands the string and the object over to the array; the test does
    // not release the local slots.
    std::memcpy(a->data, &text, 16);
    std::memcpy(a->data + 16, &obj, 16);
    Redim({{1, 2}}, false, ElementVariant, 16);
    EXPECT_EQ(s.strings.LiveCount(), before);
    EXPECT_EQ(released, std::vector<std::uint32_t>{77});
}
