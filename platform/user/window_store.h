// The window system's own records of windows and classes (not part of its interface).
//
// A window lives in the handle table under its HWND. Code never keeps a Window* across a call
// that can run a window procedure: the procedure may destroy the window. A destroyed window's
// record is kept until the outermost message call returns, so a pointer taken before a call is
// still safe to read (though no longer a window: check `alive`).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/task.h"
#include "platform/user/update_region.h"
#include "platform/user/window_class.h"

namespace merok::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    HINSTANCE instance = 0;
    bool system = false;
    WNDCLASS wc;            // lpszClassName and lpszMenuName point at the strings below
    std::string menu_name;  // empty when the menu is named by number (or none)
    std::uintptr_t menu_number = 0;
    std::vector<std::uint8_t> extra;
    int windows = 0;  // live windows of the class
};

struct WindowProp {
    ATOM atom = 0;
    bool by_atom = false;  // set by MAKEINTATOM: the atom is not the window's to delete
    std::uintptr_t value = 0;
};

struct Window {
    HWND hwnd;
    bool alive = true;
    bool destroying = false;
    kernel::HTASK task = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HINSTANCE instance = 0;
    std::string text;
    HWND parent;                 // 0 only for the desktop
    HWND owner;                  // top-level windows only
    std::vector<HWND> children;  // z-order, front first
    std::uint32_t id = 0;        // child id, or the menu of a top-level window
    RECT rect;                   // window rectangle, in the parent's client coordinates
    RECT client;                 // client rectangle, in window coordinates
    RECT normal;                 // the restored rectangle while minimised or maximised
    POINT icon_pos{-1, -1};      // where it was last minimised, maximised
    POINT max_pos{-1, -1};
    HWND last_active_popup;  // of an owner: the owned window active last
    // The window's scroll bars (horizontal, vertical) and, for a scroll-bar control, its own.
    struct ScrollState {
        int min = 0, max = 100, pos = 0;
    } scroll[3];
    std::vector<std::uint8_t> extra;
    std::vector<WindowProp> props;  // newest last

    // Painting.
    UpdateRegion update;          // client coordinates
    bool erase_pending = false;   // WM_ERASEBKGND due at the next BeginPaint
    bool frame_pending = false;   // WM_NCPAINT due
    bool caption_active = false;  // the caption shows the window active (WM_NCACTIVATE)
    bool internal_paint = false;  // RDW_INTERNALPAINT: WM_PAINT without an update region
    bool painting = false;        // between BeginPaint and EndPaint

    bool created = false;    // WM_CREATE has been answered
    bool size_sent = false;  // WM_SIZE and WM_MOVE have been sent once
};

// The live record of a window, or null.
Window* Win(HWND hwnd);
// The record of a window being created or destroyed too (null for a stale handle).
Window* WinAny(HWND hwnd);
// Every live window, in no order.
std::vector<HWND> AllWindows();
// Enters a new record under a new handle; 0 when the handle table is full.
HWND EnterWindow(std::unique_ptr<Window> w);

// Keeps destroyed records until the outermost message call returns.
class CallDepth {
public:
    CallDepth();
    ~CallDepth();
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
};
// Ends a window's handle; its record lives on until the outermost call returns.
void RetireWindow(Window* w);

// Rectangles.
inline int Width(const RECT& r) {
    return r.right - r.left;
}
inline int Height(const RECT& r) {
    return r.bottom - r.top;
}
inline bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
inline RECT Offset(RECT r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
RECT Intersect(const RECT& a, const RECT& b);
bool Contains(const RECT& r, POINT p);

// The window's top-left corner, and its client area's, in screen coordinates.
POINT WindowOrigin(const Window* w);
POINT ClientOrigin(const Window* w);
bool IsTopLevel(const Window* w);
// The top-level window a window belongs to (itself for a top-level window; 0 for the desktop).
HWND TopLevelOf(HWND hwnd);
// Visible, and every parent up to the desktop visible too.
bool IsReallyVisible(const Window* w);

}  // namespace merok::user

namespace merok::user {

// Words and longs of extra bytes by byte index; an index whose bytes are not all inside
// answers 0 and writes nothing.
bool ExtraInRange(const std::vector<std::uint8_t>& bytes, int index, int width);
WORD ReadExtraWord(const std::vector<std::uint8_t>& bytes, int index);
LONG ReadExtraLong(const std::vector<std::uint8_t>& bytes, int index);
// Answers the previous value.
WORD WriteExtraWord(std::vector<std::uint8_t>& bytes, int index, WORD value);
LONG WriteExtraLong(std::vector<std::uint8_t>& bytes, int index, LONG value);

// Classes (window_class.cpp): the class a window of instance may be made of, or null.
std::shared_ptr<WindowClass> FindClassFor(const char* class_name, HINSTANCE instance);
// Forgets every class but the system ones (the headless desktop's reset between tests).
void ForgetApplicationClasses();

}  // namespace merok::user
