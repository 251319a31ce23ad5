// What the host's font dialogs need of the common font dialog and of the help system, as
// interfaces the program registers at start-up (tests register scripted ones): ChooseFont with
// its record, the operations its hook procedures perform on the running dialog, and the help
// context calls. Without a registered dialog, a font dialog ends as cancelled; without help
// calls, contexts are not kept.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_records.h"
#include "platform/user/user_types.h"

namespace merok::host {

using FontHookProc = kernel::UINT (*)(user::HWND dialog, kernel::UINT message,
                                      kernel::WPARAM wparam, kernel::LPARAM lparam);

struct CHOOSEFONT {
    kernel::DWORD lStructSize = 0;
    user::HWND hwndOwner;
    gdi::HDC hDC;  // the printer's context for printer fonts
    gdi::LOGFONT* lpLogFont = nullptr;
    int iPointSize = 0;  // tenths of a point
    kernel::DWORD Flags = 0;
    kernel::COLORREF rgbColors = 0;
    kernel::LPARAM lCustData = 0;
    FontHookProc lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
    char* lpszStyle = nullptr;
    kernel::WORD nFontType = 0;
    int nSizeMin = 0;
    int nSizeMax = 0;
};

inline constexpr kernel::DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr kernel::DWORD CF_PRINTERFONTS = 0x00000002;
inline constexpr kernel::DWORD CF_ENABLEHOOK = 0x00000008;
inline constexpr kernel::DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr kernel::DWORD CF_EFFECTS = 0x00000100;
inline constexpr kernel::DWORD CF_LIMITSIZE = 0x00002000;
inline constexpr kernel::DWORD CF_FORCEFONTEXIST = 0x00010000;
inline constexpr kernel::WORD SCREEN_FONTTYPE = 0x2000;
inline constexpr kernel::WORD PRINTER_FONTTYPE = 0x4000;

// Controls of the font dialog the hook procedures use.
inline constexpr int kFontColorLabel = 1091;
inline constexpr int kFontColorList = 1139;
inline constexpr int kFontFaceList = 1136;
inline constexpr int kFontStyleList = 1137;
inline constexpr int kFontSizeList = 1138;

// The help context of the font selection dialog.
inline constexpr std::uint32_t kFontDialogHelpContext = 8595;

class FontDialog {
public:
    virtual ~FontDialog() = default;
    // Runs the dialog; the hook, when CF_ENABLEHOOK is set, gets WM_INITDIALOG with the record
    // as lParam. Answers nonzero when the dialog ended with OK (or the hook's EndDialog).
    virtual kernel::BOOL ChooseFont(CHOOSEFONT* record) = 0;
    // For the hook procedures, on the dialog being run.
    virtual void ShowControl(user::HWND dialog, int control, bool show) = 0;
    virtual void ShowDialog(user::HWND dialog, bool show) = 0;
    virtual kernel::LRESULT SendItemMessage(user::HWND dialog, int control, kernel::UINT message,
                                            kernel::WPARAM wparam, kernel::LPARAM lparam) = 0;
    virtual void EndDialog(user::HWND dialog, int result) = 0;
    virtual void SetArrowCursor() = 0;
};

// Null unregisters.
void SetFontDialog(FontDialog* dialog);

struct HelpCalls {
    // Sets the help context, answering the previous one.
    std::uint32_t (*set_context)(std::uint32_t context) = nullptr;
    // Lets the help key reach a dialog.
    void (*hook_dialog)(user::HWND dialog) = nullptr;
};
void SetHelpCalls(const HelpCalls& calls);
// The help calls registered last (the other dialogs of the host use them too).
const HelpCalls& CurrentHelpCalls();

}  // namespace merok::host
