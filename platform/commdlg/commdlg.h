// The common dialogs: opening and saving files (over the DOS file layer: drives, directories,
// filters), choosing a colour, a font and a printer, each a real dialog from its template with the
// standard control ids that hooks rely on, a hook procedure called first with every message (and
// WM_INITDIALOG with the record as lParam), the registered messages and custom templates; and
// the error of the last call.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_records.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"

namespace merok::commdlg {

using kernel::BOOL;
using kernel::COLORREF;
using kernel::DWORD;
using kernel::LPARAM;
using kernel::UINT;
using kernel::WORD;
using kernel::WPARAM;
using user::HINSTANCE;
using user::HWND;

// A hook answers nonzero for a message it handled.
using HookProc = UINT (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner;
    HINSTANCE hInstance = 0;            // of a custom template
    const char* lpstrFilter = nullptr;  // "text\0pattern\0...\0\0"
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;     // 1 = the first pair
    char* lpstrFile = nullptr;  // in: the first name; out: the full path
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;  // out: the name alone
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;     // where the name begins in lpstrFile
    WORD nFileExtension = 0;  // where its extension begins
    const char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    HookProc lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

inline constexpr DWORD OFN_READONLY = 0x00000001, OFN_OVERWRITEPROMPT = 0x00000002,
                       OFN_HIDEREADONLY = 0x00000004, OFN_NOCHANGEDIR = 0x00000008,
                       OFN_SHOWHELP = 0x00000010, OFN_ENABLEHOOK = 0x00000020,
                       OFN_ENABLETEMPLATE = 0x00000040, OFN_ENABLETEMPLATEHANDLE = 0x00000080,
                       OFN_NOVALIDATE = 0x00000100, OFN_ALLOWMULTISELECT = 0x00000200,
                       OFN_EXTENSIONDIFFERENT = 0x00000400, OFN_PATHMUSTEXIST = 0x00000800,
                       OFN_FILEMUSTEXIST = 0x00001000, OFN_CREATEPROMPT = 0x00002000,
                       OFN_SHAREAWARE = 0x00004000, OFN_NOREADONLYRETURN = 0x00008000,
                       OFN_NOTESTFILECREATE = 0x00010000;

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner;
    HINSTANCE hInstance = 0;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;  // 16 colours, read and written back on OK
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    HookProc lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

inline constexpr DWORD CC_RGBINIT = 0x0001, CC_FULLOPEN = 0x0002, CC_PREVENTFULLOPEN = 0x0004,
                       CC_SHOWHELP = 0x0008, CC_ENABLEHOOK = 0x0010, CC_ENABLETEMPLATE = 0x0020,
                       CC_ENABLETEMPLATEHANDLE = 0x0040;
inline constexpr int kCustomColorCount = 16;

struct CHOOSEFONT {
    DWORD lStructSize = sizeof(CHOOSEFONT);
    HWND hwndOwner;
    gdi::HDC hDC;  // the printer's context for printer fonts
    gdi::LOGFONT* lpLogFont = nullptr;
    int iPointSize = 0;  // tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
    LPARAM lCustData = 0;
    HookProc lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
    HINSTANCE hInstance = 0;
    char* lpszStyle = nullptr;  // with CF_USESTYLE, at least 32 bytes
    WORD nFontType = 0;
    int nSizeMin = 0;
    int nSizeMax = 0;
};

inline constexpr DWORD CF_SCREENFONTS = 0x00000001, CF_PRINTERFONTS = 0x00000002,
                       CF_BOTH = 0x00000003, CF_SHOWHELP = 0x00000004, CF_ENABLEHOOK = 0x00000008,
                       CF_ENABLETEMPLATE = 0x00000010, CF_ENABLETEMPLATEHANDLE = 0x00000020,
                       CF_INITTOLOGFONTSTRUCT = 0x00000040, CF_USESTYLE = 0x00000080,
                       CF_EFFECTS = 0x00000100, CF_APPLY = 0x00000200, CF_LIMITSIZE = 0x00002000,
                       CF_FORCEFONTEXIST = 0x00010000;
inline constexpr WORD BOLD_FONTTYPE = 0x0100, ITALIC_FONTTYPE = 0x0200, REGULAR_FONTTYPE = 0x0400,
                      SCREEN_FONTTYPE = 0x2000, PRINTER_FONTTYPE = 0x4000;
// The font dialog answers with its LOGFONT as the controls stand (lParam: the record to fill).
inline constexpr UINT WM_CHOOSEFONT_GETLOGFONT = 0x0400 + 1;

struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner;
    kernel::HGLOBAL hDevMode;   // in and out: the printer's DEVMODE block (the caller frees it)
    kernel::HGLOBAL hDevNames;  // in and out: a DEVNAMES block (the caller frees it)
    gdi::HDC hDC;               // out: with PD_RETURNDC or PD_RETURNIC
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 0;
    HINSTANCE hInstance = 0;
    LPARAM lCustData = 0;
    HookProc lpfnPrintHook = nullptr;
    HookProc lpfnSetupHook = nullptr;
    const char* lpPrintTemplateName = nullptr;
    const char* lpSetupTemplateName = nullptr;
    kernel::HGLOBAL hPrintTemplate;
    kernel::HGLOBAL hSetupTemplate;
};

inline constexpr DWORD PD_ALLPAGES = 0x00000000, PD_SELECTION = 0x00000001,
                       PD_PAGENUMS = 0x00000002, PD_NOSELECTION = 0x00000004,
                       PD_NOPAGENUMS = 0x00000008, PD_COLLATE = 0x00000010,
                       PD_PRINTTOFILE = 0x00000020, PD_PRINTSETUP = 0x00000040,
                       PD_NOWARNING = 0x00000080, PD_RETURNDC = 0x00000100,
                       PD_RETURNIC = 0x00000200, PD_RETURNDEFAULT = 0x00000400,
                       PD_SHOWHELP = 0x00000800, PD_ENABLEPRINTHOOK = 0x00001000,
                       PD_ENABLESETUPHOOK = 0x00002000, PD_ENABLEPRINTTEMPLATE = 0x00004000,
                       PD_ENABLESETUPTEMPLATE = 0x00008000,
                       PD_ENABLEPRINTTEMPLATEHANDLE = 0x00010000,
                       PD_ENABLESETUPTEMPLATEHANDLE = 0x00020000, PD_USEDEVMODECOPIES = 0x00040000,
                       PD_DISABLEPRINTTOFILE = 0x00080000, PD_HIDEPRINTTOFILE = 0x00100000;
// The DEVNAMES block: four words (the offsets of the driver, device and port names from the
// block's start, and DN_DEFAULTPRN when it is the default printer), then the names.
inline constexpr WORD DN_DEFAULTPRN = 0x0001;

// The names of the registered messages.
inline constexpr const char *kFileOkString = "commdlg_FileNameOK",
                            *kLbSelChString = "commdlg_LBSelChangedNotify",
                            *kShareViString = "commdlg_ShareViolation",
                            *kHelpMsgString = "commdlg_help", *kColorOkString = "commdlg_ColorOK",
                            *kSetRgbString = "commdlg_SetRGBColor";
// What the hook answers to the share-violation message (lParam the file's name).
inline constexpr UINT OFN_SHAREWARN = 0, OFN_SHARENOWARN = 1, OFN_SHAREFALLTHROUGH = 2;
// The high word of the selection-change message's lParam.
inline constexpr WORD CD_LBSELNOITEMS = 0xFFFF, CD_LBSELCHANGE = 0, CD_LBSELSUB = 1,
                      CD_LBSELADD = 2;

// Control ids of the file dialogs.
inline constexpr int kFileHelpButton = 1038, kFileReadOnlyCheck = 1040,
                     kFileCurrentDirectory = 1088, kFileTypeLabel = 1089, kFileNameLabel = 1090,
                     kFileDrivesLabel = 1091, kFileList = 1120, kDirectoryList = 1121,
                     kFileTypeCombo = 1136, kDriveCombo = 1137, kFileNameEdit = 1152;
// Control ids of the colour dialog: the basic and custom swatches, "Define Custom Colors"
// (kColorMix), and the half it opens: the hue and saturation spectrum, the luminosity bar, the
// colour chosen, its hue, saturation, luminosity, red, green and blue values (the labels of
// the values have ids too), "Add to Custom Colors".
inline constexpr int kColorLumScroll = 702, kColorHue = 703, kColorSat = 704, kColorLum = 705,
                     kColorRed = 706, kColorGreen = 707, kColorBlue = 708, kColorCurrent = 709,
                     kColorRainbow = 710, kColorAdd = 712, kColorMix = 719, kColorBasic = 720,
                     kColorCustom = 721, kColorHueLabel = 723, kColorSatLabel = 724,
                     kColorLumLabel = 725, kColorRedLabel = 726, kColorGreenLabel = 727,
                     kColorBlueLabel = 728, kColorHelp = 1038;
// The ranges of hue (0 to kHlsMax - 1), saturation and luminosity (0 to kHlsMax).
inline constexpr int kHlsMax = 240;

// Control ids of the font dialog.
inline constexpr int kFontStrikeOut = 1040, kFontUnderline = 1041, kFontEffectsGroup = 1072,
                     kFontSampleGroup = 1073, kFontColorLabel = 1091, kFontSample = 1092,
                     kFontFaceList = 1136, kFontStyleList = 1137, kFontSizeList = 1138,
                     kFontColorList = 1139, kFontHelp = 1038;

// Control ids of the print and print set-up dialogs.
inline constexpr int kPrintSetupButton = 1024, kPrintToFile = 1040, kPrintCollate = 1041,
                     kPrintAll = 1056, kPrintSelection = 1057, kPrintPages = 1058,
                     kPrintPrinter = 1088, kPrintFrom = 1152, kPrintTo = 1153, kPrintCopies = 1154,
                     kSetupDefault = 1058, kSetupSpecific = 1059, kSetupPortrait = 1056,
                     kSetupLandscape = 1057, kSetupPrinters = 1136, kSetupPaper = 1137,
                     kSetupOptions = 1024, kPrintQuality = 1136;
// Control ids of the print-to-file dialog.
inline constexpr int kPrintFileName = 1152;

// CommDlgExtendedError answers.
inline constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF, CDERR_GENERALCODES = 0x0000,
                       CDERR_STRUCTSIZE = 0x0001, CDERR_INITIALIZATION = 0x0002,
                       CDERR_NOTEMPLATE = 0x0003, CDERR_NOHINSTANCE = 0x0004,
                       CDERR_LOADSTRFAILURE = 0x0005, CDERR_FINDRESFAILURE = 0x0006,
                       CDERR_LOADRESFAILURE = 0x0007, CDERR_LOCKRESFAILURE = 0x0008,
                       CDERR_MEMALLOCFAILURE = 0x0009, CDERR_MEMLOCKFAILURE = 0x000A,
                       CDERR_NOHOOK = 0x000B, PDERR_SETUPFAILURE = 0x1001, PDERR_NODEVICES = 0x1007,
                       PDERR_NODEFAULTPRN = 0x1008, PDERR_CREATEICFAILURE = 0x100A,
                       CFERR_NOFONTS = 0x2001, CFERR_MAXLESSTHANMIN = 0x2002,
                       FNERR_SUBCLASSFAILURE = 0x3001, FNERR_INVALIDFILENAME = 0x3002,
                       FNERR_BUFFERTOOSMALL = 0x3003;

// True when the dialog ended with OK and the record is filled; false for Cancel (error 0) or
// a failure (CommDlgExtendedError tells which). The file dialogs make the directory they show
// the current drive and directory, and leave it so unless OFN_NOCHANGEDIR is given.
BOOL GetOpenFileName(OPENFILENAME* record);
BOOL GetSaveFileName(OPENFILENAME* record);
BOOL ChooseColor(CHOOSECOLOR* record);
BOOL ChooseFont(CHOOSEFONT* record);
// The print dialog, or with PD_PRINTSETUP the print set-up dialog, or with PD_RETURNDEFAULT no
// dialog: the printers are WIN.INI's [devices] ("name=driver,port"), the default its
// [windows] device= ("name,driver,port"). A DEVNAMES block given names the printer to start
// with, a DEVMODE block given (of that printer) its settings. On OK both blocks describe the
// chosen printer: the DEVMODE from its driver's ExtDeviceMode with the dialog's orientation,
// paper and print quality (a given block is reused when it is large enough); a driver without
// ExtDeviceMode gives no DEVMODE (hDevMode 0). The set-up dialog's Options button runs the
// driver's own set-up prompt.
//
// Loading this module also gives graphics its print-to-file dialog, the question whether an
// output file may be replaced, and the drivers' set-up prompt.
BOOL PrintDlg(PRINTDLG* record);
DWORD CommDlgExtendedError();

// The module's instance, whose resources hold the standard templates.
HINSTANCE CommdlgInstance();

}  // namespace merok::commdlg
