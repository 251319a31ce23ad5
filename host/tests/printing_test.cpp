// Printing through the print environment: the default printer from WIN.INI, printers with and
// without driver services, the attribute and DEVMODE tables both ways, pending attributes that
// shape one printer context, jobs with their abort and error callbacks, the scaling shifts, and
// the print and print set-up dialogs driven through the desktop.
#include "qrlhost/printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/commdlg/commdlg.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/dispatch.h"
#include "platform/user/focus.h"
#include "platform/user/message_box.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "qrlhost/fonts.h"
#include "testkit/desktop.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
namespace gdi = merok::gdi;
namespace kernel = merok::kernel;
namespace user = merok::user;
namespace cd = merok::commdlg;
namespace dos = merok::kernel::dos;
using merok::testkit::TempDir;

// P is the sixteenth letter, so drives count from 1 for A.
constexpr int kDriveP = 16;

// Builds a record with the three names and zero in its other fields. A name too long for its field
// is cut and still ends in a zero byte.
PrintInfo Names(const char* device, const char* driver, const char* port) {
    PrintInfo info{};
    std::snprintf(info.device, sizeof info.device, "%s", device);
    std::snprintf(info.driver, sizeof info.driver, "%s", driver);
    std::snprintf(info.port, sizeof info.port, "%s", port);
    return info;
}

// A Windows directory with three printers, an output drive P:, and an env.
class PrintEnvTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLUSEDEFAULTHEAP("Default");
        const char* old = std::getenv(kernel::kWindowsDirVariable);
        had_windir_ = old != nullptr;
        // Copied into a string at once, because the pointer from getenv may no longer be good
        // after the setenv that follows.
        old_windir_ = old ? old : "";
        ::setenv(kernel::kWindowsDirVariable, windir_.path().c_str(), 1);
        // Office PDF is the default printer, and the order under [devices] is the order in which
        // the set-up dialog lists the printers. All three print to P:, so their output lands in
        // the folder mapped next.
        merok::testkit::write_file(windir_ / "WIN.INI",
                                   "[windows]\r\ndevice=Office PDF,PDFPRINT,P:\\\r\n"
                                   "[devices]\r\nOffice PDF=PDFPRINT,P:\\\r\n"
                                   "Pictures=PNGPRINT,P:\\\r\nPlain=PNGBASIC,P:\\\r\n");
        // With the drive mapped to out_, a file that a job writes to P: can be found by
        // OutputNames.
        ASSERT_EQ(dos::MapDrive(kDriveP, out_.path()), dos::kOk);
        ASSERT_EQ(QLPRINTINITENV(&env_), 0);
    }
    void TearDown() override {
        // The environment is freed while the drive and the Windows directory it was set up with
        // are still in place. Undoing those comes after.
        EXPECT_EQ(QLPRINTFREEENV(&env_), 0);
        dos::UnmapDrive(kDriveP);
        if (had_windir_)
            ::setenv(kernel::kWindowsDirVariable, old_windir_.c_str(), 1);
        else
            ::unsetenv(kernel::kWindowsDirVariable);
    }
    // Chooses a printer on P: without handing over a device mode, so the one in the environment
    // afterwards comes from the driver, if it has any.
    std::int16_t Init(const char* device, const char* driver) {
        const PrintInfo names = Names(device, driver, "P:\\");
        return QLPRINTINITPRINTER(&env_, &names, kernel::HGLOBAL{});
    }
    // Decodes the environment's DEVMODE block into a value. The decoding has to finish before the
    // unlock, since the pointer holds only while the block is locked. A block that can't be read
    // gives a default DevMode.
    gdi::DevMode CurrentMode() {
        auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(env_.device_mode));
        auto m = gdi::ReadDevMode(
            std::span<const std::uint8_t>(p, kernel::GlobalSize(env_.device_mode)));
        kernel::GlobalUnlock(env_.device_mode);
        return m.value_or(gdi::DevMode{});
    }
    // Overwrites the block in place and never resizes it, so it needs a printer whose driver has
    // supplied one: call Init first.
    void PutMode(const gdi::DevMode& m) {
        const std::vector<std::uint8_t> bytes = gdi::WriteDevMode(m);
        std::memcpy(kernel::GlobalLock(env_.device_mode), bytes.data(), bytes.size());
        kernel::GlobalUnlock(env_.device_mode);
    }
    std::vector<std::string> OutputNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out_.path()))
            names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before tests compare
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir windir_;
    TempDir out_;
    PrintEnv env_{};
    std::string old_windir_;
    // Tells a variable that wasn't set from one set to an empty string, which old_windir_ alone
    // can't do. TearDown unsets it in the first case.
    bool had_windir_ = false;
};

TEST_F(PrintEnvTest, ResetValuesAndSetters) {
    // A record full of leftovers is reset whole.
    PrintEnv env;
    std::memset(static_cast<void*>(&env), 0x5A, sizeof env);
    ASSERT_EQ(QLPRINTINITENV(&env), 0);
    EXPECT_NE(env.heap, 0u);
    EXPECT_STREQ(env.info.device, "");
    EXPECT_EQ(env.info.ready, 0);
    // Page range 1 to 9999 is the reset state, to which QLPRINTEXECUTE also returns after a job.
    EXPECT_EQ(env.from_page, 1u);
    EXPECT_EQ(env.to_page, 9999u);
    EXPECT_EQ(env.copies, 1);
    EXPECT_EQ(env.start_page, 1u);
    EXPECT_EQ(env.attr_mask, 0u);
    EXPECT_FALSE(env.device_mode);
    EXPECT_EQ(QLPRINTFREEENV(&env), 0);
    EXPECT_EQ(env.heap, 0u);
    EXPECT_EQ(QLPRINTINITENV(nullptr), -1);
    EXPECT_EQ(QLPRINTFREEENV(nullptr), -1);

    // QLPRINTSETINFO copies only what the mask names; an empty name empties the field.
    PrintInfo info = Names("Dev", "Drv", "Port");
    info.page_size = {10, 20};
    info.offset = {1, 2};
    info.scaling = {3, 4};
    EXPECT_EQ(QLPRINTSETINFO(&env_, 0, &info), 0);
    EXPECT_STREQ(env_.info.device, "");
    // The driver name, page size and scaling are filled in info but not named in the mask, so the
    // checks below expect them still empty or zero.
    EXPECT_EQ(QLPRINTSETINFO(&env_, kPrintInfoDevice | kPrintInfoPort | kPrintInfoOffset, &info),
              0);
    EXPECT_STREQ(env_.info.device, "Dev");
    EXPECT_STREQ(env_.info.driver, "");
    EXPECT_STREQ(env_.info.port, "Port");
    EXPECT_EQ(env_.info.page_size.x, 0);
    EXPECT_EQ(env_.info.offset.y, 2);
    EXPECT_EQ(env_.info.scaling.x, 0);
    const PrintInfo empty{};
    EXPECT_EQ(QLPRINTSETINFO(&env_, kPrintInfoNames | kPrintInfoScaling, &empty), 0);
    EXPECT_STREQ(env_.info.device, "");
    EXPECT_STREQ(env_.info.port, "");
    // The offset from the earlier call is still there: the empty record had zeros for it too, but
    // the mask didn't ask for them.
    EXPECT_EQ(env_.info.offset.y, 2);
    EXPECT_EQ(QLPRINTSETINFO(&env_, kPrintInfoNames, nullptr), -1);
    EXPECT_EQ(QLPRINTSETINFO(nullptr, kPrintInfoNames, &info), -1);

    // QLPRINTSETPROC answers the previous procedure; kinds 0 and 1 keep no data.
    const auto first = reinterpret_cast<PrintAnyProc>(+[](PrintEnv*, std::int16_t) {});
    // The plus sign turns a lambda without captures into a function pointer, which can then be
    // cast to the common type. The body differs from the first one's, so the two can't be merged
    // into one address, on which the comparisons below depend.
    const auto second =
        reinterpret_cast<PrintAnyProc>(+[](PrintEnv* env, std::int16_t) { env->copies = 2; });
    EXPECT_EQ(QLPRINTSETPROC(&env_, kPrintProcError, first, 5), nullptr);
    EXPECT_EQ(QLPRINTSETPROC(&env_, kPrintProcError, second, 5), first);
    EXPECT_EQ(env_.printer_data, 0u);
    EXPECT_EQ(env_.context_data, 0u);
    // For this kind the data is kept: 9 goes to context_data, whereas the 5 given with the error
    // procedure was dropped.
    EXPECT_EQ(QLPRINTSETPROC(&env_, kPrintProcContext, first, 9), nullptr);
    EXPECT_EQ(env_.context_data, 9u);
    EXPECT_EQ(QLPRINTSETPROC(&env_, 4, first, 0), nullptr);
    EXPECT_EQ(QLPRINTSETPROC(nullptr, kPrintProcAbort, first, 0), nullptr);
    // Also shows that the two calls just before, with an unknown kind and with no environment,
    // didn't disturb the error procedure.
    EXPECT_EQ(QLPRINTSETPROC(&env_, kPrintProcError, nullptr, 0), second);

    // QLPRINTSETWINDOW answers the previous owner.
    EXPECT_EQ(QLPRINTSETWINDOW(&env_, user::HWND{7}), user::HWND{});
    EXPECT_EQ(QLPRINTSETWINDOW(&env_, user::HWND{8}), user::HWND{7});
    EXPECT_EQ(QLPRINTSETWINDOW(nullptr, user::HWND{8}), user::HWND{});
}

TEST_F(PrintEnvTest, DefaultPrinterFromWinIni) {
    const std::string long_value(130, 'x');
    // All three fields start as "kept", so each row shows which fields were written even on
    // failure. With two pieces the device and driver are filled and the port stays; a missing key
    // changes nothing, but an empty value empties all three.
    const struct {
        const char* value;  // null: no device key
        std::int16_t result;
        const char* device;
        const char* driver;
        const char* port;
    } cases[] = {
        {"Office PDF,PDFPRINT,P:\\", 0, "Office PDF", "PDFPRINT", "P:\\"},
        {"Laser , HPPCL ,LPT1:", 0, "Laser ", " HPPCL ", "LPT1:"},  // blanks are kept
        {"Laser,,HPPCL,,LPT1:", 0, "Laser", "HPPCL", "LPT1:"},      // empty pieces skipped
        {"Laser,HPPCL", -1, "Laser", "HPPCL", "kept"},              // the port stays
        {nullptr, -1, "kept", "kept", "kept"},                      // the default ",,,"
        {"", -1, "", "", ""},
        {long_value.c_str(), -1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "kept",
         "kept"},  // cut to the buffer: one piece
    };
    for (const auto& c : cases) {
        const char* value = c.value;
        // A null value deletes the key. The bare file name leads to the WIN.INI in the temporary
        // Windows directory.
        kernel::WritePrivateProfileString("windows", "device", value, "WIN.INI");
        PrintInfo out = Names("kept", "kept", "kept");
        // Streaming a null char pointer isn't allowed, hence the substitute text.
        EXPECT_EQ(QLPRINTGETDEFAULTPRINTER(&out), c.result) << (value ? value : "(none)");
        EXPECT_STREQ(out.device, c.device);
        EXPECT_STREQ(out.driver, c.driver);
        EXPECT_STREQ(out.port, c.port);
    }
    EXPECT_EQ(QLPRINTGETDEFAULTPRINTER(nullptr), -1);
}

TEST_F(PrintEnvTest, PrinterWithDriverServices) {
    int printer_calls = 0;
    // A lambda that becomes a function pointer can't capture, so it reaches the counter through
    // this static. It points at a local and is valid only until the test ends.
    static int* calls = nullptr;
    calls = &printer_calls;
    QLPRINTSETPROC(&env_, kPrintProcPrinter,
                   reinterpret_cast<PrintAnyProc>(+[](PrintEnv*, std::uint32_t data) {
                       ++*calls;
                       // Succeeds only for 77, so a successful Init also proves that the
                       // registered data was passed on.
                       return static_cast<std::int16_t>(data == 77 ? 0 : -1);
                   }),
                   77);
    PrintInfo info{};
    EXPECT_EQ(QLPRINTGETINFO(&env_, &info), -1);  // no printer yet
    ASSERT_EQ(Init("Office PDF", "PDFPRINT"), 0);
    EXPECT_EQ(printer_calls, 1);
    EXPECT_TRUE(env_.printer_changed);
    ASSERT_EQ(QLPRINTGETINFO(&env_, &info), 0);
    EXPECT_EQ(info.ready, 1);
    // Letter paper at 300 dots an inch: 8.5 x 300 = 2550 across and 11 x 300 = 3300 down. The
    // capabilities further down repeat the width and the resolution.
    EXPECT_EQ(info.page_size.x, 2550);
    EXPECT_EQ(info.page_size.y, 3300);
    EXPECT_EQ(info.offset.x, 0);
    EXPECT_TRUE(QLPRINTISMODIFY(&env_));
    EXPECT_TRUE(QLPRINTISCOLOR(&env_));
    // Paper sizes are asked for by position from 0, which for the low ones is the DMPAPER value
    // less one.
    EXPECT_TRUE(QLPRINTISPAPERSIZE(&env_, 8));   // A4: DMPAPER 9
    EXPECT_TRUE(QLPRINTISPAPERSIZE(&env_, 29));  // the user size
    EXPECT_FALSE(QLPRINTISPAPERSIZE(&env_, 2));  // DMPAPER 3 is not offered
    EXPECT_EQ(env_.device_mode_size, gdi::kDevModeSize);
    EXPECT_TRUE(QLPRINTGETINFOCONTEXT(&env_));
    ASSERT_TRUE(env_.font_list);
    EXPECT_GT(_QLFONTLISTGETFACEINDEX(env_.font_list, "Arial"), 0);
    std::int16_t caps[kPrintDeviceCapCount];
    ASSERT_EQ(QLPRINTGETDEVICEINFO(&env_, nullptr, caps), 0);
    EXPECT_EQ(caps[2], 2550);  // HORZRES
    EXPECT_EQ(caps[4], 300);   // LOGPIXELSX
    EXPECT_EQ(caps[8], 300);   // dots per inch across
    EXPECT_EQ(caps[9], 300);

    // The same names again only adopt the device mode.
    const kernel::HGLOBAL other = kernel::GlobalAlloc(kernel::GHND, gdi::kDevModeSize);
    const PrintInfo same = Names("Office PDF", "PDFPRINT", "P:\\");
    // The answer 1 instead of 0 means that the printer was already set. The procedure isn't called
    // again, and the environment now holds the new block, which the test therefore doesn't free.
    EXPECT_EQ(QLPRINTINITPRINTER(&env_, &same, other), 1);
    EXPECT_EQ(env_.device_mode, other);
    EXPECT_EQ(printer_calls, 1);

    // A printer procedure's failure leaves no printer.
    QLPRINTSETPROC(&env_, kPrintProcPrinter,
                   reinterpret_cast<PrintAnyProc>(
                       +[](PrintEnv*, std::uint32_t) { return static_cast<std::int16_t>(-7); }),
                   0);
    // The procedure's own result, -7, comes back unchanged, and the printer chosen earlier isn't
    // brought back: module, information context and names are all cleared.
    EXPECT_EQ(Init("Pictures", "PNGPRINT"), -7);
    EXPECT_EQ(env_.driver_module, 0);
    EXPECT_FALSE(env_.info_context);
    EXPECT_STREQ(env_.info.device, "");
}

TEST_F(PrintEnvTest, PrinterWithoutDriverServices) {
    ASSERT_EQ(Init("Plain", "PNGBASIC"), 0);
    EXPECT_EQ(env_.driver_module, 0);
    EXPECT_FALSE(env_.device_mode);
    EXPECT_FALSE(QLPRINTISMODIFY(&env_));
    PrintAttrs attrs{};
    // Answers 2 here, which sets a printer without a device mode apart from the 0 of a successful
    // read.
    EXPECT_EQ(QLPRINTGETATTRS(&env_, &attrs), 2);
    EXPECT_EQ(env_.paper_count, 0);
    EXPECT_TRUE(env_.info.ready);
    // It still prints.
    Device device;
    // From here on the order is fixed: context, document, page, end of page, end of document, and
    // the context destroyed last.
    ASSERT_GE(QLPRINTCREATECONTEXT(&env_, &device), 0);
    EXPECT_EQ(QLPRINTSTARTDOC(&env_, &device, "Plain job"), 0);
    EXPECT_EQ(QLPRINTSTARTPAGE(&env_, &device), 0);
    EXPECT_EQ(QLPRINTENDPAGE(&env_, &device), 0);
    EXPECT_EQ(QLPRINTENDDOC(&env_, &device), 0);
    EXPECT_EQ(QLPRINTDESTROYCONTEXT(&device), 0);
    // The job name becomes the file name, with the driver's extension added.
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"Plain job.png"});
}

TEST_F(PrintEnvTest, AttributesBecomeDevModeValues) {
    ASSERT_EQ(Init("Office PDF", "PDFPRINT"), 0);
    // An attribute is mostly a position in a list. Paper 8 is DMPAPER 9, but position 26 jumps to
    // 39 because the values between aren't in the list; 29 is the user size, and 300, beyond the
    // list, passes unchanged. For the source, 0 and 1 both give 1, and position 12 gives 14.
    const struct {
        std::size_t attr;
        std::uint16_t value;
        std::int16_t devmode;
    } cases[] = {
        {kPrintAttrOrientation, 0, gdi::DMORIENT_PORTRAIT},
        {kPrintAttrOrientation, 1, gdi::DMORIENT_LANDSCAPE},
        {kPrintAttrPaperSize, 0, 1},
        {kPrintAttrPaperSize, 8, gdi::DMPAPER_A4},
        {kPrintAttrPaperSize, 25, 26},
        {kPrintAttrPaperSize, 26, 39},
        {kPrintAttrPaperSize, 27, 40},
        {kPrintAttrPaperSize, 28, 41},
        {kPrintAttrPaperSize, 29, gdi::DMPAPER_USER},
        {kPrintAttrPaperSize, 300, 300},
        {kPrintAttrPaperLength, 1234, 1234},
        {kPrintAttrPaperWidth, 987, 987},
        {kPrintAttrScale, 75, 75},
        {kPrintAttrCopies, 3, 3},
        {kPrintAttrSource, 0, 1},
        {kPrintAttrSource, 1, 1},
        {kPrintAttrSource, 7, 7},
        {kPrintAttrSource, 12, 14},
        {kPrintAttrQuality, 0, gdi::DMRES_DRAFT},
        {kPrintAttrQuality, 1, gdi::DMRES_LOW},
        {kPrintAttrQuality, 2, gdi::DMRES_MEDIUM},
        {kPrintAttrQuality, 3, gdi::DMRES_HIGH},
        {kPrintAttrColor, 0, gdi::DMCOLOR_MONOCHROME},
        {kPrintAttrColor, 1, gdi::DMCOLOR_COLOR},
        {kPrintAttrDuplex, 0, gdi::DMDUP_SIMPLEX},
        {kPrintAttrDuplex, 1, gdi::DMDUP_VERTICAL},
        {kPrintAttrDuplex, 2, gdi::DMDUP_HORIZONTAL},
    };
    // The context procedure sees the device mode the printer context was made with.
    static gdi::DevMode seen;
    // The procedure runs inside QLPRINTCREATECONTEXT, while the pending attributes are merged into
    // the device mode. That mode is gone again afterwards, so it has to be copied here.
    QLPRINTSETPROC(
        &env_, kPrintProcContext, reinterpret_cast<PrintAnyProc>(+[](PrintEnv* env, std::uint32_t) {
            auto* p = static_cast<const std::uint8_t*>(kernel::GlobalLock(env->device_mode));
            seen = *gdi::ReadDevMode(p);
            kernel::GlobalUnlock(env->device_mode);
            return std::int16_t{0};
        }),
        0);
    for (const auto& c : cases) {
        PrintAttrs attrs{};
        // Only one attribute is set and masked in each round, so the fields word seen by the
        // procedure must be exactly that one bit.
        attrs.values[c.attr] = c.value;
        ASSERT_EQ(QLPRINTSETATTRS(&env_, kPrintAttrMask[c.attr], &attrs), 0);
        Device device;
        ASSERT_GE(QLPRINTCREATECONTEXT(&env_, &device), 0);
        QLPRINTDESTROYCONTEXT(&device);
        EXPECT_EQ(seen.fields, kPrintAttrMask[c.attr]) << c.attr << " " << c.value;
        gdi::DevMode m = seen;
        // Listed in the order of the attribute numbers, so that c.attr picks the member it belongs
        // to.
        const short got[] = {m.orientation, m.paper_size, m.paper_length,   m.paper_width,
                             m.scale,       m.copies,     m.default_source, m.print_quality,
                             m.color,       m.duplex};
        EXPECT_EQ(got[c.attr], c.devmode) << c.attr << " " << c.value;
        // Making the context uses up the pending attributes. Without this, one round's attribute
        // would leak into the next.
        EXPECT_EQ(env_.attr_mask, 0u);
    }
    EXPECT_EQ(QLPRINTSETATTRS(&env_, 1, nullptr), -1);
}

TEST_F(PrintEnvTest, DevModeValuesReadAsAttributes) {
    ASSERT_EQ(Init("Office PDF", "PDFPRINT"), 0);
    // The way back isn't a plain inverse. Paper 30 and 256 both read as 29, the user size, and
    // sources 12, 13 and 15 read as 0. A resolution of 300 counts as high quality, 3. A field that
    // isn't present gives a default whatever its value: scale 100, copies 1, quality 3.
    const struct {
        std::size_t attr;
        bool present;
        std::int16_t devmode;
        std::uint16_t value;
    } cases[] = {
        {kPrintAttrOrientation, true, 1, 0},     {kPrintAttrOrientation, true, 2, 1},
        {kPrintAttrOrientation, false, 2, 0},    {kPrintAttrPaperSize, true, 9, 8},
        {kPrintAttrPaperSize, true, 30, 29},     {kPrintAttrPaperSize, true, 39, 26},
        {kPrintAttrPaperSize, true, 256, 29},    {kPrintAttrPaperSize, false, 9, 0},
        {kPrintAttrPaperLength, true, 500, 500}, {kPrintAttrPaperLength, false, 500, 0},
        {kPrintAttrScale, true, 80, 80},         {kPrintAttrScale, false, 80, 100},
        {kPrintAttrCopies, true, 4, 4},          {kPrintAttrCopies, false, 4, 1},
        {kPrintAttrSource, true, 1, 0},          {kPrintAttrSource, true, 5, 5},
        {kPrintAttrSource, true, 14, 12},        {kPrintAttrSource, true, 12, 0},
        {kPrintAttrSource, true, 13, 0},         {kPrintAttrSource, true, 15, 0},
        {kPrintAttrQuality, true, -1, 0},        {kPrintAttrQuality, true, -4, 3},
        {kPrintAttrQuality, true, 300, 3},       {kPrintAttrQuality, false, -1, 3},
        {kPrintAttrColor, true, 1, 0},           {kPrintAttrColor, true, 2, 1},
        {kPrintAttrColor, false, 2, 0},          {kPrintAttrDuplex, true, 3, 2},
        {kPrintAttrDuplex, false, 3, 0},
    };
    for (const auto& c : cases) {
        gdi::DevMode m = CurrentMode();
        // Only the bit under test is set, or none. The value is written in both cases, which
        // proves that the bit decides and not the value.
        m.fields = c.present ? kPrintAttrMask[c.attr] : 0;
        // Pointers in attribute order, so one line can write any of the ten members.
        short* const fields[] = {&m.orientation, &m.paper_size, &m.paper_length,   &m.paper_width,
                                 &m.scale,       &m.copies,     &m.default_source, &m.print_quality,
                                 &m.color,       &m.duplex};
        *fields[c.attr] = c.devmode;
        PutMode(m);
        PrintAttrs attrs{};
        ASSERT_EQ(QLPRINTGETATTRS(&env_, &attrs), 0);
        EXPECT_EQ(attrs.values[c.attr], c.value) << c.attr << " " << c.devmode;
    }
}

TEST_F(PrintEnvTest, PendingAttributesShapeOneContextOnly) {
    ASSERT_EQ(Init("Office PDF", "PDFPRINT"), 0);
    // Taken before the attribute is set, to show later that the environment's own mode was only
    // borrowed.
    const gdi::DevMode before = CurrentMode();
    PrintAttrs attrs{};
    attrs.values[kPrintAttrOrientation] = 1;
    ASSERT_EQ(QLPRINTSETATTRS(&env_, kPrintAttrMask[kPrintAttrOrientation], &attrs), 0);
    Device device;
    ASSERT_GE(QLPRINTCREATECONTEXT(&env_, &device), 0);
    // Turning the page swaps the sides, so the width is now the 3300 that was the height.
    EXPECT_EQ(gdi::GetDeviceCaps(device.dc, gdi::HORZRES), 3300);  // landscape
    QLPRINTDESTROYCONTEXT(&device);
    EXPECT_EQ(CurrentMode().orientation, before.orientation);
    EXPECT_EQ(CurrentMode().fields, before.fields);
    // No attribute is pending this time, so the page is upright again. The same Device can be
    // bound anew once its context is destroyed.
    ASSERT_GE(QLPRINTCREATECONTEXT(&env_, &device), 0);
    EXPECT_EQ(gdi::GetDeviceCaps(device.dc, gdi::HORZRES), 2550);
    QLPRINTDESTROYCONTEXT(&device);
    EXPECT_EQ(QLPRINTDESTROYCONTEXT(&device), -1);  // unbound

    // A context procedure that fails leaves the device unbound.
    QLPRINTSETPROC(&env_, kPrintProcContext,
                   reinterpret_cast<PrintAnyProc>(
                       +[](PrintEnv*, std::uint32_t) { return static_cast<std::int16_t>(-4); }),
                   0);
    EXPECT_EQ(QLPRINTCREATECONTEXT(&env_, &device), -4);
    EXPECT_FALSE(device.dc);
}

// Global because the procedures below capture nothing. They outlive a single test, so the test
// resets both before use.
std::vector<std::int16_t> g_errors;
int g_abort_answers = 0;

TEST_F(PrintEnvTest, JobsCallTheErrorAndAbortProcedures) {
    ASSERT_EQ(Init("Pictures", "PNGPRINT"), 0);
    g_errors.clear();
    QLPRINTSETPROC(&env_, kPrintProcError,
                   reinterpret_cast<PrintAnyProc>(
                       +[](PrintEnv*, std::int16_t result) { g_errors.push_back(result); }),
                   0);
    g_abort_answers = 1;  // the first question goes on, then the job stops
    QLPRINTSETPROC(&env_, kPrintProcAbort, reinterpret_cast<PrintAnyProc>(+[](gdi::HDC, int) {
        // Starting at 1, the first question gets 1, go on, and later ones get 0, stop. The counter
        // then falls below zero, and the answer stays 0.
        return g_abort_answers-- > 0 ? 1 : 0;
    }),
                   0);
    Device device;
    EXPECT_EQ(QLPRINTSTARTDOC(&env_, &device, "x"), -1);  // unbound
    ASSERT_GE(QLPRINTCREATECONTEXT(&env_, &device), 0);
    // A null name falls back to job_name in the environment, which is still empty at this point.
    EXPECT_EQ(QLPRINTSTARTDOC(&env_, &device, nullptr), -1);  // no name anywhere
    std::snprintf(env_.job_name, sizeof env_.job_name, "%s", "Stopped");
    EXPECT_EQ(QLPRINTSTARTDOC(&env_, &device, nullptr), 0);
    EXPECT_FALSE(QLPRINTQUERYABORT(&env_, &device));
    EXPECT_EQ(QLPRINTSTARTPAGE(&env_, &device), 0);
    DEVICERENDERTEXT(&device, "drawn", nullptr, 0);
    EXPECT_EQ(QLPRINTENDPAGE(&env_, &device), 0);
    // Asked again, the procedure answers 0. That ends the job and passes SP_APPABORT to the error
    // procedure. The two -1 results earlier weren't reported there, since the list holds this one
    // entry.
    EXPECT_TRUE(QLPRINTQUERYABORT(&env_, &device));
    EXPECT_EQ(g_errors, std::vector<std::int16_t>{gdi::SP_APPABORT});
    EXPECT_TRUE(device.dc);  // bound again after the page
    // Ending a stopped job still answers 0. The failure shows only through the error procedure,
    // which gets SP_ERROR as a second entry.
    EXPECT_EQ(QLPRINTENDDOC(&env_, &device), 0);
    EXPECT_EQ(g_errors, (std::vector<std::int16_t>{gdi::SP_APPABORT, gdi::SP_ERROR}));
    EXPECT_TRUE(OutputNames().empty());
    EXPECT_EQ(QLPRINTDESTROYCONTEXT(&device), 0);
}

TEST_F(PrintEnvTest, ScalingShifts) {
    ASSERT_EQ(Init("Pictures", "PNGPRINT"), 0);
    Device device;
    ASSERT_GE(QLPRINTCREATECONTEXT(&env_, &device), 0);
    // Leftover values, so that the zeros checked next must have been written by the query.
    env_.info.scaling = {5, 5};
    EXPECT_EQ(QLPRINTQUERYSCALINGFACTOR(&env_, &device), 0);
    EXPECT_EQ(env_.info.scaling.x, 0);  // our drivers scale nothing
    QLPRINTDESTROYCONTEXT(&device);
    EXPECT_EQ(QLPRINTQUERYSCALINGFACTOR(&env_, &device), -1);

    // The factor is a power of two: exponent 1 turns 7 into 14, and 3 turns -5 into -5 x 8 = -40.
    // Zero and negative exponents leave the value as it is.
    const struct {
        std::int16_t exponent;
        std::int16_t in;
        std::int16_t out;
    } values[] = {{0, 7, 7}, {-2, 7, 7}, {1, 7, 14}, {3, -5, -40}};
    for (const auto& v : values) {
        env_.info.scaling = {v.exponent, 0};
        EXPECT_EQ(QLPRINTSCALEVALUE(&env_, v.in, 0), v.out) << v.exponent;
        // The last argument chooses the axis, 0 for x and 1 for y. The y exponent is 0 here, so
        // the value comes back unchanged.
        EXPECT_EQ(QLPRINTSCALEVALUE(&env_, v.in, 1), v.in);
    }
    env_.info.scaling = {1, 2};
    // Each axis uses its own exponent: x becomes 3 x 2 = 6 and y becomes 3 x 4 = 12.
    DevicePoint p{3, 3};
    QLPRINTSCALEPT(&env_, &p, nullptr);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 12);
    env_.info.scaling = {1, 1};
    const DeviceShape in{10, 20, 15, 40};
    DeviceShape out{};
    QLPRINTSCALESHAPE(&env_, &in, &out);
    EXPECT_EQ(out.left, 20);
    EXPECT_EQ(out.top, 40);
    EXPECT_EQ(out.right, 30);  // width 5 doubled
    EXPECT_EQ(out.bottom, 80);
}

// The dialogs over a desktop with an owner window.
class PrintDialogTest : public PrintEnvTest {
protected:
    void SetUp() override {
        // The base goes first, because it sets up the Windows directory and the drive. TearDown
        // works in the opposite order.
        PrintEnvTest::SetUp();
        owner_ = user::CreateWindow("STATIC", "owner", user::WS_OVERLAPPEDWINDOW | user::WS_VISIBLE,
                                    0, 0, 300, 200, user::HWND{}, user::HMENU{}, 1, nullptr);
        desktop_.Pump();
    }
    void TearDown() override {
        user::DestroyWindow(owner_);
        PrintEnvTest::TearDown();
    }
    // Finds the dialog as the active window, so it is right only in an idle step, while the dialog
    // is up.
    static user::HWND Dialog() { return user::GetActiveWindow(); }
    static void Ok() { user::SendMessage(Dialog(), user::WM_COMMAND, user::IDOK, 0); }

    merok::testkit::Desktop desktop_;
    user::HWND owner_;
};

// What the print procedure saw when it was called. The environment can't be asked later, because
// QLPRINTEXECUTE puts the page range and copies back.
struct PrintCall {
    int calls = 0;
    std::string job;
    std::uint32_t from = 0, to = 0;
    std::uint16_t copies = 0;
    std::uint16_t first = 0;
    std::uint32_t copies_pending = 0;
};
PrintCall g_print;

std::int16_t RecordPrint(PrintEnv* env, user::HWND, std::uint16_t first, std::uint16_t) {
    ++g_print.calls;
    g_print.job = env->job_name;
    g_print.from = env->from_page;
    g_print.to = env->to_page;
    g_print.copies = env->copies;
    g_print.first = first;
    g_print.copies_pending = env->attr_mask & kPrintAttrMask[kPrintAttrCopies];
    // A value that nothing else in the test answers, so finding it as the result of QLPRINTEXECUTE
    // proves that it was passed through.
    return 42;
}

TEST_F(PrintDialogTest, PrintDialogChecksRangeAndJobName) {
    ASSERT_EQ(Init("Office PDF", "PDFPRINT"), 0);
    g_print = PrintCall{};
    std::vector<std::string> shown;
    bool in_dialog = false;
    // The three steps are queued before the dialog opens and run one after another, each when the
    // desktop next falls idle. The first two press OK with bad input, so the dialog stays up for
    // the next.
    desktop_.WhenIdle([&] {
        user::HWND dlg = Dialog();
        in_dialog = QLISINPRINTDLG() && env_.print_dialog == dlg;
        char text[64] = {};
        user::GetWindowText(dlg, text, sizeof text);
        shown.push_back(text);
        user::GetDlgItemText(dlg, 1155, text, sizeof text);
        shown.push_back(text);
        // Selects the page range button, the last of its group, so that the from and to fields
        // count.
        user::CheckRadioButton(dlg, 1056, 1058, 1058);
        user::SetDlgItemText(dlg, 1152, "5");
        user::SetDlgItemText(dlg, 1153, "3");
        Ok();  // refused: the range runs backwards
    });
    desktop_.WhenIdle([&] {
        user::HWND dlg = Dialog();
        // After a refused range the focus has to be back in the from field.
        shown.push_back(user::GetFocus() == user::GetDlgItem(dlg, 1152) ? "from focused" : "?");
        user::SetDlgItemText(dlg, 1153, "7");
        user::SetDlgItemText(dlg, 1155, "");
        Ok();  // refused: no job name
    });
    desktop_.WhenIdle([&] {
        user::HWND dlg = Dialog();
        // Parentheses in the typed name reach the job as angle brackets: "(Q1)" becomes "<Q1>".
        user::SetDlgItemText(dlg, 1155, "Sales (Q1) (final)");
        user::SetDlgItemText(dlg, 1154, "2");
        Ok();
    });
    EXPECT_EQ(QLPRINTEXECUTE(&env_, owner_, "Monthly", &RecordPrint, 9, 0), 42);
    EXPECT_TRUE(in_dialog);
    EXPECT_FALSE(QLISINPRINTDLG());
    // Stops the test here if a step didn't run, since the lines below index into the list.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Print");
    EXPECT_EQ(shown[1], "Monthly");
    EXPECT_EQ(shown[2], "from focused");
    EXPECT_EQ(desktop_.MessageBoxesShown().size(), 2u);
    // The check above doesn't stop the test on failure, so the indexing needs this guard.
    if (desktop_.MessageBoxesShown().size() == 2) {
        EXPECT_NE(desktop_.MessageBoxesShown()[0].find("Invalid page range."), std::string::npos);
        EXPECT_NE(desktop_.MessageBoxesShown()[1].find("Missing print job name."),
                  std::string::npos);
    }
    EXPECT_EQ(g_print.calls, 1);
    EXPECT_EQ(g_print.job, "Sales <Q1> <final>");
    EXPECT_EQ(g_print.from, 5u);
    EXPECT_EQ(g_print.to, 7u);
    EXPECT_EQ(g_print.copies, 2);
    EXPECT_EQ(g_print.first, 9);
    // The copies typed in the dialog are also left as a pending attribute, ready for the context
    // that the job makes.
    EXPECT_TRUE(g_print.copies_pending);
    EXPECT_EQ(env_.from_page, 1u);  // back after the job
    EXPECT_EQ(env_.to_page, 9999u);
    EXPECT_EQ(env_.copies, 1);
    EXPECT_FALSE(env_.print_dialog);

    // Cancel: nothing printed, no error.
    desktop_.WhenIdle([] { user::SendMessage(Dialog(), user::WM_COMMAND, user::IDCANCEL, 0); });
    // Cancelling gives 0, and the call count below stays at 1. A null job name is refused with -1,
    // and no idle step is queued for it.
    EXPECT_EQ(QLPRINTEXECUTE(&env_, owner_, "Monthly", &RecordPrint, 0, 0), 0);
    EXPECT_EQ(g_print.calls, 1);
    EXPECT_EQ(QLPRINTEXECUTE(&env_, owner_, nullptr, &RecordPrint, 0, 0), -1);
}

std::int16_t PrintOnePage(PrintEnv* env, user::HWND, std::uint16_t, std::uint16_t) {
    Device device;
    if (QLPRINTCREATECONTEXT(env, &device) < 0) return -1;
    // The null name takes the job name that the dialog put into the environment.
    QLPRINTSTARTDOC(env, &device, nullptr);
    QLPRINTSTARTPAGE(env, &device);
    DEVICERENDERTEXT(&device, "to a file", nullptr, 0);
    QLPRINTENDPAGE(env, &device);
    QLPRINTENDDOC(env, &device);
    // A job that went well ends with the 0 of the last call, which QLPRINTEXECUTE then hands back.
    return QLPRINTDESTROYCONTEXT(&device);
}

TEST_F(PrintDialogTest, SendOutputToFileAsksForTheFile) {
    ASSERT_EQ(Init("Pictures", "PNGPRINT"), 0);
    desktop_.WhenIdle([] {
        // Ticks the box that sends the output to a file.
        user::CheckDlgButton(Dialog(), 1040, 1);
        Ok();
    });
    // Has to be queued now: this dialog opens during the job, before QLPRINTEXECUTE returns.
    desktop_.WhenIdle([] {  // the print-to-file dialog of the job
        user::SetDlgItemText(Dialog(), cd::kPrintFileName, "P:\\ASKED.PNG");
        Ok();
    });
    EXPECT_EQ(QLPRINTEXECUTE(&env_, owner_, "Filed", &PrintOnePage, 0, 0), 0);
    // This choice stays in the environment after the job, unlike the page range and copies.
    EXPECT_TRUE(env_.print_to_file);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"ASKED.PNG"});
}

TEST_F(PrintDialogTest, SetupDialogChoosesAnotherPrinter) {
    ASSERT_EQ(Init("Office PDF", "PDFPRINT"), 0);
    bool setup_known = false;
    desktop_.WhenIdle([&] {
        user::HWND dlg = Dialog();
        setup_known = env_.setup_dialog == dlg;
        user::CheckRadioButton(dlg, cd::kSetupDefault, cd::kSetupSpecific, cd::kSetupSpecific);
        // Selecting by position relies on the [devices] order in WIN.INI: Office PDF is 0,
        // Pictures 1 and Plain 2.
        user::SendDlgItemMessage(dlg, cd::kSetupPrinters, user::CB_SETCURSEL, 1, 0);  // Pictures
        user::CheckRadioButton(dlg, cd::kSetupPortrait, cd::kSetupLandscape, cd::kSetupLandscape);
        Ok();
    });
    // Starts at neither answer, so the 0 checked below must have been written by the call.
    std::uint8_t cancelled = 9;
    EXPECT_EQ(QLPRINTSELECTPRINTER(&env_, owner_, &cancelled), 0);
    EXPECT_TRUE(setup_known);
    EXPECT_EQ(cancelled, 0);
    EXPECT_STREQ(env_.info.device, "Pictures");
    EXPECT_STREQ(env_.info.driver, "PNGPRINT");
    EXPECT_TRUE(env_.printer_changed);
    EXPECT_FALSE(env_.setup_dialog);
    // The choice made in the dialog goes into the environment's own device mode and lasts, whereas
    // a pending attribute shapes one context.
    EXPECT_EQ(CurrentMode().orientation, gdi::DMORIENT_LANDSCAPE);
    PrintAttrs attrs{};
    ASSERT_EQ(QLPRINTGETATTRS(&env_, &attrs), 0);
    EXPECT_EQ(attrs.values[kPrintAttrOrientation], 1);

    desktop_.WhenIdle([] { user::SendMessage(Dialog(), user::WM_COMMAND, user::IDCANCEL, 0); });
    // Cancelling isn't an error: the result is 0 as before, and only the flag tells the two apart.
    // It also clears printer_changed, while the printer chosen earlier stays.
    EXPECT_EQ(QLPRINTSELECTPRINTER(&env_, owner_, &cancelled), 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(env_.printer_changed);
    EXPECT_STREQ(env_.info.device, "Pictures");
}

TEST_F(PrintDialogTest, HooksAndTemplateAreFoundInTheLibrary) {
    const kernel::HMODULE module = merok::host::PrintModule();
    // Module handles below 32 are error codes on this platform, so this means that the library was
    // really found.
    ASSERT_GE(module, 32);
    EXPECT_EQ(kernel::GetProcAddress(module, "PrintHookProc"),
              reinterpret_cast<void*>(&PRINTHOOKPROC));
    EXPECT_EQ(kernel::GetProcAddress(module, "PrintSetupHookProc"),
              reinterpret_cast<void*>(&PRINTSETUPHOOKPROC));
    EXPECT_EQ(kernel::GetProcAddress(module, kernel::Ordinal(merok::host::kOrdQlPrintExecute)),
              reinterpret_cast<void*>(&QLPRINTEXECUTE));
    // Every control of the template is there.
    ASSERT_EQ(Init("Office PDF", "PDFPRINT"), 0);
    // Numbers are gathered instead of checked one by one, so the dialog is always closed, whatever
    // is absent.
    std::vector<int> missing;
    desktop_.WhenIdle([&] {
        user::HWND dlg = Dialog();
        for (int id :
             {1093, 1088, 1094, 1155, 101,  1056, 1057, 1058, 1089, 1152, 1090, 1153, 102, 1095,
              1156, 1092, 103,  1154, 1041, 104,  1091, 1136, 1040, 1,    2,    1024, 1038})
            if (!user::GetDlgItem(dlg, id)) missing.push_back(id);
        user::SendMessage(dlg, user::WM_COMMAND, user::IDCANCEL, 0);
    });
    // No print procedure is needed, because the dialog is cancelled and nothing gets as far as
    // calling it.
    EXPECT_EQ(QLPRINTEXECUTE(&env_, owner_, "x", nullptr, 0, 0), 0);
    EXPECT_TRUE(missing.empty());
}

}  // namespace
