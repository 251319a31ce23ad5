// The data class's query columns: pairs of columns (the query description's and its twin in
// the result description) made, removed, found and described by scripts; calculated columns
// and their formulas; names and formulas judged by the query engine.
#include <cstring>
#include <strings.h>

#include "classes/data_definition.h"
#include "classes/design_time.h"
#include "platform/outside/qrldraw/qrldraw.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "qrlapi/qrlapi.h"
#include "qrlgrid/editing.h"

namespace merok::adt {

// Case is ignored but the whole name must match: "date" gives 5, "DATES" gives 1. The 1 means
// undefined and also answers a null name; SetText refuses it. NUMBER and DOUBLE share code 3.
std::uint16_t ColumnTypeFromName(const char* name) {
    static const struct {
        const char* name;
        std::uint16_t code;
    } kTypes[] = {{"TEXT", 2},    {"DATETIME", 7}, {"DATE", 5}, {"TIME", 6},
                  {"NUMBER", 3},  {"DOUBLE", 3},   {"INTEGER", 4}, {"BYTE", 8},
                  {"RTF", 9},     {"GRAPHIC", 10}};
    if (!name) return 1;
    for (const auto& t : kTypes)
        if (strcasecmp(name, t.name) == 0) return t.code;
    return 1;
}

// The index is the code less 2, so the names must stay in code order: code 5 reads kNames[3],
// DATE. It is not an exact inverse of ColumnTypeFromName, since NUMBER comes back as DOUBLE.
const char* ColumnTypeName(std::uint16_t code) {
    static const char* const kNames[] = {"TEXT", "DOUBLE", "INTEGER", "DATE",   "TIME",
                                         "DATETIME", "BYTE", "RTF",   "GRAPHIC"};
    return code >= 2 && code <= 10 ? kNames[code - 2] : "UNDEFINED";
}

namespace {

// The quiet answer of the setters: no error report goes with it, unlike Failed, which NewColumn
// uses.
constexpr std::int16_t kRefused = -1;
constexpr std::int32_t kMaxColumnNumber = 32767;
constexpr std::uint16_t kErrBadColumnDefinition = 5180;
constexpr std::uint16_t kErrNoMemory = 5007;
// A column of this calculation type stores its texts differently: the query column's label string
// holds the formula and its alias holds the name. NewColumn sets this up, and GetText and SetText
// depend on it.
constexpr std::uint8_t kCalculated = 1;
constexpr std::uint8_t kPlatformCalculation = 2;
// Lies above the column type codes, which end at 10, so it cannot be mistaken for a formula's
// type.
constexpr std::uint16_t kNotAFormula = 11;
// The part DBINVALIDATE is to redraw: the first when InTable is true, the second otherwise.
constexpr std::uint16_t kPartTableLabel = 105, kPartFormField = 205;

std::uint32_t QueryHandle() {
    return static_cast<std::uint32_t>(APIGETQUERYHANDLE());
}

bool NameAccepted(const char* name) {
    return QrlMqCheckName(QueryHandle(), name) == 0;
}

// The formula's value type, or kNotAFormula.
std::int16_t FormulaType(const DataTarget& t, const char* formula, const char* column) {
    // The engine's explanation is received here and dropped, as the callers only act on the type.
    // column may be null, which is what DBCHECKFORMULA passes.
    char why[kQrlMqMessageSize] = "";
    const std::int16_t type = QrlMqCheckFormula(t.state, QueryHandle(), formula, column, why);
    return type < 0 ? static_cast<std::int16_t>(kNotAFormula) : type;
}

// The column of the description whose order is number (0: the first whose label is
// selected); null for a number outside 0 to 32767 or none.
DataColumn* FindColumn(const DataTarget& t, std::uint16_t selector, std::int32_t number,
                       bool range_test = true) {
    // Has to come before the cut to 16 bits below: 65537 would turn into 1 and find the wrong
    // column.
    if (range_test && (number < 0 || number > kMaxColumnNumber)) return nullptr;
    const auto wanted = static_cast<std::uint16_t>(number);
    UtilList* list = DBGETCOLUMNLIST(t.state, selector);
    for (std::uint32_t i = 0; i < UtilListCount(list); ++i) {
        auto* c = static_cast<DataColumn*>(UtilListGetAt(list, i));
        // The order is read from each column, not taken from its place in the list, so the list
        // need not be sorted by it. The first match wins.
        if (wanted == 0 ? DBCOLGETLABELISSELECTED(c) != 0 : DBCOLGETCOLORDER(c) == wanted)
            return c;
    }
    return nullptr;
}

// A pair found whole: the column and its twin, or neither.
struct Pair {
    DataColumn* column = nullptr;
    DataColumn* twin = nullptr;
    // A column without its twin counts as not found, so a setter that works on pairs refuses it
    // instead of changing one half.
    explicit operator bool() const { return column && twin; }
};
// The twin is reached through the query column's sibling link; the number is never looked up in
// the result description.
Pair FindPair(const DataTarget& t, std::int32_t number) {
    Pair p;
    p.column = FindColumn(t, kSelectQuery, number);
    p.twin = p.column ? DBCOLGETPDBCOLSIBLING(p.column) : nullptr;
    return p;
}

// After a change to what the query asks for.
void Changed(const DataTarget& t, bool discard) {
    // True comes from the reference, grouping, sorting, name, formula and table setters and from
    // removal. Label, hidden, read-only, alias, type and format changes pass false and leave the
    // result alone.
    if (discard) DiscardResult(t);
    MarkDesignChanged(t);
}

bool InTable(const DataTarget& t) {
    return DBTYPEGET(t.object) == 0;
}

// Script truth values: -1 for true, 0 for false. True is thus the same number as kRefused, so the
// getters that use this answer 0 when the column is missing.
std::int16_t Boolean(bool value) {
    return value ? -1 : 0;
}

// --- Flags and values.

enum class Flag { kReference, kGroup, kHidden, kReadOnly, kDirection, kPriority, kFormat };

std::int16_t GetFlag(const DataTarget& t, std::int32_t number, Flag flag) {
    // Hidden is kept on the result column alone, matching SetFlag; the other flags are read from
    // the query column.
    const std::uint16_t selector = flag == Flag::kHidden ? kSelectResult : kSelectQuery;
    DataColumn* c = FindColumn(t, selector, number);
    // A missing column reads as 0, except for the format, which answers -1. MEROK_FLAG_METHODS
    // makes the same distinction for a reference that cannot be used.
    if (!c) return flag == Flag::kFormat ? kRefused : 0;
    switch (flag) {
        case Flag::kReference:
            return Boolean(DBCOLGETISREF(c) != 0);
        case Flag::kGroup:
            return Boolean(DBCOLGETISGROUP(c) != 0);
        case Flag::kHidden:
            return Boolean(DBCOLGETCOLHIDDEN(c) != 0);
        case Flag::kReadOnly:
            return Boolean(DBCOLGETISREADONLY(c) != 0);
        case Flag::kDirection:
            // SetFlag stores the direction as an unsigned byte, so -1 is held as 255; the signed
            // cast turns it back into -1.
            return static_cast<std::int8_t>(DBCOLGETSORTDIRECTION(c));
        case Flag::kPriority:
            return static_cast<std::int16_t>(DBCOLGETSORTORDER(c));
        case Flag::kFormat:
            return DBCOLGETFORMATVAL(c);
    }
    return 0;
}

// The range checks and the pending-row check run before any column is looked up or changed, so a
// refusal leaves the design untouched.
std::int16_t SetFlag(const DataTarget& t, std::int32_t number, Flag flag, std::int16_t value) {
    if (number < 0 || number > kMaxColumnNumber) return kRefused;
    if (flag == Flag::kDirection && (value < -1 || value > 1)) return kRefused;
    // Unsubmitted edits live in the result row, and several of the changes below end in
    // DiscardResult, so the script has to submit or revert first.
    if (ResultRowPending(t.state)) return kRefused;
    // Set on the query column only; the twin is neither changed nor needed.
    if (flag == Flag::kReference) {
        DataColumn* c = FindColumn(t, kSelectQuery, number);
        if (!c) return kRefused;
        DBCOLSETISREF(c, value != 0);
        Changed(t, true);
        return 0;
    }
    if (flag == Flag::kHidden) {
        DataColumn* c = FindColumn(t, kSelectResult, number);
        if (!c) return kRefused;
        DBCOLSETCOLHIDDEN(c, value != 0);
        // Repainted only when there is a result matrix. The result itself is kept, because hiding
        // a column does not alter the query.
        if (DBGETMATRIX(t.state, kSelectResult) != MatrixHandle{}) DrawRepaintObject(t.object);
        Changed(t, false);
        return 0;
    }
    // The remaining flags are held by both columns of the pair and are written to both, so the two
    // descriptions stay in step.
    const Pair p = FindPair(t, number);
    if (!p) return kRefused;
    for (DataColumn* c : {p.column, p.twin}) {
        switch (flag) {
            case Flag::kGroup:
                DBCOLSETISGROUP(c, value != 0);
                break;
            case Flag::kReadOnly:
                DBCOLSETISREADONLY(c, value != 0);
                break;
            case Flag::kDirection:
                DBCOLSETSORTDIRECTION(c, static_cast<std::uint8_t>(value));
                break;
            case Flag::kPriority:
                DBCOLSETSORTORDER(c, static_cast<std::uint16_t>(value));
                break;
            // Only the format arrives here, as the reference and hidden flags have returned above.
            default:
                DBCOLSETFORMATVAL(c, static_cast<std::uint8_t>(value));
                break;
        }
    }
    // Grouping and sorting change what the query returns, so the result is discarded for them;
    // read-only and format keep it.
    Changed(t, flag == Flag::kGroup || flag == Flag::kDirection || flag == Flag::kPriority);
    return 0;
}

// --- Texts.

enum class Text { kName, kLabel, kAlias, kTable, kType, kFormat, kFormula };

const char* Or(const char* text) {
    return text ? text : "";
}

// The label comes from the result column and every other text from the query column. A missing
// column gives the empty text, just as a column with an empty value does.
const char* GetText(const DataTarget& t, std::int32_t number, Text which) {
    DataColumn* c = FindColumn(t, which == Text::kLabel ? kSelectResult : kSelectQuery, number);
    if (!c) return "";
    const bool calculated = DBCOLGETCALCTYPE(c) == kCalculated;
    switch (which) {
        case Text::kName:
            // For a column made with the name TOTAL and the formula A+B, the label string is A+B,
            // so the name must come from the alias. An ordinary column has its name in the label
            // string.
            return KeepText(Or(calculated ? DBCOLGETALIAS(c) : DBCOLGETLABELSTRING(c)));
        case Text::kLabel:
            return KeepText(Or(DBCOLGETLABELSTRING(c)));
        case Text::kAlias:
            return KeepText(Or(DBCOLGETALIAS(c)));
        case Text::kTable:
            return KeepText(Or(DBCOLGETTABLE(c)));
        case Text::kType: {
            const char* stored = DBCOLGETDATATYPE(c);
            // The stored type text is preferred; the name of the numeric code fills in when that
            // text is null or empty.
            return KeepText(stored && *stored ? stored : ColumnTypeName(DBCOLGETDATATYPEVAL(c)));
        }
        case Text::kFormat:
            return KeepText(Or(DBCOLGETFORMATSTRING(c)));
        case Text::kFormula:
            // An ordinary column's label string is its name, not a formula, so it is held back and
            // the empty text answered.
            return KeepText(calculated ? Or(DBCOLGETLABELSTRING(c)) : "");
    }
    return "";
}

// The text and the code have to change together: GetText reads the text first and falls back on
// the code, so setting one alone could leave them disagreeing.
void SetType(DataColumn* c, std::uint16_t code, const char* text) {
    DBCOLSETDATATYPE(c, text);
    DBCOLSETDATATYPEVAL(c, static_cast<std::uint8_t>(code));
}

std::int16_t SetText(const DataTarget& t, std::int32_t number, Text which, const char* value) {
    if (number < 0 || number > kMaxColumnNumber) return kRefused;
    // A null value is treated as the empty text from here on. Only the alias differs: its export
    // refuses null before coming here.
    const char* text = Or(value);
    if (which == Text::kFormula) {
        DataColumn* c = FindColumn(t, kSelectQuery, number);
        DataColumn* twin = c ? DBCOLGETPDBCOLSIBLING(c) : nullptr;
        // A formula can be given only to a column that is already calculated; this never turns an
        // ordinary column into a calculated one.
        if (!twin || DBCOLGETCALCTYPE(c) != kCalculated) return kRefused;
        // Judged under the column's own alias and before anything is stored, so a rejected formula
        // leaves the old one in force.
        const std::int16_t type = FormulaType(t, text, DBCOLGETALIAS(c));
        if (type == kNotAFormula) return kRefused;
        // Type 1 is undefined: the formula is accepted but both columns keep the type they had. A
        // type of 3 makes both DOUBLE.
        if (type != 1)
            for (DataColumn* x : {c, twin}) SetType(x, std::uint16_t(type), ColumnTypeName(type));
        // Only the query column takes the formula; the twin's label string is the label shown with
        // the result and must stay as it is.
        DBCOLSETLABELSTRING(c, text);
        Changed(t, true);
        return 0;
    }
    if (ResultRowPending(t.state)) return kRefused;
    switch (which) {
        case Text::kName: {
            DataColumn* c = FindColumn(t, kSelectQuery, number);
            if (!c) return kRefused;
            // A calculated column's name goes to the alias, because its label string holds the
            // formula, and it must first pass the engine's name check. An ordinary column's name
            // goes to the label string.
            if (DBCOLGETCALCTYPE(c) == kCalculated) {
                if (!NameAccepted(text)) return kRefused;
                DBCOLSETALIAS(c, text);
            } else {
                DBCOLSETLABELSTRING(c, text);
            }
            // The redraw is asked for the result's column, or for the query column itself when it
            // has no twin.
            DataColumn* shown = DBCOLGETPDBCOLSIBLING(c);
            DBINVALIDATE(t.object, shown ? shown : c, InTable(t) ? kPartTableLabel : kPartFormField);
            Changed(t, true);
            return 0;
        }
        case Text::kLabel: {
            DataColumn* c = FindColumn(t, kSelectResult, number);
            if (!c) return kRefused;
            DBCOLSETLABELSTRING(c, text);
            // The label belongs to the result description, so a redraw is needed only while that
            // description is the current one.
            if (DBGETCURRENTDATA(t.state, 0) == DBGETRESULTDATA(t.state, 0)) {
                // In a table the one column's label is redrawn; otherwise the null column leaves
                // the redraw not tied to a single column.
                if (InTable(t))
                    DBINVALIDATE(t.object, c, kPartTableLabel);
                else
                    DBINVALIDATE(t.object, nullptr, kPartFormField);
            }
            Changed(t, false);
            return 0;
        }
        case Text::kAlias: {
            // The name check and the count limit come before the pair is looked up, and the alias
            // is then written to both halves.
            if (!NameAccepted(text) || number > QueryColumnCount(t.state)) return kRefused;
            const Pair p = FindPair(t, number);
            if (!p) return kRefused;
            DBCOLSETALIAS(p.column, text);
            DBCOLSETALIAS(p.twin, text);
            Changed(t, false);
            return 0;
        }
        case Text::kTable: {
            DataColumn* c = FindColumn(t, kSelectResult, number);
            if (!c) return kRefused;
            DBCOLSETTABLE(c, text);
            Changed(t, true);
            return 0;
        }
        case Text::kType: {
            const std::uint16_t code = ColumnTypeFromName(text);
            const Pair p = FindPair(t, number);
            // Both conditions are tested before either half is touched, so an unknown type name
            // changes nothing.
            if (code == 1 || !p) return kRefused;
            // The script's own wording is stored with the code: "number" is passed on as it
            // stands, with code 3.
            SetType(p.column, code, text);
            SetType(p.twin, code, text);
            Changed(t, false);
            return 0;
        }
        case Text::kFormat: {
            const Pair p = FindPair(t, number);
            if (!p) return kRefused;
            DBCOLSETFORMATSTRING(p.column, text);
            DBCOLSETFORMATSTRING(p.twin, text);
            Changed(t, false);
            return 0;
        }
        // The formula has returned above, so none of the named texts ends up here.
        default:
            return kRefused;
    }
}

// --- New and removed columns.

std::int32_t Failed(const DataTarget& t, std::uint16_t code) {
    ReportDataError(t.object, code);
    return static_cast<std::int16_t>(code);
}

// kind 0 makes an ordinary column and text is its table; any other kind makes a calculated one and
// text is its formula. name must not be null, which DBADTCOLUMNNEW checks before calling. The
// answer is the new column's order, or the code that was reported.
std::int32_t NewColumn(const DataTarget& t, std::int16_t kind, const char* name,
                       const char* text) {
    if (ResultRowPending(t.state)) return Failed(t, kErrDataUnsubmitted);
    const bool calculated = kind != 0;
    std::int16_t type = 1;
    if (calculated) {
        // The name and the formula are judged before the pair is made.
        if (!text || !NameAccepted(name)) return Failed(t, kErrBadColumnDefinition);
        // Answers the type the new pair will take; 1 means undefined, and then the type DBCOLADD
        // gave is left in place.
        type = FormulaType(t, text, name);
        if (type == kNotAFormula) return Failed(t, kErrBadColumnDefinition);
    }
    // The name's length plus 2, capped so the cast to 16 bits cannot wrap: a name of 5 bytes gives
    // 7.
    const auto width = static_cast<std::uint16_t>(std::min<std::size_t>(std::strlen(name) + 2, 0xFFFF));
    DataColumn* c = DBCOLADD(t.object, name, name, "", width);
    // DBCOLADD answers the query column, and the twin is taken from its sibling link. A missing
    // column and a missing twin both report kErrNoMemory.
    DataColumn* twin = c ? DBCOLGETPDBCOLSIBLING(c) : nullptr;
    if (!twin) return Failed(t, kErrNoMemory);
    if (!calculated) {
        // An empty or null table is not written, so the pair keeps what DBCOLADD gave it.
        if (text && *text)
            for (DataColumn* x : {c, twin}) DBCOLSETTABLE(x, text);
    } else {
        for (DataColumn* x : {c, twin}) {
            if (type != 1) SetType(x, std::uint16_t(type), ColumnTypeName(type));
            DBCOLSETCALCTYPE(x, kCalculated);
            DBCOLSETALIAS(x, name);
        }
        // The two label strings part here: the query column carries the formula for the engine,
        // the twin the name for display. The alias, equal on both, keeps the name for GetText.
        DBCOLSETLABELSTRING(c, text);
        DBCOLSETLABELSTRING(twin, name);
    }
    // Runs only after both columns are fully set up, so no failed attempt discards the result.
    DiscardResult(t);
    DBADJUSTWIDTHS(t.object);
    MarkDesignChanged(t);
    return DBCOLGETCOLORDER(c);
}

std::int16_t RemoveColumn(const DataTarget& t, std::int32_t number) {
    if (number < 0 || number > kMaxColumnNumber || ResultRowPending(t.state)) return kRefused;
    // The count limit and the lookup are both required before the delete, which is given the bare
    // number and not a column found here.
    if (number > QueryColumnCount(t.state) || !FindColumn(t, kSelectQuery, number))
        return kRefused;
    DBFIELDDELETE(t.object, static_cast<std::uint16_t>(number));
    std::int32_t current = number;
    // Keeps the position inside the columns that are left: removing 4 of 4 leaves 3, so 3 is
    // selected, while removing 2 of 4 stays at 2.
    if (QueryColumnCount(t.state) < current) --current;
    // The cell of the current row in that column becomes current, without events.
    if (DBBENIGNCELLSELECT(t.object, current) == kDataUnwind)
        return static_cast<std::int16_t>(kDataUnwind);
    DBADJUSTWIDTHS(t.object);
    Changed(t, true);
    return 0;
}

// --- Identity.

std::int16_t PositionOf(const DataTarget& t, const char* name) {
    if (!name) return 0;
    UtilList* list = DBGETCOLUMNLIST(t.state, kSelectQuery);
    for (std::uint32_t i = 0; i < UtilListCount(list); ++i) {
        auto* c = static_cast<DataColumn*>(UtilListGetAt(list, i));
        const char* alias = DBCOLGETALIAS(c);
        const char* label = DBCOLGETLABELSTRING(c);
        // The comparison is case-sensitive, and the alias or the label string may match. For a
        // calculated column the label string is the formula, so its formula text finds it as well.
        // The first match in list order wins.
        if ((alias && std::strcmp(alias, name) == 0) || (label && std::strcmp(label, name) == 0))
            return static_cast<std::int16_t>(DBCOLGETCOLORDER(c));
    }
    return 0;
}

// Looks up by the column's id rather than its order and answers the order, 0 when there is none.
// As in FindColumn, 0 asks for the first column whose label is selected.
std::int32_t PositionFromId(const DataTarget& t, std::int32_t id) {
    const auto wanted = static_cast<std::uint16_t>(id);
    UtilList* list = DBGETCOLUMNLIST(t.state, kSelectQuery);
    for (std::uint32_t i = 0; i < UtilListCount(list); ++i) {
        auto* c = static_cast<DataColumn*>(UtilListGetAt(list, i));
        if (wanted == 0 ? DBCOLGETLABELISSELECTED(c) != 0 : DBCOLGETCOLID(c) == wanted)
            return DBCOLGETCOLORDER(c);
    }
    return 0;
}

// Reduces the formula's type to accepted or refused: a formula of undefined type still counts as
// accepted and gives 0.
std::int16_t CheckFormula(const DataTarget& t, const char* formula, const char* field) {
    return FormulaType(t, formula, field) == kNotAFormula ? kRefused : 0;
}

}  // namespace
}  // namespace merok::adt

using namespace merok::adt;

extern "C" {

// Defines a getter and a setter that differ only in the flag. A pending value of -1 leaves the
// cell's pending byte alone; 0 or more is stored before the designer is called, so the format pair
// stores 1 for reading and 0 for writing. flag is a constant in each use, which fixes the failure
// answer at -1 for the format and 0 for the rest.
#define MEROK_FLAG_METHODS(get, set, flag, get_pending, set_pending)                             \
    std::int16_t get(std::uint32_t reference, std::int32_t column) {                            \
        return WithData<std::int16_t>(                                                          \
            reference, flag == Flag::kFormat ? kRefused : 0,                                    \
            [&](const DataTarget& t) { return GetFlag(t, column, flag); },                     \
            [&](AdtCell& cell) {                                                                \
                if (get_pending >= 0) cell.pending = std::uint8_t(get_pending);                 \
                return AUTHORI_L(&get, reference, column);                                      \
            });                                                                                 \
    }                                                                                           \
    std::int16_t set(std::uint32_t reference, std::int32_t column, std::int16_t value) {        \
        return WithData<std::int16_t>(                                                          \
            reference, kRefused,                                                                \
            [&](const DataTarget& t) { return SetFlag(t, column, flag, value); },              \
            [&](AdtCell& cell) {                                                                \
                if (set_pending >= 0) cell.pending = std::uint8_t(set_pending);                 \
                return AUTHORI_LI(&set, reference, column, value);                              \
            });                                                                                 \
    }
MEROK_FLAG_METHODS(DBGETCOLREF, DBSETCOLREF, Flag::kReference, -1, -1)
MEROK_FLAG_METHODS(DBGETCOLGROUP, DBSETCOLGROUP, Flag::kGroup, -1, -1)
MEROK_FLAG_METHODS(DBGETCOLHIDDEN, DBSETCOLHIDDEN, Flag::kHidden, -1, -1)
MEROK_FLAG_METHODS(DBGETCOLREADONLY, DBSETCOLREADONLY, Flag::kReadOnly, -1, -1)
MEROK_FLAG_METHODS(DBGETCOLSORTDIRECTION, DBSETCOLSORTDIRECTION, Flag::kDirection, -1, -1)
MEROK_FLAG_METHODS(DBGETCOLSORTPRIORITY, DBSETCOLSORTPRIORITY, Flag::kPriority, -1, -1)
MEROK_FLAG_METHODS(DBGETCOLFORMATTYPE, DBSETCOLFORMATTYPE, Flag::kFormat, 1, 0)
#undef MEROK_FLAG_METHODS

#define MEROK_TEXT_METHODS(get, set, which, get_pending, set_pending)                            \
    const char* get(std::uint32_t reference, std::int32_t column) {                             \
        return WithData<const char*>(                                                           \
            reference, "", [&](const DataTarget& t) { return GetText(t, column, which); },     \
            [&](AdtCell& cell) {                                                                \
                if (get_pending >= 0) cell.pending = std::uint8_t(get_pending);                 \
                return AUTHORS_L(&get, reference, column);                                      \
            });                                                                                 \
    }                                                                                           \
    std::int16_t set(std::uint32_t reference, std::int32_t column, const char* text) {          \
        if (which == Text::kAlias && !text) return kRefused;                                    \
        return WithData<std::int16_t>(                                                          \
            reference, kRefused,                                                                \
            [&](const DataTarget& t) { return SetText(t, column, which, text); },              \
            [&](AdtCell& cell) {                                                                \
                if (set_pending >= 0) cell.pending = std::uint8_t(set_pending);                 \
                return AUTHORI_LS(&set, reference, column, text);                               \
            });                                                                                 \
    }
MEROK_TEXT_METHODS(DBGETCOLNAME, DBSETCOLNAME, Text::kName, -1, -1)
MEROK_TEXT_METHODS(DBGETCOLLABEL, DBSETCOLLABEL, Text::kLabel, -1, -1)
MEROK_TEXT_METHODS(DBGETCOLALIAS, DBSETCOLALIAS, Text::kAlias, -1, -1)
MEROK_TEXT_METHODS(DBGETCOLTABLE, DBSETCOLTABLE, Text::kTable, -1, -1)
MEROK_TEXT_METHODS(DBGETCOLTYPE, DBSETCOLTYPE, Text::kType, -1, -1)
MEROK_TEXT_METHODS(DBGETCOLFORMAT, DBSETCOLFORMAT, Text::kFormat, 1, 0)
MEROK_TEXT_METHODS(DBCOLGETFORMULA, DBCOLSETFORMULA, Text::kFormula, 1, 0)
#undef MEROK_TEXT_METHODS

std::int16_t DBCOLGETUSERCALC(std::uint32_t reference, std::int32_t column) {
    return WithData<std::int16_t>(
        reference, 0,
        [&](const DataTarget& t) {
            // A column that is not found answers 0, like one that is not calculated; the null test
            // comes first so the type is never asked of a missing column.
            DataColumn* c = FindColumn(t, kSelectQuery, column);
            return Boolean(c && DBCOLGETCALCTYPE(c) == kCalculated);
        },
        [&](AdtCell& cell) { return ThroughDesigner(cell, 1, AUTHORI_L, &DBCOLGETUSERCALC, reference, column); });
}

// Tests for the other calculation type, so the same column cannot answer true both here and in
// DBCOLGETUSERCALC; an ordinary column answers 0 to both.
std::int16_t DBCOLGETDRAVICALC(std::uint32_t reference, std::int32_t column) {
    return WithData<std::int16_t>(
        reference, 0,
        [&](const DataTarget& t) {
            DataColumn* c = FindColumn(t, kSelectQuery, column);
            return Boolean(c && DBCOLGETCALCTYPE(c) == kPlatformCalculation);
        },
        [&](AdtCell& cell) { return ThroughDesigner(cell, 1, AUTHORI_L, &DBCOLGETDRAVICALC, reference, column); });
}

std::int32_t DBADTCOLUMNNEW(std::uint32_t reference, std::int16_t kind, const char* name,
                            const char* text) {
    return WithData<std::int32_t>(
        reference, kRefused,
        [&](const DataTarget& t) {
            // NewColumn takes the length of the name, so a null one is reported here and never
            // reaches it.
            return name ? NewColumn(t, kind, name, text) : Failed(t, kErrBadColumnDefinition);
        },
        [&](AdtCell& cell) {
            return ThroughDesigner(cell, 0, AUTHORL_ISS, &DBADTCOLUMNNEW, reference, kind, name,
                                   text);
        });
}

std::int16_t DBADTDELETECOLUMN(std::uint32_t reference, std::int32_t column) {
    return WithData<std::int16_t>(
        reference, kRefused, [&](const DataTarget& t) { return RemoveColumn(t, column); },
        [&](AdtCell&) { return AUTHORI_L(&DBADTDELETECOLUMN, reference, column); });
}

// Answers the column's order, not its id, and 0 for an unknown or null name. The id comes from
// DBGETCOLUNIQUEID.
std::int16_t DBGETCOLID(std::uint32_t reference, const char* name) {
    return WithData<std::int16_t>(
        reference, 0, [&](const DataTarget& t) { return PositionOf(t, name); },
        [&](AdtCell&) { return AUTHORI_S(&DBGETCOLID, reference, name); });
}

std::int32_t DBGETCOLUNIQUEID(std::uint32_t reference, std::int32_t column) {
    return WithData<std::int32_t>(
        reference, 0,
        [&](const DataTarget& t) -> std::int32_t {
            // The range test is off, so the number is only cut to 16 bits before the search; when
            // nothing matches the answer is 0.
            DataColumn* c = FindColumn(t, kSelectQuery, column, false);
            return c ? DBCOLGETCOLID(c) : 0;
        },
        [&](AdtCell&) { return AUTHORL_L(&DBGETCOLUNIQUEID, reference, column); });
}

// The way back from DBGETCOLUNIQUEID: an id obtained there gives the column's present order, which
// is the number the other column methods take.
std::int32_t DBGETCOLPOSFROMID(std::uint32_t reference, std::int32_t id) {
    return WithData<std::int32_t>(
        reference, 0, [&](const DataTarget& t) { return PositionFromId(t, id); },
        [&](AdtCell&) { return AUTHORL_L(&DBGETCOLPOSFROMID, reference, id); });
}

std::int16_t DBCHECKFORMULA(std::uint32_t reference, const char* formula) {
    // No column name goes to the engine here; DBCHECKFORMULAFIELD is the form that supplies one.
    // Neither stores anything.
    return WithData<std::int16_t>(
        reference, kRefused, [&](const DataTarget& t) { return CheckFormula(t, formula, nullptr); },
        [&](AdtCell& cell) { return ThroughDesigner(cell, 1, AUTHORI_S, &DBCHECKFORMULA, reference, formula); });
}

std::int16_t DBCHECKFORMULAFIELD(std::uint32_t reference, const char* formula, const char* field) {
    return WithData<std::int16_t>(
        reference, kRefused, [&](const DataTarget& t) { return CheckFormula(t, formula, field); },
        [&](AdtCell& cell) {
            return ThroughDesigner(cell, 1, AUTHORI_SS, &DBCHECKFORMULAFIELD, reference, formula,
                                   field);
        });
}

std::int16_t DBCHECKID(std::uint32_t reference, const char* name) {
    // The check uses only the name and the query handle, yet the reference must still lead to a
    // data object, or the answer is -1 just as for a rejected name.
    return WithData<std::int16_t>(
        reference, kRefused,
        [&](const DataTarget&) { return std::int16_t(NameAccepted(name) ? 0 : kRefused); },
        [&](AdtCell& cell) { return ThroughDesigner(cell, 1, AUTHORI_S, &DBCHECKID, reference, name); });
}

}  // extern "C"
