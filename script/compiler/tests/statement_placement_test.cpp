// Placement and use checks of statements: what only a procedure body may hold is refused at
// module level (59); FOR counters.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

TEST_F(ProgramTest, SubprogramStatementsAreRefusedAtModuleLevel) {
    const char* statements[] = {
        "End",
        "Stop",
        "Yield",
        "Return",
        "GoTo Here",
        "GoSub Here",
        "On 1 GoTo Here",
        "On Error GoTo 0",
        "Resume Next",
        "SendKeys \"a\"",
        "Execute \"x = 1\"",
    };
    for (const char* statement : statements) {
        const std::string out = RunProgram(std::string(statement) + "\nSub Main\nEnd Sub\n");
        EXPECT_NE(out.find("59@1"), std::string::npos) << statement << ": " << out;
    }
    EXPECT_NE(RunProgram("Here:\nSub Main\nEnd Sub\n").find("69@1"), std::string::npos);
    // Inside a SUB the same statements are fine (the run ends at END or STOP).
    EXPECT_EQ(RunProgram("Sub Main\n  GoSub Here\n  Print \"back\"\n  End\nHere:\n  Print "
                         "\"here\"\n  Return\nEnd Sub\n"),
              "here\nback\n");
}

// FOR counters: a scalar variable, not a String, not the counter of an enclosing FOR, and the
// name after NEXT must be the counter.
TEST_F(ProgramTest, ForCountersAreChecked) {
    struct Case {
        const char* loop;
        const char* error;
    };
    const Case cases[] = {
        {"  For i = 1 To 2\n    For i = 1 To 2\n    Next\n  Next\n",
         "52@4 FOR count variable already in use: I"},
        {"  For i = 1 To 2\n  Next j\n", "53@4 Name does not match FOR count variable: J"},
        {"  For a = 1 To 2\n  Next\n", "179@3"},
        {"  For s$ = \"a\" To \"b\"\n  Next\n", "44@3"},
    };
    for (const Case& c : cases) {
        const std::string out =
            RunProgram(std::string("Sub Main\n  Dim a(3) As Integer\n") + c.loop + "End Sub\n");
        EXPECT_NE(out.find(c.error), std::string::npos) << c.loop << ": " << out;
    }
    EXPECT_EQ(RunProgram("Sub Main\n  For i = 1 To 2\n    For j = 1 To 2\n      Print i * j;\n    "
                         "Next j\n  Next i\n"
                         "  Print\nEnd Sub\n"),
              " 1  2  2  4 \n");
}

// ON ERROR: a named error number is an Integer constant, a literal one an Integer; GOTO with
// a number takes only 0.
TEST_F(ProgramTest, OnErrorNumbersAreChecked) {
    struct Case {
        const char* statement;
        const char* error;
    };
    const Case cases[] = {
        {"On Error GoTo 5", "60@3"},
        {"On Error 70000 GoTo H", "67@3"},
        {"On Error Half GoTo H", "66@3 Error number must be INTEGER constant: HALF"},
        {"On Error v GoTo H", "66@3"},
        // After an error number too, and only as an Integer.
        {"On Error 11 GoTo 3", "60@3"},
        {"On Error E GoTo 7", "60@3"},
        {"On Error GoTo 0&", "60@3"},
    };
    for (const Case& c : cases) {
        const std::string out = RunProgram(std::string("Const Half = 1.5, E = 11\nSub Main\n  ") +
                                           c.statement + "\nH:\nEnd Sub\n");
        EXPECT_NE(out.find(c.error), std::string::npos) << c.statement << ": " << out;
    }
    EXPECT_EQ(
        RunProgram(
            "Const E = 11\nSub Main\n  On Error E GoTo H\n  On Error GoTo 0\n  On Error E GoTo 0\n"
            "  On Error GoTo 00%\n  Print 1\nH:\nEnd Sub\n"),
        " 1 \n");
}

// A single-line IF ends on its own line (57, which ends the compilation).
TEST_F(ProgramTest, SingleLineIfStaysOnItsLine) {
    EXPECT_EQ(RunProgram("Sub Main\n  If 1 Then Print 1, _\n 2\nEnd Sub\n"),
              "compile 18: 57@3 Illegal single-line IF");
    EXPECT_EQ(
        RunProgram("Sub Main\n  If 1 _\n Then Print \"a\" Else Print \"b\"\n  If 0 Then GoTo L\n"
                   "  Print \"c\"\nL:\nEnd Sub\n"),
        "a\nc\n");
}

}  // namespace
}  // namespace merok::script::testing
