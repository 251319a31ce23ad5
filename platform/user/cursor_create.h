// Cursors a program makes from its own bits, beside the ones loaded from resources.
#pragma once

#include "platform/user/resource.h"

namespace merok::user {

// The largest cursor the display shows (the system cursor size).
inline constexpr int kCursorSize = 32;

// A cursor of width x height (1 to kCursorSize each) from two monochrome planes, rows of whole
// 16-bit words from the top, most significant bit leftmost: where the AND bit is 1 the screen
// stays (and a set XOR bit inverts it), where it is 0 the XOR bit gives white (1) or black (0).
// instance names the owner and is not used further. 0 for null planes or a size outside the
// range.
HCURSOR CreateCursor(HINSTANCE instance, int x_hot, int y_hot, int width, int height,
                     const void* and_plane, const void* xor_plane);
// Ends a cursor CreateCursor made (one that is shown is taken off first); false for any other
// handle, loaded cursors included.
BOOL DestroyCursor(HCURSOR cursor);

}  // namespace merok::user
