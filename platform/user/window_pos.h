// Window placement: showing and hiding, minimising and maximising, moving, sizing and z-order,
// enabling, the window and client rectangles and mapping points between windows.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

// ShowWindow commands.
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2,
                     SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5,
                     SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9;

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
                      SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020,
                      SWP_DRAWFRAME = 0x0020, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080,
                      SWP_NOCOPYBITS = 0x0100, SWP_NOOWNERZORDER = 0x0200,
                      SWP_NOREPOSITION = 0x0200;

// SetWindowPos places to insert after.
inline constexpr HWND HWND_TOP{0}, HWND_BOTTOM{1}, HWND_TOPMOST{0xFFFFFFFFu},
    HWND_NOTOPMOST{0xFFFFFFFEu};

// The record of WM_WINDOWPOSCHANGING (changeable) and WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

// The record of WM_GETMINMAXINFO.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// The record of WM_NCCALCSIZE with wParam true: the new window rectangle (answered as the new
// client rectangle), the old window rectangle, the old client rectangle.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos = nullptr;
};

// A window's placement: its state and its restored, minimised and maximised places (parent
// client coordinates).
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// Answers whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Sets the restored place and shows the window as showCmd says (SW_HIDE: hidden there).
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
// Restores a minimised window.
BOOL OpenIcon(HWND hwnd);
// The pop-up window the owner had active last (the owner itself when none is left).
HWND GetLastActivePopup(HWND owner);
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);

BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// Answers whether the window was disabled before; sends WM_ENABLE on a change.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// The window rectangle in screen coordinates; the client rectangle from (0, 0).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
// Maps points from one window's client coordinates to another's (0: the screen).
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The window rectangle that gives the client rectangle for a style and menu flag.
void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);

// The visible, front-most window under a screen point, descending into enabled children.
HWND WindowFromPoint(POINT point);
// The child under a point in the parent's client coordinates, hidden and disabled ones too;
// the parent itself when no child is there, 0 outside the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point);

}  // namespace merok::user
