// ERROR$, ERR and ERL as functions, ON ERROR with a literal error number, and OPTION DECLARE:
// compiled programs and the errors their compiles report.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

TEST_F(ProgramTest, ErrorFunctionsAndLiteralErrorNumbersRun) {
    const Program cases[] = {
        {"ERROR and ERROR$ with an argument",
         "Sub Main\n  Print Error$(6); \"/\"; Error(11)\nEnd Sub\n", "Overflow/Division by zero\n"},
        {"ON ERROR n GOTO with a literal number",
         "Sub Main\n"
         "  On Error 11 GoTo H\n"
         "  z = 0: x = 1 / z\n"
         "  Exit Sub\n"
         "H:\n"
         "  Print Err; Erl\n"
         "  Resume Next\n"
         "End Sub\n",
         " 11  3 \n"},
        {"ON ERROR n RESUME NEXT with a suffixed literal",
         "Sub Main\n"
         "  On Error 11% Resume Next\n"
         "  z = 0: x = 1 / z\n"
         "  Print \"on\"; Err\n"
         "End Sub\n",
         "on 11 \n"},
        {"OPTION DECLARE with every name declared",
         "Option Declare\nSub Main\n  Dim k As Integer\n  k = 2\n  Print k\nEnd Sub\n", " 2 \n"},
    };
    // RunProgram returns compile and run errors in the same text as the printed output, so
    // equality also shows that none occurred.
    for (const Program& p : cases) EXPECT_EQ(RunProgram(p.source), p.printed) << p.what;
}

TEST_F(ProgramTest, ErrorFunctionsAndErrorNumbersAreChecked) {
    const Program cases[] = {
        {"ERL with an argument", "Sub Main\n  Print Erl(1)\nEnd Sub\n",
         "compile 18: 42@2 Wrong number of arguments for: ERL"},
        {"ERR with an argument", "Sub Main\n  Print Err(1)\nEnd Sub\n",
         "compile 18: 42@2 Wrong number of arguments for: ERR"},
        {"ERROR$ with two", "Sub Main\n  Print Error$(1, 2)\nEnd Sub\n",
         "compile 18: 42@2 Wrong number of arguments for: ERROR$"},
        {"a LONG literal error number", "Sub Main\n  On Error 11& GoTo H\nH:\nEnd Sub\n",
         "compile 18: 67@2 Error number must be INTEGER"},
        {"a literal beyond INTEGER", "Sub Main\n  On Error 40000 Resume Next\nEnd Sub\n",
         "compile 18: 67@2 Error number must be INTEGER"},
        {"an undeclared name under OPTION DECLARE",
         "Option Declare\nSub Main\n  total = 1\n  Print total\nEnd Sub\n",
         "compile 18: 26@3 Variable not declared: TOTAL"},
    };
    for (const Program& p : cases) EXPECT_EQ(RunProgram(p.source), p.printed) << p.what;
}

}  // namespace
}  // namespace merok::script::testing
