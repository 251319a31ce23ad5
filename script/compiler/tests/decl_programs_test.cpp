// Programs whose declarations decide where things live, compiled and run through the
// recording host.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

const Program kPrograms[] = {
    // A STATIC procedure's locals live in the module's data, and so do its hidden loop records.
    {"loops in a STATIC SUB",
     "Dim names List As String\n"
     "Static Sub Count(n As Integer)\n"
     "  Dim total As Integer\n"
     "  For i% = 1 To n\n"
     "    total = total + i%\n"
     "  Next\n"
     "  ForAll e In names\n"
     "  End ForAll\n"
     "  Print total;\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim a As Integer, b As Integer\n"
     "  a = 11: b = 22\n"
     "  Count 3\n"
     "  Count 2\n"
     "  Print a; b\n"
     "End Sub\n",
     " 6  9  11  22 \n"},
};

TEST_F(ProgramTest, DeclarationProgramsPrintTheirResults) {
    for (const Program& p : kPrograms) EXPECT_EQ(RunBothWays(p.source), p.printed) << p.what;
}

// An implicit declaration in a procedure body closes the door to USE, OPTION DECLARE and
// DEFtype further down, as an explicit one does for DEFtype.
TEST_F(ProgramTest, StatementsThatMustPrecedeImplicitDeclarations) {
    const Program cases[] = {
        {"USE", "Sub Main\n  x = 1\nEnd Sub\nUse \"Other\"\n",
         "compile 18: 162@4 Illegal USE statement after declaration"},
        {"OPTION DECLARE", "Sub Main\n  x = 1\nEnd Sub\nOption Declare\n",
         "compile 18: 165@4 Illegal OPTION DECLARE after implicit declaration"},
        {"DEFtype", "Sub Main\n  x = 1\nEnd Sub\nDefInt A-Z\n",
         "compile 18: 137@4 Illegal DEFtype statement after declaration"},
        {"OPTION DECLARE first", "Option Declare\nSub Main\n  Print 1\nEnd Sub\n", " 1 \n"},
    };
    for (const Program& p : cases) EXPECT_EQ(RunProgram(p.source), p.printed) << p.what;
}

// Constant expressions of declarations are compiled and run: operators, foldable built-ins,
// other constants and conversions to a suffix's type; anything that does not evaluate to a
// constant of the wanted type is 21.
TEST_F(ProgramTest, DeclarationConstantsAreEvaluated) {
    const Program cases[] = {
        {"operators over literals and constants",
         "Const B = 4\nConst A = B * B + 1, H = (A - 1) / 2\nSub Main\n  Print A; H\nEnd Sub\n",
         " 17  8 \n"},
        {"a suffix converts",
         "Const L& = 5, D# = 1 + 2\nSub Main\n  Print L; D; DataType(L); DataType(D)\nEnd Sub\n",
         " 5  3  3  5 \n"},
        {"text and foldable built-ins",
         "Const T = \"ab\" & \"cd\", F = Left(\"hello\", 2), N = Len(\"abc\")\nSub Main\n  Print "
         "T; F; N\nEnd Sub\n",
         "abcdhe 3 \n"},
        {"array bounds and string lengths",
         "Const N = 2 * 3\nDim a(N + 1) As Integer\nDim s As String * N\nSub Main\n  s = "
         "\"abcdefgh\"\n"
         "  Print UBound(a); s\nEnd Sub\n",
         " 7 abcdef\n"},
        {"division by zero", "Const A = 1 / 0\nSub Main\nEnd Sub\n",
         "compile 18: 21@1 Illegal constant expression for: A"},
        {"a number for a text", "Const A$ = 5\nSub Main\nEnd Sub\n",
         "compile 18: 21@1 Illegal constant expression for: A"},
        {"an overflow of the suffix's type", "Const A% = 70000\nSub Main\nEnd Sub\n",
         "compile 18: 21@1 Illegal constant expression for: A"},
        {"a built-in that is not constant", "Const A = Now\nSub Main\nEnd Sub\n",
         "compile 18: 21@1 Illegal constant expression for: A"},
    };
    for (const Program& p : cases) EXPECT_EQ(RunProgram(p.source), p.printed) << p.what;
}

}  // namespace
}  // namespace merok::script::testing

namespace merok::script::testing {
namespace {

// A type suffix must fit the data type of what the name names.
TEST_F(ProgramTest, TypeSuffixesMustFitWhatTheyName) {
    struct Case {
        const char* body;
        const char* errors;
    };
    const Case cases[] = {
        {"  Dim y As String\n  Print y%\n", " 9@7 Type suffix does not match data type: Y"},
        {"  Dim y As String\n  y& = \"a\"\n", " 9@7 Type suffix does not match data type: Y"},
        {"  Dim y As String\n  Print y!\n", " 9@7 Type suffix does not match data type: Y"},
        {"  Dim y As String\n  y% = 5\n", " 9@7 Type suffix does not match data type: Y"},
        {"  Dim i As Integer\n  For i = 1 To 2\n  Next i&\n",
         " 9@8 Type suffix does not match data type: I"},
        {"  Dim i As Integer\n  For i& = 1 To 2\n  Next\n",
         " 9@7 Type suffix does not match data type: I"},
        {"  Print F$()\n", " 9@6 Type suffix does not match data type: F"},
        {"  x$ = \"a\"\n  Print x\n", " 6@7 Name previously declared: X"},
        {"  S%\n", " 7@6 Illegal type suffix on name: S"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunProgram(std::string("Sub S\nEnd Sub\nFunction F As Integer\nEnd Function\n"
                                         "Sub Main\n") +
                             c.body + "End Sub\n"),
                  std::string("compile 18:") + c.errors)
            << c.body;
    EXPECT_EQ(RunProgram("Function F% ()\n  F% = 4\nEnd Function\nSub Main\n"
                         "  Dim y As String, i As Integer\n  y$ = \"a\"\n  x& = 7\n"
                         "  For i% = 1 To 2\n  Next i%\n  Print y$; x&; i%; F%()\nEnd Sub\n"),
              "a 7  3  4 \n");
}

}  // namespace
}  // namespace merok::script::testing
