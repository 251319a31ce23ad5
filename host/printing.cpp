// The print environment: the printer and its driver, the device mode and its pending
// attributes, the information context, the printer context of a job with the spooler calls,
// and the shift factors between scaled and device units.
#include "qrlhost/printing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/printing_internal.h"
#include "merok/bytes.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "qrlhost/fonts.h"

using namespace merok;
using merok::gdi::HDC;

namespace merok::host {

namespace {

// The last page of the range ResetEnv sets up, so a fresh environment covers pages 1 to 9999.
constexpr std::uint32_t kDefaultToPage = 9999;
// Room for 128 characters and the terminator. QLPRINTGETDEFAULTPRINTER accepts lengths from 1 to
// kProfileBuffer - 1.
constexpr int kProfileBuffer = 129;
constexpr double kInchesPerMillimetre = 0.03937;
// The 16-bit LoadLibrary convention: a result below 32 is an error code, not a module handle.
constexpr int kModuleFailure = 32;

// Copies with truncation: at most kPrintNameSize - 1 characters and a terminator. A null source
// gives an empty name.
void CopyName(char (&to)[kPrintNameSize], const char* from) {
    std::snprintf(to, sizeof to, "%s", from ? from : "");
}

// Clears the whole record without releasing anything, so handles, lists and the heap must be freed
// before a call on an environment in use. Procedures, pending attributes and the ready flag go
// back to zero as well.
void ResetEnv(PrintEnv* env, HeapHandle heap) {
    std::memset(static_cast<void*>(env), 0, sizeof *env);
    env->heap = heap;
    env->from_page = 1;
    env->to_page = kDefaultToPage;
    env->copies = 1;
    env->start_page = 1;
}

// The two procedure pointers lead into the driver's module, so they are cleared together with its
// handle. Other code tests the pointers, not the module, to learn what the driver can do. A second
// call does nothing more.
void UnloadDriver(PrintEnv* env) {
    if (env->driver_module) kernel::FreeLibrary(env->driver_module);
    env->driver_module = 0;
    env->ext_device_mode = nullptr;
    env->device_capabilities = nullptr;
}

// Frees the block the environment owns and clears handle and size, so a repeated call frees
// nothing twice. Callers that want to keep a known size must set it again afterwards.
void FreeDeviceMode(PrintEnv* env) {
    if (env->device_mode) kernel::GlobalFree(env->device_mode);
    env->device_mode = kernel::HGLOBAL{};
    env->device_mode_size = 0;
}

// The device mode's size from the driver; 0 when it cannot say.
std::uint16_t AskDeviceModeSize(PrintEnv* env) {
    // With no buffers and mode 0, ExtDeviceMode returns the byte count its DEVMODE needs. The
    // pointer is called unchecked, so callers must have the driver's procedure loaded first.
    const int size = env->ext_device_mode(0, env->driver_module, nullptr, env->info.device,
                                          env->info.port, nullptr, nullptr, 0);
    // Zero and negative answers both become 0, which LoadPrintDriver treats as a failure.
    return size < 1 ? 0 : static_cast<std::uint16_t>(size);
}

// The table of attributes and DEVMODE values: what each program value becomes, and what each
// DEVMODE value reads as. Writing a value outside the table passes it unchanged.
struct ValueMap {
    std::int16_t program;
    std::int16_t devmode;
};
// Each map is read in both directions: ToDevMode searches the program column and FromDevMode the
// devmode column. A value must therefore appear once per column, or the first entry wins.
constexpr ValueMap kOrientationMap[] = {{0, gdi::DMORIENT_PORTRAIT}, {1, gdi::DMORIENT_LANDSCAPE}};
constexpr ValueMap kQualityMap[] = {
    {0, gdi::DMRES_DRAFT}, {1, gdi::DMRES_LOW}, {2, gdi::DMRES_MEDIUM}, {3, gdi::DMRES_HIGH}};
constexpr ValueMap kColorMap[] = {{0, gdi::DMCOLOR_MONOCHROME}, {1, gdi::DMCOLOR_COLOR}};
constexpr ValueMap kDuplexMap[] = {
    {0, gdi::DMDUP_SIMPLEX}, {1, gdi::DMDUP_VERTICAL}, {2, gdi::DMDUP_HORIZONTAL}};
// Paper codes past 25 and the DMPAPER numbers they stand for.
constexpr ValueMap kPaperExtraMap[] = {{26, 39}, {27, 40}, {28, 41}, {29, gdi::DMPAPER_USER}};
// Codes 0 to 25 need no table: the DEVMODE number is the code plus one.
constexpr std::int16_t kLastPlainPaperCode = 25;
constexpr std::int16_t kLastReadPaper = 30;
constexpr std::int16_t kSourceCassetteCode = 12;
constexpr std::int16_t kSourceCassette = 14;

// A linear search; a value without an entry comes back as it is, which lets a raw DEVMODE number
// pass through.
template <std::size_t N>
std::int16_t ToDevMode(const ValueMap (&map)[N], std::int16_t v) {
    for (const ValueMap& m : map)
        if (m.program == v) return m.devmode;
    return v;
}
// Unlike ToDevMode, a value without an entry reads as the fallback the caller names, so a driver's
// own value does not leak out as a program value.
template <std::size_t N>
std::int16_t FromDevMode(const ValueMap (&map)[N], std::int16_t v, std::int16_t otherwise) {
    for (const ValueMap& m : map)
        if (m.devmode == v) return m.program;
    return otherwise;
}

// The order of this array must match the kPrintAttr indexes and the kPrintAttrMask bits. There is
// no range check: attr must be below kPrintAttrCount. The result is a reference into the record,
// so it serves reading and writing alike.
short& DevModeField(gdi::DevMode& m, std::size_t attr) {
    short* const fields[kPrintAttrCount] = {
        &m.orientation, &m.paper_size,     &m.paper_length,  &m.paper_width, &m.scale,
        &m.copies,      &m.default_source, &m.print_quality, &m.color,       &m.duplex};
    return *fields[attr];
}

// A locked device mode block read as a record, written back when asked.
class LockedDevMode {
public:
    // The block stays locked for the object's lifetime. When the lock fails, or ReadDevMode gives
    // no record, Valid is false and Mode and Store must not be used.
    explicit LockedDevMode(kernel::HGLOBAL block) : block_(block) {
        bytes_ = static_cast<std::uint8_t*>(kernel::GlobalLock(block));
        if (!bytes_) return;
        size_ = kernel::GlobalSize(block);
        mode_ = gdi::ReadDevMode(std::span<const std::uint8_t>(bytes_, size_));
    }
    ~LockedDevMode() {
        if (bytes_) kernel::GlobalUnlock(block_);
    }
    // A copy would unlock the same block a second time in its destructor.
    LockedDevMode(const LockedDevMode&) = delete;
    LockedDevMode& operator=(const LockedDevMode&) = delete;

    bool Valid() const { return mode_.has_value(); }
    gdi::DevMode& Mode() { return *mode_; }
    std::uint8_t* Bytes() { return bytes_; }
    std::size_t Size() const { return size_; }
    // Writes the edited record over the front of the block. The smaller of the two sizes limits
    // the copy, so it stays inside the block, and bytes beyond the record, such as a driver's
    // private data, are left as they were.
    void Store() {
        const std::vector<std::uint8_t> bytes = gdi::WriteDevMode(*mode_);
        std::memcpy(bytes_, bytes.data(), std::min(bytes.size(), size_));
    }

private:
    kernel::HGLOBAL block_;
    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::optional<gdi::DevMode> mode_;
};

// Negative results alone count as errors. Without an error procedure the failure is dropped here,
// because the spooler wrappers do not return it.
void ReportSpooler(PrintEnv* env, int result) {
    if (result < 0 && env->error_proc) env->error_proc(env, static_cast<std::int16_t>(result));
}

// The device's context for the spooler calls; 0 for null pointers or an unbound device.
HDC JobContext(PrintEnv* env, Device* device) {
    return env && device ? device->dc : HDC{};
}

// A spooler call on the device's context, its failure reported to the error procedure.
std::int16_t SpoolerCall(PrintEnv* env, Device* device, int (*call)(HDC)) {
    const HDC dc = JobContext(env, device);
    // The return value tells whether there was a context to call on. The outcome of the call
    // itself goes to the error procedure, so 0 does not mean the spooler succeeded.
    if (!dc) return -1;
    ReportSpooler(env, call(dc));
    return 0;
}

// Multiplies by a power of two: value 3 with exponent 2 gives 12. An exponent of zero or less
// leaves the value unchanged. The shift works on the unsigned bits, so -3 with exponent 2 becomes
// -12, and a result too large for 16 bits keeps its low 16 bits.
std::int16_t Shifted(std::int16_t value, std::int16_t exponent) {
    if (exponent <= 0) return value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value) << exponent);
}

}  // namespace

std::int16_t AttrToDevMode(std::size_t attr, std::uint16_t value) {
    const auto v = static_cast<std::int16_t>(value);
    switch (attr) {
        case kPrintAttrOrientation:
            return ToDevMode(kOrientationMap, v);
        case kPrintAttrPaperSize:
            // The comparison is unsigned, so a value such as 0xFFFF, which is -1 when signed, does
            // not count as a plain code. Code 8 becomes paper 9, and code 26 goes through the
            // table to 39.
            if (value <= static_cast<std::uint16_t>(kLastPlainPaperCode))
                return static_cast<std::int16_t>(v + 1);
            return ToDevMode(kPaperExtraMap, v);
        case kPrintAttrSource:
            // Code 0 stands for the single bin and code 12 for the cassette, 14 in DEVMODE. Other
            // codes are already bin numbers.
            if (v == 0) return gdi::DMBIN_ONLYONE;
            return v == kSourceCassetteCode ? kSourceCassette : v;
        case kPrintAttrQuality:
            return ToDevMode(kQualityMap, v);
        case kPrintAttrColor:
            return ToDevMode(kColorMap, v);
        case kPrintAttrDuplex:
            return ToDevMode(kDuplexMap, v);
        default:  // length, width, scale, copies
            return v;
    }
}

std::uint16_t AttrFromDevMode(std::size_t attr, const gdi::DevMode& mode) {
    // DevModeField needs a record it can change, so a copy is used and the caller's mode stays
    // constant.
    gdi::DevMode m = mode;
    // A field counts only if its bit is set in fields. Otherwise the case gives a default: 100 for
    // the scale, 1 for copies, 3 for the quality and 0 for the rest.
    const bool present = (m.fields & kPrintAttrMask[attr]) != 0;
    const std::int16_t v = DevModeField(m, attr);
    switch (attr) {
        case kPrintAttrOrientation:
            return present ? FromDevMode(kOrientationMap, v, 0) : 0;
        case kPrintAttrPaperSize:
            return present ? PaperCode(v) : 0;
        case kPrintAttrPaperLength:
        case kPrintAttrPaperWidth:
            return present ? static_cast<std::uint16_t>(v) : 0;
        case kPrintAttrScale:
            return present ? static_cast<std::uint16_t>(v) : 100;
        case kPrintAttrCopies:
            return present ? static_cast<std::uint16_t>(v) : 1;
        case kPrintAttrSource:
            // The reverse of the writing side: 1 reads as 0, 14 as 12, and 2 to 11 as themselves.
            // Bins 12 and 13 and anything outside 1 to 14 read as 0.
            if (!present || v < 1 || v > kSourceCassette || v == 1) return 0;
            if (v == kSourceCassette) return static_cast<std::uint16_t>(kSourceCassetteCode);
            return v <= 11 ? static_cast<std::uint16_t>(v) : 0;
        case kPrintAttrQuality:
            // DEVMODE names its quality levels with negative numbers, while a positive one is a
            // resolution in dots per inch. A resolution such as 300 has no level and reads as 3,
            // the high quality.
            return present && v < 0 ? FromDevMode(kQualityMap, v, 3) : 3;
        case kPrintAttrColor:
            return present ? FromDevMode(kColorMap, v, 0) : 0;
        case kPrintAttrDuplex:
            return present ? FromDevMode(kDuplexMap, v, 0) : 0;
        default:
            return 0;
    }
}

std::uint16_t PaperCode(std::int16_t paper) {
    // Paper 9 reads as code 8, undoing the plus one of AttrToDevMode.
    if (paper >= 1 && paper <= kLastReadPaper) return static_cast<std::uint16_t>(paper - 1);
    // The sizes the writing table makes of codes 26 to 29 read back as those codes; other
    // sizes of the driver read as the first code.
    return static_cast<std::uint16_t>(FromDevMode(kPaperExtraMap, paper, 0));
}

std::int16_t LoadPrintDriver(PrintEnv* env, kernel::HGLOBAL caller_mode) {
    UnloadDriver(env);
    // The name's size already counts its terminator, so four more bytes hold ".DRV".
    char file[kPrintNameSize + 4];
    std::snprintf(file, sizeof file, "%s.DRV", env->info.driver);
    const kernel::HMODULE module = kernel::LoadLibrary(file);
    // At this point the old driver is gone, but neither the environment's device mode nor the
    // caller's block has been touched; the block still belongs to the caller.
    if (module < kModuleFailure) return -1;
    env->driver_module = module;
    // The driver's entries are looked up by ordinal, and both must be there for the driver to be
    // kept.
    env->ext_device_mode = reinterpret_cast<gdi::EXTDEVICEMODEPROC>(
        kernel::GetProcAddress(module, kernel::Ordinal(gdi::kExtDeviceModeOrdinal)));
    env->device_capabilities = reinterpret_cast<gdi::DEVICECAPABILITIESPROC>(
        kernel::GetProcAddress(module, kernel::Ordinal(gdi::kDeviceCapabilitiesOrdinal)));
    if (!env->ext_device_mode || !env->device_capabilities) {
        UnloadDriver(env);
        // If the caller's block is the environment's own, FreeDeviceMode frees it on the next
        // line. The comparison prevents a double free.
        if (caller_mode && caller_mode != env->device_mode) kernel::GlobalFree(caller_mode);
        FreeDeviceMode(env);
        return 2;
    }
    const std::uint16_t size = AskDeviceModeSize(env);
    // The caller's block is the env's from here on, also when the driver cannot say its size.
    if (caller_mode) {
        // The old block is freed unless it is the very one being handed in, which must survive.
        if (env->device_mode && env->device_mode != caller_mode)
            kernel::GlobalFree(env->device_mode);
        env->device_mode = caller_mode;
    }
    env->device_mode_size = size;
    if (size < 1) return -1;
    // A caller's block brings its own settings, so the driver is not asked to fill one.
    if (caller_mode) return 0;
    FreeDeviceMode(env);
    // FreeDeviceMode has just cleared the size, so it is set again.
    env->device_mode_size = size;
    const kernel::HGLOBAL block = kernel::GlobalAlloc(kernel::GHND, size);
    auto* bytes = static_cast<std::uint8_t*>(kernel::GlobalLock(block));
    // DM_OUT_BUFFER makes the driver write its current settings into the new block. A failed lock
    // is turned into -1 and shares the cleanup below.
    const int r = bytes ? env->ext_device_mode(0, env->driver_module, bytes, env->info.device,
                                               env->info.port, nullptr, nullptr, gdi::DM_OUT_BUFFER)
                        : -1;
    if (bytes) kernel::GlobalUnlock(block);
    // The old device mode was freed above, so a failure here leaves the environment with neither
    // driver nor device mode.
    if (r < 0) {
        UnloadDriver(env);
        kernel::GlobalFree(block);
        env->device_mode_size = 0;
        return -1;
    }
    env->device_mode = block;
    return 0;
}

std::int16_t LoadDriverWhenNone(PrintEnv* env) {
    // A driver already loaded, or no driver name at all, counts as success with nothing to do.
    if (env->driver_module || !env->info.driver[0]) return 0;
    const std::int16_t r = LoadPrintDriver(env, kernel::HGLOBAL{});
    // Result 2, a driver without the needed entries, becomes 0, so callers have to test the
    // procedure pointers themselves.
    return r < 0 ? r : 0;
}

}  // namespace merok::host

using namespace merok::host;

extern "C" {

std::int16_t QLPRINTINITENV(PrintEnv* env) {
    if (!env) return -1;
    HeapHandle heap = 0;
    const std::int16_t r = QLCREATENAMEDHEAP(0, kPrintHeapName, &heap);
    // The record is reset on failure too, with heap 0, so QLPRINTFREEENV can be called on it and
    // skips the heap.
    ResetEnv(env, r < 0 ? 0 : heap);
    return r < 0 ? r : 0;
}

// The paper list lives in the environment's heap, so the printer is freed before the heap is
// destroyed. A failing step returns at once and leaves the later ones undone; resources already
// released have been cleared, so another call can continue from there.
std::int16_t QLPRINTFREEENV(PrintEnv* env) {
    if (!env) return -1;
    if (env->info.ready) {
        if (env->font_list) {
            const std::int16_t r = _QLFONTDESTROYLIST(env->font_list);
            if (r < 0) return r;
            env->font_list = nullptr;
        }
        const std::int16_t r = QLPRINTFREEPRINTER(env);
        if (r < 0) return r;
    }
    // A driver loaded for a dialog, and its device mode, go even when no printer got ready.
    UnloadDriver(env);
    FreeDeviceMode(env);
    if (env->heap) {
        const std::int16_t r = QLDESTROYHEAP(env->heap);
        if (r < 0) return r;
    }
    ResetEnv(env, 0);
    return 0;
}

// Copies just the groups named in the mask. The ready flag is not among them; QLPRINTINITPRINTER
// sets it once the printer's data has been read.
std::int16_t QLPRINTSETINFO(PrintEnv* env, std::uint32_t mask, const PrintInfo* info) {
    if (!env || !info) return -1;
    if (mask & kPrintInfoDevice) CopyName(env->info.device, info->device);
    if (mask & kPrintInfoDriver) CopyName(env->info.driver, info->driver);
    if (mask & kPrintInfoPort) CopyName(env->info.port, info->port);
    if (mask & kPrintInfoPageSize) env->info.page_size = info->page_size;
    if (mask & kPrintInfoOffset) env->info.offset = info->offset;
    if (mask & kPrintInfoScaling) env->info.scaling = info->scaling;
    return 0;
}

std::int16_t QLPRINTGETINFO(PrintEnv* env, PrintInfo* out) {
    if (!env || !out || !env->info.ready) return -1;
    *out = env->info;
    return 0;
}

std::int16_t QLPRINTGETDEFAULTPRINTER(PrintInfo* out) {
    if (!out) return -1;
    char text[kProfileBuffer] = {};
    const int n = kernel::GetProfileString("windows", "device", ",,,", text, sizeof text);
    if (n < 1 || n > kProfileBuffer - 1) {
        // An entry that cannot be used leaves three empty names rather than old ones.
        out->device[0] = out->driver[0] = out->port[0] = 0;
        return -1;
    }
    char(*const names[])[kPrintNameSize] = {&out->device, &out->driver, &out->port};
    std::size_t found = 0;
    const std::string value(text, static_cast<std::size_t>(n));
    std::size_t at = 0;
    // Splits the entry at its commas into device, driver and port, skipping empty pieces.
    // "Laser,PS,LPT1:" fills all three and gives 0. "Laser,,LPT1:" puts LPT1: in the driver's
    // place, finds two pieces and gives -1. The default ",,," finds none.
    while (found < 3 && at <= value.size()) {
        std::size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        if (end > at) CopyName(*names[found++], value.substr(at, end - at).c_str());
        at = end + 1;
    }
    return found == 3 ? 0 : -1;
}

std::int16_t QLPRINTINITPRINTER(PrintEnv* env, const PrintInfo* names,
                                kernel::HGLOBAL device_mode) {
    if (!env || !names) return -1;
    // An empty driver name means that the current driver is kept.
    const bool same_driver =
        !names->driver[0] || std::strncmp(names->driver, env->info.driver, kPrintNameSize) == 0;
    // The same device, driver and port need no new setup. A different device mode still replaces
    // the old one, and the result 1 tells the caller that the printer did not change.
    if (same_driver && std::strncmp(names->device, env->info.device, kPrintNameSize) == 0 &&
        std::strncmp(names->port, env->info.port, kPrintNameSize) == 0) {
        if (device_mode && device_mode != env->device_mode) {
            FreeDeviceMode(env);
            env->device_mode = device_mode;
        }
        if (env->ext_device_mode) env->device_mode_size = AskDeviceModeSize(env);
        return 1;
    }
    // The old printer goes before the new names are stored, because QLPRINTFREEPRINTER empties the
    // names.
    if (!same_driver && env->driver_module) QLPRINTFREEPRINTER(env);
    QLPRINTSETINFO(env, kPrintInfoNames, names);
    // Every later failure gives up the half-built printer. The result is forced negative, since
    // some failing calls report 0 or a positive number.
    auto fail = [&](std::int16_t r) {
        QLPRINTFREEPRINTER(env);
        return static_cast<std::int16_t>(r < 0 ? r : -1);
    };
    if (!same_driver) {
        // Result 2 is not a failure here: setup goes on without the driver's entries, and the
        // paper list below stays empty.
        const std::int16_t r = LoadPrintDriver(env, device_mode);
        if (r < 0) return fail(r);
    } else if (device_mode && device_mode != env->device_mode) {
        FreeDeviceMode(env);
        env->device_mode = device_mode;
        if (env->ext_device_mode) env->device_mode_size = AskDeviceModeSize(env);
    }
    if (env->paper_list) QLFREE(env->paper_list);
    env->paper_list = nullptr;
    env->paper_count = 0;
    if (env->device_capabilities) {
        // With no output buffer the driver returns the number of papers. The cast makes its
        // failure value of -1 negative, so the range test catches it.
        const auto count = static_cast<std::int32_t>(env->device_capabilities(
            env->info.device, env->info.port, gdi::DC_PAPERS, nullptr, nullptr));
        // The upper limit keeps the byte count within 16 bits: 0x7FFF entries take 65534 bytes.
        if (count < 1 || count > 0x7FFF) return fail(-1);
        void* block = nullptr;
        if (QLALLOC(env->heap, static_cast<std::uint16_t>(count * 2), &block) != 0 || !block)
            return fail(-1);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 2);
        const std::uint32_t again = env->device_capabilities(env->info.device, env->info.port,
                                                             gdi::DC_PAPERS, bytes.data(), nullptr);
        auto* list = static_cast<std::uint16_t*>(block);
        // The list is attached before the second answer is checked, so that fail releases it too.
        // The count is set after the entries are filled, so a reader does not see unfilled ones.
        env->paper_list = list;
        if (again & 0x80000000u) return fail(-1);
        for (std::int32_t i = 0; i < count; ++i)
            list[i] = load_u16(bytes.data() + static_cast<std::size_t>(i) * 2);
        env->paper_count = static_cast<std::uint16_t>(count);
    }
    if (env->info_context) gdi::DeleteDC(env->info_context);
    // An information context answers queries about the device without being able to draw on it.
    // The escapes, the font list and the device information below all need it.
    env->info_context = gdi::CreateIC(env->info.driver, env->info.device, env->info.port, nullptr);
    if (!env->info_context) return fail(-1);
    DevicePoint* const points[] = {&env->info.page_size, &env->info.offset};
    const int escapes[] = {gdi::GETPHYSPAGESIZE, gdi::GETPRINTINGOFFSET};
    for (int i = 0; i < 2; ++i) {
        kernel::POINT p{};
        const int r = gdi::Escape(env->info_context, escapes[i], 0, nullptr, &p);
        if (r < 0) return fail(static_cast<std::int16_t>(r));
        // A positive answer replaces the stored page size or offset. Zero means the driver does
        // not know the escape, and the values the environment already held stay in force.
        if (r > 0) *points[i] = {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
    }
    FontList* fonts = _QLFONTCREATELIST(env->font_list, env->info_context);
    if (!fonts) return fail(-1);
    env->font_list = fonts;
    _QLPRINTGETDEVICEINFO(env->info_context, env->device_caps);
    // Set before the printer procedure runs, so that the procedure can call QLPRINTGETINFO, which
    // refuses an environment that is not ready.
    env->info.ready = 1;
    if (env->printer_proc) {
        const std::int16_t r = env->printer_proc(env, env->printer_data);
        if (r < 0) return fail(r);
    }
    // Reached after a complete setup; the early return for an unchanged printer leaves this flag
    // alone.
    env->printer_changed = 1;
    return 0;
}

// Carries on after a failing step so that everything is released, and returns the last failure.
// The device mode and the font list are kept, since the environment owns them beyond one printer.
// Emptying the names lets the next QLPRINTINITPRINTER see a change.
std::int16_t QLPRINTFREEPRINTER(PrintEnv* env) {
    if (!env) return -1;
    UnloadDriver(env);
    std::int16_t result = 0;
    if (env->paper_list) {
        const std::int16_t r = QLFREE(env->paper_list);
        if (r < 0) result = r;
    }
    env->paper_list = nullptr;
    env->paper_count = 0;
    if (env->info_context && !gdi::DeleteDC(env->info_context)) result = -1;
    env->info_context = HDC{};
    env->info.device[0] = env->info.driver[0] = env->info.port[0] = 0;
    return result;
}

// Fills ten entries, so out must have room for them: eight device capabilities in the order of the
// table, then the dots per inch across and down, worked out from the first four.
std::int16_t _QLPRINTGETDEVICEINFO(HDC dc, std::int16_t* out) {
    if (!dc || !out) return -1;
    constexpr int kIndexes[] = {gdi::HORZSIZE,   gdi::VERTSIZE,   gdi::HORZRES, gdi::VERTRES,
                                gdi::LOGPIXELSX, gdi::LOGPIXELSY, gdi::ASPECTX, gdi::ASPECTY};
    for (std::size_t i = 0; i < std::size(kIndexes); ++i)
        out[i] = static_cast<std::int16_t>(gdi::GetDeviceCaps(dc, kIndexes[i]));
    // A device that reports no size has no dots per inch to tell.
    auto dpi = [](int res, int size) {
        // Pixels divided by the size in inches, rounded to the nearest whole number: 2400 pixels
        // on 203 mm is 2400 / 7.992, about 300.3, which gives 300.
        return size > 0 ? static_cast<std::int16_t>(std::trunc(
                              static_cast<double>(res) / (size * kInchesPerMillimetre) + 0.5))
                        : std::int16_t{0};
    };
    out[8] = dpi(out[2], out[0]);
    out[9] = dpi(out[3], out[1]);
    return 0;
}

std::int16_t QLPRINTGETDEVICEINFO(PrintEnv* env, Device* device, std::int16_t* out) {
    if ((!env && !device) || !out) return -1;
    // The environment takes precedence when both are given; the device's own context is used when
    // there is no environment.
    const HDC dc = env ? env->info_context : device->dc;
    return dc ? _QLPRINTGETDEVICEINFO(dc, out) : static_cast<std::int16_t>(-1);
}

std::uint16_t QLPRINTISPAPERSIZE(PrintEnv* env, std::uint16_t code) {
    if (!env || !env->paper_list) return 0;
    for (std::uint16_t i = 0; i < env->paper_count; ++i)
        if (PaperCode(static_cast<std::int16_t>(env->paper_list[i])) == code) return 1;
    return 0;
}

std::uint16_t QLPRINTISCOLOR(PrintEnv* env) {
    if (!env || !env->info_context) return 0;
    // Two colours are black and white, so a device needs more than two to count as a colour one.
    return gdi::GetDeviceCaps(env->info_context, gdi::NUMCOLORS) > 2 ? 1 : 0;
}

std::uint16_t QLPRINTISMODIFY(PrintEnv* env) {
    return env && env->ext_device_mode ? 1 : 0;
}

// Swaps in a procedure and returns the one before it, so a caller can put it back later. The data
// value is kept for the printer and context kinds and ignored for the other two. An unknown kind
// changes nothing and returns null. An abort procedure reaches GDI at the next QLPRINTSTARTDOC.
PrintAnyProc QLPRINTSETPROC(PrintEnv* env, std::uint16_t kind, PrintAnyProc proc,
                            std::uint32_t data) {
    if (!env) return nullptr;
    PrintAnyProc previous = nullptr;
    switch (kind) {
        case kPrintProcAbort:
            previous = reinterpret_cast<PrintAnyProc>(env->abort_proc);
            env->abort_proc = reinterpret_cast<gdi::ABORTPROC>(proc);
            break;
        case kPrintProcError:
            previous = reinterpret_cast<PrintAnyProc>(env->error_proc);
            env->error_proc = reinterpret_cast<PrintErrorProc>(proc);
            break;
        case kPrintProcPrinter:
            previous = reinterpret_cast<PrintAnyProc>(env->printer_proc);
            env->printer_proc = reinterpret_cast<PrintEnvProc>(proc);
            env->printer_data = data;
            break;
        case kPrintProcContext:
            previous = reinterpret_cast<PrintAnyProc>(env->context_proc);
            env->context_proc = reinterpret_cast<PrintEnvProc>(proc);
            env->context_data = data;
            break;
        default:
            return nullptr;
    }
    return previous;
}

user::HWND QLPRINTSETWINDOW(PrintEnv* env, user::HWND window) {
    if (!env) return user::HWND{};
    const user::HWND previous = env->owner;
    env->owner = window;
    return previous;
}

HDC QLPRINTGETINFOCONTEXT(PrintEnv* env) {
    return env ? env->info_context : HDC{};
}

std::int16_t QLPRINTSETATTRS(PrintEnv* env, std::uint32_t mask, const PrintAttrs* attrs) {
    if (!env || !attrs) return -1;
    // Masks add up over several calls, with later values replacing earlier ones. The device mode
    // does not change here; QLPRINTCREATECONTEXT applies the pending values and clears the mask.
    env->attr_mask |= mask;
    for (std::size_t i = 0; i < kPrintAttrCount; ++i)
        if (mask & kPrintAttrMask[i]) env->attrs.values[i] = attrs->values[i];
    return 0;
}

std::int16_t QLPRINTGETATTRS(PrintEnv* env, PrintAttrs* out) {
    if (!env || !out) return -1;
    // Reads from the device mode, so attributes still pending from QLPRINTSETATTRS do not show. A
    // driver without ExtDeviceMode gives 2 to set it apart from a failure.
    if (!env->ext_device_mode) return 2;
    if (!env->device_mode) return -1;
    LockedDevMode locked(env->device_mode);
    if (!locked.Valid()) return -1;
    for (std::size_t i = 0; i < kPrintAttrCount; ++i)
        out->values[i] = AttrFromDevMode(i, locked.Mode());
    return 0;
}

// Pending attributes are written into the device mode for the length of this call and the old
// bytes are put back at the end. They shape this one context and leave the stored settings as they
// were.
std::int16_t QLPRINTCREATECONTEXT(PrintEnv* env, Device* device) {
    if (!env || !device) return -1;
    if (!env->driver_module) {
        const std::int16_t r = LoadPrintDriver(env, kernel::HGLOBAL{});
        // Result 2 is let through: the context is then made without a device mode.
        if (r < 0) return r;
    }
    std::optional<LockedDevMode> locked;
    std::vector<std::uint8_t> saved;
    if (env->ext_device_mode && env->device_mode) {
        locked.emplace(env->device_mode);
        // Dropping the object also unlocks the block, and the context is made with the driver's
        // defaults.
        if (!locked->Valid()) locked.reset();
    }
    if (locked && env->attr_mask) {
        // Saved before the first change, so the copy holds the block's full contents, private data
        // included.
        saved.assign(locked->Bytes(), locked->Bytes() + locked->Size());
        gdi::DevMode& m = locked->Mode();
        m.fields = env->attr_mask;
        for (std::size_t i = 0; i < kPrintAttrCount; ++i)
            if (env->attr_mask & kPrintAttrMask[i])
                DevModeField(m, i) = AttrToDevMode(i, env->attrs.values[i]);
        locked->Store();
    }
    // The pending attributes are used up here even when there was no device mode to write them to
    // or the context cannot be made.
    env->attr_mask = 0;
    const char* port = env->print_to_file ? "FILE:" : env->info.port;
    HDC dc;
    if (locked) {
        // The driver is to read every field the device mode holds.
        const std::uint32_t fields = locked->Mode().fields;
        // The mask is patched in the locked bytes alone and put back after CreateDC, so the record
        // in Mode keeps its real field bits.
        store_u32(locked->Bytes() + gdi::kDevModeFieldsOffset, 0xFFFFFFFFu);
        dc = gdi::CreateDC(env->info.driver, env->info.device, port, locked->Bytes());
        store_u32(locked->Bytes() + gdi::kDevModeFieldsOffset, fields);
    } else {
        dc = gdi::CreateDC(env->info.driver, env->info.device, port, nullptr);
    }
    std::int16_t result = dc ? 0 : -1;
    // The procedure runs before the context is bound to the device. A negative answer deletes the
    // context and becomes the result, and the device keeps what it had.
    if (dc && env->context_proc) {
        const std::int16_t r = env->context_proc(env, env->context_data);
        if (r < 0) {
            gdi::DeleteDC(dc);
            result = r;
            dc = HDC{};
        }
    }
    if (dc) DEVICESETCONTEXT(device, env->font_list, dc);
    // This must come before the function returns, because the destructor of locked then unlocks
    // the block and the pointer is no longer usable.
    if (locked && !saved.empty()) std::memcpy(locked->Bytes(), saved.data(), saved.size());
    return result;
}

std::int16_t QLPRINTDESTROYCONTEXT(Device* device) {
    if (!device || !device->dc) return -1;
    // The context is taken off the device first, so the device does not keep a deleted handle.
    // DEVICESETCONTEXT hands back the one it replaced.
    const HDC dc = DEVICESETCONTEXT(device, nullptr, HDC{});
    return gdi::DeleteDC(dc) ? 0 : -1;
}

std::int16_t QLPRINTSTARTDOC(PrintEnv* env, Device* device, const char* job_name) {
    const HDC dc = JobContext(env, device);
    if (!dc) return -1;
    // A missing or empty name falls back to the environment's job name; if that is empty too, no
    // job is started.
    const char* name = job_name && *job_name ? job_name : env->job_name;
    if (!*name) return -1;
    // GDI needs the abort procedure before StartDoc for it to take part in the job. Failures of
    // both calls go to the error procedure and do not alter the result.
    if (env->abort_proc) ReportSpooler(env, gdi::SetAbortProc(dc, env->abort_proc));
    gdi::DOCINFO info;
    info.lpszDocName = name;
    ReportSpooler(env, gdi::StartDoc(dc, &info));
    return 0;
}

std::int16_t QLPRINTSTARTPAGE(PrintEnv* env, Device* device) {
    return SpoolerCall(env, device, &gdi::StartPage);
}

std::int16_t QLPRINTENDPAGE(PrintEnv* env, Device* device) {
    const HDC dc = JobContext(env, device);
    if (!dc) return -1;
    // The device gives up its context for the length of EndPage and gets it back with the
    // environment's fonts for the next page. SpoolerCall cannot be used here because it leaves the
    // context bound.
    DEVICESETCONTEXT(device, nullptr, HDC{});
    ReportSpooler(env, gdi::EndPage(dc));
    DEVICESETCONTEXT(device, env->font_list, dc);
    return 0;
}

std::int16_t QLPRINTENDDOC(PrintEnv* env, Device* device) {
    return SpoolerCall(env, device, &gdi::EndDoc);
}

std::int16_t QLPRINTABORTDOC(PrintEnv* env, Device* device) {
    return SpoolerCall(env, device, &gdi::AbortDoc);
}

std::uint16_t QLPRINTQUERYABORT(PrintEnv* env, Device* device) {
    const HDC dc = JobContext(env, device);
    // QueryAbort answers zero when the job should stop, so the sense is turned round: 1 means
    // aborted. Without a context the answer is 0.
    return dc && !gdi::QueryAbort(dc, 0) ? 1 : 0;
}

std::int16_t QLPRINTQUERYSCALINGFACTOR(PrintEnv* env, Device* device) {
    const HDC dc = JobContext(env, device);
    if (!dc) return -1;
    kernel::POINT p{};
    // The escape returns exponents of two, not factors: an answer of 1 means doubling. They are
    // stored in the environment for the scaling functions below, which use whatever was stored
    // last.
    if (gdi::Escape(dc, gdi::GETSCALINGFACTOR, 0, nullptr, &p) <= 0) return -1;
    env->info.scaling = {static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
    return 0;
}

std::int16_t QLPRINTSCALEVALUE(PrintEnv* env, std::int16_t value, std::uint16_t axis) {
    if (!env) return value;
    // Axis 0 uses the horizontal exponent and any other number the vertical one.
    return Shifted(value, axis == 0 ? env->info.scaling.x : env->info.scaling.y);
}

std::int16_t QLPRINTSCALEPT(PrintEnv* env, const DevicePoint* in, DevicePoint* out) {
    if (!env || !in) return -1;
    // The result is complete before it is stored, so in and out may be the same point. With a null
    // out the input itself is overwritten and must therefore be writable, despite its const.
    const DevicePoint p{Shifted(in->x, env->info.scaling.x), Shifted(in->y, env->info.scaling.y)};
    *(out ? out : const_cast<DevicePoint*>(in)) = p;
    return 0;
}

std::int16_t QLPRINTSCALESHAPE(PrintEnv* env, const DeviceShape* in, DeviceShape* out) {
    if (!env || !in) return -1;
    const std::int16_t ex = env->info.scaling.x, ey = env->info.scaling.y;
    DeviceShape s;
    s.left = Shifted(in->left, ex);
    s.top = Shifted(in->top, ey);
    // The extent is scaled separately and added to the scaled corner: left 10 and right 15 with
    // exponent 1 give 20 and 20 + 10 = 30. As with points, a null out changes the input in place.
    s.right = static_cast<std::int16_t>(
        s.left + Shifted(static_cast<std::int16_t>(in->right - in->left), ex));
    s.bottom = static_cast<std::int16_t>(
        s.top + Shifted(static_cast<std::int16_t>(in->bottom - in->top), ey));
    *(out ? out : const_cast<DeviceShape*>(in)) = s;
    return 0;
}

}  // extern "C"
