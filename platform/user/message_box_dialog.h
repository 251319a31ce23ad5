// A message box as a real modal dialog: the text, and the style's buttons (the default one as
// the default push button); a press on one answers its id, Esc answers IDCANCEL when the box
// has a Cancel button (IDOK for a box with OK alone).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/user/user_types.h"

namespace merok::user {

int DialogMessageBox(HWND owner, std::string_view text, std::string_view caption,
                     std::uint16_t style);

}  // namespace merok::user
