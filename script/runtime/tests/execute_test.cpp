// The Execute statement: text compiled and run in a temporary module, its naming and nesting,
// its errors as error 156 with the captured text, and the host's answers passed on.
#include <gtest/gtest.h>

#include <algorithm>

#include "script/core/values/value_strings.h"
#include "script/runtime/interpreter/execute_text.h"
#include "script/runtime/tests/host_fixture.h"

namespace merok::script::testing {
namespace {

// The executed text's implicit USE of the executing module is the host's to answer, as any
// USE is: this host answers with the loaded module of that name.
class ExecuteTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host.answer = [this](ZSISESSION session,
                             const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            if (e.code == ZSI_EVENT_USE_MODULE) {
                used.push_back(e.text);
                reinterpret_cast<ZSIUSEREQUEST*>(e.second)->module =
                    ZSIMODULEFIND(session, e.text.c_str());
            }
            return 0;
        };
    }
    std::vector<std::string> used;
};

TEST_F(ExecuteTest, TextRunsAndSeesTheExecutingModule) {
    const std::string out = RunProgram(
        "Public Const Ten = 10\n"
        "Sub Main\n"
        "  Execute \"Print Ten * 4\"\n"
        "  Print \"back\"\n"
        "End Sub\n");
    EXPECT_EQ(out, " 40 \nback\n");
    EXPECT_EQ(used, std::vector<std::string>{"PROG"});
    // The temporary module came and went without the host hearing of it (8 is the program's).
    EXPECT_EQ(std::count_if(host.events.begin(), host.events.end(),
                            [](auto& e) {
                                return e.code == ZSI_EVENT_MODULE_MADE ||
                                       e.code == ZSI_EVENT_MODULE_GONE;
                            }),
              1);
    EXPECT_EQ(ZSIMODULEFIND(session, "$EXECUTE$"), 0u);
    EXPECT_EQ(s->execute_depth, 0);
}

TEST_F(ExecuteTest, ErrorsBecome156WithTheTemporaryModulesText) {
    struct Case {
        const char* what;
        const char* text;  // the Execute statement's operand, as written in the program
        const char* printed;
    };
    const Case cases[] = {
        {"a syntax error", "\"x = = 1\"", " 156 $EXECUTE$+1: "},
        {"a run-time error", "\"Print 1 / 0\"", " 156 $EXECUTE$+1: "},
    };
    for (const Case& c : cases) {
        const std::string out = RunProgram(std::string("Sub Main\n"
                                                       "  On Error Goto Bad\n"
                                                       "  Execute ") +
                                           c.text +
                                           "\n"
                                           "  Exit Sub\n"
                                           "Bad:\n"
                                           "  Print Err; Error$\n"
                                           "  Resume Done\n"
                                           "Done:\n"
                                           "End Sub\n");
        EXPECT_EQ(out.substr(0, std::string(c.printed).size()), c.printed) << c.what << ": " << out;
        EXPECT_EQ(s->execute_depth, 0) << c.what;
    }
}

TEST_F(ExecuteTest, NestedTextIsNamedByItsDepth) {
    ScriptThread& t = *s->current;
    ValueSlot text = MakeEmptySlot();
    text.setString(
        AllocRunString("Sub Initialize\n  Execute \"y = = 2\"\nEnd Sub\n", -1, s->strings));
    Push(t, text);
    try {
        ExecuteText(t);
        ADD_FAILURE() << "no error";
    } catch (const ScriptException& e) {
        EXPECT_EQ(e.code & 0xFFFF, 156u);
    }
    const std::string captured(StringText(*s, t.error_text));
    EXPECT_EQ(captured.rfind("$EXECUTE$+2: ", 0), 0u) << captured;
    EXPECT_NE(captured.find("$EXECUTE1$+1: "), std::string::npos) << captured;
    EXPECT_EQ(s->execute_depth, 0);
    ClearErrorText(t);
}

TEST_F(ExecuteTest, ExecutedTextExecutesTextAtItsModuleLevel) {
    // Executed text runs its module-level statements, so Execute may stand there too; the
    // inner text is "$EXECUTE1$".
    const std::string out = RunProgram(
        "Sub Main\n"
        "  Execute \"Execute \"\"Print 1\"\" : Execute \"\"x = = 1\"\"\"\n"
        "End Sub\n");
    EXPECT_EQ(out.rfind(" 1 \n[run 11][", 0), 0u) << out;
    EXPECT_NE(out.find("$EXECUTE1$+1: "), std::string::npos) << out;
    EXPECT_EQ(s->execute_depth, 0);
    // Outside executed text the statement stays refused at module level.
    EXPECT_EQ(RunProgram("Execute \"Print 1\"\nSub Main\nEnd Sub\n").rfind("compile 18: 59@1", 0),
              0u);
}

TEST_F(ExecuteTest, TheHostsAnswersCountInsideExecute) {
    // The executed text yields to the host; the host's answer decides what happens there.
    struct Case {
        std::uint16_t answer;
        std::uint16_t error;  // raised by the Execute statement, 0 none
    };
    for (const Case c : {Case{0, 0}, Case{99, 156}}) {
        host.clear();
        host.answer = [&](ZSISESSION,
                          const merok::testkit::RecordingHost::Event& e) -> std::uint16_t {
            return e.code == ZSI_EVENT_YIELD ? c.answer : 0;
        };
        ScriptThread& t = *s->current;
        ValueSlot text = MakeEmptySlot();
        text.setString(AllocRunString("Sub Initialize\n  Yield\nEnd Sub\n", -1, s->strings));
        Push(t, text);
        std::uint16_t error = 0;
        try {
            ExecuteText(t);
        } catch (const ScriptException& e) {
            error = static_cast<std::uint16_t>(e.code & 0xFFFF);
        }
        EXPECT_EQ(error, c.error) << c.answer;
        const auto codes = host.codes();  // statement polls (22) may come between, by the clock
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 26), 1) << c.answer;
        if (error) {
            EXPECT_NE(std::string(StringText(*s, t.error_text)).find("$EXECUTE$"),
                      std::string::npos);
        }
        ClearErrorText(t);
    }
}

TEST_F(ExecuteTest, OnlyTextIsExecuted) {
    ScriptThread& t = *s->current;
    Push(t, Integer(5));
    try {
        ExecuteText(t);
        ADD_FAILURE() << "no error";
    } catch (const ScriptException& e) {
        EXPECT_EQ(e.code & 0xFFFF, 5u);
    }
}

}  // namespace
}  // namespace merok::script::testing
