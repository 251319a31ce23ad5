// The outside icons module QRLICONS, as far as the manager calls it: its end, recorded
// (IconsCalls). Ordinals after each call.
#pragma once

#include "platform/outside/call_log.h"

extern "C" {

// The product ends: the module lets its icons go. [1]
void IconsTerminate();
}

namespace merok::outside {
CallLog& IconsCalls();
}  // namespace merok::outside
