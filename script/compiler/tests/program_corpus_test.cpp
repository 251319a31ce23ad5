// Whole programs compiled from source and run through the recording host; their PRINT output
// is compared with the expected text.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

// Some results need a trace. Step -5 from 10 runs for 10 and 5, as 0 lies below 1. Bump changes k
// itself in both call forms, 4 to 6. The DO loops take n to 3, then 13, 23, 33 and 43, where Exit
// Do leaves; WHILE brings it down to 40, and Exit For keeps i at 4. Erl gives 3, the line of Error
// 11, and Err is 0 again after Resume Next. With n at 3, On n - 1 picks the second label. A
// CURRENCY of 0.25 keeps its leading zero, -.25 does not.
const Program kPrograms[] = {
    {"arithmetic and precedence",
     "Sub Main\n"
     "  Dim a As Integer, b As Long, d As Double\n"
     "  a = 7: b = 70000: d = 2.5\n"
     "  Print a + 2 * 3; b - 1; d * 2; 7 \\ 2; 7 Mod 3; 2 ^ 10\n"
     "End Sub\n",
     " 13  69999  5  3  1  1024 \n"},
    {"string building",
     "Sub Main\n"
     "  Dim s As String\n"
     "  s = \"\"\n"
     "  For i% = 1 To 3\n"
     "    s = s & \"ab\" + \"-\"\n"
     "  Next\n"
     "  Print s\n"
     "End Sub\n",
     "ab-ab-ab-\n"},
    {"nested loops with step",
     "Sub Main\n"
     "  For i = 1 To 3\n"
     "    For j = 10 To 1 Step -5\n"
     "      Print i * j;\n"
     "    Next j\n"
     "  Next i\n"
     "  Print\n"
     "End Sub\n",
     " 10  5  20  10  30  15 \n"},
    {"recursion through a FUNCTION",
     "Function Fact(n As Integer) As Long\n"
     "  If n <= 1 Then\n"
     "    Fact = 1\n"
     "  Else\n"
     "    Fact = n * Fact(n - 1)\n"
     "  End If\n"
     "End Function\n"
     "Sub Main\n"
     "  Print Fact(10)\n"
     "End Sub\n",
     " 3628800 \n"},
    {"SUB arguments by reference",
     "Sub Bump(x As Integer)\n"
     "  x = x + 1\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim k As Integer\n"
     "  k = 4\n"
     "  Bump k\n"
     "  Call Bump(k)\n"
     "  Print k\n"
     "End Sub\n",
     " 6 \n"},
    {"IF, ELSEIF and ELSE",
     "Sub Show(n As Integer)\n"
     "  If n < 0 Then\n"
     "    Print \"neg\"\n"
     "  ElseIf n = 0 Then\n"
     "    Print \"zero\"\n"
     "  ElseIf n < 10 Then\n"
     "    Print \"small\"\n"
     "  Else\n"
     "    Print \"big\"\n"
     "  End If\n"
     "End Sub\n"
     "Sub Main\n"
     "  Show -3: Show 0: Show 4: Show 40\n"
     "  If 1 < 2 Then Print \"one\" Else Print \"two\"\n"
     "End Sub\n",
     "neg\nzero\nsmall\nbig\none\n"},
    {"DO and WHILE loops with EXIT",
     "Sub Main\n"
     "  n = 0\n"
     "  Do While n < 3\n"
     "    n = n + 1\n"
     "  Loop\n"
     "  Do\n"
     "    n = n + 10\n"
     "    If n > 40 Then Exit Do\n"
     "  Loop Until n > 100\n"
     "  While n > 40\n"
     "    n = n - 1\n"
     "  Wend\n"
     "  For i = 1 To 10\n"
     "    If i = 4 Then Exit For\n"
     "  Next\n"
     "  Print n; i\n"
     "End Sub\n",
     " 40  4 \n"},
    {"SELECT CASE with lists, ranges and IS",
     "Sub Kind(n As Integer)\n"
     "  Select Case n\n"
     "  Case 1, 3\n"
     "    Print \"odd\";\n"
     "  Case 4 To 6\n"
     "    Print \"mid\";\n"
     "  Case Is > 100\n"
     "    Print \"huge\";\n"
     "  Case Else\n"
     "    Print \"other\";\n"
     "  End Select\n"
     "End Sub\n"
     "Sub Main\n"
     "  For i = 1 To 6\n"
     "    Kind i\n"
     "  Next\n"
     "  Kind 500\n"
     "  Print\n"
     "End Sub\n",
     "oddotheroddmidmidmidhuge\n"},
    {"PRINT separators",
     "Sub Main\n"
     "  Print \"a\", \"b\"\n"
     "  Print \"c\";\n"
     "  Print \"d\"\n"
     "End Sub\n",
     "a            b\ncd\n"},
    {"EXIT SUB and a FUNCTION used as a statement",
     "Function Twice(x As Integer) As Integer\n"
     "  Twice = x * 2\n"
     "  Print \"in\";\n"
     "End Function\n"
     "Sub Early()\n"
     "  Print \"before\";\n"
     "  Exit Sub\n"
     "  Print \"after\";\n"
     "End Sub\n"
     "Sub Main\n"
     "  Call Twice(3)\n"
     "  Early\n"
     "  Print Twice(4)\n"
     "End Sub\n",
     "inbeforein 8 \n"},
    {"error handlers, RESUME NEXT, ERR and ERROR",
     "Sub Main\n"
     "  On Error GoTo Handler\n"
     "  Error 11\n"
     "  Print \"back\"; Err\n"
     "  On Error Resume Next\n"
     "  Error 5\n"
     "  Print \"next\"; Err\n"
     "  Exit Sub\n"
     "Handler:\n"
     "  Print \"caught\"; Err; Erl\n"
     "  Resume Next\n"
     "End Sub\n",
     "caught 11  3 \nback 0 \nnext 5 \n"},
    {"GOTO, GOSUB and ON GOTO",
     "Sub Main\n"
     "  n = 0\n"
     "Again:\n"
     "  n = n + 1\n"
     "  If n < 3 Then GoTo Again\n"
     "  GoSub Show\n"
     "  On n - 1 GoTo One, Two\n"
     "One:\n"
     "  Print \"one\"\n"
     "Two:\n"
     "  Print \"two\"\n"
     "  Exit Sub\n"
     "Show:\n"
     "  Print n\n"
     "  Return\n"
     "End Sub\n",
     " 3 \ntwo\n"},
    {"CURRENCY below one as text",
     "Sub Main\n"
     "  Dim c As Currency\n"
     "  c = 0.25: Print c; CStr(c)\n"
     "  c = -c: Print c; CStr(c)\n"
     "End Sub\n",
     " 0.25 0.25\n-.25 -.25\n"},
    {"text to number folded as at run time",
     "Sub Main\n"
     "  x$ = \"1.5\": y$ = \".5\"\n"
     "  Print Val(\"1.5\"); Val(\".5\"); Val(x$); Val(y$)\n"
     "End Sub\n",
     " 1.5  .5  1.5  .5 \n"},
};

// The whole output is compared, including the spaces around numbers and the line ends, so a change
// in PRINT formatting shows up here in many programs at once.
TEST_F(ProgramTest, ProgramsPrintTheirResults) {
    for (const Program& p : kPrograms) EXPECT_EQ(RunBothWays(p.source), p.printed) << p.what;
}

// A program that must fail to compile, with the report it has to produce, written as error number,
// @ and source line, and in some cases the start of the message.
struct BadProgram {
    const char* source;
    const char* error;  // start of the first report
};

TEST_F(ProgramTest, CodeGenerationErrorsAreReported) {
    const BadProgram cases[] = {
        {"Sub Main\n  x = \"a\" - \"b\"\nEnd Sub\n", "313@2"},
        {"Sub Main\n  Exit For\nEnd Sub\n", "65@2 Illegal EXIT FOR"},
        {"Function F() As Integer\n  Exit Sub\nEnd Function\nSub Main\nEnd Sub\n", "65@2"},
        {"Sub S(a As Integer)\nEnd Sub\nSub Main\n  S 1, 2\nEnd Sub\n", "42@4"},
        {"Sub Main\n  For s$ = \"a\" To \"b\"\n  Next\nEnd Sub\n", "44@2"},
        // Labels before the first statement stand at the header.
        {"Sub S\nEnd Sub\nSub Main\nA:\nA:\nEnd Sub\n", "49@3 Duplicate label: A"},
        {"Sub Main\n  Print 1 / 0\nEnd Sub\n", "108@2 Division by zero"},
    };
    for (const BadProgram& c : cases) {
        const std::string out = RunProgram(c.source);
        // The output has to begin with the compile report, so nothing was printed before it. A
        // source that compiles after all ends the test here, and the remaining cases are not
        // tried.
        ASSERT_EQ(out.rfind("compile ", 0), 0u) << c.source << out;
        // The expected text may stand anywhere in the output. The space put before it marks the
        // start of the number, so that 65@2 is not found inside a longer number such as 165@2.
        EXPECT_NE(out.find(std::string(" ") + c.error), std::string::npos)
            << c.source << " -> " << out;
    }
}

}  // namespace
}  // namespace merok::script::testing
