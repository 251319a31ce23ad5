// The report library's calls as the data object reaches them, with the stand-in that answers
// until the report library registers.
#include "qrlgrid/report_link.h"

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

constexpr ReportLinkTable kStandIn{NoPrintContext, NoInstance, NothingToDestroy};
const ReportLinkTable* g_link = &kStandIn;

}  // namespace

void SetReportLink(const ReportLinkTable* table) {
    g_link = table ? table : &kStandIn;
}

const ReportLinkTable& ReportLink() {
    return *g_link;
}

}  // namespace merok::grid
