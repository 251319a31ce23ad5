// The system input queue: mouse and key events as the drivers give them. The headless desktop
// injects here; the messages are made when a task's GetMessage or PeekMessage reaches them, for
// the window that then has the capture, lies under the mouse, or has the focus.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

enum class MouseButton { kLeft, kRight, kMiddle };

// scan 0: the key's scan code from the keyboard layout.
void InjectKey(UINT vk, bool down, UINT scan = 0, bool extended = false);
void InjectMouseMove(POINT screen);
void InjectMouseButton(MouseButton button, bool down);

// The double-click time in milliseconds (500 until set).
UINT GetDoubleClickTime();
void SetDoubleClickTime(UINT ms);

// The cursor position within the clip rectangle (cursor.cpp).
POINT ClampToCursorClip(POINT p);
void MoveCursorTo(POINT p);
void ResetCursor();

}  // namespace merok::user
