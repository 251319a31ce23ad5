// Programs with script classes, members through objects and of Me, method and property calls,
// compiled and run through the recording host.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

const char kCounter[] =
    "Class Counter\n"
    "  Public n As Integer\n"
    "  Public Sub Bump(by As Integer)\n"
    "    n = n + by\n"
    "  End Sub\n"
    "  Public Function Twice() As Integer\n"
    "    Twice = n * 2\n"
    "  End Function\n"
    "End Class\n";

const Program kPrograms[] = {
    {"a public variable and a method with an argument through an object variable",
     "Sub Main\n"
     "  Dim c As New Counter\n"
     "  c.Bump 3\n"
     "  c.n = c.n + 1\n"
     "  Print c.n; c.Twice()\n"
     "End Sub\n",
     " 4  8 \n"},
    {"members of Me by name and through ME, methods of Me by name and through ME",
     "Class Tally\n"
     "  Public v As Integer\n"
     "  Private hidden As Integer\n"
     "  Public Sub Show()\n"
     "    Print \"tally\"; v; Me.hidden\n"
     "  End Sub\n"
     "  Public Sub Both(k As Integer)\n"
     "    hidden = k\n"
     "    Show\n"
     "    Me.v = Me.v + 1\n"
     "    Me.Show\n"
     "  End Sub\n"
     "End Class\n"
     "Sub Main\n"
     "  Dim r As New Tally\n"
     "  r.v = 1\n"
     "  r.Both 7\n"
     "End Sub\n",
     "tally 1  7 \ntally 2  7 \n"},
    {"objects as arguments by reference, fields as arguments, IS",
     "Sub Add(c As Counter, k As Integer)\n"
     "  c.n = c.n + k\n"
     "End Sub\n"
     "Sub Inc(x As Integer)\n"
     "  x = x + 10\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim k As New Counter, j As Counter\n"
     "  Add k, 5\n"
     "  Inc k.n\n"
     "  Print k.n; k Is Nothing; j Is Nothing; k Is k\n"
     "End Sub\n",
     " 15  0 -1 -1 \n"},
};

class ObjectProgramTest : public ProgramTest {};

TEST_F(ObjectProgramTest, ProgramsPrintTheirResults) {
    for (const Program& p : kPrograms) EXPECT_EQ(RunProgram(std::string(kCounter) + p.source), p.printed) << p.what;
}

}  // namespace
}  // namespace merok::script::testing
