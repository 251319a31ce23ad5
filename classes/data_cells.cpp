// The data class's cell methods: criteria cells (the query description's cell matrix) and
// result cells (the result description's, five header rows first) read and written as text.
#include <string>

#include "classes/data_class.h"
#include "classes/design_time.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {
namespace {

// Rows a script may address in a criteria matrix: appending never goes past this.
constexpr std::int32_t kMaxCriteriaRows = 32767;
constexpr std::uint16_t kCellText = 2;

std::uint16_t MatrixRows(MatrixHandle m, std::int32_t& rows) {
    std::uint16_t kind = 0;
    std::int32_t columns = 0;
    rows = 0;
    return MatrixGetSize(m, &kind, &rows, &columns);
}

// The text of a cell of the selected description; every failure reported, the empty text then.
const char* CellText(const DataTarget& t, std::uint16_t selector, std::int32_t row,
                     std::int32_t column) {
    char* text = nullptr;
    const std::uint16_t code = DBGETCELLVALUE(t.object, selector, row, column, &text);
    std::string answer = code == 0 && text ? text : "";
    if (text) UtilStringFree(&text);
    if (code != 0) ReportDataError(t.object, code);
    return KeepText(std::move(answer));
}

const char* GetQueryCell(const DataTarget& t, std::int32_t row, std::int32_t column) {
    std::int32_t rows = 0;
    if (const std::uint16_t code = MatrixRows(DBGETMATRIX(t.state, kSelectQuery), rows)) {
        ReportDataError(t.object, code);
        return "";
    }
    if (row < 1 || row > rows) {
        ReportDataError(t.object, kErrDataRow);
        return "";
    }
    if (column < 1 || column > QueryColumnCount(t.state)) {
        ReportDataError(t.object, kErrDataColumn);
        return "";
    }
    return CellText(t, kSelectQuery, row, column);
}

const char* GetResultCell(const DataTarget& t, std::int32_t row, std::int32_t column) {
    const MatrixHandle m = DBGETMATRIX(t.state, kSelectResult);
    if (m == MatrixHandle{}) return "";
    std::int32_t rows = 0;
    if (const std::uint16_t code = MatrixRows(m, rows)) {
        ReportDataError(t.object, code);
        return "";
    }
    if (row < 1 || row > rows - kResultHeaderRows) {
        ReportDataError(t.object, kErrDataRow);
        return "";
    }
    if (column < 1 || column > ResultColumnCount(t.state)) {
        ReportDataError(t.object, kErrDataColumn);
        return "";
    }
    return CellText(t, kSelectResult, row, column);
}

std::int16_t SetQueryCell(const DataTarget& t, std::int32_t row, std::int32_t column,
                          const char* text) {
    if (!DBHASDATABASE(t.object))
        return static_cast<std::int16_t>(ReportDataError(t.object, kErrDataNoDatabase));
    if (row < 1 || row > kMaxCriteriaRows)
        return static_cast<std::int16_t>(ReportDataError(t.object, kErrDataRow));
    if (column < 1 || column > QueryColumnCount(t.state))
        return static_cast<std::int16_t>(ReportDataError(t.object, kErrDataColumn));
    const MatrixHandle m = DBGETMATRIX(t.state, kSelectQuery);
    std::int32_t rows = 0;
    if (m == MatrixHandle{} || MatrixRows(m, rows) != 0)
        return static_cast<std::int16_t>(ReportDataError(t.object, kErrDataNoCriteria));
    std::uint16_t code = row > rows ? MatrixAddRows(m, 0, row - rows) : 0;
    if (code == 0) code = MatrixSetCell(m, row, column, kCellText, text ? text : "", 0);
    if (code != 0) return static_cast<std::int16_t>(ReportDataError(t.object, code));
    return 0;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

const char* DBGETQUERYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column) {
    try {
        DataTarget t;
        switch (HoldData(reference, t)) {
            case DataHeld::kLive:
                return GetQueryCell(t, row, column);
            case DataHeld::kClass:
                return AUTHORS_LL(&DBGETQUERYCELL, reference, row, column);
            case DataHeld::kEmpty:
                break;
        }
    } catch (...) {
    }
    return "";
}

const char* DBGETRESULTCELL(std::uint32_t reference, std::int32_t row, std::int32_t column) {
    try {
        DataTarget t;
        switch (HoldData(reference, t)) {
            case DataHeld::kLive:
                return GetResultCell(t, row, column);
            case DataHeld::kClass:
                return AUTHORS_LL(&DBGETRESULTCELL, reference, row, column);
            case DataHeld::kEmpty:
                break;
        }
    } catch (...) {
    }
    return "";
}

std::int16_t DBSETQUERYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                            const char* text) {
    try {
        DataTarget t;
        switch (HoldData(reference, t)) {
            case DataHeld::kLive:
                return SetQueryCell(t, row, column, text);
            case DataHeld::kClass:
                return AUTHORI_LLS(&DBSETQUERYCELL, reference, row, column, text);
            case DataHeld::kEmpty:
                break;
        }
    } catch (...) {
    }
    return -1;
}

}  // extern "C"
