// The system colours: the Windows 3.1 default colour scheme, changed by SetSysColors.
#pragma once

#include "platform/user/user_types.h"

namespace merok::user {

inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2,
                     COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5,
                     COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
                     COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11,
                     COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
                     COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17,
                     COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
                     kSysColorCount = 21;

// The colour; 0 (black) for an index outside the table.
COLORREF GetSysColor(int index);
// Sets count colours (indexes outside the table are skipped), sends WM_SYSCOLORCHANGE to every
// top-level window and has all windows painted anew.
void SetSysColors(int count, const int* indexes, const COLORREF* colours);
// Puts the default scheme back.
void ResetSysColors();

}  // namespace merok::user
