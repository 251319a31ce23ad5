// Inside graphics: what a printer context keeps (its driver, device mode and page), the job the
// spooler runs on it, and the outputs the drivers write. A page is always drawn into the page
// raster, which the PNG drivers write out. A vector output also receives, while a page is
// drawn, a sink of what each drawing call painted: by default the painted pixels (one colour
// regions as rectangles, the rest as images), and in place of them, where the drawing code
// can say so, the text itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/devmode.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/printers.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/region_data.h"
#include "platform/gdi/spooler.h"

namespace merok::gdi {

// A run of text as a vector output draws it: the face file and its pixel sizes, and each
// character's pen position on the baseline (page pixels).
struct SinkText {
    std::string font_file;
    int ppem_x = 0;
    int ppem_y = 0;
    std::string_view text;  // ANSI
    std::vector<int> pen_x;
    int baseline = 0;
    Pixel color = 0;
    RegionData clip;  // page pixels
};

// A path in page pixels: lines, and elliptic arcs given by centre, radii and the angles they
// run between (radians, counterclockwise on the page as Windows draws arcs).
struct SinkPath {
    struct Op {
        enum Kind { kMove, kLine, kArc, kClose } kind;
        double x = 0, y = 0;  // the point, or the arc's centre
        double rx = 0, ry = 0, from = 0, to = 0;
    };
    std::vector<Op> ops;
    SinkPath& MoveTo(double x, double y) {
        ops.push_back({Op::kMove, x, y});
        return *this;
    }
    SinkPath& LineTo(double x, double y) {
        ops.push_back({Op::kLine, x, y});
        return *this;
    }
    SinkPath& Arc(double cx, double cy, double rx, double ry, double from, double to) {
        ops.push_back({Op::kArc, cx, cy, rx, ry, from, to});
        return *this;
    }
    SinkPath& Close() {
        ops.push_back({Op::kClose});
        return *this;
    }
};

// A figure: its inside filled in one colour, its outline stroked with a pen of a width.
struct SinkFigure {
    SinkPath fill_path;
    bool fill = false;
    Pixel fill_color = 0;
    bool winding = false;
    SinkPath stroke_path;
    bool stroke = false;
    Pixel stroke_color = 0;
    double width = 1;
    bool round = false;  // round joins and caps (wide lines)
    RegionData clip;
};

// Pixels of a bitmap at their own resolution, placed on a rectangle of the page.
struct SinkImage {
    int width = 0;
    int height = 0;
    const std::vector<Pixel>* pixels = nullptr;  // rows top first
    RECT dest{};
    RegionData clip;
};

class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void Figure(const SinkFigure& figure) = 0;
    virtual void Image(const SinkImage& image) = 0;
    // Pixels set to one colour.
    virtual void FillRegion(const RegionData& region, Pixel color) = 0;
    // Pixels painted otherwise; their colours are those the page now holds.
    virtual void PaintPixels(const RegionData& region, const Raster& page) = 0;
    virtual void Text(const SinkText& text) = 0;
};

// While one lives, the drawing of its context reaches the sink only through explicit calls.
class SinkHold {
public:
    explicit SinkHold(DeviceContext& dc) : dc_(dc) { ++dc_.sink_held; }
    ~SinkHold() { --dc_.sink_held; }
    SinkHold(const SinkHold&) = delete;
    SinkHold& operator=(const SinkHold&) = delete;

private:
    DeviceContext& dc_;
};
// The sink drawing calls of the context feed now, or null.
inline PageSink* ActiveSink(const DeviceContext& dc) {
    return dc.sink_held == 0 ? dc.sink : nullptr;
}

struct PenInfo;

// For a figure drawn on a page with a vector output: when the output can take it as a path (no
// raster operation but copying, a solid brush or none, a solid pen or none), the sink, held
// while the figure's pixels are painted, and its colours. False otherwise: the pixels go.
class FigureSink {
public:
    FigureSink(DeviceContext& dc, const PenInfo& pen, bool filled);
    explicit operator bool() const { return sink_ != nullptr; }
    // The figure's fill and stroke colours set from the brush and pen; then to the sink, cut to
    // the context's clip.
    void Emit(SinkFigure figure);
    // A path of pixels centres through the points, as the pen strokes them.
    void EmitStroke(const std::vector<POINT>& points, bool closed);

private:
    DeviceContext& dc_;
    PageSink* sink_ = nullptr;
    std::optional<SinkHold> hold_;
    bool filled_ = false;
    bool pen_ = false;
    Pixel brush_color_ = 0;
    Pixel pen_color_ = 0;
    int pen_width_ = 1;
};

// Where a job's files go: one named file (the first page's, for page outputs) and, for a
// directory port, a directory in which the job's name gives a fresh file name.
class OutputFiles {
public:
    // The file for page n (1-based; 0 for a whole document): the name itself for page 0 and
    // 1, with "-n" before the extension for later pages.
    std::string NameFor(int page) const;
    // Opens a new file for writing; an existing one only when the user agreed to replace it.
    // Answers a spooler result (1, SP_USERABORT or SP_ERROR).
    int Create(int page, std::uint16_t& handle);
    // Removes the files made so far (an aborted job).
    void RemoveAll();

    std::string first;  // DOS path
    std::vector<std::string> made;
};

// Resolves the job's output: the DOCINFO's file, or the printer's port (a directory, a file,
// or, for "FILE:" and device ports, the name the print-to-file dialog gives). extension: what a
// name made in a directory ends with (".pdf"). A spooler result.
int ResolveOutput(const std::string& job, const char* output, const std::string& port,
                  std::string_view extension, OutputFiles& files);

class PageOutput {
public:
    virtual ~PageOutput() = default;
    virtual PageSink* Sink() { return nullptr; }
    // Spooler results: positive on success.
    virtual int StartPage() = 0;
    virtual int EndPage(const Raster& page) = 0;
    // Forgets the page begun (one never ended).
    virtual void DropPage() = 0;
    virtual int EndDoc() = 0;
    // Drops the job and what it wrote.
    virtual void Abort() = 0;
};

struct PageSetup {
    int width = 0;  // pixels
    int height = 0;
    int dpi_x = 300;
    int dpi_y = 300;
    bool color = true;
};

// Null (with result set) when the output cannot be started. The PDF output lives in a module
// of its own (`platform_pdf`, on cairo), loaded by the first PDF job from beside the program,
// so that a process that prints no PDF loads neither cairo nor the X libraries it brings.
std::unique_ptr<PageOutput> MakePdfOutput(OutputFiles files, const PageSetup& setup,
                                          const std::string& title, int& result);
// The PDF module's entry: a new output (the caller owns it), or null with *result set.
inline constexpr const char* kMakePdfOutputSymbol = "MerokMakePdfOutput";
using MakePdfOutputProc = PageOutput* (*)(OutputFiles* files, const PageSetup* setup,
                                          const char* title, int* result);
std::unique_ptr<PageOutput> MakePngOutput(OutputFiles files, const PageSetup& setup);

struct PrintJob {
    std::string name;
    std::unique_ptr<PageOutput> output;
    bool in_page = false;
    // The page was opened by an escape (STARTDOC, NEWFRAME), not by StartPage; one still open
    // at the end holds nothing and is dropped.
    bool auto_page = false;
    int pages = 0;
};

struct PrinterState {
    PrinterDriver driver;
    std::string device;
    std::string port;
    DevMode mode;
    PageSetup setup;
    bool information = false;
    ABORTPROC abort_proc = nullptr;
    bool aborted = false;  // the abort procedure stopped the job
    std::unique_ptr<PrintJob> job;
};

// The printer state of a context, or null for other contexts.
PrinterState* PrinterOf(DeviceContext& dc);
// Ends a job without output (a context deleted during its job).
void DropJob(DeviceContext& dc);

}  // namespace merok::gdi
