// The rewriting of a dialog template as it loads: a modal frame forced into its style, and the
// library's private dialog class names taken out of its class field.
#pragma once

#include <cstdint>
#include <span>

#include "include/mrkdlg02.h"

namespace merok::dialog3d {

// Rewrites the template in place by the options (kOptionModalFrame, kOptionRemoveClass); the
// block keeps its size, bytes behind a removed class name move down over it. A template too
// short for a field it needs is left as it is from there on.
void RewriteDialogTemplate(std::span<std::uint8_t> block, WORD options);

}  // namespace merok::dialog3d
