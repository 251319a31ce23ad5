/*
 * Keeps the table of printer drivers, answers the two module entries of the built-in ones and
 * turns a device context into a printer context. Settings follow one path: driver defaults, then
 * the profile section for device and port, then the caller's device mode. ExtDeviceMode adds the
 * prompt and can write the outcome to the caller's buffer and the profile, while OpenPrinterDC
 * turns it into a page size in pixels. An opened context holds its own copy of the driver, so
 * later changes to the table do not reach its page setup.
 */
#include "platform/gdi/printers.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "merok/bytes.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/page_output.h"
#include "platform/kernel/profile.h"

namespace merok::gdi {

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr WORD kDriverVersion = 0x0100;
// Also the answer of a module whose driver has been unregistered, so a caller cannot tell the two
// cases apart.
constexpr DWORD kNotSupported = 0xFFFFFFFF;
// The fields our drivers read from a device mode.
constexpr DWORD kDriverFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH |
                                DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                                DM_COLOR | DM_DUPLEX | DM_TTOPTION;
// Letter at 300 dots per inch: the page of the driver without device modes.
constexpr int kLetterWidth = 2550;
constexpr int kLetterHeight = 3300;
// The user-defined paper sizes our drivers accept, in tenths of a millimetre.
constexpr short kMinExtent = 100;
constexpr short kMaxExtent = 5000;
constexpr const char* kWinIni = "WIN.INI";
constexpr const char* kBinName = "Automatically Select";

// A function-local static, so the table exists even when registration runs during static
// initialisation.
std::vector<PrinterDriver>& Drivers() {
    static std::vector<PrinterDriver> drivers;
    return drivers;
}

// The result points into the vector and holds only until the next RegisterPrinterDriver or
// UnregisterPrinterDriver.
const PrinterDriver* FindDriver(const std::string& name) {
    for (const PrinterDriver& d : Drivers())
        if (strcasecmp(d.name.c_str(), name.c_str()) == 0) return &d;
    return nullptr;
}

// Returns a reference so that SetDeviceModePrompt can assign through it; null until then.
DeviceModePromptProc& Prompt() {
    static DeviceModePromptProc prompt = nullptr;
    return prompt;
}

// The settings kept in the profile, by key.
struct SettingKey {
    const char* key;
    DWORD field;
    // A member pointer lets one table drive loading, saving and merging, so a new setting needs a
    // row here and a case in Acceptable.
    short DevMode::*value;
};
constexpr SettingKey kSettingKeys[] = {
    {"Orientation", DM_ORIENTATION, &DevMode::orientation},
    {"PaperSize", DM_PAPERSIZE, &DevMode::paper_size},
    {"PaperLength", DM_PAPERLENGTH, &DevMode::paper_length},
    {"PaperWidth", DM_PAPERWIDTH, &DevMode::paper_width},
    {"Scale", DM_SCALE, &DevMode::scale},
    {"Copies", DM_COPIES, &DevMode::copies},
    {"DefaultSource", DM_DEFAULTSOURCE, &DevMode::default_source},
    {"PrintQuality", DM_PRINTQUALITY, &DevMode::print_quality},
    {"Color", DM_COLOR, &DevMode::color},
    {"Duplex", DM_DUPLEX, &DevMode::duplex},
};

// Null parts count as empty: device "Printer" with port "LPT1:" gives "Printer,LPT1:", and two
// nulls give ",".
std::string SectionOf(const char* device, const char* port) {
    return std::string(device ? device : "") + "," + (port ? port : "");
}

// Writes every row of the table, defaults included, as decimal text that PrinterSettings parses
// back.
void SaveSettings(const DevMode& mode, const char* device, const char* port, const char* profile) {
    const std::string section = SectionOf(device, port);
    for (const SettingKey& k : kSettingKeys)
        kernel::WritePrivateProfileString(section.c_str(), k.key,
                                          std::to_string(mode.*k.value).c_str(),
                                          profile ? profile : kWinIni);
}

// The values a device mode may hold for our drivers: anything else keeps the previous one.
bool Acceptable(DWORD field, short v) {
    // The cases compare the whole value, so field must be a single DM_ bit and not a combination.
    switch (field) {
        case DM_ORIENTATION:
            return v == DMORIENT_PORTRAIT || v == DMORIENT_LANDSCAPE;
        case DM_PAPERSIZE:
            return FindPaper(v) != nullptr;
        case DM_PAPERLENGTH:
        case DM_PAPERWIDTH:
            // Zero passes as well as 100 to 5000, that is 10 mm to 500 mm, both ends included.
            return v == 0 || (v >= kMinExtent && v <= kMaxExtent);
        case DM_SCALE:
            return v >= 10 && v <= 400;
        case DM_COPIES:
            return v >= 1;
        case DM_DEFAULTSOURCE:
            return v == DMBIN_ONLYONE;
        case DM_PRINTQUALITY:
            // The DMRES values are negative, from -4 for high to -1 for draft, so a resolution
            // given as a positive number such as 300 is refused.
            return v >= DMRES_HIGH && v <= DMRES_DRAFT;
        case DM_COLOR:
            return v == DMCOLOR_MONOCHROME || v == DMCOLOR_COLOR;
        case DM_DUPLEX:
            return v == DMDUP_SIMPLEX;
        default:
            return true;
    }
}

WORD Word(int v) {
    return static_cast<WORD>(v);
}

// The answers of DeviceCapabilities for a driver with device modes.
DWORD Capabilities(const PrinterDriver& driver, const char* device, const char* port, WORD index,
                   BYTE* output, const BYTE* devmode_bytes) {
    // DeviceCapabilities has no profile argument, so the null here selects WIN.INI.
    DevMode mode = PrinterSettings(driver, device, port, nullptr);
    // Bytes that ReadDevMode refuses are ignored here and the profile's settings stand, whereas
    // DeviceModeCall fails on them.
    if (devmode_bytes)
        if (auto given = ReadDevMode(devmode_bytes)) MergeDevMode(mode, *given);
    // Lists are gathered here first, so a call with null output runs the same code and learns the
    // count.
    ByteWriter w;
    DWORD answer = 0;
    const auto papers = KnownPapers();
    switch (index) {
        case DC_FIELDS:
            return kDriverFields;
        case DC_PAPERS:
            for (const PaperInfo& p : papers) w.u16(Word(p.number));
            answer = static_cast<DWORD>(papers.size());
            break;
        case DC_PAPERSIZE:
            for (const PaperInfo& p : papers) {
                // The user-defined paper takes its size from the current settings instead of the
                // paper table; width comes before length, as the x and y of a POINT.
                const bool user = p.number == DMPAPER_USER;
                w.i16(user ? mode.paper_width : p.width).i16(user ? mode.paper_length : p.length);
            }
            answer = static_cast<DWORD>(papers.size());
            break;
        case DC_PAPERNAMES:
            for (const PaperInfo& p : papers) w.fixed_str(p.name, kPaperNameSize);
            answer = static_cast<DWORD>(papers.size());
            break;
        case DC_MINEXTENT:
            // Width sits in the low word and length in the high one; both are 100, which gives
            // 0x00640064.
            return static_cast<DWORD>(Word(kMinExtent)) | (static_cast<DWORD>(kMinExtent) << 16);
        case DC_MAXEXTENT:
            return static_cast<DWORD>(Word(kMaxExtent)) | (static_cast<DWORD>(kMaxExtent) << 16);
        case DC_BINS:
            w.u16(Word(DMBIN_ONLYONE));
            answer = 1;
            break;
        case DC_BINNAMES:
            w.fixed_str(kBinName, kBinNameSize);
            answer = 1;
            break;
        case DC_DUPLEX:
            return 0;
        case DC_SIZE:
            return kDevModeSize;
        case DC_EXTRA:
            return 0;
        case DC_VERSION:
            return kDevModeSpecVersion;
        case DC_DRIVER:
            return kDriverVersion;
        case DC_ENUMRESOLUTIONS:
            // The two 32-bit values form one resolution pair, hence the count of 1.
            w.i32(driver.dpi_x).i32(driver.dpi_y);
            answer = 1;
            break;
        case DC_FILEDEPENDENCIES:
            return 0;
        case DC_TRUETYPE:
            return DCTT_DOWNLOAD;
        case DC_ORIENTATION:
            return 90;
        case DC_COPIES:
            return 1;
        default:
            return kNotSupported;
    }
    // The call carries no buffer length: output must have room for the count times the entry size,
    // which a first call with null output lets the caller work out.
    if (output && !w.data().empty()) std::memcpy(output, w.data().data(), w.data().size());
    return answer;
}

int DeviceModeCall(const PrinterDriver& driver, WORD window, BYTE* out, const char* device,
                   const char* port, const BYTE* in, const char* profile, WORD mode) {
    // Answered before the profile or a buffer is touched, so callers can size their buffers with
    // it.
    if (mode == 0) return static_cast<int>(kDevModeSize);
    DevMode settings = PrinterSettings(driver, device, port, profile);
    // The input is merged before the prompt runs, so the dialog starts from the caller's values.
    if (mode & DM_IN_BUFFER) {
        if (!in) return -1;
        auto given = ReadDevMode(in);
        if (!given) return -1;
        MergeDevMode(settings, *given);
    }
    int answer = kIdOk;
    if (mode & DM_IN_PROMPT) {
        DeviceModePromptProc prompt = Prompt();
        // The prompt edits settings in place; a missing prompt and a false answer both count as
        // cancel.
        if (!prompt || !prompt(window, device, settings)) answer = kIdCancel;
    }
    // Leaving here keeps a cancelled dialog from changing either the caller's buffer or the
    // profile.
    if (answer == kIdCancel) return answer;
    if (mode & DM_OUT_BUFFER) {
        // Checked before DM_UPDATE is handled, so this failure leaves the profile unwritten.
        if (!out) return -1;
        const std::vector<BYTE> bytes = WriteDevMode(settings);
        std::memcpy(out, bytes.data(), bytes.size());
    }
    if (mode & DM_UPDATE) SaveSettings(settings, device, port, profile);
    return answer;
}

// The module of each built-in driver with device modes: its two entries bound to the driver.
template <int N>
struct DriverModule {
    // Defined only by the specialisations below, so another N needs its own Name.
    static const char* Name();
    // The entry's signature has no room for a driver, so the template argument carries it. The
    // lookup happens at each call: a driver replaced under the same name takes effect at once, and
    // an unregistered one gives -1.
    static int ExtDeviceMode(WORD window, kernel::HMODULE, BYTE* out, const char* device,
                             const char* port, const BYTE* in, const char* profile, WORD mode) {
        const PrinterDriver* d = FindDriver(Name());
        return d ? DeviceModeCall(*d, window, out, device, port, in, profile, mode) : -1;
    }
    static DWORD DeviceCapabilities(const char* device, const char* port, WORD index, BYTE* output,
                                    const BYTE* devmode) {
        const PrinterDriver* d = FindDriver(Name());
        return d ? Capabilities(*d, device, port, index, output, devmode) : kNotSupported;
    }
    // Made on first use, so that no other initialiser's order matters.
    static const kernel::ModuleDefinition* Definition() {
        // The static_cast makes the compiler check each entry against its published signature
        // before reinterpret_cast drops the type. The array and the definition are static because
        // their addresses outlive this call.
        static const kernel::ModuleExport exports[] = {
            {kExtDeviceModeOrdinal, "ExtDeviceMode",
             reinterpret_cast<void*>(static_cast<EXTDEVICEMODEPROC>(&ExtDeviceMode))},
            {kDeviceCapabilitiesOrdinal, "DeviceCapabilities",
             reinterpret_cast<void*>(static_cast<DEVICECAPABILITIESPROC>(&DeviceCapabilities))},
        };
        static const kernel::ModuleDefinition definition{Name(), exports, 2};
        return &definition;
    }
};
// This specialisation and the next must stand before RegisterBuiltinPrinterDrivers, whose use of
// Definition instantiates Name.
template <>
const char* DriverModule<0>::Name() {
    return kPdfDriverName;
}
template <>
const char* DriverModule<1>::Name() {
    return kPngDriverName;
}

// The comma expression runs the registration during static initialisation and leaves true as the
// value.
const bool kBuiltinsRegistered = (RegisterBuiltinPrinterDrivers(), true);

}  // namespace

void SetDeviceModePrompt(DeviceModePromptProc prompt) {
    Prompt() = prompt;
}

void RegisterBuiltinPrinterDrivers() {
    static std::once_flag modules;
    // Modules are registered once per process, while the drivers below are registered again on
    // each call, which is what brings back unregistered ones.
    std::call_once(modules, [] {
        kernel::RegisterBuiltinModule(DriverModule<0>::Definition());
        kernel::RegisterBuiltinModule(DriverModule<1>::Definition());
        // The driver without device modes exports nothing by ordinal.
        static const kernel::ModuleDefinition plain{kPlainPngDriverName, nullptr, 0};
        kernel::RegisterBuiltinModule(&plain);
    });
    PrinterDriver pdf;
    pdf.name = kPdfDriverName;
    pdf.output = PrinterOutput::kPdf;
    pdf.device_modes = true;
    pdf.color = true;
    RegisterPrinterDriver(pdf);
    // The copy takes over the device modes and colour, so only name and output differ.
    PrinterDriver png = pdf;
    png.name = kPngDriverName;
    png.output = PrinterOutput::kPng;
    RegisterPrinterDriver(png);
    // Starts from the defaults, not from pdf, so device_modes stays false and the fixed page
    // applies: 2550 by 3300 pixels is 8.5 by 11 inches at 300 dots per inch.
    PrinterDriver plain;
    plain.name = kPlainPngDriverName;
    plain.output = PrinterOutput::kPng;
    plain.page_width = kLetterWidth;
    plain.page_height = kLetterHeight;
    plain.color = true;
    RegisterPrinterDriver(plain);
}

void RegisterPrinterDriver(const PrinterDriver& driver) {
    // Removing first keeps names unique without regard to case, so FindDriver has at most one
    // match.
    UnregisterPrinterDriver(driver.name);
    Drivers().push_back(driver);
}

// An unknown name changes nothing.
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
    // Looks in the table by name and not at the context's own copy, so the list becomes empty once
    // the driver is unregistered.
    const PrinterDriver* driver = FindDriver(dc.printer_driver);
    return driver ? driver->device_fonts : std::vector<std::string>{};
}

DevMode PrinterSettings(const PrinterDriver& driver, const char* device, const char* port,
                        const char* profile) {
    DevMode mode;
    mode.device_name = device ? device : "";
    mode.fields = kDriverFields;
    mode.color = driver.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    const std::string section = SectionOf(device, port);
    for (const SettingKey& k : kSettingKeys) {
        char text[32];
        // An absent or empty key gives no text, and the default set above stays.
        const int n = kernel::GetPrivateProfileString(section.c_str(), k.key, "", text, sizeof text,
                                                      profile ? profile : kWinIni);
        if (n <= 0) continue;
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        // The range is checked before narrowing: 65537 cast to short would become 1 and pass as
        // portrait. Text without leading digits leaves end at text and is skipped, while "2abc"
        // reads as 2.
        if (end != text && v >= -32768 && v <= 32767 && Acceptable(k.field, static_cast<short>(v)))
            mode.*k.value = static_cast<short>(v);
    }
    return mode;
}

// A named field with an unacceptable value is skipped without an error, and mode.fields is left as
// it was.
void MergeDevMode(DevMode& mode, const DevMode& in) {
    for (const SettingKey& k : kSettingKeys)
        if ((in.fields & k.field) && Acceptable(k.field, in.*k.value)) mode.*k.value = in.*k.value;
    // Handled apart from the table because this option is not kept in the profile.
    if (in.fields & DM_TTOPTION) mode.tt_option = in.tt_option;
}

// The context is written only after the last failing return, so a false answer leaves dc as it
// was.
bool OpenPrinterDC(DeviceContext& dc, const char* driver_name, const char* device, const char* port,
                   const void* init, bool information) {
    const PrinterDriver* driver = FindDriver(driver_name ? driver_name : "");
    if (!driver) return false;
    auto state = std::make_shared<PrinterState>();
    state->driver = *driver;
    state->device = device ? device : "";
    state->port = port ? port : "";
    state->information = information;
    PageSetup& setup = state->setup;
    setup.dpi_x = driver->dpi_x;
    setup.dpi_y = driver->dpi_y;
    setup.color = driver->color;
    // init is read only for drivers with device modes; the others ignore it.
    if (driver->device_modes) {
        state->mode = PrinterSettings(*driver, device, port, nullptr);
        if (init) {
            auto given = ReadDevMode(static_cast<const BYTE*>(init));
            if (!given) return false;
            MergeDevMode(state->mode, *given);
        }
        const PaperExtent e = PageExtent(state->mode);
        // The extents are in tenths of a millimetre, 254 to the inch, and 127 rounds to nearest: a
        // width of 2100 at 300 dots gives 630127 / 254 = 2480 pixels.
        setup.width = (e.width * setup.dpi_x + 127) / 254;
        setup.height = (e.length * setup.dpi_y + 127) / 254;
        // A monochrome driver stays monochrome even when the device mode asks for colour.
        setup.color = driver->color && state->mode.color == DMCOLOR_COLOR;
    } else {
        setup.width = driver->page_width;
        setup.height = driver->page_height;
    }
    dc.kind = information ? DCKind::kInfo : DCKind::kPrinter;
    dc.printer_driver = driver->name;
    dc.width = setup.width;
    dc.height = setup.height;
    dc.dpi_x = setup.dpi_x;
    dc.dpi_y = setup.dpi_y;
    // Information contexts get no raster, so PrinterPage gives null for them.
    if (!information) dc.page = std::make_unique<Raster>(setup.width, setup.height, kWhitePixel);
    dc.printer = std::move(state);
    return true;
}

void ClosePrinterDC(DeviceContext& dc) {
    // The job is dropped while the page and the printer state still exist.
    DropJob(dc);
    dc.page.reset();
    dc.printer.reset();
}

// Information contexts count too, and so does a closed one, since ClosePrinterDC leaves the driver
// name in place.
bool IsPrinterDC(const DeviceContext& dc) {
    return !dc.printer_driver.empty();
}

// The context keeps ownership; the pointer ends with ClosePrinterDC.
Raster* PrinterPage(DeviceContext& dc) {
    return dc.page.get();
}

bool PrinterInColor(const DeviceContext& dc) {
    return dc.printer && dc.printer->setup.color;
}

PrinterState* PrinterOf(DeviceContext& dc) {
    return dc.printer.get();
}

}  // namespace merok::gdi
