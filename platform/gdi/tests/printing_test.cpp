// Printing in graphics: device modes in their bytes, the built-in drivers' modules and their
// ExtDeviceMode and DeviceCapabilities, printer contexts shaped by a device mode, the spooler
// (documents, pages, the abort procedure, escapes, where the output goes) and the files the
// PDF and PNG drivers write, checked with poppler's tools and against memory contexts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "merok/bytes.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_constants.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"
#include "platform/kernel/profile.h"
#include "testkit/testkit.h"

namespace merok::gdi {
namespace {

namespace fs = std::filesystem;
namespace dos = kernel::dos;

// Drives count from 1 for A, so P, the sixteenth letter, is 16.
constexpr int kDriveP = 16;  // P: the test's output directory

// What the print-to-file callbacks answer, and a log of what they were asked. The one instance is
// global because the callbacks are plain functions with no argument for test state; SetUp resets
// it.
struct Answers {
    std::string file;  // empty: the dialog is cancelled
    bool replace = false;
    // Questions in the order they came, as "file:" and the job or "replace:" and the path.
    std::vector<std::string> asked;
};
Answers g_answers;

// A Windows directory and an output drive of the test's own; answers for the print-to-file
// dialog and the replace question.
class PrintingTest : public ::testing::Test {
protected:
    // Points the Windows directory at a fresh WIN.INI and P: at a temporary directory, so the
    // settings and output files of a test do not reach the machine's own.
    void SetUp() override {
        const char* old = std::getenv(kernel::kWindowsDirVariable);
        // Kept apart from the value, so that TearDown can tell an unset variable from an empty
        // one.
        had_windir_ = old != nullptr;
        // Copied, since the pointer from getenv may not outlive the setenv that follows.
        old_windir_ = old ? old : "";
        ::setenv(kernel::kWindowsDirVariable, windir_.path().c_str(), 1);
        testkit::write_file(windir_ / "WIN.INI", "[windows]\r\n");
        ASSERT_EQ(dos::MapDrive(kDriveP, out_.path()), dos::kOk);
        g_answers = Answers{};
        SetPrintFileCalls({&AskFile, &ConfirmReplace});
    }
    // Undoes the settings that live outside the fixture: the callbacks, the prompt, the drive and
    // the environment variable. Left in place, they would reach the tests that run next, and the
    // drive would point at a directory about to be removed.
    void TearDown() override {
        SetPrintFileCalls({});
        SetDeviceModePrompt(nullptr);
        dos::UnmapDrive(kDriveP);
        if (had_windir_)
            ::setenv(kernel::kWindowsDirVariable, old_windir_.c_str(), 1);
        else
            ::unsetenv(kernel::kWindowsDirVariable);
    }

    // Stands in for the file dialog: logs the job, hands over the prepared path and answers false,
    // as for a cancel, when that path is empty.
    static bool AskFile(const char* job, std::string& path) {
        g_answers.asked.push_back(std::string("file:") + job);
        path = g_answers.file;
        return !path.empty();
    }
    static bool ConfirmReplace(const char* path) {
        g_answers.asked.push_back(std::string("replace:") + path);
        return g_answers.replace;
    }

    std::vector<std::string> OutputNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out_.path()))
            names.push_back(e.path().filename().string());
        // Directory order is not defined. Sorting compares bytes, so "Sales-2.png" comes before
        // "Sales.png", as '-' is less than '.'.
        std::sort(names.begin(), names.end());
        return names;
    }

    testkit::TempDir windir_;
    testkit::TempDir out_;
    std::string old_windir_;
    bool had_windir_ = false;
};

// A loaded driver and its two entries. In a loaded driver a null entry means that it does not
// export it; a module below 32 is LoadLibrary's error code.
struct Entries {
    kernel::HMODULE module = 0;
    EXTDEVICEMODEPROC ext_device_mode = nullptr;
    DEVICECAPABILITIESPROC device_capabilities = nullptr;
};

// Loads the driver's .DRV module and looks its entries up by ordinal. On failure the entries stay
// null. After success the caller must call FreeLibrary.
Entries LoadDriver(const char* name) {
    Entries e;
    e.module = kernel::LoadLibrary((std::string(name) + ".DRV").c_str());
    if (e.module < 32) return e;
    e.ext_device_mode = reinterpret_cast<EXTDEVICEMODEPROC>(
        kernel::GetProcAddress(e.module, kernel::Ordinal(kExtDeviceModeOrdinal)));
    e.device_capabilities = reinterpret_cast<DEVICECAPABILITIESPROC>(
        kernel::GetProcAddress(e.module, kernel::Ordinal(kDeviceCapabilitiesOrdinal)));
    return e;
}

// Asks the driver for a device mode in two calls: mode 0 answers the number of bytes needed, then
// DM_OUT_BUFFER fills a buffer of that size. An input mode, if given, is merged in, and extra_mode
// adds bits such as DM_UPDATE. An answer other than 1 fails the test.
DevMode DriverMode(const Entries& e, const char* device, const char* port,
                   const DevMode* in = nullptr, WORD extra_mode = 0) {
    std::vector<BYTE> out(static_cast<std::size_t>(
        e.ext_device_mode(0, e.module, nullptr, device, port, nullptr, nullptr, 0)));
    std::vector<BYTE> in_bytes = in ? WriteDevMode(*in) : std::vector<BYTE>{};
    const int r = e.ext_device_mode(
        0, e.module, out.data(), device, port, in ? in_bytes.data() : nullptr, nullptr,
        static_cast<WORD>(DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0) | extra_mode));
    EXPECT_EQ(r, 1);
    return *ReadDevMode(out);
}

TEST(DevModeBytes, RoundTripAndDamagedRecords) {
    DevMode m;
    m.device_name = "Office PDF";
    m.fields = DM_ORIENTATION | DM_PAPERSIZE;
    m.orientation = DMORIENT_LANDSCAPE;
    m.paper_size = DMPAPER_A4;
    m.extra = {1, 2, 3};
    const std::vector<BYTE> bytes = WriteDevMode(m);
    ASSERT_EQ(bytes.size(), kDevModeSize + 3);
    // dmSize covers the public part and leaves out the 3 extra bytes. It stands at 36, after 32
    // bytes of name and two version words.
    EXPECT_EQ(load_u16(bytes.data() + 36), kDevModeSize);  // dmSize
    EXPECT_EQ(load_u32(bytes.data() + kDevModeFieldsOffset), m.fields);
    // Four bytes of fields at 40, then two of orientation, put the paper size at 46.
    EXPECT_EQ(load_u16(bytes.data() + 46), DMPAPER_A4);
    auto back = ReadDevMode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->device_name, "Office PDF");
    EXPECT_EQ(back->orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(back->extra, m.extra);

    std::vector<BYTE> short_bytes(bytes.begin(), bytes.end() - 1);  // extra cut
    EXPECT_FALSE(ReadDevMode(short_bytes));
    std::vector<BYTE> tiny = bytes;
    store_u16(tiny.data() + 36, 40);  // dmSize below the oldest layout
    EXPECT_FALSE(ReadDevMode(tiny));
}

TEST_F(PrintingTest, BuiltinDriversAreModulesWithTheirEntries) {
    for (const char* name : {kPdfDriverName, kPngDriverName}) {
        Entries e = LoadDriver(name);
        ASSERT_GE(e.module, 32) << name;
        EXPECT_TRUE(e.ext_device_mode) << name;
        EXPECT_TRUE(e.device_capabilities) << name;
        kernel::FreeLibrary(e.module);
    }
    Entries plain = LoadDriver(kPlainPngDriverName);
    ASSERT_GE(plain.module, 32);
    EXPECT_FALSE(plain.ext_device_mode);
    EXPECT_FALSE(plain.device_capabilities);
    kernel::FreeLibrary(plain.module);
}

TEST_F(PrintingTest, ExtDeviceModeMergesPromptsAndKeepsSettings) {
    Entries e = LoadDriver(kPdfDriverName);
    ASSERT_TRUE(e.ext_device_mode);
    // Mode 0 answers the size to allocate; it equals kDevModeSize, so this driver adds no private
    // bytes.
    EXPECT_EQ(e.ext_device_mode(0, e.module, nullptr, "PDF", "P:\\", nullptr, nullptr, 0),
              static_cast<int>(kDevModeSize));
    DevMode current = DriverMode(e, "PDF", "P:\\");
    EXPECT_EQ(current.device_name, "PDF");
    EXPECT_EQ(current.orientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(current.paper_size, DMPAPER_LETTER);

    // Only the fields the bits name are taken; values the driver cannot do are not.
    DevMode in;
    in.fields = DM_ORIENTATION | DM_COLOR;
    in.orientation = DMORIENT_LANDSCAPE;
    in.paper_size = DMPAPER_A3;  // bit not set
    in.color = 7;                // not a colour setting
    DevMode merged = DriverMode(e, "PDF", "P:\\", &in);
    EXPECT_EQ(merged.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(merged.paper_size, DMPAPER_LETTER);
    EXPECT_EQ(merged.color, DMCOLOR_COLOR);

    // DM_UPDATE keeps the settings in the printer's profile section.
    in.fields = DM_PAPERSIZE;
    in.paper_size = DMPAPER_A4;
    DriverMode(e, "PDF", "P:\\", &in, DM_UPDATE);
    EXPECT_EQ(DriverMode(e, "PDF", "P:\\").paper_size, DMPAPER_A4);
    // Settings are kept by port as well as printer, so the same name on LPT1: still has the
    // default.
    EXPECT_EQ(DriverMode(e, "PDF", "LPT1:").paper_size, DMPAPER_LETTER);

    // The prompt: cancelled without a dialog; a dialog's changes come out.
    std::vector<BYTE> out(kDevModeSize);
    // 2 is the cancel answer and 1 below the accepted one, as with IDCANCEL and IDOK.
    EXPECT_EQ(e.ext_device_mode(0, e.module, out.data(), "PDF", "P:\\", nullptr, nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
              2);
    SetDeviceModePrompt([](WORD, const char*, DevMode& m) {
        m.orientation = DMORIENT_LANDSCAPE;
        return true;
    });
    EXPECT_EQ(e.ext_device_mode(0, e.module, out.data(), "PDF", "P:\\", nullptr, nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
              1);
    EXPECT_EQ(ReadDevMode(out)->orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(e.ext_device_mode(0, e.module, out.data(), "PDF", "P:\\", nullptr, nullptr,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
              -1);  // no input given
    kernel::FreeLibrary(e.module);
}

TEST_F(PrintingTest, DeviceCapabilitiesAnswers) {
    Entries e = LoadDriver(kPngDriverName);
    ASSERT_TRUE(e.device_capabilities);
    // Without a buffer a list query answers its count; with one it also fills it.
    auto caps = [&](WORD index, BYTE* out = nullptr) {
        return e.device_capabilities("PNG", "P:\\", index, out, nullptr);
    };
    const DWORD papers = caps(DC_PAPERS);
    ASSERT_EQ(papers, KnownPapers().size());
    // Each paper takes 2 bytes of number, 4 of width and height and kPaperNameSize of name; entry
    // i is the same paper in the three lists.
    std::vector<BYTE> list(papers * 2), sizes(papers * 4), names(papers * kPaperNameSize);
    caps(DC_PAPERS, list.data());
    caps(DC_PAPERSIZE, sizes.data());
    caps(DC_PAPERNAMES, names.data());
    bool found_a4 = false;
    for (DWORD i = 0; i < papers; ++i) {
        if (load_u16(list.data() + i * 2) != DMPAPER_A4) continue;
        found_a4 = true;
        // Sizes are in tenths of a millimetre, so 210 mm is 2100.
        EXPECT_EQ(load_u16(sizes.data() + i * 4), 2100);
        EXPECT_EQ(load_u16(sizes.data() + i * 4 + 2), 2970);
        EXPECT_STREQ(reinterpret_cast<const char*>(names.data() + i * kPaperNameSize),
                     "A4 210 x 297 mm");
    }
    EXPECT_TRUE(found_a4);
    std::vector<BYTE> bins(2);
    EXPECT_EQ(caps(DC_BINS, bins.data()), 1u);
    EXPECT_EQ(load_u16(bins.data()), DMBIN_ONLYONE);
    // Single answers: landscape is the page turned by 90 degrees, 0x030A is version 3.10, and the
    // unknown index 99 answers -1 as a DWORD.
    const struct {
        WORD index;
        DWORD answer;
    } cases[] = {
        {DC_ORIENTATION, 90},         {DC_SIZE, kDevModeSize}, {DC_EXTRA, 0},
        {DC_VERSION, 0x030A},         {DC_DUPLEX, 0},          {DC_COPIES, 1},
        {DC_TRUETYPE, DCTT_DOWNLOAD}, {99, 0xFFFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(caps(c.index), c.answer) << c.index;
    kernel::FreeLibrary(e.module);
}

TEST_F(PrintingTest, PrinterContextsFollowTheirDeviceMode) {
    DevMode m;
    m.fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COLOR;
    m.orientation = DMORIENT_LANDSCAPE;
    m.paper_size = DMPAPER_A4;
    m.color = DMCOLOR_MONOCHROME;
    const std::vector<BYTE> bytes = WriteDevMode(m);
    HDC ic = CreateIC(kPdfDriverName, "PDF", "P:\\", bytes.data());
    ASSERT_TRUE(ic);
    // 297 / 25.4 * 300 = 3507.9, rounded to 3508; 210 mm gives 2480. Landscape puts the longer
    // side across.
    EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 3508);  // 297 mm at 300 dpi
    EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 2480);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(ic, NUMCOLORS), 2);
    EXPECT_EQ(GetDeviceCaps(ic, RASTERCAPS) & RC_BANDING, 0);  // whole pages, no NEXTBAND
    POINT size, offset, scaling;
    EXPECT_EQ(Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
    EXPECT_EQ(Escape(ic, GETSCALINGFACTOR, 0, nullptr, &scaling), 1);
    // The physical page is as large as the printable area, so the offset is 0; a scaling factor of
    // 0 is an exponent, meaning no scaling.
    EXPECT_EQ(size.x, 3508);
    EXPECT_EQ(size.y, 2480);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(scaling.y, 0);
    const int startdoc = STARTDOC;
    EXPECT_EQ(Escape(ic, QUERYESCSUPPORT, sizeof startdoc, &startdoc, nullptr), 1);
    const int unknown = 4000;
    EXPECT_EQ(Escape(ic, QUERYESCSUPPORT, sizeof unknown, &unknown, nullptr), 0);
    EXPECT_EQ(StartDoc(ic, nullptr), SP_ERROR);  // not on an information context
    DeleteDC(ic);

    HDC dc = CreateDC(kPngDriverName, "PNG", "P:\\", nullptr);  // the printer's settings
    ASSERT_TRUE(dc);
    // Letter at 300 dpi is 8.5 * 300 by 11 * 300.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2550);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3300);
    EXPECT_GT(GetDeviceCaps(dc, NUMCOLORS), 2);
    DeleteDC(dc);

    std::vector<BYTE> broken = bytes;
    // A dmSize of 10 makes the record unreadable, and no context is made from it rather than one
    // with default settings.
    store_u16(broken.data() + 36, 10);
    EXPECT_FALSE(CreateDC(kPdfDriverName, "PDF", "P:\\", broken.data()));
}

// The same drawing on every device: a frame, filled figures, a hatched box and text.
void DrawPage(HDC dc, int page) {
    HPEN pen = CreatePen(PS_SOLID, 6, RGB(0, 0, 160));
    HBRUSH brush = CreateSolidBrush(RGB(255, 200, 0));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    // A negative height sets the size of the characters without internal leading: 100 pixels at
    // 300 dpi are 24 points.
    HFONT font = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_font = SelectObject(dc, font);
    Rectangle(dc, 150, 150, 2400, 900);
    Ellipse(dc, 300, 1100, 1200, 1800);
    SelectObject(dc, hatch);
    Rectangle(dc, 1400, 1100, 2200, 1800);
    SelectObject(dc, brush);
    Pie(dc, 300, 2000, 900, 2600, 900, 2300, 600, 2000);  // the upper right quarter
    const POINT star[] = {{1500, 2000}, {1700, 2600}, {1200, 2200}, {1800, 2200}, {1300, 2600}};
    // WINDING fills the star's middle too, which the default alternate mode would leave open.
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star);
    MoveTo(dc, 150, 2800);
    LineTo(dc, 2400, 3000);
    // A small bitmap of four colour bands, stretched.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateBitmap(16, 8, 1, 32, nullptr);
    HGDIOBJ old_bitmap = SelectObject(mem, bitmap);
    // Each band is four columns wide: x / 4 turns columns 0 to 15 into 0 to 3.
    const COLORREF bands[] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) SetPixel(mem, x, y, bands[x / 4]);
    StretchBlt(dc, 1900, 2000, 320, 160, mem, 0, 0, 16, 8, SRCCOPY);
    // The bitmap is taken out of the memory context first, since a selected object cannot be
    // deleted.
    SelectObject(mem, old_bitmap);
    DeleteDC(mem);
    DeleteObject(bitmap);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(200, 0, 0));
    // The text is the one thing that differs between the pages.
    const std::string text = page == 1 ? "Quarterly report" : "Second page total";
    TextOut(dc, 250, 400, text);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_font);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(hatch);
    DeleteObject(font);
}

// A memory context of the page's size with the same drawing.
Raster DrawnInMemory(int width, int height, int page) {
    HDC mem = CreateCompatibleDC(HDC{});
    // Made for no context, to get 32-bit colour: made for the fresh memory context it would be
    // monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(HDC{}, width, height);
    HGDIOBJ old = SelectObject(mem, bitmap);
    PatBlt(mem, 0, 0, width, height, WHITENESS);
    DrawPage(mem, page);
    SelectObject(mem, old);
    DeleteDC(mem);
    Raster r = *BitmapRaster(bitmap);
    DeleteObject(bitmap);
    return r;
}

// Prints DrawPage's two pages as one job and answers EndDoc's result, or the first one that is not
// positive. After such a result the remaining steps are skipped, EndDoc included, and the context
// is still deleted.
int PrintTwoPages(const char* driver, const char* port, const char* job) {
    HDC dc = CreateDC(driver, "Printer", port, nullptr);
    if (!dc) return SP_ERROR;
    DOCINFO info;
    info.lpszDocName = job;
    int r = StartDoc(dc, &info);
    for (int page = 1; page <= 2 && r > 0; ++page) {
        r = StartPage(dc);
        if (r > 0) DrawPage(dc, page);
        if (r > 0) r = EndPage(dc);
    }
    if (r > 0) r = EndDoc(dc);
    DeleteDC(dc);
    return r;
}

// Runs a shell command and gathers its standard output. The exit status is not passed on, so a
// tool that fails shows up as missing text in the checks.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

bool HavePoppler() {
    return std::system(
               "command -v pdfinfo > /dev/null 2>&1 && command -v pdftotext > /dev/null "
               "2>&1 && command -v pdftoppm > /dev/null 2>&1") == 0;
}

// The mean difference of the two pictures over cells of cell x cell pixels, the largest of
// all cells (0 to 255 a channel): small when they show the same picture.
double WorstCellDifference(const Raster& a, const Raster& b, int cell) {
    // The differences keep their sign while a cell is summed, so shifted edges and smoothed
    // outlines largely cancel out; the absolute value comes after. One pixel black in one picture
    // and white in the other adds 765 / 1875 = 0.41 in a cell of 25. b must be at least as large
    // as a.
    double worst = 0;
    // Only whole cells are compared; 2550 x 3300 pixels divide evenly by 25, so no edge is lost
    // there.
    for (int cy = 0; cy + cell <= a.Height(); cy += cell)
        for (int cx = 0; cx + cell <= a.Width(); cx += cell) {
            double sum = 0;
            for (int y = cy; y < cy + cell; ++y)
                for (int x = cx; x < cx + cell; ++x)
                    for (int shift : {0, 8, 16})
                        sum += static_cast<int>((a.At(x, y) >> shift) & 0xFF) -
                               static_cast<int>((b.At(x, y) >> shift) & 0xFF);
            worst = std::max(worst, std::abs(sum) / (cell * cell * 3));
        }
    return worst;
}

TEST_F(PrintingTest, PdfDocumentHasItsPagesTextAndPicture) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_EQ(PrintTwoPages(kPdfDriverName, "P:\\", "Report (May)"), 1);
    ASSERT_EQ(OutputNames(), std::vector<std::string>{"Report (May).pdf"});
    const std::string pdf = (out_ / "Report (May).pdf").string();
    const std::string info = Output("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;  // Letter
    EXPECT_NE(info.find("Report (May)"), std::string::npos) << info;   // the title
    const std::string text = Output("pdftotext '" + pdf + "' -");
    const std::size_t first = text.find("Quarterly report");
    const std::size_t second = text.find("Second page total");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    // pdftotext ends each page with a form feed, so one must stand between the two texts.
    EXPECT_NE(text.find('\f', first), std::string::npos);  // on separate pages
    EXPECT_LT(text.find('\f', first), second);

    // Figures are paths: the images are the hatched box (its pixels) and the bitmap at its own
    // resolution.
    const std::string images = Output("pdfimages -f 1 -l 1 -list '" + pdf + "'");
    EXPECT_NE(images.find("   16     8  rgb"), std::string::npos) << images;
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 4) << images;  // 2 heads, 2 images

    // Rendered back at the device resolution, the page is the picture a memory context draws.
    const std::string png = (out_ / "page").string();
    ASSERT_EQ(
        std::system(
            ("pdftoppm -r 300 -f 1 -l 1 -png -singlefile '" + pdf + "' '" + png + "'").c_str()),
        0);
    const std::vector<std::uint8_t> bytes = testkit::read_bytes(png + ".png");
    std::optional<Raster> rendered = DecodePng(bytes);
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->Width(), 2550);
    ASSERT_EQ(rendered->Height(), 3300);
    // Another renderer draws the outlines and the text differently at the edges, so cells of 25 x
    // 25 pixels are compared by their mean instead of demanding equal pixels.
    EXPECT_LT(WorstCellDifference(*rendered, DrawnInMemory(2550, 3300, 1), 25), 20.0);
}

TEST_F(PrintingTest, PdfPagesTakePaperAndOrientationFromTheDeviceMode) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    DevMode m;
    m.fields = DM_ORIENTATION | DM_PAPERSIZE;
    m.orientation = DMORIENT_LANDSCAPE;
    m.paper_size = DMPAPER_A4;
    const std::vector<BYTE> bytes = WriteDevMode(m);
    HDC dc = CreateDC(kPdfDriverName, "PDF", "P:\\", bytes.data());
    ASSERT_TRUE(dc);
    DOCINFO info;
    info.lpszDocName = "Wide";
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    TextOut(dc, 100, 100, "landscape");
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string pdfinfo = Output("pdfinfo '" + (out_ / "Wide.pdf").string() + "'");
    // The page size comes from whole pixels: 3508 * 72 / 300 = 841.92 and 2480 * 72 / 300 = 595.2.
    EXPECT_NE(pdfinfo.find("841.92 x 595.2 pts"), std::string::npos) << pdfinfo;
}

TEST_F(PrintingTest, PngPagesEqualAMemoryContextsDrawing) {
    ASSERT_EQ(PrintTwoPages(kPngDriverName, "P:\\", "Sales"), 1);
    // The first page takes the job's name, the next one adds its number.
    ASSERT_EQ(OutputNames(), (std::vector<std::string>{"Sales-2.png", "Sales.png"}));
    for (int page = 1; page <= 2; ++page) {
        const std::string name = page == 1 ? "Sales.png" : "Sales-2.png";
        std::optional<Raster> png = DecodePng(testkit::read_bytes(out_ / name));
        ASSERT_TRUE(png);
        // The PNG driver stores pixels, so here the match must be exact.
        EXPECT_TRUE(*png == DrawnInMemory(2550, 3300, page)) << name;
    }
    // The driver without device modes prints the same Letter page.
    ASSERT_EQ(PrintTwoPages(kPlainPngDriverName, "P:\\", "Plain"), 1);
    std::optional<Raster> plain = DecodePng(testkit::read_bytes(out_ / "Plain.png"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(*plain == DrawnInMemory(2550, 3300, 1));
}

TEST_F(PrintingTest, OutputNeverReplacesAFileUnasked) {
    testkit::write_file(out_ / "Sales.png", "old");
    // A directory port: a fresh name beside the old file.
    ASSERT_EQ(PrintTwoPages(kPngDriverName, "P:\\", "Sales"), 1);
    // The job picks one free name, "Sales (2)", and its second page follows it.
    EXPECT_EQ(OutputNames(),
              (std::vector<std::string>{"Sales (2)-2.png", "Sales (2).png", "Sales.png"}));
    EXPECT_EQ(testkit::read_file(out_ / "Sales.png"), "old");
    EXPECT_TRUE(g_answers.asked.empty());

    // "FILE:" asks for the name; a cancelled dialog ends the job before it starts.
    EXPECT_EQ(PrintTwoPages(kPdfDriverName, "FILE:", "Job"), SP_USERABORT);
    g_answers.file = "P:\\Sales.png";  // an existing file: replaced only when the user says so
    EXPECT_EQ(PrintTwoPages(kPdfDriverName, "FILE:", "Job"), SP_USERABORT);
    EXPECT_EQ(testkit::read_file(out_ / "Sales.png"), "old");
    g_answers.replace = true;
    EXPECT_EQ(PrintTwoPages(kPdfDriverName, "LPT1:", "Job"), 1);
    // The contents follow the driver, not the extension of the chosen name.
    EXPECT_EQ(testkit::read_file(out_ / "Sales.png").substr(0, 5), "%PDF-");
    // The LPT1: port asks for a name just as FILE: does, which the last two entries show.
    EXPECT_EQ(g_answers.asked,
              (std::vector<std::string>{"file:Job", "file:Job", "replace:P:\\Sales.png", "file:Job",
                                        "replace:P:\\Sales.png"}));

    // Without an answering layer nothing is replaced, and no name can be asked.
    SetPrintFileCalls({});
    // The port names an existing file and nobody can agree to replace it, which is an error and
    // not a user's abort.
    EXPECT_EQ(PrintTwoPages(kPdfDriverName, "P:\\Sales.png", "Job"), SP_ERROR);
    EXPECT_EQ(PrintTwoPages(kPdfDriverName, "FILE:", "Job"), SP_ERROR);
    EXPECT_EQ(PrintTwoPages(kPdfDriverName, "P:\\new.pdf", "Job"), 1);
    EXPECT_TRUE(fs::exists(out_ / "new.pdf"));
}

int g_abort_calls = 0;
int g_abort_after = 0;
// Lets the first g_abort_after calls go on and answers 0, stop, from then on. With a limit of 1,
// the first call gives 1 <= 1, go on, and the second 2 <= 1, stop.
int AbortAfter(HDC, int) {
    return ++g_abort_calls <= g_abort_after;
}

TEST_F(PrintingTest, TheAbortProcedureStopsTheJobAndDropsItsFiles) {
    HDC dc = CreateDC(kPngDriverName, "PNG", "P:\\", nullptr);
    ASSERT_TRUE(dc);
    g_abort_calls = 0;
    g_abort_after = 1;
    EXPECT_EQ(SetAbortProc(dc, &AbortAfter), 1);
    DOCINFO info;
    info.lpszDocName = "Stopped";
    ASSERT_GT(StartDoc(dc, &info), 0);
    EXPECT_TRUE(QueryAbort(dc, 0));  // asks the procedure: the first call goes on
    EXPECT_GT(StartPage(dc), 0);
    // EndPage asks the procedure as well, and its one permitted call is used up, so the job ends.
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_FALSE(QueryAbort(dc, 0));
    EXPECT_EQ(EndDoc(dc), SP_ERROR);  // the job is gone
    EXPECT_TRUE(OutputNames().empty());

    // A new job starts afresh; AbortDoc drops its pages.
    g_abort_after = 100;
    // The call counter runs on from the first job, but stays well below 100.
    ASSERT_GT(StartDoc(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    // A finished page is on disk before the job ends, which is why AbortDoc has a file to remove.
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"Stopped.png"});
    EXPECT_EQ(AbortDoc(dc), 1);
    EXPECT_TRUE(OutputNames().empty());
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    DeleteDC(dc);
}

TEST_F(PrintingTest, EscapesRunADocument) {
    HDC dc = CreateDC(kPngDriverName, "PNG", "P:\\", nullptr);
    ASSERT_TRUE(dc);
    const std::string name = "Escaped";
    ASSERT_GT(Escape(dc, STARTDOC, static_cast<int>(name.size()), name.c_str(), nullptr), 0);
    // No StartPage is needed on this path: STARTDOC opens the first page, and NEWFRAME ends a page
    // and opens the next.
    DrawPage(dc, 1);
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    DrawPage(dc, 2);
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);  // the page opened last is dropped
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"Escaped-2.png", "Escaped.png"}));
    // A context deleted during its job leaves nothing behind.
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Gone", nullptr), 0);
    // Finishes a page of the new job, so there is output for DeleteDC to drop.
    EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"Escaped-2.png", "Escaped.png"}));
}

}  // namespace
}  // namespace merok::gdi
