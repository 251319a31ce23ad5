// The set-up of one dialog: its record, MRKDLGPROC on it, the centring over its owner and the
// caption help button's place.
#pragma once

#include "dialog3d/library.h"

namespace merok::dialog3d {

// Where a dialog of the size goes over the owner's window rectangle (already clipped to the
// screen): centred across; down, centred when the dialog is taller than 80% of the owner, else
// with its centre at a third of the owner's height; kept on the screen. 16-bit arithmetic.
POINT CentredPosition(RECT owner, SIZE dialog, SIZE screen);
// Moves the dialog there over its top-level owner; nothing without an owner.
void CentreDialog(HWND dialog);

// The caption help button in window coordinates, for a window of the width and styles.
RECT CaptionButtonRect(int window_width, DWORD style, DWORD ex_style, const LoadMetrics& m);
// Whether the screen point lies on the dialog's caption button.
bool OnCaptionButton(HWND dialog, POINT screen);

// Switches the three-dimensional look on for a set-up dialog: MRK3DDLGPROC goes below
// MRKDLGPROC and the controls are subclassed.
void InstallThreeD(HWND dialog);

}  // namespace merok::dialog3d
