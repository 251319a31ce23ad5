// The data class's cell methods: criteria cells (the query description's cell matrix) and
// result cells (the result description's, five header rows first) read and written as text.
#include <cstring>
#include <string>

#include "classes/data_class.h"
#include "classes/design_time.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {
namespace {

// Rows a script may address in a criteria matrix: appending never goes past this.
constexpr std::int32_t kMaxCriteriaRows = 32767;
// The cell type that marks text: SetQueryCell and CopyAsCriterion write their cells with it, and
// CopyAsCriterion tests for it to tell texts from other values.
constexpr std::uint16_t kCellText = 2;

// Answers MatrixGetSize's code, 0 for success; the kind and the column count are dropped. rows is
// cleared first, so after a failure it does not still hold the caller's earlier value.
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
    // Copied before the free below, because the answer has to outlive the buffer DBGETCELLVALUE
    // handed back. A failure code and a null buffer both give the empty text.
    std::string answer = code == 0 && text ? text : "";
    // Freed whatever the code was, so a buffer filled in before a failure is not leaked.
    if (text) UtilStringFree(&text);
    if (code != 0) ReportDataError(t.object, code);
    return KeepText(std::move(answer));
}

// Checks the matrix size, then the row, then the column; the first failure is reported and ends
// the call. Reading never appends rows, unlike SetQueryCell: with 2 criteria rows, asking for row
// 3 reports kErrDataRow.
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
    // An object without a result matrix answers the empty text with no report; only an unreadable
    // size or a bad position is reported.
    if (m == MatrixHandle{}) return "";
    std::int32_t rows = 0;
    if (const std::uint16_t code = MatrixRows(m, rows)) {
        ReportDataError(t.object, code);
        return "";
    }
    // rows counts the header rows too: a matrix of 8 rows holds 3 result rows, so row 3 passes and
    // row 4 is refused. With nothing but the headers, every row is refused.
    if (row < 1 || row > rows - kResultHeaderRows) {
        ReportDataError(t.object, kErrDataRow);
        return "";
    }
    if (column < 1 || column > ResultColumnCount(t.state)) {
        ReportDataError(t.object, kErrDataColumn);
        return "";
    }
    // row goes on as the script counts it; the header offset is not added here, while
    // SetQueryCellFromResult adds it because it reads the matrix directly.
    return CellText(t, kSelectResult, row, column);
}

// The criteria matrix for a cell at row and column, rows appended up to the row: 0, or the code
// to report.
std::uint16_t CriteriaFor(const DataTarget& t, std::int32_t row, std::int32_t column,
                          MatrixHandle& m) {
    // The refusals all come before MatrixAddRows, so a bad position leaves the matrix at the size
    // it had.
    if (!DBHASDATABASE(t.object)) return kErrDataNoDatabase;
    if (row < 1 || row > kMaxCriteriaRows) return kErrDataRow;
    if (column < 1 || column > QueryColumnCount(t.state)) return kErrDataColumn;
    m = DBGETMATRIX(t.state, kSelectQuery);
    std::int32_t rows = 0;
    if (m == MatrixHandle{} || MatrixRows(m, rows) != 0) return kErrDataNoCriteria;
    // With 2 rows and row 5 asked for, 3 rows are appended and row 5 is the last. The callers do
    // not take appended rows back if writing the cell fails afterwards.
    return row > rows ? MatrixAddRows(m, 0, row - rows) : 0;
}

// Narrows the reported code to the signed 16 bits a script method answers; 5168 stays 5168.
std::int16_t Refuse(const DataTarget& t, std::uint16_t code) {
    return static_cast<std::int16_t>(ReportDataError(t.object, code));
}

std::int16_t SetQueryCell(const DataTarget& t, std::int32_t row, std::int32_t column,
                          const char* text) {
    MatrixHandle m{};
    std::uint16_t code = CriteriaFor(t, row, column, m);
    // Reached only when CriteriaFor has set m and made the row exist. The text is stored as given,
    // without the conversion CopyAsCriterion does, and a null text is written as the empty one.
    if (code == 0) code = MatrixSetCell(m, row, column, kCellText, text ? text : "", 0);
    return code ? Refuse(t, code) : 0;
}

// The source's result cell into the criteria cell: empty stays empty, a text becomes a
// criterion literal, any other value keeps its type.
std::uint16_t CopyAsCriterion(const DataTarget& t, MatrixHandle from, std::int32_t from_row,
                              std::int32_t from_column, MatrixHandle to, std::int32_t row,
                              std::int32_t column) {
    std::uint16_t type = 0;
    std::int32_t length = -1;
    if (const std::uint16_t code = MatrixGetCellInfo(from, from_row, from_column, &type, &length))
        return code;
    // A negative length is the empty case. The target is initialised rather than skipped, so the
    // copy also takes effect on a cell that already held a criterion.
    if (length < 0) return MatrixInitCell(to, row, column);
    if (type != kCellText) return MatrixTransferCell(from, from_row, from_column, to, row, column);
    // One byte more than the length, for the terminator: a length of 4 makes a buffer of 5, and
    // the same 5 is passed as its size.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    if (const std::uint16_t code =
            MatrixGetCell(from, from_row, from_column, text.data(), length + 1, kCellText, nullptr))
        return code;
    // Cuts the string at its first null, which drops the terminator and any unused tail of the
    // buffer.
    text.resize(std::strlen(text.c_str()));
    char* criterion = UtilStringNew(t.object->screen ? t.object->screen->heap : 0);
    if (!criterion) return 5007;
    // Passed by address, so the conversion can put another string in its place. From here both
    // outcomes run through the single free below.
    std::uint16_t code =
        static_cast<std::uint16_t>(UtilStringToCriterion(&criterion, text.c_str()));
    if (code == 0) code = MatrixSetCell(to, row, column, kCellText, criterion, 0);
    UtilStringFree(&criterion);
    return code;
}

// The source is checked in full before CriteriaFor runs, because CriteriaFor may append rows: a
// wrong source name, column or row leaves this object's criteria as they were.
std::int16_t SetQueryCellFromResult(const DataTarget& t, std::int32_t row, std::int32_t column,
                                    const char* name, std::int32_t source_row,
                                    std::int32_t source_column) {
    DataTarget source;
    if (const std::uint16_t code = FindDataSource(t, name, source)) return Refuse(t, code);
    if (!DBHASDATABASE(t.object)) return Refuse(t, kErrDataNoDatabase);
    const MatrixHandle from = DBGETMATRIX(source.state, kSelectResult);
    if (from == MatrixHandle{}) return Refuse(t, kErrDataNoSourceResult);
    if (source_column < 1 || source_column > ResultColumnCount(source.state))
        return Refuse(t, kErrDataColumn);
    if (source_row < 1 || source_row > DBGETTOTALROWS(source.state, kSelectResult))
        return Refuse(t, kErrDataRow);
    MatrixHandle to{};
    std::uint16_t code = CriteriaFor(t, row, column, to);
    // The source row moves past the header rows here, so result row 1 is read from matrix row 6.
    if (code == 0)
        code = CopyAsCriterion(t, from, source_row + kResultHeaderRows, source_column, to, row,
                               column);
    return code ? Refuse(t, code) : 0;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

const char* DBGETQUERYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column) {
    // A class reference goes to the designer with this export's own address and unchanged
    // arguments; kKeepPending leaves the cell's pending byte alone.
    return RunDataMethod(
        reference, kKeepPending, "",
        [&](const DataTarget& t) { return GetQueryCell(t, row, column); },
        [&] { return AUTHORS_LL(&DBGETQUERYCELL, reference, row, column); });
}

const char* DBGETRESULTCELL(std::uint32_t reference, std::int32_t row, std::int32_t column) {
    return RunDataMethod(
        reference, kKeepPending, "",
        [&](const DataTarget& t) { return GetResultCell(t, row, column); },
        [&] { return AUTHORS_LL(&DBGETRESULTCELL, reference, row, column); });
}

std::int16_t DBCELLSETQUERYFROMRESULT(std::uint32_t reference, std::int32_t row,
                                      std::int32_t column, const char* source,
                                      std::int32_t source_row, std::int32_t source_column) {
    // The -1 stands for an empty reference or an exception, which keeps it apart from the codes
    // Refuse answers.
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) {
            return SetQueryCellFromResult(t, row, column, source, source_row, source_column);
        },
        [&] {
            return AUTHORI_LLSLL(&DBCELLSETQUERYFROMRESULT, reference, row, column, source,
                                 source_row, source_column);
        });
}

std::int16_t DBSETQUERYCELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                            const char* text) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return SetQueryCell(t, row, column, text); },
        [&] { return AUTHORI_LLS(&DBSETQUERYCELL, reference, row, column, text); });
}

}  // extern "C"
