// The data class's result methods: a script's result matrix handed to the data object
// (SetResults) or one data object's result moved to another (ResultTransfer), the result and the
// criteria emptied (ResultDestroy, QueryDestroy). A matrix has one owner at a time: the one the
// data object takes is never left in the script's Matrix object.
#include "classes/data_class.h"
#include "classes/design_time.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlscrpt/qrlscrpt.h"

namespace merok::adt {
namespace {

constexpr std::uint16_t kKindRequest = 2, kKindResult = 3;
constexpr std::int32_t kCriteriaRows = 2;

std::int16_t Answer(std::uint16_t code) {
    return static_cast<std::int16_t>(code);
}

// The result matrix in handle becomes the object's; handle then holds a new empty matrix that
// its holder owns. 0, -1 (event 12's handler raised an error), or a reported code.
std::int16_t TakeResults(const DataTarget& t, MatrixHandle& handle) {
    if (const std::uint16_t refused = DataGuards(t.state))
        return Answer(ReportDataError(t.object, refused));
    if (handle == MatrixHandle{}) return Answer(ReportDataError(t.object, kErrDataNoSourceResult));
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    if (const std::uint16_t code = MatrixGetSize(handle, &kind, &rows, &columns))
        return Answer(ReportDataError(t.object, code));
    if (DBHASDATABASE(t.object)) return Answer(ReportDataError(t.object, kErrDataHasDatabase));
    const MatrixHandle given = handle;
    handle = MatrixHandle{};
    const std::uint16_t used = DBUSENEWRESULT(t.object, given, 0xFFFF);
    if (used != 0 && used != kDataUnwind) ReportDataError(t.object, used);
    if (const std::uint16_t code = MatrixCreate(kKindResult, 0, 0, -1, -1, &handle))
        ReportDataError(t.object, code);
    if (DataFireEvent(t.object, kScriptEventRowChanged) == kDataUnwind) return -1;
    DrawRepaintObject(t.object);
    DataRefreshStatusPanes(t.state);
    return 0;
}

std::int16_t TransferResult(const DataTarget& t, const char* name) {
    DataTarget source;
    if (const std::uint16_t code = FindDataSource(t, name, source))
        return Answer(ReportDataError(t.object, code));
    // The result is already where it would go.
    if (source.object == t.object) return 0;
    for (DataObjectState* s : {t.state, source.state})
        if (ResultRowPending(s)) return Answer(ReportDataError(t.object, kErrDataUnsubmitted));
    for (DataObjectState* s : {t.state, source.state})
        if (DBGETDBCMD(s, kSelectResult) == kRowPrinting)
            return Answer(ReportDataError(t.object, kErrDataPrinting));
    MatrixHandle moved = DBGETMATRIX(source.state, kSelectResult);
    const std::int16_t taken = TakeResults(t, moved);
    if (taken != 0) return taken;
    MatrixDestroy(moved);
    DBSETMATRIX(source.state, kSelectResult, MatrixHandle{});
    const std::uint16_t rebuilt = DataUseNewResult(source.object);
    if (rebuilt == kDataUnwind) return -1;
    if (rebuilt != 0) return Answer(ReportDataError(t.object, rebuilt));
    return 0;
}

std::int16_t DestroyResult(const DataTarget& t) {
    if (const std::uint16_t refused = DataGuards(t.state))
        return Answer(ReportDataError(t.object, refused));
    if (DBTOTALREVERT(t.state) != 0) return Answer(ReportDataError(t.object, kErrDataFailed));
    const std::uint16_t rebuilt = DataUseNewResult(t.object);
    if (rebuilt == kDataUnwind) return -1;
    if (rebuilt != 0) return Answer(ReportDataError(t.object, rebuilt));
    return 0;
}

// The criteria emptied to two rows of the query's columns.
std::int16_t DestroyQuery(const DataTarget& t) {
    DataObjectState* s = t.state;
    const MatrixHandle old = DBGETMATRIX(s, kSelectQuery);
    if (old == MatrixHandle{}) return 0;
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    MatrixHandle fresh{};
    bool ok = MatrixGetSize(old, &kind, &rows, &columns) == 0 && MatrixDestroy(old) == 0;
    DBSETMATRIX(s, kSelectQuery, MatrixHandle{});
    ok = ok && MatrixCreate(kKindRequest, rows, columns, -1, -1, &fresh) == 0 &&
         MatrixAddColumns(fresh, 0, columns) == 0 && MatrixAddRows(fresh, 0, kCriteriaRows) == 0;
    if (!ok) {
        MatrixDestroy(fresh);
        return Answer(ReportDataError(t.object, kErrDataFailed));
    }
    DBSETMATRIX(s, kSelectQuery, fresh);
    DBSETTOTALROWS(s, kSelectQuery, kCriteriaRows);
    if (DBGETCURRENTDATA(s, 0) == DBGETQUERYDATA(s, 0)) {
        if (DBREINITIALIZEGRAPHICS(t.object, s, DBGETQUERYDATA(s, 0)) == kDataUnwind) return -1;
        DrawRepaintObject(t.object);
    }
    return 0;
}

}  // namespace

}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::int16_t DBSETRESULTS(std::uint32_t reference, void* matrix) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) {
            // The record's first field is the Matrix reference's key.
            AdtCell* holder = matrix ? FindCell(*static_cast<std::uint32_t*>(matrix)) : nullptr;
            if (!holder) return Answer(ReportDataError(t.object, kErrDataNoSourceResult));
            auto handle = static_cast<MatrixHandle>(holder->matrix);
            const std::int16_t r = TakeResults(t, handle);
            holder->matrix = static_cast<std::uint32_t>(handle);
            return r;
        },
        [&] { return AUTHORI_A(&DBSETRESULTS, reference, matrix); });
}

std::int16_t DBRESULTTRANSFER(std::uint32_t reference, const char* source) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return TransferResult(t, source); },
        [&] { return AUTHORI_S(&DBRESULTTRANSFER, reference, source); });
}

std::int16_t DBRESULTDESTROY(std::uint32_t reference) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1}, [&](const DataTarget& t) { return DestroyResult(t); },
        [&] { return AUTHORI_V(&DBRESULTDESTROY, reference); });
}

std::int16_t DBQUERYDESTROY(std::uint32_t reference) {
    return RunDataMethod(
        reference, 1, std::int16_t{-1}, [&](const DataTarget& t) { return DestroyQuery(t); },
        [&] { return AUTHORI_V(&DBQUERYDESTROY, reference); });
}

}  // extern "C"
