// The array exports: loose arrays (a ZSIVARINFO whose value is the array's block) and the
// fixed and dynamic arrays of a running procedure; shape, bounds and element addresses, the
// first subscript fastest.
#include <gtest/gtest.h>

#include "script/runtime/containers/array_block.h"
#include "script/runtime/tests/script_fixture.h"
#include "script/runtime/tests/value_test_support.h"
#include "script/runtime/tests/zsob_test_stream.h"
#include "zsi.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

// The block owns the elements and var only points at it, so var.value has to be set again after
// each RedimArray, as Make does.
struct ArrayAccessTest : ::testing::Test {
    DefaultSession s;
    std::unique_ptr<ArrayBlock> block;
    ZSIVARINFO var{};

    // Each pair is a lower and an upper bound; the element size defaults to 2 bytes, an INTEGER.
    void Make(std::initializer_list<RedimBounds> b, std::uint16_t size = 2) {
        RedimArray(s, block, static_cast<int>(b.size()), ElementPlain, size, b.begin(), false);
        var.value = block.get();
    }
};

TEST_F(ArrayAccessTest, ShapeBoundsAndElements) {
    // 1 To 10 by 0 To 4 is 10 x 5 = 50 elements.
    Make({{1, 10}, {0, 4}});
    ZSIARRAYINFODATA info{};
    ASSERT_EQ(ZSIARRAYINFO(0, &var, &info), 0);
    EXPECT_EQ(info.dimensions, 2);
    EXPECT_EQ(info.count, 50);
    EXPECT_EQ(info.element_size, 2);
    EXPECT_EQ(info.first, block->data);

    // The nines show which entries the call wrote: room for three dimensions is offered, the array
    // has two, and the last pair stays untouched.
    std::int16_t bounds[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_EQ(ZSIARRAYBOUNDS(0, &var, bounds, 3), 0);
    EXPECT_EQ(std::vector<std::int16_t>(bounds, bounds + 6),
              (std::vector<std::int16_t>{1, 10, 0, 4, 9, 9}));
    // Asking for fewer dimensions than the array has is no error either.
    ASSERT_EQ(ZSIARRAYBOUNDS(0, &var, bounds, 1), 0);

    // The element is the zero-based number (first - 1) + (second - 0) x 10, so {10, 4} gives 9 +
    // 40 = 49, the last one. The refused cases step just outside each bound on either side.
    struct Case {
        std::vector<std::int16_t> subscripts;
        std::uint16_t status;
        std::size_t element;
    } cases[] = {
        {{2, 1}, 0, 11},  // 1 + 1 x 10
        {{1, 0}, 0, 0},
        {{10, 4}, 0, 49},
        {{3}, 0, 2},  // missing dimensions count as their first
                      // element
        {{11, 0}, 16, 0},
        {{0, 0}, 16, 0},
        {{1, 5}, 16, 0},
        {{1, -1}, 16, 0},
    };
    for (const Case& c : cases) {
        void* at = nullptr;
        EXPECT_EQ(ZSIARRAYELEMENTGET(0, &var, c.subscripts.data(),
                                     static_cast<std::uint16_t>(c.subscripts.size()), &at),
                  c.status);
        // Elements are 2 bytes wide, so the address is twice the element number into the data; a
        // refused subscript must leave a null pointer.
        EXPECT_EQ(at, c.status == 0 ? block->data + 2 * c.element : nullptr);
    }
}

TEST_F(ArrayAccessTest, AnArrayWithoutBoundsAndBadArguments) {
    // The record starts with junk and a non-null pointer, so that the clearing is visible.
    ZSIARRAYINFODATA info{7, 7, 7, &info};
    ASSERT_EQ(ZSIARRAYINFO(0, &var, &info), 0);  // no block: a cleared record
    EXPECT_EQ(info.dimensions, 0);
    EXPECT_EQ(info.first, nullptr);
    std::int16_t bounds[2];
    std::int16_t sub[1] = {0};
    void* at = nullptr;
    // Bounds and elements need a block and answer 16 without one, although the shape query above
    // succeeds on the same variable.
    EXPECT_EQ(ZSIARRAYBOUNDS(0, &var, bounds, 1), 16);
    EXPECT_EQ(ZSIARRAYELEMENTGET(0, &var, sub, 1, &at), 16);
    EXPECT_EQ(ZSIARRAYINFO(0, nullptr, &info), 17);
    // The variable still has no block here, so 17 instead of 16 shows that a null argument is
    // reported ahead of the missing block.
    EXPECT_EQ(ZSIARRAYBOUNDS(0, &var, nullptr, 1), 17);
    EXPECT_EQ(ZSIARRAYELEMENTGET(0, &var, sub, 1, nullptr), 17);
    // The same variable gave 0 above; only the unknown module makes it a bad argument.
    var.module = 0x7FFFFFF0;  // no such module
    EXPECT_EQ(ZSIARRAYINFO(0, &var, &info), 17);
}

}  // namespace

namespace merok::script::testing {
namespace {

// Arrays of a running procedure, found by name inside a breakpoint stop.
class ScriptArrayTest : public ScriptTest {};

// The checks run inside the host's event callback, while the frame of Main and its arrays still
// exist. The fixed array must look the same at both stops, whereas the dynamic one gains its shape
// between them.
TEST_F(ScriptArrayTest, FixedAndDynamicArraysOfAFrame) {
    ZSIMODULE id = CompileText(session, "Arr",
                               "Sub Main\n"
                               "  Dim a(1 To 10, 0 To 4) As Integer\n"
                               "  Dim d() As Long\n"
                               "  a(2, 1) = 77\n"
                               "  Print 1\n"  // 5: d has no bounds yet
                               "  ReDim d(3 To 5)\n"
                               "  d(4) = 9\n"
                               "  Print 2\n"  // 8
                               "End Sub\n");
    ASSERT_NE(id, 0u);
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 1, id, 5, 0), 0);
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 2, id, 8, 0), 0);
    int stop = 0;
    // The lambda returns a value, so the fatal ASSERT macros cannot be used in it; this is why
    // each address is tested before it is read.
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code != ZSI_EVENT_BREAKPOINT) return 0;
        ++stop;
        ZSIVARINFO a{}, d{};
        // The source declares the arrays in lower case; the lookup uses upper-case names.
        EXPECT_EQ(ZSIDEBUGVARINFO(session, id, "A", 8, 0, &a), 0);
        EXPECT_EQ(ZSIDEBUGVARINFO(session, id, "D", 8, 0, &d), 0);
        std::int16_t bounds[4] = {};
        EXPECT_EQ(ZSIARRAYBOUNDS(session, &a, bounds, 2), 0);
        EXPECT_EQ(std::vector<std::int16_t>(bounds, bounds + 4),
                  (std::vector<std::int16_t>{1, 10, 0, 4}));
        std::int16_t sub[2] = {2, 1};
        void* at = nullptr;
        EXPECT_EQ(ZSIARRAYELEMENTGET(session, &a, sub, 2, &at), 0);
        if (at) {
            EXPECT_EQ(*static_cast<std::int16_t*>(at), 77);
        }
        // 11 lies one above the first dimension's upper bound.
        sub[0] = 11;
        EXPECT_EQ(ZSIARRAYELEMENTGET(session, &a, sub, 2, &at), ZSI_S_NOTAVAILABLE);
        ZSIARRAYINFODATA info{};
        EXPECT_EQ(ZSIARRAYINFO(session, &d, &info), 0);
        if (stop == 1) {
            EXPECT_EQ(info.dimensions, 0);  // before the REDIM: a cleared record
            EXPECT_EQ(info.first, nullptr);
        } else {
            // 3 To 5 makes three LONG elements of 4 bytes each.
            EXPECT_EQ(info.dimensions, 1);
            EXPECT_EQ(info.count, 3);
            EXPECT_EQ(info.element_size, 4);
            // The first subscript was left at 11 by the check above. One subscript is passed, so
            // the second entry is not part of this call.
            sub[0] = 4;
            EXPECT_EQ(ZSIARRAYELEMENTGET(session, &d, sub, 1, &at), 0);
            if (at) {
                EXPECT_EQ(*static_cast<std::int32_t*>(at), 9);
            }
        }
        return 0;
    };
    std::uint16_t main_proc = 0;
    ASSERT_EQ(ZSIMODULEPROCFIND(session, id, "MAIN", &main_proc), 0);
    EXPECT_EQ(ZSIRUN(session, id, main_proc, 0, nullptr), 0);
    // Without this count the test would pass even if no breakpoint stopped and none of the checks
    // in the callback ran.
    EXPECT_EQ(stop, 2);
}

}  // namespace
}  // namespace merok::script::testing
