// The standard controls' styles, notification codes and the records of owner-drawn items.
// The control messages themselves are numbered in messages.h.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/control_styles.h"
#include "platform/user/messages.h"
#include "platform/user/owner_draw.h"
#include "platform/user/sys_colors.h"
#include "platform/user/user_types.h"

namespace merok::user {

using gdi::HDC;

// The bits of a style that give a button's, a static's and a combo box's kind.
inline constexpr DWORD BS_TYPEMASK = 0x0F, SS_TYPEMASK = 0x1F, CBS_KINDMASK = 0x03;

// Button notifications.
inline constexpr WORD BN_CLICKED = 0, BN_PAINT = 1, BN_HILITE = 2, BN_UNHILITE = 3, BN_DISABLE = 4,
                      BN_DOUBLECLICKED = 5;
// BM_GETCHECK answers; BM_GETSTATE adds the pushed and focus bits.
inline constexpr WORD BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2,
                      BST_PUSHED = 0x0004, BST_FOCUS = 0x0008;

// Edit notifications.
inline constexpr WORD EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
                      EN_UPDATE = 0x0400, EN_ERRSPACE = 0x0500, EN_MAXTEXT = 0x0501,
                      EN_HSCROLL = 0x0601, EN_VSCROLL = 0x0602;

// List box answers and notifications.
inline constexpr LRESULT LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;
inline constexpr WORD LBN_ERRSPACE = 0xFFFE, LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3,
                      LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;

// EM_SETTABSTOPS and LB_SETTABSTOPS take the count in wParam and in lParam an array of int,
// each a stop in dialog units. EM_SCROLL answers the lines moved in the low word and TRUE in
// the high word.

// LB_DIR and CB_DIR (lParam the file spec, wParam these bits): the kinds of names to list.
// Files without other attributes are always listed, unless DDL_EXCLUSIVE asks for the named
// kinds alone; DDL_DRIVES adds the drives.
inline constexpr UINT DDL_READWRITE = 0x0000, DDL_READONLY = 0x0001, DDL_HIDDEN = 0x0002,
                      DDL_SYSTEM = 0x0004, DDL_DIRECTORY = 0x0010, DDL_ARCHIVE = 0x0020,
                      DDL_POSTMSGS = 0x2000, DDL_DRIVES = 0x4000, DDL_EXCLUSIVE = 0x8000;

// Combo box answers and notifications.
inline constexpr LRESULT CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2;
inline constexpr WORD CBN_ERRSPACE = 0xFFFF, CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3,
                      CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7,
                      CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
// The child ids of a combo box's list and edit.
inline constexpr int kComboListId = 1000, kComboEditId = 1001;

// The records of WM_DELETEITEM and WM_COMPAREITEM (owner-drawn list and combo boxes).
struct DELETEITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    HWND hwndItem;
    DWORD itemData = 0;
};

struct COMPAREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    HWND hwndItem;
    UINT itemID1 = 0;
    DWORD itemData1 = 0;
    UINT itemID2 = 0;
    DWORD itemData2 = 0;
};

// WM_COMMAND from a control: wParam the id, lParam the control's image and the code.
inline LPARAM CommandLParam(HWND control, WORD code) {
    return static_cast<LPARAM>(MAKELONG(HwndImage(control), code));
}

// The procedures of the system classes that the standard controls and the dialog manager
// provide (the default window procedure for the others).
WNDPROC StandardClassProc(const char* class_name);

}  // namespace merok::user
