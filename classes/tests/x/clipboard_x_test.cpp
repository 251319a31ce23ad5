// A packed application's clipboard on an X display: with the presenter attached, the text a
// script puts on the clipboard is what an X client pastes, and what an X client copies is what
// the script reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "classes/tests/packed_application.h"
#include "platform/kernel/tick_count.h"
#include "platform/outside/qrlappl/qrlappl.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/presenter/presenter.h"
#include "platform/user/message_queue.h"
#include "testkit/virtual_display.h"

using namespace merok;
using merok::qrlappl::ApplLastErrorText;

namespace {

constexpr auto kPatience = std::chrono::seconds(10);

class ClipboardOnXTest : public adt::PackedApplicationTest {
protected:
    void SetUp() override {
        display_ = std::make_unique<testkit::VirtualDisplay>();
        // No display is a failure, never a skip.
        ASSERT_TRUE(display_->Started()) << display_->Error();
        Pack("app_window_menus.txt");
        kernel::SetTickSource({});
        user::SetIdleHandler({});
        presenter::Options options;
        options.display = display_->Name();
        ASSERT_TRUE(presenter::Attach(options));
    }
    void TearDown() override {
        adt::PackedApplicationTest::TearDown();
        presenter::Detach();
        display_.reset();
    }
    // Runs an X client to its end while the messages are pumped; its output.
    std::string Run(const std::vector<std::string>& argv, const std::string& input = {}) {
        testkit::ChildProgram child(argv, display_->Name(), input);
        EXPECT_TRUE(child.Started()) << argv[0];
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (!child.Done() && std::chrono::steady_clock::now() < until) {
            presenter::Synchronize();
            desktop_.Pump();
            usleep(2000);
        }
        EXPECT_TRUE(child.Done()) << argv[0] << " did not end";
        return child.Output();
    }
    bool PumpUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < until) {
            presenter::Synchronize();
            desktop_.Pump();
            if (done()) return true;
            usleep(2000);
        }
        return false;
    }

    std::unique_ptr<testkit::VirtualDisplay> display_;
};

TEST_F(ClipboardOnXTest, ScriptTextReachesXClientsAndBack) {
    ApplicationRecord* app = ApplOpen(nullptr, path_.c_str(), kApplicationRun);
    ASSERT_NE(app, nullptr) << ApplLastErrorText();
    desktop_.Pump();
    ScreenRecord* main = app->screens[0];
    ScreenObjectRecord* answer = ScreenFindObject(main, "Answer");
    ASSERT_NE(answer, nullptr);

    Click(ScreenFindObject(main, "Copy"));
    EXPECT_EQ(Run({"xclip", "-o", "-selection", "clipboard"}), "copied from waiting");

    Run({"xclip", "-i", "-selection", "clipboard"}, "typed in X");
    EXPECT_TRUE(PumpUntil([&] {
        Click(ScreenFindObject(main, "Paste"));
        return Text(answer) == "pasted typed in X-1";
    })) << Text(answer);
    ApplFree(app);
}

}  // namespace
