// Calls and returns, argument kinds, GOSUB and the statement events of hand-assembled code.
#include "script/runtime/tests/script_fixture.h"

#include "script/core/values/value_strings.h"

namespace merok::script::testing {
namespace {

// Type words as the builder expects them. ModuleVar gives the 0 of kVariant 16 bytes and the
// others 8.
constexpr std::uint16_t kInt = 1, kLong = 2, kString = 6, kVariant = 0;

using CallsTest = ScriptTest;

TEST_F(CallsTest, FunctionResultGoesToTheHostAndArgumentsBindByType) {
    ModuleBuilder b(*mod);
    // FUNCTION F(a AS INTEGER, s AS STRING) AS STRING: PRINT a; s: F = s
    std::uint16_t f = b.Proc(kSymFunction, "F", {kInt, kString}, kString);
    // The declaration list of a FUNCTION starts with its nameless result, so the first real
    // parameter is the second entry.
    std::uint16_t p0 = b.Get16(b.Get16(f + sym::kLocalFirst) + sym::kNextDecl);
    std::uint16_t p1 = b.Get16(p0 + sym::kNextDecl);
    std::uint16_t res = b.Get16(f + sym::kLocalFirst);
    b.Body(f);
    b.Line(1).Op16(BC_LOAD_PARAM, p0).Op16(BC_LOAD_PARAM, p1).Print(2);
    // Assigning to the function's name is a store into parameter 0: push its reference, push the
    // value, assign.
    b.Line(2).Op16(BC_REF_PARAM, res).Op16(BC_LOAD_PARAM, p1).Op(BC_ASSIGN);
    b.Op(BC_END_PROC);

    // The slot is passed to two runs, so the test keeps its string until the end and gives it back
    // there.
    ValueSlot text = MakeEmptySlot();
    text.setString(ZSISTRINGCREATE(session, "hi", -1));
    ASSERT_EQ(Run(f, {Integer(7), text}), 0);
    EXPECT_EQ(host.printed(), " 7 hi\n");
    EXPECT_EQ(Result().type, VtString);
    EXPECT_EQ(StringText(*s, Result().v.str), "hi");

    // Wrong types and counts are refused before anything runs.
    host.clear();
    // The same two values in swapped order, so only the types can be the reason for the refusal.
    // The next call has the right type but one argument too few.
    EXPECT_EQ(Run(f, {text, Integer(7)}), ZSI_S_ARGTYPE);
    EXPECT_EQ(Run(f, {Integer(7)}), ZSI_S_ARGCOUNT);
    // PRINT reaches the host as an event, so an empty list shows that not even the first statement
    // ran.
    EXPECT_TRUE(host.events.empty());
    ZSISTRINGDEREF(session, text.v.str);
}

TEST_F(CallsTest, ByReferenceArgumentChangesTheCallersVariable) {
    ModuleBuilder b(*mod);
    // X is a LONG while the code assigns the INTEGER 5, so the store has to go through both
    // references and convert on the way.
    std::uint16_t x = b.ModuleVar("X", kLong);
    // SUB Bump(v AS LONG): v = 5    (v passed by reference)
    std::uint16_t bump = b.Proc(kSymSub, "BUMP", {kLong});
    std::uint16_t v = b.Get16(bump + sym::kLocalFirst);
    // SUB Pass(w AS LONG): Bump w   (a by-reference parameter passes its reference on)
    std::uint16_t pass = b.Proc(kSymSub, "PASS", {kLong});
    std::uint16_t w = b.Get16(pass + sym::kLocalFirst);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(bump);
    b.Line(10).Op16(BC_REF_PARAM, v).Int(5).Op(BC_ASSIGN).Op(BC_END_PROC);
    b.Body(pass);
    // w already holds a reference. Loading it with BC_REF_PARAM must hand on the reference to X
    // and not one to w itself, or the 5 would never reach X.
    b.Line(20).Call(bump).Op16(BC_REF_PARAM, w).Op(BC_CALL).Op(BC_END_PROC);
    b.Body(main);
    // The usual order of a call: open the frame, push the arguments, then BC_CALL.
    b.Line(30).Call(pass).Op16(BC_REF_MODVAR, x).Op(BC_CALL);
    b.Line(31).Op16(BC_LOAD_MODVAR, x).Print().Op(BC_END_PROC);

    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), " 5 \n");
}

TEST_F(CallsTest, FunctionResultIsPushedForTheCallerAndLocalsStartEmpty) {
    ModuleBuilder b(*mod);
    // FUNCTION Twice(n AS INTEGER) AS Variant: DIM t: PRINT t; n: Twice = n
    std::uint16_t twice = b.Proc(kSymFunction, "TWICE", {kInt}, kVariant);
    std::uint16_t res = b.Get16(twice + sym::kLocalFirst);
    std::uint16_t n = b.Get16(res + sym::kNextDecl);
    // A local of type word 0 gets 16 bytes, the size ModuleVar also uses for it.
    std::uint16_t t = b.Local(twice, "T", kVariant, 16);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(twice);
    // T is printed before anything is stored in it. The next line leaves "junk" behind, so a
    // second call that reused the old contents would print "junk" ahead of the 9.
    b.Line(1).Op16(BC_LOAD_LOCAL, t).Op16(BC_LOAD_PARAM, n).Print(2);
    b.Line(2).Op16(BC_REF_LOCAL, t).Str("junk").Op(BC_ASSIGN);
    b.Line(3).Op16(BC_REF_PARAM, res).Op16(BC_LOAD_PARAM, n).Op(BC_ASSIGN).Op(BC_END_PROC);
    b.Body(main);
    // The first result stays on the stack while the second call runs, and the closing PRINT takes
    // both: 4, then 9.
    b.Line(10).Call(twice).Int(4).Op(BC_CALL).Call(twice).Int(9).Op(BC_CALL).Print(2).Op(
        BC_END_PROC);

    ASSERT_EQ(Run(main), 0);
    // Each call starts with an EMPTY local; both results reach the caller's PRINT.
    EXPECT_EQ(host.printed(), " 4 \n 9 \n 4  9 \n");
}

TEST_F(CallsTest, GosubReturnsAfterTheCallAndReturnWithoutGosubIsError3) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    Label sub, done;
    b.Body(main);
    b.Line(1).Jump(BC_GOSUB, sub);
    b.Line(2).Say("back").Jump(BC_GOSUB, sub);
    // Without this jump the code would run on into the subroutine and meet its RETURN with no
    // GOSUB pending, one line too early.
    b.Line(3).Jump(BC_JUMP, done);
    b.Bind(sub);
    b.Line(4).Say("in").Op(BC_RETURN);
    b.Bind(done);
    b.Line(5).Op(BC_RETURN);
    b.Op(BC_END_PROC);

    EXPECT_EQ(Run(main), kRunFailed);
    EXPECT_EQ(host.printed(), "in\nback\nin\n");
    // The part before the plus sign is the module's name, not the procedure's. The same form
    // appears below for code that belongs to no procedure.
    EXPECT_EQ(ErrorReports(), std::vector<std::string>{"MAIN+5: RETURN without GOSUB"});
}

TEST_F(CallsTest, OnGotoSelectsAnEntryOrFallsThroughOrRaises176) {
    // With two entries, 0 and 3 select nothing and fall through. -1 and 256 end the run with
    // status 11 and print nothing.
    struct Case {
        std::int16_t n;
        const char* printed;
        std::uint16_t status;
    } cases[] = {{1, "one\n", 0},  {2, "two\n", 0}, {0, "none\n", 0},
                 {3, "none\n", 0}, {-1, "", 11},    {256, "", 11}};
    for (const Case& c : cases) {
        host.clear();
        // Each case gets a module of its own, because a builder only appends code. It is unloaded
        // at the end of the pass.
        ScriptModule* m = NewModule("ONGOTO");
        ModuleBuilder b(*m);
        std::uint16_t main = b.Proc(kSymSub, "MAIN");
        Label one, two, end;
        b.Body(main);
        b.Line(1).Int(c.n).Op(BC_ON_GOTO).U8(2);
        // The table entries after the count byte are bare operands without an opcode, so Jump
        // can't write them. Their fixups are recorded by hand, each just before its placeholder,
        // and each distance is counted from the end of its own entry.
        one.fixups.push_back(b.Here());
        b.U16(0);
        two.fixups.push_back(b.Here());
        b.U16(0);
        // Execution comes here straight after the table when no entry is selected.
        b.Say("none").Jump(BC_JUMP, end);
        b.Bind(one);
        b.Say("one").Jump(BC_JUMP, end);
        b.Bind(two);
        b.Say("two");
        b.Bind(end);
        b.Op(BC_END_PROC);
        EXPECT_EQ(ZSIRUN(session, m->id(), main, 0, nullptr), c.status) << c.n;
        EXPECT_EQ(host.printed(), c.printed) << c.n;
        ZSIMODULEUNLOAD(session, m->id());
    }
}

TEST_F(CallsTest, ConditionalJumpsTreatNullAsFalse) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    Label a, c;
    b.Body(main);
    // NULL has to take the jump on false here and must not take the jump on true below. Both texts
    // are needed to tell the two opcodes apart.
    b.Line(1).Op(BC_PUSH_NULL).Jump(BC_JUMP_FALSE, a).Say("no jump on false");
    b.Bind(a);
    b.Line(2).Op(BC_PUSH_NULL).Jump(BC_JUMP_TRUE, c).Say("fell through");
    b.Bind(c);
    b.Op(BC_END_PROC);
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), "fell through\n");
}

TEST_F(CallsTest, InterpreterInformationAndTheYieldFunction) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    // BC_INFO takes its selector from the stack. 1 gives the current line, 12; 2 gives the
    // procedure's name and 3 the module's, both MAIN here, hence "MAINMAIN".
    b.Line(12).Int(1).Op(BC_INFO).Int(2).Op(BC_INFO).Int(3).Op(BC_INFO).Int(7).Op(BC_INFO).Print(4);
    b.Line(13).Op(BC_BUILTIN).U8(22).Print();
    b.Op(BC_END_PROC);
    // The code from here on lies behind the end of MAIN and belongs to no procedure. It is started
    // by its offset and closed with BC_END instead of BC_END_PROC.
    std::uint16_t level = static_cast<std::uint16_t>(mod->code.used);
    b.Int(2).Op(BC_INFO).Print().Op(BC_END);

    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), " 12 MAINMAIN 7 \n 0 \n");
    host.clear();
    ASSERT_EQ(RunCodeAt(*mod, level, false, *s->current), 0);
    EXPECT_EQ(host.printed(), "#NULL#\n");  // no procedure at module level
}

TEST_F(CallsTest, ModuleEntryCodeRunsOnceEvenWhenTheLoaderRanIt) {
    struct Case {
        // Both runs below are counted together: with state 0 the entry code prints once and not
        // twice, and with either flag set it doesn't print at all.
        std::uint16_t state;
        const char* printed;
    } cases[] = {{0, "init\n"}, {kModEntryCodeRan, ""}, {kModCompiledHere, ""}};
    for (const Case& c : cases) {
        host.clear();
        ScriptModule* m = CreateModule(*s, "LOADED");
        AddLoadedModule(*s, *m);
        // The state must be set before the first run, since that run decides whether the entry
        // code is executed.
        m->state_flags = c.state;
        ModuleBuilder b(*m);
        // The code is emitted without a Proc, so it stands at the start of the module's code. The
        // runs below reach it by passing 0 as the procedure.
        b.Say("init").Op(BC_END_PROC);
        EXPECT_EQ(ZSIRUN(session, m->id(), 0, 0, nullptr), 0);
        EXPECT_EQ(ZSIRUN(session, m->id(), 0, 0, nullptr), 0);
        EXPECT_EQ(host.printed(), c.printed) << c.state;
        ZSIMODULEUNLOAD(session, m->id());
    }
}

}  // namespace
}  // namespace merok::script::testing

namespace merok::script::testing {
namespace {

using CompilerRunsTest = ScriptTest;

TEST_F(CompilerRunsTest, ConstantExpressionsDeliverTheirValueAndFailSilently) {
    ModuleBuilder b(*mod);
    std::uint16_t good = static_cast<std::uint16_t>(b.Here());
    // The opcode is reached by its distance from BC_ADD, so this relies on the order of the opcode
    // list. 6 * 7 gives the 42 expected below.
    b.Int(6).Int(7).Op(BC_ADD + 2).Op(BC_END_PROC);  // BC_MUL
    std::uint16_t bad = static_cast<std::uint16_t>(b.Here());
    b.Raise(5).Op(BC_END_PROC);
    ValueSlot out = MakeEmptySlot();
    ASSERT_EQ(RunConstantExpression(*mod, good, out, *s), 0);
    EXPECT_EQ(out.type, VtInteger);
    EXPECT_EQ(out.v.i16, 42);
    // The failure comes back only as a status. No report reaches the host, unlike the failing run
    // in the next test.
    EXPECT_EQ(RunConstantExpression(*mod, bad, out, *s), kRunFailed);
    EXPECT_TRUE(ErrorReports().empty());
    EXPECT_EQ(s->current->cs.top, 0);
}

TEST_F(CompilerRunsTest, UseAsksTheHostAndLinksOrFails) {
    ScriptModule* lib = NewModule("LIB");
    ModuleBuilder b(*mod);
    std::uint16_t code = static_cast<std::uint16_t>(b.Here());
    // The operands are name offsets, so both names are interned while the line is being built. The
    // known module comes first, to show that its link outlives the failure of the second.
    b.Line(1).Op16(BC_USE, b.Intern("lib")).Op16(BC_USE, b.Intern("missing")).Op(BC_END_PROC);
    host.answer = [&](ZSISESSION, const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code != ZSI_EVENT_USE_MODULE) return 0;
        // The answer is the module id written into the request, not the return value, which is 0
        // either way. For "missing" the request stays as it was, and the interpreter raises the
        // error.
        if (e.text == "lib") reinterpret_cast<ZSIUSEREQUEST*>(e.second)->module = lib->id();
        return 0;
    };
    EXPECT_EQ(RunImmediateCode(*mod, code, *s), kRunFailed);
    EXPECT_EQ(ErrorReports(), std::vector<std::string>{"MAIN+1: Cannot find module missing"});
    ZSIENUM e = 0;
    // The enumeration lists the modules linked by the run above. It has to be closed again with
    // the END call.
    ASSERT_EQ(ZSIMODULEUSEENUMBEGIN(session, mod->id(), &e, 1), 0);
    ZSIMODULEENUMENTRY entry{};
    EXPECT_EQ(ZSIMODULEUSEENUMNEXT(session, e, &entry), 0);
    EXPECT_EQ(entry.module, lib->id());
    ZSIMODULEUSEENUMEND(session, e);
}

}  // namespace
}  // namespace merok::script::testing

namespace merok::script::testing {
namespace {

using ForLoopTest = ScriptTest;

TEST_F(ForLoopTest, LoopsRunTheirPassesAndNextNeedsAnInitialisedLoop) {
    struct Case {
        std::int16_t from, to, step;
        const char* printed;
        std::uint16_t status;
    } cases[] = {
        {1, 3, 1, " 1 \n 2 \n 3 \ndone\n", 0},
        {3, 1, -1, " 3 \n 2 \n 1 \ndone\n", 0},
        {5, 1, 1, "done\n", 0},  // no pass at all
    };
    for (const Case& c : cases) {
        host.clear();
        ScriptModule* m = NewModule("LOOPS");
        ModuleBuilder b(*m);
        std::uint16_t main = b.Proc(kSymSub, "MAIN");
        // The loop variable is an INTEGER in 4 bytes. The nameless 16-byte local after it holds
        // the state that BC_FOR_INIT sets up and BC_FOR_NEXT reads.
        std::uint16_t i = b.Local(main, "I", 1, 4);
        std::uint16_t control = b.Local(main, "", 0, 16);
        Label body, done;
        b.Body(main);
        // BC_FOR_INIT expects these in order: the variable's reference, start, limit, step, and
        // the control slot's reference.
        b.Line(1)
            .Op16(BC_REF_LOCAL, i)
            .Int(c.from)
            .Int(c.to)
            .Int(c.step)
            .Op16(BC_REF_LOCAL, control);
        // Taken when there is no pass at all: 5 to 1 with step 1 goes straight to done.
        b.Jump(BC_FOR_INIT, done);
        b.Bind(body);
        b.Line(2).Op16(BC_LOAD_LOCAL, i).Print();
        // While passes remain this jumps back to body. That label is already bound, so Jump
        // patches the negative distance at once.
        b.Line(3).Op16(BC_REF_LOCAL, control).Jump(BC_FOR_NEXT, body);
        b.Bind(done);
        b.Line(4).Say("done");
        // A second NEXT on the same slot must fail, whether the loop ran out or never started.
        // That is why each case ends in kRunFailed after printing "done".
        b.Line(5).Op16(BC_REF_LOCAL, control).Jump(BC_FOR_NEXT, body);  // the loop is over
        b.Op(BC_END_PROC);
        EXPECT_EQ(ZSIRUN(session, m->id(), main, 0, nullptr), kRunFailed) << c.from;
        EXPECT_EQ(host.printed(), c.printed) << c.from;
        EXPECT_EQ(ErrorReports(), std::vector<std::string>{"LOOPS+5: FOR loop not initialized"})
            << c.from;
        ZSIMODULEUNLOAD(session, m->id());
    }
}

}  // namespace
}  // namespace merok::script::testing
