// The dialog manager's state of a dialog window (not part of the interface).
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

namespace merok::user {

// Gives a control the focus as the dialog manager does: an edit's text is selected whole, and
// a push button that gets the focus shows as the default while it has it.
void DialogSetFocus(HWND dialog, HWND control);
// Whether the window is a dialog the manager made (or a window of a private dialog class).
bool IsDialogWindow(HWND hwnd);
// The default button's id, 0 when none.
int DefaultButtonId(HWND dialog);

}  // namespace merok::user
