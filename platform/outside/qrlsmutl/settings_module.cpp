// The date and time settings, from the utility module's shared settings.
#include <cstdio>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlsmutl/qrlsmutl.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::outside {

// Fills the caller's structure from the shared ApplicationGlobals, putting a default where a
// separator is 0 or a text is null. The numbers are copied unchanged. Each request is logged here
// first, and the log lives as long as the program.
CallLog& SmUtlCalls() {
    static CallLog log;
    return log;
}

}  // namespace merok::outside

namespace {

template <std::size_t N>
void CopyText(char (&field)[N], const char* text, const char* fallback) {
    // snprintf cuts the text to N - 1 characters and terminates it, so 16 bytes hold 15
    // characters. Only null takes the fallback; an empty text stays empty.
    std::snprintf(field, N, "%s", text ? text : fallback);
}

}  // namespace

extern "C" {

std::int16_t SmUtlGetDateTimeSettings(SmDateTimeSettings* out) {
    merok::outside::SmUtlCalls().Add("SmUtlGetDateTimeSettings");
    // A null out is refused, but only after being logged.
    if (!out) return -1;
    const ApplicationGlobals& g = *UtilGetAppGlobals();
    out->date_separator = g.date_separator ? g.date_separator : '/';
    out->time_separator = g.time_separator ? g.time_separator : ':';
    out->date_order = g.date_order;
    out->time_format = g.time_format;
    out->time_leading_zero = g.time_leading_zero;
    CopyText(out->am_text, g.am_text, "AM");
    CopyText(out->pm_text, g.pm_text, "PM");
    CopyText(out->short_date, g.short_date, "m/d/yy");
    CopyText(out->long_date, g.long_date, "mmmm dd, yyyy");
    return 0;
}

// The module's ordinal table, read by the module loader.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    static const merok::kernel::ModuleExport kExports[] = {
        {1, "SmUtlGetDateTimeSettings", merok::kernel::ExportAddress(SmUtlGetDateTimeSettings)},
    };
    static const merok::kernel::ModuleDefinition kDefinition{"QRLSMUTL", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
