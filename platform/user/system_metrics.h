// What the system answers about itself: the system metrics, the system parameters, the
// Windows version, and the beeps asked of it.
//
// The metrics are those of Windows 3.1 on a VGA-class display (96 dots per inch, the system
// font 16 pixels high): the same for a 640 x 480 and an 800 x 600 screen but for the screen's
// own sizes, which follow the window system's screen size setting (SetScreenSize in
// platform/user/session.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
                     SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7,
                     SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11,
                     SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15,
                     SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYKANJIWINDOW = 18,
                     SM_MOUSEPRESENT = 19, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_DEBUG = 22,
                     SM_SWAPBUTTON = 23, SM_RESERVED1 = 24, SM_RESERVED2 = 25, SM_RESERVED3 = 26,
                     SM_RESERVED4 = 27, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30,
                     SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34,
                     SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37,
                     SM_CXICONSPACING = 38, SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40,
                     SM_PENWINDOWS = 41, SM_DBCSENABLED = 42, SM_CMETRICS = 43;

// The metric; 0 for an index outside the table.
int GetSystemMetrics(int index);

inline constexpr UINT SPI_GETBEEP = 1, SPI_SETBEEP = 2, SPI_GETMOUSE = 3, SPI_SETMOUSE = 4,
                      SPI_GETBORDER = 5, SPI_SETBORDER = 6, SPI_GETKEYBOARDSPEED = 10,
                      SPI_SETKEYBOARDSPEED = 11, SPI_LANGDRIVER = 12,
                      SPI_ICONHORIZONTALSPACING = 13, SPI_GETSCREENSAVETIMEOUT = 14,
                      SPI_SETSCREENSAVETIMEOUT = 15, SPI_GETSCREENSAVEACTIVE = 16,
                      SPI_SETSCREENSAVEACTIVE = 17, SPI_GETGRIDGRANULARITY = 18,
                      SPI_SETGRIDGRANULARITY = 19, SPI_SETDESKWALLPAPER = 20,
                      SPI_SETDESKPATTERN = 21, SPI_GETKEYBOARDDELAY = 22, SPI_SETKEYBOARDDELAY = 23,
                      SPI_ICONVERTICALSPACING = 24, SPI_GETICONTITLEWRAP = 25,
                      SPI_SETICONTITLEWRAP = 26, SPI_GETMENUDROPALIGNMENT = 27,
                      SPI_SETMENUDROPALIGNMENT = 28, SPI_SETDOUBLECLKWIDTH = 29,
                      SPI_SETDOUBLECLKHEIGHT = 30, SPI_SETDOUBLECLICKTIME = 32,
                      SPI_SETMOUSEBUTTONSWAP = 33, SPI_GETFASTTASKSWITCH = 35,
                      SPI_SETFASTTASKSWITCH = 36;

// A GET action writes its value through param (an int*; SPI_GETMOUSE three ints: the two
// thresholds and the speed), a SET action takes it from ui_param (SPI_SETMOUSE from param).
// The spacing actions set ui_param when param is null and else write the value through it.
// SPI_SETBORDER changes SM_CXFRAME and SM_CYFRAME, SPI_SETMENUDROPALIGNMENT
// SM_MENUDROPALIGNMENT, the spacing actions SM_CXICONSPACING and SM_CYICONSPACING. Actions not
// kept here (the desktop's wallpaper and pattern, the mouse's double-click and button
// settings, the language driver) answer false. win_ini is not used: nothing is written to
// WIN.INI.
BOOL SystemParametersInfo(UINT action, UINT ui_param, void* param, UINT win_ini);

// Windows 3.10 on MS-DOS 6.0: the low word is the Windows version (major in the low byte,
// minor in the high byte), the high word the DOS version (major in the high byte).
inline constexpr DWORD kWindowsVersion310 = 0x06000A03;
DWORD GetVersion();
// Makes GetVersion answer version (tests give other Windows versions); 0 restores 3.10.
void SetVersion(DWORD version);

// Asks for a beep of the type (-1 or 0: the standard beep, or an MB_ICON type); the window
// system has no sound, so each request is recorded.
BOOL MessageBeep(UINT type);
// The beeps asked for since the last call, oldest first; the record is emptied.
std::vector<UINT> TakeMessageBeeps();

// Puts every metric, parameter and the version back to their first values and forgets the
// beeps.
void ResetSystemSettings();

}  // namespace merok::user
