// DECLAREd library procedures called from compiled programs: every argument type by value
// and by reference with what the procedure changed copied back into the variables, strings
// (variable and fixed length), a host object variable, an array, and the results.
#include <gtest/gtest.h>

#include <string>

#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

// Gives every program the same block of declarations, so a test supplies just the body of Main.
// The procedures are in a native test library, apart from lstrlen and the two that are meant to
// fail.
class DeclaredCallProgramsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ForwardClassCodes();
        // Gadget must be registered before a program is compiled, since two of the declarations
        // use it as a parameter type.
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 0, 0, 0, nullptr, 0, nullptr, 0,
                                   nullptr, nullptr, 0),
                  0);
        // The shared middle part of a declaration; each one continues it with the entry's name in
        // quotes and the parameters.
        const std::string lib = std::string(" Lib \"") + MEROK_TEST_NATIVE + "\" Alias ";
        decls =
            "Declare Function Mix" + lib +
            "\"Mix\" (ByVal i As Integer, ByVal l As Long, ByVal f As Single, ByVal d As Double, "
            "ByVal c As Currency, ByVal s As String) As Double\n"
            "Declare Sub Bump" +
            lib +
            "\"Bump\" (i As Integer, l As Long, d As Double, v As Variant)\n"
            "Declare Sub Shout" +
            lib +
            "\"Shout\" (s As String)\n"
            "Declare Sub Replace" +
            lib +
            "\"Replace\" (s As String)\n"
            "Declare Sub Stamp" +
            lib +
            "\"Stamp\" (ByVal s As String)\n"
            "Declare Function Deref" +
            lib +
            "\"Deref\" (p As Long) As Long\n"
            "Declare Function Twice" +
            lib +
            "\"Twice\" (ByVal c As Currency) As Currency\n"
            "Declare Function Greet" +
            lib +
            "\"Greet\" () As String\n"
            "Declare Sub SetKey" +
            lib +
            "\"SetKey\" (g As Gadget)\n"
            "Declare Function KeyOf" +
            lib +
            "\"KeyOf\" (ByVal g As Gadget) As Long\n"
            "Declare Function VariantInteger" +
            lib +
            "\"VariantInteger\" (ByVal v As Variant) As Integer\n"
            "Declare Function SumInts" +
            lib +
            "\"SumInts\" (a() As Integer) As Long\n"
            "Declare Sub UpperTexts" +
            lib +
            "\"UpperTexts\" (a() As String)\n"
            "Declare Function lstrlen Lib \"kernel\" (s As String) As Integer\n"
            "Declare Sub Gone Lib \"nosuchlibrary\" ()\n"
            "Declare Sub Missing Lib \"" MEROK_TEST_NATIVE "\" ()\n";
    }
    std::string decls;
    merok::testkit::RecordingClass cls;
};

TEST_F(DeclaredCallProgramsTest, ArgumentsByValueAndByReference) {
    // Each printed text shows what came back from the procedure. For Mix the numbers add up to 45,
    // and the other 4 of the 49 come from the four-character string. Bump changes 1, 2, 1.5 and an
    // empty Variant to 2, 1002, 3 and 9, so all four types are copied back. In the fixed-length
    // case "xyz" is padded to five characters; Stamp changes the first, Shout raises the rest, and
    // the padding survives. The first array sums to 4 + 1 = 5 with a(0) still 0, and a(1) is then
    // 8.
    const Program cases[] = {
        {"every scalar type by value", "  Print Mix(3, 40, 0.5, 0.25, 1.25, \"abcd\")\n", " 49 \n"},
        {"by reference: the procedure's changes reach the variables",
         "  Dim i As Integer, l As Long, d As Double, v As Variant\n  i = 1 : l = 2 : d = 1.5\n"
         "  Bump i, l, d, v\n  Print i; l; d; v\n",
         " 2  1002  3  9 \n"},
        {"a String changed in place, another holder keeps its text",
         "  Dim s As String, t As String\n  s = \"abc\" : t = s\n  Shout s\n  Print s; \" \"; t\n",
         "ABC abc\n"},
        {"a String whose text the procedure replaced",
         "  Dim s As String\n  s = \"abc\"\n  Replace s\n  Print s\n", "replaced\n"},
        {"a String by value: the variable holds the changed private copy",
         "  Dim s As String\n  s = \"abc\"\n  Stamp s\n  Print s\n", "#bc\n"},
        {"fixed-length strings by value and by reference",
         "  Dim f As String * 5\n  f = \"xyz\"\n  Stamp f\n  Shout f\n  Print \"[\"; f; \"]\"\n",
         "[#YZ  ]\n"},
        {"an address or, marked BYVAL, a value in its place",
         "  Dim l As Long\n  l = 77\n  Print Deref(l); Deref(ByVal 0&)\n", " 77 -1 \n"},
        {"a host object by value: its key, 0 for Nothing",
         "  Dim g As New Gadget, h As Gadget\n  Print KeyOf(g); KeyOf(h)\n", " 100  0 \n"},
        {"a Variant by value: the whole value",
         "  Dim v As Variant\n  v = 12\n  Print VariantInteger(v); VariantInteger(\"x\")\n",
         " 12 -1 \n"},
        {"results of type Currency and String", "  Print Twice(2.5); Greet()\n", " 5 hi there\n"},
        {"a whole array, changed in place",
         "  Dim a(2) As Integer\n  a(1) = 4 : a(2) = 1\n  Print SumInts(a()); a(1)\n", " 5  8 \n"},
        {"a dynamic array",
         "  Dim d() As Integer\n  ReDim d(1 To 2)\n  d(1) = 3 : d(2) = 4\n  Print SumInts(d()); "
         "d(2)\n",
         " 7  8 \n"},
        {"String elements changed in place or replaced",
         "  Dim t(1) As String\n  t(0) = \"ab\" : t(1) = \"cd\"\n  UpperTexts t()\n  Print t(0); "
         "t(1)\n",
         "firstCD\n"},
    };
    for (const Program& c : cases) {
        // All declarations are compiled into every program, including those of a library that does
        // not exist. These runs still succeed, so a library is looked for when its procedure is
        // called and not when the program is loaded.
        EXPECT_EQ(RunProgram(decls + "Sub Main\n" + c.source + "End Sub\n"), c.printed) << c.what;
    }
}

// The variable is declared without New and starts as Nothing. Being passed by reference, it takes
// 4242, the key written by the procedure, as its object.
TEST_F(DeclaredCallProgramsTest, AHostObjectVariableTakesTheKeyTheProcedureWrote) {
    EXPECT_EQ(
        RunProgram(decls + "Sub Main\n  Dim g As Gadget\n  SetKey g\n  Print \"set\"\nEnd Sub\n"),
        "set\n");
    // The whole list is compared: code 45 and then 46 reach the class, both for key 4242. A call
    // for some other key, or a second 45 without its 46, would fail here.
    EXPECT_EQ(cls.calls,
              (std::vector<merok::testkit::RecordingClass::Call>{{45, 4242, 0}, {46, 4242, 0}}));
}

// These failures surface as ordinary run-time errors that On Error can catch, each with its own
// number: 48 for the library, 165 for the entry, 162 for a declaration that does not fit.
TEST_F(DeclaredCallProgramsTest, LoadEntryAndSignatureErrorsAreTrapped) {
    const Program cases[] = {
        {"a library that does not load", "  Gone\n", " 48 \n"},
        {"an entry the library lacks", "  Missing\n", " 165 \n"},
        {"a declaration the built-in entry refuses",
         "  Dim s As String\n  s = \"ab\"\n  Print lstrlen(s)\n", " 162 \n"},
    };
    for (const Program& c : cases) {
        // If the call returned normally, the program would print "no" and leave by the first Exit
        // Sub. The number appears just when the error jumps to Bad, so the printed text proves
        // both the trap and the value of Err.
        EXPECT_EQ(
            RunProgram(decls + "Sub Main\n  On Error Goto Bad\n" + c.source +
                       "  Print \"no\"\n  Exit Sub\nBad:\n  Print Err\n  Exit Sub\nEnd Sub\n"),
            c.printed)
            << c.what;
    }
}

}  // namespace
}  // namespace merok::script::testing
