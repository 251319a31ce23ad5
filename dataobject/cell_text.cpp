// One cell's value as text: from the entry field or the update matrix for the row being
// edited, else from the criteria or result matrix, formatted by the column's format with the
// fallbacks of the type table.
#include <cstring>
#include <string>
#include <vector>

#include "dataobject/cell_text.h"
#include "dataobject/internal.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/user/window.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

// Turns one grid cell into text. The exports create a heap string and hand over to CellText, which
// chooses where the value is read: the entry field being typed in, the update matrix of the
// current row, or the stored matrix. MatrixCellText then asks the matrix for the cell's type,
// derives a format code from it and from the column, and falls back through other codes when
// formatting fails. The result travels in a std::string that is cleared first, and status 1 marks
// an empty cell until the export turns it into 0.
constexpr std::size_t kTextBuffer = 64;

// value_kind tells the formatter how to read the raw bytes, default_code serves formatted result
// cells, and plain_code serves all other requests.
struct TypeFormats {
    std::uint16_t value_kind;  // 0: none
    std::uint8_t default_code;
    std::uint8_t plain_code;
};

// Cell or data types 2 to 7; everything else has no value kind.
TypeFormats FormatsOf(std::uint16_t type) {
    switch (type) {
        case kColumnText: return {13, 31, 31};
        case kColumnNumber: return {11, 14, 98};
        case kColumnInteger: return {10, 14, 98};
        case kColumnDate: return {12, 27, 99};
        case kColumnTime: return {12, 24, 99};
        case kColumnDateTime: return {12, 23, 99};
        // The zeros matter to both callers: a cell of such a type is answered as empty, while a
        // column of such a type lets the cell's own default code step in.
        default: return {0, 0, 0};
    }
}

bool IsPlain(std::uint8_t code) {
    // These codes bypass UtilFormatValue altogether; the text then comes from the matrix's own
    // string conversion.
    return code == 0 || code == 31;
}

// The cell as a string, growing the buffer once when the value is longer.
std::uint16_t PlainText(MatrixHandle m, std::int32_t row, std::int32_t column,
                        std::string& out) {
    std::vector<char> buffer(kTextBuffer);
    std::int32_t length = 0;
    std::uint16_t code = MatrixGetCell(m, row, column, buffer.data(),
                                       static_cast<std::int32_t>(buffer.size()), kMatrixString,
                                       &length);
    // The reported length sizes the second buffer, so a 100-character value gets 101 bytes with
    // its terminator. The test for a negative length keeps the cast to size_t from producing a
    // huge size.
    if (code == kMatrixBufferTooSmall && length >= 0) {
        buffer.assign(std::size_t(length) + 1, '\0');
        code = MatrixGetCell(m, row, column, buffer.data(),
                             static_cast<std::int32_t>(buffer.size()), kMatrixString, &length);
        // A second too-small answer counts as success, and whatever the buffer holds up to its
        // first zero byte becomes the text.
        if (code == kMatrixBufferTooSmall) code = 0;
    }
    if (code != 0) return code;
    out.assign(buffer.data());
    return 0;
}

// Formats value with code; the text's length, negative on failure.
int Format(const void* value, std::uint16_t kind, const char* format, std::uint8_t code,
           std::string& out) {
    // The formatted text is built in a 64-byte buffer, then in a larger one when it does not
    // fit there.
    for (std::uint16_t size : {std::uint16_t(kTextBuffer), std::uint16_t(1024)}) {
        std::vector<char> buffer(size);
        const int n = UtilFormatValue(value, kind, format, code, buffer.data(), size);
        // Any negative answer leads to the larger buffer, whatever its cause, and out is written
        // only on success, so a failed call leaves it as it was.
        if (n >= 0) {
            out.assign(buffer.data(), std::size_t(n));
            return n;
        }
    }
    return -1;
}

}  // namespace

std::int16_t MatrixCellText(MatrixHandle m, std::uint16_t source, std::int32_t row,
                            std::int32_t column, const DataColumn* c, bool formatted,
                            std::string& out) {
    out.clear();
    // Row 1 of the result is matrix row 6; criteria and update rows are used as given.
    const std::int32_t data_row = source == kCellResult ? row + 5 : row;
    std::uint16_t type = 0;
    std::int32_t length = 0;
    if (const std::uint16_t code = MatrixGetCellInfo(m, data_row, column, &type, &length))
        return static_cast<std::int16_t>(code);
    if (type == kMatrixEmpty) return 1;
    const TypeFormats cell = FormatsOf(type);
    if (cell.value_kind == 0) return 1;
    // The column's declared type only steers the choice of format code. The value is still fetched
    // and formatted as the type the cell really has, so a number cell in a date column starts with
    // code 27 but keeps value kind 11.
    const std::uint16_t display =
        c && c->data_type_value > kColumnUndefined ? c->data_type_value : type;
    const TypeFormats shown = FormatsOf(display);

    std::uint8_t code;
    // Criteria and update cells take the plain code even when formatted is set. For numbers and
    // dates that is 98 or 99, which still passes through Format.
    if (formatted && source == kCellResult)
        code = c && c->format_value ? c->format_value
                                    : (shown.default_code ? shown.default_code : cell.default_code);
    else
        code = cell.plain_code;

    auto plain = [&]() -> std::int16_t {
        const std::uint16_t status = PlainText(m, data_row, column, out);
        if (status) out.clear();
        return static_cast<std::int16_t>(status);
    };
    if (IsPlain(code)) return plain();

    // The value in its own type.
    std::vector<char> value(std::size_t(length >= 64 ? length + 1 : 64) + 8, '\0');
    // The buffer has at least 72 bytes, and a length of 100 gives 109. Passing the cell's own type
    // makes the bytes match cell.value_kind in the Format calls below.
    if (const std::uint16_t status = MatrixGetCell(m, data_row, column, value.data(),
                                                   static_cast<std::int32_t>(value.size()),
                                                   type, &length)) {
        return static_cast<std::int16_t>(status);
    }
    // An empty format string is treated as none. The same string accompanies each code tried
    // below.
    const char* format = c && c->format_string && *c->format_string ? c->format_string : nullptr;
    if (Format(value.data(), cell.value_kind, format, code, out) >= 0) return 0;
    std::uint8_t tried = code;
    // The fallback goes from the chosen code to the column type's default, then to the cell type's
    // default, skipping a code that has just failed. A number cell in a date column tries 27, then
    // 14, then plain text.
    if (shown.default_code != tried) {
        if (IsPlain(shown.default_code)) return plain();
        if (Format(value.data(), cell.value_kind, format, shown.default_code, out) >= 0) return 0;
        tried = shown.default_code;
    }
    // When both types share a default, nothing new is left to try: a number cell in a number
    // column fails with 14 and ends here with -1.
    if (cell.default_code == tried) {
        out.clear();
        return -1;
    }
    if (IsPlain(cell.default_code)) return plain();
    if (Format(value.data(), cell.value_kind, format, cell.default_code, out) >= 0) return 0;
    return plain();
}

std::int16_t CellText(ScreenObjectRecord* object, std::uint16_t selector, std::int32_t row,
                      std::int32_t column, bool formatted, std::string& out) {
    out.clear();
    DataObjectState* state = object ? object->data_state : nullptr;
    if (!state) return -1;
    DataDescription* d = selector == kSelectQuery ? &state->query : &state->result;
    if (!d->columns) return -1;
    // A column below 1 gives no DataColumn. The edit sources are then skipped and the stored cell
    // is formatted by its own type alone.
    auto* c = column >= 1 ? static_cast<DataColumn*>(ListAt(d->columns, std::uint32_t(column - 1)))
                          : nullptr;
    if (row == d->current_row) {
        // The final test of c keeps a missing column from matching a current_column that is also
        // null.
        if (d->in_edit_state && state->entry_field && d->selection_phase == 3 &&
            d->current_column == c && c) {
            const user::HWND field{state->entry_field};
            const int n = user::GetWindowTextLength(field);
            // The extra byte holds the terminator, so an empty field gives empty text, answered
            // with 0 rather than 1.
            std::vector<char> text(std::size_t(n > 0 ? n : 0) + 1, '\0');
            user::GetWindowText(field, text.data(), n + 1);
            out.assign(text.data());
            return 0;
        }
        // A cell of the update matrix that was never written leaves the stored value shown.
        std::uint16_t type = kMatrixEmpty;
        std::int32_t length = 0;
        // The update matrix is read at row 1 whatever the grid row, in the column given by order.
        // An empty type with a positive length counts as written, so a cell emptied by editing is
        // not replaced by its stored value.
        if (d->update_matrix != MatrixHandle{} && c &&
            MatrixGetCellInfo(d->update_matrix, 1, c->order, &type, &length) == 0 &&
            (type != kMatrixEmpty || length > 0))
            return MatrixCellText(d->update_matrix, kCellUpdate, 1, c->order, c, false, out);
    }
    // Without a matrix the cell counts as empty, not as an error.
    if (d->cell_matrix == MatrixHandle{}) return 1;
    std::uint16_t source = kCellQuery;
    if (selector == kSelectResult) source = kCellResult;
    else if (selector != kSelectQuery)
        source = state->current == &state->result ? kCellResult : kCellQuery;
    return MatrixCellText(d->cell_matrix, source, row, column, c, formatted, out);
}

}  // namespace merok::grid

using namespace merok::grid;

namespace {

std::uint16_t CellValueExport(ScreenObjectRecord* object, std::uint16_t selector,
                              std::int32_t row, std::int32_t column, char** out, bool formatted) {
    if (!out || !object || !object->data_state) return static_cast<std::uint16_t>(-1);
    *out = UtilStringNew(HeapOf(object->data_state));
    // The string is created before the cell is read, so a caller that gets a later error code
    // still finds it in *out.
    if (!*out) return 5007;
    std::string text;
    const std::int16_t result = CellText(object, selector, row, column, formatted, text);
    // Status 1 passes on as success with an empty string; the other nonzero codes go back
    // unchanged in their 16 bits, -1 as 65535.
    if (result != 0 && result != 1) return static_cast<std::uint16_t>(result);
    if (UtilStringAssign(out, text.c_str()) != 0) return 5007;
    return 0;
}

}  // namespace

extern "C" {

std::uint16_t DBGETCELLVALUE(ScreenObjectRecord* object, std::uint16_t selector, std::int32_t row,
                             std::int32_t column, char** out) {
    return CellValueExport(object, selector, row, column, out, false);
}

// Differs from DBGETCELLVALUE only for cells read from the result matrix, since the other sources
// ignore the formatted flag.
std::uint16_t DBGETCELLVALUEFORMAT(ScreenObjectRecord* object, std::uint16_t selector,
                                   std::int32_t row, std::int32_t column, char** out) {
    return CellValueExport(object, selector, row, column, out, true);
}

std::uint16_t DBTOTALREVERT(DataObjectState* state) {
    return CancelRowOperation(state);
}

}  // extern "C"
