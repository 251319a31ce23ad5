// ON ERROR handler chains, RESUME across frames, error texts and the untrappable errors.
#include "script/runtime/tests/script_fixture.h"

namespace merok::script::testing {
namespace {

using ErrorTrappingTest = ScriptTest;

TEST_F(ErrorTrappingTest, TheNewestMatchingHandlerTakesTheError) {
    struct Case {
        // The error numbers given to the two ON ERROR statements and the one then raised. For the
        // first two, 0 means any error.
        std::int16_t first, second, error;
        const char* printed;
    } cases[] = {
        {11, 0, 11, "B 11 \nend\n"},  // ON ERROR GOTO B drops the specific handler for 11
        {0, 11, 11, "B 11 \nend\n"},  // the specific handler is newer
        {0, 11, 5, "A 5 \nend\n"},    // any other error goes to the general one
    };
    for (const Case& c : cases) {
        host.clear();
        ScriptModule* m = NewModule("CHAIN");
        ModuleBuilder b(*m);
        std::uint16_t main = b.Proc(kSymSub, "MAIN");
        // Each ON ERROR statement gets a slot of its own in the procedure, so the second handler
        // is added beside the first rather than written over it.
        std::uint16_t h1 = b.HandlerSlot(main), h2 = b.HandlerSlot(main);
        Label la, lb;
        b.Body(main);
        b.Line(1).OnErrorGoto(c.first, h1, la);
        b.Line(2).OnErrorGoto(c.second, h2, lb);
        b.Line(3).Raise(c.error);
        b.Line(4).Say("end").Op(BC_END_PROC);
        b.Bind(la);
        b.Line(5).Str("A").Op(BC_ERR).Print(2).Op(BC_RESUME_NEXT);
        b.Bind(lb);
        b.Line(6).Str("B").Op(BC_ERR).Print(2).Op(BC_RESUME_NEXT);
        EXPECT_EQ(ZSIRUN(session, m->id(), main, 0, nullptr), 0);
        EXPECT_EQ(host.printed(), c.printed) << c.first << " " << c.second << " " << c.error;
        ZSIMODULEUNLOAD(session, m->id());
    }
}

TEST_F(ErrorTrappingTest, CallersHandlerTrapsAndResumeRunsTheCallingStatementAgain) {
    ModuleBuilder b(*mod);
    std::uint16_t x = b.ModuleVar("X", 1);
    std::uint16_t inner = b.Proc(kSymSub, "INNER");
    std::uint16_t text = b.Local(inner, "S", 6, 4);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t h = b.HandlerSlot(main);
    Label skip, handler;
    b.Body(inner);
    // Gives the local string a value before the failure, so that dropping INNER's frame has
    // something to release. The LiveCount check at the end depends on it.
    b.Line(10).Op16(BC_REF_LOCAL, text).Str("temporary").Op(BC_ASSIGN);
    b.Line(11).Say("inner");
    b.Line(12)
        .Op16(BC_REF_MODVAR, x)
        .Op16(BC_LOAD_MODVAR, x)
        .Op(BC_PUSH_ONE)
        .Op(BC_ADD)
        .Op(BC_ASSIGN);
    // X is 1 on the first call, 1 < 2 holds and error 5 is raised. On the repeated call X is 2,
    // the comparison is false and the jump passes the raise. Because X is a module variable its
    // value outlives the failed call; with a local the run would loop.
    b.Line(13).Op16(BC_LOAD_MODVAR, x).Int(2).Op(BC_LT).Jump(BC_JUMP_FALSE, skip).Raise(5);
    b.Bind(skip);
    b.Op(BC_END_PROC);
    b.Body(main);
    b.Line(1).OnErrorGoto(0, h, handler);
    b.Line(2).Call(inner).Op(BC_CALL);
    b.Line(3).Say("done").Op(BC_END_PROC);
    b.Bind(handler);
    b.Line(4).Str("handler").Op(BC_ERL).Print(2).Op(BC_RESUME);

    std::size_t live = s->strings.LiveCount();
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), "inner\nhandler 2 \ninner\ndone\n");
    EXPECT_EQ(s->strings.LiveCount(), live);  // the failed call's local string was released
    // After the run the value stack and the frame list must both be empty, which shows that the
    // frame of the failed call was removed as well as that of the finished one.
    EXPECT_EQ(s->current->cs.top, 0);
    EXPECT_TRUE(s->current->frames.empty());
}

TEST_F(ErrorTrappingTest, AnErrorInsideAHandlerGoesToTheCaller) {
    ModuleBuilder b(*mod);
    std::uint16_t inner = b.Proc(kSymSub, "INNER");
    std::uint16_t ih = b.HandlerSlot(inner);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t mh = b.HandlerSlot(main);
    Label inner_handler, main_handler;
    b.Body(inner);
    b.Line(10).OnErrorGoto(0, ih, inner_handler);
    b.Line(11).Raise(5);
    b.Line(12).Say("not here").Op(BC_END_PROC);
    b.Bind(inner_handler);
    b.Line(13).Say("inner handler");
    b.Line(14).Raise(6);
    b.Op(BC_RESUME_NEXT);
    b.Body(main);
    b.Line(1).OnErrorGoto(0, mh, main_handler);
    b.Line(2).Call(inner).Op(BC_CALL);
    b.Line(3).Say("after").Op(BC_END_PROC);
    b.Bind(main_handler);
    b.Line(4).Str("main").Op(BC_ERR).Print(2).Op(BC_RESUME_NEXT);

    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), "inner handler\nmain 6 \nafter\n");
}

TEST_F(ErrorTrappingTest, ResumeNextHandlerAndResumeLabel) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t h = b.HandlerSlot(main), g = b.HandlerSlot(main);
    Label handler, target;
    b.Body(main);
    b.Line(1).OnErrorResumeNext(0, h);
    // The failed statement's tail is skipped; the file sub-operation's count byte (24)
    // must not be mistaken for the next statement start.
    b.Line(2).Raise(5).Op(BC_FILE).U8(3).U8(BC_LINE);
    b.Line(3).Str("next").Op(BC_ERR).Print(2);
    b.Line(4).OnErrorGoto(0, g, handler);
    b.Line(5).Raise(7);
    b.Line(6).Say("skipped");
    b.Bind(target);
    b.Line(7).Str("label").Op(BC_ERR).Print(2).Op(BC_END_PROC);
    b.Bind(handler);
    b.Line(8).Op(BC_RESUME_LABEL);
    // The operand of RESUME label is written by hand: note its position after the opcode, reserve
    // two bytes, then patch in the target. The target was bound before the handler, so its address
    // is already known here.
    target.fixups.push_back(b.Here());
    b.U16(0);
    b.Patch(target.fixups.back(), target.at);

    ASSERT_EQ(Run(main), 0);
    // RESUME NEXT keeps Err; RESUME label clears it.
    EXPECT_EQ(host.printed(), "next 5 \nlabel 0 \n");
}

TEST_F(ErrorTrappingTest, UntrappedErrorsReachTheHostWithTheirTexts) {
    enum Shape { kPlain, kInHandler };
    struct Case {
        const char* name;
        std::function<void(ModuleBuilder&)> statement;
        Shape shape;
        std::uint16_t number;
        // Compared as a prefix of the report, so the internal errors can leave out their second
        // number and the tests do not depend on it.
        const char* report;
    } cases[] = {
        {"END SUB in a handler", [](ModuleBuilder& b) { b.Op(BC_END_PROC); }, kInHandler, 19,
         "MAIN+9: No RESUME"},
        {"RESUME without error", [](ModuleBuilder& b) { b.Op(BC_RESUME); }, kPlain, 20,
         "MAIN+2: RESUME without error"},
        {"ERROR 0", [](ModuleBuilder& b) { b.Raise(0); }, kPlain, 176,
         "MAIN+2: Expression out of range"},
        {"ERROR 1000", [](ModuleBuilder& b) { b.Raise(1000); }, kPlain, 1000,
         "MAIN+2: User-defined error"},
        {"ERROR 5", [](ModuleBuilder& b) { b.Raise(5); }, kPlain, 5,
         "MAIN+2: Illegal function call"},
        {"ERROR 150 has no insert", [](ModuleBuilder& b) { b.Raise(150); }, kPlain, 150,
         "MAIN+2: Cannot find module "},
        {"ERROR n, text", [](ModuleBuilder& b) { b.Int(5).Str("my text").Op(BC_ERROR_TEXT); },
         kPlain, 5, "MAIN+2: my text"},
        {"an opcode without meaning", [](ModuleBuilder& b) { b.Op(14); }, kPlain, 51,
         "MAIN+2: Internal error[14-"},
        {"opcode 177", [](ModuleBuilder& b) { b.Op(177).U16(0).U16(0).U16(0); }, kPlain, 51,
         "MAIN+2: Internal error[177-"},
        {"FOR with a value for its control record",
         [](ModuleBuilder& b) {
             // The value 77 lies where FOR_INIT expects its control record. The loop variable and
             // the three numbers before it are in order, so the record is the one thing wrong.
             const std::uint16_t x = b.ModuleVar("X", 1);
             b.Op16(BC_REF_MODVAR, x).Int(1).Int(2).Int(1).Int(77).Op(BC_FOR_INIT).U16(0);
         },
         kPlain, 51, "MAIN+2: Internal error["},
        {"NEXT of a value", [](ModuleBuilder& b) { b.Int(77).Op(BC_FOR_NEXT).U16(0); }, kPlain, 51,
         "MAIN+2: Internal error["},
    };
    for (const Case& c : cases) {
        host.clear();
        ScriptModule* m = NewModule("MAIN");
        ModuleBuilder b(*m);
        std::uint16_t main = b.Proc(kSymSub, "MAIN");
        std::uint16_t h = b.HandlerSlot(main);
        Label handler;
        b.Body(main);
        // The untrappable errors must pass this handler by.
        if (c.shape == kPlain && c.number == 51) b.Line(1).OnErrorGoto(0, h, handler);
        if (c.shape == kInHandler)
            b.Line(1).OnErrorGoto(0, h, handler).Line(2).Raise(5);
        else
            b.Line(2), c.statement(b);
        b.Op(BC_END_PROC);
        b.Bind(handler);
        if (c.shape == kInHandler)
            b.Line(9), c.statement(b);
        else
            b.Say("trapped").Op(BC_END_PROC);
        EXPECT_EQ(ZSIRUN(session, m->id(), main, 0, nullptr), kRunFailed) << c.name;
        auto reports = ErrorReports();
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_EQ(reports[0].substr(0, std::strlen(c.report)), c.report) << c.name;
        EXPECT_EQ(host.events.back().second, c.number) << c.name;
        // Nothing may be printed: if a handler had taken one of the internal errors, trapped would
        // show up here.
        EXPECT_EQ(host.printed(), "") << c.name;
        ZSIMODULEUNLOAD(session, m->id());
    }
}

TEST_F(ErrorTrappingTest, ErrorTextsOfNumbersAndTheHostsTextAbove177) {
    // The host is asked for texts of numbers above 177. It stores a string handle through the
    // event's second value and answers 0 for 200; for 300 it answers 1, which makes the runtime
    // use the general user-defined text.
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code != ZSI_EVENT_ERROR_TEXT) return 0;
        if (e.first == 200)
            *reinterpret_cast<std::uint32_t*>(e.second) = ZSISTRINGCREATE(session, "host text", -1);
        return e.first == 200 ? 0 : 1;
    };
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Int(6).Op(BC_ERROR_STR_N).Print();
    b.Line(2).Int(200).Op(BC_ERROR_STR_N).Print();
    b.Line(3).Int(300).Op(BC_ERROR_STR_N).Print();
    // Number 0 stands for no error and gives an empty text, which is the blank line in the
    // expected output.
    b.Line(4).Int(0).Op(BC_ERROR_STR_N).Print();
    // SET_ERR sets the current error number without raising an error, so the run goes on.
    // ERROR_STR takes no operand and gives the text for that number, here 11.
    b.Line(5).Int(11).Op(BC_SET_ERR).Op(BC_ERR).Op(BC_ERROR_STR).Print(2);
    b.Op(BC_END_PROC);
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), "Overflow\nhost text\nUser-defined error\n\n 11 Division by zero\n");
}

// R calls itself without end. Run directly it has no handler, so the host gets one report. Run
// from MAIN, the error passes through the nested R frames to MAIN's handler, which has stack room
// to run because those frames are gone by then.
TEST_F(ErrorTrappingTest, StackExhaustionIsError28AndCanBeTrapped) {
    ModuleBuilder b(*mod);
    std::uint16_t r = b.Proc(kSymSub, "R");
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t h = b.HandlerSlot(main);
    Label handler;
    b.Body(r);
    b.Line(1).Call(r).Op(BC_CALL).Op(BC_END_PROC);
    b.Body(main);
    b.Line(5).OnErrorGoto(0, h, handler);
    b.Line(6).Call(r).Op(BC_CALL);
    b.Line(7).Say("after").Op(BC_END_PROC);
    b.Bind(handler);
    b.Line(8).Op(BC_ERR).Print().Op(BC_RESUME_NEXT);

    EXPECT_EQ(Run(r), kRunFailed);
    ASSERT_EQ(ErrorReports().size(), 1u);
    EXPECT_EQ(ErrorReports()[0], "MAIN+1: Out of stack space");
    EXPECT_EQ(host.events.back().second, 28u);
    EXPECT_EQ(s->current->cs.top, 0);

    host.clear();
    // This run uses the same thread as the failed one, so it also shows that running out of stack
    // left nothing behind that blocks later runs.
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), " 28 \nafter\n");
    EXPECT_EQ(s->current->cs.top, 0);
    EXPECT_TRUE(s->current->frames.empty());
}

// A procedure whose frame cannot be set up fails at its entry with 28; the run ends with 11
// after one report, and the thread is ready for the next run. A local area that reaches past
// the 16-bit stack offsets once made the return drop the run's own frame record, raise 51 and
// return there again, for ever.
TEST_F(ErrorTrappingTest, AnEntryThatFailsEndsTheRunOnce) {
    struct Case {
        const char* what;
        // Offset of the 16-bit field within the procedure's symbol record that the case overwrites
        // with value.
        std::size_t field;
        std::uint16_t value;
    } cases[] = {
        {"a local area past the 16-bit offsets", sym::kLocalSize, 65447},
        {"a local area past the stack", sym::kLocalSize, kValueStackSize},
        {"a stack need past the stack", sym::kStackNeed, 0xFFFF},
    };
    for (const Case& c : cases) {
        host.clear();
        ScriptModule* m = NewModule("HUGE");
        ModuleBuilder b(*m);
        std::uint16_t main = b.Proc(kSymSub, "MAIN");
        std::uint16_t ok = b.Proc(kSymSub, "OK");
        b.Body(main);
        b.Line(1).Say("never").Op(BC_END_PROC);
        b.Body(ok);
        b.Line(1).Say("ok").Op(BC_END_PROC);
        // Writes the size straight into MAIN's symbol record once both bodies are built. OK's
        // record keeps its proper sizes, so running it afterwards tests the thread and not the
        // damaged procedure.
        m->symbols.set_u16(static_cast<std::uint32_t>(main + c.field), c.value);
        EXPECT_EQ(ZSIRUN(session, m->id(), main, 0, nullptr), kRunFailed) << c.what;
        // Exactly one report is the point of the test: a return that raised a new error would add
        // more, or would not end at all.
        ASSERT_EQ(ErrorReports().size(), 1u) << c.what;
        EXPECT_EQ(host.events.back().second, 28u) << c.what;
        EXPECT_EQ(s->current->cs.top, 0) << c.what;
        EXPECT_TRUE(s->current->frames.empty()) << c.what;
        host.clear();
        EXPECT_EQ(ZSIRUN(session, m->id(), ok, 0, nullptr), 0) << c.what;
        EXPECT_EQ(host.printed(), "ok\n") << c.what;
        EXPECT_EQ(ZSIMODULEUNLOAD(session, m->id()), 0) << c.what;  // nothing of it runs
    }
}

// The questions are asked from inside the host's print event, while INNER is still running under
// MAIN and both handlers are set. INNER's handler covers just 11, and MAIN's covers any error.
TEST_F(ErrorTrappingTest, IsErrorTrappedLooksAtTheActiveHandlers) {
    std::vector<std::uint16_t> answers;
    host.answer = [&](ZSISESSION ss,
                      const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_PRINT_LINE) {
            // The last argument 1 limits the search to the running procedure and 0 includes its
            // callers. So 11 with 1 finds INNER's handler, 5 with 1 finds none, and 5 with 0 finds
            // MAIN's, giving 1, 0, 1.
            answers.push_back(ZSIISERRORTRAPPED(ss, 0, 11, 1));
            answers.push_back(ZSIISERRORTRAPPED(ss, 0, 5, 1));
            answers.push_back(ZSIISERRORTRAPPED(ss, 0, 5, 0));
        }
        return 0;
    };
    ModuleBuilder b(*mod);
    std::uint16_t inner = b.Proc(kSymSub, "INNER");
    std::uint16_t ih = b.HandlerSlot(inner);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t mh = b.HandlerSlot(main);
    b.Body(inner);
    // The printed line triggers the host event. It has to come after ON ERROR, or INNER's handler
    // would not yet be active when the host asks.
    b.Line(1).OnErrorResumeNext(11, ih).Say("ask").Op(BC_END_PROC);
    b.Body(main);
    b.Line(2).OnErrorResumeNext(0, mh).Call(inner).Op(BC_CALL).Op(BC_END_PROC);
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(answers, (std::vector<std::uint16_t>{1, 0, 1}));
}

}  // namespace
}  // namespace merok::script::testing
