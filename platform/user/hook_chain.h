// What the input and the queue ask of the hooks (not part of the interface).
#pragma once

#include "platform/user/hooks.h"

namespace merok::user {

// Whether a hook of the kind is installed for the calling task.
bool HasHook(int id);
// Calls the first hook of the kind for the calling task (0 when none).
LRESULT CallHookChain(int id, int code, WPARAM wParam, LPARAM lParam);
void ResetHooks();

}  // namespace merok::user
