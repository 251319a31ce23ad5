// The report library's calls, bound by name, or the stand-in (report_calls.h).
#include "classes/report_calls.h"

#include <optional>

#include "platform/kernel/module_loader.h"

namespace merok::adt {
namespace {

int g_preview_token;

const char* NoTitle(void*) {
    return "";
}
std::int16_t PrintDone(const char*, std::uint32_t, DataObjectState*) {
    return 0;
}
std::int16_t KeepFlag(void*, std::uint16_t) {
    return 0;
}
// The token's address only serves as a non-null answer, which callers take as an opened preview.
void* OpenPreview(std::uint32_t, void*, void*, std::uint32_t) {
    return &g_preview_token;
}
std::uint16_t LoopReturns() {
    return 0;
}
ReportCalls::MessageLoop Loop(void*) {
    return &LoopReturns;
}
std::int16_t SetupDone(void*, std::uint32_t, void*) {
    return 0;
}

constexpr ReportCalls kStandIn{&NoTitle, &PrintDone, &KeepFlag, &OpenPreview, &Loop, &SetupDone};

template <class F>
void Bind(kernel::HMODULE module, const char* name, F& call) {
    if (void* address = kernel::GetProcAddress(module, name)) call = reinterpret_cast<F>(address);
}

ReportCalls Bound() {
    ReportCalls calls = kStandIn;
    kernel::HMODULE module = kernel::GetModuleHandle("QRLRPT");
    if (!module) module = kernel::LoadLibrary("QRLRPT");
    // Module values below 32 are load error codes, not handles.
    if (module < 32) return calls;
    Bind(module, "QLREPORTGETTITLE", calls.get_title);
    Bind(module, "QLPRINTDIALOG", calls.print_dialog);
    Bind(module, "QLREPORTSETRUNTIME", calls.set_runtime);
    Bind(module, "QLREPORTPREVIEW", calls.preview);
    Bind(module, "QLREPORTGETMESSAGELOOPFN", calls.message_loop);
    Bind(module, "QLPRINTSETUPPRINTER", calls.setup_printer);
    return calls;
}

std::optional<ReportCalls>& Current() {
    static std::optional<ReportCalls> current;
    return current;
}

}  // namespace

// The reference points into the shared table, so do not keep it across SetReportCalls.
const ReportCalls& Report() {
    if (!Current()) Current() = Bound();
    return *Current();
}

void SetReportCalls(const ReportCalls* calls) {
    if (calls)
        Current() = *calls;
    else
        Current().reset();
}

}  // namespace merok::adt
