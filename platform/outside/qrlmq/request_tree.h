// The parsed form of a request matrix: what a request asks for, with every name and value
// taken out of its cell text. The SQL builder works only on this tree, never on cell texts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merok::qrlmq {

// One cell of a request matrix as the engine reads it.
struct Cell {
    enum class Kind { kEmpty, kText, kLong, kDouble, kDate, kTime, kDateTime, kBytes };
    Kind kind = Kind::kEmpty;
    std::string text;   // kText, kBytes
    double number = 0;  // kLong (exact), kDouble and the date kinds (days from 30 Dec 1899)

    static Cell Text(std::string t) { return {Kind::kText, std::move(t), 0}; }
    static Cell Long(std::int32_t v) { return {Kind::kLong, {}, static_cast<double>(v)}; }
    static Cell Double(double v) { return {Kind::kDouble, {}, v}; }
    bool empty() const { return kind == Kind::kEmpty; }
};

// A bound value of a statement.
struct Value {
    enum class Kind { kNull, kText, kInteger, kReal, kBytes };
    Kind kind = Kind::kNull;
    std::string text;  // kText, kBytes; also the integer as written
    std::int64_t integer = 0;
    double real = 0;

    static Value Null() { return {}; }
    static Value Text(std::string t) { return {Kind::kText, std::move(t), 0, 0}; }
    static Value Integer(std::int64_t v) { return {Kind::kInteger, std::to_string(v), v, 0}; }
    static Value Real(double v) { return {Kind::kReal, {}, 0, v}; }
    bool operator==(const Value&) const = default;
};

// A possibly qualified name: table.column, owner.table, or one part.
struct Name {
    std::vector<std::string> parts;
    bool empty() const { return parts.empty(); }
    const std::string& last() const { return parts.back(); }
    bool operator==(const Name&) const = default;
};

// Formulas of calculated columns.
struct Expr {
    enum class Kind { kLiteral, kColumn, kNegate, kBinary, kCall };
    Kind kind = Kind::kLiteral;
    Value literal;                            // kLiteral
    Name column;                              // kColumn
    char op = 0;                              // kBinary: + - * /
    std::string function;                     // kCall, upper case
    std::vector<std::unique_ptr<Expr>> args;  // operands and arguments
};

// The comparison operators of criteria and joins.
enum class Compare { kEqual, kLess, kGreater, kLessEqual, kGreaterEqual, kNotEqual, kLike };

struct Table {
    Name name;          // owner.table when an owner is given
    std::string alias;  // empty: none
};

enum class SortDirection { kNone, kAscending, kDescending };

struct Column {
    std::optional<Name> field;      // an ordinary column
    std::unique_ptr<Expr> formula;  // a calculated column (CALC)
    std::string label;              // the label as it came (field name or formula text)
    bool reference = false;
    std::string alias;
    std::string type_name;  // TYPE(...), upper case; empty when not given
    std::string table;      // TABLE(...): a table's name or alias; empty when not given
    SortDirection sort = SortDirection::kNone;
    int sort_order = 0;
    bool group = false;
    int matrix_column = 0;  // the request column it came from (1-based)
};

struct Join {
    Name left, right;
    Compare op = Compare::kEqual;
};

// One condition of a criteria row: the column, the operator and the value (null tests when
// the value is null: = gives IS NULL, <> gives IS NOT NULL).
struct Condition {
    std::size_t column = 0;  // index into SelectTree::columns
    Compare op = Compare::kEqual;
    Value value;
};

struct SelectTree {
    bool distinct = false;
    std::int32_t limit = 0;  // 0: none
    bool dravi_forms = false;
    std::vector<Table> tables;
    std::vector<Column> columns;
    std::vector<Join> joins;
    std::vector<std::vector<Condition>> criteria;  // AND within a row, OR across rows
};

enum class EditKind { kInsert, kUpdate, kDelete };

// One column of an edit: its name, the old value (update, delete: when given) and the new
// value (insert, update: when given).
struct EditColumn {
    std::string name;
    std::optional<Value> old_value, new_value;
};

struct EditTree {
    EditKind kind = EditKind::kInsert;
    Table table;
    std::vector<EditColumn> columns;
};

}  // namespace merok::qrlmq
