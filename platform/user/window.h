// Windows: creation and destruction with their message sequences, the window tree (parent,
// owner, children in z-order, front first), window words by byte index, text and properties.
#pragma once

#include <cstdint>

#include "platform/user/user_types.h"

namespace merok::user {

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                       WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                       WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                       WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                       WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                       WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                       WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000,
                       WS_MAXIMIZEBOX = 0x00010000, WS_TILED = WS_OVERLAPPED,
                       WS_ICONIC = WS_MINIMIZE, WS_SIZEBOX = WS_THICKFRAME,
                       WS_CHILDWINDOW = WS_CHILD,
                       WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                             WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                       WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x0001, WS_EX_NOPARENTNOTIFY = 0x0004,
                       WS_EX_TOPMOST = 0x0008, WS_EX_ACCEPTFILES = 0x0010,
                       WS_EX_TRANSPARENT = 0x0020;

// Position or size chosen by the system (overlapped windows only).
inline constexpr int CW_USEDEFAULT = -32768;

// Get/SetWindowWord and Get/SetWindowLong indexes of the window's own fields; 0 and up are the
// window extra bytes. A handle read as a word is its 16-bit image, read as a long the handle.
inline constexpr int GWL_WNDPROC = -4, GWW_HINSTANCE = -6, GWW_HWNDPARENT = -8, GWW_ID = -12,
                     GWL_STYLE = -16, GWL_EXSTYLE = -20;
// The dialog box's words in its window extra bytes.
inline constexpr int DWL_MSGRESULT = 0, DWL_DLGPROC = 4, DWL_USER = 8;

// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3,
                      GW_OWNER = 4, GW_CHILD = 5;

// The record WM_NCCREATE and WM_CREATE point to (and the CBT hook may change before them).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu;  // the menu of a top-level window, the child id of a child window
    HWND hwndParent;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// Answers the new window, or 0 when the class is unknown, the parent of a child window is not a
// window, a CBT hook refuses, WM_NCCREATE answers 0 or WM_CREATE answers -1.
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* window_name, DWORD style,
                    int x, int y, int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
HWND CreateWindow(const char* class_name, const char* window_name, DWORD style, int x, int y,
                  int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// The child id as the menu argument of a child window.
constexpr HMENU ChildId(UINT id) {
    return HMENU{id};
}

// Destroys the window, the windows it owns and its children: WM_DESTROY goes to the window and
// then down its children, WM_NCDESTROY to the children first and the window last. False for a
// stale handle, the desktop, or when a CBT hook refuses.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The desktop window: the parent of every top-level window, the size of the screen.
HWND GetDesktopWindow();
// A child's parent, a top-level window's owner (0 when none).
HWND GetParent(HWND hwnd);
// Moves a child window to another parent (0: the desktop); answers the old parent.
HWND SetParent(HWND child, HWND new_parent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd);
// The task that created the window.
std::uint32_t GetWindowTask(HWND hwnd);

using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);
// Every descendant, depth first in z-order; stops when the procedure answers false.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
// Every top-level window, front first.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// A top-level window by class and caption (either null: any), case-blind.
HWND FindWindow(const char* class_name, const char* window_name);

WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// The window's style bits (its GWL_STYLE long).
inline DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}
// The child id (0 for a top-level window).
int GetDlgCtrlID(HWND hwnd);

// Window text goes through WM_SETTEXT and WM_GETTEXT, so a window procedure may answer it.
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);

// Properties, by name (kept as a global atom) or by atom (MAKEINTATOM); 0 means none.
BOOL SetProp(HWND hwnd, const char* name, std::uintptr_t value);
std::uintptr_t GetProp(HWND hwnd, const char* name);
std::uintptr_t RemoveProp(HWND hwnd, const char* name);
// name is the property's name, or MAKEINTATOM of its atom when it was set by atom.
using PROPENUMPROC = int (*)(HWND hwnd, const char* name, std::uintptr_t value);
// Every property, newest first; answers the last answer of the procedure, -1 when none.
int EnumProps(HWND hwnd, PROPENUMPROC proc);

}  // namespace merok::user
