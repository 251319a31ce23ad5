// QRLHOST printing: one PrintEnv record (embedded by its owner, filled and used here) holds the
// chosen printer (device, driver and port names as WIN.INI has them), its driver loaded by
// file name with its ExtDeviceMode and DeviceCapabilities entries, the device mode with
// pending attributes that shape exactly the next printer context, the information context
// with the printer's font list and paper list, the spooler calls with their abort and error
// callbacks, the print and print set-up dialogs with their hooks, and the shift factors
// between scaled and device units.
//
// Results: 0 on success and negative values on failure unless said otherwise; every
// operation answers -1 (or false, or 0) for a null pointer.
#pragma once

#include <cstdint>

#include "platform/gdi/printers.h"
#include "platform/gdi/spooler.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/user_types.h"
#include "qrlhost/device.h"
#include "qrlhost/heap.h"

extern "C" {

inline constexpr std::size_t kPrintNameSize = 33;  // device, driver and port, with the NUL
inline constexpr std::size_t kPrintJobNameSize = 32;
inline constexpr std::size_t kPrintAttrCount = 10;
inline constexpr std::size_t kPrintDeviceCapCount = 10;

// The names and page geometry that QLPRINTGETINFO and QLPRINTSETINFO exchange.
struct PrintInfo {
    char device[kPrintNameSize];
    char driver[kPrintNameSize];  // the driver's file name without ".DRV"
    char port[kPrintNameSize];
    DevicePoint page_size;  // GETPHYSPAGESIZE, device units
    DevicePoint offset;     // GETPRINTINGOFFSET
    DevicePoint scaling;    // GETSCALINGFACTOR exponents
    std::uint8_t ready;     // a printer has been initialised
};

// QLPRINTSETINFO mask bits.
inline constexpr std::uint32_t kPrintInfoDevice = 0x01, kPrintInfoDriver = 0x02,
                               kPrintInfoPort = 0x04, kPrintInfoPageSize = 0x08,
                               kPrintInfoOffset = 0x10, kPrintInfoScaling = 0x20,
                               kPrintInfoNames = 0x07;

// The pending settings of the next printer context, in this order; each one's mask bit is the
// DEVMODE field bit it becomes.
enum PrintAttr : std::uint8_t {
    kPrintAttrOrientation,
    kPrintAttrPaperSize,
    kPrintAttrPaperLength,
    kPrintAttrPaperWidth,
    kPrintAttrScale,
    kPrintAttrCopies,
    kPrintAttrSource,
    kPrintAttrQuality,
    kPrintAttrColor,
    kPrintAttrDuplex,
};
struct PrintAttrs {
    std::uint16_t values[kPrintAttrCount];
};
inline constexpr std::uint32_t kPrintAttrMask[kPrintAttrCount] = {
    merok::gdi::DM_ORIENTATION,   merok::gdi::DM_PAPERSIZE,    merok::gdi::DM_PAPERLENGTH,
    merok::gdi::DM_PAPERWIDTH,    merok::gdi::DM_SCALE,        merok::gdi::DM_COPIES,
    merok::gdi::DM_DEFAULTSOURCE, merok::gdi::DM_PRINTQUALITY, merok::gdi::DM_COLOR,
    merok::gdi::DM_DUPLEX};

struct PrintEnv;

// QLPRINTSETPROC kinds and the forms of their procedures.
inline constexpr std::uint16_t kPrintProcAbort = 0, kPrintProcError = 1, kPrintProcPrinter = 2,
                               kPrintProcContext = 3;
using PrintAnyProc = void (*)();
using PrintErrorProc = void (*)(PrintEnv* env, std::int16_t spooler_result);
// Called after a printer is initialised or a printer context made; negative means failure.
using PrintEnvProc = std::int16_t (*)(PrintEnv* env, std::uint32_t data);
// QLPRINTEXECUTE's print procedure.
using PrintJobProc = std::int16_t (*)(PrintEnv* env, merok::user::HWND owner, std::uint16_t first,
                                      std::uint16_t second);

// The print environment. Its owner embeds it and calls QLPRINTINITENV first and QLPRINTFREEENV
// last; the env owns what it holds between them: the heap with the paper list, the loaded
// driver, the device mode block, the font list and the information context.
struct PrintEnv {
    PrintInfo info;
    HeapHandle heap;  // "Quarnell Print": the paper list
    merok::kernel::HMODULE driver_module;
    merok::gdi::EXTDEVICEMODEPROC ext_device_mode;
    merok::gdi::DEVICECAPABILITIESPROC device_capabilities;
    merok::kernel::HGLOBAL device_mode;  // movable block of the DEVMODE, owned by the env
    std::uint16_t device_mode_size;      // bytes, as the driver's ExtDeviceMode reports them
    FontList* font_list;
    merok::gdi::HDC info_context;
    // HORZSIZE, VERTSIZE, HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, ASPECTX, ASPECTY, then
    // dots per inch across and down.
    std::int16_t device_caps[kPrintDeviceCapCount];
    std::uint16_t* paper_list;  // DMPAPER values of the driver, in the env's heap
    std::uint16_t paper_count;
    merok::gdi::ABORTPROC abort_proc;
    PrintErrorProc error_proc;
    PrintEnvProc printer_proc;
    std::uint32_t printer_data;
    PrintEnvProc context_proc;
    std::uint32_t context_data;
    PrintAttrs attrs;         // pending for the next printer context
    std::uint32_t attr_mask;  // kPrintAttrMask bits of the pending attributes
    char job_name[kPrintJobNameSize];
    std::uint32_t from_page;  // 1 after every QLPRINTEXECUTE
    std::uint32_t to_page;    // 9999 after every QLPRINTEXECUTE
    std::uint16_t copies;     // 1 after every QLPRINTEXECUTE
    std::uint8_t print_to_file;
    std::uint8_t printer_changed;    // 0 before each dialog, 1 once a printer was initialised
    std::uint32_t start_page;        // "Starting Page Number" of the print dialog
    merok::user::HWND print_dialog;  // while the print dialog is open
    merok::user::HWND setup_dialog;  // while the print set-up dialog is open
    merok::user::HWND owner;         // QLPRINTSETWINDOW
};

std::int16_t QLPRINTINITENV(PrintEnv* env);
std::int16_t QLPRINTFREEENV(PrintEnv* env);
std::int16_t QLPRINTSETINFO(PrintEnv* env, std::uint32_t mask, const PrintInfo* info);
std::int16_t QLPRINTGETINFO(PrintEnv* env, PrintInfo* out);
std::int16_t QLPRINTGETDEFAULTPRINTER(PrintInfo* out);
// 1 when the names are the current printer's, 0 when the printer was initialised. A given
// device mode block (0: none) is the env's from then on: it frees it.
std::int16_t QLPRINTINITPRINTER(PrintEnv* env, const PrintInfo* names,
                                merok::kernel::HGLOBAL device_mode);
std::int16_t QLPRINTFREEPRINTER(PrintEnv* env);
// out: kPrintDeviceCapCount values, in the order of PrintEnv::device_caps.
std::int16_t _QLPRINTGETDEVICEINFO(merok::gdi::HDC dc, std::int16_t* out);
// The env's information context, or the device's context when env is null.
std::int16_t QLPRINTGETDEVICEINFO(PrintEnv* env, Device* device, std::int16_t* out);
std::uint16_t QLPRINTISPAPERSIZE(PrintEnv* env, std::uint16_t code);
std::uint16_t QLPRINTISCOLOR(PrintEnv* env);
std::uint16_t QLPRINTISMODIFY(PrintEnv* env);
// Installs the procedure of that kind (cast from ABORTPROC, PrintErrorProc or PrintEnvProc);
// answers the previous one, null for a null env or another kind.
PrintAnyProc QLPRINTSETPROC(PrintEnv* env, std::uint16_t kind, PrintAnyProc proc,
                            std::uint32_t data);
merok::user::HWND QLPRINTSETWINDOW(PrintEnv* env, merok::user::HWND window);
merok::gdi::HDC QLPRINTGETINFOCONTEXT(PrintEnv* env);
std::int16_t QLPRINTSETATTRS(PrintEnv* env, std::uint32_t mask, const PrintAttrs* attrs);
// 2 when no driver with ExtDeviceMode is loaded.
std::int16_t QLPRINTGETATTRS(PrintEnv* env, PrintAttrs* out);
// Makes the printer context (the pending attributes shape it, then are dropped) and binds the
// device to it with the env's font list; non-negative on success.
std::int16_t QLPRINTCREATECONTEXT(PrintEnv* env, Device* device);
// Unbinds the device and deletes its context.
std::int16_t QLPRINTDESTROYCONTEXT(Device* device);
// The spooler calls on the device's context: failures of the spooler go to the error
// procedure, not to the result; -1 only for a null pointer or an unbound device. job_name
// null or empty takes the env's job name.
std::int16_t QLPRINTSTARTDOC(PrintEnv* env, Device* device, const char* job_name);
std::int16_t QLPRINTSTARTPAGE(PrintEnv* env, Device* device);
std::int16_t QLPRINTENDPAGE(PrintEnv* env, Device* device);
std::int16_t QLPRINTENDDOC(PrintEnv* env, Device* device);
std::int16_t QLPRINTABORTDOC(PrintEnv* env, Device* device);
// True when the job is to stop.
std::uint16_t QLPRINTQUERYABORT(PrintEnv* env, Device* device);
// Stores the context's GETSCALINGFACTOR exponents as the env's scaling factors.
std::int16_t QLPRINTQUERYSCALINGFACTOR(PrintEnv* env, Device* device);
// Scaled units to device units: shifted left by the axis's exponent (axis 0 x, else y) when
// that is above 0, else unchanged.
std::int16_t QLPRINTSCALEVALUE(PrintEnv* env, std::int16_t value, std::uint16_t axis);
// The same for both coordinates (a shape: its corner and its extent); out null scales in
// place.
std::int16_t QLPRINTSCALEPT(PrintEnv* env, const DevicePoint* in, DevicePoint* out);
std::int16_t QLPRINTSCALESHAPE(PrintEnv* env, const DeviceShape* in, DeviceShape* out);
// The print set-up dialog: 0 (cancelled set when the user cancelled), -1 for a dialog error.
std::int16_t QLPRINTSELECTPRINTER(PrintEnv* env, merok::user::HWND owner, std::uint8_t* cancelled);
// The print dialog, then the print procedure (when given) with the two values; its result,
// 0 when cancelled or without one, -1 for a dialog error.
std::int16_t QLPRINTEXECUTE(PrintEnv* env, merok::user::HWND owner, const char* job_name,
                            PrintJobProc print, std::uint16_t first, std::uint16_t second);
std::uint16_t QLISINPRINTDLG();
merok::kernel::UINT PRINTHOOKPROC(merok::user::HWND dialog, merok::kernel::UINT message,
                                  merok::kernel::WPARAM wparam, merok::kernel::LPARAM lparam);
merok::kernel::UINT PRINTSETUPHOOKPROC(merok::user::HWND dialog, merok::kernel::UINT message,
                                       merok::kernel::WPARAM wparam, merok::kernel::LPARAM lparam);
}

namespace merok::host {

// Export ordinals of the printing functions.
inline constexpr std::uint16_t kOrdQlPrintInitEnv = 510, kOrdQlPrintFreeEnv = 511,
                               kOrdQlPrintSetInfo = 512, kOrdQlPrintGetInfo = 513,
                               kOrdQlPrintGetDefaultPrinter = 514, kOrdQlPrintInitPrinter = 515,
                               kOrdQlPrintFreePrinter = 516, kOrdQlPrintGetDeviceInfo = 517,
                               kOrdQlPrintSetProc = 518, kOrdQlPrintStartDoc = 519,
                               kOrdQlPrintEndDoc = 520, kOrdQlPrintCreateContext = 522,
                               kOrdQlPrintDestroyContext = 523, kOrdQlPrintGetInfoContext = 525,
                               kOrdQlPrintSetAttrs = 527, kOrdQlPrintGetAttrs = 528,
                               kOrdQlPrintIsModify = 529, kOrdQlPrintIsPaperSize = 530,
                               kOrdQlPrintSelectPrinter = 531, kOrdQlPrintExecute = 532,
                               kOrdPrintHookProc = 533, kOrdQlPrintStartPage = 534,
                               kOrdQlPrintEndPage = 535, kOrdQlPrintAbortDoc = 536,
                               kOrdQlPrintScaleValue = 537, kOrdQlPrintScalePt = 538,
                               kOrdQlPrintScaleShape = 539, kOrdQlPrintQueryAbort = 541,
                               kOrdQlPrintIsColor = 542, kOrdPrintSetupHookProc = 543,
                               kOrdQlPrintGetDeviceInfoDc = 544, kOrdQlPrintSetWindow = 545,
                               kOrdQlPrintQueryScalingFactor = 546, kOrdQlIsInPrintDlg = 547;

// The module of this library as the printing code knows it: its exports above (and the hook
// procedures by their names "PrintHookProc" and "PrintSetupHookProc") and the "PRINT" dialog
// template.
kernel::HMODULE PrintModule();

// Help contexts and texts of the print dialogs.
inline constexpr std::uint32_t kPrintSetupHelpContext = 1110;
inline constexpr std::uint32_t kPrintDialogHelpContext = 5460;
inline constexpr const char* kPrintTemplateName = "PRINT";
inline constexpr const char* kPrintHeapName = "Quarnell Print";

}  // namespace merok::host
