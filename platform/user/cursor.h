// The mouse cursor: its position on the screen (moving it is mouse input), the rectangle it is
// confined to, and the cursor shape shown.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

void GetCursorPos(POINT* point);
// Moves the cursor (within the clip rectangle); the windows see a mouse move.
void SetCursorPos(int x, int y);
// Confines the cursor to a screen rectangle (null: the whole screen).
void ClipCursor(const RECT* rect);
void GetClipCursor(RECT* rect);

// Answers the cursor shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Answers the new display count; the cursor shows while it is 0 or more.
int ShowCursor(BOOL show);

// The shapes the system itself shows (over frames, for the arrow). The resources' cursor table
// registers where their handles come from; until it does, they are 0.
enum class SystemCursor {
    kArrow,
    kIBeam,
    kWait,
    kCross,
    kSizeNS,
    kSizeWE,
    kSizeNWSE,
    kSizeNESW,
    kSize
};
using SystemCursorProvider = HCURSOR (*)(SystemCursor which);
void SetSystemCursorProvider(SystemCursorProvider provider);
HCURSOR SystemCursorHandle(SystemCursor which);

}  // namespace merok::user
