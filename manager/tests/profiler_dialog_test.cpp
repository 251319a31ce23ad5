/*
 * Drives the profiler settings dialog through its modal loop with callbacks queued beforehand,
 * since DialogBoxParam does not return until the dialog ends. Each callback types a buffer size
 * and a sample rate and presses OK; a refused pair leaves the dialog open for the next callback.
 * The accepted pair lands in the shared Profiler() settings, which a second, cancelled run must
 * leave alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/profiler_dialog.h"
#include "manager/program.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"

namespace {

using namespace merok;
using namespace merok::manager;

TEST(ProfilerDialog, OnlyValuesWithinTheirRangesAreKept) {
    testkit::Desktop desktop;
    desktop.ShowMessageBoxesAsDialogs(false);
    // The settings outlive a dialog, so they are reset here; the 512 and 2 expected in the edits
    // come from this default.
    Profiler() = {};
    std::vector<std::string> shown;
    auto ok_with = [](const char* buffer, const char* rate) {
        const user::HWND dialog = user::GetActiveWindow();
        user::SetDlgItemText(dialog, 101, buffer);
        user::SetDlgItemText(dialog, 102, rate);
        user::SendMessage(dialog, user::WM_COMMAND, user::IDOK, 0);
    };
    desktop.WhenIdle([&] {
        char text[16];
        user::GetDlgItemText(user::GetActiveWindow(), 101, text, sizeof text);
        shown.push_back(text);
        user::GetDlgItemText(user::GetActiveWindow(), 102, text, sizeof text);
        shown.push_back(text);
        ok_with("0", "2");
    });
    // 1065 is one above the buffer limit, and text that is no number gets the same refusal as 0.
    desktop.WhenIdle([&] { ok_with("1065", "2"); });
    desktop.WhenIdle([&] { ok_with("many", "2"); });
    desktop.WhenIdle([&] { ok_with("1064", "1001"); });
    desktop.WhenIdle([&] { ok_with("1064", "0"); });
    // Both upper limits are themselves allowed, so this sixth attempt ends the dialog with 1.
    desktop.WhenIdle([&] { ok_with("1064", "1000"); });
    EXPECT_EQ(user::DialogBoxParam(ProgramInstance(), "PROFILERBOX", user::HWND{}, QLPROFILERSETUPDLGPROC, 0), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"512", "2"}));
    const std::string buffer = "Profiler Settings: The buffer size must be >= 1 and <= 1064";
    const std::string rate = "Profiler Settings: The sample rate must be >= 1 and <= 1000";
    EXPECT_EQ(desktop.MessageBoxesShown(), (std::vector<std::string>{buffer, buffer, buffer, rate, rate}));
    EXPECT_EQ(Profiler().buffer_kb, 1064);
    EXPECT_EQ(Profiler().sample_ms, 1000);

    desktop.WhenIdle([&] {
        user::SetDlgItemText(user::GetActiveWindow(), 101, "7");
        user::SendMessage(user::GetActiveWindow(), user::WM_COMMAND, user::IDCANCEL, 0);
    });
    EXPECT_EQ(user::DialogBoxParam(ProgramInstance(), "PROFILERBOX", user::HWND{}, QLPROFILERSETUPDLGPROC, 0), 0);
    EXPECT_EQ(Profiler().buffer_kb, 1064);
}

}  // namespace
