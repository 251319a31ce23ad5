// The font dialog: the faces the screen (or the printer's context) offers, four styles, the
// sizes (within the caller's limits), and with CF_EFFECTS strikeout, underline and sixteen
// colours; OK checks the face and size typed and fills the caller's LOGFONT and record.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/ansi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/painting.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;  // the window system's messages, codes and calls

// The index is used as a code: 2 for bold plus 1 for italic, so 3 is "Bold Italic". OnInit,
// CurrentFont and OnOk all count on this order.
constexpr const char* kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// These are suggestions: another size may be typed, and OnOk holds it only to the caller's limits.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
struct NamedColour {
    const char* name;
    COLORREF colour;
};
// The combo is filled in this order and its selection indexes this table, so the two must stay in
// step. Black comes first and serves as the fallback.
constexpr NamedColour kColours[] = {
    {"Black", RGB(0, 0, 0)},       {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},   {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},    {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},       {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},      {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};
// Hidden together when the caller does not ask for CF_EFFECTS.
constexpr int kEffectControls[] = {kFontEffectsGroup, kFontStrikeOut, kFontUnderline,
                                   kFontColorLabel, kFontColorList};

// Holds just the caller's record. What the user has chosen stays in the controls and is read from
// them when needed.
struct FontDialog {
    CHOOSEFONT* cf = nullptr;
};

// Called once for each font enumerated, with the combo's handle in data. A face already listed is
// not added twice, and the 1 returned keeps the enumeration going.
int AddFace(const gdi::LOGFONT* log, const gdi::TEXTMETRIC*, int, LPARAM data) {
    HWND combo = HWND{static_cast<std::uint32_t>(data)};
    if (SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>(log->lfFaceName)) < 0)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(log->lfFaceName));
    return 1;
}

std::string ItemText(HWND dlg, int id) {
    // Starts as zeros, so a control that yields nothing gives an empty string; a text longer than
    // 63 characters is cut.
    char text[64] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

// Answers 0 when no hook is in force, so the dialog then handles the message itself.
UINT CallHook(HWND dlg, const FontDialog& d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(d.cf->Flags & CF_ENABLEHOOK) || !d.cf->lpfnHook) return 0;
    return d.cf->lpfnHook(dlg, message, wParam, lParam);
}

// The LOGFONT the controls describe.
void CurrentFont(HWND dlg, gdi::LOGFONT* lf, int points) {
    // Only the fields that have a control are written; the others keep what the caller of this
    // function put there.
    std::string face = ItemText(dlg, kFontFaceList);
    std::snprintf(lf->lfFaceName, sizeof lf->lfFaceName, "%s", face.c_str());
    // Points become pixels at 96 to the inch, and 36, half of 72, rounds to the nearest: 10 points
    // give 996 / 72 = 13, stored as -13. A negative height asks for the height of the characters
    // without internal leading.
    lf->lfHeight = -((points * 96 + 36) / 72);
    LRESULT style = SendDlgItemMessage(dlg, kFontStyleList, CB_GETCURSEL, 0, 0);
    // With no style selected the index is -1, which gives normal weight and no italic.
    lf->lfWeight = style >= 2 ? gdi::FW_BOLD : gdi::FW_NORMAL;
    lf->lfItalic = style == 1 || style == 3;
    lf->lfUnderline = IsDlgButtonChecked(dlg, kFontUnderline) ? 1 : 0;
    lf->lfStrikeOut = IsDlgButtonChecked(dlg, kFontStrikeOut) ? 1 : 0;
}

void OnInit(HWND dlg, FontDialog& d) {
    CHOOSEFONT& cf = *d.cf;
    // The printer's faces need both the flag and a context. Otherwise a screen context is borrowed
    // and released after use, while the caller's own is left alone.
    bool printer = (cf.Flags & CF_PRINTERFONTS) && cf.hDC;
    gdi::HDC dc = printer ? cf.hDC : GetDC(HWND{});
    // A null family name asks for one font of each family, which is what a list of faces needs.
    gdi::EnumFontFamilies(dc, nullptr, &AddFace,
                          static_cast<LPARAM>(GetDlgItem(dlg, kFontFaceList).value));
    if (!printer) ReleaseDC(HWND{}, dc);
    for (const char* style : kStyles)
        SendDlgItemMessage(dlg, kFontStyleList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
    for (int size : kSizes) {
        // Both limits are inclusive, as in the check OnOk makes on a typed size.
        if ((cf.Flags & CF_LIMITSIZE) && (size < cf.nSizeMin || size > cf.nSizeMax)) continue;
        char text[8];
        std::snprintf(text, sizeof text, "%d", size);
        SendDlgItemMessage(dlg, kFontSizeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    for (const NamedColour& c : kColours)
        SendDlgItemMessage(dlg, kFontColorList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
    // A colour that is not one of the sixteen shows as Black, index 0.
    int colour = 0;
    for (int i = 0; i < static_cast<int>(std::size(kColours)); ++i)
        if (kColours[i].colour == cf.rgbColors) colour = i;
    SendDlgItemMessage(dlg, kFontColorList, CB_SETCURSEL, static_cast<WPARAM>(colour), 0);
    if (!(cf.Flags & CF_EFFECTS))
        for (int id : kEffectControls) ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
    if (!(cf.Flags & CF_SHOWHELP)) ShowWindow(GetDlgItem(dlg, kFontHelp), SW_HIDE);
    // Regular at 10 points is the start when the caller gives no LOGFONT to begin from.
    int style = 0, points = 10;
    if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
        const gdi::LOGFONT& lf = *cf.lpLogFont;
        // A face the list does not offer is still put into the edit field, so the caller's font is
        // shown as it is.
        if (SendDlgItemMessage(dlg, kFontFaceList, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(lf.lfFaceName)) < 0)
            SetDlgItemText(dlg, kFontFaceList, lf.lfFaceName);
        // Forms the style code from weight and slant: a weight of 700 with italic gives 2 + 1 = 3.
        style = (lf.lfWeight >= gdi::FW_BOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0);
        // The sign only tells character height from cell height, so the size is worked out from
        // the magnitude.
        int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
        // The caller's point size, in tenths, goes before the height: 120 gives 12. Otherwise the
        // height is turned back with 48, half of 96, for rounding: 13 gives 984 / 96 = 10, the
        // reverse of CurrentFont.
        if (cf.iPointSize > 0)
            points = cf.iPointSize / 10;
        else if (height > 0)
            points = (height * 72 + 48) / 96;
        CheckDlgButton(dlg, kFontUnderline, lf.lfUnderline ? 1 : 0);
        CheckDlgButton(dlg, kFontStrikeOut, lf.lfStrikeOut ? 1 : 0);
    } else {
        SendDlgItemMessage(dlg, kFontFaceList, CB_SETCURSEL, 0, 0);
    }
    SendDlgItemMessage(dlg, kFontStyleList, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
    // Sets the text of the field, so a size missing from the list shows as well.
    SetDlgItemInt(dlg, kFontSizeList, static_cast<UINT>(points), kernel::kFalse);
}

// Returns false so that OnOk can show the message and refuse in one statement.
bool Complain(HWND dlg, const char* text) {
    MessageBox(HwndImage(dlg), text, "Font", MB_OK);
    return false;
}

// Makes all its checks before it writes, so a refused entry leaves the caller's LOGFONT and record
// unchanged.
bool OnOk(HWND dlg, FontDialog& d) {
    CHOOSEFONT& cf = *d.cf;
    std::string face = ItemText(dlg, kFontFaceList);
    // Without CF_FORCEFONTEXIST a face the list does not have is accepted as typed.
    if ((cf.Flags & CF_FORCEFONTEXIST) &&
        SendDlgItemMessage(dlg, kFontFaceList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(face.c_str())) < 0)
        return Complain(dlg,
                        "There is no font with that name.\nChoose a font from the list of fonts.");
    BOOL ok = kernel::kFalse;
    // ok tells a field that holds no number from one that holds 0; both are refused here.
    int points = static_cast<int>(GetDlgItemInt(dlg, kFontSizeList, &ok, kernel::kFalse));
    if (!ok || points <= 0) return Complain(dlg, "Size must be a number.");
    if ((cf.Flags & CF_LIMITSIZE) && (points < cf.nSizeMin || points > cf.nSizeMax)) {
        char text[80];
        std::snprintf(text, sizeof text, "Size must be between %d and %d points.", cf.nSizeMin,
                      cf.nSizeMax);
        return Complain(dlg, text);
    }
    // Starts from the caller's LOGFONT so that fields without a control, such as the character
    // set, come back as they were.
    gdi::LOGFONT lf = cf.lpLogFont ? *cf.lpLogFont : gdi::LOGFONT{};
    CurrentFont(dlg, &lf, points);
    if (cf.lpLogFont) *cf.lpLogFont = lf;
    // The record counts in tenths of a point: 12 points are returned as 120.
    cf.iPointSize = points * 10;
    LRESULT colour = SendDlgItemMessage(dlg, kFontColorList, CB_GETCURSEL, 0, 0);
    // The colour is written only when the user could see the list; otherwise the caller's value
    // stays, even if Black stood in for it.
    if ((cf.Flags & CF_EFFECTS) && colour >= 0) cf.rgbColors = kColours[colour].colour;
    LRESULT style = SendDlgItemMessage(dlg, kFontStyleList, CB_GETCURSEL, 0, 0);
    // Combines one source bit, one weight bit and, for styles 1 and 3, the italic bit. The source
    // test matches the one by which OnInit chose its context.
    cf.nFontType = static_cast<WORD>(
        ((cf.Flags & CF_PRINTERFONTS) && cf.hDC ? PRINTER_FONTTYPE : SCREEN_FONTTYPE) |
        (style >= 2 ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
        (style == 1 || style == 3 ? ITALIC_FONTTYPE : 0));
    // The record gives no length for this buffer, so the caller must provide at least 32 bytes.
    if ((cf.Flags & CF_USESTYLE) && cf.lpszStyle && style >= 0)
        std::snprintf(cf.lpszStyle, 32, "%s", kStyles[style]);
    return true;
}

// Follows the same path as the file dialog: the record is stored at WM_INITDIALOG, the hook comes
// first after that, and the remaining messages are handled here.
BOOL FontProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = static_cast<FontDialog*>(RecordOf(dlg));
    if (message == WM_INITDIALOG) {
        d = reinterpret_cast<FontDialog*>(lParam);
        KeepRecord(dlg, d);
        OnInit(dlg, *d);
        if (d->cf->Flags & CF_ENABLEHOOK)
            return CallHook(dlg, *d, message, wParam, reinterpret_cast<LPARAM>(d->cf))
                       ? kernel::kTrue
                       : kernel::kFalse;
        return kernel::kTrue;
    }
    if (!d) return kernel::kFalse;
    if (CallHook(dlg, *d, message, wParam, lParam)) return kernel::kTrue;
    // Lets a hook or another window ask for the font shown while the dialog stays open. The size
    // is not checked: a field without a number counts as 0 points and gives a height of 0.
    if (message == WM_CHOOSEFONT_GETLOGFONT) {
        auto* lf = reinterpret_cast<gdi::LOGFONT*>(lParam);
        BOOL ok;
        if (lf)
            CurrentFont(dlg, lf,
                        static_cast<int>(GetDlgItemInt(dlg, kFontSizeList, &ok, kernel::kFalse)));
        return kernel::kTrue;
    }
    if (message == WM_NCDESTROY) {
        RemoveProp(dlg, "CommDlgRecord");
        return kernel::kFalse;
    }
    if (message != WM_COMMAND) return kernel::kFalse;
    switch (static_cast<int>(wParam)) {
        case IDOK:
            // The dialog closes only when the entries pass; after a complaint it stays for a
            // correction.
            if (OnOk(dlg, *d)) EndDialog(dlg, 1);
            return kernel::kTrue;
        case IDCANCEL:
            EndDialog(dlg, 0);
            return kernel::kTrue;
        default:
            return kernel::kFalse;
    }
}

}  // namespace

BOOL ChooseFont(CHOOSEFONT* record) {
    SetError(0);
    if (!record || record->lStructSize != sizeof(CHOOSEFONT)) {
        SetError(CDERR_STRUCTSIZE);
        return kernel::kFalse;
    }
    if ((record->Flags & CF_ENABLEHOOK) && !record->lpfnHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    // Limits that no size could satisfy are refused before the dialog opens.
    if ((record->Flags & CF_LIMITSIZE) && record->nSizeMax < record->nSizeMin) {
        SetError(CFERR_MAXLESSTHANMIN);
        return kernel::kFalse;
    }
    std::vector<std::uint8_t> bytes = DialogTemplateFor(
        record->Flags & CF_ENABLETEMPLATE, record->Flags & CF_ENABLETEMPLATEHANDLE,
        record->hInstance, record->lpTemplateName, "FontDialog");
    if (bytes.empty()) return kernel::kFalse;
    // Must outlive the dialog, since FontProc works through a pointer to it; RunDialog returns
    // after the dialog has ended.
    FontDialog d;
    d.cf = record;
    int result = RunDialog(bytes, record->hwndOwner, &FontProc, reinterpret_cast<LPARAM>(&d));
    // Cancel gives 0 and a dialog that could not be run is not positive either, so both return
    // false.
    return result > 0 ? kernel::kTrue : kernel::kFalse;
}

}  // namespace merok::commdlg
