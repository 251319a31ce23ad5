// Whole arrays passed to DECLARE ... LIB procedures: the elements in place with their bounds
// and element size, String elements as texts the procedure may change, and the element type
// checked against the declaration.
#include <gtest/gtest.h>

#include <string>

#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/calls/host_calls.h"
#include "script/runtime/containers/array_ops.h"
#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

// The native test library, named by a macro from the build. Its exported procedures are the
// targets of the Declare statements below.
const std::string kNative = MEROK_TEST_NATIVE;

// Loads one script module with arrays of several kinds and declarations of the native procedures.
// The tests then call those procedures from C++ through CallExternalProcedure, so they can pass
// argument slots that compiled script might not produce.
class ExternalArraysTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        const std::string lib = " Lib \"" + kNative + "\" Alias ";
        // The native Shape is declared under several names that differ in the type of the array
        // parameter. The called code is the same each time, so a different outcome comes from the
        // check against the declaration. As Any accepts elements of different types.
        const std::string source =
            "Type Pt\n  x As Long\n  y As Long\nEnd Type\n"
            "Type Other\n  x As Integer\n  y As Long\nEnd Type\n"
            "Dim ints(1 To 4) As Integer\n"
            "Dim grid(1 To 2, 0 To 2) As Integer\n"
            "Dim dyn() As Integer\n"
            "Dim longs(2) As Long\n"
            "Dim texts(1) As String\n"
            "Dim fixed(1) As String * 3\n"
            "Dim pts(-1 To 1) As Pt\n"
            "Dim others(1) As Other\n"
            "Dim tags List As Integer\n"
            "Dim one As Integer\n"
            "Declare Function SumInts" +
            lib +
            "\"SumInts\" (a() As Integer) As Long\n"
            "Declare Function Shape" +
            lib +
            "\"Shape\" (a() As Any, ByVal which As Integer) As Long\n"
            "Declare Function IntShape" +
            lib +
            "\"Shape\" (a() As Integer, ByVal which As Integer) As Long\n"
            "Declare Function LongShape" +
            lib +
            "\"Shape\" (a() As Long, ByVal which As Integer) As Long\n"
            "Declare Function PtShape" +
            lib +
            "\"Shape\" (a() As Pt, ByVal which As Integer) As Long\n"
            "Declare Function StringShape" +
            lib +
            "\"Shape\" (a() As String, ByVal which As Integer) As Long\n"
            "Declare Function ScalarShape" +
            lib +
            "\"Shape\" (a As Integer, ByVal which As Integer) As Long\n"
            "Declare Sub UpperTexts" +
            lib +
            "\"UpperTexts\" (a() As String)\n"
            "Sub Main\n"
            "  For i% = 1 To 4 : ints(i%) = i% : Next\n"
            "  grid(2, 2) = 7\n"
            "  texts(0) = \"ab\" : texts(1) = \"cd\"\n"
            "End Sub\n"
            "Sub Grow\n"
            "  ReDim dyn(5 To 7)\n"
            "  dyn(5) = 1 : dyn(7) = 10\n"
            "End Sub\n";
        // An empty result means that the source compiled and Main ran without output or error.
        // Main fills ints, grid and texts; dyn stays without bounds until Grow is run.
        ASSERT_EQ(RunProgram(source, "ARRAYS"), "");
        m = ModuleOf(*s, ZSIMODULEFIND(session, "ARRAYS"));
        ASSERT_NE(m, nullptr);
    }
    // The slot a whole array (or LIST) argument is passed as.
    ValueSlot Whole(const char* name) {
        // The script declares its names in lower or mixed case, but the lookups use upper case, as
        // in INTS.
        const std::uint16_t symbol = Find(*m, name);
        EXPECT_NE(symbol, 0) << name;
        ScriptThread& t = *s->current;
        PushContainerRef(t, DataOf(*m).data() + m->symbols.u16(symbol + sym::kStorage), *m, symbol);
        const ValueSlot v = t.top();
        // The push is used just to build the slot. Lowering the top again after copying it leaves
        // the stack as it was, so a test can make several arguments before a call.
        t.cs.top -= kSlotBytes;
        return v;
    }
    // Builds a scalar argument passed by reference: the slot holds the address of the variable's
    // storage, and kSlotIndirect marks it as an address rather than a value.
    ValueSlot Plain(const char* name, std::uint8_t type) {
        ValueSlot v = MakeEmptySlot();
        v.v.ptr = DataOf(*m).data() + m->symbols.u16(Find(*m, name) + sym::kStorage);
        v.type = type;
        v.flags = kSlotIndirect;
        return v;
    }
    // Calls the procedure; the run-time error it raised, 0 for none.
    std::uint16_t Call(const char* name, ValueSlot* result, std::vector<ValueSlot> args) {
        try {
            CallExternalProcedure(*s->current, *m, Find(*m, name), result, args.data(),
                                  static_cast<std::uint16_t>(args.size()));
        } catch (const ScriptException& e) {
            // The error number is in the low 16 bits of the exception's code; the bits above it
            // are dropped.
            return static_cast<std::uint16_t>(e.code & 0xFFFF);
        }
        return 0;
    }
    // The value of which selects the answer: 0 the number of dimensions, 1 the element size in
    // bytes, 10 + d the lower bound and 20 + d the number of elements of dimension d, counted from
    // 0. For grid(1 To 2, 0 To 2), 11 gives 0 and 21 gives 3.
    std::int32_t ShapeOf(const char* proc, const char* array, std::int16_t which) {
        ValueSlot r = MakeEmptySlot();
        EXPECT_EQ(Call(proc, &r, {Whole(array), Integer(which)}), 0)
            << proc << " " << array << " " << which;
        return r.v.i32;
    }
    // Reads a String element from the array's own storage, where each element is a 4-byte string
    // handle, hence the step of 4.
    std::string Element(const char* array, int i) {
        ArrayView view;
        const std::uint16_t symbol = Find(*m, array);
        EXPECT_TRUE(ViewArray(*s, *m, symbol,
                              DataOf(*m).data() + m->symbols.u16(symbol + sym::kStorage), view));
        return std::string(StringText(*s, LoadU32(view.data + 4 * i)));
    }
    ScriptModule* m = nullptr;
};

// SumInts returns the sum and doubles the elements in place. The first call on 1 to 4 gives 10 and
// the second 20, which would be 10 again if the procedure had been given a copy.
TEST_F(ExternalArraysTest, ElementsArePassedInPlaceWithTheirBounds) {
    ValueSlot r = MakeEmptySlot();
    ASSERT_EQ(Call("SUMINTS", &r, {Whole("INTS")}), 0);
    EXPECT_EQ(r.v.i32, 1 + 2 + 3 + 4);
    ASSERT_EQ(Call("SUMINTS", &r, {Whole("INTS")}), 0);
    EXPECT_EQ(r.v.i32, 2 * (1 + 2 + 3 + 4));  // the procedure's changes stayed in the array

    struct Case {
        const char* proc;
        const char* array;
        std::int16_t which;
        std::int32_t answer;
    };
    // Sizes and counts follow from the declarations: longs(2) runs from 0 to 2 and has 3 elements
    // of 4 bytes, String * 3 takes 3 bytes, and a Pt with two Longs takes 8. pts starts at -1,
    // which checks that a negative lower bound arrives intact.
    const Case cases[] = {
        {"SHAPE", "INTS", 0, 1},  {"SHAPE", "INTS", 1, 2},      {"SHAPE", "INTS", 10, 1},
        {"SHAPE", "INTS", 20, 4}, {"SHAPE", "GRID", 0, 2},      {"SHAPE", "GRID", 11, 0},
        {"SHAPE", "GRID", 21, 3}, {"LONGSHAPE", "LONGS", 1, 4}, {"LONGSHAPE", "LONGS", 20, 3},
        {"SHAPE", "FIXED", 1, 3}, {"PTSHAPE", "PTS", 1, 8},     {"PTSHAPE", "PTS", 10, -1},
        {"SHAPE", "DYN", 0, 0},   {"SHAPE", "DYN", 2, 0},  // a dynamic array without bounds
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeOf(c.proc, c.array, c.which), c.answer) << c.proc << " " << c.array;

    // The last element of a two-dimensional array: the first subscript varies fastest.
    ASSERT_EQ(Call("SUMINTS", &r, {Whole("GRID")}), 0);
    // grid(2, 2) is the one element that was set, so the sum is 7 only if the procedure reaches
    // the last of the 2 * 3 elements.
    EXPECT_EQ(r.v.i32, 7);
    // A dynamic array: its block's elements and bounds.
    ASSERT_EQ(ZSIRUN(session, m->id(), Find(*m, "GROW"), 0, nullptr), 0);
    EXPECT_EQ(ShapeOf("SHAPE", "DYN", 10), 5);
    EXPECT_EQ(ShapeOf("SHAPE", "DYN", 20), 3);
    ASSERT_EQ(Call("SUMINTS", &r, {Whole("DYN")}), 0);
    // ReDim gave dyn the bounds 5 to 7, and dyn(6) was left at 0, so the sum is 1 + 0 + 10.
    EXPECT_EQ(r.v.i32, 11);
}

TEST_F(ExternalArraysTest, StringElementsGoAsTextsAndComeBack) {
    // The procedure sees elements the size of a char pointer, not the 4-byte handles the array
    // stores, so the texts are converted for the call and written back after it.
    EXPECT_EQ(ShapeOf("STRINGSHAPE", "TEXTS", 1), static_cast<std::int32_t>(sizeof(char*)));
    // Another holder of an element's string never sees the procedure's changes.
    const std::uint16_t symbol = Find(*m, "TEXTS");
    ArrayView view;
    ASSERT_TRUE(ViewArray(*s, *m, symbol,
                          DataOf(*m).data() + m->symbols.u16(symbol + sym::kStorage), view));
    // Takes a second reference to the string of texts(1). The procedure changes that text in
    // place, so the write-back must give the element a new string and leave this one at cd.
    const StringHandle held = AddRefRunString(s->strings, LoadU32(view.data + 4));
    const std::size_t live = s->strings.LiveCount();
    ASSERT_EQ(Call("UPPERTEXTS", nullptr, {Whole("TEXTS")}), 0);
    EXPECT_EQ(Element("TEXTS", 0), "first");  // pointed at another text
    EXPECT_EQ(Element("TEXTS", 1), "CD");     // changed in place
    EXPECT_EQ(std::string(StringText(*s, held)), "cd");
    // Before the call the strings counted here include ab and cd, with cd shared by the element
    // and held. Afterwards first has replaced ab, CD is new and cd lives on through held, which
    // makes one more.
    EXPECT_EQ(s->strings.LiveCount(), live + 1);  // the private copy; nothing else left behind
    ReleaseString(*s, held);
}

// Each case must end in error 162. The second argument is a valid Integer 0 each time, so the
// refusal can be put down to the array argument.
TEST_F(ExternalArraysTest, TheElementTypeMustBeTheDeclaredOne) {
    struct Case {
        const char* what;
        const char* proc;
        ValueSlot array;
    };
    ValueSlot marked = Whole("INTS");
    // The slot is the same as the one accepted elsewhere except for this flag: an array goes by
    // reference, so a BYVAL mark on it is refused.
    marked.flags |= kSlotByValue;
    const Case cases[] = {
        {"Integer elements for a Long array", "LONGSHAPE", Whole("INTS")},
        {"Long elements for an Integer array", "INTSHAPE", Whole("LONGS")},
        {"fixed-length String elements for a String array", "STRINGSHAPE", Whole("FIXED")},
        {"records of another TYPE", "PTSHAPE", Whole("OTHERS")},
        {"a LIST", "SHAPE", Whole("TAGS")},
        {"an array for a scalar parameter", "SCALARSHAPE", Whole("INTS")},
        {"a scalar for an array parameter", "SHAPE", Plain("ONE", VtInteger)},
        {"an array marked BYVAL", "SHAPE", marked},
    };
    for (const Case& c : cases) {
        ValueSlot r = MakeEmptySlot();
        EXPECT_EQ(Call(c.proc, &r, {c.array, Integer(0)}), 162) << c.what;
    }
    // Shape answers 1 dimension when the declared type fits, which shows that the refusals above
    // come from the type check and not from a declaration that fails for every array.
    EXPECT_EQ(ShapeOf("INTSHAPE", "INTS", 0), 1);  // the matching declaration passes
}

}  // namespace
}  // namespace merok::script::testing
