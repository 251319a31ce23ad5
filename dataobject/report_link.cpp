// The report library's calls as the data object reaches them, with the stand-in that answers
// until the report library registers.
#include "qrlgrid/report_link.h"

#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlhost/container.h"

namespace merok::grid {
namespace {

void* NoPrintContext() {
    return nullptr;
}
std::int16_t NoInstance(void*, DataObjectState*) {
    return 0;
}
std::int16_t NothingToDestroy(DataObjectState*) {
    return 0;
}

// The default report: an empty title and the default-report flag, nothing more.
std::int16_t SaveDefaultReport(DataObjectState*, ContainerDataRecord* value) {
    CONTAINERWRITESTRING(value, "");
    const std::uint8_t is_default = 1;
    return CONTAINERWRITE(value, &is_default, 1) == 1 ? 0 : -1;
}
std::int16_t RestoreDefaultReport(DataObjectState*, ContainerDataRecord* value, std::uint16_t) {
    char* title = nullptr;
    CONTAINERREADSTRING(value, &title);
    UtilStringFree(&title);
    std::uint8_t is_default = 0;
    return CONTAINERREAD(value, &is_default, 1) == 1 ? 0 : -1;
}

constexpr ReportLinkTable kStandIn{NoPrintContext, NoInstance, NothingToDestroy,
                                   SaveDefaultReport, RestoreDefaultReport};
const ReportLinkTable* g_link = &kStandIn;

}  // namespace

void SetReportLink(const ReportLinkTable* table) {
    g_link = table ? table : &kStandIn;
}

const ReportLinkTable& ReportLink() {
    return *g_link;
}

}  // namespace merok::grid
