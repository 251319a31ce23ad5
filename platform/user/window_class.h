// Window classes: registration, the system classes, class information and class words.
//
// A class name is found case-blind: first among the classes the instance registered, then among
// the global classes (CS_GLOBALCLASS), then among the system classes. Class extra bytes are
// read and written by byte index, little-endian; negative indexes name the class's own fields.
#pragma once

#include <cstddef>

#include "platform/gdi/gdi_types.h"
#include "platform/user/user_types.h"

namespace merok::user {

using gdi::HBRUSH;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_KEYCVTWINDOW = 0x0004,
                      CS_DBLCLKS = 0x0008, CS_OWNDC = 0x0020, CS_CLASSDC = 0x0040,
                      CS_PARENTDC = 0x0080, CS_NOKEYCVT = 0x0100, CS_NOCLOSE = 0x0200,
                      CS_SAVEBITS = 0x0800, CS_BYTEALIGNCLIENT = 0x1000,
                      CS_BYTEALIGNWINDOW = 0x2000, CS_GLOBALCLASS = 0x4000;

// Get/SetClassWord and Get/SetClassLong indexes of the class's own fields. A handle read as a
// word is its 16-bit image; read as a long it is the whole handle.
inline constexpr int GCL_MENUNAME = -8, GCW_HBRBACKGROUND = -10, GCW_HCURSOR = -12, GCW_HICON = -14,
                     GCW_HMODULE = -16, GCW_CBWNDEXTRA = -18, GCW_CBCLSEXTRA = -20,
                     GCL_WNDPROC = -24, GCW_STYLE = -26, GCW_ATOM = -32;

// The system class names (the dialog class is "#32770").
inline constexpr const char *kButtonClass = "BUTTON", *kEditClass = "EDIT",
                            *kListBoxClass = "LISTBOX", *kComboBoxClass = "COMBOBOX",
                            *kScrollBarClass = "SCROLLBAR", *kStaticClass = "STATIC",
                            *kDialogClass = "#32770", *kMdiClientClass = "MDICLIENT";

// Window extra bytes of a dialog box (DWL_MSGRESULT, DWL_DLGPROC, DWL_USER and the dialog
// manager's own words).
inline constexpr int DLGWINDOWEXTRA = 30;

// A name given as a small number (MAKEINTATOM, MAKEINTRESOURCE) travels in the pointer.
inline const char* MAKEINTATOM(WORD atom) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(atom));
}
inline bool IsIntAtom(const char* name) {
    return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon;
    HCURSOR hCursor;
    // A brush, or a system colour index + 1 (COLOR_WINDOW + 1): values below 0x10000 are never
    // brush handles, so the two cannot be confused.
    HBRUSH hbrBackground;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

// Answers the class atom, 0 when the name is taken (by this instance, or globally for a global
// class), the record is incomplete or the extra byte counts are out of range.
ATOM RegisterClass(const WNDCLASS* wc);
// False while windows of the class exist, and for an unknown or system class.
BOOL UnregisterClass(const char* class_name, HINSTANCE instance);
// Fills the record of a class the instance can use (instance 0: the global and system
// classes); lpszClassName and lpszMenuName point into the class, valid while it lives.
BOOL GetClassInfo(HINSTANCE instance, const char* class_name, WNDCLASS* wc);
// Copies at most size - 1 bytes and a NUL; answers the bytes copied.
int GetClassName(HWND hwnd, char* buffer, int size);

WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG GetClassLong(HWND hwnd, int index);
LONG SetClassLong(HWND hwnd, int index, LONG value);

// The system classes' procedures start as the default window procedure; the standard controls
// install theirs here once, before any class is derived from them. False for an unknown name.
bool SetSystemClassProc(const char* class_name, WNDPROC proc);

}  // namespace merok::user
