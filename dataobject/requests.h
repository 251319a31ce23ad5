// Building the request matrices of a data object (queries and row edits) and running them.
#pragma once

#include <cstdint>

#include "platform/outside/qrlmat/qrlmat.h"
#include "qrlgrid/records.h"

namespace merok::grid {

// Request kinds.
enum : std::uint16_t { kRequestQuery = 1, kRequestInsert = 2, kRequestUpdate = 3, kRequestDelete = 4 };

// Refusals of a request.
enum : std::uint16_t {
    kRequestNoMemory = 5007,
    kRequestNoTable = 5100,
    kRequestNoRow = 5101,
    kRequestNoValues = 5102,
    kRequestReadOnly = 5103,
    kRequestBadKind = 5104,
    kRequestReadOnlyColumn = 5105,
    kRequestNoColumn = 5106,
    kRequestNoConnection = 5150,
    kRequestSqlWithReferences = 5155,
    kRequestNoCriterionForm = 5157,
    kRequestNoDatabase = 5167,
    kRequestCellTooLong = 5819,
};

// The request of the kind for the object's query definition or pending edit: 0 with *out the
// new matrix, else the refusal with *out null. A query clears the result's read-only flag and
// sets it again for SQL text, joins, group and calculated columns.
std::uint16_t BuildRequest(ScreenObjectRecord* object, MatrixHandle* out, std::uint16_t kind);

}  // namespace merok::grid
