// The calls the data object makes on the report library, which lies above it: the report
// library registers its implementation when it starts (SetReportLink); until then, and in
// tests, a stand-in answers: no print context, no report instance made or freed, and a
// default report (an empty title and the default flag) stored after the data object's record.
#pragma once

#include <cstdint>

extern "C" struct DataObjectState;
extern "C" struct ContainerDataRecord;

namespace merok::grid {

struct ReportLinkTable {
    // The process's print context (APIPRINTHANDLE); null when none.
    void* (*print_handle)();
    // QLPRINTCREATEINSTANCE: 0, 1 when the object has an instance, -1 or a heap code.
    std::int16_t (*create_instance)(void* print_context, DataObjectState* state);
    // QLPRINTDESTROYINSTANCE: 0 or a negative code.
    std::int16_t (*destroy_instance)(DataObjectState* state);
    // QLPRINTSAVE: appends the report definition to the value; 0 or -1.
    std::int16_t (*save)(DataObjectState* state, ContainerDataRecord* value);
    // QLPRINTRESTORE: reads it back in the layout of the version; 0 or -1.
    std::int16_t (*restore)(DataObjectState* state, ContainerDataRecord* value,
                            std::uint16_t version);
};

// Installs the report library's calls; null puts the stand-in back.
void SetReportLink(const ReportLinkTable* table);
const ReportLinkTable& ReportLink();

}  // namespace merok::grid
