// The tables of the libraries above the host services, as they registered them.
#include "qrlhost/neighbour_links.h"

namespace merok::host {
namespace {
DataObjectLinks g_data_object;
ReportLinks g_report;
ReportLayoutLinks g_report_layout;
}  // namespace

void SetDataObjectLinks(const DataObjectLinks& links) {
    g_data_object = links;
}
void SetReportLinks(const ReportLinks& links) {
    g_report = links;
}
void SetReportLayoutLinks(const ReportLayoutLinks& links) {
    g_report_layout = links;
}
const DataObjectLinks& DataObject() {
    return g_data_object;
}
const ReportLinks& Report() {
    return g_report;
}
const ReportLayoutLinks& ReportLayout() {
    return g_report_layout;
}

}  // namespace merok::host
