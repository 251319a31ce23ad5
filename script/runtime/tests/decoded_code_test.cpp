// The decoded form of the code against the step of the code itself: the benchmark programs
// (made small), programs that reach every way out of the decoded handlers (overflows, traps,
// RESUME NEXT and Erl, the stack limit), hand-assembled code, and a host that changes the
// running module's code while it runs.
#include <fstream>
#include <functional>
#include <span>
#include <sstream>

#include "script/runtime/tests/bytecode_builder.h"
#include "script/runtime/tests/program_fixture.h"

namespace merok::script::testing {
namespace {

using Event = merok::testkit::RecordingHost::Event;

// The host's debug modes of ZSIDEBUGMODESET.
constexpr std::uint16_t kNoSteps = 0, kSingleSteps = 2;

class DecodedCodeTest : public ProgramTest {
protected:
    void TearDown() override {
        SetReferenceStepping(false);
        ProgramTest::TearDown();
    }
    // What run answers through the step of the code and through the decoded form, alike;
    // the decoded run's answer.
    std::string RunAlike(const std::function<std::string()>& run) {
        SetReferenceStepping(true);
        const std::string stepped = run();
        SetReferenceStepping(false);
        const std::string decoded = run();
        EXPECT_EQ(decoded, stepped);
        return decoded;
    }
    // " b<line>" for a breakpoint, " s<line>" for a single step (the current thread's line),
    // empty for any other event.
    std::string StopMark(const Event& e) const {
        if (e.code != ZSI_EVENT_BREAKPOINT && e.code != ZSI_EVENT_STEP) return {};
        const ScriptThread* t = s->current;
        return (e.code == ZSI_EVENT_BREAKPOINT ? " b" : " s") +
               std::to_string(t ? static_cast<std::int16_t>(t->cs.line) : 0);
    }
    // Each program compiles, runs to its end and prints the same both ways.
    void ExpectRunsAlike(std::span<const char* const> programs) {
        for (const char* source : programs) {
            const std::string printed = RunBothWays(source);
            EXPECT_NE(printed.rfind("compile", 0), 0u) << printed;
            EXPECT_EQ(printed.find("[run"), std::string::npos) << printed;
        }
    }
};

std::string BenchProgram(const std::string& name) {
    std::ifstream in(std::string(MEROK_BENCH_PROGRAMS) + "/" + name + ".zss");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every benchmark program with its counts made small; both ways print the same.
TEST_F(DecodedCodeTest, BenchmarkProgramsRunAlike) {
    struct Case {
        const char* program;
        std::vector<std::pair<std::string, std::string>> smaller;
    } cases[] = {
        {"fib", {{"Fib(27)", "Fib(12)"}}},
        {"loops", {{"To 10000", "To 30"}}},
        {"float", {{"To 1000000", "To 2000"}}},
        {"sort", {{"Const n = 12500", "Const n = 300"}, {"To 16", "To 2"}}},
        {"strings", {{"To 20000", "To 700"}}},
        {"list", {{"To 100000", "To 500"}}},
    };
    for (const Case& c : cases) {
        std::string source = BenchProgram(c.program);
        ASSERT_FALSE(source.empty()) << c.program;
        for (const auto& [from, to] : c.smaller) {
            const std::size_t at = source.find(from);
            ASSERT_NE(at, std::string::npos) << c.program << ": " << from;
            source.replace(at, from.size(), to);
        }
        const std::string printed = RunBothWays(source);
        EXPECT_EQ(printed.find('['), std::string::npos) << c.program << ": " << printed;
    }
}

// Calls whose returns take the stub's steps at once (no locals, plain arguments and results)
// and calls whose returns go through them (locals, strings, objects, Variants, GOSUB), nested
// as arguments and recursive: both ways print the same, and what the arguments held is given
// back.
TEST_F(DecodedCodeTest, CallsAndReturnsRunAlike) {
    const std::string source =
        "Class Box\n"
        "  Public n As Integer\n"
        "End Class\n"
        "Function Twice(n As Integer) As Integer\n"
        "  Twice = n * 2\n"
        "End Function\n"
        "Function Join(a As String, ByVal b As String) As String\n"
        "  Join = a & \"-\" & b\n"
        "End Function\n"
        "Function Same(v) As Variant\n"
        "  Same = v\n"
        "End Function\n"
        "Function LenOf(ByVal s As String) As Integer\n"
        "  LenOf = Len(s)\n"
        "End Function\n"
        "Function Boxed(n As Integer) As Box\n"
        "  Dim b As New Box\n"
        "  b.n = n\n"
        "  Set Boxed = b\n"
        "End Function\n"
        "Function Peek(b As Box) As Integer\n"
        "  Peek = b.n\n"
        "End Function\n"
        "Sub Idle\n"
        "End Sub\n"
        "Function Sum(n As Integer) As Long\n"
        "  If n = 0 Then Sum = 0 Else Sum = n + Sum(n - 1)\n"
        "End Function\n"
        "Function Local1(n As Integer) As Integer\n"
        "  Dim k As Integer\n"
        "  k = n + 1\n"
        "  Local1 = k\n"
        "End Function\n"
        "Function Texts(n As Integer) As Integer\n"
        "  Dim s As String, f As String * 4, v, k As Long\n"
        "  For k = 1 To n\n"
        "    s = s & \"x\"\n"
        "  Next k\n"
        "  f = \"ab\"\n"
        "  v = s\n"
        "  Texts = Len(s) + Len(v) + Len(f)\n"
        "End Function\n"
        "Function Words(n As Integer) As Integer\n"
        "  Dim a As String, b As String, k As Integer\n"
        "  a = String$(n, \"w\")\n"
        "  b = a & a\n"
        "  Words = Len(b)\n"
        "End Function\n"
        "Function Counted(n As Integer) As Long\n"
        "  Dim k As Integer, c As Long, f As String * 2\n"
        "  For k = 1 To n\n"
        "    c = c + k\n"
        "  Next k\n"
        "  Counted = c\n"
        "End Function\n"
        "Function Early(n As Integer) As Integer\n"
        "  GoSub Half\n"
        "  Exit Function\n"
        "Half:\n"
        "  Early = n \\ 2\n"
        "  Return\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim i As Integer, t As Long, s As String\n"
        "  For i = 1 To 40\n"
        "    t = t + Twice(Twice(i)) + LenOf(Join(\"ab\", Str$(i))) + Local1(i) + Early(i)\n"
        "    s = Join(s, Chr$(65 + i Mod 26))\n"
        "    t = t + Peek(Boxed(i)) + Same(i) + Len(Same(s)) + Texts(i) + Counted(i) + Words(i)\n"
        "    Idle\n"
        "  Next i\n"
        "  Print t; Len(s); Sum(200); Same(\"x\") & Same(2.5)\n"
        "End Sub\n";
    const std::size_t before = s->memory.InUse();
    EXPECT_EQ(RunBothWays(source), " 22971  80  20100 x2.5\n");
    EXPECT_EQ(s->memory.InUse(), before);
}

// Calls and returns that the decoded loop runs in place (a plain procedure of the running
// module, a return into its code) next to those it leaves to the frame routines: a return into
// another module, errors raised in a callee and trapped by its caller or by itself, a run out
// of stack in plain recursion, Exit Function, a callee's handler still active at its end,
// arguments that call other procedures (in place, through the frame routines, or raising)
// while their frame is open. (Err and Erl stay from one run to the next: Err is cleared first,
// Erl printed after an error.)
TEST_F(DecodedCodeTest, CallsInPlaceRaiseAndReturnAlike) {
    ASSERT_NE(UsedModule("Function Inner(n As Integer) As Long\n"
                         "  If n < 2 Then Inner = n Else Inner = Inner(n - 1) + 1\n"
                         "End Function\n"
                         "Public Function Outer(n As Integer) As Long\n"
                         "  Outer = Inner(n) * 2\n"
                         "End Function\n"
                         "Sub Main\n"
                         "End Sub\n",
                         "LIBC", "Libc"),
              nullptr);
    const char* const programs[] = {
        "Use \"Libc\"\n"
        "Function Here(n As Integer) As Long\n"
        "  Here = Outer(n) + 1\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim i As Integer, t As Long\n"
        "  For i = 1 To 30\n"
        "    t = t + Here(i) + Outer(i)\n"
        "  Next i\n"
        "  Print t\n"
        "End Sub\n",

        "Function Quot(n As Integer) As Integer\n"
        "  Quot = 100 \\ n\n"
        "End Function\n"
        "Function Twice(n As Integer) As Integer\n"
        "  Twice = Quot(n) * 2\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim i As Integer, t As Integer\n"
        "  Err = 0\n"
        "  On Error Resume Next\n"
        "  For i = -3 To 3\n"
        "    t = t + Twice(i)\n"
        "    Print Err; t\n"
        "  Next i\n"
        "  Print Erl\n"
        "End Sub\n",

        "Function Safe(n As Integer) As Integer\n"
        "  On Error GoTo Failed\n"
        "  Safe = 100 \\ n\n"
        "  Exit Function\n"
        "Failed:\n"
        "  Safe = -1\n"
        "  Resume Next\n"
        "End Function\n"
        "Function Held(n As Integer) As Integer\n"
        "  On Error GoTo Caught\n"
        "  Held = 10 \\ n\n"
        "  Exit Function\n"
        "Caught:\n"
        "  Held = 7\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim i As Integer, t As Integer\n"
        "  Err = 0\n"
        "  On Error Resume Next\n"
        "  For i = -2 To 2\n"
        "    t = t + Safe(i) + Held(i)\n"
        "    Print Err; t\n"
        "  Next i\n"
        "End Sub\n",

        "Dim depth As Integer\n"
        "Function Deep(n As Integer) As Integer\n"
        "  depth = n\n"
        "  Deep = Deep(n + 1) + 1\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim r As Integer\n"
        "  Err = 0\n"
        "  On Error Resume Next\n"
        "  r = Deep(1)\n"
        "  Print Err; Erl; depth > 100; r\n"
        "  r = Deep(1)\n"
        "  Print Err; Erl; r\n"
        "End Sub\n",

        "Use \"Libc\"\n"
        "Function Add3(a As Integer, b As Integer, c As Integer) As Long\n"
        "  Dim k As Long\n"
        "  k = a + b\n"
        "  Add3 = k * 10 + c\n"
        "End Function\n"
        "Function One(n As Integer) As Integer\n"
        "  One = n + 1\n"
        "End Function\n"
        "Function Quot(n As Integer) As Integer\n"
        "  Quot = 12 \\ n\n"
        "End Function\n"
        "Sub Note(a As Integer, b As Long)\n"
        "  Print a; b;\n"
        "End Sub\n"
        "Sub Main\n"
        "  Dim i As Integer, t As Long\n"
        "  Err = 0\n"
        "  On Error Resume Next\n"
        "  For i = -2 To 3\n"
        "    t = t + Add3(One(i), Add3(i, One(One(i)), Outer(i)), Quot(i))\n"
        "    t = t + One(Add3(1, Quot(i), One(i))) + Quot(One(i) + 3) * 100 + One(Quot(i))\n"
        "    Note One(i), Add3(Quot(i), i, One(Quot(i)))\n"
        "    Print Err; t\n"
        "  Next i\n"
        "End Sub\n",
    };
    ExpectRunsAlike(programs);
}

// A call into a used module keeps the procedure it resolved to while the calling module's links
// stay as they are: after the used module is compiled anew the same calls run its new code, and
// after it is unloaded (and the host finds no module of the name) they raise 150 ("Cannot find
// module"), both ways.
TEST_F(DecodedCodeTest, CallsIntoAUsedModuleFollowItsReplacement) {
    auto library = [](int factor) {
        return "Public Function Scaled(n As Integer) As Long\n  Scaled = n * " +
               std::to_string(factor) + "\nEnd Function\nSub Main\nEnd Sub\n";
    };
    auto run = [&]() {
        std::string seen;
        EXPECT_NE(UsedModule(library(2), "LIBC", "Libc"), nullptr);
        ZSIMODULE user = 0;
        EXPECT_EQ(Compile("Use \"Libc\"\n"
                          "Sub Main\n"
                          "  Dim i As Integer, t As Long\n"
                          "  For i = 1 To 5\n"
                          "    t = t + Scaled(i)\n"
                          "  Next i\n"
                          "  Print t\n"
                          "End Sub\n",
                          "USER", user),
                  0);
        std::uint16_t main = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session, user, "MAIN", &main), 0);
        auto run_main = [&]() {
            host.clear();
            const std::uint16_t rc = ZSIRUN(session, user, main, 0, nullptr);
            seen += host.printed() + "[" + std::to_string(rc) + "]";
            for (auto& e : ErrorReports()) seen += "[" + e + "]";
        };
        run_main();
        EXPECT_NE(UsedModule(library(3), "LIBC", "Libc"), nullptr);
        run_main();
        EXPECT_EQ(ZSIMODULEUNLOAD(session, ZSIMODULEFIND(session, "LIBC")), 0);
        host.answer = nullptr;
        run_main();
        return seen;
    };
    const std::string seen = RunAlike(run);
    EXPECT_EQ(seen.rfind(" 30 \n[0] 45 \n[0]", 0), 0u) << seen;
    EXPECT_NE(seen.find("[11][USER+5: Cannot find module LIBC]"), std::string::npos) << seen;
}

// Programs whose decoded instructions meet the cases they leave to the step: overflow, division
// by zero, mixed types, Variants, strings, traps with RESUME NEXT and Erl, the stack limit.
TEST_F(DecodedCodeTest, ErrorsAndMixedTypesRunAlike) {
    const char* const programs[] = {
        "Sub Main\n"
        "  Dim i As Integer, l As Long, z As Integer\n"
        "  On Error Resume Next\n"
        "  i = 32767\n"
        "  i = i + 1\n"
        "  Print Err; Erl; i\n"
        "  l = 2147483647\n"
        "  l = l * 2\n"
        "  Print Err; Erl; l\n"
        "  i = -32768\n"
        "  i = i \\ -1\n"
        "  Print Err; Erl; i\n"
        "  i = 5 Mod z\n"
        "  Print Err; Erl; i\n"
        "  l = 40000\n"
        "  i = l\n"
        "  Print Err; Erl; i\n"
        "  i = 7 + l\n"
        "  Print Err; Erl; i\n"
        "End Sub\n",

        "Function Safe(a As Integer, b As Integer) As Integer\n"
        "  On Error GoTo Fail\n"
        "  Safe = a \\ b\n"
        "  Exit Function\n"
        "Fail:\n"
        "  Print \"fail\"; Err; Erl\n"
        "  Safe = -1\n"
        "  Resume Next\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim k As Integer, t As Long\n"
        "  For k = -2 To 2\n"
        "    t = t + Safe(10, k)\n"
        "  Next k\n"
        "  Print t\n"
        "End Sub\n",

        "Dim depth As Integer\n"
        "Sub Down\n"
        "  depth = depth + 1\n"
        "  Down\n"
        "End Sub\n"
        "Sub Main\n"
        "  On Error Resume Next\n"
        "  Down\n"
        "  Print Err; depth\n"
        "End Sub\n",

        "Sub Main\n"
        "  Dim i As Integer, v As Variant, s As Single, c As Currency\n"
        "  On Error GoTo Done\n"
        "  v = 1\n"
        "  For i = 32765 To 32767\n"
        "    v = v + i\n"
        "    s = s + i / 2\n"
        "    c = c + i\n"
        "  Next i\n"
        "  Print i; v; s; c\n"
        "Done:\n"
        "  Print Err; Erl; i; v; s; c\n"
        "End Sub\n",

        "Sub Main\n"
        "  Dim a As Integer, b As Long, d As Double, s As Single, n As Long\n"
        "  For a = -3 To 3\n"
        "    b = a * 1000: d = a / 4: s = a\n"
        "    If a < 0 Then n = n + 1\n"
        "    If b >= 0 Then n = n + 10\n"
        "    If d = 0.5 Then n = n + 100\n"
        "    If s <> 1 Then n = n + 1000\n"
        "    If a > 2 Or b <= -3000 Then n = n + 10000\n"
        "    If d > b Then n = n + 100000\n"
        "  Next a\n"
        "  Print n; b; d; s\n"
        "End Sub\n",

        "Dim total As Long, text As String\n"
        "Sub Twice(ByVal x As Long, y As Long)\n"
        "  x = x * 2\n"
        "  y = y * 2 + x\n"
        "End Sub\n"
        "Sub Add(n As Integer)\n"
        "  total = total + n\n"
        "End Sub\n"
        "Sub Main\n"
        "  Dim i As Integer, p As Long, q As Long\n"
        "  p = 3: q = 4\n"
        "  Twice p, q\n"
        "  Twice (p), q\n"
        "  For i = 1 To 10\n"
        "    Add i\n"
        "    text = text & Chr$(64 + i)\n"
        "  Next\n"
        "  Print p; q; total; text\n"
        "  i = total\n"
        "  i = i * 1000\n"
        "End Sub\n",

        "Sub Main\n"
        "  Dim a As Integer, l As Long, f As Single, d As Double, z As Double\n"
        "  On Error Resume Next\n"
        "  a = 7: l = 100000: f = 2.5: d = 3\n"
        "  Print a / 2; l / a; f / a; d / f; a / f\n"
        "  Print d / z; Err; Erl\n"
        "  d = 1E+300: z = 1E-300\n"
        "  Print d / z; Err; Erl\n"
        "End Sub\n",

        "Dim fixed(2 To 5) As Single, grown() As Currency\n"
        "Sub Main\n"
        "  Dim a(1 To 4) As Integer, b() As Double, m(1 To 2, 1 To 2) As Long, i As Integer\n"
        "  On Error Resume Next\n"
        "  ReDim b(0 To 3): ReDim grown(-2 To 2)\n"
        "  For i = 1 To 4\n"
        "    a(i) = i * i: b(i - 1) = a(i) / 3: fixed(i + 1) = b(i - 1): grown(i - 2) = fixed(i + "
        "1)\n"
        "  Next i\n"
        "  m(2, 1) = a(3) + a(4)\n"
        "  Print a(4); b(3); fixed(5); grown(2); m(2, 1)\n"
        "  Print a(5); Err; Erl\n"
        "  i = 300\n"
        "  Print a(i * 200); Err; Erl\n"
        "  Erase b\n"
        "  Print b(1); Err; Erl\n"
        "  b(1) = 2\n"
        "  Print Err; Erl\n"
        "End Sub\n",
    };
    for (const char* source : programs) {
        const std::string printed = RunBothWays(source);
        EXPECT_NE(printed.rfind("compile", 0), 0u) << printed;
    }
}

// Statements that decode as one fused record, at every way they leave it for their own
// instructions: overflows of each type in the operation that stores (and in those that widen
// an INTEGER operand), conversions out of range,
// zero divisors, subscripts out of range (before an overflow of the stored value), FOR loops
// whose INTEGER or LONG variable overflows going up or down (and loops of other steps and
// types), a DOUBLE sum of a product whose product or sum overflows, the stack nearly full, arguments passed by reference until the
// record is made again without fusing; each trapped with its Err and Erl, and a handler that
// resumes after the statement without its store.
TEST_F(DecodedCodeTest, FusedStatementsLeaveErrorsToTheirInstructions) {
    const char* const programs[] = {
        "Sub Main\n"
        "  Dim i As Integer, l As Long, s As Single, d As Double, c As Currency, z As Integer\n"
        "  On Error Resume Next\n"
        "  i = 32000: l = 2000000000: s = 3E+38: d = 1E+308: c = 900000000000000\n"
        "  i = i + 1000\n"
        "  Print Err; Erl; i\n"
        "  i = -i - 1000\n"
        "  Print Err; Erl; i\n"
        "  l = l + l\n"
        "  Print Err; Erl; l\n"
        "  l = -l - l\n"
        "  Print Err; Erl; l\n"
        "  s = s * 2\n"
        "  Print Err; Erl; s\n"
        "  d = d + d\n"
        "  Print Err; Erl; d\n"
        "  c = c + c\n"
        "  Print Err; Erl; c\n"
        "  c = c * c\n"
        "  Print Err; Erl; c\n"
        "  c = c - c - c\n"
        "  Print Err; Erl; c\n"
        "  i = l \\ 1000\n"
        "  Print Err; Erl; i\n"
        "  l = l \\ z\n"
        "  Print Err; Erl; l\n"
        "  i = i Mod z\n"
        "  Print Err; Erl; i\n"
        "  d = d / z\n"
        "  Print Err; Erl; d\n"
        "  d = 1E+300: s = 1E-30\n"
        "  d = d / s\n"
        "  Print Err; Erl; d\n"
        "  If i + 32767 > 0 Then Print \"big\"\n"
        "  Print Err; Erl\n"
        "  i = 1: l = 3: s = 0.25: d = 0.5: c = 1.5\n"
        "  d = (i + l) * s - d / (c * 2) + i Mod 3 - l \\ 2\n"
        "  Print Err; d; i < l; s >= d; c <> c; c * 3 = c + c + c\n"
        "End Sub\n",

        "Sub Main\n"
        "  Dim k As Integer, l As Long, d As Double\n"
        "  On Error Resume Next\n"
        "  k = 30000: l = 2147480000: d = 1E+308\n"
        "  l = l + k\n"
        "  Print Err; Erl; l\n"
        "  l = -k - l\n"
        "  Print Err; Erl; l\n"
        "  l = 100000: l = k * l\n"
        "  Print Err; Erl; l\n"
        "  d = d * k\n"
        "  Print Err; Erl; d\n"
        "  d = k - d - d\n"
        "  Print Err; Erl; d\n"
        "  d = 0.5: l = 7\n"
        "  d = d + k: l = l * k - k: d = k * d - d / k\n"
        "  Print Err; d; l\n"
        "  l = 2000000000: d = 1E+300\n"
        "  d = d * l\n"
        "  Print Err; Erl; d\n"
        "  d = 0.25: d = l - d + l * d - (d - l)\n"
        "  Print Err; d\n"
        "End Sub\n",

        "Sub Main\n"
        "  Dim a(1 To 4) As Integer, b() As Long, i As Integer, j As Integer, l As Long\n"
        "  On Error Resume Next\n"
        "  ReDim b(0 To 2)\n"
        "  For i = 1 To 4: a(i) = i * 1000: Next i\n"
        "  j = 32767: i = 5\n"
        "  a(i) = j + 1\n"
        "  Print Err; Erl\n"
        "  a(4) = j + 1\n"
        "  Print Err; Erl; a(4)\n"
        "  l = 70000\n"
        "  a(l) = 1\n"
        "  Print Err; Erl\n"
        "  b(a(1) - 999) = a(4) * 8\n"
        "  Print Err; Erl; b(1)\n"
        "  j = a(b(1) \\ 32000)\n"
        "  Print Err; Erl; j\n"
        "  Erase b\n"
        "  b(0) = 3\n"
        "  Print Err; Erl\n"
        "End Sub\n",

        "Sub Main\n"
        "  Dim i As Integer, n As Long\n"
        "  On Error GoTo Fail\n"
        "  For i = 32760 To 32767\n"
        "    n = n + i\n"
        "  Next i\n"
        "  Print \"after\"; i; n\n"
        "  Exit Sub\n"
        "Fail:\n"
        "  Print \"fail\"; Err; Erl; i; n\n"
        "  Resume Next\n"
        "End Sub\n",

        "Function Spread(ByVal x As Double, k As Integer) As Double\n"
        "  Spread = x + k * x\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim d As Double, e As Double, q As Double, k As Integer, l As Long\n"
        "  On Error Resume Next\n"
        "  d = 1E+300: e = 1E+10: k = 3: l = 100000\n"
        "  q = d + e * e: q = q + k * e + e * k + l * e + e * l + (1 + e * e) * 2\n"
        "  Print q\n"
        "  q = 1 + d * e\n"
        "  Print Err; Erl; q\n"
        "  q = 1: q = d * k + q\n"
        "  Print Err; Erl; q\n"
        "  d = 1.5E+308: q = 5\n"
        "  q = d + d * 1\n"
        "  Print Err; Erl; q\n"
        "  q = d + k * d\n"
        "  Print Err; Erl; q\n"
        "  q = l * d + d\n"
        "  Print Err; Erl; q\n"
        "  Print Spread(2.5, k); Spread(d, k); Err; Erl\n"
        "End Sub\n",

        "Sub Main\n"
        "  Dim i As Integer, l As Long, d As Double, n As Long\n"
        "  On Error Resume Next\n"
        "  For l = 2147483640 To 2147483647 Step 3\n"
        "    n = n + 1\n"
        "  Next l\n"
        "  Print Err; Erl; l; n\n"
        "  For i = -32760 To -32768 Step -4\n"
        "    n = n + 1\n"
        "  Next i\n"
        "  Print Err; Erl; i; n\n"
        "  For d = 1 To 2 Step 0.25\n"
        "    n = n + 1\n"
        "  Next d\n"
        "  Print d; n\n"
        "  For i = 10 To 1 Step -3: n = n + i: Next i\n"
        "  For l = 5 To 1: n = n + 100: Next l\n"
        "  Print i; l; n\n"
        "End Sub\n",

        "Function Scaled(k As Integer) As Integer\n"
        "  Dim x As Integer\n"
        "  On Error GoTo Fail\n"
        "  x = k * 1000\n"
        "  x = x + 7\n"
        "  Scaled = x\n"
        "  Exit Function\n"
        "Fail:\n"
        "  Print \"fail\"; Err; Erl; x\n"
        "  Resume Next\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim k As Integer, t As Long\n"
        "  For k = 30 To 34\n"
        "    t = t + Scaled(k)\n"
        "  Next k\n"
        "  Print t\n"
        "End Sub\n",

        "Function Half(ByVal n As Integer) As Integer\n"
        "  Half = n \\ 2\n"
        "  n = n + 1\n"
        "End Function\n"
        "Function Loose(n)\n"
        "  Loose = n * 2\n"
        "End Function\n"
        "Function Twice(n As Integer) As Long\n"
        "  Twice = n * 2\n"
        "End Function\n"
        "Function Sum3(ByVal a As Long, b As Double, c As Integer) As Double\n"
        "  If a > 2 Then Sum3 = a + b + c Else Sum3 = b - c\n"
        "  a = a + 1\n"
        "  c = c + 1\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim i As Integer, x As Double, t As Long, v As Variant, a(1 To 3) As Long\n"
        "  On Error Resume Next\n"
        "  For i = 1 To 6\n"
        "    x = Sum3(i, x, i)\n"
        "    t = t + Twice(i * 3) + Twice(i - 1 + 5)\n"
        "  Next i\n"
        "  v = 5\n"
        "  t = t + Twice(v)\n"
        "  Print x; t; i\n"
        "  t = Twice(20000)\n"
        "  Print Err; Erl; t\n"
        "  i = 16384\n"
        "  t = Twice(i)\n"
        "  Print Err; Erl; t\n"
        "  a(Twice(1)) = Twice(3) * 2\n"
        "  Print Err; Erl; a(2)\n"
        "  v = 9\n"
        "  Print Half(v); Half(i + 3); Loose(v); Loose(2.5)\n"
        "  v = 40000\n"
        "  Print Half(v); Err; Erl\n"
        "End Sub\n",

        "Sub Bump(n As Long, total As Long)\n"
        "  total = total + n\n"
        "  If n > total Then total = 0\n"
        "End Sub\n"
        "Sub Main\n"
        "  Dim i As Long, t As Long, k As Integer\n"
        "  On Error Resume Next\n"
        "  For i = 1 To 40\n"
        "    Bump i, t\n"
        "    Bump (i), t\n"
        "    k = 32000 + i * 20\n"
        "    t = t + k\n"
        "  Next i\n"
        "  Print t; k; Err; Erl\n"
        "End Sub\n",

        "Dim depth As Integer, x As Double\n"
        "Sub Down(a As Double)\n"
        "  Dim b As Double, c As Double, d As Double\n"
        "  depth = depth + 1\n"
        "  x = b + (c + (d + (b * (c - (d / (b + 1))))))\n"
        "  Down a\n"
        "End Sub\n"
        "Sub Main\n"
        "  On Error Resume Next\n"
        "  Down 1\n"
        "  Print Err; Erl; depth; x\n"
        "End Sub\n",
    };
    ExpectRunsAlike(programs);
}

// A breakpoint set before the run on a fused statement breaks there at every pass, and single
// steps go through fused statements one line at a time (a line of several statements once):
// the same events and text both ways.
TEST_F(DecodedCodeTest, BreakpointsAndStepsStopAtFusedStatements) {
    const char* source =
        "Dim x As Long\n"
        "Sub Main\n"
        "  Dim i As Integer, d As Double\n"
        "  For i = 1 To 5\n"
        "    x = x + i * 2\n"
        "    d = d + x / 4\n"
        "    If x > 10 Then d = d - 1\n"
        "    d = d + 1: x = x - 1: d = d - 1: x = x + 1\n"
        "  Next i\n"
        "  Print x; d\n"
        "End Sub\n";
    auto run = [&]() {
        ZSIMODULE m = 0;
        EXPECT_EQ(Compile(source, "BREAKS", m), 0);
        std::uint16_t main = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session, m, "MAIN", &main), 0);
        EXPECT_EQ(ZSIBREAKPOINTSET(session, 3, m, 5, 0), 0);
        int breaks = 0, steps = 0;
        std::string lines;
        host.clear();
        host.answer = [&](ZSISESSION h, const Event& e) -> std::uint16_t {
            lines += StopMark(e);
            if (e.code == ZSI_EVENT_BREAKPOINT && ++breaks == 3) {
                EXPECT_EQ(ZSIBREAKPOINTCLEAR(h, 3), 0);
                ZSIDEBUGMODESET(h, kSingleSteps);
            }
            if (e.code == ZSI_EVENT_STEP && ++steps == 6) ZSIDEBUGMODESET(h, kNoSteps);
            return 0;
        };
        EXPECT_EQ(ZSIRUN(session, m, main, 0, nullptr), 0);
        host.answer = nullptr;
        EXPECT_EQ(breaks, 3);
        EXPECT_EQ(steps, 6);
        std::string seen = host.printed() + lines;
        // Statement polls come by the clock, so a slower run may see one more.
        for (std::uint16_t code : host.codes())
            if (code != ZSI_EVENT_STATEMENT) seen += " " + std::to_string(code);
        return seen;
    };
    const std::string decoded = RunAlike(run);
    EXPECT_NE(decoded.find(" b5 b5 b5 s6"), std::string::npos) << decoded;
}

// A breakpoint in a function asks to step out: its plain return carries single steps into
// the caller, whose fused statements then stop at every line, both ways alike.
TEST_F(DecodedCodeTest, StepsCarriedOutOfACalleeStopAtFusedStatements) {
    const char* source =
        "Function Twice(ByVal n As Integer) As Integer\n"
        "  Twice = n * 2\n"
        "  n = n + 1\n"
        "End Function\n"
        "Sub Main\n"
        "  Dim t As Integer\n"
        "  t = Twice(3)\n"
        "  t = t + 1\n"
        "  t = t + 2\n"
        "  Print t\n"
        "End Sub\n";
    constexpr std::uint16_t kStepOut = 3;
    auto run = [&]() {
        ZSIMODULE m = 0;
        EXPECT_EQ(Compile(source, "OUT", m), 0);
        std::uint16_t main = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session, m, "MAIN", &main), 0);
        EXPECT_EQ(ZSIBREAKPOINTSET(session, 4, m, 2, 0), 0);
        ZSIDEBUGMODESET(session, kNoSteps);
        std::string lines;
        host.clear();
        host.answer = [&](ZSISESSION h, const Event& e) -> std::uint16_t {
            lines += StopMark(e);
            if (e.code == ZSI_EVENT_BREAKPOINT) {
                EXPECT_EQ(ZSIBREAKPOINTCLEAR(h, 4), 0);
                ZSIDEBUGMODESET(h, kStepOut);
            }
            return 0;
        };
        EXPECT_EQ(ZSIRUN(session, m, main, 0, nullptr), 0);
        host.answer = nullptr;
        return host.printed() + lines;
    };
    const std::string decoded = RunAlike(run);
    EXPECT_NE(decoded.find(" b2 s8 s9"), std::string::npos) << decoded;
}

// Appending to a string whose variable holds it alone grows it in place; a string that
// others hold stays as it was, and one that would grow too long raises 14 unchanged. The
// text built-ins read their argument in place at every edge of their counts.
TEST_F(DecodedCodeTest, AppendsInPlaceLeaveOtherHoldersAlone) {
    const std::string printed = RunBothWays(
        "Dim kept As String\n"
        "Sub Main\n"
        "  Dim s As String, t As String, i As Integer, v As Variant\n"
        "  On Error Resume Next\n"
        "  For i = 1 To 40: s = s & Chr$(65 + i Mod 26): Next i\n"
        "  t = s\n"
        "  s = s & \"!\"\n"
        "  kept = s\n"
        "  s = s & \"?\"\n"
        "  s = s & s\n"
        "  v = s: s = s & \"*\"\n"
        "  Print Len(t); Len(kept); Len(s); Len(v); Right$(t, 2); Right$(kept, 2); "
        "Left$(s, 3); Mid$(s, 41, 3)\n"
        "  Print Mid$(t, 39); \"|\"; Mid$(t, 50, 2); \"|\"; Left$(t, 100) = t; "
        "Right$(t, 0) = \"\"; Right$(t, 100) = t; InStr(t, \"NO\"); InStr(39, t, \"O\"); "
        "InStr(41, t, \"O\"); InStr(2, t, \"\")\n"
        "  s = String$(65000, \"x\")\n"
        "  s = s & String$(600, \"y\")\n"
        "  Print Err; Len(s)\n"
        "End Sub\n");
    EXPECT_EQ(printed,
              " 40  41  85  84 NOO!BCD!?B\n"
              "NO||-1 -1 -1  13  40  0  2 \n"
              " 14  65000 \n");
}

// Hand-assembled code with what the compiler never emits: a jump out of the code, a typed add
// of two types, a load whose symbol record runs past the end of the block.
TEST_F(DecodedCodeTest, HandAssembledCodeRunsAlike) {
    auto run = [&](int which) {
        host.clear();
        ScriptModule* m = NewModule("HAND" + std::to_string(which));
        ModuleBuilder b(*m);
        const std::uint16_t x = b.ModuleVar("X", 1);
        const std::uint16_t main = b.Proc(kSymSub, "MAIN");
        b.Body(main);
        b.Line(1).Op16(BC_REF_MODVAR, x).Int(5).Op(BC_ASSIGN);
        switch (which) {
            case 0:
                b.Line(2).Op16(BC_JUMP, 0x7000);
                break;
            case 1:
                b.Line(2).Op16(BC_LOAD_MODVAR, x).Op(BC_PUSH_LONG_1).Op(BC_ADD_T).Print();
                break;
            default:
                b.Line(2).Op16(BC_LOAD_MODVAR, static_cast<std::uint16_t>(m->symbols.used - 4));
                b.Print();
                break;
        }
        b.Line(3).Op16(BC_LOAD_MODVAR, x).Print().Op(BC_END_PROC);
        const std::uint16_t status = ZSIRUN(session, m->id(), main, 0, nullptr);
        std::string out = host.printed() + "[run " + std::to_string(status) + "]";
        for (auto& e : ErrorReports()) out += "[" + e + "]";
        ZSIMODULEUNLOAD(session, m->id());
        return out;
    };
    for (int which = 0; which < 3; ++which) {
        SetReferenceStepping(true);
        const std::string stepped = run(which);
        SetReferenceStepping(false);
        EXPECT_EQ(run(which), stepped) << which;
    }
}

// A host that sets a breakpoint during a poll and compiles a statement into the running module,
// and at the break clears it and steps three statements: the loop meets the changed code and
// the new debug mode at once, both ways alike (the same text, the same events in order).
TEST_F(DecodedCodeTest, CodeChangedByTheHostWhileItRuns) {
    const char* source =
        "Dim x As Long\n"
        "Sub Main\n"
        "  Dim i As Integer\n"
        "  For i = 1 To 6\n"
        "    x = x + 1\n"
        "    Print x\n"
        "  Next i\n"
        "End Sub\n";
    auto run = [&]() {
        ZSIMODULE m = 0;
        EXPECT_EQ(Compile(source, "LIVE", m), 0);
        std::uint16_t main = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session, m, "MAIN", &main), 0);
        s->immediate_target = ModuleOf(*s, m);  // the host's statements go into this module
        std::uint32_t tick = 0;
        SetTickSource([&] { return tick; });
        int polls = 0, breaks = 0, steps = 0;
        host.clear();
        host.answer = [&](ZSISESSION h, const Event& e) -> std::uint16_t {
            if (e.code == ZSI_EVENT_PRINT_LINE) ++tick;  // each line takes a tick
            if (e.code == ZSI_EVENT_STATEMENT && ++polls == 2) {
                EXPECT_EQ(ZSIBREAKPOINTSET(h, 7, m, 5, 0), 0);
                const std::uint32_t code_before = ModuleOf(*s, m)->code.version;
                ZSISOURCESTREAM more{"x = x + 100\n", nullptr, 0};
                ZSIMODULE into = 0;
                EXPECT_EQ(ZSICOMPILE(h, nullptr, reinterpret_cast<uintptr_t>(&more), nullptr,
                                     ZSI_READ_STREAM, nullptr,
                                     ZSI_COMPILE_INTO_IMMEDIATE | ZSI_COMPILE_IMMEDIATE, &into),
                          0);
                EXPECT_NE(ModuleOf(*s, m)->code.version, code_before);  // compiled into it
            }
            if (e.code == ZSI_EVENT_BREAKPOINT) {
                ++breaks;
                EXPECT_EQ(ZSIBREAKPOINTCLEAR(h, 7), 0);
                ZSIDEBUGMODESET(h, kSingleSteps);
            }
            if (e.code == ZSI_EVENT_STEP && ++steps == 3) ZSIDEBUGMODESET(h, kNoSteps);
            return 0;
        };
        EXPECT_EQ(ZSIRUN(session, m, main, 0, nullptr), 0);
        host.answer = nullptr;
        SetTickSource(nullptr);
        EXPECT_EQ(breaks, 1);
        EXPECT_EQ(steps, 3);
        std::string seen = host.printed();
        for (std::uint16_t code : host.codes()) seen += " " + std::to_string(code);
        return seen;
    };
    const std::string decoded = RunAlike(run);
    EXPECT_NE(decoded.find("10"), std::string::npos) << decoded;  // the compiled statement ran
}

}  // namespace
}  // namespace merok::script::testing
