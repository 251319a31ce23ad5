// SENDKEYS in a compiled program, with a host that does not play keys itself: the keys go
// through the window system's journal playback into the focused window of the desktop.
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "script/compiler/tests/program_runner.h"
#include "testkit/desktop.h"

namespace merok::script::testing {
namespace {

class SendKeysProgramsTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        edit_ = user::CreateWindow("EDIT", "", user::WS_OVERLAPPEDWINDOW | user::WS_VISIBLE, 10, 10,
                                   200, 60, user::HWND{}, user::HMENU{}, 0, nullptr);
        ASSERT_TRUE(edit_);
        user::SetFocus(edit_);
        desktop_.Pump();
    }
    std::string EditText() const {
        char buffer[64] = {};
        user::GetWindowText(edit_, buffer, sizeof buffer);
        return buffer;
    }
    testkit::Desktop desktop_;
    user::HWND edit_{};
};

TEST_F(SendKeysProgramsTest, WaitingForTheKeysLetsTheHostsLoopPlayThem) {
    int waits = 0;
    host.answer = [&](ZSISESSION, const testkit::RecordingHost::Event& e) -> std::uint16_t {
        if (e.code == ZSI_EVENT_YIELD && e.first == ZSI_YIELD_WAITING) {
            ++waits;
            desktop_.Pump();
        }
        return ZSI_ANSWER_GO_ON;
    };
    EXPECT_EQ(RunProgram("Sub Main\n  SendKeys \"ab{LEFT}+c\", True\n  Print \"done\"\nEnd Sub\n"),
              "done\n");
    EXPECT_GT(waits, 0);
    EXPECT_EQ(EditText(), "aCb");
}

TEST_F(SendKeysProgramsTest, WithoutWaitingTheKeysArriveAtTheNextPump) {
    EXPECT_EQ(RunProgram("Sub Main\n  SendKeys \"xy\"\n  Print \"queued\"\nEnd Sub\n"), "queued\n");
    EXPECT_EQ(EditText(), "");
    desktop_.Pump();
    EXPECT_EQ(EditText(), "xy");
}

}  // namespace
}  // namespace merok::script::testing
