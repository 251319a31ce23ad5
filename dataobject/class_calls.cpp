// The data object's calls for the script class of data objects: whether a description's current
// row has pending changes, and a new result made the object's own.
#include "dataobject/internal.h"
#include "platform/user/dispatch.h"
#include "platform/user/messages.h"
#include "qrlgrid/qrlgrid.h"

using namespace merok::grid;

namespace {

// Some cell of the update matrix's row 1 holds a value, among the description's columns.
bool UpdateRowHolds(const DataDescription& d) {
    const auto columns = static_cast<std::int32_t>(ListCount(d.columns));
    for (std::int32_t c = 1; c <= columns; ++c) {
        std::uint16_t type = 0;
        std::int32_t length = -1;
        if (MatrixGetCellInfo(d.update_matrix, 1, c, &type, &length) != 0) return false;
        if (length > 0 || (length == 0 && type != 1)) return true;
    }
    return false;
}

}  // namespace

extern "C" {

std::uint8_t DBHASROWBEENMODIFIED(DataObjectState* state, DataDescription* d) {
    if (!state || !d) return 0;
    namespace u = merok::user;
    if (d->in_edit_state && state->entry_field &&
        u::SendMessage(u::HWND{state->entry_field}, u::EM_GETMODIFY, 0, 0))
        return 1;
    if (d->row_command == kRowDelete && d->cell_matrix != MatrixHandle{}) {
        std::int32_t marked = 0;
        if (MatrixLocateMarkedRow(d->cell_matrix, 0, &marked) == 0 &&
            marked == d->current_row + 5)  // five header rows
            return 1;
    }
    if (d->update_matrix == MatrixHandle{}) return 0;
    if (d->row_command == kRowNew) return 1;
    return UpdateRowHolds(*d) ? 1 : 0;
}

std::uint16_t DBUSENEWRESULT(ScreenObjectRecord* object, MatrixHandle result, std::uint16_t keep) {
    return ApplyResultMatrix(object, result, static_cast<std::int16_t>(keep));
}

}  // extern "C"
