// The colour dialog: the basic colours, the 16 custom colours, the colour chosen and its red,
// green and blue values; a click on a swatch chooses it, "Add Color" keeps the colour among
// the custom ones, which go back to the caller's array on OK.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/commdlg/commdlg_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/painting.h"
#include "platform/user/proc_table.h"
#include "platform/user/registered_messages.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;  // the window system's messages, codes and calls

using kernel::RGB;
using user::SendDlgItemMessage;

constexpr int kBasicColumns = 8, kBasicRows = 6, kCustomColumns = 8, kCustomRows = 2;

// The basic colours, row by row.
constexpr COLORREF kBasic[kBasicColumns * kBasicRows] = {
    RGB(255, 128, 128), RGB(255, 255, 232), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 128), RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

struct ColorDialog {
    CHOOSECOLOR* cc = nullptr;
    COLORREF current = 0;
    COLORREF custom[kCustomColorCount] = {};
    int next_custom = 0;
    bool setting = false;  // the dialog is writing the value edits itself
};

ColorDialog* DialogOf(HWND box) {
    return static_cast<ColorDialog*>(RecordOf(user::GetParent(box)));
}

void Grid(int id, int* columns, int* rows) {
    *columns = id == kColorBasic ? kBasicColumns : kCustomColumns;
    *rows = id == kColorBasic ? kBasicRows : kCustomRows;
}

COLORREF Swatch(const ColorDialog& d, int id, int index) {
    return id == kColorBasic ? kBasic[index] : d.custom[index];
}

RECT Cell(HWND box, int id, int index) {
    RECT r;
    user::GetClientRect(box, &r);
    int columns, rows;
    Grid(id, &columns, &rows);
    int w = r.right / columns, h = r.bottom / rows;
    int c = index % columns, row = index / columns;
    return RECT{c * w + 2, row * h + 2, (c + 1) * w - 2, (row + 1) * h - 2};
}

void PaintBox(HWND box, gdi::HDC hdc, const ColorDialog& d) {
    int id = user::GetDlgCtrlID(box);
    RECT r;
    user::GetClientRect(box, &r);
    gdi::HBRUSH face = gdi::CreateSolidBrush(user::GetSysColor(user::COLOR_WINDOW));
    gdi::FillRect(hdc, r, face);
    gdi::DeleteObject(face);
    gdi::HBRUSH frame = gdi::CreateSolidBrush(user::GetSysColor(user::COLOR_WINDOWFRAME));
    auto swatch = [&](RECT cell, COLORREF colour) {
        gdi::HBRUSH b = gdi::CreateSolidBrush(colour);
        gdi::FillRect(hdc, cell, b);
        gdi::DeleteObject(b);
        gdi::FrameRect(hdc, cell, frame);
    };
    if (id == kColorCurrent) {
        swatch(r, d.current);
    } else {
        int columns, rows;
        Grid(id, &columns, &rows);
        for (int i = 0; i < columns * rows; ++i) swatch(Cell(box, id, i), Swatch(d, id, i));
    }
    gdi::DeleteObject(frame);
}

void ShowValues(HWND dlg, ColorDialog& d) {
    d.setting = true;
    user::SetDlgItemInt(dlg, kColorRed, kernel::GetRValue(d.current), kernel::kFalse);
    user::SetDlgItemInt(dlg, kColorGreen, kernel::GetGValue(d.current), kernel::kFalse);
    user::SetDlgItemInt(dlg, kColorBlue, kernel::GetBValue(d.current), kernel::kFalse);
    d.setting = false;
    user::InvalidateRect(user::GetDlgItem(dlg, kColorCurrent), nullptr, kernel::kTrue);
}

// The swatch boxes paint the colours and choose one by a click.
LRESULT BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    ColorDialog* d = DialogOf(box);
    if (!d) return user::DefWindowProc(box, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            user::PAINTSTRUCT ps;
            gdi::HDC hdc = user::BeginPaint(box, &ps);
            PaintBox(box, hdc, *d);
            user::EndPaint(box, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN: {
            int id = user::GetDlgCtrlID(box);
            if (id == kColorCurrent) return 0;
            POINT p{static_cast<std::int16_t>(LOWORD(static_cast<std::uint64_t>(lParam))),
                    static_cast<std::int16_t>(HIWORD(static_cast<std::uint64_t>(lParam)))};
            int columns, rows;
            Grid(id, &columns, &rows);
            for (int i = 0; i < columns * rows; ++i) {
                RECT c = Cell(box, id, i);
                if (p.x >= c.left - 2 && p.x < c.right + 2 && p.y >= c.top - 2 &&
                    p.y < c.bottom + 2) {
                    d->current = Swatch(*d, id, i);
                    if (id == kColorCustom) d->next_custom = i;
                    ShowValues(user::GetParent(box), *d);
                    break;
                }
            }
            return 0;
        }
        case WM_GETDLGCODE:
            return user::DLGC_STATIC;
        default:
            return user::DefWindowProc(box, message, wParam, lParam);
    }
}

UINT CallHook(HWND dlg, const ColorDialog& d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(d.cc->Flags & CC_ENABLEHOOK) || !d.cc->lpfnHook) return 0;
    return d.cc->lpfnHook(dlg, message, wParam, lParam);
}

void OnInit(HWND dlg, ColorDialog& d) {
    CHOOSECOLOR& cc = *d.cc;
    d.current = (cc.Flags & CC_RGBINIT) ? cc.rgbResult : kBasic[0];
    if (cc.lpCustColors) std::copy(cc.lpCustColors, cc.lpCustColors + kCustomColorCount, d.custom);
    for (int id : {kColorBasic, kColorCustom, kColorCurrent})
        if (HWND box = user::GetDlgItem(dlg, id))
            user::SetWindowLong(box, user::GWL_WNDPROC, user::WndProcImage(&BoxProc));
    for (int id : {kColorRed, kColorGreen, kColorBlue})
        SendDlgItemMessage(dlg, id, EM_LIMITTEXT, 3, 0);
    if (!(cc.Flags & CC_SHOWHELP))
        user::ShowWindow(user::GetDlgItem(dlg, kColorHelp), user::SW_HIDE);
    ShowValues(dlg, d);
}

BOOL ColorProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = static_cast<ColorDialog*>(RecordOf(dlg));
    if (message == WM_INITDIALOG) {
        d = reinterpret_cast<ColorDialog*>(lParam);
        KeepRecord(dlg, d);
        OnInit(dlg, *d);
        if (d->cc->Flags & CC_ENABLEHOOK)
            return CallHook(dlg, *d, message, wParam, reinterpret_cast<LPARAM>(d->cc))
                       ? kernel::kTrue
                       : kernel::kFalse;
        return kernel::kTrue;
    }
    if (!d) return kernel::kFalse;
    if (CallHook(dlg, *d, message, wParam, lParam)) return kernel::kTrue;
    if (message == user::RegisterWindowMessage(kSetRgbString)) {
        d->current = static_cast<COLORREF>(lParam);
        ShowValues(dlg, *d);
        return kernel::kTrue;
    }
    if (message == WM_NCDESTROY) {
        user::RemoveProp(dlg, "CommDlgRecord");
        return kernel::kFalse;
    }
    if (message != WM_COMMAND) return kernel::kFalse;
    WORD code = HIWORD(static_cast<std::uint64_t>(lParam));
    switch (static_cast<int>(wParam)) {
        case kColorRed:
        case kColorGreen:
        case kColorBlue: {
            if (code != EN_CHANGE || d->setting) return kernel::kTrue;
            BOOL ok = kernel::kFalse;
            UINT v = user::GetDlgItemInt(dlg, static_cast<int>(wParam), &ok, kernel::kFalse);
            if (!ok) return kernel::kTrue;
            auto c = static_cast<BYTE>(std::min<UINT>(v, 255));
            BYTE r = kernel::GetRValue(d->current), g = kernel::GetGValue(d->current),
                 b = kernel::GetBValue(d->current);
            if (wParam == kColorRed) r = c;
            if (wParam == kColorGreen) g = c;
            if (wParam == kColorBlue) b = c;
            d->current = RGB(r, g, b);
            user::InvalidateRect(user::GetDlgItem(dlg, kColorCurrent), nullptr, kernel::kTrue);
            return kernel::kTrue;
        }
        case kColorAdd:
            d->custom[d->next_custom] = d->current;
            d->next_custom = (d->next_custom + 1) % kCustomColorCount;
            user::InvalidateRect(user::GetDlgItem(dlg, kColorCustom), nullptr, kernel::kTrue);
            return kernel::kTrue;
        case user::IDOK:
            if (CallHook(dlg, *d, user::RegisterWindowMessage(kColorOkString), 0,
                         reinterpret_cast<LPARAM>(d->cc)))
                return kernel::kTrue;
            d->cc->rgbResult = d->current;
            if (d->cc->lpCustColors)
                std::copy(d->custom, d->custom + kCustomColorCount, d->cc->lpCustColors);
            user::EndDialog(dlg, 1);
            return kernel::kTrue;
        case user::IDCANCEL:
            user::EndDialog(dlg, 0);
            return kernel::kTrue;
        case kColorHelp:
            if (d->cc->hwndOwner)
                user::SendMessage(d->cc->hwndOwner, user::RegisterWindowMessage(kHelpMsgString), 0,
                                  reinterpret_cast<LPARAM>(d->cc));
            return kernel::kTrue;
        default:
            return kernel::kFalse;
    }
}

}  // namespace

BOOL ChooseColor(CHOOSECOLOR* record) {
    SetError(0);
    if (!record || record->lStructSize != sizeof(CHOOSECOLOR)) {
        SetError(CDERR_STRUCTSIZE);
        return kernel::kFalse;
    }
    if ((record->Flags & CC_ENABLEHOOK) && !record->lpfnHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    std::vector<std::uint8_t> bytes = DialogTemplateFor(
        record->Flags & CC_ENABLETEMPLATE, record->Flags & CC_ENABLETEMPLATEHANDLE,
        record->hInstance, record->lpTemplateName, "ChooseColor");
    if (bytes.empty()) return kernel::kFalse;
    ColorDialog d;
    d.cc = record;
    int result = RunDialog(bytes, record->hwndOwner, &ColorProc, reinterpret_cast<LPARAM>(&d));
    return result > 0 ? kernel::kTrue : kernel::kFalse;
}

}  // namespace merok::commdlg
