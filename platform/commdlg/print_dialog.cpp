// The print and print set-up dialogs over WIN.INI's printers: the range, copies, print to
// file and collate; the choice of the default or a specific printer; the DEVNAMES block and,
// when asked, a device or information context of the printer chosen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "include/merok/bytes.h"
#include "platform/commdlg/commdlg_internal.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"
#include "platform/user/window_pos.h"

namespace merok::commdlg {
namespace {

using namespace merok::user;  // the window system's messages, codes and calls

struct Printer {
    std::string name, driver, port;
};

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= s.size()) {
        std::size_t end = s.find(',', at);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(at, end - at);
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        while (!part.empty() && part.back() == ' ') part.pop_back();
        out.push_back(part);
        at = end + 1;
    }
    return out;
}

bool DefaultPrinter(Printer* out) {
    char text[256];
    kernel::GetProfileString("windows", "device", "", text, sizeof text);
    std::vector<std::string> parts = Split(text);
    if (parts.size() < 3 || parts[0].empty()) return false;
    *out = Printer{parts[0], parts[1], parts[2]};
    return true;
}

std::vector<Printer> Printers() {
    std::vector<Printer> out;
    char keys[2048];
    int n = kernel::GetProfileString("devices", nullptr, "", keys, sizeof keys);
    for (int at = 0; at < n;) {
        std::string name = keys + at;
        at += static_cast<int>(name.size()) + 1;
        if (name.empty()) break;
        char value[256];
        kernel::GetProfileString("devices", name.c_str(), "", value, sizeof value);
        std::vector<std::string> parts = Split(value);
        if (parts.size() >= 2) out.push_back(Printer{name, parts[0], parts[1]});
    }
    return out;
}

std::string Describe(const Printer& p, bool is_default) {
    return (is_default ? std::string("Default Printer (") : std::string("")) + p.name + " on " +
           p.port + (is_default ? ")" : "");
}

struct PrintDialog {
    PRINTDLG* pd = nullptr;
    bool setup = false;  // the set-up dialog
    Printer printer;
    bool is_default = true;
    std::vector<Printer> printers;
};

// Gives the record its printer: the DEVNAMES block and the context asked for.
bool Deliver(PRINTDLG& pd, const Printer& p, bool is_default) {
    ByteWriter w;
    const auto driver_at = static_cast<WORD>(8);
    const auto device_at = static_cast<WORD>(driver_at + p.driver.size() + 1);
    const auto port_at = static_cast<WORD>(device_at + p.name.size() + 1);
    w.u16(driver_at).u16(device_at).u16(port_at).u16(is_default ? DN_DEFAULTPRN : 0);
    w.cstr(p.driver).cstr(p.name).cstr(p.port);
    std::vector<std::uint8_t> bytes = w.take();
    if (pd.hDevNames) kernel::GlobalFree(pd.hDevNames);
    pd.hDevNames = kernel::GlobalAlloc(0, static_cast<DWORD>(bytes.size()));
    void* at = kernel::GlobalLock(pd.hDevNames);
    if (!at) {
        SetError(CDERR_MEMALLOCFAILURE);
        return false;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    kernel::GlobalUnlock(pd.hDevNames);
    if (pd.Flags & (PD_RETURNDC | PD_RETURNIC)) {
        pd.hDC = (pd.Flags & PD_RETURNDC)
                     ? gdi::CreateDC(p.driver.c_str(), p.name.c_str(), p.port.c_str(), nullptr)
                     : gdi::CreateIC(p.driver.c_str(), p.name.c_str(), p.port.c_str(), nullptr);
        if (!pd.hDC) {
            SetError(PDERR_CREATEICFAILURE);
            return false;
        }
    }
    return true;
}

HookProc HookOf(const PrintDialog& d) {
    if (d.setup) return (d.pd->Flags & PD_ENABLESETUPHOOK) ? d.pd->lpfnSetupHook : nullptr;
    return (d.pd->Flags & PD_ENABLEPRINTHOOK) ? d.pd->lpfnPrintHook : nullptr;
}

void InitPrint(HWND dlg, PrintDialog& d) {
    PRINTDLG& pd = *d.pd;
    SetDlgItemText(dlg, kPrintPrinter, Describe(d.printer, d.is_default).c_str());
    int range = (pd.Flags & PD_PAGENUMS)    ? kPrintPages
                : (pd.Flags & PD_SELECTION) ? kPrintSelection
                                            : kPrintAll;
    CheckRadioButton(dlg, kPrintAll, kPrintPages, range);
    if (pd.Flags & PD_NOSELECTION) EnableWindow(GetDlgItem(dlg, kPrintSelection), kernel::kFalse);
    if (pd.Flags & PD_NOPAGENUMS)
        for (int id : {kPrintPages, kPrintFrom, kPrintTo})
            EnableWindow(GetDlgItem(dlg, id), kernel::kFalse);
    SetDlgItemInt(dlg, kPrintFrom, pd.nFromPage, kernel::kFalse);
    SetDlgItemInt(dlg, kPrintTo, pd.nToPage, kernel::kFalse);
    SetDlgItemInt(dlg, kPrintCopies, pd.nCopies ? pd.nCopies : 1, kernel::kFalse);
    CheckDlgButton(dlg, kPrintToFile, (pd.Flags & PD_PRINTTOFILE) ? 1 : 0);
    CheckDlgButton(dlg, kPrintCollate, (pd.Flags & PD_COLLATE) ? 1 : 0);
    if (pd.Flags & PD_DISABLEPRINTTOFILE)
        EnableWindow(GetDlgItem(dlg, kPrintToFile), kernel::kFalse);
    if (pd.Flags & PD_HIDEPRINTTOFILE) ShowWindow(GetDlgItem(dlg, kPrintToFile), SW_HIDE);
    if (!(pd.Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dlg, 1038), SW_HIDE);
}

void InitSetup(HWND dlg, PrintDialog& d) {
    Printer def;
    bool has_default = DefaultPrinter(&def);
    SetDlgItemText(dlg, kPrintPrinter, has_default ? Describe(def, false).c_str() : "");
    for (const Printer& p : d.printers)
        SendDlgItemMessage(dlg, kSetupPrinters, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(Describe(p, false).c_str()));
    int chosen = 0;
    for (std::size_t i = 0; i < d.printers.size(); ++i)
        if (d.printers[i].name == d.printer.name) chosen = static_cast<int>(i);
    SendDlgItemMessage(dlg, kSetupPrinters, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    CheckRadioButton(dlg, kSetupDefault, kSetupSpecific,
                     d.is_default ? kSetupDefault : kSetupSpecific);
    CheckRadioButton(dlg, kSetupPortrait, kSetupLandscape, kSetupPortrait);
    if (!(d.pd->Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dlg, 1038), SW_HIDE);
}

bool PrintOk(HWND dlg, PrintDialog& d) {
    PRINTDLG& pd = *d.pd;
    pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
    if (IsDlgButtonChecked(dlg, kPrintPages)) {
        BOOL ok_from, ok_to;
        UINT from = GetDlgItemInt(dlg, kPrintFrom, &ok_from, kernel::kFalse);
        UINT to = GetDlgItemInt(dlg, kPrintTo, &ok_to, kernel::kFalse);
        if (!ok_from || !ok_to || from > to || from < pd.nMinPage || to > pd.nMaxPage) {
            char text[128];
            std::snprintf(
                text, sizeof text,
                "This value is not within the page range.\nEnter a number between %u and %u.",
                pd.nMinPage, pd.nMaxPage);
            MessageBox(HwndImage(dlg), text, "Print", MB_OK);
            return false;
        }
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = static_cast<WORD>(from);
        pd.nToPage = static_cast<WORD>(to);
    } else if (IsDlgButtonChecked(dlg, kPrintSelection)) {
        pd.Flags |= PD_SELECTION;
    }
    BOOL ok;
    UINT copies = GetDlgItemInt(dlg, kPrintCopies, &ok, kernel::kFalse);
    pd.nCopies = static_cast<WORD>(ok && copies > 0 ? copies : 1);
    if (IsDlgButtonChecked(dlg, kPrintToFile)) pd.Flags |= PD_PRINTTOFILE;
    if (IsDlgButtonChecked(dlg, kPrintCollate)) pd.Flags |= PD_COLLATE;
    return true;
}

void SetupOk(HWND dlg, PrintDialog& d) {
    if (IsDlgButtonChecked(dlg, kSetupSpecific)) {
        LRESULT sel = SendDlgItemMessage(dlg, kSetupPrinters, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && static_cast<std::size_t>(sel) < d.printers.size()) {
            d.printer = d.printers[static_cast<std::size_t>(sel)];
            d.is_default = false;
        }
    } else {
        DefaultPrinter(&d.printer);
        d.is_default = true;
    }
}

std::vector<std::uint8_t> TemplateOf(const PRINTDLG& pd, bool setup) {
    if (setup)
        return DialogTemplateFor(
            pd.Flags & PD_ENABLESETUPTEMPLATE, pd.Flags & PD_ENABLESETUPTEMPLATEHANDLE,
            (pd.Flags & PD_ENABLESETUPTEMPLATEHANDLE) ? kernel::HandleImage(pd.hSetupTemplate.value)
                                                      : pd.hInstance,
            pd.lpSetupTemplateName, "PrintSetupDialog");
    return DialogTemplateFor(
        pd.Flags & PD_ENABLEPRINTTEMPLATE, pd.Flags & PD_ENABLEPRINTTEMPLATEHANDLE,
        (pd.Flags & PD_ENABLEPRINTTEMPLATEHANDLE) ? kernel::HandleImage(pd.hPrintTemplate.value)
                                                  : pd.hInstance,
        pd.lpPrintTemplateName, "PrintDialog");
}

int RunOne(PrintDialog& d, HWND owner);

BOOL PrintProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = static_cast<PrintDialog*>(RecordOf(dlg));
    if (message == WM_INITDIALOG) {
        d = reinterpret_cast<PrintDialog*>(lParam);
        KeepRecord(dlg, d);
        if (d->setup)
            InitSetup(dlg, *d);
        else
            InitPrint(dlg, *d);
        if (HookProc hook = HookOf(*d))
            return hook(dlg, message, wParam, reinterpret_cast<LPARAM>(d->pd)) ? kernel::kTrue
                                                                               : kernel::kFalse;
        return kernel::kTrue;
    }
    if (!d) return kernel::kFalse;
    if (HookProc hook = HookOf(*d))
        if (hook(dlg, message, wParam, lParam)) return kernel::kTrue;
    if (message == WM_NCDESTROY) {
        RemoveProp(dlg, "CommDlgRecord");
        return kernel::kFalse;
    }
    if (message != WM_COMMAND) return kernel::kFalse;
    switch (static_cast<int>(wParam)) {
        case IDOK:
            if (d->setup) {
                SetupOk(dlg, *d);
                EndDialog(dlg, 1);
            } else if (PrintOk(dlg, *d)) {
                EndDialog(dlg, 1);
            }
            return kernel::kTrue;
        case IDCANCEL:
            EndDialog(dlg, 0);
            return kernel::kTrue;
        case kPrintSetupButton:
            if (!d->setup) {
                PrintDialog setup = *d;
                setup.setup = true;
                if (RunOne(setup, dlg) > 0) {
                    d->printer = setup.printer;
                    d->is_default = setup.is_default;
                    SetDlgItemText(dlg, kPrintPrinter, Describe(d->printer, d->is_default).c_str());
                }
            }
            return kernel::kTrue;
        default:
            return kernel::kFalse;
    }
}

int RunOne(PrintDialog& d, HWND owner) {
    std::vector<std::uint8_t> bytes = TemplateOf(*d.pd, d.setup);
    if (bytes.empty()) return -1;
    return RunDialog(bytes, owner, &PrintProc, reinterpret_cast<LPARAM>(&d));
}

}  // namespace

BOOL PrintDlg(PRINTDLG* record) {
    SetError(0);
    if (!record || record->lStructSize != sizeof(PRINTDLG)) {
        SetError(CDERR_STRUCTSIZE);
        return kernel::kFalse;
    }
    PrintDialog d;
    d.pd = record;
    d.printers = Printers();
    if (!DefaultPrinter(&d.printer)) {
        if (d.printers.empty()) {
            SetError(PDERR_NODEVICES);
            return kernel::kFalse;
        }
        if (record->Flags & PD_RETURNDEFAULT) {
            SetError(PDERR_NODEFAULTPRN);
            return kernel::kFalse;
        }
        d.printer = d.printers.front();
        d.is_default = false;
    }
    if (record->Flags & PD_RETURNDEFAULT)
        return Deliver(*record, d.printer, true) ? kernel::kTrue : kernel::kFalse;
    if ((record->Flags & PD_ENABLEPRINTHOOK) && !record->lpfnPrintHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    if ((record->Flags & PD_ENABLESETUPHOOK) && !record->lpfnSetupHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    d.setup = record->Flags & PD_PRINTSETUP;
    if (RunOne(d, record->hwndOwner) <= 0) return kernel::kFalse;
    return Deliver(*record, d.printer, d.is_default) ? kernel::kTrue : kernel::kFalse;
}

}  // namespace merok::commdlg
