// QRLHOST clipboard: the standard formats read and written, copies of designer objects and of
// report layout elements kept in a temporary container of this process (the clipboard value)
// with only a marker entry on the clipboard, DDE link descriptions, the paste into design
// screens, the Paste Special dialog, the designer's Edit menu states and the undo areas.
//
// Data from other programs is taken as hostile: text is read only up to its block's size, link
// data is split within its block, pictures go through the picture readers, and private data
// is read through the container's bounds-checked values.
#pragma once

#include <cstdint>

#include "platform/user/menu.h"
#include "platform/user/user_types.h"
#include "qrlhost/container.h"

extern "C" {

// The records of screens, their objects and the application belong to the screen module
// (platform/outside/qrlscrn/qrlscrn.h); lists are the utility module's (qrlutil.h). A report
// selection is a UtilList of the layout designer's items.
struct Picture;
struct ScreenObjectRecord;
struct ApplicationRecord;
struct UtilList;

// Clipboard format codes of the copy, paste and test operations; other codes are Windows
// format numbers.
enum : std::uint16_t {
    kCbText = 1,
    kCbBitmap = 2,
    kCbMetafile = 3,
    kCbDib = 8,
    kCbPalette = 9,
    kCbLink = 0xBF00,
    kCbPrivate = 0xBF01,
    kCbBest = 0xBF02,
    kCbPrivateThenBest = 0xBF03,
    kCbBestWithoutLink = 0xBF04,
};

// The registered formats and the name of the clipboard object in the temporary container.
inline constexpr const char* kLinkFormatName = "Link";
inline constexpr const char* kPrivateFormatName = "DraviJorPrivate";
inline constexpr const char* kReportFormatName = "ReportObject";
inline constexpr const char* kClipboardObjectName = "CbObject";
// The data version the object and link readers are told.
inline constexpr std::uint16_t kClipboardDataVersion = 1145;
// The data kind of the value that holds the AFID records next to a copy.
inline constexpr std::uint8_t kAfidDataKind = 15;
// An AFID record: 4 bytes carried unread, the flag byte, a 33-byte name.
inline constexpr std::uint16_t kAfidRecordSize = 38;
inline constexpr std::uint8_t kAfidLeftOutOfCopies = 1;

// Undo markers, the first u16 of an undo area.
enum : std::uint16_t { kUndoNothing = 0, kUndoDesignerObjects = 1, kUndoReportElements = 2 };

// The designer's Edit menu commands.
enum : std::uint16_t {
    kMenuUndo = 1124,
    kMenuCut = 1125,
    kMenuCopy = 1126,
    kMenuPaste = 1127,
    kMenuInsertObject = 1129,
    kMenuPasteSpecial = 1130,
    kMenuPasteLink = 1131,
};

// The Paste Special dialog: template, controls and help context.
inline constexpr const char* kPasteSpecialTemplate = "PST_SPECIAL";
enum : std::uint16_t { kPasteSpecialLabel = 1090, kPasteSpecialList = 1120 };
inline constexpr std::uint32_t kPasteSpecialHelpContext = 1120;

// Report edit items, as the layout designer numbers them.
enum : std::int16_t {
    kReportCopy = 0,
    kReportCut = 1,
    kReportPaste = 2,
    kReportUndo = 3,
    kReportClear = 4,
    kReportPasteSpecial = 5,
};

// What the report Paste Special dialog is handed and answers (format 0: cancelled).
struct PasteSpecialRequest {
    UtilList* selection;
    void* layout_context;
    std::uint16_t format;
};

// A value in the clipboard value's container; its first u16 is one of the undo markers.
typedef ContainerDataHandle UndoArea;

// Set-up and shut-down. CBINIT answers the clipboard value (0 on failure), which the caller
// keeps in the ApplicationGlobals; CBTERM leaves only text and DIB on the clipboard when the
// program owns it and deletes the temporary container.
ContainerDataHandle CBINIT(merok::user::HWND owner);
void CBTERM();

// Primitives. A window 0 is the owner window given to CBINIT. Booleans in the low byte. The
// clipboard is opened and closed within each call; every handle put on it becomes the
// clipboard's.
// Empties the clipboard and the private data of the clipboard value.
std::uint16_t CBCLIPBOARDEMPTY();
// A format code above (0xBF04 and any other code are Windows format numbers).
std::uint16_t CBCLIPBOARDISFORMATAVAILABLE(std::uint16_t format);
// A new string variable of the default heap (the caller frees it with UtilStringFree), 0 when
// there is no text.
char* CBCLIPBOARDGETTEXT(merok::user::HWND hwnd);
// Puts the text (null: "") as CF_TEXT without emptying the clipboard; the text stays the
// caller's.
std::uint16_t CBCLIPBOARDSETTEXT(merok::user::HWND hwnd, const char* text);
// format 0 (the first of bitmap, DIB and metafile on the clipboard), kCbBitmap, kCbDib or
// kCbMetafile. The picture, initialised by the caller, receives images of its own (a DIB is
// read as a device-dependent bitmap); the caller deletes it with QLDELETEPICTURE.
std::uint16_t CBCLIPBOARDGETPICTURE(merok::user::HWND hwnd, std::uint16_t format, Picture* picture);
// Puts a converted copy of the picture in that form (0: bitmap, with its palette) without
// emptying the clipboard; the picture stays the caller's.
std::uint16_t CBCLIPBOARDSETPICTURE(merok::user::HWND hwnd, std::uint16_t format, Picture* picture);
// kind: 1 device-dependent bitmap, 2 DIB, 3 metafile. The destination is initialised (not
// deleted first: it should hold nothing) and receives its own copy in that kind; true for
// those kinds also when the source could not be converted (the destination then holds no
// image).
std::uint16_t CBCONVERTORCOPYPICTURE(std::uint8_t kind, Picture* source, Picture* destination);

// Copies. A container error empties the clipboard and answers false.
std::uint16_t CBCOPYFORMATDATATOCLIPBOARD(std::uint16_t format, ScreenObjectRecord* object);
std::uint16_t CBCOPYAUTHTOCLIPBOARD(std::uint16_t no_link);

// Pastes into design screens.
std::uint16_t CBPASTEFROMCLIPBOARD();
std::uint16_t CBPASTELINKFROMCLIPBOARD();
std::uint16_t CBPASTEFORMATDATAFROMCLIPBOARD(std::uint16_t format, ScreenObjectRecord* object);

// Paste Special, the designer's Edit menu and undo areas.
std::uint16_t CBPASTESPECIALFROMCLIPBOARD();
merok::kernel::BOOL CBPASTESPECIALDLGPROC(merok::user::HWND dialog, merok::kernel::UINT message,
                                          merok::kernel::WPARAM wParam,
                                          merok::kernel::LPARAM lParam);
void CBINITAUTHUNDOMENU(merok::user::HMENU menu, ApplicationRecord* application);
void CBINITAUTHCUTANDCOPYMENUS(merok::user::HMENU menu, std::uint16_t designer_active);
void CBINITAUTHPASTEMENUS(merok::user::HMENU menu, std::uint16_t designer_active);
// A new area in the clipboard value's container (0 on failure), holding the marker
// kUndoNothing when write_marker is nonzero; the caller frees it with CBFREEUNDOAREA.
UndoArea CBCREATENEWUNDOAREA(std::uint8_t write_marker);
void CBFREEUNDOAREA(UndoArea area);
void CBRESETUNDOAREA(UndoArea area);
std::uint16_t CBCOPYAUTHTOUNDO();
std::uint16_t CBUNDODELETEQLOBJECTS();

// The report layout designer's clipboard, Paste Special and undo.
std::uint16_t CBREPORTCOPYTOCLIPBOARD(merok::user::HWND hwnd, UtilList* selection, void* context);
std::uint16_t CBREPORTCOPYTOUNDO(UndoArea area, merok::user::HWND hwnd, UtilList* selection,
                                 void* context);
std::uint16_t CBREPORTPASTEFROMCLIPBOARD(UtilList* selection, void* context);
void CBREPORTEDITMENUENABLE(UndoArea area, UtilList* selection, merok::user::HWND hwnd,
                            void* context);
merok::kernel::BOOL CBREPORTPASTESPECIALDLGPROC(merok::user::HWND dialog,
                                                merok::kernel::UINT message,
                                                merok::kernel::WPARAM wParam,
                                                merok::kernel::LPARAM lParam);
std::uint16_t CBREPORTPASTESPECIAL(merok::user::HWND owner, void* context, UtilList* selection);
std::uint16_t CBREPORTUNDOLAST(UndoArea area, UtilList* selection, void* context);
std::uint16_t CBREPORTCLEARUNDO(UndoArea area);
}

namespace merok::host {

// Export ordinals of the clipboard functions.
inline constexpr std::uint16_t kOrdCbTerm = 801, kOrdCbPasteFromClipboard = 802,
                               kOrdCbCopyAuthToClipboard = 803, kOrdCbInitAuthPasteMenus = 804,
                               kOrdCbInitAuthCutAndCopyMenus = 805,
                               kOrdCbPasteLinkFromClipboard = 806,
                               kOrdCbPasteSpecialFromClipboard = 807, kOrdCbClipboardEmpty = 808,
                               kOrdCbCopyAuthToUndo = 809, kOrdCbFreeUndoArea = 810,
                               kOrdCbClipboardIsFormatAvailable = 811, kOrdCbClipboardGetText = 812,
                               kOrdCbClipboardSetText = 813, kOrdCbCreateNewUndoArea = 814,
                               kOrdCbClipboardGetPicture = 815, kOrdCbClipboardSetPicture = 816,
                               kOrdCbResetUndoArea = 818, kOrdCbReportCopyToUndo = 819,
                               kOrdCbConvertOrCopyPicture = 824, kOrdCbPasteSpecialDlgProc = 825,
                               kOrdCbInit = 826, kOrdCbUndoDeleteQlObjects = 827,
                               kOrdCbInitAuthUndoMenu = 828,
                               kOrdCbPasteFormatDataFromClipboard = 829,
                               kOrdCbCopyFormatDataToClipboard = 830,
                               kOrdCbReportCopyToClipboard = 832,
                               kOrdCbReportPasteFromClipboard = 833,
                               kOrdCbReportPasteSpecialDlgProc = 834,
                               kOrdCbReportPasteSpecial = 835, kOrdCbReportEditMenuEnable = 836,
                               kOrdCbReportUndoLast = 837, kOrdCbReportClearUndo = 838;

}  // namespace merok::host
