// Result matrices: fitting the result description's columns to a new result, the header-only
// result, copying a matrix in, and the type names of result fields.
#include <cstring>
#include <string>

#include "dataobject/internal.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

// Fits a data object's result description to a result matrix and builds matrices for it from the
// query columns or from another matrix. The layout shared here has five header rows, with column
// names in row 3 and type names in row 4, so the first record sits in row 6. The result
// description holds one matrix at a time, and whoever replaces it destroys the old one and sets
// total_rows to match the new one.
constexpr std::int32_t kHeaderRows = 5;

// Text longer than the limit still counts as read and is taken as far as it fits; any other error
// code makes the read fail.
bool ReadHeader(MatrixHandle m, std::int32_t row, std::int32_t column, std::size_t limit,
                std::string& out) {
    std::vector<char> buffer(limit + 1, '\0');
    std::int32_t length = 0;
    const std::uint16_t code = MatrixGetCell(m, row, column, buffer.data(),
                                             std::int32_t(buffer.size()), kMatrixString, &length);
    if (code != 0 && code != kMatrixBufferTooSmall) return false;
    out.assign(buffer.data());
    return true;
}

}  // namespace

// The comparison ignores case, and NUMBER and DOUBLE share one type. A null or unknown name gives
// kColumnUndefined, so callers need no check of their own.
std::uint8_t DataTypeOf(const char* name) {
    static constexpr struct {
        const char* name;
        std::uint8_t type;
    } kTypes[] = {{"TEXT", kColumnText},       {"DATETIME", kColumnDateTime},
                  {"DATE", kColumnDate},       {"TIME", kColumnTime},
                  {"NUMBER", kColumnNumber},   {"DOUBLE", kColumnNumber},
                  {"INTEGER", kColumnInteger}, {"BYTE", kColumnByte},
                  {"RTF", kColumnRtf},         {"GRAPHIC", kColumnGraphic}};
    if (!name) return kColumnUndefined;
    for (const auto& t : kTypes)
        if (strcasecmp(name, t.name) == 0) return t.type;
    return kColumnUndefined;
}

// A keep of -1 stands for SQL text, where the header names decide how many columns there are;
// otherwise keep is the number of columns retained. Once the header is being read, the matrix is
// either stored in the description or destroyed, so the caller must not use it after a failure
// there.
std::uint16_t ApplyResultMatrix(ScreenObjectRecord* object, MatrixHandle result,
                                std::int16_t keep) {
    if (!object) return static_cast<std::uint16_t>(-1);
    DataObjectState* state = object->data_state;
    if (!state) return static_cast<std::uint16_t>(-2);
    std::int32_t rows = 0, columns = 0;
    if (result != MatrixHandle{}) {
        std::uint16_t kind = 0;
        MatrixGetSize(result, &kind, &rows, &columns);
    }
    DataDescription& d = state->result;
    if (d.cell_matrix != MatrixHandle{}) MatrixDestroy(d.cell_matrix);
    d.cell_matrix = MatrixHandle{};
    const bool sql_text = keep == -1;
    if (sql_text) keep = static_cast<std::int16_t>(DBGETNUMQUERYCOLUMNS(state, state->query.columns));
    // Pairs beyond the kept count go, from the end.
    DataDescription* shown = state->current;
    // DeleteColumnPair is given no description, so the result is made current for the deletions
    // and the former one is put back afterwards. With 7 columns and a keep of 5, positions 7 and
    // then 6 go.
    state->current = &d;
    while (ListCount(d.columns) > std::uint32_t(keep < 0 ? 0 : keep))
        DeleteColumnPair(object, static_cast<std::uint16_t>(ListCount(d.columns)));
    state->current = shown;
    // A null result leaves columns at 0, so this loop is skipped and the object ends with no
    // matrix and no rows.
    for (std::int32_t i = 1; i <= columns; ++i) {
        std::string name, type;
        // A header that cannot be read leaves the object without a result: the new matrix goes.
        if (!ReadHeader(result, 3, i, 128, name)) {
            MatrixDestroy(result);
            return static_cast<std::uint16_t>(-1);
        }
        // SQL text ends at the first empty name, other results at the kept count. With 2 query
        // columns and 4 named result columns, SQL text retypes columns 1 and 2 and adds 3 and 4.
        if (sql_text ? name.empty() : i > keep) break;
        if (!ReadHeader(result, 4, i, 16, type)) {
            MatrixDestroy(result);
            return static_cast<std::uint16_t>(-1);
        }
        const std::uint8_t code = DataTypeOf(type.c_str());
        if (i > keep) {
            DataColumn* q = DBCOLADD(object, name.c_str(), name.c_str(), type.c_str(),
                                     static_cast<std::uint16_t>(name.size() + 2));
            if (!q || !q->twin) continue;
            q->twin->data_type_value = code;
            q->run_only = q->twin->run_only = 1;
        } else if (auto* c = static_cast<DataColumn*>(ListAt(d.columns, std::uint32_t(i - 1)))) {
            UtilStringAssign(&c->data_type, type.c_str());
            c->data_type_value = code;
            // Only a missing label is filled from the header, so a label already set survives.
            if (sql_text && (!c->label_string || !*c->label_string))
                UtilStringAssign(&c->label_string, name.c_str());
        }
    }
    d.cell_matrix = result;
    // A matrix of 12 rows gives 7 records; one shorter than its header counts as empty.
    d.total_rows = result != MatrixHandle{} ? rows - kHeaderRows : 0;
    if (d.total_rows < 0) d.total_rows = 0;
    if (d.total_rows == 0) RepaintObject(state);
    if (const std::int16_t status = ReinitializeGraphics(state); status == -5002)
        return static_cast<std::uint16_t>(status);
    DrawRepaintObject(object);
    if (state->status_bar != StatusBarHandle{}) StatusBarUpdatePane(state->status_bar, 9, 1);
    return 0;
}

}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

// Only a server spelled exactly LOCAL, without a connection alias, counts as having no database; a
// null server counts as having one.
std::uint16_t DBHASDATABASE(ScreenObjectRecord* object) {
    const DataObjectState* s = object ? object->data_state : nullptr;
    if (!s) return 0;
    if (!s->server || std::strcmp(s->server, "LOCAL") != 0) return 1;
    return s->connection_alias && *s->connection_alias ? 1 : 0;
}

// The new matrix is finished before the old one is destroyed, so a failure leaves the present
// result as it was.
std::uint16_t DBCREATEFAKERESULT(DataObjectState* state) {
    if (!state) return static_cast<std::uint16_t>(-1);
    MatrixHandle m{};
    if (MatrixCreate(3, 0, 0, -1, -1, &m) != 0) return static_cast<std::uint16_t>(-1);
    const std::uint32_t count = ListCount(state->query.columns);
    bool ok = MatrixAddColumns(m, 0, std::int32_t(count)) == 0 && MatrixAddRows(m, 0, 5) == 0;
    std::int32_t j = 0;
    for (UtilListNode* n = state->query.columns ? state->query.columns->first : nullptr; ok && n;
         n = n->next) {
        auto* c = static_cast<DataColumn*>(n->element);
        const std::int32_t size = 32000;
        ++j;
        ok = MatrixSetCell(m, 3, j, kMatrixString, c->label_string, 0) == 0 &&
             MatrixSetCell(m, 4, j, kMatrixString, c->data_type, 0) == 0 &&
             MatrixSetCell(m, 5, j, kMatrixLong, &size, 4) == 0;
    }
    if (!ok) {
        MatrixDestroy(m);
        return static_cast<std::uint16_t>(-1);
    }
    if (state->result.cell_matrix != MatrixHandle{}) MatrixDestroy(state->result.cell_matrix);
    state->result.cell_matrix = m;
    state->result.total_rows = 0;
    state->result.current_row = 0;
    // With header rows only there is no cell to stand on, so the current row and column are
    // cleared too.
    state->result.current_column = nullptr;
    return 0;
}

// Works only for the three data object types without a database. The source is only read and stays
// with the caller.
void DBTRANSFER(ScreenObjectRecord* object, MatrixHandle source, std::int16_t column_offset,
                std::int16_t row_offset) {
    if (!object || !object->data_state) return;
    if (object->type != kObjectDataObject && object->type != kObjectDataObjectForm &&
        object->type != kObjectDataObjectTable)
        return;
    if (DBHASDATABASE(object)) return;
    DataDescription& d = object->data_state->result;
    if (d.cell_matrix != MatrixHandle{}) MatrixDestroy(d.cell_matrix);
    d.cell_matrix = MatrixHandle{};
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    if (MatrixGetSize(source, &kind, &rows, &columns) != 0) return;
    // An offset outside the source falls back to 0 instead of failing. With 10 source rows and a
    // row offset of 2, 8 rows are copied and source row 3 lands in row 6.
    if (row_offset < 0 || row_offset > rows) row_offset = 0;
    if (column_offset < 0 || column_offset > columns) column_offset = 0;
    const std::int32_t copied_rows = rows - row_offset, copied_columns = columns - column_offset;
    MatrixHandle m{};
    if (MatrixCreate(3, copied_rows + 5, copied_columns, -1, -1, &m) != 0) return;
    MatrixAddRows(m, 0, copied_rows + 5);
    MatrixAddColumns(m, 0, copied_columns);
    char buffer[512];
    for (std::int32_t i = 1; i <= copied_rows; ++i)
        for (std::int32_t j = 1; j <= copied_columns; ++j) {
            std::int32_t length = 0;
            // Cleared before each read, so that a cell yielding nothing is left unset and does not
            // repeat the text before it.
            buffer[0] = '\0';
            const std::uint16_t code = MatrixGetCell(source, row_offset + i, column_offset + j,
                                                     buffer, sizeof buffer, kMatrixString, &length);
            if ((code == 0 || code == kMatrixBufferTooSmall) && buffer[0])
                MatrixSetCell(m, i + 5, j, kMatrixString, buffer, 0);
        }
    d.cell_matrix = m;
    d.total_rows = copied_rows;
}

}  // extern "C"
