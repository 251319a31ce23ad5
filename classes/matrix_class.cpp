// The Matrix class's methods (matrix_class.h): thin calls of the matrix module on the matrix
// of the reference's cell, the cell readers, and the queries through the query engine.
#include "classes/matrix_class.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "classes/cells.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "platform/user/cursor.h"
#include "platform/user/cursor_create.h"
#include "platform/user/resource.h"
#include "qrlapi/qrlapi.h"

namespace merok::adt {
namespace {

namespace u = merok::user;

// Carries out the script's matrix methods by turning a reference into the matrix handle in its
// cell and passing that to the matrix module, whose status goes back to the script. Cell reads go
// through ReadMatrixCell, which finds room for long texts; the numeric readers share ReadNumber on
// top of it. The query methods meet in Query, which runs ExecuteOnce, reports a failure and
// repeats on request. Each run destroys the object's matrix and puts the result in its cell, so a
// handle taken before a query must not be used after it.
constexpr std::uint16_t kMatrixType = 29;
// As a 16-bit status this is 0xFFFF, the unsigned form of the script's -1.
constexpr std::uint16_t kFailed = static_cast<std::uint16_t>(-1);
// Texts up to this size, terminating zero included, are read on the stack; longer ones need an
// allocation.
constexpr std::int32_t kLocalTextSize = 2048;

// The matrix a Matrix reference's cell holds; 0 for an unknown key or another class.
MatrixHandle MatrixOfKey(std::uint32_t key) {
    const AdtCell* cell = FindCell(key);
    // The matrix field is read only after the type test. Most callers pass the resulting 0 handle
    // straight on and answer with whatever status the matrix module gives for it.
    if (!cell || cell->type != kMatrixType) return MatrixHandle{};
    return static_cast<MatrixHandle>(cell->matrix);
}

bool IsTextType(std::uint16_t type) {
    return type == kMatrixString || type == kMatrixBytes || type == kMatrixRichText;
}

// The bytes the text form of a cell of the type needs (with its terminating zero).
std::int32_t TextSizeNeeded(std::uint16_t type, std::int32_t length) {
    // A text cell needs its stored length and one byte for the zero, so 10 characters take 11. The
    // fixed sizes below count that byte as well: a long needs 12 because -2147483648 has 11
    // characters.
    if (IsTextType(type)) return length + 1;
    switch (type) {
        case kMatrixDouble:
            return 25;
        case kMatrixLong:
            return 12;
        case kMatrixDate:
        case kMatrixTime:
            return 9;
        case kMatrixDateTime:
            return 17;
        // A type without a text form gets room for the terminating zero alone.
        default:
            return 1;
    }
}

// A number read as the wanted type into value; on failure value is reset and the length is
// the value's size.
template <typename T>
std::uint16_t ReadNumber(std::uint32_t reference, std::int32_t row, std::int32_t column,
                         std::uint16_t wanted, T* value, std::int32_t* length) {
    T read{};
    // ReadMatrixCell may redirect this pointer, but only when a text type is wanted. The callers
    // ask for numeric types, so the number lands in read and own stays empty.
    void* buffer = &read;
    std::vector<char> own;
    std::int32_t got = 0;
    const std::uint16_t status =
        ReadMatrixCell(MatrixOfKey(reference), row, column, buffer, sizeof(T), wanted, &got, own);
    // After a failure the caller sees a plain zero and not a half-written value: a failed long
    // gives 0 with length 4, a failed double gives 0 with length 8.
    if (status != 0) {
        read = T{};
        got = sizeof(T);
    }
    if (value) *value = read;
    if (length) *length = got;
    return status;
}

// Dates and times travel as doubles just like plain numbers, and only the type passed along tells
// the matrix module which of them the 8 bytes are.
std::uint16_t SetNumber(std::uint32_t reference, std::int32_t row, std::int32_t column,
                        std::uint16_t type, double value) {
    return MatrixSetCell(MatrixOfKey(reference), row, column, type, &value, sizeof value);
}

std::uint16_t Locate(std::uint16_t (*locate)(MatrixHandle, std::int32_t, std::int32_t*),
                     std::uint32_t reference, std::int32_t start, std::int32_t* found) {
    std::int32_t at = 0;
    const std::uint16_t status = locate(MatrixOfKey(reference), start, &at);
    // The result is written on failure too, as 0, so a script that ignores the status does not go
    // on with an old position.
    if (found) *found = status == 0 ? at : 0;
    return status;
}

std::uint16_t Info(std::uint16_t (*read)(MatrixHandle, std::int32_t, std::uint16_t*),
                   std::uint32_t reference, std::int32_t index, std::int16_t* info) {
    std::uint16_t word = 0;
    const std::uint16_t status = read(MatrixOfKey(reference), index, &word);
    // Any nonzero information word becomes the script's true, -1. On failure info keeps what it
    // had, unlike the position in Locate.
    if (status == 0 && info) *info = word != 0 ? -1 : 0;
    return status;
}

std::int32_t Count(std::uint32_t reference, bool rows) {
    std::int32_t row_count = 0, column_count = 0;
    // A failure counts as 0 rows or columns, so a bad reference looks like an empty matrix to the
    // script.
    if (MatrixGetSize(MatrixOfKey(reference), nullptr, &row_count, &column_count) != 0) return 0;
    return rows ? row_count : column_count;
}

// The object's matrix emptied; answers status.
std::uint16_t Emptied(AdtCell* cell, std::uint16_t status) {
    // The status comes back unchanged, which lets a failing query method empty the object and
    // return in one statement. Emptying keeps an earlier result from being taken for the answer to
    // the failed request.
    if (cell) MatrixExpunge(static_cast<MatrixHandle>(cell->matrix));
    return status;
}

// The database cursor of the owner screen's program shown while a request runs.
class DatabaseCursor {
public:
    explicit DatabaseCursor(AdtCell& cell) {
        // The cell's screen is refreshed with the owner found here. Without an owner no cursor is
        // loaded, and both the constructor and the destructor leave the current cursor alone.
        ScreenRecord* owner = ValidOwner(cell);
        cell.base.screen = owner;
        if (owner) loaded_ = u::LoadCursor(owner->instance, "DatabaseCursor");
        // The cursor shown before is kept for the destructor, and it is replaced only if loading
        // succeeded.
        if (loaded_ != u::HCURSOR{}) previous_ = u::SetCursor(loaded_);
    }
    ~DatabaseCursor() {
        if (loaded_ == u::HCURSOR{}) return;
        // The earlier cursor goes back first, because a cursor must not be destroyed while it is
        // in use.
        u::SetCursor(previous_);
        u::DestroyCursor(loaded_);
    }
    // A copy would destroy the same cursor a second time, so copying is ruled out.
    DatabaseCursor(const DatabaseCursor&) = delete;
    DatabaseCursor& operator=(const DatabaseCursor&) = delete;

private:
    u::HCURSOR loaded_{}, previous_{};
};

// One run of the request: the object's matrix replaced by the result (an empty matrix when
// none comes back). The object's own matrix is never an argument: it is destroyed first.
std::uint16_t ExecuteOnce(AdtCell& cell, MatrixHandle connection, MatrixHandle request,
                          char* message) {
    const auto handle = static_cast<std::uint32_t>(APIGETQUERYHANDLE());
    // If the old matrix cannot be destroyed the run stops here, and the cell still holds its
    // handle.
    if (const std::uint16_t status = MatrixDestroy(static_cast<MatrixHandle>(cell.matrix)))
        return status;
    // The handle is cleared as soon as its matrix is gone, so an exception further down cannot
    // leave the cell pointing at a destroyed matrix.
    cell.matrix = 0;
    MatrixHandle result{};
    std::uint16_t status = 0;
    {
        // The inner block bounds the cursor's life: the earlier cursor is back before the result
        // is stored and before any failure is reported by Query.
        DatabaseCursor cursor(cell);
        status = QrlMqExecute(handle, connection, request, &result, message);
    }
    // The object gets an empty matrix even when the request itself failed, so later methods find
    // one to work on. The request's status is kept unless creating that empty matrix fails as
    // well.
    if (result == MatrixHandle{} && MatrixCreate(0, 0, 0, -1, -1, &result) != 0) status = kFailed;
    cell.matrix = static_cast<std::uint32_t>(result);
    return status;
}

// ExecQuery over the connection reference's matrix with the request reference's matrix, or
// with the given request when it is not 0 (ExecBrowse, ExecQueryString).
std::uint16_t Query(std::uint32_t reference, std::int32_t connection_key, std::int32_t request_key,
                    MatrixHandle built_request) {
    // One pass is one attempt. The references are looked up anew and the message is cleared each
    // time, since the attempt before may have replaced the matrix in the cell.
    for (;;) {
        char message[kQrlMqMessageSize] = "";
        AdtCell* cell = FindCell(reference);
        const auto connection_ref = static_cast<std::uint32_t>(connection_key);
        const auto request_ref = static_cast<std::uint32_t>(request_key);
        const MatrixHandle connection = MatrixOfKey(connection_ref);
        const MatrixHandle request =
            built_request != MatrixHandle{} ? built_request : MatrixOfKey(request_ref);
        // The object's own matrix as connection or request would be destroyed by ExecuteOnce
        // before it was used. A request built by QueryWithRow comes without a reference, so then
        // only the connection is compared.
        const bool self = connection_ref == reference ||
                          (built_request == MatrixHandle{} && request_ref == reference);
        std::uint16_t status = kQrlMqBadArgument;
        // A reference that is no matrix answers at once, without a report; bad connection or
        // request arguments do go through the report below.
        if (!cell || cell->type != kMatrixType) return status;
        if (connection == MatrixHandle{} || request == MatrixHandle{} || self)
            std::strcpy(message, "The query needs a connection matrix and a request matrix "
                                 "other than its own");
        else if ((status = ExecuteOnce(*cell, connection, request, message)) == 0)
            return 0;
        std::uint16_t answer = 0;
        const std::uint16_t reported = LangReportError(nullptr, nullptr, 2, 0, 0, kLangFlagRequest,
                                                       128, status, message, &answer);
        // The retry answer is the only way round the loop again; any other answer ends the call
        // with a status.
        if (answer == kLangAnswerRetry) continue;
        // A report shown in a box (no script to raise it in) leaves the failure's status.
        return reported != 0 ? reported : status;
    }
}

// ExecBrowse and ExecQueryString: a one-row request of two text cells run through Query.
std::uint16_t QueryWithRow(std::uint32_t reference, std::int32_t connection, const char* first,
                           const char* second) {
    AdtCell* cell = FindCell(reference);
    // The reference is checked before the request is built, so this early return has nothing to
    // release.
    if (!cell || cell->type != kMatrixType) return kQrlMqBadArgument;
    MatrixHandle request{};
    std::uint16_t status = MatrixCreate(2, 1, 2, -1, -1, &request);
    // Each step runs only if those before it succeeded, so status keeps the first failure and the
    // cells are not written into a matrix that lacks its row or columns.
    if (status == 0) status = MatrixAddRows(request, 0, 1);
    if (status == 0) status = MatrixAddColumns(request, 0, 2);
    if (status == 0) status = MatrixSetCell(request, 1, 1, kMatrixString, first, 0);
    // Without a second text the cell stays as it was created, which is how MATEXECBROWSE sends a
    // command alone.
    if (status == 0 && second) status = MatrixSetCell(request, 1, 2, kMatrixString, second, 0);
    // If the request could not be built, the object's matrix is emptied and nothing is run.
    // Otherwise Query gets reference key 0 and uses the built request in its place.
    status = status != 0 ? Emptied(cell, status) : Query(reference, connection, 0, request);
    // The request belongs to this function and is released only after Query returns, because a
    // retry inside Query uses it again.
    MatrixDestroy(request);
    return status;
}

// The text the call hands back to the script's variable: the descriptor points at it until
// the interpreter copies it, after the call.
thread_local std::string t_cell_text;

}  // namespace

// The buffer pointer is both input and output: it starts at the caller's memory and may come back
// pointing into own. The caller must therefore read through buffer, and must keep own alive until
// it is done.
std::uint16_t ReadMatrixCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                             void*& buffer, std::int32_t size, std::uint16_t wanted,
                             std::int32_t* length, std::vector<char>& own) {
    own.clear();
    if (IsTextType(wanted)) {
        std::uint16_t type = 0;
        std::int32_t stored = 0;
        // The room needed depends on the type stored in the cell, not on the wanted one, so the
        // cell's information is read before its content.
        if (const std::uint16_t status = MatrixGetCellInfo(matrix, row, column, &type, &stored))
            return status;
        const std::int32_t needed = TextSizeNeeded(type, stored);
        // A stored text of 3000 characters needs 3001 bytes, so for a 2048-byte buffer own grows
        // to 3002 and takes over. A text of 10 fits, and size is lowered to 11.
        if (size < needed) {
            own.resize(std::size_t(needed) + 1);
            buffer = own.data();
            size = needed + 1;
        } else {
            size = needed;
        }
    }
    const std::uint16_t status = MatrixGetCell(matrix, row, column, buffer, size, wanted, length);
    // A too-small answer counts as success, so ReadNumber keeps the value it read and does not
    // reset it.
    return status == kMatrixBufferTooSmall ? 0 : status;
}

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

// Expands to a whole function body and relies on the parameter being called reference. It needs at
// least one more argument, because an empty list would leave a stray comma; the methods that take
// only a reference are written out further down.
#define MEROK_MATRIX_CALL(call, ...) \
    { return call(MatrixOfKey(reference), __VA_ARGS__); }

std::uint16_t MATRIXADTADDROW(std::uint32_t reference, std::int32_t position, std::int32_t count)
    MEROK_MATRIX_CALL(MatrixAddRows, position, count)
std::uint16_t MATRIXADTADDCOLUMN(std::uint32_t reference, std::int32_t position,
                                 std::int32_t count)
    MEROK_MATRIX_CALL(MatrixAddColumns, position, count)
std::uint16_t MATRIXADTDELETEROW(std::uint32_t reference, std::int32_t row)
    MEROK_MATRIX_CALL(MatrixDeleteRow, row)
std::uint16_t MATRIXADTDELETECOLUMN(std::uint32_t reference, std::int32_t column)
    MEROK_MATRIX_CALL(MatrixDeleteColumn, column)
std::uint16_t MATRIXADTMARKROW(std::uint32_t reference, std::int32_t row)
    MEROK_MATRIX_CALL(MatrixMarkRow, row)
std::uint16_t MATRIXADTMARKCOLUMN(std::uint32_t reference, std::int32_t column)
    MEROK_MATRIX_CALL(MatrixMarkColumn, column)
std::uint16_t MATRIXADTUNMARKROW(std::uint32_t reference, std::int32_t row)
    MEROK_MATRIX_CALL(MatrixUnmarkRow, row)
std::uint16_t MATRIXADTUNMARKCOLUMN(std::uint32_t reference, std::int32_t column)
    MEROK_MATRIX_CALL(MatrixUnmarkColumn, column)
std::uint16_t MATRIXADTMOVEROW(std::uint32_t reference, std::int32_t from, std::int32_t to)
    MEROK_MATRIX_CALL(MatrixMoveRow, from, to)
std::uint16_t MATRIXADTMOVECOLUMN(std::uint32_t reference, std::int32_t from, std::int32_t to)
    MEROK_MATRIX_CALL(MatrixMoveColumn, from, to)
std::uint16_t MATRIXADTSWAPROWS(std::uint32_t reference, std::int32_t from, std::int32_t to)
    MEROK_MATRIX_CALL(MatrixSwapRows, from, to)
std::uint16_t MATRIXADTSWAPCOLUMNS(std::uint32_t reference, std::int32_t from, std::int32_t to)
    MEROK_MATRIX_CALL(MatrixSwapColumns, from, to)
std::uint16_t MATRIXADTCOPYROW(std::uint32_t reference, std::int32_t from, std::int32_t to)
    MEROK_MATRIX_CALL(MatrixCopyRow, from, to)
std::uint16_t MATRIXADTCOPYCOLUMN(std::uint32_t reference, std::int32_t from, std::int32_t to)
    MEROK_MATRIX_CALL(MatrixCopyColumn, from, to)
std::uint16_t MATRIXADTSWAPCELLS(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                 std::int32_t other_row, std::int32_t other_column)
    MEROK_MATRIX_CALL(MatrixSwapCells, row, column, other_row, other_column)
std::uint16_t MATRIXADTCOPYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                std::int32_t to_row, std::int32_t to_column)
    MEROK_MATRIX_CALL(MatrixCopyCell, row, column, to_row, to_column)
std::uint16_t MATRIXADTINITCELL(std::uint32_t reference, std::int32_t row, std::int32_t column)
    MEROK_MATRIX_CALL(MatrixInitCell, row, column)
#undef MEROK_MATRIX_CALL

std::uint16_t MATRIXADTDELETEMARKEDROWS(std::uint32_t reference) {
    return MatrixDeleteMarkedRows(MatrixOfKey(reference));
}
std::uint16_t MATRIXADTDELETEMARKEDCOLUMNS(std::uint32_t reference) {
    return MatrixDeleteMarkedColumns(MatrixOfKey(reference));
}
std::uint16_t MATRIXADTEXPUNGE(std::uint32_t reference) {
    return MatrixExpunge(MatrixOfKey(reference));
}
std::uint16_t MATRIXADTDETACH(std::uint32_t reference) {
    return MatrixDetach(MatrixOfKey(reference));
}

std::int32_t MATRIXADTNUMROWS(std::uint32_t reference) {
    return Count(reference, true);
}
std::int32_t MATRIXADTNUMCOLUMNS(std::uint32_t reference) {
    return Count(reference, false);
}

std::uint16_t MATRIXADTLOCATEMARKEDROW(std::uint32_t reference, std::int32_t start,
                                       std::int32_t* found) {
    return Locate(MatrixLocateMarkedRow, reference, start, found);
}
std::uint16_t MATRIXADTLOCATEMARKEDCOLUMN(std::uint32_t reference, std::int32_t start,
                                          std::int32_t* found) {
    return Locate(MatrixLocateMarkedColumn, reference, start, found);
}
std::uint16_t MATRIXADTLOCATEUNMARKEDROW(std::uint32_t reference, std::int32_t start,
                                         std::int32_t* found) {
    return Locate(MatrixLocateUnmarkedRow, reference, start, found);
}
std::uint16_t MATRIXADTLOCATEUNMARKEDCOLUMN(std::uint32_t reference, std::int32_t start,
                                            std::int32_t* found) {
    return Locate(MatrixLocateUnmarkedColumn, reference, start, found);
}

std::uint16_t MATRIXADTGETROWINFO(std::uint32_t reference, std::int32_t row, std::int16_t* info) {
    return Info(MatrixGetRowInfo, reference, row, info);
}
std::uint16_t MATRIXADTGETCOLUMNINFO(std::uint32_t reference, std::int32_t column,
                                     std::int16_t* info) {
    return Info(MatrixGetColumnInfo, reference, column, info);
}

std::uint16_t MATRIXADTSETCELLSTRING(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, const char* text) {
    // A null text is stored as an empty one. The length is passed as 0 for a text cell, as
    // QueryWithRow does too.
    return MatrixSetCell(MatrixOfKey(reference), row, column, kMatrixString, text ? text : "", 0);
}
std::uint16_t MATRIXADTSETCELLLONG(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                   std::int32_t value) {
    // A long is passed as its own 4 bytes and cannot go through SetNumber, which hands over the 8
    // bytes of a double.
    return MatrixSetCell(MatrixOfKey(reference), row, column, kMatrixLong, &value, sizeof value);
}
std::uint16_t MATRIXADTSETCELLDOUBLE(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, double value) {
    return SetNumber(reference, row, column, kMatrixDouble, value);
}
std::uint16_t MATRIXADTSETCELLDATE(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                   double value) {
    return SetNumber(reference, row, column, kMatrixDate, value);
}
std::uint16_t MATRIXADTSETCELLTIME(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                   double value) {
    return SetNumber(reference, row, column, kMatrixTime, value);
}
std::uint16_t MATRIXADTSETCELLDATETIME(std::uint32_t reference, std::int32_t row,
                                       std::int32_t column, double value) {
    return SetNumber(reference, row, column, kMatrixDateTime, value);
}

std::uint16_t MATRIXADTGETCELLASSTRING(std::uint32_t reference, std::int32_t row,
                                       std::int32_t column, ZSISTRINGDESC* text,
                                       std::int32_t* length) {
    try {
        char local[kLocalTextSize];
        void* buffer = local;
        std::vector<char> own;
        std::int32_t got = 0;
        const std::uint16_t status = ReadMatrixCell(MatrixOfKey(reference), row, column, buffer,
                                                    kLocalTextSize, kMatrixString, &got, own);
        // A failed read gives the script an empty text and length 0 along with the status, not the
        // text of an earlier call.
        if (status != 0) got = 0;
        // The bytes may lie in local or in own, and both end with this call, so they are copied to
        // the thread's text. The copy goes by length, so zero bytes inside the content are kept.
        t_cell_text.assign(got > 0 ? static_cast<const char*>(buffer) : "",
                           got > 0 ? std::size_t(got) : 0);
        // The pointer is good until the next call of this method on the same thread, which
        // overwrites the text.
        if (text) text->text = t_cell_text.data();
        if (length) *length = got;
        return status;
    } catch (...) {
        // Running out of memory becomes a status here, so that no C++ exception passes through the
        // C interface to the interpreter.
        return kMatrixNoMemory;
    }
}

std::uint16_t MATRIXADTGETCELLASLONG(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, std::int32_t* value,
                                     std::int32_t* length) {
    // The type named here is the one wanted, not the one stored; a cell that cannot be read as a
    // long gives a status and the value 0.
    return ReadNumber(reference, row, column, kMatrixLong, value, length);
}
std::uint16_t MATRIXADTGETCELLASDOUBLE(std::uint32_t reference, std::int32_t row,
                                       std::int32_t column, double* value, std::int32_t* length) {
    return ReadNumber(reference, row, column, kMatrixDouble, value, length);
}
std::uint16_t MATRIXADTGETCELLASDATE(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, double* value, std::int32_t* length) {
    return ReadNumber(reference, row, column, kMatrixDate, value, length);
}
std::uint16_t MATRIXADTGETCELLASTIME(std::uint32_t reference, std::int32_t row,
                                     std::int32_t column, double* value, std::int32_t* length) {
    return ReadNumber(reference, row, column, kMatrixTime, value, length);
}
std::uint16_t MATRIXADTGETCELLASDATETIME(std::uint32_t reference, std::int32_t row,
                                         std::int32_t column, double* value,
                                         std::int32_t* length) {
    return ReadNumber(reference, row, column, kMatrixDateTime, value, length);
}

std::uint16_t MATRIXADTCREATE(MatrixHandle* out) {
    return MatrixCreate(0, 0, 0, -1, -1, out);
}
std::uint16_t MATRIXADTDESTROY(MatrixHandle matrix) {
    // Works on a handle, not a reference, so no cell is looked up and a cell that holds this
    // handle is not cleared.
    return MatrixDestroy(matrix);
}

std::uint16_t MATEXECQUERY(std::uint32_t reference, std::int32_t connection, std::int32_t request) {
    try {
        // The zero handle tells Query to take the request from the request reference.
        return Query(reference, connection, request, MatrixHandle{});
    } catch (...) {
        return kMatrixNoMemory;
    }
}

std::uint16_t MATEXECBROWSE(std::uint32_t reference, std::int32_t connection, const char* kind) {
    try {
        // A missing kind leaves the object's matrix as it is, while an unknown kind empties it
        // further down.
        if (!kind || !*kind) return kFailed;
        const char* command = nullptr;
        // The kind is compared without regard to case, so "tables" works like "TABLES". Servers
        // and databases share one command, and the connection matrix is the only other thing the
        // request is run with.
        if (strcasecmp(kind, "SERVERS") == 0 || strcasecmp(kind, "DATABASES") == 0)
            command = "BROWSE LEVEL";
        else if (strcasecmp(kind, "TABLES") == 0)
            command = "BROWSE TABLES";
        else if (strcasecmp(kind, "MODELS") == 0)
            command = "BROWSE MODELS";
        if (!command) return Emptied(FindCell(reference), kFailed);
        return QueryWithRow(reference, connection, command, nullptr);
    } catch (...) {
        return kMatrixNoMemory;
    }
}

std::uint16_t MATEXECSQL(std::uint32_t reference, std::int32_t connection, const char* text) {
    try {
        // Here a missing text does empty the object's matrix, unlike a missing kind in
        // MATEXECBROWSE.
        if (!text || !*text) return Emptied(FindCell(reference), kFailed);
        // The first cell of the request names the command and the second carries the script's text
        // unchanged.
        return QueryWithRow(reference, connection, "VENDOR", text);
    } catch (...) {
        return kMatrixNoMemory;
    }
}

std::uint16_t ANYMATEXECQUERY() {
    return 0;
}
std::uint16_t ANYMATEXECBROWSE() {
    return 0;
}
std::uint16_t ANYMATEXECSQL() {
    return 0;
}

std::uint16_t MATRIXADTXFERCELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                std::int32_t other, std::int32_t to_row, std::int32_t to_column) {
    // Both references are resolved on their own, so the target may be another object's matrix. If
    // either is no matrix, a 0 handle goes to the module and its status is the answer.
    return MatrixTransferCell(MatrixOfKey(reference), row, column,
                              MatrixOfKey(static_cast<std::uint32_t>(other)), to_row, to_column);
}
}
