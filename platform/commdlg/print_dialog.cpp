// The print and print set-up dialogs over WIN.INI's printers: the range, copies, print to
// file and collate; the choice of the default or a specific printer; the DEVNAMES block and,
// when asked, a device or information context of the printer chosen.
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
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

// The three texts that identify a printer in WIN.INI. Printers are told apart by all three, as the
// same driver may serve several names or ports.
struct Printer {
    std::string name, driver, port;
};

// Cuts at commas and trims spaces: "Laser, DRV, LPT1:" gives three parts. Empty parts are kept, so
// positions hold their meaning, and an empty text gives one empty part.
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

// Reads "name,driver,port" from the device entry of the [windows] section. On false the target is
// untouched, which SetupChoice relies on to keep the printer it had.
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
    // Asked without a key, the profile call returns the names of all keys in the section, each
    // ended by a NUL; here these are the printers' names.
    int n = kernel::GetProfileString("devices", nullptr, "", keys, sizeof keys);
    for (int at = 0; at < n;) {
        std::string name = keys + at;
        // Steps over the name and its NUL to the start of the next one.
        at += static_cast<int>(name.size()) + 1;
        if (name.empty()) break;
        char value[256];
        kernel::GetProfileString("devices", name.c_str(), "", value, sizeof value);
        std::vector<std::string> parts = Split(value);
        // The value is "driver,port". An entry without a port is passed over, and of several ports
        // the first is taken.
        if (parts.size() >= 2) out.push_back(Printer{name, parts[0], parts[1]});
    }
    return out;
}

// Gives "Laser on LPT1:", or "Default Printer (Laser on LPT1:)" for the default.
std::string Describe(const Printer& p, bool is_default) {
    return (is_default ? std::string("Default Printer (") : std::string("")) + p.name + " on " +
           p.port + (is_default ? ")" : "");
}

// The state of one dialog. The set-up dialog opened from the print dialog works on a copy, so its
// changes can be dropped on Cancel. printer, mode and papers belong together, and TakePrinter
// replaces all three at once.
struct PrintDialog {
    PRINTDLG* pd = nullptr;
    bool setup = false;  // the set-up dialog
    Printer printer;
    bool is_default = true;
    // In the order of the set-up list, whose selection is used as an index here.
    std::vector<Printer> printers;
    std::optional<gdi::DevMode> mode;  // the printer's, when its driver has device modes
    std::vector<PaperChoice> papers;
};

// The lengths are compared first, so one name that merely begins another is not taken for it.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool IsDefault(const Printer& p) {
    Printer def;
    return DefaultPrinter(&def) && SameText(def.name, p.name) && SameText(def.driver, p.driver) &&
           SameText(def.port, p.port);
}

// The printer a DEVNAMES block names; false for a block that is missing or damaged.
bool ReadDevNames(kernel::HGLOBAL block, Printer& out) {
    auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
    if (!p) return false;
    bool ok = false;
    try {
        // The reader is bounded by the size of the block, so an offset or a text running past its
        // end raises ByteRangeError and leaves ok false.
        ByteReader r(p, kernel::GlobalSize(block));
        // The block starts with the offsets of the driver, device and port texts, counted from its
        // beginning.
        const WORD driver = r.u16(), device = r.u16(), port = r.u16();
        r.seek(driver);
        out.driver = r.cstr();
        r.seek(device);
        out.name = r.cstr();
        r.seek(port);
        out.port = r.cstr();
        // A port may be empty, but without a driver and a device name no printer can be chosen.
        ok = !out.driver.empty() && !out.name.empty();
    } catch (const ByteRangeError&) {
    }
    // Reached after an exception too, because the handler above swallows it; the lock is thus
    // given back on both paths.
    kernel::GlobalUnlock(block);
    return ok;
}

// Gives no value when the block cannot be locked. The reading is done while the lock is held,
// since the pointer is good only until then.
std::optional<gdi::DevMode> ReadDevModeBlock(kernel::HGLOBAL block) {
    auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(block));
    if (!p) return std::nullopt;
    auto mode = gdi::ReadDevMode(std::span<const std::uint8_t>(p, kernel::GlobalSize(block)));
    kernel::GlobalUnlock(block);
    return mode;
}

// The chosen printer's settings and papers, the given settings kept when they are its own.
void TakePrinter(PrintDialog& d, const Printer& p, const gdi::DevMode* given) {
    d.printer = p;
    // Settings made for another printer are not passed on; the driver is then asked without any to
    // start from.
    const bool own = given && SameText(given->device_name, p.name);
    d.mode = DriverDevMode(p.driver, p.name, p.port, own ? given : nullptr);
    d.papers = DriverPapers(p.driver, p.name, p.port);
}

// Puts the device mode into the record's block, reusing it when it is large enough.
bool DeliverDevMode(PRINTDLG& pd, const std::optional<gdi::DevMode>& mode) {
    if (!mode) {
        // Without a device mode the old block is freed and cleared, so the caller does not find
        // another printer's settings beside the new printer.
        if (pd.hDevMode) kernel::GlobalFree(pd.hDevMode);
        pd.hDevMode = kernel::HGLOBAL{};
        return true;
    }
    const std::vector<std::uint8_t> bytes = gdi::WriteDevMode(*mode);
    // A block that is too small is freed and a new one made, so the handle may change and the
    // caller must read it from the record again after the call.
    if (pd.hDevMode && kernel::GlobalSize(pd.hDevMode) < bytes.size()) {
        kernel::GlobalFree(pd.hDevMode);
        pd.hDevMode = kernel::HGLOBAL{};
    }
    if (!pd.hDevMode)
        pd.hDevMode = kernel::GlobalAlloc(kernel::GHND, static_cast<DWORD>(bytes.size()));
    void* at = kernel::GlobalLock(pd.hDevMode);
    if (!at) {
        SetError(CDERR_MEMALLOCFAILURE);
        return false;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    kernel::GlobalUnlock(pd.hDevMode);
    return true;
}

// Gives the record its printer: the DEVNAMES and DEVMODE blocks and the context asked for.
bool Deliver(PRINTDLG& pd, const Printer& p, bool is_default,
             const std::optional<gdi::DevMode>& mode) {
    // The order is settings, names, then the context. A failure stops there, with the error set
    // and the earlier parts already in the record.
    if (!DeliverDevMode(pd, mode)) return false;
    ByteWriter w;
    // The texts follow four words, 8 bytes, and each counts its NUL. With driver "DRV" and name
    // "Laser" the device starts at 8 + 3 + 1 = 12 and the port at 12 + 5 + 1 = 18.
    const auto driver_at = static_cast<WORD>(8);
    const auto device_at = static_cast<WORD>(driver_at + p.driver.size() + 1);
    const auto port_at = static_cast<WORD>(device_at + p.name.size() + 1);
    w.u16(driver_at).u16(device_at).u16(port_at).u16(is_default ? DN_DEFAULTPRN : 0);
    w.cstr(p.driver).cstr(p.name).cstr(p.port);
    std::vector<std::uint8_t> bytes = w.take();
    // The names block is made anew each time, unlike the device mode's, which is reused when it is
    // large enough.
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
        // Kept in a local so that the bytes stay alive while the context is created from them.
        // Without a device mode a null pointer is passed.
        const std::vector<std::uint8_t> init =
            mode ? gdi::WriteDevMode(*mode) : std::vector<std::uint8_t>{};
        const void* init_at = mode ? init.data() : nullptr;
        // With both flags set the device context wins.
        pd.hDC = (pd.Flags & PD_RETURNDC)
                     ? gdi::CreateDC(p.driver.c_str(), p.name.c_str(), p.port.c_str(), init_at)
                     : gdi::CreateIC(p.driver.c_str(), p.name.c_str(), p.port.c_str(), init_at);
        if (!pd.hDC) {
            SetError(PDERR_CREATEICFAILURE);
            return false;
        }
    }
    return true;
}

// The two dialogs share one window procedure but have separate hooks, so the choice depends on
// which of them is running. Null means that no hook is in force.
HookProc HookOf(const PrintDialog& d) {
    if (d.setup) return (d.pd->Flags & PD_ENABLESETUPHOOK) ? d.pd->lpfnSetupHook : nullptr;
    return (d.pd->Flags & PD_ENABLEPRINTHOOK) ? d.pd->lpfnPrintHook : nullptr;
}

// The print quality list of templates that have one; disabled without a device mode.
constexpr struct {
    short resolution;
    const char* name;
} kQualities[] = {{gdi::DMRES_HIGH, "High"},
                  {gdi::DMRES_MEDIUM, "Medium"},
                  {gdi::DMRES_LOW, "Low"},
                  {gdi::DMRES_DRAFT, "Draft"}};

void ShowQuality(HWND dlg, const PrintDialog& d) {
    // A template may lack this control, and then there is nothing to fill.
    if (!GetDlgItem(dlg, kPrintQuality)) return;
    SendDlgItemMessage(dlg, kPrintQuality, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < std::size(kQualities); ++i) {
        SendDlgItemMessage(dlg, kPrintQuality, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(kQualities[i].name));
        // A quality outside the table selects nothing, and ReadQuality then leaves the mode's own
        // value alone.
        if (d.mode && d.mode->print_quality == kQualities[i].resolution)
            SendDlgItemMessage(dlg, kPrintQuality, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    EnableWindow(GetDlgItem(dlg, kPrintQuality), d.mode ? kernel::kTrue : kernel::kFalse);
}

void ReadQuality(HWND dlg, PrintDialog& d) {
    if (!d.mode || !GetDlgItem(dlg, kPrintQuality)) return;
    const LRESULT sel = SendDlgItemMessage(dlg, kPrintQuality, CB_GETCURSEL, 0, 0);
    if (sel < 0 || static_cast<std::size_t>(sel) >= std::size(kQualities)) return;
    // The list was filled from the same table, so the selection is its index.
    d.mode->print_quality = kQualities[static_cast<std::size_t>(sel)].resolution;
    // The bit in fields marks the quality as one of the members that are set; a driver looks there
    // to see which values to use.
    d.mode->fields |= gdi::DM_PRINTQUALITY;
}

void InitPrint(HWND dlg, PrintDialog& d) {
    PRINTDLG& pd = *d.pd;
    SetDlgItemText(dlg, kPrintPrinter, Describe(d.printer, d.is_default).c_str());
    // Page numbers go before a selection when the caller sets both flags, and with neither the
    // range is everything.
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
    // A caller that leaves the count at 0 sees 1 copy.
    SetDlgItemInt(dlg, kPrintCopies, pd.nCopies ? pd.nCopies : 1, kernel::kFalse);
    CheckDlgButton(dlg, kPrintToFile, (pd.Flags & PD_PRINTTOFILE) ? 1 : 0);
    CheckDlgButton(dlg, kPrintCollate, (pd.Flags & PD_COLLATE) ? 1 : 0);
    if (pd.Flags & PD_DISABLEPRINTTOFILE)
        EnableWindow(GetDlgItem(dlg, kPrintToFile), kernel::kFalse);
    if (pd.Flags & PD_HIDEPRINTTOFILE) ShowWindow(GetDlgItem(dlg, kPrintToFile), SW_HIDE);
    if (!(pd.Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dlg, 1038), SW_HIDE);
    ShowQuality(dlg, d);
}

// Orientation, papers and the Options button for the printer the dialog holds.
void ShowSetupMode(HWND dlg, const PrintDialog& d) {
    // Without a device mode the controls show an empty one and are then disabled, so they offer no
    // settings that could not be stored.
    ShowModeControls(dlg, d.mode ? *d.mode : gdi::DevMode{}, d.papers);
    const kernel::BOOL enable = d.mode ? kernel::kTrue : kernel::kFalse;
    for (int id : {kSetupPortrait, kSetupLandscape, kSetupPaper, kSetupOptions})
        EnableWindow(GetDlgItem(dlg, id), enable);
}

// The printer the controls name now.
Printer SetupChoice(HWND dlg, const PrintDialog& d, bool& is_default) {
    // Whatever is not marked as a specific printer counts as the default one.
    is_default = !IsDlgButtonChecked(dlg, kSetupSpecific);
    Printer p = d.printer;
    if (is_default) {
        // When WIN.INI names no default, p keeps the dialog's present printer.
        DefaultPrinter(&p);
        return p;
    }
    const LRESULT sel = SendDlgItemMessage(dlg, kSetupPrinters, CB_GETCURSEL, 0, 0);
    if (sel >= 0 && static_cast<std::size_t>(sel) < d.printers.size())
        p = d.printers[static_cast<std::size_t>(sel)];
    return p;
}

// Another printer chosen: its own settings and papers.
void SetupPrinterChanged(HWND dlg, PrintDialog& d) {
    bool is_default = false;
    const Printer p = SetupChoice(dlg, d, is_default);
    // The same printer again changes nothing, so settings already made for it are not lost to the
    // driver's defaults.
    if (SameText(p.name, d.printer.name) && SameText(p.driver, d.printer.driver) &&
        SameText(p.port, d.printer.port))
        return;
    if (d.mode) ReadModeControls(dlg, *d.mode, d.papers);
    // No settings are given, so the new printer starts with its driver's own.
    TakePrinter(d, p, nullptr);
    d.is_default = is_default;
    ShowSetupMode(dlg, d);
}

// The driver's own set-up prompt over the settings the dialog shows.
void SetupOptions(HWND dlg, PrintDialog& d) {
    if (!d.mode) return;
    // The controls are read first, so that the driver's prompt opens with what the user sees and
    // not with older values.
    ReadModeControls(dlg, *d.mode, d.papers);
    bool cancelled = false;
    auto changed = DriverDevMode(d.printer.driver, d.printer.name, d.printer.port, &*d.mode,
                                 HwndImage(dlg), &cancelled);
    // No result leaves the mode and the controls as they are.
    if (!changed) return;
    d.mode = changed;
    ShowSetupMode(dlg, d);
}

void InitSetup(HWND dlg, PrintDialog& d) {
    Printer def;
    bool has_default = DefaultPrinter(&def);
    // Names WIN.INI's default even when the dialog starts on another printer, and stays blank if
    // there is none.
    SetDlgItemText(dlg, kPrintPrinter, has_default ? Describe(def, false).c_str() : "");
    for (const Printer& p : d.printers)
        SendDlgItemMessage(dlg, kSetupPrinters, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(Describe(p, false).c_str()));
    // A printer that is not in the list leaves the first item selected.
    int chosen = 0;
    for (std::size_t i = 0; i < d.printers.size(); ++i)
        if (d.printers[i].name == d.printer.name) chosen = static_cast<int>(i);
    SendDlgItemMessage(dlg, kSetupPrinters, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    CheckRadioButton(dlg, kSetupDefault, kSetupSpecific,
                     d.is_default ? kSetupDefault : kSetupSpecific);
    ShowSetupMode(dlg, d);
    if (!(d.pd->Flags & PD_SHOWHELP)) ShowWindow(GetDlgItem(dlg, 1038), SW_HIDE);
}

bool PrintOk(HWND dlg, PrintDialog& d) {
    PRINTDLG& pd = *d.pd;
    // Cleared first and set again from the controls, so an option the user turned off does not
    // come back from the caller's own flags.
    pd.Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
    if (IsDlgButtonChecked(dlg, kPrintPages)) {
        BOOL ok_from, ok_to;
        UINT from = GetDlgItemInt(dlg, kPrintFrom, &ok_from, kernel::kFalse);
        UINT to = GetDlgItemInt(dlg, kPrintTo, &ok_to, kernel::kFalse);
        // The range must be two numbers in rising order within the caller's limits, which are
        // inclusive: with limits 1 and 10, pages 3 to 12 are refused and the dialog stays open.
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
    // An empty, unreadable or zero count is returned as 1.
    pd.nCopies = static_cast<WORD>(ok && copies > 0 ? copies : 1);
    if (IsDlgButtonChecked(dlg, kPrintToFile)) pd.Flags |= PD_PRINTTOFILE;
    if (IsDlgButtonChecked(dlg, kPrintCollate)) pd.Flags |= PD_COLLATE;
    // The quality goes into d.mode and reaches the caller later, when PrintDlg delivers the device
    // mode.
    ReadQuality(dlg, d);
    return true;
}

// The printer the controls name, with the orientation and the paper they show (a paper the
// printer lacks keeps its own).
void SetupOk(HWND dlg, PrintDialog& d) {
    // Taken before the printer may change, because SetupPrinterChanged replaces both the mode and
    // the papers, and the list on show still belongs to the old papers.
    gdi::DevMode shown = d.mode ? *d.mode : gdi::DevMode{};
    ReadModeControls(dlg, shown, d.papers);
    SetupPrinterChanged(dlg, d);
    if (!d.mode) return;
    d.mode->orientation = shown.orientation;
    // The paper is carried over by its number, and only if the printer now chosen lists it;
    // otherwise that printer's own paper stays.
    for (const PaperChoice& p : d.papers)
        if (p.number == shown.paper_size) d.mode->paper_size = p.number;
    // Marks both members as set, so that they are taken from the mode.
    d.mode->fields |= gdi::DM_ORIENTATION | gdi::DM_PAPERSIZE;
}

// With a template handle the handle goes where the instance would, since the template is then in
// memory already and not in a module's resources.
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

// Declared ahead because the two call each other: PrintProc opens the set-up dialog through
// RunOne, and RunOne runs PrintProc.
int RunOne(PrintDialog& d, HWND owner);

// Serves both dialogs, with d->setup telling which one. The dialog fills its controls before the
// hook's WM_INITDIALOG, and for later messages the hook comes first.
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
    const WORD code = HIWORD(static_cast<std::uint64_t>(lParam));
    if (d->setup) {
        const int id = static_cast<int>(wParam);
        // Both a new selection in the list and a click on either radio button can change the
        // printer, so they are handled alike.
        if ((id == kSetupPrinters && code == CBN_SELCHANGE) ||
            ((id == kSetupDefault || id == kSetupSpecific) && code == BN_CLICKED)) {
            SetupPrinterChanged(dlg, *d);
            return kernel::kTrue;
        }
        if (id == kSetupOptions) {
            SetupOptions(dlg, *d);
            return kernel::kTrue;
        }
    }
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
                // The set-up dialog edits this copy. Only its OK brings the printer, mode and
                // papers back; on Cancel the print dialog keeps its own. The caller's record is
                // shared by both.
                PrintDialog setup = *d;
                setup.setup = true;
                if (RunOne(setup, dlg) > 0) {
                    d->printer = setup.printer;
                    d->is_default = setup.is_default;
                    d->mode = setup.mode;
                    d->papers = setup.papers;
                    // The printer's line and the quality list depend on what was just taken over,
                    // so both are shown anew.
                    SetDlgItemText(dlg, kPrintPrinter, Describe(d->printer, d->is_default).c_str());
                    ShowQuality(dlg, *d);
                }
            }
            return kernel::kTrue;
        default:
            return kernel::kFalse;
    }
}

int RunOne(PrintDialog& d, HWND owner) {
    std::vector<std::uint8_t> bytes = TemplateOf(*d.pd, d.setup);
    // -1 stands for a dialog that could not be started. Callers test for a positive result, so it
    // counts like Cancel.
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
    Printer start;
    // Without a default the first printer listed is the start, and the dialog opens with the
    // specific choice marked.
    if (!DefaultPrinter(&start)) {
        if (d.printers.empty()) {
            SetError(PDERR_NODEVICES);
            return kernel::kFalse;
        }
        // A caller that wants the default gets an error when there is none, and not some other
        // printer.
        if (record->Flags & PD_RETURNDEFAULT) {
            SetError(PDERR_NODEFAULTPRN);
            return kernel::kFalse;
        }
        start = d.printers.front();
        d.is_default = false;
    }
    // This path shows no dialog and does not read the blocks the caller passed in; they are
    // replaced by the default printer's.
    if (record->Flags & PD_RETURNDEFAULT) {
        TakePrinter(d, start, nullptr);
        return Deliver(*record, d.printer, true, d.mode) ? kernel::kTrue : kernel::kFalse;
    }
    Printer given;
    // A names block from an earlier call brings that printer back; one that cannot be read leaves
    // the default as the start.
    if (record->hDevNames && ReadDevNames(record->hDevNames, given)) {
        start = given;
        d.is_default = IsDefault(given);
    }
    // Held in a local because TakePrinter receives a pointer to the value. It passes the settings
    // on only if they carry the starting printer's name.
    const std::optional<gdi::DevMode> given_mode =
        record->hDevMode ? ReadDevModeBlock(record->hDevMode) : std::nullopt;
    TakePrinter(d, start, given_mode ? &*given_mode : nullptr);
    if ((record->Flags & PD_ENABLEPRINTHOOK) && !record->lpfnPrintHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    if ((record->Flags & PD_ENABLESETUPHOOK) && !record->lpfnSetupHook) {
        SetError(CDERR_NOHOOK);
        return kernel::kFalse;
    }
    d.setup = record->Flags & PD_PRINTSETUP;
    // On Cancel nothing is delivered, so the caller's names and device mode blocks remain as they
    // came.
    if (RunOne(d, record->hwndOwner) <= 0) return kernel::kFalse;
    return Deliver(*record, d.printer, d.is_default, d.mode) ? kernel::kTrue : kernel::kFalse;
}

}  // namespace merok::commdlg
