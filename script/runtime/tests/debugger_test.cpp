// The debugger exports on a compiled program run through the recording host: breakpoints set,
// hit, disabled and cleared with only opcode bytes patched; single steps; the frame cursor and
// variable lookup inside a stop; value formatting.
#include "script/runtime/tests/script_fixture.h"

#include "script/core/opcodes.h"
#include "script/core/values/value_strings.h"
#include "script/runtime/tests/zsob_test_stream.h"

namespace merok::script::testing {
namespace {

const char* kProgram =
    "Function Add(a As Integer, b As Integer) As Integer\n"  // 1
    "  Dim t As Integer\n"                                   // 2
    "  t = a + b\n"                                          // 3
    "  Add = t\n"                                            // 4
    "End Function\n"                                         // 5
    "Sub Main\n"                                             // 6
    "  Dim x As Integer, s As String\n"                      // 7
    "  x = 1\n"                                              // 8
    "\n"                                                     // 9
    "  s = \"v\"\n"                                          // 10
    "  x = Add(x, 2)\n"                                      // 11
    "  Print x; s\n"                                         // 12
    "End Sub\n";                                             // 13

// Holds the compiled program and the stops of its latest run. The host callback fills the list
// while the program runs, and a test can hang its own work on on_stop to use the debugger in the
// middle of a stop.
class DebuggerTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        id = CompileText(session, "Prog", kProgram);
        ASSERT_NE(id, 0u);
        prog = ModuleOf(*s, id);
        ASSERT_EQ(ZSIMODULEPROCFIND(session, id, "MAIN", &main_proc), 0);
        // Every stop records the line of the thread it reports.
        host.answer = [this](ZSISESSION ses,
                             const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            // Other events pass through here as well and are left out of the list. For these two
            // the second event value is the thread, which is needed to ask for the current line.
            if (e.code == ZSI_EVENT_BREAKPOINT || e.code == ZSI_EVENT_STEP) {
                ZSITHREADINFODATA info{};
                ZSITHREADINFO(ses, static_cast<ZSITHREAD>(e.second), &info);
                stops.push_back({e.code, info.line});
                // Called while the program is still held at the stop, so frames and variables are
                // alive and the debug mode can be changed for the rest of the run.
                if (on_stop) on_stop(e);
            }
            return 0;
        };
    }
    // Empties both records first, so that stops and printed text belong to this run alone. The
    // callback from SetUp stays in place, and breakpoints and the debug mode carry over from one
    // run to the next.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> RunMain() {
        stops.clear();
        host.clear();
        EXPECT_EQ(ZSIRUN(session, id, main_proc, 0, nullptr), 0);
        return stops;
    }
    // Returns a copy of the bytes, so a snapshot taken earlier does not change when a breakpoint
    // patches the module.
    std::vector<std::uint8_t> Code() const {
        auto c = CodeOf(*prog);
        return {c.begin(), c.end()};
    }

    ZSIMODULE id = 0;
    ScriptModule* prog = nullptr;
    std::uint16_t main_proc = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> stops;
    std::function<void(const merok::testkit::RecordingHost::Event&)> on_stop;
};

using Stops = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

TEST_F(DebuggerTest, BreakpointsPatchOnlyTheirStatementAndStopEnabledOnes) {
    const std::vector<std::uint8_t> original = Code();
    // The last argument chooses the match: 0 wants a statement on exactly this line, 1 accepts the
    // next one after it. Without a match the status is 46.
    EXPECT_EQ(ZSIBREAKPOINTSET(session, 1, id, 9, 0), 46);  // no statement on line 9
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 1, id, 9, 1), 0);   // lands on line 10
    ZSIBREAKPOINTINFODATA info{};
    ASSERT_EQ(ZSIBREAKPOINTINFO(session, 1, &info), 0);
    EXPECT_EQ(info.line, 10);
    EXPECT_EQ(info.enabled, 1);
    EXPECT_EQ(info.module, id);
    EXPECT_EQ(ZSIBREAKPOINTSET(session, 2, id, 10, 0), ZSI_S_DUPLICATE);  // statement taken
    EXPECT_EQ(ZSIBREAKPOINTSET(session, 1, id, 3, 0), ZSI_S_DUPLICATE);   // identifier taken
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 2, id, 3, 0), 0);
    EXPECT_EQ(ZSIBREAKPOINTFIND(session, id, 3), 2);
    // The answer is a breakpoint's identifier. Since 0 can be one, a line without a breakpoint is
    // reported as 101.
    EXPECT_EQ(ZSIBREAKPOINTFIND(session, id, 4), 101);
    EXPECT_EQ(ZSIBREAKPOINTSET(session, 3, id, 200, 1), 46);  // past the last statement

    // Only the two statement opcodes changed, to BC_LINE_BP.
    std::vector<std::uint8_t> patched = Code();
    // A patch replaces one byte with another; code that grew or shrank would shift the jump
    // targets and line starts behind it.
    ASSERT_EQ(patched.size(), original.size());
    int changed = 0;
    for (std::size_t i = 0; i < patched.size(); ++i)
        if (patched[i] != original[i]) {
            ++changed;
            EXPECT_EQ(original[i], BC_LINE);
            EXPECT_EQ(patched[i], BC_LINE_BP);
        }
    EXPECT_EQ(changed, 2);

    EXPECT_EQ(RunMain(), (Stops{{24, 10}, {24, 3}}));
    ASSERT_EQ(ZSIBREAKPOINTENABLE(session, 2, 0), 0);
    EXPECT_EQ(RunMain(), (Stops{{24, 10}}));
    EXPECT_EQ(ZSIBREAKPOINTINFO(session, 2, &info), 0);
    EXPECT_EQ(info.enabled, 0);
    EXPECT_EQ(Code(), patched);  // disabling leaves the patch
    ASSERT_EQ(ZSIBREAKPOINTENABLE(session, 2, 1), 0);
    ASSERT_EQ(ZSIBREAKPOINTCLEAR(session, 1), 0);
    EXPECT_EQ(RunMain(), (Stops{{24, 3}}));
    ASSERT_EQ(ZSIBREAKPOINTCLEAR(session, 2), 0);
    // Clearing, unlike disabling, puts the first opcode back, and with both breakpoints gone the
    // code equals the first snapshot byte for byte.
    EXPECT_EQ(Code(), original);
    EXPECT_EQ(RunMain(), Stops{});
    EXPECT_EQ(host.printed(), " 3 v\n");
    // The three calls run while the list is built, before the loop compares their results.
    // Identifier 2 is cleared by then, so all of them find nothing.
    for (auto [status, call] : {std::pair{ZSIBREAKPOINTCLEAR(session, 2), "clear"},
                                {ZSIBREAKPOINTENABLE(session, 2, 1), "enable"},
                                {ZSIBREAKPOINTINFO(session, 2, &info), "info"}})
        EXPECT_EQ(status, ZSI_S_NOTAVAILABLE) << call;
    EXPECT_EQ(ZSIBREAKPOINTSET(0, 1, id, 3, 0), ZSI_S_BADARG);
    EXPECT_EQ(ZSIBREAKPOINTSET(session, 1, 0x12345, 3, 0), ZSI_S_BADARG);
}

// A loop whose only statement start carries a disabled breakpoint is polled there, so the
// host can still stop it.
TEST_F(DebuggerTest, ALoopThroughADisabledBreakpointCanBeStopped) {
    ZSIMODULE loop = CompileText(session, "Spin", "Sub Main\nTop: GoTo Top\nEnd Sub\n");
    ASSERT_NE(loop, 0u);
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 7, loop, 2, 0), 0);
    // Disabling leaves the patched opcode in place, so the loop runs through the breakpoint opcode
    // without stopping. If that opcode did not poll, the run below would not end.
    ASSERT_EQ(ZSIBREAKPOINTENABLE(session, 7, 0), 0);
    EXPECT_EQ(RunStoppedAtFirstPoll(loop, "MAIN"), kRunStopped);
}

TEST_F(DebuggerTest, AtMostAHundredBreakpointsAndUnloadDropsThem) {
    std::string text = "Sub Many\n  Dim x As Integer\n";
    for (int i = 0; i < 101; ++i) text += "  x = " + std::to_string(i) + "\n";
    text += "End Sub\n";
    ZSIMODULE many = CompileText(session, "Many", text.c_str());
    for (std::uint16_t i = 0; i < 100; ++i)
        ASSERT_EQ(ZSIBREAKPOINTSET(session, i, many, i + 3, 0), 0) << i;
    EXPECT_EQ(ZSIBREAKPOINTSET(session, 100, many, 103, 0), ZSI_S_NOTAVAILABLE);
    ASSERT_EQ(ZSIMODULEUNLOAD(session, many), 0);
    EXPECT_EQ(ZSIBREAKPOINTSET(session, 5, id, 3, 0), 0);  // the identifiers are free again
}

// Each change of mode answers with the mode before it, which the loop carries along in previous.
TEST_F(DebuggerTest, DebugModesStepIntoOverOrNotAtAll) {
    struct Case {
        std::uint16_t mode;
        Stops stops;
    } cases[] = {
        {1,
         {{25, 7},
          {25, 8},
          {25, 10},
          {25, 11},
          {25, 2},
          {25, 3},
          {25, 4},
          {25, 5},
          {25, 12},
          {25, 13}}},                                                     // into Add
        {2, {{25, 7}, {25, 8}, {25, 10}, {25, 11}, {25, 12}, {25, 13}}},  // over it
        {0, {}},
    };
    std::uint16_t previous = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ZSIDEBUGMODESET(session, c.mode), previous) << c.mode;
        EXPECT_EQ(RunMain(), c.stops) << c.mode;
        previous = c.mode;
    }
    // Setting and reading use different numbers: after 1 is set, GET gives 3, yet the later change
    // to mode 4 still answers 1.
    EXPECT_EQ(ZSIDEBUGMODESET(session, 1), 0);
    EXPECT_EQ(ZSIDEBUGMODEGET(session), 3);  // the stored mode
    EXPECT_EQ(ZSIDEBUGMODESET(session, 9), ZSI_S_BADARG);
    // Mode 4: no debugger events at all, not even from a breakpoint.
    ZSIDEBUGMODESET(session, 1);
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 1, id, 10, 0), 0);
    EXPECT_EQ(ZSIDEBUGMODESET(session, 4), 1);
    host.clear();
    EXPECT_EQ(RunMain(), Stops{});
    // One event of code 1 is all that was recorded, so neither a breakpoint nor a step got
    // through.
    EXPECT_TRUE(host.codes() == std::vector<std::uint16_t>({1})) << host.codes().size();
    // Leaving mode 4 answers 0 and not 4. The breakpoint was kept meanwhile and stops the next run
    // again.
    EXPECT_EQ(ZSIDEBUGMODESET(session, 0), 0);
    EXPECT_EQ(RunMain(), (Stops{{24, 10}}));

    // Mode 3 from a stop inside Add: Add runs to its end, then Main is stepped.
    ASSERT_EQ(ZSIBREAKPOINTCLEAR(session, 1), 0);
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 2, id, 3, 0), 0);
    on_stop = [&](const merok::testkit::RecordingHost::Event& e) {
        // The step events that follow also arrive here. Without this test each of them would set
        // mode 3 again and restart the request to run to the end of the procedure.
        if (e.code == ZSI_EVENT_BREAKPOINT) {
            EXPECT_EQ(ZSIDEBUGMODESET(session, 3), 0);
        }
    };
    EXPECT_EQ(RunMain(), (Stops{{24, 3}, {25, 12}, {25, 13}}));
}

TEST_F(DebuggerTest, FramesAndVariablesInsideAStop) {
    ASSERT_EQ(ZSIBREAKPOINTSET(session, 1, id, 4, 0), 0);
    std::vector<std::string> frames;
    std::vector<std::string> found;
    // The checks run inside the callback, so they would pass unnoticed if no stop came. The two
    // lists are therefore compared again after the run.
    on_stop = [&](const merok::testkit::RecordingHost::Event&) {
        ZSIENUM e = 0;
        ASSERT_EQ(ZSICALLFRAMEENUMBEGIN(session, 0, &e), 0);
        ZSICALLFRAMEINFO f{};
        std::uintptr_t add_frame = 0;
        while (ZSICALLFRAMEENUMNEXT(session, e, &f) == 0) {
            frames.push_back(std::string(f.name) + "/" + std::to_string(f.kind) + "@" +
                             std::to_string(f.line));
            // The innermost frame comes first, so this is the call state of Add, needed below to
            // reach the variables of that call.
            if (!add_frame) add_frame = f.call_state;
        }
        EXPECT_EQ(ZSICALLFRAMEENUMNEXT(session, e, &f), ZSI_S_NOTAVAILABLE);
        EXPECT_EQ(ZSICALLFRAMEENUMEND(session, e), 0);

        struct Lookup {
            // The lookup starts at the given frame and goes outward: from 0 the name x is found in
            // Main, from 1 the t of Add is out of sight. Status 16 means the name was not found,
            // 17 that the flags name no single scope.
            const char* name;
            std::uint16_t flags, frame, status;
            std::int16_t value;  // an Integer variable's value, or the slot's Integer
        } lookups[] = {
            {"t", 8, 0, 0, 3},                            // Add's local
            {"x", 8, 0, 0, 1},                            // not in Add: Main's, one frame out
            {"T", 8, 1, 16, 0},                           // from Main outward there is no t
            {"a", 4, 0, 0, 1},                            // Add's parameter, a slot
            {"a", 8, 0, 16, 0},                           // parameters are not locals
            {"t", 0x1008, 0, 0, 3}, {"t", 12, 0, 17, 0},  // both scopes at once is no scope type
        };
        for (const Lookup& l : lookups) {
            ZSIVARINFO v{};
            ASSERT_EQ(ZSIDEBUGVARINFO(session, id, l.name, l.flags, l.frame, &v), l.status)
                << l.name << l.flags;
            if (l.status) continue;
            EXPECT_EQ(v.name, l.name);
            ASSERT_NE(v.value, nullptr) << l.name;
            std::int16_t n = 0;
            // A parameter is handed out as a whole value slot, but a local Integer as its bare two
            // bytes, so the pointer must be read according to the scope asked for.
            if (l.flags & 4)
                n = static_cast<const ValueSlot*>(v.value)->v.i16;
            else
                std::memcpy(&n, v.value, 2);
            EXPECT_EQ(n, l.value) << l.name;
            found.push_back(l.name);
        }
        // The frame's own cursor: parameters with scope 4, locals with scope 8.
        std::uint16_t add = 0;
        ASSERT_EQ(ZSIMODULEPROCFIND(session, id, "ADD", &add), 0);
        // The function's own name is listed along with its parameters, because its result has a
        // slot beside theirs.
        for (auto [scope, expected] :
             {std::pair<std::uint16_t, const char*>{4, "ADD A B "}, {8, "T "}}) {
            ZSIENUM vars = 0;
            ASSERT_EQ(ZSIMODULEVARENUMBEGIN(session, id, add, add_frame, nullptr, scope, &vars), 0);
            std::string names;
            ZSIVARINFO v{};
            while (ZSIMODULEVARENUMNEXT(session, vars, &v) == 0) {
                names += std::string(v.name) + " ";
                EXPECT_NE(v.value, nullptr) << v.name;
            }
            EXPECT_EQ(names, expected);
            ZSIMODULEVARENUMEND(session, vars);
        }
        // A call state that matches no live call is refused at the start, before any variable
        // address is worked out from it.
        ZSIENUM stale = 0;
        EXPECT_EQ(ZSIMODULEVARENUMBEGIN(session, id, add, add_frame + 8, nullptr, 8, &stale),
                  ZSI_S_BADARG);
    };
    RunMain();
    EXPECT_EQ(frames, (std::vector<std::string>{"ADD/2@4", "MAIN/1@11"}));
    // Four of the seven lookups succeed: t twice, x and a.
    EXPECT_EQ(found.size(), 4u);

    // Outside a run only module-level code is left: no frames.
    ZSIENUM e = 0;
    ZSICALLFRAMEINFO f{};
    ASSERT_EQ(ZSICALLFRAMEENUMBEGIN(session, 1, &e), 0);
    EXPECT_EQ(ZSICALLFRAMEENUMNEXT(session, e, &f), ZSI_S_NOTAVAILABLE);
    ZSICALLFRAMEENUMEND(session, e);
    EXPECT_EQ(ZSICALLFRAMEENUMBEGIN(session, 0, nullptr), ZSI_S_BADARG);
}

// The type argument may reread a number's bits as another number, but it must not cross between
// numbers and strings: that would use a number as a string handle or show a handle as a number.
TEST_F(DebuggerTest, ValueFormattingReTypesScalarsOnly) {
    ValueSlot lng = MakeEmptySlot();
    lng.setLong(70000);
    ValueSlot text = MakeEmptySlot();
    text.setString(ZSISTRINGCREATE(session, "abc", -1));
    struct Case {
        const char* what;
        const ValueSlot* slot;
        std::uint32_t type;
        const char* expected;  // null: no text
    } cases[] = {
        {"long as long", &lng, 2, "70000"},
        {"long as double", &lng, 0x14, nullptr},  // low four bits 4: the payload read as a DOUBLE
        {"no type", &lng, 0, nullptr},
        {"long as string", &lng, 6, nullptr},  // a number's payload is never taken for a string
        {"string as string", &text, 6, "abc"},
        {"string as long", &text, 2, nullptr},  // a string's handle is never read as a number
        {"null slot", nullptr, 2, nullptr},
    };
    for (const Case& c : cases) {
        ZSISTRING out =
            ZSIDEBUGVALUEFORMAT(session, reinterpret_cast<const ZSIVALUESLOT*>(c.slot), c.type);
        // The exact text depends on how the Long's bits look as a DOUBLE, so it is enough that
        // there is some.
        if (c.type == 0x14) {
            EXPECT_NE(out, 0u) << c.what;  // some text of the re-typed bits
        } else if (!c.expected) {
            EXPECT_EQ(out, 0u) << c.what;
        } else {
            ASSERT_NE(out, 0u) << c.what;
            EXPECT_EQ(std::string(StringText(*s, out)), c.expected) << c.what;
        }
        // Every string returned carries a reference that the caller has to drop; 0 stands for no
        // string.
        if (out) ZSISTRINGDEREF(session, out);
    }
    // Drops the string made for the text slot, after the last case that points to it.
    ZSISTRINGDEREF(session, text.v.str);
}

}  // namespace
}  // namespace merok::script::testing
