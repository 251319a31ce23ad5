// A method of a derived class that has the name of a member of a parent class: the same kind
// and signature overrides it; another kind is 100, another signature 99.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

class ParentMethodsTest : public ProgramTest {};

TEST_F(ParentMethodsTest, OverridesMustMatchTheParentsMember) {
    // Show, Twice and Total are the members that the failing cases clash with: a Sub with one
    // Integer argument, a Function with an Integer result, and a variable. Changing a signature
    // here changes which cases count as overrides.
    const std::string parent =
        "Class Shape\n"
        "  Public Total As Integer\n"
        "  Sub Show(n As Integer)\n    Print \"shape\"; n\n  End Sub\n"
        "  Function Twice(n As Integer) As Integer\n    Twice = n * 2\n  End Function\n"
        "End Class\n";
    // Has no members of its own, so for Derived As Middle the Show to override is found only by
    // going on to Shape.
    const std::string middle = "Class Middle As Shape\nEnd Class\n";
    struct Case {
        const char* what;
        const char* derived;
        const char* expect;  // printed text, or the start of the compile report
    } cases[] = {
        {"same signature overrides",
         "Class Derived As Shape\n  Sub Show(n As Integer)\n    Print \"derived\"; n\n  End Sub\n"
         "End Class\n",
         "derived 3 \n"},
        {"through a class between",
         "Class Derived As Middle\n  Sub Show(n As Integer)\n    Print \"derived\"; n\n"
         "  End Sub\nEnd Class\n",
         "derived 3 \n"},
        {"another argument type",
         "Class Derived As Shape\n  Sub Show(n As Long)\n  End Sub\nEnd Class\n",
         "compile 18: 99@"},
        {"another argument count",
         "Class Derived As Shape\n  Sub Show(n As Integer, m As Integer)\n  End Sub\nEnd Class\n",
         "compile 18: 99@"},
        {"another result type",
         "Class Derived As Shape\n  Function Twice(n As Integer) As Long\n  End Function\n"
         "End Class\n",
         "compile 18: 99@"},
        {"a function over a sub",
         "Class Derived As Shape\n  Function Show(n As Integer) As Integer\n  End Function\n"
         "End Class\n",
         "compile 18: 100@"},
        {"a method over a variable", "Class Derived As Shape\n  Sub Total\n  End Sub\nEnd Class\n",
         "compile 18: 100@"},
    };
    for (const Case& c : cases) {
        // Main calls d.Show 3 in each case. Where the program runs, Print puts a space before and
        // after the number, hence "derived 3 " and the line end.
        const std::string out =
            RunProgram(parent + middle + c.derived +
                       "Sub Main\n  Dim d As New Derived\n  d.Show 3\nEnd Sub\n");
        // Only as many characters as expect holds are compared. The expected reports end at the @,
        // which fixes the error number and leaves open what follows it.
        EXPECT_EQ(out.substr(0, std::string(c.expect).size()), c.expect) << c.what << ": " << out;
        // The cases share the fixture's session, so the module is unloaded before the next source
        // is compiled.
        ZSIMODULEUNLOAD(session, ZSIMODULEFIND(session, "PROG"));
    }
}

}  // namespace
}  // namespace merok::script::testing
