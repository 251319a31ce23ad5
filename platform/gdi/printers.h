// Printer drivers: a driver registers its name, page size, resolution and device fonts;
// CreateDC and CreateIC with that driver name give printer and printer information contexts.
// A printer context draws into a page raster of the page's size; the driver takes the pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/raster.h"

namespace merok::gdi {

struct DeviceContext;

struct PrinterDriver {
    std::string name;     // matched without regard to case
    int page_width = 0;   // pixels
    int page_height = 0;  // pixels
    int dpi_x = 300;
    int dpi_y = 300;
    // Faces the printer holds itself, enumerated with DEVICE_FONTTYPE.
    std::vector<std::string> device_fonts;
};

// Replaces a driver of the same name.
void RegisterPrinterDriver(const PrinterDriver& driver);
void UnregisterPrinterDriver(const std::string& name);
// The device fonts of the printer context's driver; empty for other contexts.
std::vector<std::string> PrinterDeviceFonts(DeviceContext& dc);

// For the device context code.
bool OpenPrinterDC(DeviceContext& dc, const char* driver, const char* device, bool information);
void ClosePrinterDC(DeviceContext& dc);
bool IsPrinterDC(const DeviceContext& dc);
Raster* PrinterPage(DeviceContext& dc);

}  // namespace merok::gdi
