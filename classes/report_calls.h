// The calls the data class makes on the report library (QRLRPT): the report's title, the print
// dialog, the run-time flag, the preview and the message loop it runs in, the printer set-up.
// They are bound by name when the library is there; otherwise a stand-in answers what the
// callers rely on: an empty title, a print and a set-up that are done at once, and a preview
// whose message loop returns at once.
#pragma once

#include <cstdint>

extern "C" struct DataObjectState;

namespace merok::adt {

struct ReportCalls {
    // QLREPORTGETTITLE: the report's title, null for a null instance.
    const char* (*get_title)(void* instance);
    // QLPRINTDIALOG: 0 done, negative on failure.
    std::int16_t (*print_dialog)(const char* title, std::uint32_t owner, DataObjectState* state);
    // QLREPORTSETRUNTIME: the print context's run-time flag.
    std::int16_t (*set_runtime)(void* print_context, std::uint16_t flag);
    // QLREPORTPREVIEW: the preview opened, null when none could be.
    void* (*preview)(std::uint32_t owner, void* instance, void* close_procedure,
                     std::uint32_t data);
    // QLREPORTGETMESSAGELOOPFN: the loop that runs while a preview is open; null for none.
    using MessageLoop = std::uint16_t (*)();
    MessageLoop (*message_loop)(void* print_context);
    // QLPRINTSETUPPRINTER: 0 done, negative on failure.
    std::int16_t (*setup_printer)(void* print_context, std::uint32_t owner, void* scratch);
};

// The report library's calls, or the stand-in's where the library or a call is missing.
const ReportCalls& Report();
// Puts other calls in their place (tests); null binds the library's again.
void SetReportCalls(const ReportCalls* calls);

}  // namespace merok::adt
