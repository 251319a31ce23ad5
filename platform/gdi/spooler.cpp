/*
 * Runs print jobs on printer contexts and answers the older printer escapes through the same
 * calls. StartDoc chooses the output file and creates a PDF or PNG output, or none, depending on
 * the driver; the job then stays in the PrinterState until EndJob removes it. Pages come between
 * StartDoc and EndDoc as pairs of StartPage and EndPage: while one is open, the context's sink is
 * the one its output supplies, and EndPage passes the page on to that output. Calls that find no
 * job return SP_ERROR, and a failing page aborts the whole job.
 */
#include "platform/gdi/spooler.h"

#include <algorithm>
#include <filesystem>

#include "platform/gdi/page_output.h"
#include "platform/kernel/dos_file.h"
#include "platform/kernel/module_loader.h"

namespace merok::gdi {

namespace dos = kernel::dos;

namespace {

// How many numbered names a directory port tries before the job fails.
constexpr int kMaxNumberedNames = 999;
constexpr const char* kUntitled = "Untitled";

// One set of callbacks for the whole process, replaced by SetPrintFileCalls. Either callback may
// be missing, so each is tested before use.
PrintFileCalls& FileCalls() {
    static PrintFileCalls calls;
    return calls;
}

bool Exists(const std::string& path) {
    std::uint16_t attr = 0;
    return dos::GetAttributes(path, attr) == dos::kOk;
}

bool IsDirectory(const std::string& path) {
    dos::HostPath hp;
    if (path.empty() || dos::Resolve(path, hp) != dos::kOk || !hp.exists) return false;
    // The error-code form reports failure by returning false instead of throwing, so an unreadable
    // path simply counts as no directory.
    std::error_code ec;
    return std::filesystem::is_directory(hp.host, ec);
}

// A device port such as "LPT1:" or "FILE:": a name ending in a colon, no path in it.
bool IsDevicePort(const std::string& port) {
    return port.empty() || (port.back() == ':' && port.find_first_of("\\/") == std::string::npos);
}

// The job's name as a file name: characters DOS names cannot hold become "_", so the name
// never leaves the directory.
std::string FileStem(const std::string& job) {
    std::string stem;
    for (char c : job) {
        // A plain char may be signed, and then bytes from 0x80 up would compare below 0x20 and be
        // replaced. As an example, "a/b: c." becomes "a_b_ c", the final dot being dropped by the
        // loop below.
        const auto u = static_cast<unsigned char>(c);
        stem += (u < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
                    ? '_'
                    : c;
    }
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
    return stem.empty() ? kUntitled : stem;
}

std::string JoinDos(std::string dir, const std::string& name) {
    // Nothing is added after a colon, because a backslash there would turn a drive's current
    // directory into its root.
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
    return dir + name;
}

// Both pointers are set or both are null, so callers test dc alone.
struct Printer {
    DeviceContext* dc = nullptr;
    PrinterState* state = nullptr;
};

// The printer context behind a handle (not an information context), or nothing.
Printer PrinterContext(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    PrinterState* state = dc ? PrinterOf(*dc) : nullptr;
    if (!state || state->information) return {};
    return {dc, state};
}

// Abort has to come before the reset, which destroys the output. The sink belongs to that output,
// so it is cleared as well and later drawing cannot reach a dead object.
void EndJob(Printer p, bool abort) {
    if (abort && p.state->job && p.state->job->output) p.state->job->output->Abort();
    p.state->job.reset();
    p.dc->sink = nullptr;
}

int OpenPage(Printer p) {
    PrintJob& job = *p.state->job;
    if (job.in_page) return SP_ERROR;
    if (job.output) {
        // The output goes first: if it refuses the page, neither the sink nor in_page has changed.
        // Ending the job after a failure is left to StartPage.
        const int r = job.output->StartPage();
        if (r < 0) return r;
        p.dc->sink = job.output->Sink();
    }
    if (p.dc->page) p.dc->page->Fill(kWhitePixel);
    job.in_page = true;
    return 1;
}

}  // namespace

// The first page keeps the name as given and later ones get a number before the extension:
// "out.pdf" gives "out-3.pdf" for page 3. A dot before the last separator belongs to a directory,
// so "my.dir\out" gives "my.dir\out-2".
std::string OutputFiles::NameFor(int page) const {
    if (page <= 1) return first;
    const std::size_t sep = first.find_last_of("\\/:");
    const std::size_t dot = first.rfind('.');
    const std::string suffix = "-" + std::to_string(page);
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return first + suffix;
    return first.substr(0, dot) + suffix + first.substr(dot);
}

int OutputFiles::Create(int page, std::uint16_t& handle) {
    const std::string name = NameFor(page);
    bool replace = false;
    if (Exists(name)) {
        const PrintFileCalls& calls = FileCalls();
        // With nobody to ask, an existing file is left alone and the job fails; a refusal is
        // reported as the user's abort instead.
        if (!calls.confirm_replace) return SP_ERROR;
        if (!calls.confirm_replace(name.c_str())) return SP_USERABORT;
        replace = true;
    }
    dos::OpenMode mode;
    mode.access = dos::Access::kWrite;
    mode.share = dos::Share::kDenyWrite;
    mode.create = true;
    mode.create_new = !replace;
    if (dos::Open(name, mode, handle) != dos::kOk) return SP_ERROR;
    // Listed only once the open has succeeded, so RemoveAll deletes files this job opened and not
    // one the user declined to replace.
    made.push_back(name);
    return 1;
}

void OutputFiles::RemoveAll() {
    for (const std::string& name : made) dos::DeleteFile(name);
    made.clear();
}

// Tries the sources in order: the caller's file name, a directory port, a device port that asks
// the user, and last the port itself as a file name. It only picks the name; the file is made
// later by OutputFiles::Create. The extension is added just for directory ports.
int ResolveOutput(const std::string& job, const char* output, const std::string& port,
                  std::string_view extension, OutputFiles& files) {
    if (output && *output) {
        files.first = output;
        return 1;
    }
    if (IsDirectory(port)) {
        const std::string stem = FileStem(job);
        // The first free name wins: "Report.pdf", then "Report (2).pdf", up to number 999.
        for (int n = 1; n <= kMaxNumberedNames; ++n) {
            std::string name = stem;
            if (n > 1) name += " (" + std::to_string(n) + ")";
            name += extension;
            const std::string path = JoinDos(port, name);
            if (!Exists(path)) {
                files.first = path;
                return 1;
            }
        }
        return SP_ERROR;
    }
    if (IsDevicePort(port)) {
        const PrintFileCalls& calls = FileCalls();
        if (!calls.ask_file) return SP_ERROR;
        std::string path;
        if (!calls.ask_file(job.c_str(), path) || path.empty()) return SP_USERABORT;
        files.first = path;
        return 1;
    }
    files.first = port;
    return 1;
}

void DropJob(DeviceContext& dc) {
    if (!dc.printer || !dc.printer->job) return;
    EndJob({&dc, dc.printer.get()}, true);
}

void SetPrintFileCalls(const PrintFileCalls& calls) {
    FileCalls() = calls;
}

std::unique_ptr<PageOutput> MakePdfOutput(OutputFiles files, const PageSetup& setup,
                                          const std::string& title, int& result) {
    // Loaded once, for the rest of the process.
    static const MakePdfOutputProc make = [] {
        // Module handles below 32 are error codes. A failed load is remembered like a good one, so
        // later jobs fail without another try.
        const kernel::HMODULE module = kernel::LoadLibrary("platform_pdf");
        return module < 32 ? nullptr
                           : reinterpret_cast<MakePdfOutputProc>(
                                 kernel::GetProcAddress(module, kMakePdfOutputSymbol));
    }();
    if (!make) {
        result = SP_ERROR;
        return nullptr;
    }
    // files is this function's own copy and ends with the call, so the maker has to take over its
    // contents rather than keep the pointer.
    return std::unique_ptr<PageOutput>(make(&files, &setup, title.c_str(), &result));
}

int StartDoc(HDC hdc, const DOCINFO* info) {
    Printer p = PrinterContext(hdc);
    if (!p.dc || p.state->job) return SP_ERROR;
    auto job = std::make_unique<PrintJob>();
    job->name = info && info->lpszDocName ? info->lpszDocName : "";
    const PrinterOutput kind = p.state->driver.output;
    if (kind != PrinterOutput::kNone) {
        OutputFiles files;
        const int r = ResolveOutput(job->name, info ? info->lpszOutput : nullptr, p.state->port,
                                    kind == PrinterOutput::kPdf ? ".pdf" : ".png", files);
        if (r < 0) return r;
        if (kind == PrinterOutput::kPdf) {
            int result = 1;
            job->output = MakePdfOutput(std::move(files), p.state->setup, job->name, result);
            if (!job->output) return result;
        } else {
            job->output = MakePngOutput(std::move(files), p.state->setup);
        }
    }
    p.state->aborted = false;
    // The job is installed only after its output exists, so each failure above leaves the context
    // without a job and StartDoc can be called again.
    p.state->job = std::move(job);
    return 1;
}

int StartPage(HDC hdc) {
    Printer p = PrinterContext(hdc);
    if (!p.dc || !p.state->job) return SP_ERROR;
    PrintJob& job = *p.state->job;
    // The STARTDOC and NEWFRAME escapes have already opened a page. The first StartPage after them
    // takes over that page instead of opening a second one, and from then on it counts as an
    // ordinary page.
    if (job.in_page && job.auto_page) {
        job.auto_page = false;
        return 1;
    }
    const int r = OpenPage(p);
    if (r < 0) EndJob(p, true);
    return r;
}

int EndPage(HDC hdc) {
    Printer p = PrinterContext(hdc);
    if (!p.dc || !p.state->job || !p.state->job->in_page) return SP_ERROR;
    PrintJob& job = *p.state->job;
    p.dc->sink = nullptr;
    job.in_page = false;
    job.auto_page = false;
    // The abort procedure is asked before the page goes to the output. A zero answer ends the job,
    // and aborted stays set until the next StartDoc so that QueryAbort keeps answering no.
    if (p.state->abort_proc && !p.state->abort_proc(hdc, 0)) {
        p.state->aborted = true;
        EndJob(p, true);
        return SP_APPABORT;
    }
    ++job.pages;
    if (job.output) {
        const int r = job.output->EndPage(*p.dc->page);
        if (r < 0) {
            EndJob(p, true);
            return r;
        }
    }
    return 1;
}

int EndDoc(HDC hdc) {
    Printer p = PrinterContext(hdc);
    if (!p.dc || !p.state->job) return SP_ERROR;
    PrintJob& job = *p.state->job;
    if (job.in_page) {
        // An automatic page that no StartPage took over is dropped. STARTDOC, NEWFRAME, ENDDOC
        // therefore yields one page: NEWFRAME finishes the first and opens a second, which is
        // discarded here.
        if (job.auto_page) {
            if (job.output) job.output->DropPage();
            job.in_page = false;
            p.dc->sink = nullptr;
        } else if (const int r = EndPage(hdc); r < 0) {
            // A failed EndPage has already ended the job, so the job reference must not be used
            // again.
            return r;
        }
    }
    const int r = job.output ? job.output->EndDoc() : 1;
    EndJob(p, r < 0);
    return r < 0 ? r : 1;
}

int AbortDoc(HDC hdc) {
    Printer p = PrinterContext(hdc);
    if (!p.dc || !p.state->job) return SP_ERROR;
    EndJob(p, true);
    return 1;
}

// Needs no job, and EndJob leaves the procedure in place, so it holds for later jobs on the same
// context.
int SetAbortProc(HDC hdc, ABORTPROC proc) {
    Printer p = PrinterContext(hdc);
    if (!p.dc) return SP_ERROR;
    p.state->abort_proc = proc;
    return 1;
}

BOOL QueryAbort(HDC hdc, int) {
    Printer p = PrinterContext(hdc);
    if (!p.dc || p.state->aborted) return kFalse;
    if (!p.state->abort_proc) return kTrue;
    return p.state->abort_proc(hdc, 0) ? kTrue : kFalse;
}

int Escape(HDC hdc, int escape, int count, const void* in, void* out) {
    DeviceContext* dc = LookupDC(hdc);
    PrinterState* state = dc ? PrinterOf(*dc) : nullptr;
    if (!state) return 0;
    auto put_point = [&](int x, int y) {
        if (!out) return 0;
        *static_cast<POINT*>(out) = {x, y};
        return 1;
    };
    switch (escape) {
        case QUERYESCSUPPORT: {
            if (!in) return 0;
            // Keep this list in step with the cases of both switches, since programs rely on it to
            // decide which escapes to send.
            constexpr int kSupported[] = {NEWFRAME,        ABORTDOC,          QUERYESCSUPPORT,
                                          SETABORTPROC,    STARTDOC,          ENDDOC,
                                          GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETSCALINGFACTOR};
            const int asked = *static_cast<const int*>(in);
            return std::find(std::begin(kSupported), std::end(kSupported), asked) !=
                           std::end(kSupported)
                       ? 1
                       : 0;
        }
        case GETPHYSPAGESIZE:
            return put_point(state->setup.width, state->setup.height);
        case GETPRINTINGOFFSET:
        case GETSCALINGFACTOR:
            return put_point(0, 0);
        default:
            break;
    }
    // The queries above also work on an information context; the escapes below act on a job and
    // need a real printer context.
    if (state->information) return 0;
    switch (escape) {
        case SETABORTPROC:
            return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<void*>(in)));
        case STARTDOC: {
            // The name is count bytes long and need not end in a zero, so it is copied into a
            // string first. A negative count is taken as 0.
            const std::string name = in ? std::string(static_cast<const char*>(in),
                                                      static_cast<std::size_t>(std::max(count, 0)))
                                        : std::string();
            DOCINFO info;
            info.lpszDocName = name.c_str();
            int r = StartDoc(hdc, &info);
            if (r < 0) return r;
            r = StartPage(hdc);
            // Set only on success: a failed StartPage has already removed the job, and state->job
            // would be null.
            if (r > 0) state->job->auto_page = true;
            return r;
        }
        case NEWFRAME: {
            int r = EndPage(hdc);
            if (r < 0) return r;
            r = StartPage(hdc);
            if (r > 0) state->job->auto_page = true;
            return r;
        }
        case ENDDOC:
            return EndDoc(hdc);
        case ABORTDOC:
            return AbortDoc(hdc);
        default:
            return 0;
    }
}

}  // namespace merok::gdi
