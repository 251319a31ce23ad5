// Host objects through compiled programs: property reads and writes (47, 48) and methods (49)
// with their values, and ON EVENT bindings (52 and 53 for the first and the last binding of
// an event id) whose handlers run when the host raises the event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/core/values/value_slot.h"
#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

// Runs compiled scripts against a Gadget class registered without a library. Its control codes
// therefore arrive as ordinary host events, which the fixture records and passes on to cls. That
// puts prints and class codes into one sequence, so their order can be compared.
class HostObjectProgramsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ForwardClassCodes();
        static const ZSICLASSPROPERTY props[] = {{"Size", 0, 2, 0, 4}};
        static const ZSITYPEENTRY area[] = {{2, 0}, {1, 0}};
        static const ZSITYPEENTRY fire[] = {{10, 0}};
        static const ZSICLASSMETHOD methods[] = {{"Area", area, 0, 0, 1, 1, 5},
                                                 {"Fire", fire, 0, 0, 0, 1, 6}};
        static const ZSICLASSEVENT events[] = {{"Click", 7, 0, nullptr}};
        ASSERT_EQ(ZSICLASSREGISTER(session, "Gadget", 40, 0, 0, 0, 1, props, 2, methods, 1, events,
                                   nullptr, 0),
                  0);
        // A read answers one more than the stored size, so a value that really came through the
        // host differs from the one written: setting 41 reads back as 42.
        cls.member = [this](std::uint16_t code, ZSIOBJECTCONTEXT& ctx,
                            std::uintptr_t block) -> std::uint16_t {
            if (code == ZSI_ADT_GETPROPERTY || code == ZSI_ADT_SETPROPERTY) {
                auto* slot =
                    static_cast<ValueSlot*>(reinterpret_cast<ZSIADTPROPERTYBLOCK*>(block)->slot);
                if (code == ZSI_ADT_SETPROPERTY)
                    size = slot->v.i32;
                else
                    slot->v.i32 = size + 1;
                return 0;
            }
            auto* b = reinterpret_cast<ZSIADTMETHODBLOCK*>(block);
            auto* slots = static_cast<ValueSlot*>(b->arguments);
            if (b->method_id == 5) slots[0].v.i32 = slots[1].v.i16 * 3;
            // The event is raised while the method call is still running. The handlers therefore
            // run inside Fire, and their prints follow code 49 in the sequence. The object's key
            // selects whose bindings are run.
            if (b->method_id == 6)
                ZSIRAISEEVENT(session, ctx.key, 7, 0, nullptr);  // the host raises Click
            return 0;
        };
    }
    merok::testkit::RecordingClass cls;
    std::int32_t size = 0;
};

TEST_F(HostObjectProgramsTest, PropertiesAndMethodsCarryTheirValues) {
    EXPECT_EQ(
        RunProgram(
            "Sub Main\n  Dim g As New Gadget\n  g.Size = 41\n  Print g.Size; g.Area(5)\nEnd Sub\n"),
        " 42  15 \n");
    EXPECT_EQ(size, 41);
    // The object is created and then written; both the property read and the method come before
    // the single print. Code 46 follows when Main ends and its variable gives up the object.
    EXPECT_EQ(Sequence(), (std::vector<std::uint16_t>{41, 45, 48, 47, 49, 1, 46}));
}

// A library needs a real Long to point at, so the property is read once before the call and set
// once after it, giving 47 and then 48.
TEST_F(HostObjectProgramsTest, APropertyPassedByReferenceToALibraryIsWrittenBack) {
    const std::string declare = std::string("Declare Sub Triple Lib \"") + MEROK_TEST_NATIVE +
                                "\" Alias \"Triple\" (p As Long)\n";
    size = 4;
    EXPECT_EQ(RunProgram(declare + "Sub Main\n  Dim g As New Gadget\n  Triple g.Size\nEnd Sub\n"),
              "");
    EXPECT_EQ(size, 15);  // read as 5, tripled, set
    EXPECT_EQ(Sequence(), (std::vector<std::uint16_t>{41, 45, 47, 48, 46}));
}

// A script procedure's by-reference parameter bound to a property reads and sets the property.
TEST_F(HostObjectProgramsTest, APropertyPassedByReferenceToAScriptProcedureIsTheProperty) {
    // Each use of the parameter goes to the property itself: p * 2 reads 4 + 1 = 5 and sets 10,
    // then Print reads again and gets 11.
    size = 4;
    EXPECT_EQ(RunProgram("Sub Twice(p As Long)\n  p = p * 2\n  Print p\nEnd Sub\n"
                         "Sub Main\n  Dim g As New Gadget\n  Twice g.Size\nEnd Sub\n"),
              " 11 \n");
    EXPECT_EQ(size, 10);  // read as 5, doubled and set; read again as 11
}

// A host class cannot be a script class's parent, so none of its methods is ever overridden.
TEST_F(HostObjectProgramsTest, AHostClassCannotBeSubclassed) {
    const std::string out = RunProgram(
        "Class Mine As Gadget\n  Function Area(n As Integer) As Long\n  End Function\n"
        "End Class\nSub Main\nEnd Sub\n");
    EXPECT_NE(out.find("28@1 Cannot subclass: GADGET"), std::string::npos) << out;
}

// Each row binds and removes handlers in its script, then compares the printed text and the codes.
// Code 52 goes out only when the event gets its first binding and 53 only when it loses its last,
// so a second handler adds nothing to the sequence.
TEST_F(HostObjectProgramsTest, EventBindingsTellTheHostAndRunTheirHandlers) {
    const std::string handlers =
        "Sub One(g As Gadget)\n  Print \"one\"\nEnd Sub\n"
        "Sub Two(g As Gadget)\n  Print \"two\"\nEnd Sub\n";
    struct Case {
        const char* what;
        const char* body;
        const char* printed;
        std::vector<std::uint16_t> sequence;
    };
    const Case cases[] = {
        {"two handlers: the host hears of the first only; the newest runs first",
         "  On Event Click From g Call One\n  On Event Click From g Call Two\n  g.Fire\n",
         "two\none\n",
         {41, 45, 52, 49, 1, 1, 46}},
        {"removing one of two sends nothing, removing the last sends 53",
         "  On Event Click From g Call One\n  On Event Click From g Call Two\n  On Event Click "
         "From g Remove One\n"
         "  g.Fire\n  On Event Click From g Remove Two\n  g.Fire\n",
         "two\n",
         {41, 45, 52, 49, 1, 53, 49, 46}},
        {"removing all bindings of the event at once",
         "  On Event Click From g Call One\n  On Event Click From g Call Two\n  On Event Click "
         "From g Remove\n"
         "  g.Fire\n",
         "",
         {41, 45, 52, 53, 49, 46}},
    };
    for (const Case& c : cases) {
        // Restarts the host's keys, so each program's object gets the same key as in the row
        // before.
        cls.nextKey = 100;
        EXPECT_EQ(RunProgram(handlers + "Sub Main\n  Dim g As New Gadget\n" + c.body + "End Sub\n"),
                  c.printed)
            << c.what;
        EXPECT_EQ(Sequence(), c.sequence) << c.what;
        // The compiled program stays loaded after its run, so it is unloaded before the next row
        // builds another under the same name.
        ZSIMODULEUNLOAD(session, ZSIMODULEFIND(session, "PROG"));
    }
    // Removing a handler that is not bound: 166.
    const std::string out = RunProgram(
        handlers +
        "Sub Main\n  Dim g As New Gadget\n  On Event Click From g Remove One\nEnd Sub\n");
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // output begins with the run error. The second check looks for the message anywhere.
    EXPECT_EQ(out.rfind("[run 11][", 0), 0u) << out;
    EXPECT_NE(out.find("Event handler not attached"), std::string::npos) << out;
}

}  // namespace
}  // namespace merok::script::testing
