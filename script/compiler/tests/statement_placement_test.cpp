// Statements that only a procedure body may hold are refused at module level (59); inside a
// SUB they compile.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

TEST_F(ProgramTest, SubprogramStatementsAreRefusedAtModuleLevel) {
    const char* statements[] = {
        "End", "Stop", "Yield", "Return", "GoTo Here", "GoSub Here", "On 1 GoTo Here",
        "On Error GoTo 0", "Resume Next", "SendKeys \"a\"", "Execute \"x = 1\"",
    };
    for (const char* statement : statements) {
        const std::string out = RunProgram(std::string(statement) + "\nSub Main\nEnd Sub\n");
        EXPECT_NE(out.find("59@1"), std::string::npos) << statement << ": " << out;
    }
    // Inside a SUB the same statements are fine (the run ends at END or STOP).
    EXPECT_EQ(RunProgram("Sub Main\n  GoSub Here\n  Print \"back\"\n  End\nHere:\n  Print \"here\"\n  Return\nEnd Sub\n"),
              "here\nback\n");
}

}  // namespace
}  // namespace merok::script::testing
