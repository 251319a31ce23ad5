// The drawing primitives of the three-dimensional look: edge lines and sunken borders, the
// dialog frame, the caption help button, and the library's control colours.
#pragma once

#include "dialog3d/library.h"

namespace merok::dialog3d {

// Side bits of edge lines.
inline constexpr WORD kSideLeft = 0x01, kSideTop = 0x02, kSideRight = 0x04, kSideBottom = 0x08,
                      kAllSides = 0x0F, kBottomShort = 0x1000;

// One-pixel lines inside the rectangle: top and left in slot a, right and bottom in slot b;
// kBottomShort stops the bottom line 2 pixels short of the right.
void EdgeLines(HDC hdc, RECT r, ColourSlot a, ColourSlot b, WORD sides);
// Frame/face lines on the rectangle, then shadow/highlight lines one pixel outside it.
void SunkenBorder(HDC hdc, RECT r, WORD sides);

// The dialog's three-dimensional frame, when the dialog lets it be painted.
void PaintDialogFrame(HWND dialog);
// The frame of a window of the size and style, in its window device context.
void DrawDialogFrame(HDC hdc, SIZE window, DWORD style);
// The caption help button, released or pressed.
void DrawCaptionButton(HWND dialog, bool pressed);

// The library's WM_CTLCOLOR answer for a control of the window (0 when it leaves the control
// to the dialog's procedure).
LRESULT LibraryControlColour(HWND window, WPARAM wParam, LPARAM lParam);

// The 16-bit flag a window clears to refuse what the library is about to do.
bool WindowAgrees(HWND window, UINT message, WPARAM wParam);

}  // namespace merok::dialog3d
