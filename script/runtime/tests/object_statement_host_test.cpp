// Compiled object statements against a host class: NEW with and without a constructor,
// BIND to a named object, DELETE, and ON EVENT handlers run by ZSIRAISEEVENT, each seen through
// the recording class's control procedure.
#include <gtest/gtest.h>

#include "script/compiler/disassembler.h"
#include "script/core/symbol_records.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/tests/host_fixture.h"
#include "testkit/recording_class.h"
#include "testkit/testkit.h"

namespace merok::script::testing {
namespace {

using Codes = std::vector<std::uint16_t>;

// Three host classes are registered with the same library and "Control" entry, so the control
// calls of all of them land in one recorder. The third-from-left number after the class id (1234,
// 99, 7) differs per class, which lets a test tell whose creation it sees.
class ObjectStatementHostTest : public HostTest {
protected:
    // HostTest::SetUp goes first because the registrations below use the session. A failed
    // ASSERT_EQ here is a fatal failure in SetUp, so GoogleTest does not run the test body against
    // half-registered classes.
    void SetUp() override {
        HostTest::SetUp();
        RegisterRecordingClassLibrary();
        // Gadget (id 40): an event Click(n As Integer); Widget (id 41): a constructor taking
        // an Integer and a String.
        static const ZSITYPEENTRY click[] = {{1, 0}};
        // Click has event id 3 and one argument of type 1, Integer. The id is what the tests meet
        // again in BC_ON_EVENT 3, in the recorded 52 call and in ZSIRAISEEVENT. A handler declares
        // one parameter more than this list, since the source object comes first.
        static const ZSICLASSEVENT events[] = {{"Click", 3, 1, click}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 1234, 0, 0, nullptr, 0, nullptr, 1,
                                   events, "testadt", reinterpret_cast<uintptr_t>("Control")),
                  0);
        // The list is one entry longer than the constructor's arguments: Integer (1) and String
        // (6) follow the first entry. New Widget(5, "five") therefore passes two arguments.
        static const ZSITYPEENTRY make[] = {{10, 0}, {1, 0}, {6, 0}};
        static const ZSICLASSMETHOD ctor[] = {{"Make", make, ZSI_METHOD_CONSTRUCTOR, 0, 2, 1, 7}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Widget", 41, 0, 99, 0, 0, nullptr, 1, ctor, 0, nullptr,
                                   "testadt", reinterpret_cast<uintptr_t>("Control")),
                  0);
        // Auto (id 42): constructed with its declaration.
        ASSERT_EQ(
            ZSICLASSREGISTER(session, "Auto", 42, 0, 7, ZSI_CLASS_FLAG1, 0, nullptr, 0, nullptr, 0,
                             nullptr, "testadt", reinterpret_cast<uintptr_t>("Control")),
            0);
        // The control procedure receives a name as a bare integer. Here it is turned back into a
        // RunString and read through this session, so that the named callbacks of the tests can
        // compare plain text.
        cls.nameText = [this](std::uintptr_t name) {
            return std::string(StringText(*s, static_cast<RunString>(name)));
        };
    }
    // A test sets named to map an object name to a handle, with 0 for a name it does not know, and
    // reads the recorded calls back as codes or as whole entries of code, object and a further
    // value.
    merok::testkit::RecordingClass cls;
};

// The exact code list also fixes what must not happen: w is never deleted in the source, and no 46
// for it is expected by the time the program has returned.
TEST_F(ObjectStatementHostTest, NewAndDeleteReachTheHost) {
    EXPECT_EQ(
        RunProgram(
            "Sub Main\n  Dim g As Gadget, w As Widget\n  Set g = New Gadget\n  Print \"made\"\n"
            "  Set w = New Widget(5, \"five\")\n  Delete g\n  Print \"end\"\nEnd Sub\n"),
        "made\nend\n");
    // 41 create (no constructor), 45 held; 41 create through the constructor, 45; 42 and 46
    // for the DELETE of g.
    EXPECT_EQ(cls.codes(), (Codes{41, 45, 41, 45, 42, 46}));
    // Gadget was registered with 1234 and Widget with 99, so this value tells the two creations
    // apart.
    EXPECT_EQ(cls.createdClassValue, 99u);  // Widget's, with the constructor's arguments
    EXPECT_EQ(cls.createdArguments, 2);
}

TEST_F(ObjectStatementHostTest, ConstructorArgumentsAreChecked) {
    EXPECT_EQ(RunProgram("Sub Main\n  Dim w As Widget\n  Set w = New Widget(5)\nEnd Sub\n"),
              "compile 18: 143@3 Wrong number of arguments to constructor for class: WIDGET");
    // Gadget has no constructor at all, so even one argument is too many and gives the same error
    // 143 as one too few for Widget.
    EXPECT_EQ(RunProgram("Sub Main\n  Dim g As Gadget\n  Set g = New Gadget(1)\nEnd Sub\n"),
              "compile 18: 143@3 Wrong number of arguments to constructor for class: GADGET");
}

TEST_F(ObjectStatementHostTest, BindNamesAnObjectOfAProductClass) {
    cls.named = [](const std::string& name) { return name == "Front" ? 500u : 0u; };
    // By the class's name, or by the bracketed name for an object of the target's class.
    for (const char* clause : {"Gadget(\"Front\")", "[Front]"}) {
        // The recorder lives as long as the test, so the calls of the first clause must go before
        // the second program runs.
        cls.clear();
        EXPECT_EQ(RunProgram(std::string("Dim g As Gadget\nSub Main\n  Bind g = ") + clause +
                             "\n  Print \"bound\"\nEnd Sub\n"),
                  "bound\n");
        ASSERT_GE(cls.calls.size(), 2u) << clause;  // after the replaced module's object (46)
        // Calls are counted from the end. g is a module variable and keeps its object after Main,
        // so the second program's list can begin with the 46 of the first one's object. The last
        // two are then the name lookup (43) and the hold (45) on handle 500.
        const std::size_t n = cls.calls.size();
        EXPECT_EQ(cls.calls[n - 2].code, 43) << clause;
        EXPECT_EQ(cls.calls[n - 1], (merok::testkit::RecordingClass::Call{45, 500, 0})) << clause;
    }
    struct Bad {
        const char* source;
        const char* error;
    } bad[] = {
        {"Class Mine\nEnd Class\nSub Main\n  Dim g As Gadget\n  Bind g = Mine(\"x\")\nEnd Sub\n",
         "90@5 Not a product class: Mine"},
        {"Sub Main\n  Dim i As Integer\n  Bind i = Gadget(\"x\")\nEnd Sub\n",
         "117@3 SET may only be used on class instance assignments"},
        {"Sub Main\n  Dim w As Widget\n  Bind w = Gadget(\"x\")\nEnd Sub\n",
         "44@3 Type mismatch on: W"},
        {"Class Mine\nEnd Class\nSub Main\n  Dim m As Mine\n  Bind m = [x]\nEnd Sub\n",
         "90@5 Not a product class: MINE"},
        {"Class K\n  Property Set P As Gadget\n  End Property\n  Sub New\n    Bind P = "
         "Gadget(\"x\")\n  End Sub\n"
         "End Class\n",
         "181@5 Illegal use of property: P"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(RunProgram(b.source), std::string("compile 18: ") + b.error) << b.source;
}

// Follows one binding through its life: bound by Main, run by the host, removed by Off, and then
// no longer found. g is declared at module level so that its object outlives Main and Off can
// still name it.
TEST_F(ObjectStatementHostTest, OnEventBindsAHandlerThatTheHostRuns) {
    const char* source =
        "Dim g As Gadget\n"
        "Sub Clicked(source As Gadget, n As Integer)\n  Print \"clicked\"; n\nEnd Sub\n"
        "Sub Main\n  Set g = New Gadget\n  On Event Click From g Call Clicked\nEnd Sub\n"
        "Sub Off\n  On Event Click From g Remove Clicked\nEnd Sub\n";
    ASSERT_EQ(RunProgram(source), "");
    // The list follows the order in Main: create and hold for New Gadget, then 52 for the ON
    // EVENT.
    EXPECT_EQ(cls.codes(), (Codes{41, 45, 52}));  // the first binding of event 3 is announced
    ValueSlot nine = MakeEmptySlot();
    nine.setInteger(9);
    // 100 is the handle of g's object, 3 the event id and 1 the number of argument slots. The
    // handler is bound to g alone, so its output proves that the object was matched. The slot
    // supplies n; the source parameter comes from the raised object.
    EXPECT_EQ(ZSIRAISEEVENT(session, 100, 3, 1, reinterpret_cast<const ZSIVALUESLOT*>(&nine)), 0);
    EXPECT_EQ(host.printed(), "clicked 9 \n");
    // RunProgram returns just the printed text, so the module it compiled is looked up in the
    // session under the name PROG.
    ScriptModule* mod = nullptr;
    for (auto& m : s->modules)
        if (SameName(m->Name(), "PROG")) mod = m.get();
    ASSERT_NE(mod, nullptr);
    // Dropping the 41, 45 and 52 from Main leaves Off's own calls, so the next check can demand
    // exactly one 53.
    cls.clear();
    ASSERT_EQ(ZSIRUN(session, mod->id(), Find(*mod, "OFF"), 0, nullptr), 0);
    EXPECT_EQ(cls.codes(), (Codes{53}));
    // With the last handler gone the same call no longer returns 0: the status tells the host that
    // nothing ran.
    EXPECT_EQ(ZSIRAISEEVENT(session, 100, 3, 1, reinterpret_cast<const ZSIVALUESLOT*>(&nine)),
              ZSI_S_NOTAVAILABLE);
}

// Two handlers run newest first; REMOVE without a handler takes every binding of the event.
TEST_F(ObjectStatementHostTest, RemoveWithoutHandlerTakesEveryBinding) {
    // Early is bound before Late, and each prints its own word, so the output order shows the
    // order of the bindings being walked.
    const char* source =
        "Dim g As Gadget\n"
        "Sub Early(source As Gadget, n As Integer)\n  Print \"early\"; n\nEnd Sub\n"
        "Sub Late(source As Gadget, n As Integer)\n  Print \"late\"; n\nEnd Sub\n"
        "Sub Main\n  Set g = New Gadget\n  On Event Click From g Call Early\n  On Event Click From "
        "g Call Late\n"
        "End Sub\n"
        "Sub Off\n  On Event Click From g Remove\nEnd Sub\n";
    ASSERT_EQ(RunProgram(source), "");
    ValueSlot one = MakeEmptySlot();
    one.setInteger(1);
    EXPECT_EQ(ZSIRAISEEVENT(session, 100, 3, 1, reinterpret_cast<const ZSIVALUESLOT*>(&one)), 0);
    EXPECT_EQ(host.printed(), "late 1 \nearly 1 \n");
    ScriptModule* mod = nullptr;
    for (auto& m : s->modules)
        if (SameName(m->Name(), "PROG")) mod = m.get();
    ASSERT_NE(mod, nullptr);
    // Find gives a symbol's position, not a code address. ZSIRUN takes that position as it is,
    // while the disassembler needs the address stored at position + kEntry.
    const std::uint16_t off = Find(*mod, "OFF");
    // ON EVENT: the object, then 175 with the event id and the handler; REMOVE alone is 176
    // with handler 0.
    const std::uint16_t early = Find(*mod, "EARLY"), late = Find(*mod, "LATE");
    // Off's entry serves as the end, since its code follows Main's directly. The handler operands
    // are symbol positions and are put in from Find. BC_ON_EVENT takes five bytes, an opcode and
    // two words: the one at 0031 is followed by 0036.
    EXPECT_EQ(
        DisassembleCode(*mod, mod->symbols.u16(Find(*mod, "MAIN") + sym::kEntry),
                        mod->symbols.u16(off + sym::kEntry)),
        "0021 BC_LINE 9 0\n0024 BC_REF_MODVAR G\n0027 BC_FRAME_NEW_PRODUCT GADGET\n002a BC_ASSIGN\n"
        "002b BC_LINE 10 0\n002e BC_LOAD_MODVAR G\n0031 BC_ON_EVENT 3 " +
            std::to_string(early) +
            "\n0036 BC_LINE 11 0\n0039 BC_LOAD_MODVAR G\n003c BC_ON_EVENT 3 " +
            std::to_string(late) + "\n0041 BC_LINE 12 0\n0044 BC_END_PROC\n");
    EXPECT_EQ(DisassembleCode(*mod, mod->symbols.u16(off + sym::kEntry)),
              "0045 BC_LINE 14 0\n0048 BC_LOAD_MODVAR G\n004b BC_OFF_EVENT 3 0\n0050 BC_LINE 15 "
              "0\n0053 BC_END_PROC\n");
    cls.clear();
    ASSERT_EQ(ZSIRUN(session, mod->id(), off, 0, nullptr), 0);
    // Two bindings are removed, yet the host is told once, because the call concerns the event and
    // not each handler.
    EXPECT_EQ(cls.codes(), (Codes{53}));
    EXPECT_EQ(ZSIRAISEEVENT(session, 100, 3, 1, reinterpret_cast<const ZSIVALUESLOT*>(&one)),
              ZSI_S_NOTAVAILABLE);
}

// A bracketed name is an object of the session's default class.
TEST_F(ObjectStatementHostTest, OnEventFromANamedObject) {
    // ON EVENT has no typed target from which a bracketed name could take its class, as BIND does.
    // The default class must therefore be set before the program is compiled.
    ASSERT_EQ(ZSIDEFAULTCLASSSET(session, 40), 0);
    cls.named = [](const std::string& name) { return name == "Front" ? 700u : 0u; };
    EXPECT_EQ(RunProgram("Sub Clicked(source As Gadget, n As Integer)\nEnd Sub\n"
                         "Sub Main\n  On Event Click From [Front] Call Clicked\nEnd Sub\n"),
              "");
    // This is the session's first program, so no earlier object is released ahead of these calls
    // and they can be indexed from the front. The ASSERT keeps the indexing below within the list.
    ASSERT_GE(cls.calls.size(), 3u);
    EXPECT_EQ(cls.calls[0].code, 43);
    EXPECT_EQ(cls.calls[1], (merok::testkit::RecordingClass::Call{45, 700, 0}));
    EXPECT_EQ(cls.calls[2], (merok::testkit::RecordingClass::Call{52, 700, 3}));
}

// A handler has to be a Sub taking the source object and then the event's own arguments. Click has
// one Integer, so H(s) fails on the count (42) and H(s, n As String) on the type (167). Drag fails
// earlier, as Gadget has no such event.
TEST_F(ObjectStatementHostTest, OnEventErrors) {
    struct Bad {
        const char* source;
        const char* error;
    } bad[] = {
        {"Sub H(s As Gadget, n As Integer)\nEnd Sub\nSub Main\n  Dim i As Integer\n  On Event "
         "Click From i Call H\nEnd Sub\n",
         "95@5 Not a product class instance: I"},
        {"Sub H(s As Gadget, n As Integer)\nEnd Sub\nSub Main\n  Dim g As Gadget\n  On Event Drag "
         "From g Call H\nEnd Sub\n",
         "5@5 Not an event name: DRAG"},
        {"Function H(s As Gadget, n As Integer)\nEnd Function\nSub Main\n  Dim g As Gadget\n"
         "  On Event Click From g Call H\nEnd Sub\n",
         "163@5 Event handler must be a MerokScript SUB: H"},
        {"Sub H(s As Gadget)\nEnd Sub\nSub Main\n  Dim g As Gadget\n  On Event Click From g Call "
         "H\nEnd Sub\n",
         "42@5 Wrong number of arguments for: H"},
        {"Sub H(s As Gadget, n As String)\nEnd Sub\nSub Main\n  Dim g As Gadget\n  On Event Click "
         "From g Call H\nEnd Sub\n",
         "167@5 Wrong data type for event handler argument: H"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(RunProgram(b.source), std::string("compile 18: ") + b.error) << b.source;
}

// The module's initialisation code (from offset 0, what a module loaded from a file runs
// first) keeps the statements that must run again there: USE, and the construction of a
// product object with its declaration. Other module-level code of an immediate compilation
// runs once and is dropped.
TEST_F(ObjectStatementHostTest, InitialisationCodeKeepsUseAndDeclaredConstructions) {
    // OTHER has to exist before the USE below is compiled, because the host's answer hands out its
    // module id.
    ASSERT_EQ(RunProgram("Sub Main\nEnd Sub\n", "OTHER"), "");
    ScriptModule* other = nullptr;
    for (auto& m : s->modules)
        if (SameName(m->Name(), "OTHER")) other = m.get();
    ASSERT_NE(other, nullptr);
    // The answer is returned through the request structure that the event's second value points
    // to. Writing the module id there is what resolves Use "Other"; the return value stays 0.
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_USE_MODULE && e.text == "Other")
            reinterpret_cast<ZSIUSEREQUEST*>(e.second)->module = other->id();
        return 0;
    };
    // A failed compilation becomes a null pointer, so that the ASSERT_NE after each call can print
    // the collected error reports.
    auto compile = [&](const char* source, std::uint16_t flags) -> ScriptModule* {
        ZSIMODULE m = 0;
        return Compile(source, "INIT", m, flags) == 0 ? ModuleOf(*s, m) : nullptr;
    };
    host.clear();
    cls.clear();
    ScriptModule* mod = compile("Use \"Other\"\nDim a As Auto\nSub Main\nEnd Sub\n", 4);
    ASSERT_NE(mod, nullptr) << (g_errors.empty() ? std::string("no report") : g_errors[0])
                            << ::testing::PrintToString(ErrorReports());
    EXPECT_EQ(cls.codes(), (Codes{41, 45}));  // Auto was made while compiling
    // Initialisation code lies below Main's entry, which bounds the listing. Addresses are printed
    // in hex but jump targets in decimal: "->12" at 0009 leads to 000c. Each kept statement is
    // linked to the next by such a jump.
    const std::uint16_t main = mod->symbols.u16(Find(*mod, "MAIN") + sym::kEntry);
    // The code link placeholder after the last statement is 27 with the operand 0.
    EXPECT_EQ(
        DisassembleCode(*mod, 0, main),
        "0000 BC_JUMP ->3\n0003 BC_LINE 1 0\n0006 BC_USE \"Other\"\n0009 BC_JUMP ->12\n000c "
        "BC_LINE 2 0\n"
        "000f BC_REF_MODVAR A\n0012 BC_FRAME_NEW_PRODUCT AUTO\n0015 BC_ASSIGN\n0016 BC_END_PROC\n"
        "0017 BC_END\n0018 BC_END\n");

    // Loading the saved module runs that code: the USE asks the host again, Auto is made again.
    merok::testkit::TempDir dir;
    const std::string file = (dir.path() / "init").string();
    ASSERT_EQ(ZSISAVE(session, mod->id(), nullptr, reinterpret_cast<uintptr_t>(file.c_str())), 0);
    host.clear();
    // Both records are emptied after saving, so what follows can come from the load alone and not
    // from the earlier compilation.
    cls.clear();
    ZSIMODULE loaded = 0;
    ASSERT_EQ(ZSILOAD(session, nullptr, reinterpret_cast<uintptr_t>(file.c_str()), 0, 4, &loaded),
              0);
    EXPECT_EQ(cls.codes(), (Codes{46, 41, 45}));  // the replaced module's object goes first
    // The request is searched for among all events, since its place in the list does not matter
    // here.
    bool asked = false;
    for (const auto& e : host.events)
        asked = asked || (e.code == ZSI_EVENT_USE_MODULE && e.text == "Other");
    EXPECT_TRUE(asked);

    host.clear();
    mod = compile("Print \"now\"\nDim b As New Auto\nDim c As Auto\nSub Main\nEnd Sub\n", 4 | 16);
    ASSERT_NE(mod, nullptr) << (g_errors.empty() ? std::string("no report") : g_errors[0])
                            << ::testing::PrintToString(ErrorReports());
    EXPECT_EQ(host.printed(), "now\n");
    EXPECT_EQ(
        DisassembleCode(*mod, 0, mod->symbols.u16(Find(*mod, "MAIN") + sym::kEntry)),
        "0000 BC_JUMP ->3\n0003 BC_LINE 2 0\n0006 BC_REF_MODVAR B\n0009 BC_FRAME_NEW_PRODUCT AUTO\n"
        "000c BC_ASSIGN\n000d BC_JUMP ->16\n0010 BC_LINE 3 0\n0013 BC_REF_MODVAR C\n"
        "0016 BC_FRAME_NEW_PRODUCT AUTO\n0019 BC_ASSIGN\n001a BC_END_PROC\n001b BC_END\n001c "
        "BC_END\n");
}

}  // namespace
}  // namespace merok::script::testing
