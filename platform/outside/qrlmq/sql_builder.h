// The request tree as SQL: names quoted, every value a bound parameter. The text of a
// statement depends only on the request's shape, never on a value.
#pragma once

#include <string>
#include <vector>

#include "platform/outside/qrlmq/request_tree.h"

namespace merok::qrlmq {

enum class Dialect { kSqlite, kPostgres };

struct Statement {
    std::string text;
    std::vector<Value> params;
};

// What the result of a select will hold, column by column, before the database says more.
struct ResultColumnHint {
    std::string name;       // alias, else the label
    std::string type_name;  // TYPE(...) or the formula's type; empty: from the database
};

struct SelectPlan {
    Statement statement;
    std::vector<ResultColumnHint> columns;
    std::int32_t limit = 0;  // 0: none; the statement asks for one row more to tell
};

std::string QuoteName(std::string_view name);
std::string QuoteName(const Name& name);

SelectPlan BuildSelect(const SelectTree& tree, Dialect dialect);

// The statements of one edit: the row ids of the matching rows (at most two, locked on
// PostgreSQL), the change of the row with a given row id (the row id is the last
// parameter, bound by the caller), the change by the old values alone (for tables without
// row ids) and the count of the matching rows (the check that goes with it).
struct EditPlan {
    Statement insert;  // insert only
    Statement find_rows, change_by_id, change_by_match, count_matches;
    Statement table_columns;  // the table's column names (one row each)
};

EditPlan BuildEdit(const EditTree& tree, Dialect dialect);

// The name of a column type as the result's type row gives it, from a declared type.
std::string TypeNameOfDeclared(std::string_view declared);
// The matrix column type (ColumnDataType) of a type name: TEXT 2, NUMBER and DOUBLE 3,
// INTEGER 4, DATE 5, TIME 6, DATETIME 7, BYTE 8, RTF 9, GRAPHIC 10, anything else 1.
int TypeCodeOfName(std::string_view type_name);
const char* TypeNameOfCode(int code);

}  // namespace merok::qrlmq
