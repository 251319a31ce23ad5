// The script runner on scripts in a temporary directory mapped as drive D, with the headless
// desktop answering its message boxes and driving its input dialog; the dialog library and
// mcomstf are loaded from beside the test program, as the runner loads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "install/zsirun/runner.h"
#include "install/zsirun/tests/runner_fixture.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/task.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/keyboard.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "script/runtime/interpreter/interpreter.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace merok::zsirun {
namespace {

namespace dos = merok::kernel::dos;

// A script whose module initialisation runs the statements.
std::string Main(const std::string& statements) {
    return "Sub Initialize\n" + statements + "End Sub\n";
}


TEST_F(RunnerTest, RunsASourceWithItsArgumentsAndSavesTheCompiledModule) {
    Write("hello.zss", Main("Print \"hello\";\nPrint \" world\"\nPrint Command$\nPrint 6 * 7\n"));
    EXPECT_EQ(Run("  hello.zss   first second"), kExitDone);
    EXPECT_EQ(Printed(), "hello world\nfirst second\n 42 \n");
    EXPECT_TRUE(Exists("hello.zso"));
    EXPECT_TRUE(desktop_.MessageBoxesShown().empty());
}

TEST_F(RunnerTest, RunsACompiledScriptAsItIs) {
    Write("saved.zss", Main("Print \"compiled: \"; Command$\n"));
    ASSERT_EQ(Run("saved.zss x"), kExitDone);
    // The source goes; the compiled module still runs, with its arguments.
    std::filesystem::remove(dir_.path() / "saved.zss");
    ClearPrinted();
    EXPECT_EQ(Run("saved.zso y z"), kExitDone);
    EXPECT_EQ(Printed(), "compiled: y z\n");
}

// SendKeys asks the runner for its instance and plays the keys through the journal hook while
// the runner's loop pumps.
TEST_F(RunnerTest, SendKeysReachTheFocusedWindow) {
    user::HWND edit = user::CreateWindow("EDIT", "", user::WS_OVERLAPPEDWINDOW | user::WS_VISIBLE,
                                         0, 0, 200, 50, user::HWND{}, user::HMENU{}, 0, nullptr);
    user::SetFocus(edit);
    Write("keys.zss", Main("SendKeys \"hi+a\"\n"));
    EXPECT_EQ(Run("keys.zss"), kExitDone);
    desktop_.Pump();
    char text[32] = {};
    user::GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "hiA");
}

TEST_F(RunnerTest, CompileErrorsAndUnreadableScriptsAreShownAndEndNonzero) {
    Write("bad.zss", Main("Print 1\nx = )\n"));
    EXPECT_EQ(Run("bad.zss"), kExitCompile);
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_EQ(desktop_.MessageBoxesShown()[0].rfind("Error(bad.zss+3): ", 0), 0u)
        << desktop_.MessageBoxesShown()[0];

    EXPECT_EQ(Run("missing.zss"), kExitCompile);
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 2u);
    EXPECT_NE(desktop_.MessageBoxesShown()[1].find("missing.zss could not be read"),
              std::string::npos)
        << desktop_.MessageBoxesShown()[1];
    EXPECT_EQ(Printed(), "");
}

TEST_F(RunnerTest, AnUntrappedRunErrorEndsWithItsOwnCode) {
    Write("fail.zss", Main("Print \"before\"\nError 11\nPrint \"after\"\n"));
    EXPECT_EQ(Run("fail.zss"), kExitRunError);
    const std::string printed = Printed();
    EXPECT_EQ(printed.rfind("before\n", 0), 0u) << printed;
    EXPECT_EQ(printed.find("after"), std::string::npos) << printed;
}

// DoLoad compiles unless the compiled module is newer than its source (or alone).
TEST_F(RunnerTest, DoLoadTakesTheCompiledModuleOnlyWhenItIsNewer) {
    // lib.zso is made from a source that prints "object"; lib.zss then says "source".
    Write("lib.zss", Main("Print \"object\"\n"));
    Write("make.zss", Main("r = Compile(\"lib.zss\")\n"));
    ASSERT_EQ(Run("make.zss"), kExitDone);
    const auto object = dir_.path() / "lib.zso";
    ASSERT_TRUE(std::filesystem::exists(object));
    Write("lib.zss", Main("Print \"source\"\n"));
    Write("load.zss", Main("Print DoLoad(\"lib\")\n"));
    const auto stamp = std::filesystem::last_write_time(object);
    struct Case {
        const char* what;
        int source_offset_s;  // the source's time against the object's
        bool remove_source;
        const char* printed;
    } cases[] = {
        {"object newer", -10, false, "object\n 0 \n"},
        {"equal times", 0, false, "source\n 0 \n"},
        {"source newer", 10, false, "source\n 0 \n"},
        {"only the object", 0, true, "object\n 0 \n"},
    };
    for (const Case& c : cases) {
        ClearPrinted();
        if (c.remove_source) {
            std::filesystem::remove(dir_.path() / "lib.zss");
        } else {
            Write("lib.zss", Main("Print \"source\"\n"));
            std::filesystem::last_write_time(dir_.path() / "lib.zss",
                                             stamp + std::chrono::seconds(c.source_offset_s));
        }
        // Compiling rewrites the object: give it back its time.
        EXPECT_EQ(Run("load.zss"), kExitDone) << c.what;
        EXPECT_EQ(Printed(), c.printed) << c.what;
        Write("lib.zss", Main("Print \"object\"\n"));
        ASSERT_EQ(Run("make.zss"), kExitDone);
        std::filesystem::last_write_time(object, stamp);
    }
}

// The hundred names are kept whatever their USE gave; a known name needs no new USE.
TEST_F(RunnerTest, DoExecMakesModulesVisibleOnceAndAtMostAHundred) {
    Write("helper.zss", "Public Sub Hello\n  Print \"hello from helper\"\nEnd Sub\n");
    Write("main.zss", Main("r = Compile(\"helper.zss\")\n"
                           "Print DoExec(\"HELPER\", \"Hello\")\n"
                           "Dim i As Integer\n"
                           "On Error Resume Next\n"
                           "For i = 1 To 99\n  r = DoExec(\"NOSUCH\" & i, \"Hello\")\nNext\n"
                           "On Error GoTo 0\n"
                           "Print DoExec(\"HELPER\", \"Hello\")\n"
                           "On Error Resume Next\n"
                           "r = DoExec(\"ONEMORE\", \"Hello\")\n"
                           "Print \"101st:\"; Err\n"));
    EXPECT_EQ(Run("main.zss"), kExitDone);
    const std::string printed = Printed();
    EXPECT_EQ(printed.rfind("hello from helper\n 0 \n", 0), 0u) << printed;
    // The failed USEs reported themselves and ran no statement; then the known name, and the
    // 101st, whose answer 10 is an error of the call.
    const std::string tail = "NOSUCH99\nhello from helper\n 0 \n101st: 5 \n";
    ASSERT_GE(printed.size(), tail.size());
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail) << printed;
}

TEST_F(RunnerTest, ACompileErrorInADoExecTextIsNamedDoExecute) {
    Write("helper.zss", "Public Sub Hello\nEnd Sub\n");
    Write("main.zss", Main("r = Compile(\"helper.zss\")\nr = DoExec(\"HELPER\", \"x = )\")\n"
                           "Print \"went on\"\n"));
    EXPECT_EQ(Run("main.zss"), kExitDone);
    bool named = false;
    for (const std::string& box : desktop_.MessageBoxesShown())
        named = named || box.rfind("Error(DOEXECUTE()+", 0) == 0;
    EXPECT_TRUE(named) << (desktop_.MessageBoxesShown().empty()
                               ? std::string("no box")
                               : desktop_.MessageBoxesShown().back());
}

TEST_F(RunnerTest, HostEventsAndRegisteredProcedures) {
    desktop_.AnswerMessageBoxes({user::IDNO});
    Write("events.zss", Main("Print MessageBox(\"Go on?\", 4, \"Question\")\n"
                             "SetYieldActive 0\n"
                             "Yield\n"
                             "SetYieldActive 1\n"
                             "Print \"arguments: \" & Command$\n"));
    EXPECT_EQ(Run("events.zss a b"), kExitDone);
    EXPECT_EQ(Printed(), " 7 \narguments: a b\n");
    ASSERT_FALSE(desktop_.MessageBoxesShown().empty());
    EXPECT_EQ(desktop_.MessageBoxesShown()[0], "Question: Go on?");
}

TEST_F(RunnerTest, AMessageBoxWithoutATitleIsAnError) {
    Write("untitled.zss", Main("MessageBox \"Disk full.\"\n"));
    EXPECT_EQ(Run("untitled.zss"), kExitDone);
    EXPECT_EQ(desktop_.MessageBoxesShown(), std::vector<std::string>{"Error: Disk full."});
}

// A yield pumps the waiting messages only while yields are active; an empty path fails the
// call of a registered procedure. The script's clock stands still, so no statement poll
// pumps the message before the first statement has made yields inactive.
TEST_F(RunnerTest, YieldsPumpOnlyWhileActiveAndAnEmptyPathFailsTheCall) {
    static std::FILE* out;
    out = out_;
    user::WNDCLASS wc{};
    wc.lpfnWndProc = [](user::HWND hwnd, user::UINT message, user::WPARAM wParam,
                        user::LPARAM lParam) -> user::LRESULT {
        if (message == user::WM_USER) std::fputs("pumped\n", out);
        return user::DefWindowProc(hwnd, message, wParam, lParam);
    };
    wc.hInstance = 1;
    wc.lpszClassName = "Pumped";
    ASSERT_NE(user::RegisterClass(&wc), 0);
    user::HWND window =
        user::CreateWindow("Pumped", "", 0, 0, 0, 10, 10, user::HWND{}, user::HMENU{}, 1, nullptr);
    user::PostMessage(window, user::WM_USER, 0, 0);
    Write("yield.zss", Main("SetYieldActive 0\nPrint \"a\"\nYield\nPrint \"b\"\n"
                            "SetYieldActive 1\nYield\nPrint \"c\"\n"
                            "On Error Resume Next\nr = Compile(\"\")\nPrint \"empty:\"; Err\n"));
    script::SetTickSource([] { return 0u; });
    EXPECT_EQ(Run("yield.zss"), kExitDone);
    script::SetTickSource({});
    EXPECT_EQ(Printed(), "a\nb\npumped\nc\nempty: 5 \n");
    user::DestroyWindow(window);
}

// A USE runs as it is compiled; the host answers 154 for a module it does not know.
TEST_F(RunnerTest, AUseOfAnUnknownModuleEndsTheCompilation) {
    Write("uses.zss", "Use \"NOWHERE\"\n" + Main("Print 1\n"));
    EXPECT_EQ(Run("uses.zss"), kExitCompile);
    EXPECT_NE(Printed().find("Cannot find module NOWHERE"), std::string::npos) << Printed();
}

TEST_F(RunnerTest, TheInputBoxIsADialogWithItsPromptAndDefault) {
    options_.prompts = PromptMode::kDialog;
    desktop_.WhenIdle([] {
        user::HWND dialog = user::GetActiveWindow();
        char prompt[64] = {}, edit[64] = {}, title[64] = {};
        user::GetDlgItemText(dialog, 101, prompt, sizeof prompt);
        user::GetDlgItemText(dialog, 102, edit, sizeof edit);
        user::GetWindowText(dialog, title, sizeof title);
        EXPECT_STREQ(prompt, "Your name?");
        EXPECT_STREQ(edit, "nobody");
        EXPECT_STREQ(title, "Asking");
        user::SetDlgItemText(dialog, 102, "Ana");
        user::SendMessage(dialog, user::WM_COMMAND, user::IDOK, 0);
    });
    Write("ask.zss",
          Main("Print \"[\" & InputBox(\"Your name?\", \"Asking\", \"nobody\") & \"]\"\n"));
    EXPECT_EQ(Run("ask.zss"), kExitDone);
    EXPECT_EQ(desktop_.MessageBoxesShown().size(), 1u);  // the printed line, as an Output box
    EXPECT_EQ(desktop_.MessageBoxesShown()[0], "Output: [Ana]");
}

TEST_F(RunnerTest, AltF4InTheInputBoxsEditCancelsIt) {
    options_.prompts = PromptMode::kDialog;
    desktop_.WhenIdle([this] {
        user::HWND dialog = user::GetActiveWindow();
        EXPECT_EQ(user::GetFocus(), user::GetDlgItem(dialog, 102));
        desktop_.KeyDown(user::VK_MENU);
        desktop_.Key(user::VK_F4);
        desktop_.KeyUp(user::VK_MENU);
    });
    Write("ask.zss",
          Main("Print \"[\" & InputBox(\"Your name?\", \"Asking\", \"nobody\") & \"]\"\n"));
    EXPECT_EQ(Run("ask.zss"), kExitDone);
    ASSERT_EQ(desktop_.MessageBoxesShown().size(), 1u);
    EXPECT_EQ(desktop_.MessageBoxesShown()[0], "Output: []");
}

TEST_F(RunnerTest, WithoutATerminalTheInputBoxTakesItsDefault) {
    Write("ask.zss",
          Main("Print \"[\" & InputBox(\"Your name?\", \"Asking\", \"nobody\") & \"]\"\n"));
    EXPECT_EQ(Run("ask.zss"), kExitDone);
    EXPECT_EQ(Printed(), "[nobody]\n");
}

}  // namespace
}  // namespace merok::zsirun
