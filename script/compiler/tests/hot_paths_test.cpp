// Programs through the interpreter's inline paths: scalar loads and references of every
// declared type and storage class, typed arithmetic at its overflow edges, and FOR loops whose
// control records alternate between frames.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

// Each entry gives a title, a source and the exact text expected, with a run error appended to
// whatever was printed before it. In the first entry the module variables are copied before the
// first call to Twice, so equal rows prove that doubling the locals left them alone. The overflow
// entries reach the limit first and cross it on the next line. For "l = i + 30000" both operands
// are INTEGER, so 60000 overflows although l is LONG. Walk adds 6 per frame plus three calls one
// level down: 6, 24, 78, 240. Inner adds 3 four times, giving 12, and i ends at 5.
const Program kHotPathPrograms[] = {
    {"every scalar type loaded, stored and passed by reference",
     "Dim mi As Integer, ml As Long, ms As Single, md As Double, mc As Currency, mt As String, mv "
     "As Variant\n"
     "Sub Twice(i As Integer, l As Long, s As Single, d As Double, c As Currency, t As String, v "
     "As Variant)\n"
     "  i = i * 2: l = l * 2: s = s * 2: d = d * 2: c = c * 2: t = t & t: v = v & v\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim i As Integer, l As Long, s As Single, d As Double, c As Currency, t As String, v As "
     "Variant\n"
     "  i = -3: l = 100000: s = 1.5: d = 0.25: c = 1.2345: t = \"ab\": v = \"x\"\n"
     "  mi = i: ml = l: ms = s: md = d: mc = c: mt = t: mv = v\n"
     "  Twice i, l, s, d, c, t, v\n"
     "  Twice mi, ml, ms, md, mc, mt, mv\n"
     "  Print i; l; s; d; c; t; v\n"
     "  Print mi; ml; ms; md; mc; mt; mv\n"
     "End Sub\n",
     "-6  200000  3  .5  2.469 ababxx\n"
     "-6  200000  3  .5  2.469 ababxx\n"},
    {"a string variable shared by two variables keeps its text when one changes",
     "Sub Main\n"
     "  Dim a As String, b As String, v As Variant\n"
     "  a = \"one\": b = a: v = a\n"
     "  a = a & \"!\"\n"
     "  Print a; b; v\n"
     "End Sub\n",
     "one!oneone\n"},
    {"INTEGER arithmetic at its edge",
     "Sub Main\n"
     "  Dim i As Integer\n"
     "  i = 32766: i = i + 1: Print i\n"
     "  i = i + 1\n"
     "End Sub\n",
     " 32767 \n[run 11][PROG+4: Overflow]"},
    {"LONG arithmetic at its edge",
     "Sub Main\n"
     "  Dim l As Long\n"
     "  l = -2147483647: l = l - 1: Print l\n"
     "  l = l * 2\n"
     "End Sub\n",
     "-2147483648 \n[run 11][PROG+4: Overflow]"},
    {"DOUBLE arithmetic beyond its range",
     "Sub Main\n"
     "  Dim d As Double\n"
     "  d = 1E+300: d = d * 10: Print d > 1E+300\n"
     "  d = d * 1E+300\n"
     "End Sub\n",
     "-1 \n[run 11][PROG+4: Overflow]"},
    {"mixed operand types are converted first",
     "Sub Main\n"
     "  Dim i As Integer, l As Long, d As Double\n"
     "  i = 30000: l = 70000: l = l + i: d = l + 0.5\n"
     "  Print l; d; i + 0.5\n"
     "  l = i + 30000\n"
     "End Sub\n",
     " 100000  100000.5  30000.5 \n[run 11][PROG+5: Overflow]"},
    {"a FOR loop in each frame of a recursion",
     "Function Walk(n As Integer) As Long\n"
     "  Dim k As Integer, total As Long\n"
     "  For k = 1 To 3\n"
     "    total = total + k\n"
     "    If n > 0 Then total = total + Walk(n - 1)\n"
     "  Next k\n"
     "  Walk = total\n"
     "End Function\n"
     "Sub Main\n"
     "  Print Walk(3)\n"
     "End Sub\n",
     " 240 \n"},
    {"one procedure's FOR loop restarted from another FOR loop",
     "Sub Inner(total As Long)\n"
     "  Dim j As Integer\n"
     "  For j = 1 To 2\n"
     "    total = total + j\n"
     "  Next j\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim i As Integer, total As Long\n"
     "  For i = 1 To 4\n"
     "    Inner total\n"
     "  Next i\n"
     "  Print i; total\n"
     "End Sub\n",
     " 5  12 \n"},
};

// Adds nothing to the base fixture; it gives these programs a suite name of their own.
class HotPathsTest : public ProgramTest {};

TEST_F(HotPathsTest, ProgramsPrintTheirResults) {
    // The comparison covers the whole output, so spaces around numbers and the line number in an
    // error count too: PROG+4 is the fourth line of the source, with "Sub Main" as the first. A
    // mismatch is reported under the program's title and the loop goes on to the remaining
    // programs.
    for (const Program& p : kHotPathPrograms) EXPECT_EQ(RunBothWays(p.source), p.printed) << p.what;
}

}  // namespace
}  // namespace merok::script::testing
