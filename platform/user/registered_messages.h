// Messages registered by name: one number from 0xC000 up for each name (case-blind), the same
// for every caller, as the common dialogs and their hooks agree on theirs.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

// 0 for an empty name.
UINT RegisterWindowMessage(const char* name);

}  // namespace merok::user
