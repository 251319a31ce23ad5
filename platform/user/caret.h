// The caret: one for the system, owned by a window. It is inverted into its owner's pixels
// while it shows, and blinks by a timer of the blink time: each tick inverts it again. Painting
// and scrolling in the owner's top-level window take it out of the pixels first and put it back
// afterwards, so that it never leaves a mark.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

namespace merok::user {

// bitmap 0: a solid caret of width x height (width 0: the border width); bitmap 1: a grey one;
// another bitmap gives its own size and is inverted onto the pixels (SRCINVERT).
BOOL CreateCaret(HWND hwnd, gdi::HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Client coordinates of the owner.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
// Hiding nests: the caret shows when every HideCaret has had its ShowCaret (hwnd 0: any owner).
BOOL HideCaret(HWND hwnd);
BOOL ShowCaret(HWND hwnd);
UINT GetCaretBlinkTime();
void SetCaretBlinkTime(UINT ms);
// The caret's owner (0 when none), whether it shows now (not hidden), and whether it is in
// its owner's pixels at this moment (it shows and the blink is in its on phase).
HWND CaretOwner();
bool CaretVisible();
bool CaretDrawn();

// For the window system: painting or scrolling pixels of hwnd's top-level window is about to
// begin (the caret leaves the pixels when it is in that window) or has ended (it comes back).
// Holds nest.
void HoldCaretFor(HWND hwnd);
void ReleaseCaretFor(HWND hwnd);
// Takes the caret away without touching pixels (the window system is being reset).
void ResetCaret();

}  // namespace merok::user
