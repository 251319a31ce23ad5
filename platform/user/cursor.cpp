// The cursor's position, clip rectangle and shape.
#include "platform/user/cursor.h"

#include <algorithm>

#include "platform/user/input.h"
#include "platform/user/window_manager.h"

namespace merok::user {
namespace {

struct CursorState {
    POINT pos;
    bool clipped = false;
    RECT clip;
    HCURSOR shape;
    int display_count = 0;
    SystemCursorProvider provider = nullptr;
};

CursorState& State() {
    static CursorState s;
    return s;
}

RECT ClipArea() {
    CursorState& s = State();
    SIZE screen = ScreenSize();
    RECT all{0, 0, screen.cx, screen.cy};
    // The clip is stored as given and cut to the screen on each query, so it may reach beyond the
    // edges.
    return s.clipped ? Intersect(s.clip, all) : all;
}

}  // namespace

POINT ClampToCursorClip(POINT p) {
    RECT r = ClipArea();
    // An empty area would put the upper bound below the lower one, which clamp does not allow, so
    // its corner is answered instead.
    if (IsEmpty(r)) return POINT{r.left, r.top};
    // Right and bottom are exclusive: on a screen 640 wide the largest x is 639.
    return POINT{std::clamp(p.x, r.left, r.right - 1), std::clamp(p.y, r.top, r.bottom - 1)};
}

void MoveCursorTo(POINT p) {
    State().pos = ClampToCursorClip(p);
}

void GetCursorPos(POINT* point) {
    if (point) *point = State().pos;
}

void SetCursorPos(int x, int y) {
    InjectMouseMove(POINT{x, y});
}

void ClipCursor(const RECT* rect) {
    CursorState& s = State();
    s.clipped = rect != nullptr;
    if (rect) s.clip = *rect;
    // Pulls the cursor into the new area at once, without a mouse move being injected.
    s.pos = ClampToCursorClip(s.pos);
}

void GetClipCursor(RECT* rect) {
    if (rect) *rect = ClipArea();
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = State().shape;
    State().shape = cursor;
    return old;
}

HCURSOR GetCursor() {
    return State().shape;
}

int ShowCursor(BOOL show) {
    // Calls nest: two hides from 0 give -2, and it takes two shows to get back to 0.
    return show ? ++State().display_count : --State().display_count;
}

void SetSystemCursorProvider(SystemCursorProvider provider) {
    State().provider = provider;
}

HCURSOR SystemCursorHandle(SystemCursor which) {
    SystemCursorProvider p = State().provider;
    return p ? p(which) : HCURSOR{};
}

void ResetCursor() {
    // The registered provider outlives the reset; the position, clip, shape and display count
    // return to their defaults.
    SystemCursorProvider provider = State().provider;
    State() = CursorState{};
    State().provider = provider;
}

}  // namespace merok::user
