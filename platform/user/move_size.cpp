// Moving and sizing windows with the mouse, and the menus' handler of the default procedure.
#include "platform/user/cursor.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/keyboard.h"
#include "platform/user/menu_bar.h"
#include "platform/user/messages.h"
#include "platform/user/window_manager.h"
#include "platform/user/window_pos.h"

namespace merok::user {
namespace {

// Holds two replaceable callbacks, for the menu bar and for class menus, and runs the loop that
// drags a window's position or edges with the mouse. The loop takes the capture and pulls messages
// itself, so its caller waits until the button goes up, Escape is pressed, the window or its
// capture is gone, or GetMessage answers 0. Each mouse message works out the rectangle afresh from
// the one at the start.
WNDPROC g_menu_bar = nullptr;
ClassMenuLoader g_class_menus = nullptr;

// Which edges follow the mouse, by the size command's low bits (1 left ... 8 bottom right).
struct Edges {
    bool left = false, top = false, right = false, bottom = false;
};

Edges EdgesOf(WPARAM command) {
    Edges e;
    // The low four bits pick the edges: 0xF006 gives 6, the bottom alone, and 0xF008 gives 8,
    // bottom and right. Other values leave all four off.
    switch (command & 0x0F) {
        case 1:
            e.left = true;
            break;
        case 2:
            e.right = true;
            break;
        case 3:
            e.top = true;
            break;
        case 4:
            e.top = e.left = true;
            break;
        case 5:
            e.top = e.right = true;
            break;
        case 6:
            e.bottom = true;
            break;
        case 7:
            e.bottom = e.left = true;
            break;
        case 8:
            e.bottom = e.right = true;
            break;
        default:
            break;
    }
    return e;
}

}  // namespace

void SetMenuBarHandler(WNDPROC handler) {
    g_menu_bar = handler;
}

LRESULT CallMenuBarHandler(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_menu_bar ? g_menu_bar(hwnd, message, wParam, lParam) : 0;
}

void SetClassMenuLoader(ClassMenuLoader loader) {
    g_class_menus = loader;
}

HMENU LoadClassMenu(HINSTANCE instance, const char* menu_name) {
    return g_class_menus && menu_name ? g_class_menus(instance, menu_name) : HMENU{};
}

void TrackMoveSize(HWND hwnd, WPARAM command) {
    Window* w = Win(hwnd);
    if (!w || (w->style & WS_MAXIMIZE) || !(GetKeyState(VK_LBUTTON) & 0x8000)) return;
    // The mask drops the low four bits, so 0xF012 still counts as SC_MOVE (0xF010).
    bool moving = (command & 0xFFF0) == SC_MOVE;
    if (!moving && !(w->style & WS_THICKFRAME)) return;
    if (CallCbtHook(HCBT_MOVESIZE, hwnd.value, 0)) return;
    Edges edges = EdgesOf(command);
    RECT start = w->rect;
    POINT anchor;
    GetCursorPos(&anchor);
    SetCapture(hwnd);
    // The capture ends with the loop, also when a procedure throws out of it.
    struct CaptureScope {
        HWND hwnd;
        ~CaptureScope() {
            // Capture that another window has taken meanwhile is left alone.
            if (GetCapture() == hwnd) ReleaseCapture();
        }
    } scope{hwnd};
    MSG msg;
    while (GetCapture() == hwnd && GetMessage(&msg, HWND{}, 0, 0)) {
        if (CallMsgFilter(&msg, moving ? MSGF_MOVE : MSGF_SIZE)) continue;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetWindowPosCore(hwnd, HWND{}, start.left, start.top, Width(start), Height(start),
                             SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) {
            // Other mouse messages are dropped during the drag; the rest are dispatched, so
            // painting and timers go on.
            if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            continue;
        }
        // Measured from the starting point, not from the last move, so skipped moves do no harm:
        // anchor 300 and pointer 320 give dx 20, and a left edge at 100 goes to 120.
        int dx = msg.pt.x - anchor.x, dy = msg.pt.y - anchor.y;
        RECT r = start;
        if (moving) {
            r = Offset(start, dx, dy);
        } else {
            if (edges.left) r.left += dx;
            if (edges.right) r.right += dx;
            if (edges.top) r.top += dy;
            if (edges.bottom) r.bottom += dy;
        }
        // A hook or a dispatched message may have destroyed the window.
        if (!Win(hwnd)) break;
        SetWindowPosCore(hwnd, HWND{}, r.left, r.top, Width(r), Height(r),
                         SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
        // Tested after the positioning, so the release point counts too.
        if (msg.message == WM_LBUTTONUP) break;
    }
}

}  // namespace merok::user
