// Programs with script classes, members through objects and of Me, method and property calls,
// compiled and run through the recording host.
#include "script/compiler/tests/program_runner.h"

namespace merok::script::testing {
namespace {

// Compiles and runs whole script programs with classes and compares what they print, then compiles
// faulty ones and compares the error numbers. The tables hold script text and the expected result;
// the tests put shared class declarations in front and hand the joined source to RunProgram.
// Printed output comes back as its return value, while compile messages are read from the shared
// list g_errors, which ErrorIds reduces to numbers. Counter, declared here, precedes every program
// of kPrograms, also those that do not use it.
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

// Numbers print with a sign place before and a blank after, truth values as -1 and 0. In the
// PROPERTY program b.Size = 2 reads back as 20; Grow then stores 20 + 1 = 21, which reads as 210,
// and stores 210 + 1 = 211, which reads as 2110. In the program with Holder, inner and items(1)
// are one object, so 3 + 4 gives 7 and Twice 14. With a Leaf, both calls in Root's Both reach
// Leaf's Show.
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
    {"late-bound calls of Me, a parent's method with ..; a derived instance holds its parent's "
     "members before its own",
     "Class Root\n"
     "  Public v As Integer\n"
     "  Public Sub Show()\n"
     "    Print \"root\"; v\n"
     "  End Sub\n"
     "  Public Sub Both()\n"
     "    Show\n"
     "    Me.Show\n"
     "  End Sub\n"
     "End Class\n"
     "Class Leaf As Root\n"
     "  Public w As Integer\n"
     "  Public Sub Show()\n"
     "    Print \"leaf\"; Me.v; w\n"
     "    Root..Show\n"
     "  End Sub\n"
     "End Class\n"
     "Sub Main\n"
     "  Dim r As New Root, f As New Leaf\n"
     "  r.v = 1: f.v = 2: f.w = 5\n"
     "  r.Both\n"
     "  f.Both\n"
     "  Print f.v; f.w\n"
     "End Sub\n",
     "root 1 \nroot 1 \nleaf 2  5 \nroot 2 \nleaf 2  5 \nroot 2 \n 2  5 \n"},
    {"PROPERTY GET and SET through an object, by name inside the class and through ME",
     "Class Box\n"
     "  Private raw As Integer\n"
     "  Public Property Get Size As Integer\n"
     "    Size = raw * 10\n"
     "  End Property\n"
     "  Public Property Set Size As Integer\n"
     "    raw = Size\n"
     "  End Property\n"
     "  Public Property Get Fixed As Integer\n"
     "    Fixed = 99\n"
     "  End Property\n"
     "  Public Sub Grow()\n"
     "    Size = Size + 1\n"
     "    Me.Size = Me.Size + 1\n"
     "  End Sub\n"
     "End Class\n"
     "Sub Main\n"
     "  Dim b As New Box\n"
     "  b.Size = 2\n"
     "  Print b.Size\n"
     "  b.Grow\n"
     "  Print b.Size; b.Fixed\n"
     "End Sub\n",
     " 20 \n 2110  99 \n"},
    {"array fields through an object and through ME",
     "Class Grid\n"
     "  Public cells(1 To 3) As Long\n"
     "  Public Function Total() As Long\n"
     "    Total = cells(1) + Me.cells(2) + cells(3)\n"
     "  End Function\n"
     "End Class\n"
     "Sub Main\n"
     "  Dim g As New Grid, i As Integer\n"
     "  For i = 1 To 3\n"
     "    g.cells(i) = i * 100\n"
     "  Next\n"
     "  Print g.cells(2); g.Total()\n"
     "End Sub\n",
     " 200  600 \n"},
    {"methods through fields and elements of fields that hold objects",
     "Class Holder\n"
     "  Public inner As Counter\n"
     "  Public items(2) As Counter\n"
     "End Class\n"
     "Sub Main\n"
     "  Dim h As New Holder\n"
     "  Set h.inner = New Counter\n"
     "  h.inner.Bump 3\n"
     "  Set h.items(1) = h.inner\n"
     "  h.items(1).Bump 4\n"
     "  Print h.inner.n; h.items(1).Twice(); h.items(2) Is Nothing\n"
     "End Sub\n",
     " 7  14 -1 \n"},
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

// Adds nothing to ProgramTest; it gives these tests a suite name of their own.
class ObjectProgramTest : public ProgramTest {};

// Only the printed text is compared, so the lines that Counter puts in front do not matter here.
TEST_F(ObjectProgramTest, ProgramsPrintTheirResults) {
    // EXPECT lets the remaining programs run after a mismatch, and p.what tells which one failed.
    for (const Program& p : kPrograms)
        EXPECT_EQ(RunProgram(std::string(kCounter) + p.source), p.printed) << p.what;
}

// Members of a used module's class: fields (the EXT forms through member references), methods
// through an object, and a derived class's own members after the parent's.
TEST_F(ObjectProgramTest, MembersOfAUsedModulesClass) {
    // The program below names this module in its Use line, so it has to exist first; without it
    // the test stops here.
    ASSERT_NE(
        UsedModule("Public Class Acc\n  Public total As Long\n"
                   "  Public Sub Add(k As Long)\n    total = total + k\n  End Sub\n"
                   "  Public Function Doubled() As Long\n    Doubled = total * 2\n  End Function\n"
                   "End Class\nSub Main\nEnd Sub\n",
                   "LIBM", "Libm"),
        nullptr);
    // For a, Add 5 and the assignment through the object give 5 + 1 = 6, doubled 12. t has a total
    // of its own: Add 7 gives 7 and 14. Show reads tag from Tagged and total from the parent in
    // the other module, so an overlap of the two members would spoil the last line.
    EXPECT_EQ(
        RunProgram("Use \"Libm\"\n"
                   "Class Tagged As Acc\n  Public tag As String\n"
                   "  Public Sub Show()\n    Print tag; total; Me.Doubled()\n  End Sub\nEnd Class\n"
                   "Sub Main\n  Dim a As New Acc, t As New Tagged\n"
                   "  a.Add 5\n  a.total = a.total + 1\n  Print a.total; a.Doubled()\n"
                   "  t.tag = \"t\"\n  t.Add 7\n  t.Show\nEnd Sub\n"),
        " 6  12 \nt 7  14 \n");
}

// Compile errors of object references and calls: the ids reported, in order.
struct CompileCase {
    // Shown on a mismatch to name the case.
    const char* what;
    // In kClassErrors this is a whole class instead, placed before an empty SUB MAIN.
    const char* body;  // statements of SUB MAIN, after the classes below
    // The numbers are separated by one blank, and a number reported twice stands twice.
    const char* errors;
};

// The classes are shaped for the cases: OnlyGet has no SET half and OnlySet no GET half, secret is
// private, Take wants an object and a number, and Twice is a FUNCTION without parameters.
const char kErrorClasses[] =
    "Class Box\n"
    "  Public n As Integer\n"
    "  Private secret As Integer\n"
    "  Public items(3) As Integer\n"
    "  Public Property Get OnlyGet As Integer\n"
    "    OnlyGet = 1\n"
    "  End Property\n"
    "  Public Property Set OnlySet As Integer\n"
    "  End Property\n"
    "  Public Sub Take(b As Box, k As Integer)\n"
    "  End Sub\n"
    "End Class\n"
    "Sub Work(k As Integer)\n"
    "End Sub\n"
    "Function Twice() As Integer\n"
    "End Function\n";

// Two cases expect two reports and so also check that compilation goes on after an error. b.Take b
// gives one argument of two and Work 1, 2 gives two for one, hence "42 42"; i = Work uses a SUB as
// a value (35) and i = Twice lacks the parentheses (32). Twice = 2 is an error because it stands
// in MAIN; inside the function the same form sets the result.
const CompileCase kErrors[] = {
    {"a member that the class does not have", "  Dim b As New Box\n  b.missing = 1\n", "41"},
    {"a private member through an object", "  Dim b As New Box\n  Print b.secret\n", "133"},
    {"NEW named as a member", "  Dim b As New Box\n  b.New\n", "149"},
    {"a member of an Integer", "  Dim i As Integer\n  i.n = 1\n", "40"},
    {"a member of a whole array of objects", "  Dim a(2) As Box\n  a.n = 1\n", "145"},
    {"ME outside a class", "  Print Me.n\n", "110"},
    {"ME where a number is wanted", "  Dim i As Integer\n  i = Me\n", "44"},
    {"assigning to a PROPERTY without SET", "  Dim b As New Box\n  b.OnlyGet = 2\n", "105"},
    {"reading a PROPERTY without GET", "  Dim b As New Box\n  Print b.OnlySet\n", "106"},
    {"too few and too many arguments", "  Dim b As New Box\n  b.Take b\n  Work 1, 2\n", "42 42"},
    {"BYVAL on an argument of a script procedure", "  Dim k As Integer\n  Work ByVal k\n", "43"},
    {"an object passed in parentheses", "  Dim b As New Box\n  b.Take (b), 1\n", "144"},
    {"an Integer where an object parameter is", "  Dim b As New Box, i As Integer\n  b.Take i, 1\n",
     "44"},
    {"IS between numbers", "  Dim i As Integer\n  Print i Is i\n", "313"},
    {"NOTHING where a number is wanted", "  Dim i As Integer\n  i = Nothing\n", "313"},
    {"an element of a field given too many subscripts", "  Dim b As New Box\n  b.items(1, 2) = 0\n",
     "30"},
    {"a SUB as a value, a FUNCTION without its arguments",
     "  Dim i As Integer\n  i = Work\n  i = Twice\n", "35 32"},
    {"a FUNCTION as an assignment target", "  Twice = 2\n", "34"},
    {"a SUB method as a value", "  Dim b As New Box, i As Integer\n  i = b.Take(b, 1)\n", "35"},
    {".. outside a class", "  Box..Take Nothing, 1\n", "111"},
};

// Errors that need a class of their own.
const CompileCase kClassErrors[] = {
    {"a class that is not a parent before ..",
     "Class Other\n  Public Sub Go()\n    Box..Take Nothing, 1\n  End Sub\nEnd Class\n", "154"},
    {"a member after .. that is no procedure",
     "Class Leaf As Box\n  Public Sub Go()\n    Print Box..n\n  End Sub\nEnd Class\n", "155"},
};

// Joins the numbers of the collected messages in the order of their reports. A source without
// errors gives an empty string, which matches none of the expected lists.
std::string ErrorIds() {
    std::string ids;
    // A message starts with its number and an @ before the line, so "143@4 Wrong number ..."
    // contributes 143. The blank goes in front of every number but the first.
    for (const std::string& e : g_errors)
        ids += (ids.empty() ? "" : " ") + e.substr(0, e.find('@'));
    return ids;
}

// Line numbers and message texts are left out of the comparison, so the shared classes may grow
// without touching the tables.
TEST_F(ObjectProgramTest, ReferencesAndCallsReportTheirErrors) {
    for (const CompileCase& c : kErrors) {
        // The returned text is not used. The check relies on g_errors holding the messages of this
        // program alone, so ErrorIds has to be read before the next run.
        RunProgram(std::string(kErrorClasses) + "Sub Main\n" + c.body + "End Sub\n");
        // ErrorIds returns a std::string, so this compares characters and not pointers.
        EXPECT_EQ(ErrorIds(), c.errors) << c.what;
    }
    // These cases need code inside a class, so their text goes between the shared classes and an
    // empty MAIN.
    for (const CompileCase& c : kClassErrors) {
        RunProgram(std::string(kErrorClasses) + c.body + "Sub Main\nEnd Sub\n");
        EXPECT_EQ(ErrorIds(), c.errors) << c.what;
    }
}

}  // namespace
}  // namespace merok::script::testing
