/*
 * Checks how values are stored into script variables, records, object references and host
 * properties, and how loop counters step. Most tests build a target with AssignTarget, pass it
 * with a source slot through Store, then compare the run-time error number and the memory behind
 * the target. String ownership is checked by looking handles up in s.strings, and lambdas assigned
 * to s.objects supply record types, reference counts and property setting, so they must be in
 * place before the first store that needs them. The loop test calls ForStart once and then the
 * loop state's test after each pass.
 */
#include "script/runtime/interpreter/assignment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "script/runtime/interpreter/for_loop.h"
#include "script/runtime/tests/value_test_support.h"

using namespace merok::script;
using namespace merok::script::testing;

namespace {

// Stores src into target; answers the run-time error, or 0.
int Store(ValueSession& s, ValueSlot target, ValueSlot src) {
    // StoreValue takes the pair as target first, source second. The release below runs after a
    // failed store too. A string that was handed over is no longer in record[1], so releasing that
    // slot does not touch the target's string.
    ValueSlot record[2] = {target, src};
    int error = ErrorOf([&] { StoreValue(s, record); });
    ReleaseSlotString(s, record[1]);
    return error;
}

// Copies the bytes instead of casting the pointer, because the record offsets read with it, such
// as 25 and 29, are not aligned for a 32-bit load.
std::uint32_t U32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Halves round to the even neighbour, so "1.5" and "2.5" both give 2. Unreadable text gives error
// 13, Null 94, and 40000 gives 6 because it exceeds the 16-bit range. Empty stores 0.
TEST(Assignment, ConversionIntoTypedTargets) {
    DefaultSession s;
    std::int16_t i = 99;
    struct {
        ValueSlot src;
        int error;
        std::int16_t want;
    } intCases[] = {
        {Var(Str(s, "12")), 0, 12},
        {Var(Str(s, "1.5")), 0, 2},
        {Var(Str(s, "2.5")), 0, 2},
        {Var(Str(s, "x")), 13, 99},
        {Nul(), 94, 99},
        {Emp(), 0, 0},
        {Dbl(40000), 6, 99},
        {Lng(-7), 0, -7},
        {Var(Int(5)), 0, 5},
    };
    for (auto& c : intCases) {
        // Reset before each case, so that 99 after a refused store proves the target was left
        // untouched.
        i = 99;
        EXPECT_EQ(Store(s, AssignTarget::Make(&i, VtInteger), c.src), c.error) << c.want;
        EXPECT_EQ(i, c.want);
    }
    // Starts at -1 so that the 0.0 stored for Empty is visible as a change.
    double d = -1;
    EXPECT_EQ(Store(s, AssignTarget::Make(&d, VtDate), Emp()), 0);
    EXPECT_EQ(d, 0.0);  // 30 December 1899
    EXPECT_EQ(Store(s, AssignTarget::Make(&d, VtDate), Str(s, "1/2/93")), 0);
    // Day 33971 is 2 January 1993: the text is read month first and the two-digit year falls in
    // the 1900s. The two refused stores below must leave this value in place.
    EXPECT_EQ(d, 33971.0);
    EXPECT_EQ(Store(s, AssignTarget::Make(&d, VtDate), Str(s, "nonsense")), 13);
    EXPECT_EQ(Store(s, AssignTarget::Make(&d, VtDate), Nul()), 94);
    EXPECT_EQ(d, 33971.0);
    // Currency is held as an integer count of ten-thousandths: 1.23456 becomes 12345.6 and rounds
    // to 12346.
    std::int64_t cy = 0;
    EXPECT_EQ(Store(s, AssignTarget::Make(&cy, VtCurrency), Dbl(1.23456)), 0);
    EXPECT_EQ(cy, 12346);
    float f = 0;
    EXPECT_EQ(Store(s, AssignTarget::Make(&f, VtSingle), Int(3)), 0);
    EXPECT_EQ(f, 3.0f);
}

TEST(Assignment, StringsFixedStringsAndVariants) {
    DefaultSession s;
    // fixed-length strings: padded with blanks, cut at the length
    char buf[5];
    struct {
        const char* text;
        const char* want;
    } fixedCases[] = {{"ab", "ab   "}, {"abcdefg", "abcde"}, {"", "     "}};
    for (auto& c : fixedCases) {
        EXPECT_EQ(Store(s, AssignTarget::Fixed(buf, 5), Str(s, c.text)), 0);
        // The length is given explicitly because the buffer is filled to its fifth character and
        // has no terminator.
        EXPECT_EQ(std::string(buf, 5), c.want);
    }
    // A number is turned into text first and then padded like any other string.
    EXPECT_EQ(Store(s, AssignTarget::Fixed(buf, 5), Int(42)), 0);
    EXPECT_EQ(std::string(buf, 5), "42   ");
    EXPECT_EQ(Store(s, AssignTarget::Fixed(buf, 5), Nul()), 94);

    // a String variable takes over the source's string and releases its old one
    StringHandle var = NewString(s, "old");
    // Both handles are noted before the store, since var is overwritten and the source slot is
    // emptied by it.
    StringHandle oldHandle = var;
    ValueSlot src = Str(s, "new");
    StringHandle newHandle = src.v.str;
    ValueSlot record[2] = {AssignTarget::Make(&var, VtString), src};
    // Called directly rather than through Store, which would release record[1] before its state
    // could be inspected.
    StoreValue(s, record);
    EXPECT_EQ(var, newHandle);
    EXPECT_EQ(record[1].type, VtEmpty);
    EXPECT_FALSE(s.strings.IsRunString(oldHandle));
    // A count of 1 shows that the string was moved: a shared one would count both the variable and
    // the source.
    EXPECT_EQ(s.strings.RefCount(newHandle), 1u);

    // a fixed-length source is copied into a string of its own
    char fixed[3] = {'x', 'y', 'z'};
    ValueSlot fixedSrc = MakeEmptySlot();
    fixedSrc.v.ptr = fixed;
    fixedSrc.setTypeWord(VtString | kTypeWordFixed);
    fixedSrc.v.ptr = fixed;
    // The length travels in extra, because the three characters have no terminator.
    fixedSrc.extra = 3;
    ValueSlot variant = MakeEmptySlot();
    // A target made with type VtEmpty is a Variant: it takes on the type of whatever is stored.
    EXPECT_EQ(Store(s, AssignTarget::Make(&variant, VtEmpty), fixedSrc), 0);
    // Changing the buffer after the store would show through if the Variant still pointed at it.
    fixed[0] = 'q';
    EXPECT_EQ(Show(s, variant), "$:xyz");

    // a Variant target releases its old string; the stored value is not marked Variant
    StringHandle held = variant.v.str;
    EXPECT_EQ(Store(s, AssignTarget::Make(&variant, VtEmpty), Var(Int(7))), 0);
    EXPECT_FALSE(s.strings.IsRunString(held));
    EXPECT_EQ(variant.typeWord(), VtInteger);
    ReleaseString(s, var);
}

TEST(Assignment, RecordCopiesAreDeep) {
    DefaultSession s;
    // TYPE Inner: name AS STRING (0), code AS STRING * 3 (4)
    // TYPE Outer: n AS INTEGER (0), v AS VARIANT (2), inner AS Inner (18), names(1) AS STRING (25),
    //             vs(1) AS VARIANT (33), nums(2) AS INTEGER (65)
    RecordType inner{7, {{RecordMember::String, 0, 4}, {RecordMember::FixedString, 4, 3}}};
    // Members are packed without padding: 2 + 16 = 18, + 7 = 25, + 2 * 4 = 33, + 2 * 16 = 65, + 3
    // * 2 = 71. The offsets used below depend on this layout.
    RecordType outer{71,
                     {{RecordMember::Scalar, 0, 2},
                      {RecordMember::Variant, 2, 16},
                      {RecordMember::Record, 18, 7, &inner},
                      {RecordMember::FixedArray, 25, 0, nullptr, RecordMember::String, 2, 4},
                      {RecordMember::FixedArray, 33, 0, nullptr, RecordMember::Variant, 2, 16},
                      {RecordMember::FixedArray, 65, 0, nullptr, RecordMember::Scalar, 3, 2}}};
    unsigned char a[71] = {}, b[71] = {};
    auto putString = [&](unsigned char* at, std::string_view t) {
        StringHandle h = NewString(s, t);
        std::memcpy(at, &h, 4);
    };
    // The raw copy moves the slot's string handle into the record without adding a reference, so
    // from here on the record holds it.
    auto putVariant = [&](unsigned char* at, ValueSlot v) { std::memcpy(at, &v, 16); };
    a[0] = 5;
    putVariant(a + 2, Str(s, "variant text"));
    putString(a + 18, "inner name");
    std::memcpy(a + 22, "abc", 3);
    putString(a + 25, "first");
    putString(a + 29, "second");
    putVariant(a + 33, Str(s, "element"));
    putVariant(a + 49, Dbl(2.5));
    a[65] = 1, a[67] = 2, a[69] = 3;
    // Gives the target a string to lose: the copy has to release it before writing its own handle
    // there.
    putString(b + 18, "to be released");
    StringHandle replaced = U32(b + 18);

    std::map<std::uint16_t, const RecordType*> types = {{1, &outer}};
    // Captures types by reference, so the entries added further down are found without setting the
    // callback again.
    s.objects.recordType = [&](std::uint32_t, std::uint16_t index) { return types.at(index); };
    ValueSlot src = MakeEmptySlot();
    src.type = VtRecord;
    src.v.ptr = a;
    src.aux = 1;  // the source's TYPE
    ASSERT_EQ(Store(s, AssignTarget::Make(b, VtRecord, 1), src), 0);

    EXPECT_FALSE(s.strings.IsRunString(replaced));
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 22), 3), "abc");
    // nums(2) starts at 65 + 2 * 2 = 69, so this checks that the last array element was copied as
    // well.
    EXPECT_EQ(b[69], 3);
    // every string is a copy of its own: same text, other handle
    for (int at : {18, 25, 29}) {
        EXPECT_NE(U32(a + at), U32(b + at)) << at;
        EXPECT_EQ(StringText(s, U32(a + at)), StringText(s, U32(b + at))) << at;
    }
    ValueSlot va, vb;
    // Offset 2 is the plain Variant member and 33 the first element of the Variant array; both
    // hold strings and need copies of their own.
    for (int at : {2, 33}) {
        std::memcpy(&va, a + at, 16);
        std::memcpy(&vb, b + at, 16);
        EXPECT_NE(va.v.str, vb.v.str) << at;
        EXPECT_EQ(SlotText(s, va), SlotText(s, vb)) << at;
    }
    std::memcpy(&vb, b + 49, 16);
    EXPECT_EQ(Show(s, vb), "D:2.5");

    // changing the copy leaves the source alone
    ReleaseString(s, U32(b + 18));
    // putString only overwrites the four bytes, so the handle that was there had to be released
    // first.
    putString(b + 18, "changed");
    EXPECT_EQ(StringText(s, U32(a + 18)), "inner name");

    // a record that cannot be copied is refused before anything is written
    RecordType dynamic{75, outer.members};
    dynamic.members.push_back({RecordMember::DynamicArray, 71, 4});
    types[2] = &dynamic;
    unsigned char c[75] = {};
    unsigned char d[75] = {};
    // c holds the same handles as a without owning them; the test never releases strings through
    // c.
    std::memcpy(c, a, 71);
    src.v.ptr = c;
    src.aux = 2;
    EXPECT_EQ(Store(s, AssignTarget::Make(d, VtRecord, 2), src), 157);
    // c[0] is 5 and comes long before the dynamic array at offset 71. A copy that met the bad
    // member only on its way would already have written the 5.
    EXPECT_EQ(d[0], 0);
    RecordType internal{2, {{RecordMember::Internal, 0, 2}}};
    types[3] = &internal;
    src.aux = 3;
    EXPECT_EQ(Store(s, AssignTarget::Make(d, VtRecord, 3), src), 51);
    // a record of another TYPE is refused before anything is read from it
    types[4] = &inner;
    src.aux = 4;
    EXPECT_EQ(Store(s, AssignTarget::Make(d, VtRecord, 1), src), 13);
    EXPECT_EQ(d[0], 0);
    src.aux = 1;
    ValueSlot objectInVariant = MakeEmptySlot();
    objectInVariant.type = VtHostObject;
    objectInVariant.v.object = 7;
    // Here the TYPE itself can be copied, and only the value now inside the Variant cannot. The
    // refusal therefore has to come from looking at the source's contents, not just at its member
    // list.
    std::memcpy(c + 2, &objectInVariant, 16);
    EXPECT_EQ(Store(s, AssignTarget::Make(d, VtRecord, 1), src), 157);
}

TEST(Assignment, ObjectReferencesAndHostProperties) {
    DefaultSession s;
    // class 2 derives from class 1; objects 10 (class 1) and 20 (class 2)
    std::map<std::uint32_t, int> refs;
    std::map<std::uint32_t, std::uint16_t> classOf = {{10, 1}, {20, 2}};
    // refs holds additions minus releases, so it equals the number of variables that hold the
    // object.
    s.objects.addRef = [&](std::uint32_t o) { ++refs[o]; };
    s.objects.release = [&](std::uint32_t o) { --refs[o]; };
    // An object fits its own class, and one of class 2 also fits class 1, but not the other way
    // round.
    s.objects.fits = [&](std::uint32_t o, std::uint8_t, std::uint32_t, std::uint16_t cls) {
        return classOf[o] == cls || (classOf[o] == 2 && cls == 1);
    };
    auto object = [](std::uint32_t h) {
        ValueSlot v = MakeEmptySlot();
        v.type = VtScriptObject;
        v.v.object = h;
        return v;
    };
    std::uint32_t base = 0, derived = 0;
    EXPECT_EQ(Store(s, AssignTarget::Make(&base, VtScriptObject, 1), object(20)), 0);
    EXPECT_EQ(base, 20u);
    EXPECT_EQ(refs[20], 1);
    EXPECT_EQ(Store(s, AssignTarget::Make(&derived, VtScriptObject, 2), object(20)), 0);
    // Object 10 is of class 1 and does not fit class 2. Object 20 was held by base and derived, so
    // losing derived takes its count from 2 to 1.
    EXPECT_EQ(Store(s, AssignTarget::Make(&derived, VtScriptObject, 2), object(10)), 13);
    EXPECT_EQ(derived, 0u);  // refused: the variable is nothing
    EXPECT_EQ(refs[20], 1);  // and its previous object was released
    // Handle 0 means no object: it is accepted by a variable of class 1 and releases what the
    // variable held.
    EXPECT_EQ(Store(s, AssignTarget::Make(&base, VtScriptObject, 1), object(0)), 0);
    EXPECT_EQ(base, 0u);
    EXPECT_EQ(refs[20], 0);

    std::vector<std::string> set;
    // The text is taken inside the callback, while the slot still holds its string.
    s.objects.setProperty = [&](std::uint32_t o, std::uint32_t, std::uint16_t p, ValueSlot& v) {
        set.push_back(std::to_string(o) + "." + std::to_string(p) + "=" + Show(s, v));
    };
    EXPECT_EQ(Store(s, AssignTarget::HostProperty(0, 5, 3), Int(1)), 91);
    EXPECT_EQ(Store(s, AssignTarget::HostProperty(30, 5, 3), Str(s, "caption")), 0);
    // One entry after two stores shows that the store to object 0, refused with 91, never reached
    // the setter.
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], "30.3=$:caption");
}

TEST(ForLoops, CountersStepAndOverflow) {
    DefaultSession s;
    // Counts how often the loop body would run. The cap of 100 ends loops that never finish, and
    // passes keeps the count reached when an error is raised midway.
    auto run = [&](ValueSlot target, ValueSlot start, ValueSlot limit, ValueSlot step, int& error) {
        ValueSlot cells[4] = {target, start, limit, step};
        ForLoopState st;
        int passes = 0;
        error = ErrorOf([&] {
            for (int done = ForStart(s, cells, st); !done && passes < 100; done = st.test(1, s, st))
                ++passes;
        });
        return passes;
    };
    int error = 0;
    std::int16_t i = 0;
    // The body sees 1, 4, 7 and 10; the counter is stepped once more before the test fails, which
    // leaves 13.
    EXPECT_EQ(run(AssignTarget::Make(&i, VtInteger), Int(1), Int(10), Int(3), error), 4);
    EXPECT_EQ(i, 13);
    EXPECT_EQ(run(AssignTarget::Make(&i, VtInteger), Int(10), Int(1), Int(-4), error), 3);
    EXPECT_EQ(i, -2);
    // the last step of an INTEGER loop ending at 32,767 overflows
    EXPECT_EQ(run(AssignTarget::Make(&i, VtInteger), Int(32765), Int(32767), Int(1), error), 3);
    // The body runs for 32765, 32766 and 32767, and the step to 32768 then raises error 6.
    EXPECT_EQ(error, 6);
    EXPECT_EQ(run(AssignTarget::Make(&i, VtInteger), Nul(), Int(2), Int(1), error), 0);
    EXPECT_EQ(error, 94);
    // Text bounds are converted to the counter's type and an Empty step counts as 0, so only the
    // cap in run stops this loop.
    EXPECT_EQ(run(AssignTarget::Make(&i, VtInteger), Str(s, "2"), Str(s, "3"), Emp(), error), 100);
    EXPECT_EQ(error, 0);  // a zero step never ends a loop that starts within its limit
    double d = 0;
    // 0.25 is exact in binary, so the counter reaches exactly 1 and the limit itself gets its
    // pass.
    EXPECT_EQ(run(AssignTarget::Make(&d, VtDouble), Dbl(0), Dbl(1), Dbl(0.25), error), 5);
    EXPECT_EQ(d, 1.25);
    std::int32_t l = 0;
    EXPECT_EQ(run(AssignTarget::Make(&l, VtLong), Lng(1), Dbl(3.5), Int(1), error),
              4);  // limit read as LONG 4
    // a Variant counter crosses from INTEGER into LONG without error
    ValueSlot v = MakeEmptySlot();
    // From 32760 to 32770 makes 11 passes; the step past 32767 widens the counter instead of
    // raising error 6.
    EXPECT_EQ(run(AssignTarget::Make(&v, VtEmpty), Int(32760), Lng(32770), Int(1), error), 11);
    EXPECT_EQ(error, 0) << error;
    EXPECT_EQ(Show(s, v), "L:32771");
    // a Variant counter in storage at a 4-byte boundary, as variables are laid out
    alignas(16) std::uint8_t storage[4 + sizeof(ValueSlot)] = {};
    // Storage is aligned to 16, so storage + 4 is aligned to 4 bytes and no more. The result is
    // read back with LoadSlot rather than through a ValueSlot pointer.
    EXPECT_EQ(run(AssignTarget::Make(storage + 4, VtEmpty), Int(1), Int(3), Int(1), error), 3);
    EXPECT_EQ(error, 0) << error;
    EXPECT_EQ(Show(s, LoadSlot(storage + 4)), "I:4");
}
