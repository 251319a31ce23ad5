// The BuiltinTable: descriptors and argument words, the opcode-4 call from the loop, and
// tables of cases per built-in routine.
#include <cmath>
#include <optional>

#include "script/runtime/tests/script_fixture.h"

#include "script/core/builtin_table.h"
#include "script/core/script_error.h"
#include "script/core/values/value_strings.h"

namespace merok::script::testing {
namespace {

// Fixture for calling built-in routines directly, without bytecode. A test fills a vector with
// argument slots and passes it to Call; a function's result then replaces the first argument in
// args[0]. Strings in these slots are counted by the session, so results holding text are released
// by the test.
class BuiltinsTest : public ScriptTest {
public:
    void SetUp() override {
        ScriptTest::SetUp();
        // The base fixture has to be set up first, since s comes from there.
        LoadIntlSettings(*s);
    }
    // The returned slot holds a new string of the session; it must be passed on to a routine or
    // released.
    ValueSlot Text(std::string_view t) {
        ValueSlot v = MakeEmptySlot();
        SetSlotText(*s, v, t);
        return v;
    }
    static ValueSlot Dbl(double d) {
        ValueSlot v = MakeEmptySlot();
        v.setDouble(d);
        return v;
    }
    static ValueSlot Lng(std::int32_t n) {
        ValueSlot v = MakeEmptySlot();
        v.setLong(n);
        return v;
    }
    static ValueSlot Empty() { return MakeEmptySlot(); }
    static ValueSlot Null() {
        ValueSlot v = MakeEmptySlot();
        v.setNull();
        return v;
    }
    // Works on a copy that keeps the same payload. For text both slots then name one string, so
    // only one of them may release it.
    static ValueSlot VariantOf(ValueSlot v) {
        v.flags |= kSlotVariant;
        return v;
    }

    // Calls the routine of index on args; answers the run error it raised, or 0.
    int Call(std::uint8_t index, std::vector<ValueSlot>& args) {
        // The index selects both the routine and its descriptor. A missing routine is reported and
        // answered with -1, a value that no case expects as an error.
        BuiltinProc routine = BuiltinRoutine(index);
        EXPECT_NE(routine, nullptr) << BuiltinName(index);
        if (!routine) return -1;
        // The routine receives only a pointer to the first slot, so the vector must hold as many
        // slots as the descriptor says or the routine would read past its end.
        EXPECT_EQ(args.size(), BuiltinDescriptors()[index].count) << BuiltinName(index);
        try {
            routine(*s, args.data());
        } catch (const ScriptException& e) {
            // The error number sits in the low 16 bits of the code; the upper bits are dropped so
            // that cases can list plain numbers such as 5 or 13.
            return static_cast<int>(e.code & 0xFFFF);
        }
        return 0;
    }
    std::string TextOf(const ValueSlot& v) {
        // The placeholder makes a wrong result type show up as a readable mismatch instead of
        // reading a string from a slot that has none.
        return v.type == VtString ? std::string(SlotText(*s, v)) : "<not text>";
    }
};

// Pins descriptor values that callers rely on by index, so inserting or reordering entries in the
// table fails here.
TEST_F(BuiltinsTest, DescriptorsFollowTheTable) {
    const auto d = BuiltinDescriptors();
    const auto words = BuiltinArgPatterns();
    struct Case {
        std::uint8_t index;
        const char* name;
        std::uint8_t flags, count;
        std::vector<std::uint16_t> words;
    };
    // Rows with the low flag bit set list one word more than their count, the first being for the
    // result: LEFT has count 2 and three words. Rows without it, such as LSET, have exactly count
    // words.
    const Case cases[] = {
        {0, "ACTIVATEAPP", 0x00, 1, {0x0806}},
        {4, "LSET", 0x00, 2, {0x0006, 0x0806}},
        {5, "MID", 0x00, 4, {0x0006, 0x0802, 0x0812, 0x0806}},
        {22, "YIELD", 0x01, 0, {0x0801}},
        {26, "INSTR", 0x81, 4, {0x0802, 0x0812, 0x0800, 0x0800, 0x0891}},
        {32, "LBOUND", 0x01, 2, {0x0801, 0x000B, 0x0811}},
        {33, "LEN", 0x81, 1, {0x0800, 0x0100}},
        {39, "NOW", 0x01, 0, {0x0800}},
        {67, "LEFT", 0x81, 2, {0x0826, 0x0826, 0x0802}},
        {81, "UCASE", 0x81, 1, {0x0826, 0x0826}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuiltinName(c.index), c.name);
        EXPECT_EQ(d[c.index].flags, c.flags) << c.name;
        EXPECT_EQ(d[c.index].count, c.count) << c.name;
        EXPECT_EQ(d[c.index].zero, 0) << c.name;
        // All patterns share one array, and a descriptor stores only where its own begins, so word
        // i is found at pattern + i.
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(words[d[c.index].pattern + i], c.words[i]) << c.name << " word " << i;
    }
    // Statements 0-12 leave nothing; every other index is a function.
    for (int i = 0; i < kBuiltinEntries; ++i)
        EXPECT_EQ(d[i].flags & kBuiltinHasResult, i > 12 ? 1 : 0) << i;
    // Index 22 has a descriptor, checked above as YIELD, yet no routine. A described index is
    // therefore not always callable, and callers have to test for null.
    EXPECT_EQ(BuiltinRoutine(3), nullptr);
    EXPECT_EQ(BuiltinRoutine(22), nullptr);
    EXPECT_EQ(BuiltinRoutine(82), nullptr);
}

// Runs built-ins through the interpreter loop. Each function call must replace all its arguments
// by one result: the print of two values gives "ABC" and "bcdef" only if no argument slot is left
// over or missing.
TEST_F(BuiltinsTest, TheLoopCallsTheRoutineAndKeepsOneResultSlot) {
    ModuleBuilder b(*mod);
    std::uint16_t p = b.Proc(kSymSub, "P");
    b.Body(p);
    // PRINT UCASE("abc"); MID("abcdef", 2); TIMER >= 0; BEEP
    b.Line(1).Str("abc").Op(BC_BUILTIN).U8(81);
    // The omitted length is pushed as Empty, since the routine expects three slots whatever the
    // script wrote.
    b.Str("abcdef").Int(2).Op(BC_PUSH_EMPTY).Op(BC_BUILTIN).U8(70);
    b.Print(2);
    // Index 1 is a statement, so nothing is left behind that would need to be removed before the
    // procedure ends.
    b.Line(2).Op(BC_BUILTIN).U8(1);
    b.Op(BC_END_PROC);
    ASSERT_EQ(Run(p), 0);
    EXPECT_EQ(host.printed(), "ABCbcdef\n");
}

// The run has to end with an error number instead of calling a null routine. Only a nonzero result
// is required, not a particular code.
TEST_F(BuiltinsTest, AnIndexWithoutRoutineIsATrappableError) {
    ModuleBuilder b(*mod);
    std::uint16_t p = b.Proc(kSymSub, "P");
    b.Body(p);
    b.Line(1).Str("title").Op(BC_BUILTIN).U8(0).Op(BC_END_PROC);
    EXPECT_NE(Run(p), 0);
}

// One call with a text result. The arguments are functions that make slots, because strings can
// only be created in the session of the running test. A null text means that only the error is
// compared.
struct TextCase {
    std::uint8_t index;
    std::vector<std::function<ValueSlot(BuiltinsTest&)>> args;
    const char* text;  // expected text, or null
    int error;
};

TEST_F(BuiltinsTest, StringFunctions) {
    // T, N and E delay making a slot until the fixture is passed in: T makes text, N a Long and E
    // the Empty that marks an omitted argument.
    auto T = [](const char* t) { return [t](BuiltinsTest& f) { return f.Text(t); }; };
    auto N = [](std::int32_t n) { return [n](BuiltinsTest&) { return Lng(n); }; };
    auto E = [](BuiltinsTest&) { return Empty(); };
    // Counts past the end are cut, so LEFT of "hello" with 9 gives all of it, while negative
    // counts raise 5. MID may start past the end and gives "", but start 0 raises 5. Index 78
    // takes its character code modulo 256, so 65 + 256 repeats "A", whereas index 59 refuses 256.
    // The literals with \xdf and \xc9 are split because a hex escape would otherwise swallow a
    // following letter such as "e" as another digit.
    const TextCase cases[] = {
        {67, {T("hello"), N(2)}, "he", 0},
        {67, {T("hello"), N(9)}, "hello", 0},
        {67, {T("hello"), N(0)}, "", 0},
        {67, {T("hello"), N(65489)}, nullptr, 5},
        {67, {T("hello"), N(-1)}, nullptr, 5},
        {73, {T("hello"), N(3)}, "llo", 0},
        {73, {T(""), N(3)}, "", 0},
        {70, {T("abcdef"), N(3), N(2)}, "cd", 0},
        {70, {T("abcdef"), N(3), E}, "cdef", 0},
        {70, {T("abcdef"), N(9), E}, "", 0},
        {70, {T("abcdef"), N(0), E}, nullptr, 5},
        {70, {T("abcdef"), N(1), N(-1)}, nullptr, 5},
        {69, {T("  a b  ")}, "a b  ", 0},
        {75, {T("  a b  ")}, "  a b", 0},
        {80, {T("  a b  ")}, "a b", 0},
        {80, {T("\t a \t")}, "\t a \t", 0},  // only blanks are trimmed
        {81,
         {T("Stra\xdf"
            "e \xe9t\xe9")},
         "STRA\xdf"
         "E \xc9T\xc9",
         0},
        {66, {T("ABC \xc9")}, "abc \xe9", 0},
        {76, {N(3)}, "   ", 0},
        {76, {N(0)}, "", 0},
        {76, {N(65489)}, nullptr, 5},
        {59, {[](BuiltinsTest&) { return Integer(65); }}, "A", 0},
        {59, {[](BuiltinsTest&) { return Integer(256); }}, nullptr, 5},
        {59, {[](BuiltinsTest&) { return Integer(-1); }}, nullptr, 5},
        {64, {N(255)}, "FF", 0},
        {64, {N(-1)}, "FFFFFFFF", 0},
        {72, {N(8)}, "10", 0},
        {58, {N(5)}, "101", 0},
        {77, {[](BuiltinsTest&) { return Integer(5); }}, " 5", 0},
        {77, {[](BuiltinsTest&) { return Integer(-5); }}, "-5", 0},
        {77, {E}, " 0", 0},
        {77, {[](BuiltinsTest& f) { return VariantOf(f.Text("12")); }}, " 12", 0},
        {77, {T("12")}, nullptr, 13},
        {78, {N(3), T("xy")}, "xxx", 0},
        {78, {N(2), [](BuiltinsTest&) { return Integer(65 + 256); }}, "AA", 0},
        {78, {N(2), [](BuiltinsTest&) { return Null(); }}, nullptr, 94},
        {63, {[](BuiltinsTest&) { return Dbl(1234.5); }, T("#,##0.00")}, "1,234.50", 0},
        {63, {[](BuiltinsTest&) { return Dbl(0.5); }, E}, ".5", 0},
    };
    for (const TextCase& c : cases) {
        std::vector<ValueSlot> args;
        // Slots are made anew for every case, because the routine overwrites them.
        for (auto& make : c.args) args.push_back(make(*this));
        const std::string label =
            std::string(BuiltinName(c.index)) + (c.text ? std::string(" -> ") + c.text : "");
        // Stops at the first wrong error, since args[0] holds a meaningful result only after the
        // expected outcome.
        ASSERT_EQ(Call(c.index, args), c.error) << label;
        if (c.text) {
            EXPECT_EQ(TextOf(args[0]), c.text) << label;
            // The result string belongs to the test once the routine has returned.
            ReleaseSlotString(*s, args[0]);
        }
    }
}

// These routines hand Null on as their result with no error, unlike index 78 in the table above,
// where a Null argument raises 94.
TEST_F(BuiltinsTest, TextFunctionsKeepNull) {
    for (std::uint8_t index : {66, 69, 75, 80, 81}) {
        std::vector<ValueSlot> args{Null()};
        ASSERT_EQ(Call(index, args), 0);
        EXPECT_EQ(args[0].type, VtNull) << BuiltinName(index);
    }
    // Null text decides the result even though the count is a valid number.
    std::vector<ValueSlot> left{Null(), Lng(2)};
    ASSERT_EQ(Call(67, left), 0);
    EXPECT_EQ(left[0].type, VtNull);
}

// One call with numeric arguments and a Double result; result is ignored when error is not 0.
struct NumberCase {
    std::uint8_t index;
    std::vector<double> args;
    double result;
    int error;
};

TEST_F(BuiltinsTest, MathFunctions) {
    const double pi = std::acos(-1.0);
    // Index 23 at 710 exceeds the largest Double and raises 6, while arguments outside a
    // function's domain raise 5. Index 17 takes x before y, so 0, 1 gives pi / 2. Index 41 rounds
    // halves to even, also at negative digits: 1235 at -1 is 123.5 tens, which becomes 124 and so
    // 1240, while 1234.5 is 123.45 tens and gives 1230.
    const NumberCase cases[] = {
        {46, {16}, 4, 0},
        {46, {-1}, 0, 5},
        {35, {std::exp(2.0)}, 2, 0},
        {35, {0}, 0, 5},
        {23, {0}, 1, 0},
        {23, {710}, 0, 6},
        {45, {pi / 2}, 1, 0},
        {18, {0}, 1, 0},
        {16, {1}, pi / 4, 0},
        {48, {3e9}, 0, 5},
        {48, {0}, 0, 0},
        {13, {1}, 0, 0},
        {13, {1.5}, 0, 5},
        {15, {-2}, 0, 5},
        {17, {0, 1}, pi / 2, 0},
        {17, {0, 0}, 0, 5},
        {41, {2.5, 0}, 2, 0},
        {41, {3.5, 0}, 4, 0},
        {41, {-2.5, 0}, -2, 0},
        {41, {1234.5, -1}, 1230, 0},
        {41, {1235, -1}, 1240, 0},
    };
    for (const NumberCase& c : cases) {
        std::vector<ValueSlot> args;
        for (double a : c.args) args.push_back(Dbl(a));
        // The digit count is passed as an Integer, not as the Double that the loop above made of
        // every argument.
        if (c.index == 41) args[1] = Integer(static_cast<std::int16_t>(c.args[1]));
        const std::string label =
            std::string(BuiltinName(c.index)) + "(" + std::to_string(c.args[0]) + ")";
        ASSERT_EQ(Call(c.index, args), c.error) << label;
        if (!c.error) {
            ASSERT_EQ(args[0].type, VtDouble) << label;
            // Compared with a tolerance because values such as pi / 4 and exp(2) have no exact
            // binary form.
            EXPECT_NEAR(args[0].v.f64, c.result, 1e-12) << label;
        }
    }
    // Kept out of the table because the result is an Integer. 1e-300 must answer 1: a value that
    // small is still positive and may not be treated as zero.
    for (auto [x, sign] : {std::pair{-3.5, -1}, {0.0, 0}, {1e-300, 1}}) {
        std::vector<ValueSlot> args{Dbl(x)};
        ASSERT_EQ(Call(43, args), 0);
        EXPECT_EQ(args[0].type, VtInteger);
        EXPECT_EQ(args[0].v.i16, sign) << x;
    }
}

TEST_F(BuiltinsTest, NumberAndTestResults) {
    // One call whose result is a number, a truth value (-1 for true, 0 for false) or Null. The
    // variant field states whether the result slot must carry the Variant flag.
    struct Case {
        std::uint8_t index;
        std::vector<std::function<ValueSlot(BuiltinsTest&)>> args;
        std::uint8_t type;
        std::int32_t value;
        bool variant;
        int error;
    };
    auto T = [](const char* t) { return [t](BuiltinsTest& f) { return f.Text(t); }; };
    // Text marked as a Variant; LEN treats marked and unmarked slots differently for values that
    // are not text.
    auto VT = [](const char* t) { return [t](BuiltinsTest& f) { return VariantOf(f.Text(t)); }; };
    auto E = [](BuiltinsTest&) { return Empty(); };
    auto Nul = [](BuiltinsTest&) { return Null(); };
    auto I = [](std::int16_t n) { return [n](BuiltinsTest&) { return Integer(n); }; };
    auto L = [](std::int32_t n) { return [n](BuiltinsTest&) { return Lng(n); }; };
    // LEN measures a number in a Variant by its text, so -12 gives 3, but refuses a plain Integer
    // with 5. INSTR starts at 1 when the start is omitted; an empty search text is found at the
    // start itself, unless that lies past the end, as 5 does in "abc". Compare mode 1 ignores case
    // and 0 does not: "B" sorts after "a" in mode 1 but before it in mode 0, since code 66 is
    // below 97. Modes 2 for INSTR and 3 for index 47 raise 5.
    const Case cases[] = {
        {14, {T("A")}, VtInteger, 65, false, 0},
        {14, {T("\xe9")}, VtInteger, 0xe9, false, 0},
        {14, {T("")}, 0, 0, false, 5},
        {33, {T("hello")}, VtLong, 5, true, 0},
        {33, {VT("")}, VtLong, 0, true, 0},
        {33, {[](BuiltinsTest&) { return VariantOf(Empty()); }}, VtLong, 0, true, 0},
        {33, {[](BuiltinsTest&) { return VariantOf(Null()); }}, VtNull, 0, false, 0},
        {33, {[](BuiltinsTest&) { return VariantOf(Integer(-12)); }}, VtLong, 3, true, 0},
        {33, {I(7)}, 0, 0, false, 5},
        {26, {E, T("aBc"), T("b"), I(1)}, VtLong, 2, false, 0},
        {26, {E, T("aBc"), T("b"), I(0)}, VtLong, 0, false, 0},
        {26, {L(5), T("abc"), T(""), E}, VtLong, 0, false, 0},
        {26, {L(2), T("abc"), T(""), E}, VtLong, 2, false, 0},
        {26, {L(0), T("abc"), T("b"), E}, 0, 0, false, 5},
        {26, {E, T("abc"), T("b"), I(2)}, 0, 0, false, 5},
        {26, {E, Nul, T("b"), E}, VtNull, 0, false, 0},
        {47, {T("ab"), T("abc"), E}, VtInteger, -1, true, 0},
        {47, {T(""), T(""), E}, VtInteger, 0, true, 0},
        {47, {T("B"), T("a"), I(1)}, VtInteger, 1, true, 0},
        {47, {T("B"), T("a"), I(0)}, VtInteger, -1, true, 0},
        {47, {T("a"), Nul, E}, VtNull, 0, false, 0},
        {47, {T("a"), T("a"), I(3)}, 0, 0, false, 5},
        {29, {E}, VtInteger, -1, false, 0},
        {29, {I(0)}, VtInteger, 0, false, 0},
        {30, {Nul}, VtInteger, -1, false, 0},
        {31, {E}, VtInteger, -1, false, 0},
        {31, {Nul}, VtInteger, 0, false, 0},
        {31, {T("")}, VtInteger, 0, false, 0},
        {31, {T("1.5e3")}, VtInteger, -1, false, 0},
        {31, {T("12x")}, VtInteger, 0, false, 0},
        {55, {T("x")}, VtInteger, VtString, false, 0},
        {55, {Nul}, VtInteger, VtNull, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<ValueSlot> args;
        for (auto& make : c.args) args.push_back(make(*this));
        const std::string label =
            std::string(BuiltinName(c.index)) + " -> " + std::to_string(c.value);
        ASSERT_EQ(Call(c.index, args), c.error) << label;
        // After an expected error args[0] holds no result to check.
        if (c.error) continue;
        ASSERT_EQ(args[0].type, c.type) << label;
        // The payload is read only in the field that matches the type just asserted; Null rows
        // have no value to compare.
        if (c.type == VtInteger) {
            EXPECT_EQ(args[0].v.i16, c.value) << label;
        }
        if (c.type == VtLong) {
            EXPECT_EQ(args[0].v.i32, c.value) << label;
        }
        // The flag belongs to the result's contract: LEN marks its Long as a Variant, while INSTR
        // returns a plain one.
        EXPECT_EQ(args[0].isVariant(), c.variant) << label;
    }
}

TEST_F(BuiltinsTest, DateFunctions) {
    struct Case {
        std::uint8_t index;
        ValueSlot arg;
        std::int16_t value;  // -999: NULL
        int error;
    };
    // The whole part of a date counts days and the fraction is the time of day, so .75 is 18 of 24
    // hours.
    ValueSlot date = MakeEmptySlot();
    date.setDate(34530.75);  // Friday 15 July 1994, 18:00
    // The weekday from index 56 counts Sunday as 1, so Friday is 6. Index 21 accepts a plain
    // number as a date: 36000 is 24 July 1998. Index 28 looks at the type instead, so the same
    // 36000 answers 0, and Null answers 0 rather than Null.
    const Case cases[] = {
        {21, date, 15, 0},        {37, date, 7, 0},       {57, date, 1994, 0},
        {24, date, 18, 0},        {36, date, 0, 0},       {42, date, 0, 0},
        {56, date, 6, 0},         {21, Null(), -999, 0},  {21, Dbl(36000), 24, 0},
        {21, Dbl(3000000), 0, 5}, {28, Dbl(36000), 0, 0}, {28, date, -1, 0},
        {28, Null(), 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<ValueSlot> args{c.arg};
        ASSERT_EQ(Call(c.index, args), c.error) << BuiltinName(c.index);
        if (c.error) continue;
        // The marker -999 lies outside every part of a date used here, so it cannot be taken for a
        // real result.
        if (c.value == -999) {
            EXPECT_EQ(args[0].type, VtNull);
            continue;
        }
        ASSERT_EQ(args[0].type, VtInteger) << BuiltinName(c.index);
        EXPECT_EQ(args[0].v.i16, c.value) << BuiltinName(c.index);
    }
    // Text that reads as a date counts as one for index 28, and unreadable text answers 0 without
    // an error. Index 20 raises 5 for the same unreadable text at the end of this test.
    std::vector<ValueSlot> text{Text("7/15/1994 6:00 PM")};
    ASSERT_EQ(Call(28, text), 0);
    EXPECT_EQ(text[0].v.i16, -1);
    std::vector<ValueSlot> bad{Text("no date")};
    ASSERT_EQ(Call(28, bad), 0);
    EXPECT_EQ(bad[0].v.i16, 0);
    // The arguments are year, month and day. The result is a whole number because no time is
    // included.
    std::vector<ValueSlot> made{Integer(1994), Integer(7), Integer(15)};
    ASSERT_EQ(Call(19, made), 0);
    EXPECT_EQ(made[0].type, VtDate);
    EXPECT_EQ(made[0].v.f64, 34530.0);
    // Hour, minute and second become a fraction of a day: 12 / 24 = 0.5.
    std::vector<ValueSlot> noon{Integer(12), Integer(0), Integer(0)};
    ASSERT_EQ(Call(50, noon), 0);
    EXPECT_EQ(noon[0].v.f64, 0.5);
    // Index 20 keeps only the day of a text holding date and time, and index 51 below only the
    // time: 34530.75 splits into 34530 and 0.75.
    std::vector<ValueSlot> part{Text("7/15/1994 6:00 PM")};
    ASSERT_EQ(Call(20, part), 0);
    EXPECT_EQ(part[0].v.f64, 34530.0);
    std::vector<ValueSlot> time{Text("7/15/1994 6:00 PM")};
    ASSERT_EQ(Call(51, time), 0);
    EXPECT_EQ(time[0].v.f64, 0.75);
    std::vector<ValueSlot> wrong{Text("no date")};
    EXPECT_EQ(Call(20, wrong), 5);
}

TEST_F(BuiltinsTest, EnvironAndShellCheckTheirArguments) {
    // Each of these must be refused with error 5: a missing or Null argument, the numbers 0 and
    // 256, and an empty name.
    for (ValueSlot bad : {Empty(), Null(), Integer(0), Integer(256), Text("")}) {
        std::vector<ValueSlot> args{bad};
        EXPECT_EQ(Call(62, args), 5);
    }
    std::vector<ValueSlot> style{Text("true"), Integer(10)};
    EXPECT_EQ(Call(44, style), 5);
}

TEST_F(BuiltinsTest, LenOfVariablesCountsTheirTypes) {
    // A reference carries its variable's type; a Variant's (type EMPTY) names the whole slot,
    // a typed one the variable's bytes (here the payload at the slot's start).
    struct Case {
        // target is the variable, and refType the type that the reference to it claims. The same
        // text slot appears under VtString and VtEmpty, and its length has to be 4 either way.
        ValueSlot target;
        std::uint8_t refType;
        std::int32_t length;
    };
    // Two rows copy this slot and so share its one string, which is released once after the loop.
    ValueSlot text = Text("four");
    Case cases[] = {{Integer(1), VtInteger, 2}, {Lng(1), VtLong, 4},
                    {Dbl(1), VtDouble, 8},      {text, VtString, 4},
                    {text, VtEmpty, 4},         {VariantOf(Empty()), VtEmpty, 0}};
    for (Case& c : cases) {
        ValueSlot ref = MakeEmptySlot();
        // The type word joins the indirect bit with the variable's type; the routine then has to
        // follow v.ptr instead of reading a value from the slot.
        ref.setTypeWord(static_cast<std::uint16_t>(kTypeWordIndirect | c.refType));
        // Points into the table itself. The loop takes its cases by reference, so the target stays
        // in place for the whole call.
        ref.v.ptr = &c.target;
        std::vector<ValueSlot> args{ref};
        ASSERT_EQ(Call(33, args), 0);
        ASSERT_EQ(args[0].type, VtLong);
        EXPECT_EQ(args[0].v.i32, c.length);
    }
    // LEN must not consume a string reached through a reference, although it replaces its own
    // argument slot with the result.
    EXPECT_EQ(SlotText(*s, text), "four");  // the variable keeps its string
    ReleaseSlotString(*s, text);
}

// Covers the different arguments of index 40: omitted gives the next number, 0 repeats the last
// one, and a negative number gives a value that depends on that argument alone.
TEST_F(BuiltinsTest, RndRepeatsAfterRandomizeAndForNegativeArguments) {
    auto rnd = [&](std::optional<float> n) {
        ValueSlot a = MakeEmptySlot();
        // Without a number the slot stays Empty, which stands for the omitted argument.
        if (n) a.setSingle(*n);
        std::vector<ValueSlot> args{a};
        EXPECT_EQ(Call(40, args), 0);
        EXPECT_EQ(args[0].type, VtSingle);
        return args[0].v.f32;
    };
    // Index 8 is a statement that sets the start of the sequence, so there is no result to read.
    auto randomize = [&](float v) {
        ValueSlot a = MakeEmptySlot();
        a.setSingle(v);
        std::vector<ValueSlot> args{a};
        EXPECT_EQ(Call(8, args), 0);
    };
    randomize(5);
    // Braced initialisers are evaluated from left to right, so the array keeps the numbers in the
    // order they were drawn.
    const float first[3] = {rnd({}), rnd({}), rnd({})};
    randomize(5);
    for (float f : first) {
        // The same seed has to give the same three numbers in the same order, each at least 0 and
        // below 1.
        EXPECT_EQ(rnd({}), f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    EXPECT_NE(first[0], first[1]);
    // The loop above ended by drawing first[2] again, so that is the number 0 must repeat.
    const float again = rnd(0.0f);
    EXPECT_EQ(again, first[2]);
    EXPECT_EQ(rnd(-3.0f), rnd(-3.0f));
}

}  // namespace
}  // namespace merok::script::testing
