// The window procedures of the system classes that the controls and the dialog manager provide,
// and what the dialog manager asks of the controls (not part of the interface).
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

WNDPROC ButtonWindowProc();
WNDPROC StaticWindowProc();
WNDPROC EditWindowProc();
WNDPROC ListBoxWindowProc();
WNDPROC ComboBoxWindowProc();
WNDPROC ScrollBarWindowProc();
WNDPROC DialogWindowProc();

// A list box that tells another window (its combo box) of changes and leaves the focus.
void SetListBoxNotify(HWND list, HWND target);

// What a click does: auto check boxes and radio buttons change, BN_CLICKED goes out.
void ClickButton(HWND hwnd);

}  // namespace merok::user
