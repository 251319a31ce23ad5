// Sessions, threads and runs through the exports: nesting, suspension, host answers,
// errors raised by the host, and the checks on handles.
#include "script/runtime/tests/script_fixture.h"

#include <chrono>
#include <thread>

#include "script/runtime/interpreter/run_clock.h"

namespace merok::script::testing {
namespace {

using SessionsTest = ScriptTest;
using Event = merok::testkit::RecordingHost::Event;

TEST_F(SessionsTest, ARunSendsItsEventsInOrder) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Str("a").Op(BC_PRINT_COMMA).Str("b").Op(BC_PRINT_NOLF).U8(3);
    b.Line(2).Str("c").Print();
    // Tab 8 puts "d" in column 8, behind seven blanks.
    b.Line(3).Int(8).Op(BC_PRINT_TAB).Str("d").Print(2);
    b.Line(4).Op(BC_STOP);
    b.Line(5).Raise(11);
    b.Op(BC_END_PROC);
    SetTickSource([] { return 0u; });  // no poll falls due

    EXPECT_EQ(Run(main), kRunFailed);
    EXPECT_EQ(host.codes(), (std::vector<std::uint16_t>{ZSI_EVENT_PRINT_OPEN, ZSI_EVENT_PRINT_LINE,
                                                        ZSI_EVENT_PRINT_LINE, ZSI_EVENT_STOP,
                                                        ZSI_EVENT_RUN_ERROR}));
    EXPECT_EQ(host.events[0].text, "a            b");  // the open line so far
    // The open line's text is not counted twice: the finished line brings it again together with
    // "c".
    EXPECT_EQ(host.printed(), "a            bc\n       d\n");
    EXPECT_EQ(host.events[3].second, s->main_thread->handle);
    EXPECT_EQ(ErrorReports(), std::vector<std::string>{"MAIN+5: Division by zero"});
    EXPECT_EQ(host.events[4].second, 11u);
}

// Each printed "x" makes the host start the same procedure again from inside its callback, so the
// runs stack up until one is refused.
TEST_F(SessionsTest, RunsNestSixtyFourDeepAndTheNextIsRefused) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Say("x").Op(BC_END_PROC);
    std::vector<std::uint16_t> inner;
    int depth = 0;
    host.answer = [&](ZSISESSION ss, const Event& e) -> std::uint16_t {
        // The bound of 80 only ends the recursion should no run ever be refused; the limit of 64
        // is reached well before it.
        if (e.code == ZSI_EVENT_PRINT_LINE && ++depth < 80) {
            inner.push_back(0);
            // The slot is remembered by index, since the nested callbacks push more entries before
            // this run returns: the last entry is then no longer this one, and the vector may have
            // moved.
            std::size_t mine = inner.size() - 1;
            inner[mine] = ZSIRUN(ss, mod->id(), main, 0, nullptr);
        }
        return 0;
    };
    EXPECT_EQ(Run(main), 0);
    // 64 runs were in progress when the 65th was asked for; every run in between finished.
    ASSERT_EQ(inner.size(), 64u);
    // The outermost run is not in the list, so the 63 nested runs that finish make 64 in progress
    // with it, and the 64th entry is the refusal.
    EXPECT_EQ(inner.back(), kRunTooDeep);
    EXPECT_EQ(std::count(inner.begin(), inner.end(), 0), 63);
    // The refused run must leave nothing behind either: both the depth count and the call stack
    // are back at their start.
    EXPECT_EQ(s->run_depth, 0);
    EXPECT_EQ(s->current->cs.top, 0);
}

// Each case suspends a fresh module's run with one host answer, checks what was printed up to
// then, and resumes it to the end.
TEST_F(SessionsTest, SuspendedRunsResumeAtTheRightStatement) {
    struct Case {
        std::uint16_t event;
        std::uint16_t answer;
        const char* before;
        const char* after;
    } cases[] = {
        {ZSI_EVENT_STATEMENT, 2, "one\n", "two\nthree\n"},  // a poll: resume at the next statement
        {ZSI_EVENT_BREAKPOINT, 3, "one\n",
         "two\nthree\n"},                              // a breakpoint: resume runs the statement
        {ZSI_EVENT_STOP, 2, "one\ntwo\n", "three\n"},  // STOP
    };
    for (const Case& c : cases) {
        host.clear();
        ScriptModule* m = NewModule("SUSPEND");
        ModuleBuilder b(*m);
        std::uint16_t main = b.Proc(kSymSub, "MAIN");
        b.Body(main);
        b.Line(1).Say("one");
        if (c.event == ZSI_EVENT_BREAKPOINT)
            b.Op16(BC_LINE_BP, 2);
        else
            b.Op(BC_STMT);
        b.Say("two");
        if (c.event == ZSI_EVENT_STOP) b.Op(BC_STOP);
        b.Line(3).Say("three").Op(BC_END_PROC);
        // Set anew in each round, because the entry names the module made in this round.
        s->breakpoints = {Breakpoint{m, 2, kBreakpointEnabled, 1}};
        std::uint32_t tick = 0;
        SetTickSource([&] { return tick; });
        bool once = true;
        host.answer = [&](ZSISESSION, const Event& e) -> std::uint16_t {
            // Printing "one" moves the tick, which makes a poll fall due at the next statement
            // mark; without this the first case would never be asked.
            if (e.code == ZSI_EVENT_PRINT_LINE) ++tick;  // each line takes a tick
            // Only the first matching event suspends. Later ones get 0, so that the resumed run
            // can reach its end.
            if (e.code == c.event && once) {
                once = false;
                return c.answer;
            }
            return 0;
        };
        // The host's answer comes back as the result of the run: 2 or 3 here, not an error status.
        EXPECT_EQ(ZSIRUN(session, m->id(), main, 0, nullptr), c.answer) << c.event;
        EXPECT_EQ(host.printed(), c.before) << c.event;
        // From here on only the output of the resumed part is collected, so a statement that ran
        // twice would show.
        host.clear();
        EXPECT_EQ(ZSIRESUME(session), 0) << c.event;
        EXPECT_EQ(host.printed(), c.after) << c.event;
        EXPECT_EQ(ZSIRESUME(session), 0);  // an idle thread returns at once
        ZSIMODULEUNLOAD(session, m->id());
    }
}

// Six statement starts give six chances to poll. At tick 10 none is due for "1" and "2"; the jump
// to 15 allows one before "3", and the tick then stands still below 16.
TEST_F(SessionsTest, TheHostIsPolledAtMostOncePerTick) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    for (char c = '1'; c <= '6'; ++c) b.Op(BC_STMT).Say(std::string(1, c));
    b.Op(BC_END_PROC);
    std::uint32_t tick = 10;  // the first poll falls due at tick 11
    SetTickSource([&] { return tick; });
    host.answer = [&](ZSISESSION, const Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_PRINT_LINE && e.text == "2")
            tick += 5;  // time passes once, after the second line
        return 0;
    };
    ASSERT_EQ(Run(main), 0);
    // One poll at the first statement start after the tick moved; the next is due at 16.
    EXPECT_EQ(host.codes(), (std::vector<std::uint16_t>{ZSI_EVENT_PRINT_LINE, ZSI_EVENT_PRINT_LINE,
                                                        ZSI_EVENT_STATEMENT, ZSI_EVENT_PRINT_LINE,
                                                        ZSI_EVENT_PRINT_LINE, ZSI_EVENT_PRINT_LINE,
                                                        ZSI_EVENT_PRINT_LINE}));
}

// With the system clock: the first poll falls due while statement starts read the clock
// themselves, and makes the clock thread, which paces the polls of the next runs.
TEST_F(SessionsTest, TheSystemClockPacesThePollsBeforeAndAfterItsThreadRuns) {
    ModuleBuilder b(*mod);
    std::uint16_t x = b.ModuleVar("X", 1);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    Label top;
    b.Body(main);
    b.Bind(top);
    b.Line(1).Say("x");
    // X = X + 1 overflows after 32767 rounds: a run that is never polled fails.
    b.Line(2)
        .Op16(BC_REF_MODVAR, x)
        .Op16(BC_LOAD_MODVAR, x)
        .Op(BC_PUSH_ONE)
        .Op(BC_ADD)
        .Op(BC_ASSIGN)
        .Jump(BC_JUMP, top);
    b.Op(BC_END_PROC);
    SetTickSource(nullptr);
    // The sleep makes real time pass in each round: 32767 rounds of at least 100 microseconds take
    // more than three seconds, ample time for a poll to fall due.
    host.answer = [](ZSISESSION, const Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_PRINT_LINE)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The poll is the only way out of the endless loop other than the overflow, so a result of
        // kRunStopped proves that the host was asked.
        return e.code == ZSI_EVENT_STATEMENT ? std::uint16_t{ZSI_ANSWER_STOP}
                                             : std::uint16_t{ZSI_ANSWER_GO_ON};
    };
    // The first run starts without the clock thread and the second with it; both must end with a
    // poll as their last event.
    for (int run = 0; run < 2; ++run) {
        host.clear();
        EXPECT_EQ(Run(main), kRunStopped) << run;
        EXPECT_EQ(host.codes().back(), ZSI_EVENT_STATEMENT) << run;
    }
    EXPECT_FALSE(g_tick_direct.load());  // the thread keeps the tick now
}

// One program runs three times under different host answers. Its handler would print "trapped" and
// go on, so an empty output shows that neither the stop nor the error went through it.
TEST_F(SessionsTest, HostAnswersStopTheRunOrFailIt) {
    ModuleBuilder b(*mod);
    std::uint16_t x = b.ModuleVar("X", 1);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t h = b.HandlerSlot(main);
    Label handler;
    b.Body(main);
    b.Line(1).OnErrorGoto(0, h, handler);
    b.Line(2).Op16(BC_REF_MODVAR, x).Int(42).Op(BC_ASSIGN);
    b.Line(3).Op(BC_STOP);
    // This builtin sends the yield event that the second run answers with 5.
    b.Line(4).Op(BC_BUILTIN).U8(3);
    b.Line(5).Say("end").Op(BC_END_PROC);
    b.Bind(handler);
    b.Say("trapped").Op(BC_RESUME_NEXT);

    // 11 to STOP: the run unwinds like END and answers 10; the module keeps its variables.
    host.answer = [](ZSISESSION, const Event& e) -> std::uint16_t {
        return e.code == ZSI_EVENT_STOP ? 11 : 0;
    };
    EXPECT_EQ(Run(main), kRunStopped);
    EXPECT_EQ(host.printed(), "");
    std::int16_t value;
    // The symbol's storage field holds the variable's offset in the module's data. The bytes are
    // copied out, so the offset need not be aligned for an integer.
    std::memcpy(&value, mod->data.bytes().data() + b.Get16(x + sym::kStorage), 2);
    EXPECT_EQ(value, 42);

    // 5 to the yield statement is an untrappable error 51.
    host.clear();
    host.answer = [](ZSISESSION, const Event& e) -> std::uint16_t {
        return e.code == ZSI_EVENT_YIELD ? 5 : 0;
    };
    EXPECT_EQ(Run(main), kRunFailed);
    EXPECT_EQ(host.printed(), "");
    ASSERT_EQ(ErrorReports().size(), 1u);
    EXPECT_EQ(ErrorReports()[0], "MAIN+4: Internal error[26-5]");
    EXPECT_EQ(host.events[1].first, ZSI_YIELD_STATEMENT);

    // With host events off STOP and the yield send nothing.
    host.clear();
    host.answer = nullptr;
    // Printed lines still reach the host with events off, so "end" is the one event left.
    s->debugger_off = 1;
    EXPECT_EQ(Run(main), 0);
    EXPECT_EQ(host.codes(), std::vector<std::uint16_t>{ZSI_EVENT_PRINT_LINE});
}

// With a suspend request pending, resuming does not return but keeps sending yield events. The
// answers 0, 1, 5 and 12 are each followed by another question, and only 2 ends the wait.
TEST_F(SessionsTest, AWaitingRunAsksAgainUntilTheHostSuspendsIt) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(1).Op(BC_STMT).Say("on").Op(BC_END_PROC);
    // Events are off, which silences a yield statement, yet the waiting yield is still sent.
    s->debugger_off = 1;
    std::vector<std::uintptr_t> firsts;
    std::uint16_t answers[] = {0, 1, 5, 12, 2};
    host.answer = [&](ZSISESSION, const Event& e) -> std::uint16_t {
        if (e.code != ZSI_EVENT_YIELD) return 0;
        firsts.push_back(e.first);
        // One answer is used up per question, so the 2 has to stand last: a sixth question would
        // read past the array.
        return answers[firsts.size() - 1];
    };
    s->main_thread->cs.flags |= kRfSuspendRequest;
    EXPECT_EQ(ZSIRESUME(session), 2);
    EXPECT_EQ(firsts, std::vector<std::uintptr_t>(5, ZSI_YIELD_WAITING));
    // The request is taken back by hand, so that the next run executes its statements instead of
    // waiting.
    s->main_thread->cs.flags &= static_cast<std::uint16_t>(~kRfSuspendRequest);
    EXPECT_EQ(Run(main), 0);
    EXPECT_EQ(host.printed(), "on\n");
}

TEST_F(SessionsTest, AnErrorRaisedByTheHostIsTrappedAfterItsCallbackReturns) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    std::uint16_t h = b.HandlerSlot(main);
    Label handler;
    b.Body(main);
    b.Line(1).OnErrorGoto(0, h, handler);
    b.Line(2).Say("ask");
    b.Line(3).Say("next").Op(BC_END_PROC);
    b.Bind(handler);
    b.Line(4).Op(BC_ERR).Op(BC_ERROR_STR).Print(2).Op(BC_RESUME_NEXT);
    // Starts at a value other than 0, so that the 0 expected later can only come from the call in
    // the callback.
    std::uint16_t raised = 99;
    bool returned = false;
    host.answer = [&](ZSISESSION ss, const Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_PRINT_LINE && e.text == "ask") {
            raised = ZSIRAISEERROR(ss, 0, 1001, "from the host");
            returned = true;  // the host's own frame goes on to its end
        }
        return 0;
    };
    EXPECT_EQ(ZSIRAISEERROR(session, 0, 5, nullptr), ZSI_S_NORESOURCE);  // nothing runs
    ASSERT_EQ(Run(main), 0);
    EXPECT_TRUE(returned);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(host.printed(), "ask\n 1001 from the host\nnext\n");
}

// Handles of a second session and of an unloaded module are passed to the first session, which
// must refuse them without changing its own state.
TEST_F(SessionsTest, ExportsRefuseHandlesThatAreGoneOrForeign) {
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN", {1});
    b.Body(main);
    b.Op(BC_END_PROC);
    // A symbol of the right module but of the wrong kind, for the case without a procedure.
    std::uint16_t not_proc = b.ModuleVar("V", 1);

    ZSISESSION other = 0;
    ASSERT_EQ(ZSIOPEN("other", "", nullptr, &other), 0);
    ZSITHREAD foreign = 0;
    ASSERT_EQ(ZSITHREADCREATE(other, &foreign), 0);
    ZSIMODULE foreign_module = ZSIMODULEFIND(other, "default");
    ASSERT_NE(foreign_module, 0u);

    ValueSlot one = Integer(1);
    auto* args = reinterpret_cast<const ZSIVALUESLOT*>(&one);
    // Loaded and unloaded again, so the handle was once valid in this very session.
    ZSIMODULE gone = NewModule("GONE")->id();
    ASSERT_EQ(ZSIMODULEUNLOAD(session, gone), 0);
    // The calls run while the array is being filled, from top to bottom; the loop below only
    // compares the collected results. A new row that changes the session therefore affects the
    // rows after it.
    struct Case {
        const char* what;
        ZSISTATUS status;
        ZSISTATUS expected;
    } cases[] = {
        {"run", ZSIRUN(session, mod->id(), main, 1, args), 0},
        {"run, wrong count", ZSIRUN(session, mod->id(), main, 0, nullptr), ZSI_S_ARGCOUNT},
        {"run, no procedure", ZSIRUN(session, mod->id(), not_proc, 0, nullptr), ZSI_S_BADSYMBOL},
        {"run, count without array", ZSIRUN(session, mod->id(), main, 1, nullptr), ZSI_S_BADARG},
        {"run, unloaded module", ZSIRUN(session, gone, main, 1, args), ZSI_S_BADARG},
        {"run, foreign module", ZSIRUN(session, foreign_module, 0, 0, nullptr), ZSI_S_BADARG},
        {"run, closed session", ZSIRUN(0x12345, mod->id(), main, 1, args), ZSI_S_BADARG},
        {"resume, no session", ZSIRESUME(0), ZSI_S_BADARG},
        {"delete the main thread", ZSITHREADDELETE(session, 1), ZSI_S_ACCESS},
        {"delete a null thread", ZSITHREADDELETE(session, 0), ZSI_S_ACCESS},
        {"delete a foreign thread", ZSITHREADDELETE(session, foreign), ZSI_S_BADARG},
        {"info of a foreign thread", ZSITHREADINFO(session, foreign, nullptr), ZSI_S_BADARG},
        {"raise error, foreign thread", ZSIRAISEERROR(session, foreign, 5, nullptr), ZSI_S_BADARG},
        {"raise event", ZSIRAISEEVENT(session, 7, 1, 0, nullptr), ZSI_S_NOTAVAILABLE},
        {"raise event, bad arguments", ZSIRAISEEVENT(session, 7, 1, 2, nullptr), ZSI_S_BADARG},
        {"open without out-parameter", ZSIOPEN("a", "b", nullptr, nullptr), ZSI_S_BADARG},
        {"compare procedure, no session", ZSISTRINGCOMPARESET(0, nullptr), ZSI_S_BADARG},
        {"close no session", ZSICLOSE(0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    // The export returns the thread that was current before the call. A foreign handle gives the
    // same return value but switches nothing.
    EXPECT_EQ(ZSITHREADSET(session, foreign), s->main_thread->handle);  // nothing changes
    EXPECT_EQ(s->current, s->main_thread);
    EXPECT_EQ(ZSICLOSE(other), 0);
    // The session handle itself is stale now, so the lookup yields 0 rather than a thread's value.
    EXPECT_EQ(ZSITHREADREFCONGET(other, 1), 0u);
}

TEST_F(SessionsTest, ThreadsAreMadeSwitchedAndDeleted) {
    ZSITHREAD t = 0;
    ASSERT_EQ(ZSITHREADCREATE(session, &t), 0);
    // New handles start above the small numbers, so they cannot be mistaken for the 1 that names
    // the main thread.
    EXPECT_GE(t, 0x10000u);
    EXPECT_EQ(ZSITHREADCREATE(session, nullptr), ZSI_S_BADARG);
    EXPECT_EQ(ZSITHREADSET(session, t), s->main_thread->handle);
    EXPECT_EQ(ZSITHREADSET(session, 1), t);  // 1: the main thread
    // Setting returns the previous value, which is 0 for a new thread.
    EXPECT_EQ(ZSITHREADREFCONSET(session, t, 77), 0u);
    EXPECT_EQ(ZSITHREADREFCONGET(session, t), 77u);

    // A thread inside a run cannot go.
    ModuleBuilder b(*mod);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(main);
    b.Line(3).Say("in").Op(BC_END_PROC);
    std::vector<ZSISTATUS> deletes;
    ZSITHREADINFODATA info{};
    host.answer = [&](ZSISESSION ss, const Event&) -> std::uint16_t {
        deletes.push_back(ZSITHREADDELETE(ss, t));
        // Thread 0 stands for the current thread: the values checked below are those of the run on
        // t.
        ZSITHREADINFO(ss, 0, &info);
        return 0;
    };
    SetTickSource([] { return 0u; });  // no poll falls due: the one host call is the print
    // The run takes place on the current thread, so t has to be selected before it starts.
    ZSITHREADSET(session, t);
    ASSERT_EQ(Run(main), 0);
    EXPECT_EQ(deletes, std::vector<ZSISTATUS>{ZSI_S_ACCESS});
    EXPECT_EQ(info.line, 3);
    EXPECT_EQ(info.procedure, main);
    EXPECT_EQ(info.module, mod->id());
    host.answer = nullptr;
    EXPECT_EQ(ZSITHREADDELETE(session, t), 0);
    // Deleting the current thread makes the main thread current again.
    EXPECT_EQ(s->current, s->main_thread);
    EXPECT_EQ(ZSITHREADREFCONGET(session, t), 0u);  // the handle is gone for good
    EXPECT_EQ(ZSITHREADDELETE(session, t), ZSI_S_BADARG);
}

}  // namespace
}  // namespace merok::script::testing

namespace merok::script::testing {
namespace {

// The run stops two calls deep with a string in a local variable. Deleting its thread must free
// that string without running any more of the program.
TEST_F(SessionsTest, ASuspendedThreadIsUnwoundWhenItGoes) {
    ModuleBuilder b(*mod);
    std::uint16_t inner = b.Proc(kSymSub, "INNER");
    std::uint16_t local = b.Local(inner, "S", 6, 4);
    std::uint16_t main = b.Proc(kSymSub, "MAIN");
    b.Body(inner);
    b.Line(1).Op16(BC_REF_LOCAL, local).Str("kept while suspended").Op(BC_ASSIGN);
    b.Line(2).Op(BC_STOP).Say("never").Op(BC_END_PROC);
    b.Body(main);
    b.Line(3).Call(inner).Op(BC_CALL).Op(BC_END_PROC);
    ZSITHREAD t = 0;
    ASSERT_EQ(ZSITHREADCREATE(session, &t), 0);
    ZSITHREADSET(session, t);
    host.answer = [](ZSISESSION, const Event& e) -> std::uint16_t {
        return e.code == ZSI_EVENT_STOP ? 2 : 0;
    };
    // Counted before the run, so that the string held by the suspended call shows up as a surplus
    // and its release as a return to this number.
    std::size_t live = s->strings.LiveCount();
    ASSERT_EQ(Run(main), 2);
    EXPECT_GT(s->strings.LiveCount(), live);
    EXPECT_EQ(ZSIMODULEUNLOAD(session, mod->id()), 48);  // its calls are still in progress
    // The main thread becomes current first, so t is deleted while it is suspended in the
    // background.
    ZSITHREADSET(session, 1);
    ASSERT_EQ(ZSITHREADDELETE(session, t), 0);
    EXPECT_EQ(s->strings.LiveCount(), live);
    // Unwinding frees the frames but executes no statement, so "never" is not printed.
    EXPECT_EQ(host.printed(), "");
    EXPECT_EQ(ZSIMODULEUNLOAD(session, mod->id()), 0);
}

}  // namespace
}  // namespace merok::script::testing
