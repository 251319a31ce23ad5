// The caret: one for the system, owned by a window. Headless, it is a shape, a place and a
// hide count; controls set it and tests read it.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

namespace merok::user {

// bitmap 0: a solid caret of width x height (0: the border width and the line height).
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
// The caret's owner (0 when none), and whether it shows now.
HWND CaretOwner();
bool CaretVisible();

}  // namespace merok::user
