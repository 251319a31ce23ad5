// The statement side of objects: NEW, SET, DELETE, LET on objects, class bodies with their
// constructors and destructors, compiled and run, and their listings.
#include "script/compiler/tests/program_runner.h"

#include "script/core/symbol_records.h"

namespace merok::script::testing {
namespace {

// Checks construction, assignment and destruction of script objects in three ways: by the output
// of programs, by the error reports of faulty sources, and by the listing of the generated code.
// The first two go through RunProgram, which returns printed output or the compile errors as one
// string. The listings go through ClassListingTest, whose Compile stores the module in mod_; it
// has to succeed before Main, Member or Body read from it. Printing in SUB NEW and SUB DELETE
// makes the order of constructors, destructors and released references visible.
const Program kClassPrograms[] = {
    {"SUB NEW and SUB DELETE run on NEW and DELETE",
     "Class Greeter\n"
     "  Sub New\n    Print \"new\"\n  End Sub\n"
     "  Sub Delete\n    Print \"delete\"\n  End Sub\n"
     "End Class\n"
     "Sub Main\n  Dim g As Greeter\n  Set g = New Greeter\n  Print \"between\"\n  Delete g\n  "
     "Print \"after\"\nEnd Sub\n",
     "new\nbetween\ndelete\nafter\n"},
    {"DIM AS NEW constructs; members set by the constructor live until the destructor",
     "Class Counter\n  Dim n As Integer\n"
     "  Sub New\n    n = 41\n  End Sub\n"
     "  Sub Delete\n    Print \"count\"; n\n  End Sub\n"
     "End Class\n"
     "Sub Main\n  Dim c As New Counter\n  Delete c\n  Print \"done\"\nEnd Sub\n",
     "count 41 \ndone\n"},
    {"constructors run from the root class down, destructors from the leaf up; a class without "
     "its own NEW and DELETE chains its parent's",
     "Class Root\n  Sub New\n    Print \"root new\"\n  End Sub\n"
     "  Sub Delete\n    Print \"root delete\"\n  End Sub\nEnd Class\n"
     "Class Middle As Root\n  Sub New\n    Print \"middle new\"\n  End Sub\n"
     "  Sub Delete\n    Print \"middle delete\"\n  End Sub\nEnd Class\n"
     "Class Leaf As Middle\n  Dim unused As Integer\nEnd Class\n"
     "Sub Main\n  Dim x As New Leaf\n  Delete x\nEnd Sub\n",
     "root new\nmiddle new\nmiddle delete\nroot delete\n"},
    {"EXIT SUB in a destructor still runs the parent's destructor",
     "Class Root\n  Sub Delete\n    Print \"root delete\"\n  End Sub\nEnd Class\n"
     "Class Child As Root\n  Sub Delete\n    Print \"child\"\n    Exit Sub\n    Print \"never\"\n  "
     "End Sub\n"
     "End Class\n"
     "Sub Main\n  Dim x As New Child\n  Delete x\nEnd Sub\n",
     "child\nroot delete\n"},
    {"a parent constructor takes the derived constructor's parameters, or its clause's arguments",
     "Class P\n  Sub New(a As Integer, b As Integer)\n    Print \"p\"; a; b\n  End Sub\nEnd Class\n"
     "Class Same As P\n  Sub New(a As Integer, b As Integer)\n    Print \"same\"\n  End Sub\nEnd "
     "Class\n"
     "Class Clause As P\n  Sub New(x As Integer) P(x * 2, x + 1)\n    Print \"clause\"; x\n  End "
     "Sub\nEnd Class\n"
     "Sub Main\n  Dim s As Same, c As Clause\n  Set s = New Same(1, 2)\n  Set c = New "
     "Clause(5)\nEnd Sub\n",
     "p 1  2 \nsame\np 10  6 \nclause 5 \n"},
    {"SET copies a reference; SET to NOTHING lets the last reference go",
     "Class Noisy\n  Sub Delete\n    Print \"gone\"\n  End Sub\nEnd Class\n"
     "Sub Main\n  Dim a As Noisy, b As Noisy\n  Set a = New Noisy\n  Set b = a\n  Set a = Nothing\n"
     "  Print \"still here\"\n  Set b = Nothing\n  Print \"end\"\nEnd Sub\n",
     "still here\ngone\nend\n"},
    {"an object of a derived class may stand in a variable of its parent class",
     "Class Animal\n  Sub Delete\n    Print \"animal gone\"\n  End Sub\nEnd Class\n"
     "Class Dog As Animal\nEnd Class\n"
     "Sub Main\n  Dim a As Animal\n  Set a = New Dog\n  Delete a\nEnd Sub\n",
     "animal gone\n"},
    {"SET, NEW and DELETE of members reached through objects",
     "Class Node\n  Public v As Integer\n  Public nxt As Node\n"
     "  Sub Delete\n    Print \"del\"; v\n  End Sub\nEnd Class\n"
     "Sub Main\n  Dim head As New Node, keep As Node\n  head.v = 1\n  Set head.nxt = New Node\n  "
     "head.nxt.v = 2\n"
     "  Set keep = head.nxt\n  Set head.nxt = Nothing\n  Print keep.v\n  Delete keep\n  Print "
     "\"x\"\nEnd Sub\n",
     " 2 \ndel 2 \nx\ndel 1 \n"},
    {"LET of a TYPE record copies it",
     "Type Rec\n  x As Integer\n  s As String\nEnd Type\n"
     "Sub Main\n  Dim a As Rec, b As Rec\n  b.x = 5\n  b.s = \"five\"\n  a = b\n  b.x = 6\n  b.s = "
     "\"six\"\n"
     "  Print a.x; a.s; b.x; b.s\nEnd Sub\n",
     " 5 five 6 six\n"},
    {"a CLASS body declares members with DIM after other members",
     "Class K\n  Public y As String\n  Dim hidden As Integer\n"
     "  Sub New\n    hidden = 7\n    y = \"why\"\n    Print y; hidden\n  End Sub\nEnd Class\n"
     "Sub Main\n  Dim k As New K\nEnd Sub\n",
     "why 7 \n"},
    {"assigning a PROPERTY runs its SET half, in a class and at module level",
     "Class Box\n  Dim stored As Integer\n"
     "  Property Get Size As Integer\n    Size = stored\n  End Property\n"
     "  Property Set Size As Integer\n    stored = Size * 2\n  End Property\n"
     "  Sub New\n    Size = 21\n    Print stored\n  End Sub\nEnd Class\n"
     "Dim total As Integer\n"
     "Property Set Count As Integer\n  total = total + Count\nEnd Property\n"
     "Sub Main\n  Dim b As New Box\n  Count = 3\n  Count = 4\n  Print total\nEnd Sub\n",
     " 42 \n 7 \n"},
    {"SET of an object PROPERTY hands the object, a new one too, to its SET half",
     "Class Leaf\n  Dim tag As Integer\n  Sub New(t As Integer)\n    tag = t\n  End Sub\n"
     "  Sub Delete\n    Print \"leaf\"; tag\n  End Sub\nEnd Class\n"
     "Class Holder\n  Dim kept As Leaf\n"
     "  Property Set Child As Leaf\n    Print \"set\"\n    Set kept = Child\n  End Property\n"
     "  Sub New\n    Set Child = New Leaf(1)\n    Dim other As New Leaf(2)\n    Set Child = "
     "other\n  End Sub\n"
     "End Class\n"
     "Sub Main\n  Dim h As New Holder\n  Set h.Child = New Leaf(3)\n  Print \"end\"\nEnd Sub\n",
     "set\nset\nleaf 1 \nset\nleaf 2 \nend\nleaf 3 \n"},  // the holder keeps leaf 3 until MAIN ends
};

// In the clause case New Clause(5) evaluates P(x * 2, x + 1) first, so "p 10 6" precedes "clause
// 5". In the program with Node, keep still holds the second node after head.nxt is set to NOTHING:
// it prints 2 and is deleted as "del 2", and head goes when MAIN ends, which prints "del 1" after
// "x".
TEST_F(ProgramTest, ClassProgramsPrintTheirResults) {
    // In the last program leaf 1 is held by kept alone, so it goes when leaf 2 replaces it, after
    // the "set" of that call. Leaf 2 outlives the local variable other because kept holds it too,
    // and goes when leaf 3 arrives. In the PROPERTY program Size = 21 stores 21 * 2 = 42, and
    // Count = 3 and Count = 4 add up to 7.
    for (const Program& p : kClassPrograms) EXPECT_EQ(RunProgram(p.source), p.printed) << p.what;
}

// A class of a used module: NEW of it and a class derived from it, whose constructor and
// destructor chain to the parent's in the other module.
TEST_F(ProgramTest, ClassesOfAUsedModule) {
    // The programs below derive from this Root, so the test ends here if the module cannot be
    // made.
    ASSERT_NE(
        UsedModule(
            "Public Class Root\n  Sub New(n As Integer)\n    Print \"root\"; n\n  End Sub\n"
            "  Sub Delete\n    Print \"root delete\"\n  End Sub\nEnd Class\nSub Main\nEnd Sub\n",
            "LIBM", "Libm"),
        nullptr);
    // r is declared As Root throughout, yet DELETE of a Kid prints "kid delete" first: the
    // object's class decides, not the variable's. Kid has no clause, so Root gets its n of 2 and
    // prints before "kid". Grandkid's clause passes 3 * 10 = 30, and with no DELETE of its own it
    // prints only Root's.
    EXPECT_EQ(
        RunProgram(
            "Use \"Libm\"\n"
            "Class Kid As Root\n  Sub New(n As Integer)\n    Print \"kid\"\n  End Sub\n"
            "  Sub Delete\n    Print \"kid delete\"\n  End Sub\nEnd Class\n"
            "Class Grandkid As Root\n  Sub New(n As Integer) Root(n * 10)\n  End Sub\nEnd Class\n"
            "Sub Main\n  Dim r As Root\n  Set r = New Root(1)\n  Delete r\n  Set r = New Kid(2)\n  "
            "Delete r\n"
            "  Set r = New Grandkid(3)\n  Delete r\nEnd Sub\n"),
        "root 1 \nroot delete\nroot 2 \nkid\nkid delete\nroot delete\nroot 30 \nroot delete\n");
    EXPECT_EQ(RunProgram("Use \"Libm\"\nSub Main\n  Dim r As Root\n  Set r = New Root\nEnd Sub\n"),
              "compile 18: 143@4 Wrong number of arguments to constructor for class: ROOT");
}

// A faulty body of SUB MAIN with the report expected for it.
struct BadStatement {
    // Names the case in the failure text.
    const char* what;
    const char* source;
    // Number, line and message, written as RunProgram returns them but without the text that comes
    // before.
    const char* error;  // the first report
};

const char kClasses[] =
    "Class Shape\n  Public side As Integer\n  Public next As Shape\nEnd Class\n"
    "Class Square As Shape\nEnd Class\n"
    "Class Other\nEnd Class\n"
    "Class Sized\n  Sub New(n As Integer)\n  End Sub\nEnd Class\n"
    "Type Rec\n  x As Integer\nEnd Type\n"
    "Type Big\n  x As Integer\n  y As Double\n  s As String\nEnd Type\n";

// A mismatch in SET names the target (A, Q or NEXT), while a mismatch in LET with a record names
// the source (B or R). Set q = a fails because a Shape need not be a Square; the opposite
// direction is allowed, as the program with Animal and Dog shows. DELETE tells apart what it
// cannot take at all, a record or a constant (150), from a variable of the wrong type (44).
const BadStatement kBadStatements[] = {
    {"LET of an object of a class", "  Dim a As Shape, b As Shape\n  a = b\n",
     "118@23 SET required on class instance assignment"},
    {"SET of an Integer", "  Dim i As Integer\n  Set i = Nothing\n",
     "117@23 SET may only be used on class instance assignments"},
    {"SET of an unrelated class", "  Dim a As Shape, o As Other\n  Set a = o\n",
     "44@23 Type mismatch on: A"},
    {"SET of a parent into a derived class", "  Dim a As Shape, q As Square\n  Set q = a\n",
     "44@23 Type mismatch on: Q"},
    {"NEW of an unrelated class", "  Dim a As Shape\n  Set a = New Other\n",
     "44@23 Type mismatch on: A"},
    {"SET of an Integer member", "  Dim a As New Shape\n  Set a.side = Nothing\n",
     "117@23 SET may only be used on class instance assignments"},
    {"SET of a member of an unrelated class",
     "  Dim a As New Shape, o As Other\n  Set a.next = o\n", "44@23 Type mismatch on: NEXT"},
    {"LET of a record of another TYPE", "  Dim r As Rec, b As Big\n  r = b\n",
     "44@23 Type mismatch on: B"},
    {"LET of a number to a record", "  Dim r As Rec\n  r = 1\n", "313@23 Type mismatch"},
    {"LET of a record to a number", "  Dim r As Rec, i As Integer\n  i = r\n",
     "44@23 Type mismatch on: R"},
    {"DELETE of a TYPE record", "  Dim r As Rec\n  Delete r\n", "150@23 DELETE not valid on: R"},
    {"DELETE of an Integer", "  Dim i As Integer\n  Delete i\n", "44@23 Type mismatch on: I"},
    {"DELETE of an Integer member", "  Dim a As New Shape\n  Delete a.side\n",
     "44@23 Type mismatch on: SIDE"},
    {"DELETE of a constant", "  Const c = 1\n  Delete c\n", "150@23 DELETE not valid on: C"},
    {"constructor arguments for a NEW without parameters",
     "  Dim a As Shape\n  Set a = New Shape(1)\n",
     "143@23 Wrong number of arguments to constructor for class: SHAPE"},
    {"too few constructor arguments", "  Dim z As Sized\n  Set z = New Sized()\n",
     "143@23 Wrong number of arguments to constructor for class: SIZED"},
    {"DIM AS NEW with too many arguments", "  Dim z As New Sized(1, 2)\n",
     "143@22 Wrong number of arguments to constructor for class: SIZED"},
};

// The statements are wrong at compile time, so none of these programs gets to run.
TEST_F(ProgramTest, ObjectStatementErrors) {
    for (const BadStatement& b : kBadStatements) {
        // The order of the three parts fixes the line numbers in the table.
        const std::string out =
            RunProgram(std::string(kClasses) + "Sub Main\n" + b.source + "End Sub\n");
        // The search ignores what stands before and after the report. The blank in front keeps
        // "44@23" from matching inside "144@23". On a failure the whole output is shown.
        EXPECT_NE(out.find(std::string(" ") + b.error), std::string::npos) << b.what << ": " << out;
    }
}

TEST_F(ProgramTest, ClassBodyErrors) {
    const Program kBad[] = {
        {"a class without its own NEW whose parent's NEW takes arguments",
         "Class P\n  Sub New(n As Integer)\n  End Sub\nEnd Class\nClass C As P\nEnd Class\n",
         "161@6 Parent SUB NEW has arguments, SUB NEW is required for: C"},
        {"a parent-constructor clause with the wrong argument count",
         "Class P\n  Sub New(n As Integer)\n  End Sub\nEnd Class\n"
         "Class C As P\n  Sub New(n As Integer) P(n, n)\n  End Sub\nEnd Class\n",
         "143@6 Wrong number of arguments to constructor for class: P"},
        {"assigning a PROPERTY that has no SET half",
         "Class S\n  Property Get Area As Integer\n    Area = 1\n  End Property\n"
         "  Sub New\n    Area = 2\n  End Sub\nEnd Class\n",
         "105@6 PROPERTY SET not defined for: AREA"},
        {"LET of an object PROPERTY",
         "Class S\n  Property Set Owner As S\n  End Property\n  Sub New\n    Owner = Nothing\n  "
         "End Sub\nEnd Class\n",
         "118@5 SET required on class instance assignment"},
    };
    for (const Program& p : kBad) {
        // MAIN is appended after the classes, so the expected line numbers count from the first
        // line of each source.
        const std::string out = RunProgram(std::string(p.source) + "Sub Main\nEnd Sub\n");
        // Matched with a blank in front, as in ObjectStatementErrors, so a number cannot match the
        // tail of a longer one.
        EXPECT_NE(out.find(std::string(" ") + p.printed), std::string::npos)
            << p.what << ": " << out;
    }
}

// The listings of procedures of a compiled source: SUB MAIN, or a class's NEW or DELETE.
class ClassListingTest : public ProgramTest {
protected:
    // Returns false on a compile error and leaves mod_ as it was, so callers assert the result
    // before they ask for a listing.
    bool Compile(const std::string& source) {
        // Holds a pointer into source, which outlives the call.
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        ZSIMODULE m = 0;
        // No error callback is given, so a failure shows only as false. The fixed module name goes
        // with the replace flag.
        if (ZSICOMPILE(session, "LISTING", reinterpret_cast<uintptr_t>(&stream), nullptr,
                       ZSI_READ_STREAM, nullptr, ZSI_COMPILE_REPLACE, &m) != 0)
            return false;
        // Fetched again after each successful compile, since the handle m belongs to the module
        // just made.
        mod_ = ModuleOf(*s, m);
        return true;
    }
    // The body of a procedure up to its end.
    std::string Body(std::uint16_t proc) {
        // proc is the offset of the procedure's symbol record; its kEntry field holds where the
        // body starts in the code.
        std::string all = DisassembleCode(*mod_, mod_->symbols.u16(proc + sym::kEntry));
        // The listing can go on with later procedures. Adding 12, the length of the marker and its
        // line end, keeps the marker in the result.
        return all.substr(0, all.find("BC_END_PROC\n") + 12);
    }
    // MAIN is a module-level symbol and is found without naming a table.
    std::string Main() { return Body(Find(*mod_, "MAIN")); }
    // Takes a class name in upper case and the field of its record to follow, sym::kSubNew or
    // sym::kSubDelete.
    std::string Member(const char* cls, std::size_t field) {
        // Classes are found in module table 2. The field holds the offset of the procedure's
        // symbol, which is what Body expects, so NEW and DELETE are reached without a search by
        // name.
        return Body(mod_->symbols.u16(Find(*mod_, cls, TableRef::Module(2)) + field));
    }
    // Null until Compile has succeeded; the fixture only borrows the module and does not release
    // it.
    ScriptModule* mod_ = nullptr;
};

TEST_F(ClassListingTest, ObjectStatementsCompileToTheirSequences) {
    // Has to be an ASSERT, because Main reads through mod_, which is still null after a failed
    // first compile.
    ASSERT_TRUE(
        Compile("Class Pair\n  Sub New(a As Integer, b As String)\n  End Sub\nEnd Class\n"
                "Sub Main\n  Dim p As Pair, q As Pair\n  Set p = New Pair(1, \"x\")\n  Set q = p\n"
                "  Set p = Nothing\n  Delete q\n  Dim r As New Pair(2, \"y\")\nEnd Sub\n"));
    EXPECT_EQ(
        Main(),
        "0008 BC_LINE 6 0\n"
        "000b BC_LINE 7 0\n000e BC_REF_LOCAL P\n0011 BC_FRAME_NEW PAIR\n0014 BC_PUSH_ONE\n"
        "0015 BC_PUSH_STR \"x\"\n0018 BC_CALL\n0019 BC_ASSIGN\n"
        "001a BC_LINE 8 0\n001d BC_REF_LOCAL Q\n0020 BC_LOAD_LOCAL P\n0023 BC_ASSIGN\n"
        "0024 BC_LINE 9 0\n0027 BC_REF_LOCAL P\n002a BC_PUSH_EMPTY\n002b BC_ASSIGN\n"
        "002c BC_LINE 10 0\n002f BC_REF_LOCAL Q\n0032 BC_DELETE\n"
        "0033 BC_LINE 11 0\n0036 BC_REF_LOCAL R\n0039 BC_FRAME_NEW PAIR\n003c BC_PUSH_INT8 2\n"
        "003e BC_PUSH_STR \"y\"\n0041 BC_CALL\n0042 BC_ASSIGN\n0043 BC_LINE 12 0\n0046 "
        "BC_END_PROC\n");
}

// Covers both ways of chaining: calls added to bodies that the source writes, and whole bodies
// made for a class that writes none.
TEST_F(ClassListingTest, DerivedBodiesCallTheirParents) {
    // C passes its own n on by reference (BC_REF_PARAM), whereas D's clause k + 1 is computed and
    // passed as a value. In both the parent's NEW is called before the code of the body, so the
    // parent part is ready when the body runs.
    ASSERT_TRUE(
        Compile("Class P\n  Sub New(n As Integer)\n  End Sub\n  Sub Delete\n  End Sub\nEnd Class\n"
                "Class C As P\n  Sub New(n As Integer)\n    Print n\n  End Sub\n"
                "  Sub Delete\n    Print 1\n  End Sub\nEnd Class\n"
                "Class D As P\n  Sub New(k As Integer) P(k + 1)\n  End Sub\nEnd Class\n"
                "Class Q\n  Sub Delete\n  End Sub\nEnd Class\nClass E As Q\nEnd Class\n"));
    // The parent's NEW takes the derived constructor's own parameters ...
    EXPECT_EQ(Member("C", sym::kSubNew),
              "000b BC_FRAME_ME_STATIC NEW\n000e BC_REF_PARAM N\n0011 BC_CALL\n0012 BC_LINE 9 0\n"
              "0015 BC_LOAD_PARAM N\n0018 BC_PRINT 1\n001a BC_LINE 10 0\n001d BC_END_PROC\n");
    // ... or its clause's arguments; the parent's DELETE follows the body.
    EXPECT_EQ(Member("D", sym::kSubNew),
              "002c BC_FRAME_ME_STATIC NEW\n002f BC_LOAD_PARAM K\n0032 BC_PUSH_ONE\n0033 "
              "BC_ADD_T\n0034 BC_CALL\n"
              "0035 BC_LINE 17 0\n0038 BC_END_PROC\n");
    // The call of the parent's DELETE stands after the BC_LINE of End Sub, directly before the end
    // of the procedure. The program with EXIT SUB in a destructor depends on leaving through this
    // call.
    EXPECT_EQ(Member("C", sym::kSubDelete),
              "001e BC_LINE 12 0\n0021 BC_PUSH_ONE\n0022 BC_PRINT 1\n0024 BC_LINE 13 0\n"
              "0027 BC_FRAME_ME_STATIC DELETE\n002a BC_CALL\n002b BC_END_PROC\n");
    // The parent's call counts toward the stack need although the body itself needs nothing.
    auto need = [&](const char* cls, std::size_t field) {
        // The inner read follows the class's field to the procedure's symbol; the outer one reads
        // the stack need from that record.
        return mod_->symbols.u16(mod_->symbols.u16(Find(*mod_, cls, TableRef::Module(2)) + field) +
                                 sym::kStackNeed);
    };
    // D has K and the constant 1 on the stack above its frame before BC_ADD_T joins them, two
    // entries more than the bare parent call of E: 5 + 2 = 7.
    EXPECT_EQ(need("D", sym::kSubNew), 7);
    // E's constructor has no arguments and no statements, so this is the need of the parent's call
    // alone. A count taken only from source statements would come out too low.
    EXPECT_EQ(need("E", sym::kSubNew), 5);
    // A class without its own NEW and DELETE gets bodies that only call its parent's.
    EXPECT_EQ(Member("E", sym::kSubNew),
              "0043 BC_FRAME_ME_STATIC NEW\n0046 BC_CALL\n0047 BC_END_PROC\n");
    // This body follows NEW directly: a frame of three bytes, a call and an end of one byte each
    // fill 0043 to 0047, so DELETE starts at 0048. Q writes no NEW, yet E's NEW still calls one,
    // so the chain has no gap.
    EXPECT_EQ(Member("E", sym::kSubDelete),
              "0048 BC_FRAME_ME_STATIC DELETE\n004b BC_CALL\n004c BC_END_PROC\n");
}

}  // namespace
}  // namespace merok::script::testing
