// QRLHOST about box and library entries.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

extern "C" {

// Runs the dialog template "AboutBox" of the instance, owned by the window; answers
// DialogBox's answer (-1 when the template is missing).
std::int16_t QLABOUT(merok::user::HWND owner, merok::user::HINSTANCE instance);
// Ends the dialog with 0 on OK or Cancel.
merok::user::BOOL QLABOUTDLGPROC(merok::user::HWND dialog, merok::user::UINT message,
                                 merok::user::WPARAM wParam, merok::user::LPARAM lParam);
}
