// The data class's row methods: result cells written into the update matrix of the current row
// (with the cell edit ending event, whose veto reverts the cell), cells and rows reverted, rows
// opened for editing, appended and marked for deletion. None of them works while the object is
// printed or previewed.
#include <string>

#include "classes/data_class.h"
#include "classes/design_time.h"
#include "platform/outside/qrlscrpt/script_events.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlgrid/editing.h"

namespace merok::adt {
namespace {

// Script edits of a data object's result go through here. A cell value is stored in row 1 of a
// separate update matrix, not in the result matrix itself: the update matrix is found or made, the
// column checked, the value stored, the entry field brought in line, and then the cell edit ending
// event decides whether the value stays. The current row, current column and row command in the
// object's state tie the methods together, since a cell can be written just in the current row,
// and that row must already have an update matrix or pending changes. The exported functions pass
// their work to RunDataMethod.
constexpr std::uint16_t kCellText = 2;
// Counted without the terminating null: a stored text of 300 characters is requested for the entry
// field as 255, in a buffer of 256.
constexpr std::int32_t kEntryTextLimit = 255;

// The caller gets what ReportDataError returns, narrowed to 16 signed bits, so a value above 32767
// arrives negative: 65535 becomes -1.
std::int16_t Refuse(const DataTarget& t, std::uint16_t code) {
    return static_cast<std::int16_t>(ReportDataError(t.object, code));
}
// Row methods answer a row number, so an error code as the answer could be mistaken for a row,
// 5199 for row 5199. The code goes to ReportDataError and the script gets -1.
std::int32_t RefuseRow(const DataTarget& t, std::uint16_t code) {
    ReportDataError(t.object, code);
    return -1;
}

bool Printing(DataObjectState* s) {
    return DBGETDBCMD(s, kSelectResult) == kRowPrinting;
}

// The result column whose column order is the number; null for none.
DataColumn* ResultColumnByOrder(DataObjectState* s, std::int32_t order) {
    // Matches the order stored in the column, not its position in the list, so the two may differ.
    // If two columns had the same order, the first in the list would win.
    UtilList* list = DBGETCOLUMNLIST(s, kSelectResult);
    for (std::uint32_t i = 0; i < UtilListCount(list); ++i) {
        auto* c = static_cast<DataColumn*>(UtilListGetAt(list, i));
        if (c && DBCOLGETCOLORDER(c) == order) return c;
    }
    return nullptr;
}

// The update matrix of the current row, made when the row has unsubmitted changes and none
// exists yet: 0, 5177 (nothing pending), 5199 (it could not be made).
std::uint16_t UpdateMatrix(const DataTarget& t, MatrixHandle& update) {
    // An existing matrix is used as it is, so a second cell written in the same row joins the
    // first one instead of starting over.
    update = DBGETMATRIXUPDATE(t.state, kSelectResult);
    if (update != MatrixHandle{}) return 0;
    if (!ResultRowPending(t.state)) return kErrDataNothingToRevert;
    if (DBPREPUPDATEMAT(t.object) != 0) return kErrDataFailed;
    // DBPREPUPDATEMAT answers a status alone; the handle of the matrix it made has to be read from
    // the state again.
    update = DBGETMATRIXUPDATE(t.state, kSelectResult);
    return 0;
}

// A cell can hold a change in two places: the update matrix, and the entry field if the column is
// the current one of a new or edited row. Both are taken back. Scripts reach this through
// DBADTCELLREVERT, and AfterCellSet uses it for a veto.
std::int16_t RevertCell(const DataTarget& t, std::int32_t row, std::int32_t column) {
    DataObjectState* s = t.state;
    if (Printing(s)) return Refuse(t, kErrDataPrinting);
    if (row != DBGETROWCURRENTINDEX(s, kSelectResult)) return Refuse(t, kErrDataRow);
    if (column < 1 || column > ResultColumnCount(s)) return Refuse(t, kErrDataColumn);
    const MatrixHandle update = DBGETMATRIXUPDATE(s, kSelectResult);
    if (update != MatrixHandle{}) {
        std::uint16_t kind = 0;
        std::int32_t rows = 0, columns = 0;
        std::uint16_t code = MatrixGetSize(update, &kind, &rows, &columns);
        // The row is 1 whatever the script's row number: for row 40, column 3, the cell is (1, 3)
        // of the update matrix.
        if (code == 0) code = MatrixInitCell(update, 1, column);
        if (code != 0) return Refuse(t, code);
    }
    const std::uint16_t command = DBGETDBCMD(s, kSelectResult);
    const bool entry = DBGETNTHDBCOL(s, kSelectResult, static_cast<std::uint16_t>(column)) ==
                           DBGETDBCOLCURRENTPTR(s, kSelectResult) &&
                       (command == kRowNew || command == kRowEdit);
    if (entry) DBREVERTENTRYFIELD(t.object);
    // Refused after the entry field had its turn, because text being typed can be reverted even
    // when no update matrix exists yet.
    if (update == MatrixHandle{} && !entry) return Refuse(t, kErrDataNothingToRevert);
    DataRefreshStatusPanes(s);
    return 0;
}

// After a cell of the update matrix took a value: the column stands as the current one while
// cell edit ending runs, and is put back after it; a veto reverts the cell.
std::int16_t AfterCellSet(const DataTarget& t, std::int32_t row, std::int32_t column,
                          DataColumn* c) {
    DataObjectState* s = t.state;
    DataColumn* previous = DBGETDBCOLCURRENTPTR(s, kSelectResult);
    // A handler that asks for the current column must find the one just written, which need not be
    // the one the user is in.
    DBSETDBCOLCURRENTPTR(s, kSelectResult, c);
    const std::uint16_t answer = DataFireEvent(t.object, kScriptEventCellEditEnding);
    // Put back before the answer is looked at, so it holds for every outcome. RevertCell below
    // therefore compares against the restored column: if another column was written, the entry
    // field is left alone and just the update matrix cell is reset.
    DBSETDBCOLCURRENTPTR(s, kSelectResult, previous);
    // An error raised in the handler is not a veto: the value stays in the update matrix.
    if (answer == kDataUnwind) return -1;
    if (answer == 0) {
        DataRefreshStatusPanes(s);
        return 0;
    }
    // Any other nonzero answer is a veto. The script gets -1 for it, whatever RevertCell itself
    // answers.
    RevertCell(t, row, column);
    return -1;
}

// The checks both cell writers share once the update matrix is there: the column's record and
// its right to be written.
std::uint16_t WritableColumn(const DataTarget& t, MatrixHandle update, std::int32_t column,
                             std::int32_t limit, DataColumn*& c) {
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    // The size is not used; the call is made for its error code, which stops a handle that cannot
    // be read before the column is looked up.
    if (const std::uint16_t code = MatrixGetSize(update, &kind, &rows, &columns)) return code;
    if (column < 1 || column > limit || !(c = ResultColumnByOrder(t.state, column)))
        return kErrDataColumn;
    // The read-only mark of a column counts just for an object with a database; without one,
    // scripts may fill such columns.
    if (DBCOLGETISREADONLY(c) && DBHASDATABASE(t.object)) return kErrDataColumnReadOnly;
    return 0;
}

// The entry field belongs to the current column, so a value written to another column must not
// appear in it.
bool EntryFieldOn(DataObjectState* s, DataColumn* c) {
    return c == DBGETDBCOLCURRENTPTR(s, kSelectResult) && DBGETHWNDENTRYFIELD(s, 0) != 0;
}

// Each step runs only while code is 0, so the first failure is the one reported. The update matrix
// comes before the column check, so a refused column can still leave a newly made matrix behind.
// Null text is stored as an empty string.
std::int16_t SetDataCell(const DataTarget& t, std::int32_t row, std::int32_t column,
                         const char* text) {
    DataObjectState* s = t.state;
    if (Printing(s)) return Refuse(t, kErrDataPrinting);
    if (row < 1 || row != DBGETROWCURRENTINDEX(s, kSelectResult)) return Refuse(t, kErrDataRow);
    MatrixHandle update{};
    DataColumn* c = nullptr;
    std::uint16_t code = UpdateMatrix(t, update);
    if (code == 0) code = WritableColumn(t, update, column, ResultColumnCount(s), c);
    if (code == 0) code = MatrixSetCell(update, 1, column, kCellText, text ? text : "", 0);
    if (code != 0) return Refuse(t, code);
    // Done before the event, so that its handler finds the entry field already showing the new
    // value.
    if (EntryFieldOn(s, c)) DBSETEDITTEXT(s, text ? text : "");
    return AfterCellSet(t, row, column, c);
}

// The stored value as the entry field shows it.
void ShowInEntryField(DataObjectState* s, MatrixHandle update, std::int32_t column) {
    std::uint16_t type = 0;
    std::int32_t length = -1;
    // The copied cell may hold something other than text, so it is read back from the update
    // matrix as text. If either read fails, the entry field keeps what it shows.
    if (MatrixGetCellInfo(update, 1, column, &type, &length) != 0) return;
    length = length < 0 ? 0 : std::min(length, kEntryTextLimit);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    if (MatrixGetCell(update, 1, column, text.data(), length + 1, kCellText, nullptr) != 0) return;
    DBSETEDITTEXT(s, text.c_str());
}

// Copies one cell of another data object's result into the update matrix, then follows the same
// path as SetDataCell. The source matrix still belongs to its object and is only read here.
std::int16_t SetDataCellFromResult(const DataTarget& t, std::int32_t row, std::int32_t column,
                                   const char* name, std::int32_t source_row,
                                   std::int32_t source_column) {
    DataObjectState* s = t.state;
    DataTarget source;
    if (const std::uint16_t code = FindDataSource(t, name, source)) return Refuse(t, code);
    if (Printing(s)) return Refuse(t, kErrDataPrinting);
    if (row != DBGETROWCURRENTINDEX(s, kSelectResult)) return Refuse(t, kErrDataRow);
    const MatrixHandle from = DBGETMATRIX(source.state, kSelectResult);
    if (from == MatrixHandle{}) return Refuse(t, kErrDataNoSourceResult);
    MatrixHandle update{};
    DataColumn* c = nullptr;
    std::uint16_t code = UpdateMatrix(t, update);
    const std::int32_t limit = DBGETNUMRESULTCOLUMNS(s, DBGETCOLUMNLIST(s, kSelectQuery));
    if (code == 0) code = WritableColumn(t, update, column, limit, c);
    if (code == 0 && (source_column < 1 || source_column > ResultColumnCount(source.state)))
        code = kErrDataColumn;
    // Scripts count rows from 1 without the header rows, so the range is checked on that number
    // first and kResultHeaderRows is added afterwards for the matrix position.
    if (code == 0 && (source_row < 1 || source_row > DBGETTOTALROWS(source.state, kSelectResult)))
        code = kErrDataRow;
    if (code == 0)
        code = MatrixTransferCell(from, source_row + kResultHeaderRows, source_column, update, 1,
                                  column);
    if (code != 0) return Refuse(t, code);
    if (EntryFieldOn(s, c)) ShowInEntryField(s, update, column);
    return AfterCellSet(t, row, column, c);
}

// Reverting leaves the current row number as it is, and that row is then selected again.
std::int16_t RevertRow(const DataTarget& t) {
    if (Printing(t.state)) return Refuse(t, kErrDataPrinting);
    DBTOTALREVERT(t.state);
    const std::uint32_t selected =
        DBBENIGNROWSELECT(t.object, DBGETROWCURRENTINDEX(t.state, kSelectResult));
    // The status is in the low 16 bits of the 32-bit answer, so the upper half must be masked off
    // before comparing.
    return (selected & 0xFFFF) == kDataUnwind ? static_cast<std::int16_t>(kDataUnwind) : 0;
}

// The refusals every row opener shares: printing, no result columns, a read-only result of an
// object with a database.
std::uint16_t RowRefusal(const DataTarget& t) {
    if (Printing(t.state)) return kErrDataPrinting;
    if (ResultColumnCount(t.state) == 0) return kErrDataNoColumns;
    if (DBGETISREADONLY(t.state, kSelectResult) && DBHASDATABASE(t.object)) return kErrDataReadOnly;
    return 0;
}

void MakeFirstVisibleCurrent(DataObjectState* s) {
    // A current column that is already set stays, so opening a row does not move the user to
    // another column.
    if (DBGETDBCOLCURRENTPTR(s, kSelectResult)) return;
    // The answer counts from 0 and is negative when no column is visible, while DBGETNTHDBCOL
    // counts from 1: first 0 asks for column 1. With none visible, the current column stays null.
    const std::int16_t first = DBGETFIRSTVISIBLECOL(s, DBGETCOLUMNLIST(s, kSelectResult));
    if (first >= 0)
        DBSETDBCOLCURRENTPTR(
            s, kSelectResult,
            DBGETNTHDBCOL(s, kSelectResult, static_cast<std::uint16_t>(first + 1)));
}

// Selects the row with its events and answers it; -5002 when a handler raised an error.
std::int32_t SelectOpened(const DataTarget& t, std::int32_t row) {
    if (DBSIGNALROWSELECT(t.object, row) == -5002) return -5002;
    DataRefreshStatusPanes(t.state);
    return row;
}

std::int32_t OpenRow(const DataTarget& t, std::int32_t row) {
    DataObjectState* s = t.state;
    if (Printing(s)) return RefuseRow(t, kErrDataPrinting);
    if (row < 1 || row > DBGETTOTALROWS(s, kSelectResult)) return RefuseRow(t, kErrDataRow);
    if (const std::uint16_t refused = RowRefusal(t)) return RefuseRow(t, refused);
    const std::uint16_t command = DBGETDBCMD(s, kSelectResult);
    // A pending row can be opened again but not left for another: with row 4 being edited, opening
    // 4 answers 4 without new selection events, and opening 5 is refused. A row marked for
    // deletion cannot be opened either.
    if (ResultRowPending(s)) {
        if ((command != kRowNew && command != kRowEdit) ||
            row != DBGETROWCURRENTINDEX(s, kSelectResult))
            return RefuseRow(t, kErrDataUnsubmitted);
        if (DBGETMATRIXUPDATE(s, kSelectResult) == MatrixHandle{} && DBPREPUPDATEMAT(t.object) != 0)
            return RefuseRow(t, kErrDataFailed);
        MakeFirstVisibleCurrent(s);
        return row;
    }
    // Prepared before the command changes, so a failure leaves the row command as it was.
    if (DBPREPUPDATEMAT(t.object) != 0) return RefuseRow(t, kErrDataFailed);
    // A new row keeps its command; as an edit it would no longer be known as one to insert.
    if (command != kRowNew) DBSETDBCMD(s, kSelectResult, kRowEdit);
    MakeFirstVisibleCurrent(s);
    return SelectOpened(t, row);
}

std::int32_t NewRow(const DataTarget& t) {
    DataObjectState* s = t.state;
    if (Printing(s)) return RefuseRow(t, kErrDataPrinting);
    if (DBGETISREADONLY(s, kSelectResult) && DBHASDATABASE(t.object))
        return RefuseRow(t, kErrDataReadOnly);
    if (ResultRowPending(s)) {
        // A new row still pending is answered again instead of appending a second one.
        if (DBGETDBCMD(s, kSelectResult) == kRowNew) return DBGETROWCURRENTINDEX(s, kSelectResult);
        return RefuseRow(t, kErrDataUnsubmitted);
    }
    if (ResultColumnCount(s) == 0) return RefuseRow(t, kErrDataNoColumns);
    // One row is inserted behind the last: with 10 rows it goes to 11, and the total read
    // afterwards, 11, is its number.
    const std::uint16_t inserted =
        DBINSERTNEWROW(t.object, s, kSelectResult, 1, DBGETTOTALROWS(s, kSelectResult) + 1);
    if (inserted == kDataUnwind) return -1;
    return DBGETTOTALROWS(s, kSelectResult);
}

std::int32_t MarkRowForDelete(const DataTarget& t, std::int32_t row) {
    DataObjectState* s = t.state;
    if (const std::uint16_t refused = RowRefusal(t)) return RefuseRow(t, refused);
    if (ResultRowPending(s)) {
        // Marking the same row twice answers it again; any other pending change is refused, even
        // if the row number is out of range.
        if (DBGETDBCMD(s, kSelectResult) == kRowDelete &&
            row == DBGETROWCURRENTINDEX(s, kSelectResult))
            return row;
        return RefuseRow(t, kErrDataUnsubmitted);
    }
    if (row < 1 || row > DBGETTOTALROWS(s, kSelectResult)) return RefuseRow(t, kErrDataRow);
    // Command and mark are set before the selection, so the handlers it runs already find the row
    // marked.
    DBSETDBCMD(s, kSelectResult, kRowDelete);
    MatrixMarkRow(DBGETMATRIX(s, kSelectResult), row + kResultHeaderRows);
    return SelectOpened(t, row);
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

std::int16_t DBADTSETDATACELL(std::uint32_t reference, std::int32_t row, std::int32_t column,
                              const char* text) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return SetDataCell(t, row, column, text); },
        [&] { return AUTHORI_LLS(&DBADTSETDATACELL, reference, row, column, text); });
}

std::int16_t DBCELLSETDATAFROMRESULT(std::uint32_t reference, std::int32_t row, std::int32_t column,
                                     const char* source, std::int32_t source_row,
                                     std::int32_t source_column) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) {
            return SetDataCellFromResult(t, row, column, source, source_row, source_column);
        },
        [&] {
            return AUTHORI_LLSLL(&DBCELLSETDATAFROMRESULT, reference, row, column, source,
                                 source_row, source_column);
        });
}

// Called by a script, RevertCell's refusal code reaches the caller, unlike in the veto path.
std::int16_t DBADTCELLREVERT(std::uint32_t reference, std::int32_t row, std::int32_t column) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return RevertCell(t, row, column); },
        [&] { return AUTHORI_LL(&DBADTCELLREVERT, reference, row, column); });
}

std::int16_t DBADTREVERTROW(std::uint32_t reference) {
    return RunDataMethod(
        reference, kKeepPending, std::int16_t{-1},
        [&](const DataTarget& t) { return RevertRow(t); },
        [&] { return AUTHORI_V(&DBADTREVERTROW, reference); });
}

std::int32_t DBADTOPENROW(std::uint32_t reference, std::int32_t row) {
    return RunDataMethod(
        reference, kKeepPending, std::int32_t{-1},
        [&](const DataTarget& t) { return OpenRow(t, row); },
        [&] { return AUTHORL_L(&DBADTOPENROW, reference, row); });
}

std::int32_t DBADTOPENNEWROW(std::uint32_t reference) {
    return RunDataMethod(
        reference, kKeepPending, std::int32_t{-1}, [&](const DataTarget& t) { return NewRow(t); },
        [&] { return AUTHORL_V(&DBADTOPENNEWROW, reference); });
}

// The answer is the marked row's own number; marking does not take the row out of the result here.
std::int32_t DBADTMARKROWDELETE(std::uint32_t reference, std::int32_t row) {
    return RunDataMethod(
        reference, kKeepPending, std::int32_t{-1},
        [&](const DataTarget& t) { return MarkRowForDelete(t, row); },
        [&] { return AUTHORL_L(&DBADTMARKROWDELETE, reference, row); });
}

}  // extern "C"
