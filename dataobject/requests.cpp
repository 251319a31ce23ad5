// Request matrices: the object's query definition (tables, columns and their attributes, joins,
// criteria rows) or its pending row edit, in the rows the query engine reads by keyword.
#include "dataobject/requests.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "dataobject/connection_registry.h"
#include "dataobject/internal.h"
#include "platform/outside/qrlutil/qrlutil.h"
#include "platform/outside/qrlscrn/screen_records.h"
#include "qrlgrid/qrlgrid.h"
#include "qrlgrid/services.h"

namespace merok::grid {
namespace {

// Longest text, in bytes, that one request cell may carry. Put refuses anything longer, and
// BuildQuery also checks labels against it before it wraps them.
constexpr std::size_t kMaxCellText = 65279;

// Turns a null pointer into an empty string, since building a std::string from null is undefined.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

// A null name gives "{}", so callers test optional names such as alias before they brace them.
std::string Braced(const char* text) {
    return "{" + Text(text) + "}";
}

// Stores one string cell, and refuses oversized text before touching the matrix. The length is
// passed explicitly, so the text needs no terminator. The limit also keeps the cast to a 32-bit
// length from overflowing.
std::uint16_t Put(MatrixHandle m, std::int32_t row, std::int32_t column, const std::string& text) {
    if (text.size() > kMaxCellText) return kRequestCellTooLong;
    return MatrixStoreCell(m, row, column, kMatrixString, text.data(),
                           static_cast<std::int32_t>(text.size()));
}

// A calculated column (calc_type 1) is written as CALC(...) and others in braces: label "a+b"
// gives "CALC(a+b)", label "City" gives "{City}". A calculated column labelled just CALC, in any
// letter case, takes the braced form. A null label gives an empty cell.
std::string ColumnCell(const DataColumn* c) {
    if (!c->label_string) return "";
    if (c->calc_type == 1 && strcasecmp(c->label_string, "CALC") != 0)
        return "CALC(" + Text(c->label_string) + ")";
    return Braced(c->label_string);
}

// Builds a comma-separated attribute list. Sort and GROUP items are added for queries only, so an
// edit request leaves them out.
std::string AttributeCell(const DataColumn* c, bool query) {
    std::string out;
    // The first item is preceded by a space unless REF already opened the list: "REF,ALIAS(x)"
    // with a reference, " ALIAS(x),TYPE(y)" without one.
    auto item = [&out](const std::string& text) {
        out += out.empty() ? ' ' : ',';
        out += text;
    };
    if (c->is_reference) out = "REF";
    if (c->alias && *c->alias) item("ALIAS(" + Text(c->alias) + ")");
    if (c->data_type && *c->data_type) item("TYPE(" + Text(c->data_type) + ")");
    if (c->table && *c->table) item("TABLE(" + Braced(c->table) + ")");
    if (query) {
        // Either a direction or a position is enough to emit a sort item. Anything but descending
        // counts as ascending, so no direction with sort_order 2 gives "ASC(2)", and descending
        // with order 0 gives plain "DESC".
        if (c->sort_direction != kSortNone || c->sort_order != 0) {
            std::string sort = c->sort_direction == kSortDescending ? "DESC" : "ASC";
            if (c->sort_order != 0) sort += "(" + std::to_string(c->sort_order) + ")";
            item(sort);
        }
        if (c->is_group) item("GROUP");
    }
    return out;
}

// Text that already starts with a brace is taken as it stands, which avoids double bracing; other
// text is braced here. The suffix supplies the dot or space that follows.
std::string JoinPart(const char* text, const char* suffix) {
    const std::string t = Text(text);
    return (!t.empty() && t[0] == '{' ? t : "{" + t + "}") + suffix;
}

// Writes one join condition, such as "{A}.{id} = {B}.{id}". A missing table name drops its
// "table." prefix. The operator table is indexed by op, and a value of 8 or more yields an empty
// operator instead of reading past the array.
std::string JoinCell(const DataJoinEntry* j) {
    static const char* const kOperators[] = {"", "=", "<", ">", "<=", ">=", "<>", "LIKE"};
    const char* op = j->op < 8 ? kOperators[j->op] : "";
    std::string out;
    if (j->first_table && *j->first_table) out += JoinPart(j->first_table, ".");
    out += JoinPart(j->first_field, " ") + op + " ";
    if (j->second_table && *j->second_table) out += JoinPart(j->second_table, ".");
    out += JoinPart(j->second_field, "");
    return out;
}

// The model kind of the object's connection: 2 the platform's connection database, 1 the
// export model, 0 any other.
int ModelKind(ScreenObjectRecord* object) {
    std::uint8_t cancelled = 0;
    MatrixHandle connection{};
    // No usable connection counts as kind 0, the same as an unrecognised model, so BuildRequest
    // then sends the object's SQL text through unchanged.
    if (DBGETCONNECTIONX(object, &cancelled, &connection) != 0 || connection == MatrixHandle{})
        return 0;
    std::string model;
    if (MatrixText(connection, 2, 3, model) != 0) return 0;
    if (strcasecmp(model.c_str(), "DRAVI") == 0) return 2;
    if (strcasecmp(model.c_str(), "CORVANE") == 0) return 1;
    return 0;
}

// Flattens the linked list into a vector so that a column's position can serve as its matrix
// column. The pointers are borrowed from the description, which keeps ownership. A null list gives
// an empty vector.
std::vector<DataColumn*> Columns(const DataDescription& d) {
    std::vector<DataColumn*> out;
    for (UtilListNode* n = d.columns ? d.columns->first : nullptr; n; n = n->next)
        out.push_back(static_cast<DataColumn*>(n->element));
    return out;
}

// Copies a cell with its own type; an empty cell empties the target.
std::uint16_t CopyCell(MatrixHandle from, std::int32_t row, std::int32_t column, MatrixHandle to,
                       std::int32_t to_row, std::int32_t to_column) {
    std::uint16_t type = 0;
    std::int32_t length = 0;
    if (MatrixGetCellInfo(from, row, column, &type, &length) != 0 || type == kMatrixEmpty ||
        length < 0) {
        // The target is cleared only if it lies within the current size; outside it there is
        // nothing to clear and the call succeeds.
        std::int32_t rows = 0, columns = 0;
        MatrixGetSize(to, nullptr, &rows, &columns);
        return to_row <= rows && to_column <= columns ? MatrixInitCell(to, to_row, to_column) : 0;
    }
    return MatrixTransferCell(from, row, column, to, to_row, to_column);
}

// An edit value as text in criterion form, or "NULL".
// typed: a number or date cell, sent with its own type instead of out.
std::uint16_t EditValue(MatrixHandle m, std::int32_t row, std::int32_t column, bool string_column,
                        bool empty_is_null, std::string& out, bool& present, bool& typed) {
    // When typed comes back true, out has not been written, and the caller must transfer the cell
    // itself.
    typed = false;
    std::uint16_t type = 0;
    std::int32_t length = 0;
    present = false;
    if (MatrixGetCellInfo(m, row, column, &type, &length) != 0 || type == kMatrixEmpty ||
        length < 0) {
        out = "NULL";
        // The caller decides what an empty cell means. For the old row it is a NULL to match on;
        // for the new values it means the column was not edited and is left out.
        present = empty_is_null;
        return 0;
    }
    present = true;
    if (length == 0) {
        // A cell that exists but has zero length is an empty string in a string column and NULL in
        // any other.
        out = string_column ? "\"\"" : "NULL";
        return 0;
    }
    if (type != kMatrixString && type != kMatrixBytes && type != kMatrixRichText) {
        typed = true;
        return 0;
    }
    std::string text;
    if (const std::uint16_t status = MatrixText(m, row, column, text)) return status;
    // The word NULL in any letter case passes through without conversion, so it is not turned into
    // a criterion.
    if (strcasecmp(text.c_str(), "NULL") == 0) {
        out = text;
        return 0;
    }
    char* criterion = nullptr;
    // A failed conversion and an empty result are both errors. The buffer is freed on this path as
    // well as after the copy below.
    if (UtilStringToCriterion(&criterion, text.c_str()) != 0 || !criterion || !*criterion) {
        UtilStringFree(&criterion);
        return kRequestNoCriterionForm;
    }
    out = criterion;
    UtilStringFree(&criterion);
    return 0;
}

// The column's own type or its twin's type is enough to make it a string column.
bool StringType(const DataColumn* c) {
    return DataTypeOf(c->data_type) == 2 || (c->twin && DataTypeOf(c->twin->data_type) == 2);
}

// Lays out a query by row: SELECT, OPTIONS, one TABLE row per table, COLUMNS, ATTRIBUTES, JOIN,
// WHERE, then an OR row for each further criteria row. With two tables and two criteria rows,
// COLUMNS is row 5, JOIN row 7, WHERE row 8 and OR row 9. It also marks the result read-only when
// rows cannot be traced back to single table rows.
std::uint16_t BuildQuery(ScreenObjectRecord* object, MatrixHandle m) {
    DataObjectState* s = object->data_state;
    DataDescription& q = s->query;
    DataDescription& r = s->result;
    const std::vector<DataColumn*> columns = Columns(q);
    std::int32_t shown = 0;
    for (DataColumn* c : columns) shown += c->run_only ? 0 : 1;
    const std::int32_t tables = std::int32_t(ListCount(s->tables));
    std::int32_t criteria = 0;
    if (q.cell_matrix != MatrixHandle{}) MatrixGetSize(q.cell_matrix, nullptr, &criteria, nullptr);
    if (tables == 0) return kRequestNoTable;
    // At least four columns are made because a TABLE row holds the keyword, name, alias and owner.
    std::uint16_t status = MatrixAddColumns(m, 0, std::max(shown + 1, 4));
    // At least one criteria row is counted, so the WHERE row exists even without criteria.
    if (status == 0) status = MatrixAddRows(m, 0, tables + 5 + std::max(criteria, 1));
    if (status == 0) status = Put(m, 2, 1, "OPTIONS");
    for (std::int32_t t = 0; status == 0 && t < tables; ++t) {
        auto* e = static_cast<DataTableEntry*>(ListAt(s->tables, std::uint32_t(t)));
        status = Put(m, t + 3, 1, "TABLE");
        if (status == 0 && e->table && *e->table) status = Put(m, t + 3, 2, Braced(e->table));
        if (status == 0 && e->alias && *e->alias) status = Put(m, t + 3, 3, Braced(e->alias));
        if (status == 0 && e->owner && *e->owner) status = Put(m, t + 3, 4, e->owner);
    }
    if (status != 0) return status;
    if (shown == 0) return kRequestNoColumn;
    status = Put(m, tables + 3, 1, "COLUMNS");
    if (status == 0) status = Put(m, tables + 4, 1, "ATTRIBUTES");
    for (std::size_t x = 0; status == 0 && x < columns.size(); ++x) {
        const DataColumn* c = columns[x];
        // Run-only columns are skipped but still advance x, which keeps request column x + 2
        // paired with column x + 1 of the criteria matrix.
        if (c->run_only) continue;
        // Checked on the bare label, with room for the wrapping that ColumnCell adds, before the
        // longer string is built.
        if (c->label_string && std::strlen(c->label_string) + 7 > kMaxCellText)
            return kRequestCellTooLong;
        status = Put(m, tables + 3, std::int32_t(x + 2), ColumnCell(c));
        if (status == 0) status = Put(m, tables + 4, std::int32_t(x + 2), AttributeCell(c, true));
        // Grouped or calculated columns make the whole result read-only. BuildRequest clears the
        // flag before each query build, so it reflects the latest definition.
        if (c->is_group || c->calc_type == 1) r.read_only = 1;
    }
    if (status != 0) return status;
    // Options are packed from the second cell of the SELECT row without gaps, so an option's
    // column depends on which ones before it are set.
    std::string options[4];
    int count = 0;
    if (s->distinct) options[count++] = "DISTINCT";
    if (s->query_text && *s->query_text) {
        char* criterion = nullptr;
        UtilStringToCriterion(&criterion, s->query_text);
        // Text covers a conversion that produced no string, leaving a bare "PARMS=".
        options[count++] = "PARMS=" + Text(criterion);
        UtilStringFree(&criterion);
    }
    if (s->current && s->current->row_limit > 0)
        options[count++] = "LIMIT=" + std::to_string(s->current->row_limit);
    if (s->super_unleaded) options[count++] = "HIGH_PERFORMANCE";
    status = Put(m, 1, 1, "SELECT");
    for (int i = 0; status == 0 && i < count; ++i) status = Put(m, 1, i + 2, options[i]);
    if (status == 0) status = Put(m, tables + 5, 1, "JOIN");
    const std::uint32_t joins = ListCount(s->joins);
    // Any join makes the result read-only.
    if (joins) r.read_only = 1;
    for (std::uint32_t j = 0; status == 0 && j < joins; ++j)
        status = Put(m, tables + 5, std::int32_t(j + 2),
                     JoinCell(static_cast<DataJoinEntry*>(ListAt(s->joins, j))));
    if (status == 0) status = Put(m, tables + 6, 1, "WHERE");
    for (std::int32_t row = 1; status == 0 && row <= criteria; ++row) {
        // The first criteria row shares the WHERE row; later ones are labelled OR.
        if (row > 1) status = Put(m, tables + 5 + row, 1, "OR");
        for (std::size_t x = 0; status == 0 && x < columns.size(); ++x)
            if (!columns[x]->run_only)
                status = CopyCell(q.cell_matrix, row, std::int32_t(x + 1), m, tables + 5 + row,
                                  std::int32_t(x + 2));
    }
    return status;
}

// Lays out an insert, update or delete of one row. The heading rows match those of a query up to
// ATTRIBUTES; then comes WHERE, followed directly by CHANGETO for an update. With two tables,
// WHERE is row 7 and CHANGETO row 8. The old values come from the result's current row and the new
// ones from the first row of update_matrix.
std::uint16_t BuildEdit(ScreenObjectRecord* object, MatrixHandle m, std::uint16_t kind) {
    DataObjectState* s = object->data_state;
    DataDescription& r = s->result;
    const std::vector<DataColumn*> columns = Columns(s->query);
    const std::int32_t tables = std::int32_t(ListCount(s->tables));
    if (tables == 0) return kRequestNoTable;
    std::int32_t shown = 0;
    for (DataColumn* c : columns) shown += c->run_only ? 0 : 1;
    if (shown == 0) return kRequestNoColumn;
    const bool has_row = r.current_row > 0 && r.cell_matrix != MatrixHandle{};
    // Update and delete need a current row to identify the target; an insert does not.
    if (kind != kRequestInsert && !has_row) return kRequestNoRow;
    if (kind != kRequestDelete && r.update_matrix == MatrixHandle{}) return kRequestNoValues;
    const std::int32_t where = tables + 5, change = tables + 6;
    std::uint16_t status = MatrixAddColumns(m, 0, std::max(shown + 1, 4));
    if (status == 0) status = MatrixAddRows(m, 0, kind == kRequestUpdate ? change : where);
    // Indexed by the request kind, so the order must follow the kind constants. BuildRequest
    // rejects out-of-range kinds before this is reached.
    static const char* const kWords[] = {"", "", "INSERT_ROW", "UPDATE_ROW", "DELETE_ROW"};
    if (status == 0) status = Put(m, 1, 1, kWords[kind]);
    if (status == 0) status = Put(m, 2, 1, "OPTIONS");
    for (std::int32_t t = 0; status == 0 && t < tables; ++t) {
        auto* e = static_cast<DataTableEntry*>(ListAt(s->tables, std::uint32_t(t)));
        status = Put(m, t + 3, 1, "TABLE");
        if (status == 0 && e->table && *e->table) status = Put(m, t + 3, 2, Braced(e->table));
        if (status == 0 && e->alias && *e->alias) status = Put(m, t + 3, 3, Braced(e->alias));
        if (status == 0 && e->owner && *e->owner) status = Put(m, t + 3, 4, e->owner);
    }
    if (status == 0) status = Put(m, tables + 3, 1, "COLUMNS");
    if (status == 0) status = Put(m, tables + 4, 1, "ATTRIBUTES");
    if (status == 0) status = Put(m, where, 1, "WHERE");
    if (status == 0 && kind == kRequestUpdate) status = Put(m, change, 1, "CHANGETO");
    bool wrote_where = false, wrote_value = false;
    for (std::size_t x = 0; status == 0 && x < columns.size(); ++x) {
        const DataColumn* c = columns[x];
        const std::int32_t column = std::int32_t(x + 2);
        if (c->run_only) continue;
        // An insert leaves out every column with a non-zero calc_type, while update and delete
        // leave out only those with calc_type 1, so the others still help to match the row.
        if (kind == kRequestInsert ? c->calc_type != 0 : c->calc_type == 1) continue;
        status = Put(m, tables + 3, column, ColumnCell(c));
        if (status == 0) status = Put(m, tables + 4, column, AttributeCell(c, false));
        if (status == 0 && kind != kRequestInsert) {
            std::string old;
            bool present = false, typed = false;
            // Data in the result matrix begins after five leading rows, so current row 1 is read
            // from matrix row 6.
            const std::int32_t row = r.current_row + 5;
            status = EditValue(r.cell_matrix, row, std::int32_t(x + 1), StringType(c), true, old,
                               present, typed);
            if (status == 0 && kind == kRequestUpdate && old == "\"\"") old = "NULL";
            if (status == 0)
                status = typed ? MatrixTransferCell(r.cell_matrix, row, std::int32_t(x + 1), m,
                                                    where, column)
                               : Put(m, where, column, old);
            wrote_where = true;
        }
        if (status == 0 && kind != kRequestDelete) {
            std::string value;
            bool present = false, typed = false;
            status = EditValue(r.update_matrix, 1, std::int32_t(x + 1), StringType(c), false,
                               value, present, typed);
            if (status == 0 && present) {
                // Either side may forbid the edit: the query column or its twin. Columns without a
                // new value do not reach this test, so an unedited read-only column does no harm.
                const DataColumn* result_column = c->twin ? c->twin : c;
                if (result_column->read_only || c->read_only) return kRequestReadOnlyColumn;
                // An insert has no old row to match, so its new values go in the WHERE row; an
                // update puts them in CHANGETO.
                const std::int32_t row = kind == kRequestInsert ? where : change;
                status = typed ? MatrixTransferCell(r.update_matrix, 1, std::int32_t(x + 1), m,
                                                    row, column)
                               : Put(m, row, column, value);
                wrote_value = true;
            }
        }
    }
    if (status != 0) return status;
    // A request that ended up with no values, or with nothing to identify the row, is refused
    // here, for example when all its columns were skipped.
    if (kind == kRequestInsert && !wrote_value) return kRequestNoValues;
    if (kind == kRequestUpdate && !wrote_where) return kRequestNoRow;
    if (kind == kRequestUpdate && !wrote_value) return kRequestNoValues;
    if (kind == kRequestDelete && !wrote_where) return kRequestNoRow;
    return 0;
}

}  // namespace

// Creates the matrix, fills it for the given kind and hands it to the caller, who then owns it. On
// any failure the output stays an empty handle and the partly built matrix is destroyed.
std::uint16_t BuildRequest(ScreenObjectRecord* object, MatrixHandle* out, std::uint16_t kind) {
    *out = MatrixHandle{};
    DataObjectState* s = object ? object->data_state : nullptr;
    if (!s) return kRequestNoTable;
    if (kind < kRequestQuery || kind > kRequestDelete) return kRequestBadKind;
    // Cleared for queries only; an edit leaves the flag from the last query as it was.
    if (kind == kRequestQuery) s->result.read_only = 0;
    MatrixHandle m{};
    if (const std::uint16_t status = MatrixCreate(2, 0, 0, -1, -1, &m)) return status;
    std::uint16_t status = 0;
    if (kind == kRequestQuery && s->sql && *s->sql) {
        bool references = false;
        // SQL text cannot be combined with reference columns, whatever the connection's model.
        for (DataColumn* c : Columns(s->query)) references = references || c->is_reference;
        if (references) {
            status = kRequestSqlWithReferences;
        } else if (ModelKind(object) != 2) {
            // Outside the platform's own connection database the SQL text is sent as it is, and
            // the result becomes read-only. For model kind 2 the SQL is passed over and the
            // request is built from the tables and columns.
            status = Put(m, 1, 1, "VENDOR_SELECT");
            if (status == 0) status = Put(m, 1, 2, "1");
            if (status == 0) status = Put(m, 2, 1, s->sql);
            if (status == 0) status = MatrixAddColumns(m, 0, 0);
            s->result.read_only = 1;
            if (status == 0) {
                *out = m;
                return 0;
            }
        } else {
            status = BuildQuery(object, m);
        }
    } else {
        status = kind == kRequestQuery ? BuildQuery(object, m) : BuildEdit(object, m, kind);
    }
    if (status != 0) {
        // The builders return early without freeing anything, so this is the one place where a
        // failed build releases the matrix.
        MatrixDestroy(m);
        return status;
    }
    *out = m;
    return 0;
}

}  // namespace merok::grid
