// Object lifetimes through compiled programs: the control codes a host class receives for
// NEW, SET, DELETE and the end of a run, and when script objects die (their Delete procedure
// prints), with Variants and parameters holding objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/core/values/value_strings.h"
#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

// Registers the host class Gadget that the programs name as a type, and keeps the recorder that
// answers its control codes. A test sets the answers in cls, runs a program and then compares what
// was printed and which codes arrived.
class ObjectLifetimeProgramsTest : public HostTest {
protected:
    void SetUp() override {
        // The base fixture is set up before its session is used for the registration.
        HostTest::SetUp();
        static const ZSICLASSPROPERTY props[] = {{"Size", 0, 2, 0, 4}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 77, 0, 1, props, 0, nullptr, 0,
                                   nullptr, nullptr, 0),
                  0);
    }
    merok::testkit::RecordingClass cls;
};

TEST_F(ObjectLifetimeProgramsTest, HostObjectCodesForNewSetDeleteAndTheEndOfARun) {
    struct Case {
        const char* what;
        const char* source;
        std::uint16_t destroyAnswer;
        const char* printed;
        std::vector<std::uint16_t> sequence;  // 1: a printed line
    };
    // In the first case New sends 41 and 45, and Set g = Nothing sends no code because h still
    // refers to the object. Delete sends 42, and with the answer 0 the object is gone, so no 46
    // follows at End Sub. In the second case the answer 1 keeps the object alive, and h letting go
    // of it at the end gives the 46.
    const Case cases[] = {
        {"a second reference keeps the object; DELETE asks the host",
         "Sub Main\n  Dim g As Gadget\n  Set g = New Gadget\n  Dim h As Gadget\n  Set h = g\n  Set "
         "g = Nothing\n"
         "  Print \"still\"\n  Delete h\n  Print \"end\"\nEnd Sub\n",
         0,
         "still\nend\n",
         {41, 45, 1, 42, 1}},
        {"a refused DELETE leaves the other reference, which lets it go at the end",
         "Sub Main\n  Dim g As Gadget\n  Set g = New Gadget\n  Dim h As Gadget\n  Set h = g\n  "
         "Delete g\n"
         "  Print \"after\"\nEnd Sub\n",
         1,
         "after\n",
         {41, 45, 42, 1, 46}},
        {"a local dies with its procedure, a module variable outlives the run",
         "Dim keep As Gadget\nSub Main\n  Set keep = New Gadget\n  Dim g As New Gadget\n  Print "
         "\"end\"\nEnd Sub\n",
         0,
         "end\n",
         {41, 45, 41, 45, 1, 46}},
        {"an object a function made and nobody stored dies when the calling procedure returns",
         "Function Make() As Gadget\n  Set Make = New Gadget\nEnd Function\n"
         "Sub Inner\n  n& = Make().Size\n  Print \"inner\"\nEnd Sub\n"
         "Sub Main\n  Inner\n  Print \"end\"\nEnd Sub\n",
         0,
         "inner\nend\n",
         {41, 45, 47, 1, 46, 1}},
        {"BIND of one name twice: one object, the host hears of it once",
         "Sub Main\n  Dim g As Gadget, h As Gadget\n  Bind g = Gadget(\"knob\")\n  Bind h = "
         "Gadget(\"knob\")\n"
         "  Print \"bound\"\nEnd Sub\n",
         0,
         "bound\n",
         {43, 45, 43, 1, 46}},
        {"SET over an object lets the old one go at once",
         "Sub Main\n  Dim g As New Gadget\n  Set g = New Gadget\n  Print \"end\"\nEnd Sub\n",
         0,
         "end\n",
         {41, 45, 41, 45, 46, 1, 46}},
    };
    // Key 0 means that the host knows no object of that name. Both BINDs of "knob" get key 500, so
    // each sends 43 but only the first sends 45.
    cls.named = [](const std::string& name) { return name == "knob" ? 500u : 0u; };
    // The name arrives as a string handle in an integer, and only the session's own strings can
    // turn it back into text.
    cls.nameText = [this](std::uintptr_t name) {
        return std::string(StringText(*s, static_cast<RunString>(name)));
    };
    for (const Case& c : cases) {
        ForwardClassCodes();
        // Keys start again at 100 in each round. An object left over from the round before under
        // the same key would be found again by New, and the expected 45 would be missing.
        cls.nextKey = 100;
        cls.destroyAnswer = c.destroyAnswer;
        cls.clear();
        EXPECT_EQ(RunProgram(c.source), c.printed) << c.what;
        // Compared before the module is unloaded. In the third case the module variable still
        // holds its object here, so two creations stand against a single 46.
        EXPECT_EQ(Sequence(), c.sequence) << c.what;
        // 77 is the value given to ZSICLASSREGISTER in SetUp.
        EXPECT_EQ(cls.createdClassValue, 77u) << c.what;
        // Unloading the module lets its variables' objects go: none is left.
        ZSIMODULEUNLOAD(session, ZSIMODULEFIND(session, "PROG"));
        EXPECT_EQ(s->objects_rt->statistic(30), 0u) << c.what;
    }
}

TEST_F(ObjectLifetimeProgramsTest, ScriptObjectsDieWhenTheirLastHolderLetsGo) {
    const std::string foo = "Class Foo\n  Sub Delete\n    Print \"bye\"\n  End Sub\nEnd Class\n";
    // The place of "bye" in the output shows the moment of death. In the first case v = 1 drops
    // one of two references, so the object lives until a goes at End Sub. In the fourth only the
    // parameter holds the object, so "bye" falls between "made" and "end". In the fifth p = 5
    // changes just the callee's copy, and the caller's v holds on until the end.
    const Program cases[] = {
        {"a Variant holding a copy keeps the object",
         "Sub Main\n  Dim a As Foo\n  Set a = New Foo\n  Dim v As Variant\n  Set v = a\n  v = 1\n"
         "  Print \"after\"\nEnd Sub\n",
         "after\nbye\n"},
        {"the object variable lets go first, the Variant still holds it",
         "Sub Main\n  Dim a As Foo\n  Set a = New Foo\n  Dim v As Variant\n  Set v = a\n  Set a = "
         "Nothing\n"
         "  Print \"after\"\nEnd Sub\n",
         "after\nbye\n"},
        {"a Variant given another value lets its object go",
         "Sub Main\n  Dim v As Variant\n  Set v = New Foo\n  Print \"mid\"\n  v = 1\n  Print "
         "\"end\"\nEnd Sub\n",
         "mid\nbye\nend\n"},
        {"a parameter passed by value lets go of what it was given at the return",
         "Sub Take(ByVal v As Variant)\n  Set v = New Foo\n  Print \"made\"\nEnd Sub\n"
         "Sub Main\n  Take 1\n  Print \"end\"\nEnd Sub\n",
         "made\nbye\nend\n"},
        {"a parameter passed by value takes another value: the caller keeps its object",
         "Sub Take(ByVal p As Variant)\n  p = 5\n  Print \"taken\"\nEnd Sub\n"
         "Sub Main\n  Dim v As Variant\n  Set v = New Foo\n  Take v\n  Print \"end\"\nEnd Sub\n",
         "taken\nend\nbye\n"},
        {"a function's object stored by the caller",
         "Function Make() As Foo\n  Set Make = New Foo\nEnd Function\n"
         "Sub Main\n  Dim a As Foo\n  Set a = Make()\n  Print \"kept\"\n  Set a = Nothing\n  Print "
         "\"end\"\nEnd Sub\n",
         "kept\nbye\nend\n"},
    };
    for (const Program& c : cases) {
        // The text of Foo is put ahead of each program, so every module compiles a class of its
        // own.
        EXPECT_EQ(RunProgram(foo + c.source), c.printed) << c.what;
        ZSIMODULEUNLOAD(session, ZSIMODULEFIND(session, "PROG"));
    }
}

}  // namespace
}  // namespace merok::script::testing
