// Running a data object's query or row edit on its connection: the request, the result loaded
// or the edit applied to the shown result, the error report with its retry, and the events.
#include <cstring>
#include <string>
#include <strings.h>

#include "dataobject/connection_registry.h"
#include "dataobject/internal.h"
#include "dataobject/requests.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"
#include "platform/outside/qrlstat/qrlstat.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlgrid/services.h"

namespace merok::grid {
namespace {

// -5002 held in 16 unsigned bits reads as 60534. The event functions return the same value signed,
// which is why DBQUERYEXECUTE3 compares their results with -5002 and those of ExecuteOnce with
// this constant.
constexpr std::uint16_t kUnwind = static_cast<std::uint16_t>(-5002);

// Creates the string on the object's heap the first time and reuses it later, so each run starts
// with empty texts instead of those of the run before.
void Empty(DataObjectState* s, char** variable) {
    if (!*variable) *variable = UtilStringNew(HeapOf(s));
    UtilStringAssign(variable, "");
}

// Cells of these types are copied as text, so that StoreEditCell can apply the word NULL and the
// column's size to them. Other types are transferred as they are.
bool IsStringType(std::uint16_t type) {
    return type == kMatrixString || type == kMatrixBytes || type == kMatrixRichText;
}

// Copies the update matrix's cell of column i into the result's data row; writes only a
// changed value when only_changes is set.
void StoreEditCell(MatrixHandle update, MatrixHandle result, std::int32_t row, std::int32_t i,
                   bool only_changes) {
    std::uint16_t type = 0;
    std::int32_t length = 0;
    // A cell of type kMatrixEmpty takes no part in the edit, so the shown value stays as it is.
    if (MatrixGetCellInfo(update, 1, i, &type, &length) != 0 || type == kMatrixEmpty) return;
    // Type, length and text must all agree before a cell counts as unchanged. Equal text under
    // another type is still written.
    if (only_changes) {
        std::uint16_t old_type = 0;
        std::int32_t old_length = 0;
        MatrixGetCellInfo(result, row, i, &old_type, &old_length);
        std::string a, b;
        MatrixText(update, 1, i, a);
        MatrixText(result, row, i, b);
        if (old_type == type && old_length == length && a == b) return;
    }
    if (!IsStringType(type)) {
        // A typed cell of length 0 is an entered empty value, so the shown cell is reset rather
        // than skipped.
        if (length > 0) MatrixTransferCell(update, 1, i, result, row, i);
        else MatrixInitCell(result, row, i);
        return;
    }
    std::string text;
    MatrixText(update, 1, i, text);
    // The word NULL in any letter case resets the cell: typing "null" does not store those four
    // letters.
    if (strcasecmp(text.c_str(), "NULL") == 0) {
        MatrixInitCell(result, row, i);
        return;
    }
    std::int32_t size = 0;
    // Row 5, the last header row of the result, holds the column's size. With a size of 10, a text
    // of 14 bytes is stored as its first 10. A size that is 0 or cannot be read leaves the text
    // whole.
    if (MatrixGetCell(result, 5, i, &size, 4, kMatrixLong, nullptr) == 0 && size > 0 &&
        text.size() > std::size_t(size))
        text.resize(std::size_t(size));
    SetMatrixText(result, row, i, text);
}

// The edit applied to the shown result: an insert adds a row, an update changes the current
// one, a delete removes it.
std::uint16_t ApplyEdit(ScreenObjectRecord* object, std::uint16_t kind) {
    DataObjectState* s = object->data_state;
    DataDescription& r = s->result;
    // An edit may come before any query has loaded a result. A fake result then gives the row a
    // matrix to stand in.
    if (r.cell_matrix == MatrixHandle{} && DBCREATEFAKERESULT(s) != 0) return kRequestNoValues;
    const std::int32_t count = std::int32_t(ListCount(s->query.columns));
    if (kind == kRequestInsert || kind == kRequestUpdate) {
        // Five header rows come before the data, so view row 1 is matrix row 6.
        std::int32_t row = r.current_row + 5;
        // A row inserted in the view already stands as the last row; else one is added.
        const bool appended = r.row_command == kRowNew && r.current_row == r.total_rows && r.total_rows > 0;
        if (kind == kRequestInsert && !appended) {
            // The counters follow only after the matrix has grown, so a failure leaves them
            // matching the rows. With 7 rows, the new one becomes row 8 and the current row.
            if (const std::uint16_t status = MatrixAddRows(r.cell_matrix, 0, 1)) return status;
            ++r.total_rows;
            r.current_row = r.total_rows;
        }
        // An insert writes to the last row, whether that row was already in the view or has just
        // been added: with 8 rows this is matrix row 13.
        if (kind == kRequestInsert) row = r.total_rows + 5;
        for (std::int32_t i = 1; i <= count; ++i)
            StoreEditCell(r.update_matrix, r.cell_matrix, row, i, kind == kRequestUpdate);
    } else if (kind == kRequestDelete) {
        // The matrix row goes first and the counters change only on success. Deleting row 4 of 4
        // leaves total 3 and moves the current row from 4 to 3. With no row left there is nothing
        // to select, so the object is only repainted.
        if (const std::uint16_t status = MatrixDeleteRow(r.cell_matrix, r.current_row + 5))
            return status;
        --r.total_rows;
        if (r.current_row > r.total_rows) r.current_row = r.total_rows;
        if (r.total_rows == 0) RepaintObject(s);
        else SelectCurrentRow(s);
    }
    // The values have now reached the shown result, so the update matrix is dropped both on the
    // current description and on the result when these differ. Clearing each handle keeps later
    // checks from taking a destroyed matrix for a pending edit.
    DataDescription* d = s->current ? s->current : &r;
    if (d->update_matrix != MatrixHandle{}) MatrixDestroy(d->update_matrix);
    d->update_matrix = MatrixHandle{};
    if (&r != d && r.update_matrix != MatrixHandle{}) {
        MatrixDestroy(r.update_matrix);
        r.update_matrix = MatrixHandle{};
    }
    RepaintObject(s);
    return 0;
}

// Returns -1 when the object has its own sql text, otherwise the number of query columns not
// marked run_only: 5 columns with 2 so marked give 3. ApplyResultMatrix receives the value.
std::int16_t QueryColumnsKept(const DataObjectState* s) {
    if (s->sql && *s->sql) return -1;
    std::int16_t kept = 0;
    for (UtilListNode* n = s->query.columns ? s->query.columns->first : nullptr; n; n = n->next)
        kept += static_cast<DataColumn*>(n->element)->run_only ? 0 : 1;
    return kept;
}

// One run of the request; the engine's message in message.
std::uint16_t ExecuteOnce(ScreenObjectRecord* object, std::uint16_t kind, char* message,
                          std::uint16_t* operation) {
    DataObjectState* s = object->data_state;
    DataDescription& r = s->result;
    // Without a database a query has nothing to run, while an edit still works on the shown result
    // alone.
    if (!DBHASDATABASE(object)) {
        if (kind == kRequestQuery) return kRequestNoDatabase;
        return ApplyEdit(object, kind);
    }
    std::uint8_t cancelled = 0;
    MatrixHandle connection{};
    const std::uint16_t got = DBGETCONNECTIONX(object, &cancelled, &connection);
    if (got == kRegDialogFailed) return kUnwind;
    // Cancelling counts as having no connection even when the status is 0. The operation code
    // becomes 1, replacing the request's own code in the error report. DBQUERYEXECUTE3 emptied
    // last_error before this run, so a text found there belongs to this attempt.
    if (got != 0 || cancelled || connection == MatrixHandle{}) {
        *operation = 1;
        if (s->last_error && *s->last_error) std::strncpy(message, s->last_error, 255);
        if (got) return got;
        return kRequestNoConnection;
    }
    if (r.read_only && kind != kRequestQuery) return kRequestReadOnly;
    // Updating and deleting need a loaded result with a current row, since that row is what they
    // act on. Inserting needs no current row, only values.
    if ((kind == kRequestUpdate || kind == kRequestDelete) &&
        (r.cell_matrix == MatrixHandle{} || r.current_row <= 0))
        return kRequestNoRow;
    if ((kind == kRequestInsert || kind == kRequestUpdate) && r.update_matrix == MatrixHandle{})
        return kRequestNoValues;
    // A query replaces the rows, so a pending insert, edit or delete mark is dropped first, while
    // the old rows still stand.
    if (kind == kRequestQuery) CancelRowOperation(s);
    MatrixHandle request{};
    std::uint16_t status = BuildRequest(object, &request, kind);
    if (status != 0) return status;
    MatrixHandle result{};
    status = RunRequest(connection, request, &result, message);
    // The request is released before the status is looked at, so success and failure both free it.
    MatrixDestroy(request);
    if (result != MatrixHandle{}) {
        // Cell 1,1 of the reply carries the statement. It is kept in last_query even for a failed
        // request, provided a reply came back.
        std::string statement;
        if (MatrixText(result, 1, 1, statement) == 0 && !statement.empty()) {
            if (!s->last_query) s->last_query = UtilStringNew(HeapOf(s));
            UtilStringAssign(&s->last_query, statement.c_str());
        }
    }
    if (kind == kRequestQuery) {
        // A failed query still goes through ApplyResultMatrix, but with an empty handle, so a
        // partial reply is not shown as a result. The request's own status is returned afterwards.
        if (status != 0) {
            MatrixDestroy(result);
            result = MatrixHandle{};
        }
        const std::uint16_t applied = ApplyResultMatrix(object, result, QueryColumnsKept(s));
        if (status == 0 && applied == kUnwind) return kUnwind;
        return status;
    }
    MatrixDestroy(result);
    // The shown result changes only after the engine has accepted the edit; on failure the update
    // matrix stays in place.
    return status == 0 ? ApplyEdit(object, kind) : status;
}

// A sample row for the preview of an object without a database: "Merok" for texts, 123 for
// numbers, day 0 for dates and times.
std::uint16_t PreviewSample(ScreenObjectRecord* object) {
    DataObjectState* s = object->data_state;
    if (DBCREATEFAKERESULT(s) != 0) return static_cast<std::uint16_t>(-1);
    MatrixHandle m = s->result.cell_matrix;
    // This adds matrix row 6, the first data row below the five header rows, which the loop then
    // fills column by column.
    if (const std::uint16_t status = MatrixAddRows(m, 0, 1)) return status;
    std::int32_t column = 0;
    for (UtilListNode* n = s->query.columns ? s->query.columns->first : nullptr; n; n = n->next) {
        auto* c = static_cast<DataColumn*>(n->element);
        ++column;
        const double number = 123.0, day = 0.0;
        const std::int32_t integer = 123;
        switch (DataTypeOf(c->data_type)) {
        case kColumnText: MatrixSetCell(m, 6, column, kMatrixString, "Merok", 0); break;
        case kColumnNumber: MatrixSetCell(m, 6, column, kMatrixDouble, &number, 8); break;
        case kColumnInteger: MatrixSetCell(m, 6, column, kMatrixLong, &integer, 4); break;
        case kColumnDate: MatrixSetCell(m, 6, column, kMatrixDate, &day, 8); break;
        case kColumnTime: MatrixSetCell(m, 6, column, kMatrixTime, &day, 8); break;
        case kColumnDateTime: MatrixSetCell(m, 6, column, kMatrixDateTime, &day, 8); break;
        default: break;
        }
    }
    // The matrix is detached from the result before it is handed back in, so that it is not the
    // held matrix and the incoming one at once.
    s->result.cell_matrix = MatrixHandle{};
    return ApplyResultMatrix(object, m, -1);
}

}  // namespace

}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

// Gives the current description a fresh update matrix with one row and one cell per column,
// discarding any earlier one. It returns 0 without creating a matrix when there is sql text or no
// columns, so callers must test the handle as well as the status.
std::uint16_t DBPREPUPDATEMAT(ScreenObjectRecord* object) {
    DataObjectState* s = object ? object->data_state : nullptr;
    if (!s || !s->current) return static_cast<std::uint16_t>(-1);
    DataDescription* d = s->current;
    if (d->update_matrix != MatrixHandle{}) MatrixDestroy(d->update_matrix);
    d->update_matrix = MatrixHandle{};
    const std::int32_t columns = std::int32_t(ListCount(d->columns));
    if ((s->sql && *s->sql) || columns == 0) return 0;
    MatrixHandle m{};
    std::uint16_t status = MatrixCreate(0, 1, 1, -1, -1, &m);
    if (status == 0) status = MatrixAddRows(m, 0, 1);
    if (status == 0) status = MatrixAddColumns(m, 0, columns);
    if (status != 0) {
        MatrixDestroy(m);
        return status;
    }
    // The handle is stored only once the matrix has its row and columns, so the description does
    // not hold a half-built one.
    d->update_matrix = m;
    return 0;
}

// Each pass of the loop is a complete run, and a retry answer to the error report starts the next.
// The fire flag controls the events and also whether an error may be reported other than quietly.
std::uint16_t DBQUERYEXECUTE3(LangContext* context, ScreenObjectRecord* object,
                              std::uint16_t kind, std::uint8_t fire) {
    DataObjectState* s = object ? object->data_state : nullptr;
    if (!s) return kNoConnection;
    if (kind < kRequestQuery || kind > kRequestDelete) return kRequestBadKind;
    for (;;) {
        Empty(s, &s->last_error);
        Empty(s, &s->last_query);
        // Read before the run, because cancelling or applying an edit can change the row command,
        // and the printing mark is needed afterwards.
        const std::uint16_t remembered = s->result.row_command;
        // The request kind picks the operation code for the error report, and sql text adds 64:
        // index 1 gives 4, or 68 with sql text. The range check above keeps the index inside the
        // table.
        static const std::uint16_t kOperations[] = {0, 4, 8, 16, 32};
        std::uint16_t operation = kOperations[kind];
        if (s->sql && *s->sql) operation |= 64;
        char message[kQrlMqMessageSize] = "";
        const std::uint16_t status = ExecuteOnce(object, kind, message, &operation);
        if (status == kUnwind) return kUnwind;
        if (s->status_bar != StatusBarHandle{}) StatusBarUpdatePane(s->status_bar, 9, 1);
        if (remembered == kRowPrinting && s->current) s->current->row_command = kRowPrinting;
        if (status != 0) {
            UtilStringAssign(&s->last_error, message);
            const bool quiet = !fire || remembered == kRowPrinting;
            // Errors stay quiet without events or while printing. Otherwise the mode is 0 when a
            // script context is at hand and 2 when there is none.
            const std::uint16_t mode = quiet ? kLangModeQuiet : context ? 0 : 2;
            std::uint16_t answer = 0;
            const std::uint16_t reported =
                LangReportError(context, object, operation, mode, 0, kLangFlagRequest, 0, status,
                                message, &answer);
            if (reported == kUnwind) return kUnwind;
            // Starting over also rebuilds the operation code, which a failed connection had set to
            // 1. After another answer the failure is final, but the view is still redrawn.
            if (answer == kLangAnswerRetry) continue;
        }
        if (s->current && s->current->view_type == kViewTable)
            InvalidateParts(s, {kPartCells, kPartZColumn, kPartHeaders});
        else
            InvalidateFormCells(s);
        if (fire) {
            // Completion is announced first, and only on success. The row change follows a query
            // even when it failed, since the shown rows were replaced anyway, but follows a delete
            // only when it succeeded. Inserts and updates raise no row change here.
            if (status == 0 && RaiseRequestCompleted(s, kind) == -5002) return kUnwind;
            if ((kind == kRequestQuery || (kind == kRequestDelete && status == 0)) &&
                RaiseRowChanged(s) == -5002)
                return kUnwind;
        }
        return status;
    }
}

std::uint16_t DBPREVIEWDATA(ScreenObjectRecord* object, std::int16_t row_limit) {
    DataObjectState* s = object ? object->data_state : nullptr;
    if (!s || !s->current) return static_cast<std::uint16_t>(-1);
    DataDescription* d = s->current;
    const std::int32_t kept_limit = d->row_limit;
    // A limit of 0 or less keeps the description's own limit. A positive one applies to this
    // preview and is put back below.
    if (row_limit > 0) d->row_limit = row_limit;
    std::uint16_t status = 0;
    if (DBHASDATABASE(object)) {
        const std::uint16_t command = s->result.row_command;
        // The printing mark makes DBQUERYEXECUTE3 report errors quietly. Events are raised only
        // when the result itself is the current description.
        s->result.row_command = kRowPrinting;
        status = DBQUERYEXECUTE3(nullptr, object, kRequestQuery, s->current == &s->result);
        s->result.row_command = command;
    } else if (s->result.cell_matrix == MatrixHandle{}) {
        status = PreviewSample(object);
    }
    if (status == kUnwind) return kUnwind;
    d->row_limit = kept_limit;
    return status;
}

}  // extern "C"
