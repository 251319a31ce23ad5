// A data object's result as text, for DDE, the data class's Contents and the clipboard: cells
// separated by tabs, rows by CR LF, at most 65280 bytes with the closing NUL.
#include <cstring>
#include <string>
#include <vector>

#include "dataobject/cell_text.h"
#include "dataobject/internal.h"
#include "platform/ddeml/ddeml.h"
#include "platform/outside/linkole/linkole.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlscrn/qrlscrn.h"
#include "platform/user/clipboard.h"
#include "qrlgrid/qrlgrid.h"

namespace merok::grid {
namespace {

// Text moves both ways between a data object's result and its callers. Going out, ContentsText
// walks the result view and builds one string, which DBGETDDEDATA copies into a DDE handle and
// DBADTCONTENTSGET turns into a script string. Coming in, DBSETDDEDATA has Rows split the text and
// ParseInto build a result matrix, then hands that to ApplyResultMatrix and repaints.
// DBADTCONTENTSSET goes through the same path and adds the completion event when the result is the
// current view.
constexpr std::size_t kMaxContents = 65280;
constexpr std::uint16_t kNoTextOrObject = 5199;
constexpr std::uint16_t kHasDatabase = 5172;
constexpr std::uint16_t kContentsTooLarge = 5063;
constexpr std::int32_t kMinFieldWidth = 512;

// The result view as text, NUL included in the size; false when there is nothing to give or
// the text would pass the limit.
bool ContentsText(ScreenObjectRecord* object, std::string& text) {
    text.clear();
    DataObjectState* s = object->data_state;
    // Without a result matrix the text is empty but the call succeeds, so a DDE caller gets a
    // handle holding just the NUL.
    if (s->result.cell_matrix == MatrixHandle{}) return true;
    const std::uint16_t columns = DBGETNUMRESULTCOLUMNS(s, s->result.columns);
    std::string cell;
    for (std::int32_t row = 1; row <= s->result.total_rows; ++row) {
        for (std::uint16_t c = 1; c <= columns; ++c) {
            const std::int16_t status = CellText(object, kSelectResult, row, c, false, cell);
            // A status other than 0 or 1 ends the walk, and the cells gathered so far are given as
            // the result.
            if (status != 0 && status != 1) return text.size() + 1 <= kMaxContents;
            text += cell;
            text += c == columns ? "\r\n" : "\t";
            // The text is measured as it grows, so no size is guessed.
            if (text.size() + 1 > kMaxContents) return false;
        }
    }
    return true;
}

// The answer is required by the call but not used; callers go on the same way whatever it is.
void ReportFailure(ScreenObjectRecord* object, std::uint16_t status) {
    std::uint16_t answer = 0;
    LangReportError(nullptr, object, 2, 0, 0, kLangFlagProperty, 0, status, "", &answer);
}

// Splits the text into rows of cells; a line break is CR, LF or CR LF.
std::vector<std::vector<std::string>> Rows(const char* text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row(1);
    // Tells whether the current row has had a character or tab since the last break. It keeps a
    // closing line break from adding a row: "a\tb\r\n" gives one row, "a\r\n\r\nb" gives three,
    // the middle one with a single empty cell.
    bool any = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (*p == '\r' && p[1] == '\n') ++p;
            rows.push_back(std::move(row));
            // The row was moved from, so it is set again to one empty cell; row.back() relies on
            // there being at least one.
            row.assign(1, std::string());
            any = false;
        } else if (*p == '\t') {
            row.emplace_back();
            any = true;
        } else {
            row.back() += *p;
            any = true;
        }
    }
    if (any) rows.push_back(std::move(row));
    return rows;
}

// Builds the matrix with five leading rows, of which 3, 4 and 5 take each column's name, type and
// width, and the text's rows from row 6 on. The caller owns the matrix on success; on failure it
// is destroyed here and out is left untouched.
std::uint16_t ParseInto(const char* text, MatrixHandle* out) {
    const auto rows = Rows(text);
    MatrixHandle m{};
    if (const std::uint16_t code = MatrixCreate(3, 0, 0, -1, -1, &m)) return code;
    std::uint16_t status = MatrixAddRows(m, 0, 5);
    std::int32_t columns = 0;
    for (const auto& row : rows) {
        // Starts at the column count reached so far, so only cells beyond the widest earlier row
        // add columns. Rows of 2 and then 4 cells make Column1 and Column2 from the first, Column3
        // and Column4 from the second.
        for (std::size_t j = std::size_t(columns); !status && j < row.size(); ++j) {
            status = MatrixAddColumns(m, 0, 1);
            ++columns;
            const std::string name = "Column" + std::to_string(columns);
            // The cell that first reaches a column sets its width: 600 bytes give 600, 20 bytes
            // give 512.
            const std::int32_t width =
                std::max<std::int32_t>(kMinFieldWidth, static_cast<std::int32_t>(row[j].size()));
            if (!status) status = MatrixSetCell(m, 3, columns, kMatrixString, name.c_str(), 0);
            if (!status) status = MatrixSetCell(m, 4, columns, kMatrixString, "TEXT", 0);
            if (!status) status = MatrixSetCell(m, 5, columns, kMatrixLong, &width, 4);
        }
    }
    if (!status && !rows.empty()) status = MatrixAddRows(m, 0, static_cast<std::int32_t>(rows.size()));
    // Cell (1, 3) is written next, so the matrix needs at least three columns even for narrow or
    // empty text; one column of text gets two more, without name or type.
    if (!status && columns < 3) status = MatrixAddColumns(m, 0, 3 - columns);
    const std::int32_t zero = 0;
    if (!status) status = MatrixSetCell(m, 1, 3, kMatrixLong, &zero, 4);
    for (std::size_t i = 0; !status && i < rows.size(); ++i)
        for (std::size_t j = 0; !status && j < rows[i].size(); ++j)
            if (!rows[i][j].empty())
                status = MatrixSetCell(m, static_cast<std::int32_t>(i + 6),
                                       static_cast<std::int32_t>(j + 1), kMatrixString,
                                       rows[i][j].c_str(), 0);
    if (status) {
        MatrixDestroy(m);
        return status;
    }
    *out = m;
    return 0;
}

}  // namespace
}  // namespace merok::grid

using namespace merok::grid;

extern "C" {

std::uint32_t DBGETDDEDATA(ScreenObjectRecord* object, std::uint32_t instance, std::uint32_t item) {
    if (!object || !object->data_state) return 0;
    std::string text;
    if (!ContentsText(object, text)) return 0;
    // No source is passed, so the call only reserves the memory, which is filled through
    // DdeAccessData below. The size has one byte more than the text for the NUL.
    const HDDEDATA data = DdeCreateDataHandle(instance, nullptr,
                                              static_cast<std::uint32_t>(text.size() + 1), 0, item,
                                              merok::user::CF_TEXT, 0);
    if (!data) return 0;
    if (std::uint8_t* bytes = DdeAccessData(data, nullptr))
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    DdeUnaccessData(data);
    return data;
}

std::uint16_t DBSETDDEDATA(const char* text, ScreenObjectRecord* object) {
    if (!text || !object || !object->data_state) return kNoTextOrObject;
    // An object with a database is refused before the text is parsed.
    std::uint16_t status = DBHASDATABASE(object) ? kHasDatabase : 0;
    MatrixHandle m{};
    if (!status) status = ParseInto(text, &m);
    if (!status) {
        status = ApplyResultMatrix(object, m, -1);
        // These are -1 and -2 as unsigned values, the two statuses after which the matrix is still
        // this function's to destroy. After any other status it must not be touched here.
        if (status == 0xFFFF || status == 0xFFFE) MatrixDestroy(m);
    }
    // Status -5002, 60534 as a u16, goes back to the caller without an error report; other
    // failures are reported first.
    if (status && status != static_cast<std::uint16_t>(-5002)) {
        ReportFailure(object, status);
        return status;
    }
    if (status) return status;
    if (LinkOleHasLinks(object)) LinkOleNotifyLinks(object);
    DrawRepaintObject(object);
    return 0;
}

std::int16_t DBADTCONTENTSSET(ScreenObjectRecord* object, const char* text) {
    if (DBSETDDEDATA(text, object) != 0) return -1;
    // Reading data_state needs no check of its own, because DBSETDDEDATA has already failed for a
    // null object or state.
    DataObjectState* s = object->data_state;
    if (s->current == &s->result) return RaiseRequestCompleted(s, 1);
    return 0;
}

ScriptStringValue* DBADTCONTENTSGET(ScreenObjectRecord* object, ScreenRecord* screen,
                                    ScriptStringValue* value) {
    if (!value) return nullptr;
    // A given screen takes precedence over the object's own; with neither, the string is made with
    // an empty session.
    ScreenRecord* owner = screen ? screen : (object ? object->screen : nullptr);
    const ZSISESSION session = owner ? ZSISESSION(owner->script_session) : ZSISESSION{};
    std::string text;
    // The length passed here leaves out the NUL, unlike the DDE size. When no text can be given,
    // the failure is reported and the caller gets an empty string.
    if (object && object->data_state && ContentsText(object, text))
        return LangMakeString(session, text.c_str(), static_cast<std::int32_t>(text.size()),
                              value);
    ReportFailure(object, kContentsTooLarge);
    return LangMakeString(session, "", 0, value);
}

}  // extern "C"
