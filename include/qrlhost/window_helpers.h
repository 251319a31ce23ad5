// QRLHOST window helpers: one-call wrappers over window functions that every product library
// calls through the same code, the nested busy cursor and a single message-pump step.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

extern "C" {

struct Device;

std::int16_t WINENABLEWINDOW(merok::user::HWND hwnd, std::int16_t enable);
// Moves to the rectangle's left and top with its width and height.
std::int16_t WINMOVEWINDOW(merok::user::HWND hwnd, const merok::kernel::RECT* rect,
                           std::int16_t repaint);
void WINUPDATEWINDOW(merok::user::HWND hwnd);
std::int16_t WINSHOWWINDOW(merok::user::HWND hwnd, std::int16_t command);
void WININVALIDATERECT(merok::user::HWND hwnd, const merok::kernel::RECT* rect, std::int16_t erase);
std::int16_t WINDESTROYWINDOW(merok::user::HWND hwnd);
std::uint16_t WINGETWINDOWSHORT(merok::user::HWND hwnd, std::int16_t index);
std::int32_t WINGETWINDOWLONG(merok::user::HWND hwnd, std::int16_t index);
// SetWindowText, then UpdateWindow.
void WINSETWINDOWTEXT(merok::user::HWND hwnd, const char* text);
// The control's own bar (SB_CTL).
void WINSETSCROLLRANGE(merok::user::HWND hwnd, std::int16_t minimum, std::int16_t maximum,
                       std::int16_t redraw);
std::int16_t WINSETSCROLLPOS(merok::user::HWND hwnd, std::int16_t position, std::int16_t redraw);
// Resizes the utility module's string variable to the text's length + 1 and fills it; answers
// the characters copied.
std::int16_t WINGETWINDOWTEXT(merok::user::HWND hwnd, char** variable);
// Makes the font on the device's information context with the application's font list and
// gives it to the window by WM_SETFONT with the redraw flag (for a "QL_COMBOBOX" whose style
// has neither of its low two bits set, to its first child); 0 when no font could be made. The
// device is left unbound.
std::int16_t WINSETFONT(merok::user::HWND hwnd, std::uint32_t font_id, Device* device,
                        std::int16_t redraw);
// The font from WM_GETFONT of the same window WINSETFONT gives the font to.
std::uint32_t WINGETFONT(merok::user::HWND hwnd);
// Leaves only Move and Close in the window's system menu.
void WINLIMITSYSMENU(merok::user::HWND hwnd);
// BM_SETSTYLE with the style's low word unless the window's style already equals it.
std::int32_t WINSETBUTTONSTYLE(merok::user::HWND hwnd, std::uint32_t style);
// 1 arrow, 2 cross, 3 I-beam, 4 icon, 5 size, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 10 up arrow,
// 11 hourglass; any other code asks LoadCursor for resource 0.
merok::user::HCURSOR WINLOADWINDOWSCURSOR(std::int16_t code);

// Nonzero: one more busy request (the hourglass shows from the first); zero: one fewer (the
// saved cursor comes back with the last). A release without a request is ignored.
void QLINDICATEDELAY(std::int16_t flag);
// Takes one message from the queue (all windows); translates and dispatches it unless it is
// WM_QUIT or the given message number. Answers the message taken, 0 for an empty queue.
merok::user::UINT QLYIELDTOANOTHERAPPL(merok::user::UINT message);
}
