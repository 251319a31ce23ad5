// A desktop with a logging top-level window that holds the controls under test, and the
// notifications they send it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/controls.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_pos.h"
#include "testkit/desktop.h"
#include "testkit/message_log.h"

namespace merok::user {

// Base of the control tests: SetUp makes a visible holder window whose class logs what it
// receives, Make puts controls in it, and Notes reads their notifications back out of that log.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testkit::RegisterLoggingClass("Holder"), 0);
        holder_ = CreateWindow("Holder", "holder", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400,
                               300, HWND{}, HMENU{}, 1, nullptr);
        // Creating and painting the holder leaves messages behind; pumping first and clearing
        // after lets a test start from an empty log.
        desktop_.Pump();
        log().Clear();
    }
    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy,
              UINT id = 100) {
        HWND h = CreateWindow(cls, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, holder_,
                              ChildId(id), 1, nullptr);
        desktop_.Pump();
        return h;
    }
    POINT Screen(HWND hwnd, int x, int y) {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    // The notification codes the holder received since the last call.
    std::vector<WORD> Notes() {
        std::vector<WORD> codes;
        // A control reports by WM_COMMAND with its code in the high word of lParam. The clear
        // below drops the other logged messages as well, so a bare call to Notes() resets the log
        // before the step under test.
        for (const auto& m : log().Entries())
            if (m.hwnd == holder_ && m.message == WM_COMMAND)
                codes.push_back(HIWORD(static_cast<std::uint64_t>(m.lParam)));
        log().Clear();
        return codes;
    }
    std::string Text(HWND hwnd) {
        char buffer[512];
        GetWindowText(hwnd, buffer, sizeof buffer);
        return buffer;
    }
    testkit::MessageLog& log() { return testkit::MessageLog::Current(); }
    testkit::Desktop desktop_;
    HWND holder_;
};

}  // namespace merok::user
