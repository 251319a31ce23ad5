// The data class's criteria text and column contents: a script's value written as a criterion
// of a query column's kind, and the texts of a result column, all of them or each distinct one
// once, as one text of lines.
#include <cstring>
#include <string>
#include <unordered_set>

#include "classes/data_definition.h"
#include "classes/design_time.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlutil/qrlutil.h"

namespace merok::adt {

std::uint16_t ColumnKindFromTypeName(const char* name) {
    static const struct {
        const char* name;
        std::uint16_t kind;
    } kKinds[] = {{"TEXT", 2},    {"NUMERIC", 3}, {"NUMBER", 3},  {"DATETIME", 7}, {"BYTE", 8},
                  {"BOOLEAN", 4}, {"NOTEID", 2},  {"INTEGER", 4}, {"DOUBLE", 3}};
    if (!name) return 1;
    for (const auto& k : kKinds)
        if (std::strcmp(name, k.name) == 0) return k.kind;
    return 1;
}

namespace {

constexpr std::uint16_t kErrNoMemory = 5007;
constexpr std::uint16_t kErrTooLarge = 5063;
constexpr std::uint32_t kMaxContents = 65280;
constexpr std::int32_t kNumberCount = 22;  // what a number, date or time counts
// The method each report names.
constexpr std::uint32_t kFormatCriteriaMethod = 2038, kContentsMethod = 2013,
                        kUniqueMethod = 2014;

// A failure reported for the method; the empty text is the answer.
const char* Failed(const DataTarget& t, std::uint16_t code, std::uint32_t method) {
    ReportDataErrorWith(t.object, code, kLangFlagMethod, method, "", nullptr);
    return "";
}

const char* FormatCriteria(const DataTarget& t, std::int32_t column, const char* value) {
    if (column < 1) return Failed(t, kErrDataColumn, kFormatCriteriaMethod);
    if (!value || !*value) return "";
    auto* c = static_cast<DataColumn*>(UtilListGetAt(DBGETCOLUMNLIST(t.state, kSelectQuery),
                                                     std::uint16_t(column - 1)));
    if (!c) return Failed(t, kErrDataColumn, kFormatCriteriaMethod);
    const std::uint16_t kind = ColumnKindFromTypeName(DBCOLGETDATATYPE(c));
    if (kind == 1) return KeepText(value);
    // The criterion needs at most twice the text and its quotes; never less than 32 bytes.
    const std::size_t length = std::min<std::size_t>(std::strlen(value), 0xFFFF);
    std::string out(std::max<std::size_t>(2 * length + 3, 32), '\0');
    if (MatrixFormatCriterion(value, static_cast<std::uint16_t>(length), kMatrixString, out.data(),
                              static_cast<std::uint32_t>(out.size()), kind) != 0)
        return Failed(t, kErrNoMemory, kFormatCriteriaMethod);
    out.resize(std::strlen(out.c_str()));
    return KeepText(std::move(out));
}

// The size rule of a column's contents: 0, or the code to report.
std::uint16_t Measure(const DataTarget& t, std::int32_t column, std::int32_t rows,
                      std::uint32_t& total) {
    const MatrixHandle m = DBGETMATRIX(t.state, kSelectResult);
    total = 0;
    for (std::int32_t row = 1; row <= rows; ++row) {
        std::uint16_t type = 0;
        std::int32_t length = 0;
        if (const std::uint16_t code =
                MatrixGetCellInfo(m, row + kResultHeaderRows, column, &type, &length))
            return code;
        const std::int32_t count = type >= 3 && type <= 7 ? kNumberCount : length;
        if (count <= 0) continue;
        total += std::uint32_t(count) + 2;
        if (total > kMaxContents) return kErrTooLarge;
    }
    return 0;
}

// Walks the column's result rows with their texts (empty ones skipped): 0, or the read's code.
template <typename Visit>
std::uint16_t EachText(const DataTarget& t, std::int32_t column, std::int32_t rows, Visit visit) {
    for (std::int32_t row = 1; row <= rows; ++row) {
        char* text = nullptr;
        const std::uint16_t code = DBGETCELLVALUE(t.object, kSelectResult, row, column, &text);
        std::string value = code == 0 && text ? text : "";
        if (text) UtilStringFree(&text);
        if (code != 0 && code != 1) return code;
        if (!value.empty()) visit(std::move(value));
    }
    return 0;
}

const char* Contents(const DataTarget& t, std::int32_t column, bool unique) {
    const std::uint32_t method = unique ? kUniqueMethod : kContentsMethod;
    if (column < 1) return Failed(t, kErrDataColumn, method);
    const std::int32_t rows = DBGETTOTALROWS(t.state, kSelectResult);
    if (DBGETMATRIX(t.state, kSelectResult) == MatrixHandle{} || rows <= 0) return "";
    std::uint32_t total = 0;
    if (const std::uint16_t code = Measure(t, column, rows, total)) return Failed(t, code, method);
    if (total == 0) return "";
    std::string out;
    out.reserve(total + 1);
    std::uint16_t code = 0;
    if (!unique) {
        code = EachText(t, column, rows, [&](std::string text) { out += text + '\r'; });
        if (!out.empty()) out.pop_back();
    } else if (DataColumn* c = DBGETNTHDBCOL(t.state, kSelectResult, std::uint16_t(column));
               c && DBCOLGETSORTORDER(c) == 1) {
        // Ordered by this column: equal texts lie together.
        std::string previous;
        code = EachText(t, column, rows, [&](std::string text) {
            if (text == previous) return;
            out += text + "\r\n";
            previous = std::move(text);
        });
    } else {
        std::unordered_set<std::string> seen;
        code = EachText(t, column, rows, [&](std::string text) {
            if (seen.insert(text).second) out += text + "\r\n";
        });
    }
    if (code != 0) return Failed(t, code, method);
    return KeepText(std::move(out));
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

const char* DBFORMATCRITERIA(std::uint32_t reference, std::int32_t column, const char* value) {
    return WithData<const char*>(
        reference, "", [&](const DataTarget& t) { return FormatCriteria(t, column, value); },
        [&](AdtCell&) { return AUTHORS_LS(&DBFORMATCRITERIA, reference, column, value); });
}

const char* DBCOLUMNCONTENTS(std::uint32_t reference, std::int32_t column) {
    return WithData<const char*>(
        reference, "", [&](const DataTarget& t) { return Contents(t, column, false); },
        [&](AdtCell&) { return AUTHORS_L(&DBCOLUMNCONTENTS, reference, column); });
}

const char* DBCOLUMNCONTENTSUNIQUE(std::uint32_t reference, std::int32_t column) {
    return WithData<const char*>(
        reference, "", [&](const DataTarget& t) { return Contents(t, column, true); },
        [&](AdtCell&) { return AUTHORS_L(&DBCOLUMNCONTENTSUNIQUE, reference, column); });
}

}  // extern "C"
