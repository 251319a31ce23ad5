// The window system's process-wide settings: the screen's size, and a reset to the state of a
// fresh process (the headless desktop's, between tests).
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

// The screen (the desktop window's size); 640 x 480 until set.
SIZE ScreenSize();
void SetScreenSize(int cx, int cy);

// Every window (destroyed with its messages), application class, timer, hook, queued message
// and input state goes; focus, activation and capture are none.
void ResetWindowSystem();

}  // namespace merok::user
