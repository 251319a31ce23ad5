// What the print dialogs ask of printer drivers: the device mode through ExtDeviceMode and
// the papers through DeviceCapabilities, with the driver loaded by its file name; and the
// orientation and paper controls that the set-up dialogs share.
#include <cstring>

#include "merok/bytes.h"

#include "platform/commdlg/commdlg_internal.h"
#include "platform/gdi/printers.h"
#include "platform/kernel/module_loader.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"

namespace merok::commdlg {

using kernel::BYTE;
using user::IDCANCEL;
using user::IDOK;

// Loads the driver by file name and looks up both entries by ordinal. DriverDevMode and
// DriverPapers each hold one of these as a local and test the pointer they need before calling it,
// so the library stays loaded for their calls and is released on every return path.
DriverEntries::DriverEntries(const std::string& driver) {
    const kernel::HMODULE m = kernel::LoadLibrary((driver + ".DRV").c_str());
    // LoadLibrary reports failure as a value below 32. The member is assigned only past this test,
    // so an error code never reaches FreeLibrary in the destructor.
    if (m < 32) return;
    module = m;
    ext_device_mode = reinterpret_cast<gdi::EXTDEVICEMODEPROC>(
        kernel::GetProcAddress(m, kernel::Ordinal(gdi::kExtDeviceModeOrdinal)));
    device_capabilities = reinterpret_cast<gdi::DEVICECAPABILITIESPROC>(
        kernel::GetProcAddress(m, kernel::Ordinal(gdi::kDeviceCapabilitiesOrdinal)));
}

DriverEntries::~DriverEntries() {
    if (module) kernel::FreeLibrary(module);
}

// Asks the driver twice, first for the size of its mode and then for the mode itself. A non-null
// cancelled also requests the driver's own prompt, with prompt_owner as its parent. It is written
// only after the second call, so the earlier returns leave the caller's value as it was.
std::optional<gdi::DevMode> DriverDevMode(const std::string& driver, const std::string& device,
                                          const std::string& port, const gdi::DevMode* given,
                                          WORD prompt_owner, bool* cancelled) {
    DriverEntries e(driver);
    if (!e.ext_device_mode) return std::nullopt;
    const int size =
        e.ext_device_mode(0, e.module, nullptr, device.c_str(), port.c_str(), nullptr, nullptr, 0);
    // Also turns away a negative failure result, which the cast to size_t below would make into a
    // huge allocation.
    if (size < static_cast<int>(gdi::kDevModeSize)) return std::nullopt;
    std::vector<BYTE> out(static_cast<std::size_t>(size));
    std::vector<BYTE> in = given ? gdi::WriteDevMode(*given) : std::vector<BYTE>{};
    WORD mode = gdi::DM_OUT_BUFFER;
    if (given) mode |= gdi::DM_IN_BUFFER;
    if (cancelled) mode |= gdi::DM_IN_PROMPT;
    const int r = e.ext_device_mode(prompt_owner, e.module, out.data(), device.c_str(),
                                    port.c_str(), given ? in.data() : nullptr, nullptr, mode);
    if (cancelled) *cancelled = r == IDCANCEL;
    if (r != IDOK) return std::nullopt;
    return gdi::ReadDevMode(out);
}

std::vector<PaperChoice> DriverPapers(const std::string& driver, const std::string& device,
                                      const std::string& port) {
    DriverEntries e(driver);
    std::vector<PaperChoice> out;
    if (!e.device_capabilities) return out;
    const DWORD n =
        e.device_capabilities(device.c_str(), port.c_str(), gdi::DC_PAPERS, nullptr, nullptr);
    // A failed query returns -1, which as a DWORD is far above 256, so this one test covers
    // failure as well as an absurd count.
    if (n == 0 || n > 256) return out;
    std::vector<BYTE> numbers(n * 2), names(n * gdi::kPaperNameSize);
    // Numbers and names are paired by index, so both calls must report the same n as the count
    // did; otherwise the list comes back empty.
    if (e.device_capabilities(device.c_str(), port.c_str(), gdi::DC_PAPERS, numbers.data(),
                              nullptr) != n ||
        e.device_capabilities(device.c_str(), port.c_str(), gdi::DC_PAPERNAMES, names.data(),
                              nullptr) != n)
        return out;
    for (DWORD i = 0; i < n; ++i) {
        // A name that fills its whole slot has no terminating zero, hence the bounded length
        // below.
        const char* name = reinterpret_cast<const char*>(names.data() + i * gdi::kPaperNameSize);
        out.push_back({static_cast<short>(load_u16(numbers.data() + i * 2)),
                       std::string(name, strnlen(name, gdi::kPaperNameSize))});
    }
    return out;
}

void ShowModeControls(HWND dlg, const gdi::DevMode& mode, const std::vector<PaperChoice>& papers) {
    using namespace merok::user;
    CheckRadioButton(
        dlg, kSetupPortrait, kSetupLandscape,
        mode.orientation == gdi::DMORIENT_LANDSCAPE ? kSetupLandscape : kSetupPortrait);
    SendDlgItemMessage(dlg, kSetupPaper, CB_RESETCONTENT, 0, 0);
    // Items are added in the order of papers, so a combo box index is also an index into the
    // vector. ReadModeControls depends on this, and a sorting combo box would break it. When no
    // number matches, nothing is selected.
    for (std::size_t i = 0; i < papers.size(); ++i) {
        SendDlgItemMessage(dlg, kSetupPaper, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(papers[i].name.c_str()));
        if (papers[i].number == mode.paper_size)
            SendDlgItemMessage(dlg, kSetupPaper, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
}

void ReadModeControls(HWND dlg, gdi::DevMode& mode, const std::vector<PaperChoice>& papers) {
    using namespace merok::user;
    mode.orientation =
        IsDlgButtonChecked(dlg, kSetupLandscape) ? gdi::DMORIENT_LANDSCAPE : gdi::DMORIENT_PORTRAIT;
    // With no selection the result is negative and paper_size keeps the value it came with.
    const LRESULT sel = SendDlgItemMessage(dlg, kSetupPaper, CB_GETCURSEL, 0, 0);
    if (sel >= 0 && static_cast<std::size_t>(sel) < papers.size())
        mode.paper_size = papers[static_cast<std::size_t>(sel)].number;
    mode.fields |= gdi::DM_ORIENTATION | gdi::DM_PAPERSIZE;
}

}  // namespace merok::commdlg
