// The system input queue: mouse and key events as the drivers give them. The headless desktop
// injects here; the messages are made when a task's GetMessage or PeekMessage reaches them, for
// the window that then has the capture, lies under the mouse, or has the focus.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

enum class MouseButton { kLeft, kRight, kMiddle };

// The character a key gives when its keyboard's own layout says it (a display's keyboard):
// kLayoutCharacter leaves it to the US layout, kNoCharacter gives none, else a CP1252 byte.
inline constexpr int kLayoutCharacter = -2, kNoCharacter = -1;

// scan 0: the key's scan code from the keyboard layout. The character goes with the key: when
// the key-down is taken, TranslateMessage gives that one.
void InjectKey(UINT vk, bool down, UINT scan = 0, bool extended = false,
               int character = kLayoutCharacter);
// The character the last key-down taken with this scan code came with: 1 with *ch, 0 for
// none, -1 when the US layout decides.
int TakenKeyCharacter(UINT scan, WORD* ch);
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
