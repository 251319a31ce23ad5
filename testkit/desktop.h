// The headless desktop: drives the window system without a display. It owns the tick clock
// (tests step it), injects mouse and keys through the system input queue as the hardware
// would, runs the message loop until nothing is left, plays scripted steps when a modal loop
// waits, answers message boxes, dumps the window tree as text and saves windows as PNG.
//
// One desktop at a time; its destruction resets the window system.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/user/input.h"
#include "platform/user/user_types.h"

namespace merok::testkit {

using user::DWORD;
using user::HWND;
using user::POINT;

// A modal loop waited for input that no scripted step gives.
class DesktopIdle : public std::runtime_error {
public:
    DesktopIdle() : std::runtime_error("the message loop waits for input that nothing gives") {}
};

class Desktop {
public:
    explicit Desktop(int cx = 640, int cy = 480);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The clock: starts at 1000 and moves only when told.
    DWORD Now() const { return now_; }
    void Advance(DWORD ms) { now_ += ms; }

    // Takes and dispatches messages (translating keys) until the calling task's queue has
    // nothing, not even a paint or a due timer; answers how many were dispatched.
    int Pump(int limit = 100000);

    // Steps a waiting modal loop runs, one each time it would wait. Input a step gives is left
    // to that loop (the mouse and key calls do not pump then).
    void WhenIdle(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // Runs the steps no loop has taken, pumping after each.
    void RunSteps();

    // Mouse, at screen points.
    void MoveMouse(POINT screen);
    void Press(user::MouseButton button);
    void Release(user::MouseButton button);
    void Click(POINT screen, user::MouseButton button = user::MouseButton::kLeft);
    void DoubleClick(POINT screen, user::MouseButton button = user::MouseButton::kLeft);
    void Drag(POINT from, POINT to, user::MouseButton button = user::MouseButton::kLeft);

    // Files let go at a screen point as a file manager drops them: the window there, or the
    // nearest of its parents, that accepts files is posted WM_DROPFILES. Answers that window
    // (0 when none accepts files); pumps unless a step gives it.
    HWND DropFiles(POINT screen, const std::vector<std::string>& paths);

    // Keys by virtual key.
    void KeyDown(user::UINT vk);
    void KeyUp(user::UINT vk);
    void Key(user::UINT vk);
    // Each character as the keys the US layout types it with (Shift as needed).
    void Type(const std::string& text);

    // Message boxes take these answers in order (then their default button); each box shown is
    // recorded as "caption: text". A box shows as a real dialog, answered as a person would
    // (Enter on its focused button, or a click on the button), unless
    // ShowMessageBoxesAsDialogs(false) has the answer come back at once.
    void AnswerMessageBoxes(std::vector<int> answers);
    const std::vector<std::string>& MessageBoxesShown() const { return boxes_; }
    void ShowMessageBoxesAsDialogs(bool on) { box_dialogs_ = on; }

    // One line per window, indented by depth: class, "text", rectangle (screen), style,
    // and the flags visible, disabled, focus, active.
    std::string DumpTree(HWND root = HWND{}) const;
    // The window (0: the whole screen) as a PNG file; false when it cannot be written.
    bool SavePng(HWND hwnd, const std::string& path) const;
    // Compares the window's image with a golden PNG file; with MEROK_UPDATE_GOLDENS set in the
    // environment the file is written anew instead. Answers what is wrong, empty when they match.
    std::string CompareWithGolden(HWND hwnd, const std::string& path) const;

private:
    void OnIdle();

    DWORD now_ = 1000;
    bool in_step_ = false;
    std::deque<std::function<void()>> steps_;
    std::deque<int> answers_;
    std::vector<std::string> boxes_;
    bool box_dialogs_ = true;
};

}  // namespace merok::testkit
