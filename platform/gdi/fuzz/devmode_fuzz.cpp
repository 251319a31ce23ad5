// Fuzz target of the device mode reader: the bytes are taken as a DEVMODE block. One that
// reads must write and read back to the same record; its page extent is measured; and the
// same bytes go, as a caller would hand them, to a driver's ExtDeviceMode and
// DeviceCapabilities and to an information context, which read them through the pointer
// form with dmSize and dmDriverExtra as the only bounds.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/module_loader.h"

namespace {

using namespace merok;
using namespace merok::gdi;

constexpr const char* kDevice = "Fuzz Printer";
constexpr const char* kPort = "NUL:";

struct Driver {
    EXTDEVICEMODEPROC ext_device_mode = nullptr;
    DEVICECAPABILITIESPROC device_capabilities = nullptr;
    kernel::HMODULE module = 0;
};

const Driver& PdfDriver() {
    static const Driver driver = [] {
        Driver d;
        d.module = kernel::LoadLibrary("PDFPRINT.DRV");
        d.ext_device_mode = reinterpret_cast<EXTDEVICEMODEPROC>(
            kernel::GetProcAddress(d.module, kernel::Ordinal(kExtDeviceModeOrdinal)));
        d.device_capabilities = reinterpret_cast<DEVICECAPABILITIESPROC>(
            kernel::GetProcAddress(d.module, kernel::Ordinal(kDeviceCapabilitiesOrdinal)));
        return d;
    }();
    return driver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const BYTE> bytes(data, size);
    const std::optional<DevMode> mode = ReadDevMode(bytes);
    if (!mode) return 0;
    const std::vector<BYTE> written = WriteDevMode(*mode);
    const std::optional<DevMode> again = ReadDevMode(written);
    if (!again || WriteDevMode(*again) != written) __builtin_trap();
    static_cast<void>(PageExtent(*mode));

    // The reader took it, so dmSize and dmDriverExtra lie inside the bytes.
    const Driver& driver = PdfDriver();
    if (driver.ext_device_mode) {
        std::vector<BYTE> out(static_cast<std::size_t>(driver.ext_device_mode(
            0, driver.module, nullptr, kDevice, kPort, nullptr, nullptr, 0)));
        driver.ext_device_mode(0, driver.module, out.data(), kDevice, kPort, data, nullptr,
                               DM_IN_BUFFER | DM_OUT_BUFFER);
        if (!ReadDevMode(out)) __builtin_trap();
    }
    if (driver.device_capabilities) {
        const DWORD count = driver.device_capabilities(kDevice, kPort, DC_PAPERSIZE, nullptr, data);
        if (count < 0x100) {
            std::vector<BYTE> sizes(count * 4);
            driver.device_capabilities(kDevice, kPort, DC_PAPERSIZE, sizes.data(), data);
        }
    }
    if (const HDC ic = CreateIC(kPdfDriverName, kDevice, kPort, data)) {
        GetDeviceCaps(ic, HORZRES);
        GetDeviceCaps(ic, NUMCOLORS);
        DeleteDC(ic);
    }
    return 0;
}
