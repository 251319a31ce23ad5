// Printer drivers: a driver registers its name, page, resolution, device fonts and output;
// CreateDC and CreateIC with that driver name give printer and printer information contexts.
// A printer context draws into a page raster of the page's size; the driver takes the pages
// (spooler.h runs the jobs).
//
// Built into this library are three drivers, each also a module of the module loader's table
// so that callers load it by name ("PDFPRINT.DRV") like any printer driver:
//   PDFPRINT  each document one PDF file: text as text, figures as paths, bitmaps as images;
//   PNGPRINT  each page one PNG file at the device resolution;
//   PNGBASIC  PNG pages of a fixed Letter page, without ExtDeviceMode and DeviceCapabilities.
// The first two export ExtDeviceMode (ordinal 90) and DeviceCapabilities (91) over a
// Windows 3.1 DEVMODE (devmode.h); their page follows the device mode a context is made with,
// else the printer's settings kept in the profile section "[device,port]". All work at 300
// dots per inch and print the whole page (no unprintable margins).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/devmode.h"
#include "platform/gdi/raster.h"
#include "platform/kernel/module_loader.h"

namespace merok::gdi {

struct DeviceContext;

enum class PrinterOutput {
    kNone,  // pages are drawn and dropped
    kPdf,
    kPng,
};

struct PrinterDriver {
    std::string name;     // matched without regard to case
    int page_width = 0;   // pixels: the page of a driver without device modes
    int page_height = 0;  // pixels
    int dpi_x = 300;
    int dpi_y = 300;
    // Faces the printer holds itself, enumerated with DEVICE_FONTTYPE.
    std::vector<std::string> device_fonts;
    PrinterOutput output = PrinterOutput::kNone;
    // The page comes from device modes (the driver exports ExtDeviceMode and
    // DeviceCapabilities) rather than the fixed size above.
    bool device_modes = false;
    bool color = false;
};

inline constexpr const char* kPdfDriverName = "PDFPRINT";
inline constexpr const char* kPngDriverName = "PNGPRINT";
inline constexpr const char* kPlainPngDriverName = "PNGBASIC";

// The export ordinals of a printer driver module.
inline constexpr std::uint16_t kExtDeviceModeOrdinal = 90;
inline constexpr std::uint16_t kDeviceCapabilitiesOrdinal = 91;

// ExtDeviceMode: window is the owner's 16-bit image for the prompt; out and in are DEVMODE
// bytes; profile null means WIN.INI. Mode 0 answers the size of the driver's DEVMODE; other
// modes answer IDOK (1), IDCANCEL (2) from the prompt, or a negative value on failure.
using EXTDEVICEMODEPROC = int (*)(WORD window, kernel::HMODULE driver, BYTE* out,
                                  const char* device, const char* port, const BYTE* in,
                                  const char* profile, WORD mode);
// DeviceCapabilities: what the index asks, written to output (when not null) in the 16-bit
// layouts (WORD lists, POINTs of two 16-bit values, fixed-size names); the count, a value, or
// -1 (0xFFFFFFFF) when the index is not supported.
using DEVICECAPABILITIESPROC = DWORD (*)(const char* device, const char* port, WORD index,
                                         BYTE* output, const BYTE* devmode);

// The drivers' set-up dialog (ExtDeviceMode's DM_IN_PROMPT), which a window layer above
// registers: it shows the settings of mode for the printer and changes them; false when
// cancelled. Without one the prompt ends as cancelled.
using DeviceModePromptProc = bool (*)(WORD owner, const char* device, DevMode& mode);
void SetDeviceModePrompt(DeviceModePromptProc prompt);

// Replaces a driver of the same name. A driver registered here is known to CreateDC; only the
// built-in drivers are modules.
void RegisterPrinterDriver(const PrinterDriver& driver);
void UnregisterPrinterDriver(const std::string& name);
// Makes the built-in drivers known (done once when the library loads; again after a test
// unregistered them).
void RegisterBuiltinPrinterDrivers();
// The device fonts of the printer context's driver; empty for other contexts.
std::vector<std::string> PrinterDeviceFonts(DeviceContext& dc);

// A driver's settings for a printer: the profile's, over the driver's defaults.
DevMode PrinterSettings(const PrinterDriver& driver, const char* device, const char* port,
                        const char* profile);
// Lays the fields of in that the dmFields bits name over mode.
void MergeDevMode(DevMode& mode, const DevMode& in);

// For the device context code. init: DEVMODE bytes or null.
bool OpenPrinterDC(DeviceContext& dc, const char* driver, const char* device, const char* port,
                   const void* init, bool information);
void ClosePrinterDC(DeviceContext& dc);
bool IsPrinterDC(const DeviceContext& dc);
Raster* PrinterPage(DeviceContext& dc);
// Colour printers answer NUMCOLORS 256 and 24 bits a pixel; monochrome ones 2 and 1.
bool PrinterInColor(const DeviceContext& dc);

}  // namespace merok::gdi
