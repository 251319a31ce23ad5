// QRLHOST colour chooser: the common colour dialog with the user's sixteen custom colours,
// kept in section "CustomColors" of the product's INI file ("RGB1" to "RGB16", each the
// decimal red, green and blue).
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

extern "C" {

// Runs the dialog from the initial colour; on OK stores the custom colours and writes the
// chosen colour. Answers 1 on OK, 0 otherwise (also for a null output).
std::int16_t WINCOLORSELECT(std::uint32_t initial, std::uint32_t* chosen);
// Reads the sixteen colours; an entry without three numbers is white.
void LOADCUSTOMCOLORS(std::uint32_t* colors);
// Writes the sixteen colours, stopping at the first write that fails (then warns the user).
void STORECUSTOMCOLORS(const std::uint32_t* colors);
merok::user::UINT CUSTCLRHOOKPROC(merok::user::HWND dialog, merok::user::UINT message,
                                  merok::user::WPARAM wParam, merok::user::LPARAM lParam);
}
