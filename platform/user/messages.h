// The message numbers of the window system, with the Windows 3.1 values, and the codes that
// travel in their parameters. Control messages are numbered from WM_USER, as in Windows 3.1.
#pragma once

#include "platform/kernel/win_types.h"

namespace merok::user {

using namespace merok::kernel;  // the shared basic types

// Window messages.
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                      WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007,
                      WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B,
                      WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
                      WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUERYENDSESSION = 0x0011,
                      WM_QUIT = 0x0012, WM_QUERYOPEN = 0x0013, WM_ERASEBKGND = 0x0014,
                      WM_SYSCOLORCHANGE = 0x0015, WM_ENDSESSION = 0x0016, WM_SHOWWINDOW = 0x0018,
                      WM_CTLCOLOR = 0x0019, WM_WININICHANGE = 0x001A, WM_DEVMODECHANGE = 0x001B,
                      WM_ACTIVATEAPP = 0x001C, WM_FONTCHANGE = 0x001D, WM_TIMECHANGE = 0x001E,
                      WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021,
                      WM_CHILDACTIVATE = 0x0022, WM_QUEUESYNC = 0x0023, WM_GETMINMAXINFO = 0x0024,
                      WM_PAINTICON = 0x0026, WM_ICONERASEBKGND = 0x0027, WM_NEXTDLGCTL = 0x0028,
                      WM_SPOOLERSTATUS = 0x002A, WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C,
                      WM_DELETEITEM = 0x002D, WM_VKEYTOITEM = 0x002E, WM_CHARTOITEM = 0x002F,
                      WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_QUERYDRAGICON = 0x0037,
                      WM_COMPAREITEM = 0x0039, WM_COMPACTING = 0x0041, WM_COMMNOTIFY = 0x0044,
                      WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047,
                      WM_POWER = 0x0048;

// Non-client messages.
inline constexpr UINT WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCCALCSIZE = 0x0083,
                      WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086,
                      WM_GETDLGCODE = 0x0087, WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1,
                      WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3,
                      WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5,
                      WM_NCRBUTTONDBLCLK = 0x00A6, WM_NCMBUTTONDOWN = 0x00A7,
                      WM_NCMBUTTONUP = 0x00A8, WM_NCMBUTTONDBLCLK = 0x00A9;

// Keyboard messages.
inline constexpr UINT WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
                      WM_CHAR = 0x0102, WM_DEADCHAR = 0x0103, WM_SYSKEYDOWN = 0x0104,
                      WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_SYSDEADCHAR = 0x0107,
                      WM_KEYLAST = 0x0108;

// Commands, scrolling, menus and timers.
inline constexpr UINT WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
                      WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
                      WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117, WM_SYSTIMER = 0x0118,
                      WM_MENUSELECT = 0x011F, WM_MENUCHAR = 0x0120, WM_ENTERIDLE = 0x0121;

// Mouse messages.
inline constexpr UINT WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                      WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
                      WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
                      WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSELAST = 0x0209;

// Parent notification, menu loops, the multiple-document interface, dropped files.
inline constexpr UINT WM_PARENTNOTIFY = 0x0210, WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212,
                      WM_MDICREATE = 0x0220, WM_MDIDESTROY = 0x0221, WM_MDIACTIVATE = 0x0222,
                      WM_MDIRESTORE = 0x0223, WM_MDINEXT = 0x0224, WM_MDIMAXIMIZE = 0x0225,
                      WM_MDITILE = 0x0226, WM_MDICASCADE = 0x0227, WM_MDIICONARRANGE = 0x0228,
                      WM_MDIGETACTIVE = 0x0229, WM_MDISETMENU = 0x0230, WM_DROPFILES = 0x0233;

// Clipboard and palette.
inline constexpr UINT WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303,
                      WM_UNDO = 0x0304, WM_RENDERFORMAT = 0x0305, WM_RENDERALLFORMATS = 0x0306,
                      WM_DESTROYCLIPBOARD = 0x0307, WM_DRAWCLIPBOARD = 0x0308,
                      WM_PAINTCLIPBOARD = 0x0309, WM_VSCROLLCLIPBOARD = 0x030A,
                      WM_SIZECLIPBOARD = 0x030B, WM_ASKCBFORMATNAME = 0x030C,
                      WM_CHANGECBCHAIN = 0x030D, WM_HSCROLLCLIPBOARD = 0x030E,
                      WM_QUERYNEWPALETTE = 0x030F, WM_PALETTEISCHANGING = 0x0310,
                      WM_PALETTECHANGED = 0x0311;

// Base of the numbers that belong to a window's class. The control sets below all count from here
// and so overlap: 0x0401 is EM_SETSEL to an edit control, BM_SETCHECK to a button, LB_ADDSTRING to
// a list box and CB_LIMITTEXT to a combo box. The receiving window's class decides the meaning, so
// a message sent to the wrong kind of control is taken for another one, and code that handles
// several classes must settle the class before it looks at the number. Two of these constants with
// equal values cannot be case labels in one switch.
inline constexpr UINT WM_USER = 0x0400;

// Edit controls.
inline constexpr UINT EM_GETSEL = WM_USER + 0, EM_SETSEL = WM_USER + 1, EM_GETRECT = WM_USER + 2,
                      EM_SETRECT = WM_USER + 3, EM_SETRECTNP = WM_USER + 4, EM_SCROLL = WM_USER + 5,
                      EM_LINESCROLL = WM_USER + 6, EM_GETMODIFY = WM_USER + 8,
                      EM_SETMODIFY = WM_USER + 9, EM_GETLINECOUNT = WM_USER + 10,
                      EM_LINEINDEX = WM_USER + 11, EM_SETHANDLE = WM_USER + 12,
                      EM_GETHANDLE = WM_USER + 13, EM_LINELENGTH = WM_USER + 17,
                      EM_REPLACESEL = WM_USER + 18, EM_GETLINE = WM_USER + 20,
                      EM_LIMITTEXT = WM_USER + 21, EM_CANUNDO = WM_USER + 22,
                      EM_UNDO = WM_USER + 23, EM_FMTLINES = WM_USER + 24,
                      EM_LINEFROMCHAR = WM_USER + 25, EM_SETTABSTOPS = WM_USER + 27,
                      EM_SETPASSWORDCHAR = WM_USER + 28, EM_EMPTYUNDOBUFFER = WM_USER + 29,
                      EM_GETFIRSTVISIBLELINE = WM_USER + 30, EM_SETREADONLY = WM_USER + 31,
                      EM_SETWORDBREAKPROC = WM_USER + 32, EM_GETWORDBREAKPROC = WM_USER + 33,
                      EM_GETPASSWORDCHAR = WM_USER + 34;

// Buttons.
inline constexpr UINT BM_GETCHECK = WM_USER + 0, BM_SETCHECK = WM_USER + 1,
                      BM_GETSTATE = WM_USER + 2, BM_SETSTATE = WM_USER + 3,
                      BM_SETSTYLE = WM_USER + 4;

// Static controls and dialogs.
inline constexpr UINT STM_SETICON = WM_USER + 0, STM_GETICON = WM_USER + 1;
// These go to the dialog window itself, not to a control in it, although they equal STM_SETICON
// and STM_GETICON (0x0400 and 0x0401). A dialog procedure that defines private messages should
// start above WM_USER + 1, or they collide with these two. The message box's dialog procedure
// sends DM_GETDEFID while it starts and uses the low word of the answer as the id of the button to
// focus.
inline constexpr UINT DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1;

// List boxes.
inline constexpr UINT LB_ADDSTRING = WM_USER + 1, LB_INSERTSTRING = WM_USER + 2,
                      LB_DELETESTRING = WM_USER + 3, LB_RESETCONTENT = WM_USER + 5,
                      LB_SETSEL = WM_USER + 6, LB_SETCURSEL = WM_USER + 7, LB_GETSEL = WM_USER + 8,
                      LB_GETCURSEL = WM_USER + 9, LB_GETTEXT = WM_USER + 10,
                      LB_GETTEXTLEN = WM_USER + 11, LB_GETCOUNT = WM_USER + 12,
                      LB_SELECTSTRING = WM_USER + 13, LB_DIR = WM_USER + 14,
                      LB_GETTOPINDEX = WM_USER + 15, LB_FINDSTRING = WM_USER + 16,
                      LB_GETSELCOUNT = WM_USER + 17, LB_GETSELITEMS = WM_USER + 18,
                      LB_SETTABSTOPS = WM_USER + 19, LB_GETHORIZONTALEXTENT = WM_USER + 20,
                      LB_SETHORIZONTALEXTENT = WM_USER + 21, LB_SETCOLUMNWIDTH = WM_USER + 22,
                      LB_SETTOPINDEX = WM_USER + 24, LB_GETITEMRECT = WM_USER + 25,
                      LB_GETITEMDATA = WM_USER + 26, LB_SETITEMDATA = WM_USER + 27,
                      LB_SELITEMRANGE = WM_USER + 28, LB_SETCARETINDEX = WM_USER + 31,
                      LB_GETCARETINDEX = WM_USER + 32, LB_SETITEMHEIGHT = WM_USER + 33,
                      LB_GETITEMHEIGHT = WM_USER + 34, LB_FINDSTRINGEXACT = WM_USER + 35;

// Combo boxes.
inline constexpr UINT CB_GETEDITSEL = WM_USER + 0, CB_LIMITTEXT = WM_USER + 1,
                      CB_SETEDITSEL = WM_USER + 2, CB_ADDSTRING = WM_USER + 3,
                      CB_DELETESTRING = WM_USER + 4, CB_DIR = WM_USER + 5,
                      CB_GETCOUNT = WM_USER + 6, CB_GETCURSEL = WM_USER + 7,
                      CB_GETLBTEXT = WM_USER + 8, CB_GETLBTEXTLEN = WM_USER + 9,
                      CB_INSERTSTRING = WM_USER + 10, CB_RESETCONTENT = WM_USER + 11,
                      CB_FINDSTRING = WM_USER + 12, CB_SELECTSTRING = WM_USER + 13,
                      CB_SETCURSEL = WM_USER + 14, CB_SHOWDROPDOWN = WM_USER + 15,
                      CB_GETITEMDATA = WM_USER + 16, CB_SETITEMDATA = WM_USER + 17,
                      CB_GETDROPPEDCONTROLRECT = WM_USER + 18, CB_SETITEMHEIGHT = WM_USER + 19,
                      CB_GETITEMHEIGHT = WM_USER + 20, CB_SETEXTENDEDUI = WM_USER + 21,
                      CB_GETEXTENDEDUI = WM_USER + 22, CB_GETDROPPEDSTATE = WM_USER + 23,
                      CB_FINDSTRINGEXACT = WM_USER + 24;

// WM_ACTIVATE: wParam.
inline constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;

// WM_SIZE: wParam.
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2, SIZE_MAXSHOW = 3,
                        SIZE_MAXHIDE = 4;

// WM_SHOWWINDOW: lParam, when the change comes from another window.
inline constexpr LPARAM SW_PARENTCLOSING = 1, SW_OTHERZOOM = 2, SW_PARENTOPENING = 3,
                        SW_OTHERUNZOOM = 4;

// Mouse messages: wParam key flags.
inline constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004,
                        MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010;

// WM_NCHITTEST answers.
inline constexpr LRESULT HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1,
                         HTCAPTION = 2, HTSYSMENU = 3, HTGROWBOX = 4, HTSIZE = 4, HTMENU = 5,
                         HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8, HTREDUCE = 8,
                         HTMAXBUTTON = 9, HTZOOM = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12,
                         HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16,
                         HTBOTTOMRIGHT = 17, HTBORDER = 18;

// WM_MOUSEACTIVATE answers.
inline constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3;

// WM_SYSCOMMAND: wParam (the low four bits are the system's own).
inline constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020,
                        SC_MAXIMIZE = 0xF030, SC_NEXTWINDOW = 0xF040, SC_PREVWINDOW = 0xF050,
                        SC_CLOSE = 0xF060, SC_VSCROLL = 0xF070, SC_HSCROLL = 0xF080,
                        SC_MOUSEMENU = 0xF090, SC_KEYMENU = 0xF100, SC_ARRANGE = 0xF110,
                        SC_RESTORE = 0xF120, SC_TASKLIST = 0xF130;

// WM_CTLCOLOR: the control type in the high word of lParam.
inline constexpr WORD CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2,
                      CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5,
                      CTLCOLOR_STATIC = 6;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
                         DLGC_WANTMESSAGE = 0x0004, DLGC_HASSETSEL = 0x0008,
                         DLGC_DEFPUSHBUTTON = 0x0010, DLGC_UNDEFPUSHBUTTON = 0x0020,
                         DLGC_RADIOBUTTON = 0x0040, DLGC_WANTCHARS = 0x0080, DLGC_STATIC = 0x0100,
                         DLGC_BUTTON = 0x2000;

// WM_NCCALCSIZE answers when wParam is true.
inline constexpr LRESULT WVR_ALIGNTOP = 0x0010, WVR_ALIGNLEFT = 0x0020, WVR_ALIGNBOTTOM = 0x0040,
                         WVR_ALIGNRIGHT = 0x0080, WVR_HREDRAW = 0x0100, WVR_VREDRAW = 0x0200,
                         WVR_VALIDRECTS = 0x0400;

}  // namespace merok::user
