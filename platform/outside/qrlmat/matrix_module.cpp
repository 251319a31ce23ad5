// The exports of the matrix module and its ordinal table.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <new>

#include "merok/handle_table.h"
#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlmat/matrix_store.h"
#include "platform/outside/qrlmat/matrix_values.h"
#include "platform/outside/qrlmat/qrlmat.h"

namespace merok::qrlmat {
namespace {

// Rows kept ready in each new column at most, whatever a creator asks for.
constexpr std::size_t kMaxRoomRows = 1u << 22;

// One lock covers both the handle table and the contents of the matrices in it. A Matrix pointer
// fetched from the table is used only while this lock is held, as another thread could otherwise
// destroy or reshape the matrix meanwhile.
struct Registry {
    std::mutex lock;
    HandleTable<Matrix> matrices;
};

// Made as the module loads, before any call can come; reached without a guard on every call.
Registry g_registry;

Registry& registry() {
    return g_registry;
}

// Runs f under the module's lock; no exception leaves an export.
template <class F>
std::uint16_t Guarded(F&& f) {
    try {
        // The lock is held until f has returned. Because std::mutex is not recursive, f must not
        // call another export that also goes through Guarded; it uses the plain helpers above
        // instead, such as AddRows or SetCell.
        std::lock_guard g(registry().lock);
        return f();
    } catch (const std::bad_alloc&) {
        // Running out of memory has its own status. Whatever else is thrown comes back as a bad
        // argument, so a C caller sees a status and never an exception.
        return kMatrixNoMemory;
    } catch (...) {
        return kMatrixBadArgument;
    }
}

// Looks the handle up under the lock and passes f the matrix itself. A handle the table does not
// know ends here with kMatrixBadHandle, so f can count on a matrix being there, and its other
// argument checks come after the handle check.
template <class F>
std::uint16_t WithMatrix(MatrixHandle h, F&& f) {
    return Guarded([&]() -> std::uint16_t {
        Matrix* m = registry().matrices.Get(static_cast<std::uint32_t>(h));
        return m ? f(*m) : kMatrixBadHandle;
    });
}

// Callers number rows and columns from 1, while the storage counts from 0. The sign is tested
// before the cast, since a negative number turned into size_t would become a huge one.
bool RowOk(const Matrix& m, std::int32_t row) {
    return row >= 1 && std::size_t(row) <= m.rows;
}
bool ColumnOk(const Matrix& m, std::int32_t column) {
    return column >= 1 && std::size_t(column) <= m.columns.size();
}
// With both numbers out of range the row is the one reported. Callers test the result as a truth
// value, which relies on kMatrixOk being 0.
std::uint16_t CheckCell(const Matrix& m, std::int32_t row, std::int32_t column) {
    if (!RowOk(m, row)) return kMatrixBadRow;
    return ColumnOk(m, column) ? kMatrixOk : kMatrixBadColumn;
}

// Tells whether a shape stays within the cell limit and whether both counts can be handed out as
// int32. Dividing the limit avoids a product that could overflow: were the limit 100, 30 rows by 4
// columns would fail because 30 > 100 / 4 = 25. With no columns the rows are bound by the int32
// range alone, and the product is tested once columns are added.
bool Fits(std::size_t rows, std::size_t columns) {
    return rows <= std::size_t(std::numeric_limits<std::int32_t>::max()) &&
           columns <= std::size_t(std::numeric_limits<std::int32_t>::max()) &&
           (columns == 0 || rows <= kMatrixMaxCells / columns) &&
           (rows == 0 || columns <= kMatrixMaxCells / rows);
}

// Inserts empty, unmarked rows before the given row; position 0 and position rows + 1 both append.
// With 3 rows, position 2 and count 2, at is 1, so the old rows 2 and 3 become 4 and 5. The
// columns, row_marks and rows must grow by the same count, since the rest of the module indexes
// all of them by the same row number.
std::uint16_t AddRows(Matrix& m, std::int32_t position, std::int32_t count) {
    if (count < 0) return kMatrixBadArgument;
    if (position < 0 || std::size_t(position) > m.rows + 1) return kMatrixBadRow;
    // Tested after the position, so a bad position is reported even when nothing is to be added.
    if (count == 0) return kMatrixOk;
    if (!Fits(m.rows + std::size_t(count), m.columns.size())) return kMatrixNoMemory;
    std::size_t at = position == 0 ? m.rows : std::size_t(position) - 1;
    for (auto& c : m.columns) c->InsertEmpty(at, std::size_t(count));
    m.row_marks.insert(m.row_marks.begin() + std::ptrdiff_t(at), std::size_t(count), 0);
    m.rows += std::size_t(count);
    return kMatrixOk;
}

// Takes positions as AddRows does: 0 appends, p inserts before column p, and columns + 1 appends
// as well.
std::uint16_t AddColumns(Matrix& m, std::int32_t position, std::int32_t count) {
    if (count < 0) return kMatrixBadArgument;
    if (position < 0 || std::size_t(position) > m.columns.size() + 1) return kMatrixBadColumn;
    if (count == 0) return kMatrixOk;
    if (!Fits(m.rows, m.columns.size() + std::size_t(count))) return kMatrixNoMemory;
    std::size_t at = position == 0 ? m.columns.size() : std::size_t(position) - 1;
    // The new columns are built aside and joined to the matrix only when all are ready, so running
    // out of memory while building them leaves the matrix as it was.
    std::vector<std::unique_ptr<Column>> added(static_cast<std::size_t>(count));
    for (auto& c : added) {
        c = std::make_unique<Column>();
        // Room is set aside for the larger of the present height and the creator's hint, so rows
        // added later need fewer reallocations. The column is then filled with m.rows empty cells,
        // as each column must be as tall as the others.
        c->Reserve(std::max(m.rows, m.room_rows));
        c->InsertEmpty(0, m.rows);
    }
    m.columns.insert(m.columns.begin() + std::ptrdiff_t(at), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    return kMatrixOk;
}

// Writes one existing cell and never grows the matrix. The type is checked even when the cell is
// only to be emptied, and the range test relies on the type codes lying without gaps between
// kMatrixEmpty and kMatrixRichText.
std::uint16_t SetCell(Matrix& m, std::int32_t row, std::int32_t column, std::uint16_t type,
                      const void* value, std::int32_t length) {
    if (std::uint16_t s = CheckCell(m, row, column)) return s;
    if (type < kMatrixEmpty || type > kMatrixRichText) return kMatrixBadType;
    Column& c = *m.columns[std::size_t(column) - 1];
    std::size_t r = std::size_t(row) - 1;
    // A negative length empties the cell whatever its type. It pairs with MatrixGetCellInfo, which
    // reports -1 for an empty cell.
    if (type == kMatrixEmpty || length < 0) {
        c.SetEmpty(r);
        return kMatrixOk;
    }
    if (type == kMatrixString || type == kMatrixBytes || type == kMatrixRichText) {
        const char* text = static_cast<const char*>(value);
        if (!text && length > 0) return kMatrixBadArgument;
        // A positive length is taken as it stands, so the text may hold zero bytes. Length 0 with
        // a pointer means the text ends at its first zero byte, and that terminator must be there.
        // A null pointer with length 0 goes to SetText as zero characters under its own type, not
        // as an empty cell.
        std::size_t n = length > 0 ? std::size_t(length) : text ? std::strlen(text) : 0;
        return c.SetText(r, std::uint8_t(type), std::string_view(text ? text : "", n))
                   ? kMatrixOk
                   : kMatrixNoMemory;
    }
    // Numbers have a fixed size: 4 bytes for kMatrixLong and 8 for the remaining types. The caller
    // may give that size or 0; a kMatrixLong with length 8 is refused before any byte of value is
    // read.
    std::int32_t natural = type == kMatrixLong ? 4 : 8;
    if (!value || (length != 0 && length != natural)) return kMatrixBadArgument;
    // The slot starts zeroed because a long fills only 4 bytes of it. The bytes are copied with
    // memcpy since the caller's pointer need not be aligned for the number.
    CellSlot slot{};
    if (type == kMatrixLong)
        std::memcpy(&slot.integer, value, 4);
    else
        std::memcpy(&slot.number, value, 8);
    c.SetNumber(r, std::uint8_t(type), slot);
    return kMatrixOk;
}

// Runs f for rows a and b (checked) of every column, and keeps the row marks in step.
template <class F>
std::uint16_t EachColumnRows(Matrix& m, std::int32_t a, std::int32_t b, F&& f) {
    // Both rows are checked before any column is touched, so a bad row changes nothing, and it is
    // reported even when the matrix has no columns.
    if (!RowOk(m, a) || !RowOk(m, b)) return kMatrixBadRow;
    // Only the cells are handled here. The marks are moved by the callers once this has succeeded:
    // MatrixMoveRow rotates them and MatrixSwapRows swaps two of them.
    for (auto& c : m.columns) f(*c, std::size_t(a) - 1, std::size_t(b) - 1);
    return kMatrixOk;
}

// Finds the first entry after start whose mark is as asked. As start counts from 1 and the index
// from 0, beginning at index start skips start itself: start 2 looks first at index 2, which is
// row 3. Zero or a negative start searches from the first entry, so passing each result back as
// the next start walks through all matches. When none is left, found is 0 and the status
// kMatrixNotFound.
std::uint16_t Locate(const std::vector<std::uint8_t>& marks, std::int32_t start, bool marked,
                     std::int32_t* found) {
    if (!found) return kMatrixBadArgument;
    *found = 0;
    for (std::size_t i = start > 0 ? std::size_t(start) : 0; i < marks.size(); ++i) {
        if (bool(marks[i]) == marked) {
            *found = std::int32_t(i + 1);
            return kMatrixOk;
        }
    }
    return kMatrixNotFound;
}

// Gathers the marks the columns carry themselves into the form row_marks has, so that Locate
// serves both. It is a snapshot, made anew on each call.
std::vector<std::uint8_t> ColumnMarks(const Matrix& m) {
    std::vector<std::uint8_t> marks;
    marks.reserve(m.columns.size());
    for (auto& c : m.columns) marks.push_back(c->Marked());
    return marks;
}

// Copies one cell within a matrix or between two; the caller must hold the lock. Both cells are
// checked before anything is written. The value passes through a local, so source and target may
// lie in the same column or even be the same cell.
std::uint16_t CopyCellBetween(Matrix& from, std::int32_t row, std::int32_t column, Matrix& to,
                              std::int32_t to_row, std::int32_t to_column) {
    if (std::uint16_t s = CheckCell(from, row, column)) return s;
    if (std::uint16_t s = CheckCell(to, to_row, to_column)) return s;
    CellValue v = from.columns[std::size_t(column) - 1]->Take(std::size_t(row) - 1);
    bool ok = to.columns[std::size_t(to_column) - 1]->Put(std::size_t(to_row) - 1, v);
    // The text copy is overwritten before its memory is released. explicit_bzero is used because a
    // plain memset of a buffer that is about to go away may be optimised out.
    if (!v.text.empty()) explicit_bzero(v.text.data(), v.text.size());
    return ok ? kMatrixOk : kMatrixNoMemory;
}

// Gives the local date as a day number, with the time of day as its fraction. For 18:00 on 2
// January 1970 the day is 1 + 25569 and the fraction 64800 / 86400, giving 25570.75. Being local
// wall time, it can jump or repeat where the clocks change.
double Now() {
    std::time_t t = std::time(nullptr);
    // localtime_r fills a tm of this call's own. std::localtime shares one buffer between threads,
    // and this function runs outside the module's lock.
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
    // Counting days from the local calendar date, not from t, makes the day change at local
    // midnight.
    std::chrono::year_month_day ymd{std::chrono::year{tm.tm_year + 1900},
                                    std::chrono::month{unsigned(tm.tm_mon + 1)},
                                    std::chrono::day{unsigned(tm.tm_mday)}};
    double day = double(std::chrono::sys_days(ymd).time_since_epoch().count() + 25569);
    return day + double(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

}  // namespace
}  // namespace merok::qrlmat

using namespace merok::qrlmat;

extern "C" {

// The row and column counts only reserve room: no row or column is added here, and callers do that
// with MatrixAddRows, MatrixAddColumns or MatrixStoreCell. The two unnamed arguments are ignored.
// The handle is cleared first, so it is null after a failure.
std::uint16_t MatrixCreate(std::uint16_t kind, std::int32_t rows, std::int32_t columns,
                           std::int32_t, std::int32_t, MatrixHandle* out) {
    if (!out) return kMatrixBadArgument;
    *out = MatrixHandle{};
    return Guarded([&]() -> std::uint16_t {
        auto m = std::make_unique<Matrix>();
        m->kind = kind;
        m->room_rows = rows > 0 ? std::min(std::size_t(rows), kMaxRoomRows) : 0;
        // The hint is capped at 65536 so that a huge request does not reserve memory for columns
        // that may never come. More columns than that can still be added.
        if (columns > 0) m->columns.reserve(std::min(std::size_t(columns), std::size_t(1) << 16));
        std::uint32_t h = registry().matrices.Add(std::move(m));
        *out = static_cast<MatrixHandle>(h);
        return kMatrixOk;
    });
}

std::uint16_t MatrixDestroy(MatrixHandle matrix) {
    // Destroying the null handle succeeds and does nothing, so a caller may pass on a handle that
    // was never filled.
    if (matrix == MatrixHandle{}) return kMatrixOk;
    return Guarded([&]() -> std::uint16_t {
        return registry().matrices.Remove(static_cast<std::uint32_t>(matrix)) ? kMatrixOk
                                                                              : kMatrixBadHandle;
    });
}

// Drops all rows and columns while the handle, the kind and room_rows stay, so columns added
// afterwards still reserve the room asked for at creation.
std::uint16_t MatrixExpunge(MatrixHandle matrix) {
    return WithMatrix(matrix, [](Matrix& m) -> std::uint16_t {
        m.columns.clear();
        m.row_marks.clear();
        m.rows = 0;
        return kMatrixOk;
    });
}

// Gives spare capacity back and keeps the matrix under its handle. With room_rows at 0, columns
// added later reserve only for the rows present at that time.
std::uint16_t MatrixDetach(MatrixHandle matrix) {
    return WithMatrix(matrix, [](Matrix& m) -> std::uint16_t {
        for (auto& c : m.columns) c->Compact();
        m.columns.shrink_to_fit();
        m.row_marks.shrink_to_fit();
        m.room_rows = 0;
        return kMatrixOk;
    });
}

std::uint16_t MatrixGetSize(MatrixHandle matrix, std::uint16_t* kind, std::int32_t* rows,
                            std::int32_t* columns) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (kind) *kind = m.kind;
        // The casts lose nothing, as Fits holds both counts within the int32 range. Each of the
        // three outputs may be null when the caller does not want it.
        if (rows) *rows = std::int32_t(m.rows);
        if (columns) *columns = std::int32_t(m.columns.size());
        return kMatrixOk;
    });
}

std::uint16_t MatrixAddRows(MatrixHandle matrix, std::int32_t position, std::int32_t count) {
    return WithMatrix(matrix, [&](Matrix& m) { return AddRows(m, position, count); });
}

std::uint16_t MatrixAddColumns(MatrixHandle matrix, std::int32_t position, std::int32_t count) {
    return WithMatrix(matrix, [&](Matrix& m) { return AddColumns(m, position, count); });
}

std::uint16_t MatrixDeleteRow(MatrixHandle matrix, std::int32_t row) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!RowOk(m, row)) return kMatrixBadRow;
        std::size_t r = std::size_t(row) - 1;
        // The row leaves every column, its mark goes and the count drops, all under one lock.
        // Skipping one of these would shift marks or cells against each other for every later row.
        for (auto& c : m.columns) c->Erase(r, 1);
        m.row_marks.erase(m.row_marks.begin() + std::ptrdiff_t(r));
        --m.rows;
        return kMatrixOk;
    });
}

std::uint16_t MatrixDeleteColumn(MatrixHandle matrix, std::int32_t column) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!ColumnOk(m, column)) return kMatrixBadColumn;
        // The column takes its mark with it. The row count stays even when the last column goes,
        // so a matrix can have rows and no columns.
        m.columns.erase(m.columns.begin() + (column - 1));
        return kMatrixOk;
    });
}

std::uint16_t MatrixMarkRow(MatrixHandle matrix, std::int32_t row) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!RowOk(m, row)) return kMatrixBadRow;
        m.row_marks[std::size_t(row) - 1] = 1;
        return kMatrixOk;
    });
}

std::uint16_t MatrixUnmarkRow(MatrixHandle matrix, std::int32_t row) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!RowOk(m, row)) return kMatrixBadRow;
        m.row_marks[std::size_t(row) - 1] = 0;
        return kMatrixOk;
    });
}

std::uint16_t MatrixMarkColumn(MatrixHandle matrix, std::int32_t column) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!ColumnOk(m, column)) return kMatrixBadColumn;
        m.columns[std::size_t(column) - 1]->SetMarked(true);
        return kMatrixOk;
    });
}

std::uint16_t MatrixUnmarkColumn(MatrixHandle matrix, std::int32_t column) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!ColumnOk(m, column)) return kMatrixBadColumn;
        m.columns[std::size_t(column) - 1]->SetMarked(false);
        return kMatrixOk;
    });
}

std::uint16_t MatrixDeleteMarkedRows(MatrixHandle matrix) {
    return WithMatrix(matrix, [](Matrix& m) -> std::uint16_t {
        // The columns must read the marks before these are erased on the next line. With marks 0,
        // 1, 0, 1 each column loses rows 2 and 4, the marks shrink to 0, 0, and their number gives
        // the new row count, 2. Erasing by the value 1 relies on marks being exactly 0 or 1, as
        // MatrixMarkRow and MatrixUnmarkRow write them.
        for (auto& c : m.columns) c->EraseMarked(m.row_marks);
        std::erase(m.row_marks, std::uint8_t(1));
        m.rows = m.row_marks.size();
        return kMatrixOk;
    });
}

std::uint16_t MatrixDeleteMarkedColumns(MatrixHandle matrix) {
    return WithMatrix(matrix, [](Matrix& m) -> std::uint16_t {
        std::erase_if(m.columns, [](const std::unique_ptr<Column>& c) { return c->Marked(); });
        return kMatrixOk;
    });
}

std::uint16_t MatrixLocateMarkedRow(MatrixHandle matrix, std::int32_t start, std::int32_t* found) {
    return WithMatrix(matrix, [&](Matrix& m) { return Locate(m.row_marks, start, true, found); });
}

std::uint16_t MatrixLocateUnmarkedRow(MatrixHandle matrix, std::int32_t start,
                                      std::int32_t* found) {
    return WithMatrix(matrix, [&](Matrix& m) { return Locate(m.row_marks, start, false, found); });
}

std::uint16_t MatrixLocateMarkedColumn(MatrixHandle matrix, std::int32_t start,
                                       std::int32_t* found) {
    return WithMatrix(matrix,
                      [&](Matrix& m) { return Locate(ColumnMarks(m), start, true, found); });
}

std::uint16_t MatrixLocateUnmarkedColumn(MatrixHandle matrix, std::int32_t start,
                                         std::int32_t* found) {
    return WithMatrix(matrix,
                      [&](Matrix& m) { return Locate(ColumnMarks(m), start, false, found); });
}

// Returns two flags in one number: 1 for a marked row and 2 for a row with at least one cell that
// is not empty, so 3 means both. MatrixGetColumnInfo uses the same bits for columns.
std::uint16_t MatrixGetRowInfo(MatrixHandle matrix, std::int32_t row, std::uint16_t* info) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!info) return kMatrixBadArgument;
        if (!RowOk(m, row)) return kMatrixBadRow;
        std::size_t r = std::size_t(row) - 1;
        bool any = false;
        for (auto& c : m.columns) any = any || c->Type(r) != kMatrixEmpty;
        *info = std::uint16_t((m.row_marks[r] ? 1 : 0) | (any ? 2 : 0));
        return kMatrixOk;
    });
}

std::uint16_t MatrixGetColumnInfo(MatrixHandle matrix, std::int32_t column, std::uint16_t* info) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!info) return kMatrixBadArgument;
        if (!ColumnOk(m, column)) return kMatrixBadColumn;
        const Column& c = *m.columns[std::size_t(column) - 1];
        *info = std::uint16_t((c.Marked() ? 1 : 0) | (c.AnyValue() ? 2 : 0));
        return kMatrixOk;
    });
}

// Takes the row out and puts it back so that it ends at number to, while the rows between move by
// one. From 2 to 4, rows 1 2 3 4 5 become 1 3 4 2 5; from 4 to 2 they become 1 4 2 3 5.
std::uint16_t MatrixMoveRow(MatrixHandle matrix, std::int32_t from, std::int32_t to) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        std::uint16_t s = EachColumnRows(
            m, from, to, [](Column& c, std::size_t a, std::size_t b) { c.Rotate(a, b); });
        if (s) return s;
        // The marks make the same move as the cells, so a mark stays with its row. When from
        // equals to, neither branch runs.
        auto marks = m.row_marks.begin();
        std::size_t a = std::size_t(from) - 1, b = std::size_t(to) - 1;
        if (a < b)
            std::rotate(marks + std::ptrdiff_t(a), marks + std::ptrdiff_t(a) + 1,
                        marks + std::ptrdiff_t(b) + 1);
        else if (a > b)
            std::rotate(marks + std::ptrdiff_t(b), marks + std::ptrdiff_t(a),
                        marks + std::ptrdiff_t(a) + 1);
        return kMatrixOk;
    });
}

std::uint16_t MatrixSwapRows(MatrixHandle matrix, std::int32_t a, std::int32_t b) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        std::uint16_t s = EachColumnRows(
            m, a, b, [](Column& c, std::size_t x, std::size_t y) { c.SwapCells(x, y); });
        if (!s) std::swap(m.row_marks[std::size_t(a) - 1], m.row_marks[std::size_t(b) - 1]);
        return s;
    });
}

std::uint16_t MatrixCopyRow(MatrixHandle matrix, std::int32_t from, std::int32_t to) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        // CopyCellBetween checks the rows as well, but it never runs when there are no columns;
        // this test reports a bad row in that case too. The target row keeps its own mark, and the
        // copy stops at the first cell that fails, with the cells before it already copied.
        if (!RowOk(m, from) || !RowOk(m, to)) return kMatrixBadRow;
        for (std::int32_t c = 1; c <= std::int32_t(m.columns.size()); ++c)
            if (std::uint16_t s = CopyCellBetween(m, from, c, m, to, c)) return s;
        return kMatrixOk;
    });
}

// Only the owning pointers are rotated: no cell is copied, and each column keeps its mark. From 4
// to 1, columns 1 2 3 4 become 4 1 2 3.
std::uint16_t MatrixMoveColumn(MatrixHandle matrix, std::int32_t from, std::int32_t to) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!ColumnOk(m, from) || !ColumnOk(m, to)) return kMatrixBadColumn;
        auto cols = m.columns.begin();
        if (from < to)
            std::rotate(cols + (from - 1), cols + from, cols + to);
        else if (from > to)
            std::rotate(cols + (to - 1), cols + (from - 1), cols + from);
        return kMatrixOk;
    });
}

std::uint16_t MatrixSwapColumns(MatrixHandle matrix, std::int32_t a, std::int32_t b) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!ColumnOk(m, a) || !ColumnOk(m, b)) return kMatrixBadColumn;
        std::swap(m.columns[std::size_t(a) - 1], m.columns[std::size_t(b) - 1]);
        return kMatrixOk;
    });
}

// Copies cell by cell and leaves the target column's mark alone, unlike a move or a swap, where
// the mark travels with the column.
std::uint16_t MatrixCopyColumn(MatrixHandle matrix, std::int32_t from, std::int32_t to) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!ColumnOk(m, from) || !ColumnOk(m, to)) return kMatrixBadColumn;
        for (std::int32_t r = 1; r <= std::int32_t(m.rows); ++r)
            if (std::uint16_t s = CopyCellBetween(m, r, from, m, r, to)) return s;
        return kMatrixOk;
    });
}

std::uint16_t MatrixSwapCells(MatrixHandle matrix, std::int32_t row_a, std::int32_t column_a,
                              std::int32_t row_b, std::int32_t column_b) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (std::uint16_t s = CheckCell(m, row_a, column_a)) return s;
        if (std::uint16_t s = CheckCell(m, row_b, column_b)) return s;
        Column& a = *m.columns[std::size_t(column_a) - 1];
        Column& b = *m.columns[std::size_t(column_b) - 1];
        std::size_t ra = std::size_t(row_a) - 1, rb = std::size_t(row_b) - 1;
        // Two cells of one column are left to the column itself, so no copies of their values are
        // made here that would need wiping.
        if (&a == &b) {
            a.SwapCells(ra, rb);
            return kMatrixOk;
        }
        // Both values are taken before either is put back, as the first Put overwrites a cell
        // whose old value the second still needs.
        CellValue va = a.Take(ra), vb = b.Take(rb);
        bool ok = a.Put(ra, vb) && b.Put(rb, va);
        for (auto* v : {&va, &vb})
            if (!v->text.empty()) explicit_bzero(v->text.data(), v->text.size());
        return ok ? kMatrixOk : kMatrixNoMemory;
    });
}

std::uint16_t MatrixCopyCell(MatrixHandle matrix, std::int32_t from_row, std::int32_t from_column,
                             std::int32_t to_row, std::int32_t to_column) {
    return WithMatrix(matrix, [&](Matrix& m) {
        return CopyCellBetween(m, from_row, from_column, m, to_row, to_column);
    });
}

std::uint16_t MatrixGetCellInfo(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                                std::uint16_t* type, std::int32_t* length) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (std::uint16_t s = CheckCell(m, row, column)) return s;
        const Column& c = *m.columns[std::size_t(column) - 1];
        std::size_t r = std::size_t(row) - 1;
        std::uint8_t t = c.Type(r);
        if (type) *type = t;
        if (length) {
            switch (t) {
                case kMatrixEmpty:
                    *length = -1;
                    break;
                case kMatrixLong:
                    *length = 4;
                    break;
                case kMatrixString:
                case kMatrixBytes:
                case kMatrixRichText:
                    *length = std::int32_t(c.Slot(r).text.length);
                    break;
                default:
                    *length = 8;
            }
        }
        return kMatrixOk;
    });
}

std::uint16_t MatrixInitCell(MatrixHandle matrix, std::int32_t row, std::int32_t column) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (std::uint16_t s = CheckCell(m, row, column)) return s;
        m.columns[std::size_t(column) - 1]->SetEmpty(std::size_t(row) - 1);
        return kMatrixOk;
    });
}

std::uint16_t MatrixSetCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                            std::uint16_t type, const void* value, std::int32_t length) {
    return WithMatrix(matrix,
                      [&](Matrix& m) { return SetCell(m, row, column, type, value, length); });
}

// Like MatrixSetCell, but the matrix first grows until the cell exists. Storing at row 3, column 5
// of a 2 by 2 matrix appends three columns and one row, and the other new cells are empty.
std::uint16_t MatrixStoreCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                              std::uint16_t type, const void* value, std::int32_t length) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (row < 1) return kMatrixBadRow;
        if (column < 1) return kMatrixBadColumn;
        // The final shape is tested as a whole before anything grows. Otherwise the columns could
        // be added and the rows then refused, leaving the matrix wider with nothing stored.
        if (!Fits(std::max<std::size_t>(m.rows, std::size_t(row)),
                  std::max<std::size_t>(m.columns.size(), std::size_t(column))))
            return kMatrixNoMemory;
        if (std::size_t(column) > m.columns.size())
            if (auto s = AddColumns(m, 0, column - std::int32_t(m.columns.size()))) return s;
        if (std::size_t(row) > m.rows)
            if (auto s = AddRows(m, 0, row - std::int32_t(m.rows))) return s;
        return SetCell(m, row, column, type, value, length);
    });
}

std::uint16_t MatrixGetCell(MatrixHandle matrix, std::int32_t row, std::int32_t column,
                            void* buffer, std::int32_t size, std::uint16_t wanted,
                            std::int32_t* length) {
    return WithMatrix(matrix, [&](Matrix& m) -> std::uint16_t {
        if (!buffer && size > 0) return kMatrixBadArgument;
        if (std::uint16_t s = CheckCell(m, row, column)) return s;
        // ReadCell is always given somewhere to write the length, so the caller may pass null for
        // it.
        std::int32_t own = 0;
        return ReadCell(*m.columns[std::size_t(column) - 1], std::size_t(row) - 1, wanted, buffer,
                        size, length ? length : &own);
    });
}

std::uint16_t MatrixTransferCell(MatrixHandle source, std::int32_t row, std::int32_t column,
                                 MatrixHandle target, std::int32_t to_row, std::int32_t to_column) {
    // Both handles are looked up under a single hold of the lock; nesting two WithMatrix calls
    // would lock the same mutex twice. The two handles may name the same matrix.
    return Guarded([&]() -> std::uint16_t {
        Matrix* from = registry().matrices.Get(static_cast<std::uint32_t>(source));
        Matrix* to = registry().matrices.Get(static_cast<std::uint32_t>(target));
        if (!from || !to) return kMatrixBadHandle;
        return CopyCellBetween(*from, row, column, *to, to_row, to_column);
    });
}

// Takes no lock, as it touches no matrix.
std::uint16_t MatrixCurrentDateTime(double* out) {
    if (!out) return kMatrixBadArgument;
    *out = Now();
    return kMatrixOk;
}

std::uint16_t MatrixFormatCriterion(const char* value, std::uint16_t length,
                                    std::uint16_t value_type, char* out, std::uint32_t out_size,
                                    std::uint16_t kind) {
    if (!out || (!value && length)) return kMatrixBadArgument;
    if (value_type != kMatrixString && value_type != kMatrixBytes && value_type != kMatrixRichText)
        return kMatrixBadType;
    // No matrix is involved, so this runs without the lock and needs its own try to keep
    // exceptions inside the export.
    try {
        std::string literal = CriterionLiteral(std::string_view(value ? value : "", length), kind);
        // The extra byte is for the terminator: a literal of 5 characters needs an out_size of 6.
        // A literal that does not fit is never cut short; the caller gets an empty string, or
        // nothing at all when out_size is 0 and there is no byte to write.
        if (literal.size() + 1 > out_size) {
            if (out_size) out[0] = '\0';
            return kMatrixBufferTooSmall;
        }
        std::memcpy(out, literal.data(), literal.size() + 1);
        return kMatrixOk;
    } catch (...) {
        if (out_size) out[0] = '\0';
        return kMatrixNoMemory;
    }
}

// The module's ordinal table, read by the module loader.
const merok::kernel::ModuleDefinition* MerokModuleDefinition() {
    using merok::kernel::ExportAddress;
    using merok::kernel::ModuleExport;
    // Both tables are static because the caller receives a pointer into them that must outlive
    // this call. The entries stand in rising ordinal order with gaps between groups, and each
    // ordinal must stay tied to its function for callers that import by number.
    static const ModuleExport kExports[] = {
        {21, "MatrixDestroy", ExportAddress(MatrixDestroy)},
        {23, "MatrixDeleteRow", ExportAddress(MatrixDeleteRow)},
        {25, "MatrixDeleteColumn", ExportAddress(MatrixDeleteColumn)},
        {26, "MatrixGetSize", ExportAddress(MatrixGetSize)},
        {28, "MatrixGetCellInfo", ExportAddress(MatrixGetCellInfo)},
        {30, "MatrixMarkRow", ExportAddress(MatrixMarkRow)},
        {31, "MatrixMarkColumn", ExportAddress(MatrixMarkColumn)},
        {32, "MatrixUnmarkRow", ExportAddress(MatrixUnmarkRow)},
        {33, "MatrixUnmarkColumn", ExportAddress(MatrixUnmarkColumn)},
        {34, "MatrixDeleteMarkedRows", ExportAddress(MatrixDeleteMarkedRows)},
        {35, "MatrixDeleteMarkedColumns", ExportAddress(MatrixDeleteMarkedColumns)},
        {36, "MatrixLocateMarkedRow", ExportAddress(MatrixLocateMarkedRow)},
        {37, "MatrixLocateMarkedColumn", ExportAddress(MatrixLocateMarkedColumn)},
        {38, "MatrixLocateUnmarkedRow", ExportAddress(MatrixLocateUnmarkedRow)},
        {39, "MatrixLocateUnmarkedColumn", ExportAddress(MatrixLocateUnmarkedColumn)},
        {40, "MatrixGetRowInfo", ExportAddress(MatrixGetRowInfo)},
        {41, "MatrixGetColumnInfo", ExportAddress(MatrixGetColumnInfo)},
        {42, "MatrixMoveRow", ExportAddress(MatrixMoveRow)},
        {43, "MatrixMoveColumn", ExportAddress(MatrixMoveColumn)},
        {44, "MatrixSwapRows", ExportAddress(MatrixSwapRows)},
        {45, "MatrixSwapColumns", ExportAddress(MatrixSwapColumns)},
        {46, "MatrixSwapCells", ExportAddress(MatrixSwapCells)},
        {47, "MatrixCopyRow", ExportAddress(MatrixCopyRow)},
        {48, "MatrixCopyColumn", ExportAddress(MatrixCopyColumn)},
        {49, "MatrixCopyCell", ExportAddress(MatrixCopyCell)},
        {50, "MatrixInitCell", ExportAddress(MatrixInitCell)},
        {51, "MatrixExpunge", ExportAddress(MatrixExpunge)},
        {52, "MatrixDetach", ExportAddress(MatrixDetach)},
        {53, "MatrixTransferCell", ExportAddress(MatrixTransferCell)},
        {120, "MatrixCreate", ExportAddress(MatrixCreate)},
        {122, "MatrixAddRows", ExportAddress(MatrixAddRows)},
        {124, "MatrixAddColumns", ExportAddress(MatrixAddColumns)},
        {127, "MatrixSetCell", ExportAddress(MatrixSetCell)},
        {128, "MatrixStoreCell", ExportAddress(MatrixStoreCell)},
        {129, "MatrixGetCell", ExportAddress(MatrixGetCell)},
        {150, "MatrixCurrentDateTime", ExportAddress(MatrixCurrentDateTime)},
        {151, "MatrixFormatCriterion", ExportAddress(MatrixFormatCriterion)},
    };
    static const merok::kernel::ModuleDefinition kDefinition{"QRLMAT", kExports,
                                                             std::size(kExports)};
    return &kDefinition;
}

}  // extern "C"
