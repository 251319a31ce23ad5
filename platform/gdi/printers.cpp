#include "platform/gdi/printers.h"

#include <strings.h>
#include <algorithm>

#include "platform/gdi/gdi_internal.h"

namespace merok::gdi {

namespace {

std::vector<PrinterDriver>& Drivers() {
    static std::vector<PrinterDriver> drivers;
    return drivers;
}

const PrinterDriver* FindDriver(const std::string& name) {
    for (const PrinterDriver& d : Drivers())
        if (strcasecmp(d.name.c_str(), name.c_str()) == 0) return &d;
    return nullptr;
}

}  // namespace

void RegisterPrinterDriver(const PrinterDriver& driver) {
    UnregisterPrinterDriver(driver.name);
    Drivers().push_back(driver);
}

void UnregisterPrinterDriver(const std::string& name) {
    auto& d = Drivers();
    d.erase(std::remove_if(d.begin(), d.end(),
                           [&](const PrinterDriver& p) {
                               return strcasecmp(p.name.c_str(), name.c_str()) == 0;
                           }),
            d.end());
}

std::vector<std::string> PrinterDeviceFonts(DeviceContext& dc) {
    if (!IsPrinterDC(dc)) return {};
    const PrinterDriver* driver = FindDriver(dc.printer_driver);
    return driver ? driver->device_fonts : std::vector<std::string>{};
}

bool OpenPrinterDC(DeviceContext& dc, const char* driver_name, const char*, bool information) {
    const PrinterDriver* driver = FindDriver(driver_name);
    if (!driver) return false;
    dc.kind = information ? DCKind::kInfo : DCKind::kPrinter;
    dc.printer_driver = driver->name;
    dc.width = driver->page_width;
    dc.height = driver->page_height;
    dc.dpi_x = driver->dpi_x;
    dc.dpi_y = driver->dpi_y;
    if (!information)
        dc.page = std::make_unique<Raster>(driver->page_width, driver->page_height, kWhitePixel);
    return true;
}

void ClosePrinterDC(DeviceContext& dc) {
    dc.page.reset();
}

bool IsPrinterDC(const DeviceContext& dc) {
    return !dc.printer_driver.empty();
}

Raster* PrinterPage(DeviceContext& dc) {
    return dc.page.get();
}

}  // namespace merok::gdi
