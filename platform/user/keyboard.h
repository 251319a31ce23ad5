// The virtual keyboard: virtual-key codes, the key state as the messages taken so far show it
// (GetKeyState) and as the keys are now (GetAsyncKeyState), and key messages made into
// characters (TranslateMessage).
//
// Key messages carry the virtual key in wParam and in lParam the repeat count (bits 0-15), the
// scan code (16-23), the extended-key flag (24), Alt held (29), the key's previous state (30)
// and the transition (31: 1 on release). A key pressed while Alt is held (and Ctrl is not), and
// F10, come as WM_SYSKEYDOWN and WM_SYSKEYUP; so do keys while no window has the focus (to the
// active window).
#pragma once

#include "platform/user/message_queue.h"
#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr UINT VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
                      VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
                      VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
                      VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
                      VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                      VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29, VK_PRINT = 0x2A,
                      VK_EXECUTE = 0x2B, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
                      VK_HELP = 0x2F, VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A,
                      VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
                      VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73,
                      VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78,
                      VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B, VK_F16 = 0x7F, VK_NUMLOCK = 0x90,
                      VK_SCROLL = 0x91;

// The lParam bits of key messages.
inline constexpr LPARAM kKeyExtended = 1 << 24, kKeyAltDown = 1 << 29, kKeyWasDown = 1 << 30;
inline constexpr LPARAM kKeyReleased = static_cast<LPARAM>(0x80000000u);

// Bit 15 set while down (a negative value), bit 0 toggled by each press (Caps Lock, Num Lock).
std::int16_t GetKeyState(int vk);
// Bit 15 while down now; bit 0 when pressed since the last call.
std::int16_t GetAsyncKeyState(int vk);
// 256 bytes: 0x80 down, 0x01 toggled.
void GetKeyboardState(BYTE* state);
void SetKeyboardState(const BYTE* state);

// Posts WM_CHAR (WM_SYSCHAR for a system key) for a key-down that gives a character (the one
// its keyboard gave with it, else the US layout's); answers whether the message was a key
// message.
BOOL TranslateMessage(const MSG* msg);

// The character a virtual key gives with a key state (256 bytes as above), in *ch; answers 1,
// or 0 when the key gives none.
int ToAscii(UINT vk, UINT scan, const BYTE* key_state, WORD* ch, UINT flags);

}  // namespace merok::user
