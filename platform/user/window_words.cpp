// Window words and longs: the window's own fields by negative index, its extra bytes by byte
// index.
#include "platform/user/proc_table.h"
#include "platform/user/window.h"
#include "platform/user/window_store.h"

namespace merok::user {

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    if (index >= 0) return ReadExtraWord(w->extra, index);
    switch (index) {
        case GWW_HINSTANCE:
            return w->instance;
        case GWW_HWNDPARENT:
            return HwndImage(GetParent(hwnd));
        case GWW_ID:
            // A child's id is a plain number, cut to its low word; for other windows the field
            // holds a menu handle, which has its own 16-bit image.
            return (w->style & WS_CHILD) ? LOWORD(w->id) : HandleImage(w->id);
        default:
            // Other indexes give the low half of the long: a style of 0x10CF0000 reads as 0.
            return LOWORD(static_cast<std::uint32_t>(GetWindowLong(hwnd, index)));
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    if (index >= 0) return WriteExtraWord(w->extra, index, value);
    // Read before the field changes, since the old value is the answer. An old value of 0 looks
    // the same as a failure.
    WORD old = GetWindowWord(hwnd, index);
    switch (index) {
        case GWW_HINSTANCE:
            w->instance = value;
            return old;
        case GWW_ID:
            // The reverse of the reading in GetWindowWord: a child's id is stored as it is, while
            // a word for another window is turned back into the full menu handle.
            w->id = (w->style & WS_CHILD) ? value : HandleFromImage(value, HandleKind::kMenu);
            return old;
        default:
            return 0;
    }
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    if (index >= 0) return ReadExtraLong(w->extra, index);
    switch (index) {
        case GWL_WNDPROC:
            return WndProcImage(w->proc);
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->ex_style);
        case GWW_HWNDPARENT:
            return static_cast<LONG>(GetParent(hwnd).value);
        case GWW_ID:
            return static_cast<LONG>(w->id);
        case GWW_HINSTANCE:
            return w->instance;
        default:
            return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    if (index >= 0) return WriteExtraLong(w->extra, index, value);
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
        case GWL_WNDPROC: {
            // A value that stands for no window procedure leaves the present one in place and
            // answers 0.
            WNDPROC proc = WndProcFromImage(value);
            if (!proc) return 0;
            w->proc = proc;
            return old;
        }
        case GWL_STYLE:
            // Only the field changes: nothing is sent or redrawn here, but VisibleRegion and
            // ComposeScreen go by the new bits from their next call.
            w->style = static_cast<DWORD>(value);
            return old;
        case GWL_EXSTYLE:
            w->ex_style = static_cast<DWORD>(value);
            return old;
        case GWW_ID:
            // All 32 bits are stored for child and other windows alike, with no handle conversion
            // as in SetWindowWord.
            w->id = static_cast<std::uint32_t>(value);
            return old;
        case GWW_HINSTANCE:
            w->instance = static_cast<HINSTANCE>(value);
            return old;
        default:
            return 0;
    }
}

}  // namespace merok::user
