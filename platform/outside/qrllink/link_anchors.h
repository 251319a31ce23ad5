// The anchors' side the link drawing reads: where the anchors of an owner (a data object's
// column) lie on the screen window.
#pragma once

#include "platform/kernel/win_types.h"

namespace merok::outside {
// The smallest rectangle holding every anchor placed for the owner; false when it has none.
bool AnchoredRect(const void* owner, merok::kernel::RECT* rect);
}  // namespace merok::outside
