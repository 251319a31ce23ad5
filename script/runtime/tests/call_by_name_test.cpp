// ZSICALLBYNAME: a script procedure run by name from a library procedure the script called,
// and from the host between runs.
#include <gtest/gtest.h>

#include <string>

#include "script/runtime/tests/host_fixture.h"
#include "zsi_call.h"

namespace merok::script::testing {
namespace {

// The library procedure the programs declare: calls the procedure name of the running
// script with (text, n); answers its result, or minus the status when the call failed.
extern "C" std::int16_t CallBy(const char* name, std::int16_t n, const char* text) {
    // The script procedure receives the text first and the number second, the reverse of the order
    // in which CallBy takes them.
    const ZSICALLARG args[] = {{ZSI_CALLARG_STRING, 0, text}, {ZSI_CALLARG_INTEGER, n, nullptr}};
    // 99 is a marker: a call that reported success without storing a result would show up as 99 in
    // the printed output.
    std::int16_t result = 99;
    // Session 0 selects the script running on this thread, so this works only while a script is
    // calling the library.
    ZSISTATUS st = ZSICALLBYNAME(0, name, 2, args, &result);
    return st ? static_cast<std::int16_t>(-st) : result;
}
// The same with no arguments.
extern "C" std::int16_t CallBare(const char* name) {
    std::int16_t result = 99;
    ZSISTATUS st = ZSICALLBYNAME(0, name, 0, nullptr, &result);
    return st ? static_cast<std::int16_t>(-st) : result;
}

const merok::kernel::ModuleExport kExports[] = {
    {1, "CallBy", reinterpret_cast<void*>(&CallBy), "hshs"},
    {2, "CallBare", reinterpret_cast<void*>(&CallBare), "hs"},
};
// The 2 is the number of rows in kExports and has to change with the table.
const merok::kernel::ModuleDefinition kModule{"CALLBACKS", kExports, 2, nullptr, 0};

const char* const kDecls =
    "Declare Function CallBy Lib \"callbacks\" (ByVal proc As String, ByVal n As Integer, "
    "ByVal s As String) As Integer\n"
    "Declare Function CallBare Lib \"callbacks\" (ByVal proc As String) As Integer\n"
    "Function Score(t As String, n As Integer) As Integer\n"
    "  Print \"in Score \"; t; n\n"
    "  Score = Len(t) * 100 + n\n"
    "End Function\n"
    "Sub Note(t As String, n As Integer)\n"
    "  Print \"note \"; t\n"
    "End Sub\n"
    "Function Wide(t As String, n As Long) As Integer\n"
    "End Function\n"
    "Function Loose(t, n) As Integer\n"
    "  Loose = n * 2\n"
    "End Function\n"
    "Function Half(t As String, n As Integer) As Double\n"
    "  Half = n / 2\n"
    "End Function\n"
    "Function Named(t As String, n As Integer) As String\n"
    "  Named = t\n"
    "End Function\n"
    "Function Fails(t As String, n As Integer) As Integer\n"
    "  Error 11\n"
    "End Function\n"
    "Function Again(t As String, n As Integer) As Integer\n"
    "  Again = CallBy(\"Score\", n + 1, t + t)\n"
    "End Function\n";

class CallByNameTest : public HostTest {
protected:
    // The library is registered after the base set-up and before a program runs, so that the
    // Declare lines can find it.
    void SetUp() override {
        HostTest::SetUp();
        merok::kernel::RegisterBuiltinModule(&kModule);
    }
    // The body is placed between Sub Main and End Sub, so it must consist of whole lines that end
    // in a newline.
    std::string Run(const std::string& body) {
        return RunProgram(std::string(kDecls) + "Sub Main\n" + body + "End Sub\n");
    }
};

TEST_F(CallByNameTest, FromALibraryProcedureTheScriptCalled) {
    // Score gives Len("abc") * 100 + 7 = 307. Again calls back with 1 + 1 and "ab" + "ab", so
    // Score gives 4 * 100 + 2 = 402. Half computes 2.5, which arrives as 2. Negative numbers are
    // statuses turned round by CallBy or CallBare. Error reports come after all printed text,
    // which is why Fails shows its report behind "after".
    const Program cases[] = {
        {"string and integer arguments, the result back", "  Print CallBy(\"score\", 7, \"abc\")\n",
         "in Score abc 7 \n 307 \n"},
        {"a SUB answers 0", "  Print CallBy(\"NOTE\", 1, \"x\")\n", "note x\n 0 \n"},
        {"Variant parameters take both", "  Print CallBy(\"Loose\", 21, \"\")\n", " 42 \n"},
        {"a Double result rounds to an Integer", "  Print CallBy(\"Half\", 5, \"\")\n", " 2 \n"},
        {"a String result is no number", "  Print CallBy(\"Named\", 5, \"x\")\n", "-40 \n"},
        {"no such procedure", "  Print CallBy(\"Nowhere\", 1, \"\")\n", "-45 \n"},
        {"a parameter of another type", "  Print CallBy(\"Wide\", 1, \"\")\n", "-40 \n"},
        {"too few arguments", "  Print CallBare(\"Score\")\n", "-35 \n"},
        {"a call by name inside a call by name", "  Print CallBy(\"Again\", 1, \"ab\")\n",
         "in Score abab 2 \n 402 \n"},
        {"a run-time error ends the called procedure (the host is told), not the script",
         "  Print CallBy(\"Fails\", 1, \"\")\n  Print \"after\"\n",
         "-11 \nafter\n[PROG+22: Division by zero]"},
    };
    for (const Program& c : cases) EXPECT_EQ(Run(c.source), c.printed) << c.what;
}

TEST_F(CallByNameTest, FromTheHostBetweenRuns) {
    // An empty Main prints nothing and reports no error, but it leaves the program loaded, and the
    // calls below need its procedures.
    ASSERT_EQ(Run("").size(), 0u);
    const ZSICALLARG args[] = {{ZSI_CALLARG_STRING, 0, "abcd"}, {ZSI_CALLARG_INTEGER, 5, nullptr}};
    std::int16_t result = 0;
    EXPECT_EQ(ZSICALLBYNAME(session, "Score", 2, args, &result), ZSI_S_OK);
    // Four characters and the number 5: 4 * 100 + 5.
    EXPECT_EQ(result, 405);
    EXPECT_EQ(ZSICALLBYNAME(0, "Score", 2, args, &result), ZSI_S_BADSESSION)
        << "no script runs on this thread";
    EXPECT_EQ(ZSICALLBYNAME(session, nullptr, 2, args, &result), ZSI_S_BADARG);
    EXPECT_EQ(ZSICALLBYNAME(session, "Score", 2, nullptr, &result), ZSI_S_BADARG);
    EXPECT_EQ(ZSICALLBYNAME(session, "Score", 2, args, nullptr), ZSI_S_BADARG);
    // The second argument has kind 5, which the call refuses with a type status even though the
    // count is right.
    const ZSICALLARG odd[] = {{ZSI_CALLARG_STRING, 0, "x"}, {5, 0, nullptr}};
    EXPECT_EQ(ZSICALLBYNAME(session, "Score", 2, odd, &result), ZSI_S_ARGTYPE);
    EXPECT_EQ(ZSICALLBYNAME(0xDEAD, "Score", 2, args, &result), ZSI_S_BADSESSION);
}

TEST_F(CallByNameTest, ReachedThroughTheLoaderByName) {
    merok::kernel::HMODULE module = merok::kernel::LoadLibrary("MRKSIW21");
    // As with the 16-bit Windows LoadLibrary, values below 32 are error codes and not handles.
    ASSERT_GE(module, 32);
    // The loader must give the very address of the linked function, not a wrapper around it.
    EXPECT_EQ(merok::kernel::GetProcAddress(module, "ZSICALLBYNAME"),
              reinterpret_cast<void*>(&ZSICALLBYNAME));
    merok::kernel::FreeLibrary(module);
}

}  // namespace
}  // namespace merok::script::testing
