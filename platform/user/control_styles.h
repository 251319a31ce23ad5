// The styles of dialog boxes and of the standard controls, and the class bytes that stand for
// the standard controls in a Windows 3.1 dialog template.
#pragma once

#include "platform/kernel/win_types.h"

namespace merok::user {

using merok::kernel::BYTE;
using merok::kernel::DWORD;

// Dialog boxes.
inline constexpr DWORD DS_ABSALIGN = 0x0001, DS_SYSMODAL = 0x0002, DS_LOCALEDIT = 0x0020,
                       DS_SETFONT = 0x0040, DS_MODALFRAME = 0x0080, DS_NOIDLEMSG = 0x0100;

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x00, BS_DEFPUSHBUTTON = 0x01, BS_CHECKBOX = 0x02,
                       BS_AUTOCHECKBOX = 0x03, BS_RADIOBUTTON = 0x04, BS_3STATE = 0x05,
                       BS_AUTO3STATE = 0x06, BS_GROUPBOX = 0x07, BS_USERBUTTON = 0x08,
                       BS_AUTORADIOBUTTON = 0x09, BS_OWNERDRAW = 0x0B, BS_LEFTTEXT = 0x20;

// Edit controls.
inline constexpr DWORD ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002,
                       ES_MULTILINE = 0x0004, ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010,
                       ES_PASSWORD = 0x0020, ES_AUTOVSCROLL = 0x0040, ES_AUTOHSCROLL = 0x0080,
                       ES_NOHIDESEL = 0x0100, ES_OEMCONVERT = 0x0400, ES_READONLY = 0x0800,
                       ES_WANTRETURN = 0x1000;

// Static controls.
inline constexpr DWORD SS_LEFT = 0x00, SS_CENTER = 0x01, SS_RIGHT = 0x02, SS_ICON = 0x03,
                       SS_BLACKRECT = 0x04, SS_GRAYRECT = 0x05, SS_WHITERECT = 0x06,
                       SS_BLACKFRAME = 0x07, SS_GRAYFRAME = 0x08, SS_WHITEFRAME = 0x09,
                       SS_SIMPLE = 0x0B, SS_LEFTNOWORDWRAP = 0x0C, SS_NOPREFIX = 0x80;

// List boxes.
inline constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOREDRAW = 0x0004,
                       LBS_MULTIPLESEL = 0x0008, LBS_OWNERDRAWFIXED = 0x0010,
                       LBS_OWNERDRAWVARIABLE = 0x0020, LBS_HASSTRINGS = 0x0040,
                       LBS_USETABSTOPS = 0x0080, LBS_NOINTEGRALHEIGHT = 0x0100,
                       LBS_MULTICOLUMN = 0x0200, LBS_WANTKEYBOARDINPUT = 0x0400,
                       LBS_EXTENDEDSEL = 0x0800, LBS_DISABLENOSCROLL = 0x1000;

// Combo boxes.
inline constexpr DWORD CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003,
                       CBS_OWNERDRAWFIXED = 0x0010, CBS_OWNERDRAWVARIABLE = 0x0020,
                       CBS_AUTOHSCROLL = 0x0040, CBS_OEMCONVERT = 0x0080, CBS_SORT = 0x0100,
                       CBS_HASSTRINGS = 0x0200, CBS_NOINTEGRALHEIGHT = 0x0400,
                       CBS_DISABLENOSCROLL = 0x0800;

// Scroll bars.
inline constexpr DWORD SBS_HORZ = 0x0000, SBS_VERT = 0x0001, SBS_TOPALIGN = 0x0002,
                       SBS_LEFTALIGN = 0x0002, SBS_BOTTOMALIGN = 0x0004, SBS_RIGHTALIGN = 0x0004,
                       SBS_SIZEBOXTOPLEFTALIGN = 0x0002, SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004,
                       SBS_SIZEBOX = 0x0008;

// A control's class in a dialog template: one of these bytes, or the class name.
inline constexpr BYTE kDialogClassButton = 0x80, kDialogClassEdit = 0x81, kDialogClassStatic = 0x82,
                      kDialogClassListBox = 0x83, kDialogClassScrollBar = 0x84,
                      kDialogClassComboBox = 0x85;

}  // namespace merok::user
