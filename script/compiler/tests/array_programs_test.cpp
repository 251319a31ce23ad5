// Programs over arrays, lists and FORALL, compiled and run through the recording host.
#include "script/compiler/tests/program_runner.h"

#include <cstring>

#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"

namespace merok::script::testing {
namespace {

// The expected text is the complete output, spaces included: a number prints with a blank or minus
// sign in front and a blank behind, a string as it is. In the three-dimensional case the total is
// c(0,0,2) + c(1,1,1) + c(2,2,0) = 2 + 111 + 220 = 333. In the LBOUND case the elements get 1 to
// 6, which sum to 21; the added column holds zeros except for the 100, giving 121. A tag erased
// and assigned again moves to the end of its list, hence "a1 d4 b5".
const Program kPrograms[] = {
    {"sorting an array passed by reference",
     "Sub SortUp(a() As Integer, n As Integer)\n"
     "  Dim i As Integer, j As Integer, t As Integer\n"
     "  For i = 1 To n - 1\n"
     "    For j = 1 To n - i\n"
     "      If a(j) > a(j + 1) Then\n"
     "        t = a(j): a(j) = a(j + 1): a(j + 1) = t\n"
     "      End If\n"
     "    Next\n"
     "  Next\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim v(1 To 6) As Integer, k As Integer\n"
     "  v(1) = 5: v(2) = -2: v(3) = 9: v(4) = 0: v(5) = 5: v(6) = 1\n"
     "  SortUp v(), 6\n"
     "  For k = 1 To 6\n"
     "    Print v(k);\n"
     "  Next\n"
     "  Print\n"
     "End Sub\n",
     "-2  0  1  5  5  9 \n"},
    {"two- and three-dimensional arrays",
     "Sub Main\n"
     "  Dim m(1 To 3, 0 To 1) As Long, c(2, 2, 2) As Double\n"
     "  Dim i As Integer, j As Integer, k As Integer, total As Double\n"
     "  For i = 1 To 3\n"
     "    For j = 0 To 1\n"
     "      m(i, j) = i * 10 + j\n"
     "    Next\n"
     "  Next\n"
     "  Print m(2, 0); m(3, 1)\n"
     "  For i = 0 To 2: For j = 0 To 2: For k = 0 To 2\n"
     "    c(i, j, k) = i * 100 + j * 10 + k\n"
     "  Next: Next: Next\n"
     "  For i = 0 To 2\n"
     "    total = total + c(i, i, 2 - i)\n"
     "  Next\n"
     "  Print c(1, 2, 0); total\n"
     "End Sub\n",
     " 20  31 \n 120  333 \n"},
    {"REDIM PRESERVE keeps the elements while the last dimension grows",
     "Sub Main\n"
     "  Dim g() As Integer, s() As String, i As Integer, j As Integer\n"
     "  ReDim g(1 To 3, 1 To 2)\n"
     "  For i = 1 To 3: For j = 1 To 2: g(i, j) = i * 10 + j: Next: Next\n"
     "  ReDim Preserve g(1 To 3, 1 To 4)\n"
     "  Print g(1, 1); g(3, 2); g(2, 4)\n"
     "  ReDim s(2)\n"
     "  s(0) = \"a\": s(2) = \"c\"\n"
     "  ReDim Preserve s(3)\n"
     "  s(3) = s(0) & s(2)\n"
     "  Print s(0); s(1); s(2); s(3)\n"
     "  ReDim s(1)\n"
     "  Print \"[\"; s(0); s(1); \"]\"\n"
     "End Sub\n",
     " 11  32  0 \nacac\n[]\n"},
    {"a REDIM declares a name not declared before",
     "Sub Main\n"
     "  ReDim w(1 To 2) As Double\n"
     "  w(2) = 2.5\n"
     "  Print w(1); w(2)\n"
     "End Sub\n",
     " 0  2.5 \n"},
    {"Variant and String arrays",
     "Sub Main\n"
     "  Dim v(2), t(1) As String\n"
     "  v(0) = 1: v(1) = \"x\": v(2) = 2.5\n"
     "  t(0) = \"p\": t(1) = t(0) & \"q\"\n"
     "  Print v(0); v(1); v(2); t(1)\n"
     "  Erase v, t\n"
     "  Print \"[\"; v(1); t(1); \"]\"\n"
     "End Sub\n",
     " 1 x 2.5 pq\n[]\n"},
    {"a LIST filled, looked up and walked in order of creation",
     "Sub Main\n"
     "  Dim ages List As Integer\n"
     "  ages(\"ann\") = 31: ages(\"bob\") = 27: ages(\"cy\") = 40\n"
     "  ages(\"bob\") = ages(\"bob\") + 1\n"
     "  Print IsElement(ages(\"bob\")); IsElement(ages(\"dan\"))\n"
     "  ForAll a In ages\n"
     "    Print ListTag(a); a;\n"
     "  End ForAll\n"
     "  Print\n"
     "End Sub\n",
     "-1  0 \nann 31 bob 28 cy 40 \n"},
    {"erasing the current element during FORALL goes on with the next one",
     "Sub Main\n"
     "  Dim l List As String\n"
     "  l(\"a\") = \"1\": l(\"b\") = \"2\": l(\"c\") = \"3\": l(\"d\") = \"4\"\n"
     "  ForAll e In l\n"
     "    If e = \"2\" Or e = \"3\" Then Erase e\n"
     "  End ForAll\n"
     "  l(\"b\") = \"5\"\n"
     "  ForAll e In l\n"
     "    Print ListTag(e); e; \" \";\n"
     "  End ForAll\n"
     "  Print\n"
     "End Sub\n",
     "a1 d4 b5 \n"},
    {"erasing a tag and the next element inside FORALL",
     "Sub Main\n"
     "  Dim l List As Integer\n"
     "  l(\"a\") = 1: l(\"b\") = 2: l(\"c\") = 3\n"
     "  ForAll e In l\n"
     "    If ListTag(e) = \"a\" Then Erase l(\"b\")\n"
     "    Print e;\n"
     "  End ForAll\n"
     "  Print\n"
     "End Sub\n",
     " 1  3 \n"},
    {"ERASE of a whole list keeps it usable",
     "Sub Main\n"
     "  Dim l List\n"
     "  l(\"x\") = 1: l(\"y\") = 2\n"
     "  Erase l\n"
     "  Print IsElement(l(\"x\"));\n"
     "  l(\"z\") = \"new\"\n"
     "  ForAll e In l\n"
     "    Print ListTag(e); e\n"
     "  End ForAll\n"
     "End Sub\n",
     " 0 znew\n"},
    {"FORALL writes through its alias; an empty container skips the body",
     "Sub Main\n"
     "  Dim a(1 To 3) As Integer, d() As Integer, l List As Long, n As Integer\n"
     "  ForAll x In a\n"
     "    n = n + 1\n"
     "    x = n * n\n"
     "  End ForAll\n"
     "  Print a(1); a(2); a(3)\n"
     "  ForAll y In d\n"
     "    Print \"never\"\n"
     "  End ForAll\n"
     "  ForAll z In l\n"
     "    Print \"never\"\n"
     "  End ForAll\n"
     "  Print \"done\"\n"
     "End Sub\n",
     " 1  4  9 \ndone\n"},
    {"elements and aliases passed by reference",
     "Sub Twice(n As Integer)\n  n = n * 2\nEnd Sub\n"
     "Sub Main\n"
     "  Dim a(1 To 3) As Integer, l List As Integer\n"
     "  a(1) = 1: a(2) = 2: a(3) = 3: l(\"x\") = 5\n"
     "  Twice a(2)\n"
     "  Twice l(\"x\")\n"
     "  ForAll e In a\n"
     "    Twice e\n"
     "  End ForAll\n"
     "  Print a(1); a(2); a(3); l(\"x\")\n"
     "End Sub\n",
     " 2  8  6  10 \n"},
    {"REDIM PRESERVE of an array parameter resizes the caller's array; FORALL over a list "
     "parameter",
     "Sub Grow(a() As Integer)\n"
     "  ReDim Preserve a(1 To 4)\n"
     "  a(4) = 9\n"
     "End Sub\n"
     "Sub Show(l List As String)\n"
     "  ForAll e In l\n"
     "    Print ListTag(e); \"=\"; e; \" \";\n"
     "  End ForAll\n"
     "  Print\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim d() As Integer, names List As String\n"
     "  ReDim d(1 To 2)\n"
     "  d(1) = 4\n"
     "  Grow d()\n"
     "  Print d(1); d(3); d(4)\n"
     "  names(\"k\") = \"v\": names(\"q\") = \"w\"\n"
     "  Show names()\n"
     "End Sub\n",
     " 4  0  9 \nk=v q=w \n"},
    {"LBOUND and UBOUND of a dynamic array passed to a procedure follow its REDIMs",
     "Function Total(a() As Long) As Long\n"
     "  Dim i As Integer, j As Integer\n"
     "  For i = LBound(a) To UBound(a)\n"
     "    For j = LBound(a, 2) To UBound(a, 2)\n"
     "      Total = Total + a(i, j)\n"
     "    Next\n"
     "  Next\n"
     "End Function\n"
     "Sub Main\n"
     "  Dim g() As Long, i As Integer\n"
     "  ReDim g(-1 To 1, 2 To 3)\n"
     "  ForAll e In g\n"
     "    i = i + 1\n"
     "    e = i\n"
     "  End ForAll\n"
     "  Print Total(g()); LBound(g); UBound(g, 2)\n"
     "  ReDim Preserve g(-1 To 1, 2 To 4)\n"
     "  g(1, 4) = 100\n"
     "  Print Total(g()); UBound(g, 2)\n"
     "End Sub\n",
     " 21 -1  3 \n 121  4 \n"},
    {"module-level arrays and lists shared by procedures",
     "Dim squares(1 To 4) As Long, names List As String\n"
     "Sub Fill\n"
     "  Dim i As Integer\n"
     "  For i = 1 To 4: squares(i) = i * i: Next\n"
     "  names(\"one\") = \"1\": names(\"two\") = \"2\"\n"
     "End Sub\n"
     "Sub Main\n"
     "  Fill\n"
     "  Print squares(4); names(\"two\")\n"
     "End Sub\n",
     " 16 2\n"},
    {"a list passed to a SUB and tags compared without case",
     "Option Compare NoCase\n"
     "Sub Fill(l List As Integer)\n"
     "  l(\"ab\") = 1\n"
     "  l(\"AB\") = l(\"Ab\") + 1\n"
     "End Sub\n"
     "Sub Main\n"
     "  Dim l List As Integer\n"
     "  Fill l()\n"
     "  ForAll e In l\n"
     "    Print ListTag(e); e\n"
     "  End ForAll\n"
     "End Sub\n",
     "AB 2 \n"},
};

TEST_F(ProgramTest, ArrayAndListProgramsPrintTheirResults) {
    // EXPECT_EQ keeps the loop going after a mismatch, so one run shows each program that differs,
    // named by its description.
    for (const Program& p : kPrograms) EXPECT_EQ(RunBothWays(p.source), p.printed) << p.what;
}

// A member of a missing LIST element as an assignment target or a by-reference argument creates
// the element, through lists of records, their array members and a LIST member of an object;
// reading a member of a missing element stays error 120.
TEST_F(ProgramTest, MemberTargetsCreateMissingListElements) {
    // The first PRINT shows the created elements: 7 and 5 and 3 by assignment, the two 9s through
    // the reference handed to Setn. The read of recs("r").n then fails before its line prints
    // anything, and RESUME NEXT goes on with the line that prints 120. The 0 behind it proves that
    // the failed read did not create the element.
    EXPECT_EQ(RunBothWays("Type Item\n  n As Integer\nEnd Type\n"
                          "Type Out\n  items(1 To 3) As Item\nEnd Type\n"
                          "Class Holder\n  Public l List As Item\nEnd Class\n"
                          "Sub Setn(x As Integer)\n  x = 9\nEnd Sub\n"
                          "Sub Main\n"
                          "  Dim recs List As Item, outs List As Out, h As New Holder\n"
                          "  recs(\"p\").n = 7\n"
                          "  Setn recs(\"q\").n\n"
                          "  outs(\"k\").items(2).n = 5\n"
                          "  Setn outs(\"j\").items(1).n\n"
                          "  h.l(\"z\").n = 3\n"
                          "  Print recs(\"p\").n; recs(\"q\").n; outs(\"k\").items(2).n; "
                          "outs(\"j\").items(1).n; h.l(\"z\").n\n"
                          "  On Error Resume Next\n"
                          "  Print recs(\"r\").n\n"
                          "  Print Err; IsElement(recs(\"r\"))\n"
                          "End Sub\n"),
              " 7  9  5  9  3 \n 120  0 \n");
}

TEST_F(ProgramTest, IsElementTakesAListMemberOfAnObject) {
    // The tag "z" was assigned and answers -1, "y" never was and answers 0. The value 3 is printed
    // last to show that asking leaves the element as it was.
    EXPECT_EQ(RunBothWays("Class Holder\n  Public l List As Integer\nEnd Class\n"
                          "Sub Main\n"
                          "  Dim h As New Holder\n"
                          "  h.l(\"z\") = 3\n"
                          "  Print IsElement(h.l(\"z\")); IsElement(h.l(\"y\")); h.l(\"z\")\n"
                          "End Sub\n"),
              "-1  0  3 \n");
}

// Run-time errors of element access, REDIM and lists, each trapped or ending the run.
TEST_F(ProgramTest, ContainerRunTimeErrors) {
    // The printed member is the bare error number; the blanks that PRINT puts around it are added
    // in the comparison.
    struct Case {
        const char* what;
        const char* body;
        const char* printed;
    };
    // The dimension-count case compiles because the parameter x() does not fix a count; the error
    // arises inside Take and is trapped by the handler in Main. The size case goes from 8188 to
    // 8189 Doubles of 8 bytes, from 65,504 to 65,512 bytes of elements, so error 171 comes before
    // the elements alone reach 65,536 bytes.
    const Case cases[] = {
        {"subscript below the lower bound", "  Dim a(1 To 3, 0 To 1) As Integer\n  Print a(0, 0)\n",
         "9"},
        {"subscript above the upper bound", "  Dim a(1 To 3, 0 To 1) As Integer\n  a(2, 2) = 1\n",
         "9"},
        {"dynamic array without bounds", "  Dim d() As Integer\n  d(1) = 1\n", "9"},
        {"passed array of another dimension count", "  Dim a(2, 2) As Integer\n  Take a()\n", "9"},
        {"REDIM PRESERVE changing the first dimension",
         "  Dim d() As Integer\n  ReDim d(1 To 10, 1 To 5)\n  ReDim Preserve d(1 To 11, 1 To 5)\n",
         "9"},
        {"REDIM with upper below lower", "  Dim d() As Integer\n  ReDim d(5 To 4)\n", "9"},
        {"REDIM over 64 KB", "  Dim d() As Double\n  ReDim d(1 To 8188)\n  ReDim d(1 To 8189)\n",
         "171"},
        {"reading a missing tag", "  Dim l List As Integer\n  l(\"a\") = 1\n  Print l(\"b\")\n",
         "120"},
        {"erasing a missing tag", "  Dim l List As Integer\n  Erase l(\"b\")\n", "120"},
        {"UBOUND of a dimension the array has not",
         "  Dim a(2, 2) As Integer\n  Print UBound(a, 3)\n", "9"},
        {"LBOUND of an array without bounds", "  Dim d() As Integer\n  Print LBound(d)\n", "9"},
        {"LISTTAG of an alias over an array",
         "  Dim a(2) As String\n  ForAll x In a\n    Print ListTag(x)\n  End ForAll\n", "169"},
    };
    for (const Case& c : cases) {
        // The body runs under a handler that prints the error number. Without an error "no error"
        // is printed instead, so a body that wrongly succeeds cannot pass, and EXIT SUB keeps that
        // path out of the handler. Take is declared in front for the case that passes an array.
        const std::string source =
            std::string("Sub Take(x() As Integer)\n  x(1) = 1\nEnd Sub\n") +
            "Sub Main\n  On Error GoTo Fail\n" + c.body +
            "  Print \"no error\"\n  Exit Sub\nFail:\n  Print Err\n  Exit Sub\nEnd Sub\n";
        EXPECT_EQ(RunProgram(source), std::string(" ") + c.printed + " \n") << c.what;
    }
}

// After a failed REDIM the array keeps its bounds and elements.
TEST_F(ProgramTest, FailedRedimKeepsTheArray) {
    // 20000 Longs of 4 bytes need 80,000 bytes, so the REDIM fails with 171. RESUME NEXT continues
    // at the PRINT, where d(4) must still be readable and hold 7.
    EXPECT_EQ(RunProgram("Sub Main\n"
                         "  Dim d() As Long\n"
                         "  ReDim d(1 To 4)\n"
                         "  d(4) = 7\n"
                         "  On Error Resume Next\n"
                         "  ReDim Preserve d(1 To 20000)\n"
                         "  Print Err; d(4)\n"
                         "End Sub\n"),
              " 171  7 \n");
}

TEST_F(ProgramTest, ContainerCompileErrors) {
    // The error member is the beginning of the expected message: the error number, an @ and the
    // line, with the text behind it where that matters. An entry that stops at the @ leaves the
    // line open.
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"  Dim a(3) As Integer\n  a(1, 2) = 0\n", "30@5"},
        {"  Dim d() As Integer\n  ReDim d(3)\n  d(1, 1) = 0\n", "30@6"},
        {"  Dim l List As Integer\n  l(\"a\", \"b\") = 0\n", "31@5"},
        {"  Dim a(3) As Integer\n  Print a(1 To 2)\n", "56@5"},
        {"  Dim i As Integer\n  ForAll x In i\n  End ForAll\n", "88@5"},
        {"  Dim a(3) As Integer\n  ForAll x In a(1)\n  End ForAll\n", "166@5"},
        {"  Dim i As Integer\n  Erase i\n", "94@5"},
        {"  Dim a(3) As Integer\n  Erase a(1)\n", "94@5"},
        {"  Dim a(3) As Integer, i As Integer\n  i = a\n", "145@5"},
        {"  Dim a(3) As Integer\n  a = 1\n", "145@5"},
        {"  Dim a(3) As Integer, v\n  v = a()\n", "71@5 Illegal empty parentheses on: A"},
        {"  Dim a(3) As Integer\n  ForAll x In a\n  End ForAll\n  Print x\n", "115@7"},
        {"  Dim a(3) As Integer\n  ForAll x In a\n    ForAll x In a\n    End ForAll\n  End "
         "ForAll\n",
         "153@"},
        {"  Dim a(3) As Integer, s(3) As String\n  ForAll x In a\n  End ForAll\n  ForAll x In s\n  "
         "End ForAll\n",
         "114@"},
        {"  Dim a(3) As Integer, x As Integer\n  ForAll x In a\n  End ForAll\n", "164@"},
        {"  Dim a(3) As Integer\n  ForAll x% In a\n  End ForAll\n", "113@"},
        {"  Dim a(3) As Integer\n  ForAll x In a\n    Print ListTag(a)\n  End ForAll\n", "50@6"},
        {"  Dim a(3) As Integer\n  Print IsElement(a(1))\n", "159@5"},
        {"  Dim a(3) As Integer\n  ReDim a(5)\n", "89@5"},
        {"  Dim d() As Integer\n  ReDim d(1, 2, 3, 4, 5, 6, 7, 8, 9)\n", "29@5"},
        {"  Dim d() As Integer\n  ReDim d(3)\n  ReDim d(3, 3)\n", "30@6"},
        {"  Dim a(3) As Integer\n  Take a\n", "58@5"},
        {"  Dim a(3) As String\n  Take a()\n", "44@5"},
    };
    for (const Case& c : cases) {
        const std::string out = RunProgram(
            std::string("Sub Take(x() As Integer)\nEnd Sub\nSub Main\n") + c.body + "End Sub\n");
        // Searching backwards from position 0 tests only the beginning of the output. A program
        // that compiled after all stops the test here, since ASSERT_EQ returns from the function,
        // whereas the check below lets the other cases run.
        ASSERT_EQ(out.rfind("compile ", 0), 0u) << c.body << out;
        // The blank in front makes the match start at a whole number, so "30@5" is not found
        // inside "130@5".
        EXPECT_NE(out.find(std::string(" ") + c.error), std::string::npos)
            << c.body << " -> " << out;
    }
}

// A module compiled once whose SUBs run one after another, with the session's count of live
// run-time strings between them.
class ContainerLifetimeTest : public ProgramTest {
protected:
    // Must succeed before RunSub is used, because it sets the handle that RunSub passes on. The
    // error list is emptied first, so that the failures added here come from this compilation. The
    // stream only points into the source text, which the caller's string keeps alive during the
    // call. A failure answers null, which the tests check before they go on.
    ScriptModule* Compile(const std::string& source) {
        g_errors.clear();
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        ZSIMODULE m = 0;
        if (ZSICOMPILE(session, "LIFE", reinterpret_cast<uintptr_t>(&stream), nullptr,
                       ZSI_READ_STREAM, RecordError, ZSI_COMPILE_REPLACE, &m) != 0) {
            for (auto& e : g_errors) ADD_FAILURE() << e;
            return nullptr;
        }
        handle_ = m;
        return ModuleOf(*s, m);
    }
    // Names are given in upper case whatever their spelling in the source: Fill is looked up as
    // "FILL". The default table is the one in which the tests find procedures and module
    // variables; types and members need their own table.
    std::uint16_t Symbol(ScriptModule& m, const char* name, TableRef table = TableRef::Module(0)) {
        return FindSymbol(m, HashName(name), FindName(name, m.names), table);
    }
    // Runs a SUB without arguments in the module compiled last. Module variables keep their values
    // from one call to the next, which the lifetime tests depend on. The tests take 0 as success.
    std::uint16_t RunSub(ScriptModule& m, const char* name) {
        return ZSIRUN(session, handle_, Symbol(m, name), 0, nullptr);
    }
    // Counts the strings of the whole session, not of one module, so only the difference from an
    // earlier count means something.
    std::size_t Live() const { return s->strings.LiveCount(); }

    ZSIMODULE handle_ = 0;
};

// REDIM without PRESERVE gives back the strings of the old elements; ERASE and the end of a
// procedure give back those of its arrays and lists.
TEST_F(ContainerLifetimeTest, StringsOfOldElementsAreReleased) {
    ScriptModule* m = Compile(
        "Dim s() As String, v() As Variant\n"
        "Sub Fill\n"
        "  Dim i As Integer\n"
        "  ReDim s(1 To 50): ReDim v(1 To 50)\n"
        "  For i = 1 To 50: s(i) = \"s\" & i: v(i) = \"v\" & i: Next\n"
        "End Sub\n"
        "Sub Again\n"
        "  ReDim s(1 To 50): ReDim v(1 To 2)\n"
        "End Sub\n"
        "Sub Work\n"
        "  Dim a(1 To 5) As String, d() As String, l List As String, i As Integer\n"
        "  ReDim d(3)\n"
        "  For i = 1 To 5: a(i) = \"a\" & i: l(\"t\" & i) = \"l\" & i: Next\n"
        "  d(2) = a(1) & a(2)\n"
        "End Sub\n");
    ASSERT_NE(m, nullptr);
    // Taken after compiling and before the first run, so strings already alive by then cancel out.
    const std::size_t base = Live();
    ASSERT_EQ(RunSub(*m, "FILL"), 0);
    // 50 strings in s and 50 in v; the temporaries from building them must be gone when the
    // procedure returns.
    EXPECT_EQ(Live(), base + 100);
    ASSERT_EQ(RunSub(*m, "AGAIN"), 0);
    // s is dimensioned with the same bounds again and still loses its strings: without PRESERVE a
    // REDIM starts with new elements even if the size does not change.
    EXPECT_EQ(Live(), base);
    ASSERT_EQ(RunSub(*m, "FILL"), 0);
    ASSERT_EQ(RunSub(*m, "WORK"), 0);
    ASSERT_EQ(RunSub(*m, "WORK"), 0);
    // Each run of WORK fills 11 elements: five in a, five in l and one in d. They must go when the
    // procedure ends, while the 100 strings of the second FILL stay, since they belong to
    // module-level arrays. Running WORK twice makes a string left behind show up twice.
    EXPECT_EQ(Live(), base + 100);
}

// The strings held by members of record elements are released with the elements.
TEST_F(ContainerLifetimeTest, RecordElementsReleaseTheirMembers) {
    ScriptModule* m = Compile(
        "Type Entry\n  n As Integer\n  s As String\n  v As Variant\n  t(1) As String\nEnd Type\n"
        "Dim a() As Entry\n"
        "Sub Make\n  ReDim a(1 To 3)\nEnd Sub\n"
        "Sub Shrink\n  ReDim a(1 To 2)\nEnd Sub\n"
        "Sub Drop\n  Erase a\nEnd Sub\n");
    ASSERT_NE(m, nullptr);
    // The type stands in another module table than the variables. Its members are in a table
    // inside the type's own block, which is why the type must be found before the member table can
    // be named.
    const std::uint16_t type = Symbol(*m, "ENTRY", TableRef::Module(2));
    const std::uint16_t array = Symbol(*m, "A");
    ASSERT_NE(type, 0);
    ASSERT_NE(array, 0);
    const TableRef members =
        TableRef::InBlock(static_cast<std::uint16_t>(type + sym::kMemberTable));
    const std::uint16_t size = m->symbols.u16(type + sym::kInstanceSize);
    // For a member the storage field is its byte offset within the record, which fill adds to the
    // start of an element.
    auto offset = [&](const char* member) {
        return m->symbols.u16(Symbol(*m, member, members) + sym::kStorage);
    };
    // Writes string handles straight into the elements instead of running script code. Whatever
    // was stored there is overwritten without being released, so this may run only on freshly
    // dimensioned elements; on filled ones the old strings would stay in the count. The ASSERT_NE
    // inside returns from the lambda alone, which therefore has to return void.
    auto fill = [&]() {
        // The module's data holds a 4-byte handle for the array, not its elements. It is read anew
        // in each call, so the second fill reaches the array that SHRINK made. The copy through
        // memcpy avoids reading an integer from a byte address that may not be aligned.
        std::uint32_t handle = 0;
        std::memcpy(&handle, DataOf(*m).data() + m->symbols.u16(array + sym::kStorage), 4);
        ArrayBlock* block = s->containers.arrays.get(handle);
        ASSERT_NE(block, nullptr);
        // An element gets three strings: one in s, one inside the Variant v, and one in t(1). The
        // member t has the subscripts 0 and 1 with 4 bytes each, so adding 4 reaches the second
        // one, and a release that looked only at the first would be noticed.
        for (std::uint32_t e = 0; e < ArrayElementCount(block->copy); ++e) {
            std::uint8_t* rec = block->data + e * size;
            StringHandle h = NewString(*s, "member");
            std::memcpy(rec + offset("S"), &h, 4);
            ValueSlot v = MakeEmptySlot();
            v.setString(NewString(*s, "variant"));
            std::memcpy(rec + offset("V"), &v, sizeof v);
            h = NewString(*s, "fixed array element");
            std::memcpy(rec + offset("T") + 4, &h, 4);
        }
    };
    const std::size_t base = Live();
    ASSERT_EQ(RunSub(*m, "MAKE"), 0);
    fill();
    // Three elements with three strings each make 9.
    EXPECT_EQ(Live(), base + 9);
    ASSERT_EQ(RunSub(*m, "SHRINK"), 0);
    // The REDIM to two elements has no PRESERVE, so the first two elements lose their strings as
    // well as the third.
    EXPECT_EQ(Live(), base);
    // Two elements now take 6 strings, which ERASE has to give back in the same way as REDIM did.
    fill();
    ASSERT_EQ(RunSub(*m, "DROP"), 0);
    EXPECT_EQ(Live(), base);
}

}  // namespace
}  // namespace merok::script::testing
