// What the common dialogs share (not part of the interface).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/printers.h"
#include "platform/user/dialog.h"

namespace merok::commdlg {

void SetError(DWORD error);

// The template a dialog runs with: the caller's (a named resource of its instance, or the
// bytes of a global block whose 16-bit image is given as the instance) or the standard one; empty
// with the error set when it cannot be had.
std::vector<std::uint8_t> DialogTemplateFor(bool by_name, bool by_handle, HINSTANCE instance,
                                            const char* name, const char* standard);

// Runs a modal dialog over the template; the procedure gets WM_INITDIALOG with init.
int RunDialog(std::span<const std::uint8_t> bytes, HWND owner, user::DLGPROC proc, LPARAM init);

// A colour as hue (0 to kHlsMax - 1), luminosity and saturation (0 to kHlsMax); a grey has
// saturation 0 and the hue two thirds round.
struct Hls {
    int hue = 0;
    int lum = 0;
    int sat = 0;
};
Hls RgbToHls(COLORREF colour);
COLORREF HlsToRgb(Hls hls);

// The record of a running dialog, kept on its window.
void KeepRecord(HWND dialog, void* record);
void* RecordOf(HWND dialog);

// A printer driver loaded by its file name ("%s.DRV") while the record lives, with its
// ExtDeviceMode and DeviceCapabilities entries (null when it has none).
struct DriverEntries {
    explicit DriverEntries(const std::string& driver);
    ~DriverEntries();
    DriverEntries(const DriverEntries&) = delete;
    DriverEntries& operator=(const DriverEntries&) = delete;
    kernel::HMODULE module = 0;
    gdi::EXTDEVICEMODEPROC ext_device_mode = nullptr;
    gdi::DEVICECAPABILITIESPROC device_capabilities = nullptr;
};

// The printer's device mode from its driver, with given laid over its settings; with
// cancelled, through the driver's set-up prompt (cancelled tells whether it was). Nothing for
// a driver without ExtDeviceMode.
std::optional<gdi::DevMode> DriverDevMode(const std::string& driver, const std::string& device,
                                          const std::string& port, const gdi::DevMode* given,
                                          WORD prompt_owner = 0, bool* cancelled = nullptr);

struct PaperChoice {
    short number;
    std::string name;
};
// The papers the driver offers (DC_PAPERS, DC_PAPERNAMES); empty without DeviceCapabilities.
std::vector<PaperChoice> DriverPapers(const std::string& driver, const std::string& device,
                                      const std::string& port);
// The orientation radios and the paper list of a set-up dialog.
void ShowModeControls(HWND dlg, const gdi::DevMode& mode, const std::vector<PaperChoice>& papers);
void ReadModeControls(HWND dlg, gdi::DevMode& mode, const std::vector<PaperChoice>& papers);

}  // namespace merok::commdlg
