// SQL from the request tree, for SQLite and PostgreSQL.
#include "platform/outside/qrlmq/sql_builder.h"

#include <algorithm>

#include "platform/outside/qrlmq/request_syntax.h"

namespace merok::qrlmq {

// Wraps the name in double quotes and doubles each quote inside it, so a"b becomes "a""b" and
// cannot end the identifier early. Quoting also keeps the case of the name as given, which
// PostgreSQL would otherwise fold to lower case.
std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// Quotes the parts one by one, so owner and table give "owner"."table", while a dot within a part
// stays inside its quotes. A name without parts gives an empty text.
std::string QuoteName(const Name& name) {
    std::string out;
    for (std::size_t i = 0; i < name.parts.size(); ++i) {
        if (i) out += '.';
        out += QuoteName(name.parts[i]);
    }
    return out;
}

namespace {

// Gathers the text and the bound values of one statement together. Placeholder n stands for
// params[n-1], so values must be passed to Param in the order in which their placeholders appear
// in the text.
class Writer {
public:
    explicit Writer(Dialect d) : d_(d) {}

    Writer& operator<<(std::string_view text) {
        s_.text += text;
        return *this;
    }
    // A bound value; typed (PostgreSQL) where the context does not give the type.
    void Param(Value v, bool typed = false) {
        // The cast is chosen here because v is moved into the parameter list below. A null has no
        // type of its own and is cast to TEXT.
        const char* cast = nullptr;
        if (typed && d_ == Dialect::kPostgres)
            cast = v.kind == Value::Kind::kInteger ? "BIGINT"
                   : v.kind == Value::Kind::kReal  ? "DOUBLE PRECISION"
                                                   : "TEXT";
        s_.params.push_back(std::move(v));
        if (cast) s_.text += "CAST(";
        // The value is already in the list, so its size is the 1-based number of this placeholder:
        // the first is ?1 on SQLite and $1 on PostgreSQL.
        s_.text += (d_ == Dialect::kSqlite ? "?" : "$") + std::to_string(s_.params.size());
        if (cast) (s_.text += " AS ") += std::string(cast) + ")";
    }
    Dialect dialect() const { return d_; }
    // Moves the statement out, so this is the last call made on a writer.
    Statement Take() { return std::move(s_); }

private:
    Dialect d_;
    Statement s_;
};

const char* CompareText(Compare op) {
    switch (op) {
        case Compare::kEqual:
            return " = ";
        case Compare::kLess:
            return " < ";
        case Compare::kGreater:
            return " > ";
        case Compare::kLessEqual:
            return " <= ";
        case Compare::kGreaterEqual:
            return " >= ";
        case Compare::kNotEqual:
            return " <> ";
        case Compare::kLike:
            return " LIKE ";
    }
    return " = ";
}

// Searches the whole tree, so SUM(a) + 1 counts as an aggregate too. The comparison relies on
// function names being held in upper case.
bool IsAggregate(const Expr& e) {
    if (e.kind == Expr::Kind::kCall &&
        (e.function == "SUM" || e.function == "MIN" || e.function == "MAX" || e.function == "AVG" ||
         e.function == "COUNT"))
        return true;
    for (const auto& a : e.args)
        if (IsAggregate(*a)) return true;
    return false;
}

// Writes the formula recursively. Each operation gets its own parentheses, so the SQL keeps the
// shape of the tree without regard to precedence: a - (b - c) stays that way. They also keep a
// double negation as (-(-x)), where two adjacent minus signs would start an SQL comment.
void WriteExpr(Writer& w, const Expr& e) {
    bool pg = w.dialect() == Dialect::kPostgres;
    switch (e.kind) {
        case Expr::Kind::kLiteral:
            // Literals are bound, not written into the text. They are typed because PostgreSQL may
            // be unable to infer a placeholder's type inside an expression.
            w.Param(e.literal, true);
            return;
        case Expr::Kind::kColumn:
            w << QuoteName(e.column);
            return;
        case Expr::Kind::kNegate:
            w << "(-";
            WriteExpr(w, *e.args[0]);
            w << ")";
            return;
        case Expr::Kind::kBinary:
            w << "(";
            if (e.op == '/') {
                // Division is always that of reals, on both databases.
                w << "CAST(";
                // Casting the left operand is enough, since a real divided by an integer is a
                // real: 1 / 2 gives 0.5, not 0.
                WriteExpr(w, *e.args[0]);
                w << (pg ? " AS DOUBLE PRECISION)" : " AS REAL)");
            } else {
                WriteExpr(w, *e.args[0]);
            }
            w << std::string(" ") + e.op + " ";
            WriteExpr(w, *e.args[1]);
            w << ")";
            return;
        case Expr::Kind::kCall: {
            const std::string& f = e.function;
            // The same answers on both: PostgreSQL rounds only NUMERIC to places, its sums
            // of integers and its averages are NUMERIC.
            bool round_places = pg && f == "ROUND";
            // AVG, and SUM of a formula typed as number, are returned as a double; a SUM typed as
            // integer goes back to BIGINT. At most one of the two flags is set, so the single
            // opening CAST has a single ending.
            bool as_real = pg && (f == "AVG" || (f == "SUM" && FormulaType(e) == 3));
            bool as_integer = pg && f == "SUM" && FormulaType(e) == 4;
            if (as_real || as_integer || round_places) w << "CAST(";
            w << f << "(";
            for (std::size_t i = 0; i < e.args.size(); ++i) {
                if (i) w << ", ";
                if (round_places && i == 0) w << "CAST(";
                WriteExpr(w, *e.args[i]);
                if (round_places && i == 0) w << " AS NUMERIC)";
                // An integer literal arrives here cast to BIGINT, but PostgreSQL's two-argument
                // ROUND takes an INTEGER for the places and does not narrow implicitly.
                if (round_places && i == 1) w << "::INTEGER";
            }
            w << ")";
            if (as_real || round_places) w << " AS DOUBLE PRECISION)";
            if (as_integer) w << " AS BIGINT)";
            return;
        }
    }
}

// Serves both the select list and the criteria. A formula is written out again in a criterion,
// with new parameters, because WHERE cannot refer to an output alias. A column without a formula
// must have its field set.
void WriteColumn(Writer& w, const Column& c) {
    if (c.formula) {
        WriteExpr(w, *c.formula);
        return;
    }
    // The table from TABLE(...) is put in front only of a one-part name; a name already qualified
    // keeps its own qualifier.
    if (!c.table.empty() && c.field->parts.size() == 1) w << QuoteName(c.table) << ".";
    w << QuoteName(*c.field);
}

void WriteTable(Writer& w, const Table& t) {
    w << QuoteName(t.name);
    if (!t.alias.empty()) w << " AS " << QuoteName(t.alias);
}

// Null-safe equality of a column and a bound value.
void WriteSame(Writer& w, const std::string& column, const Value& v) {
    // With a plain = an old value of null would match no row; these operators treat two nulls as
    // equal.
    w << QuoteName(column) << (w.dialect() == Dialect::kSqlite ? " IS " : " IS NOT DISTINCT FROM ");
    w.Param(v);
}

}  // namespace

// Writes the clauses in SQL order, which also fixes the parameter numbers: formulas of the select
// list first, then criteria, then the limit. The plan gets one hint per column, in column order.
// Throws RequestError when a criterion applies to an aggregate.
SelectPlan BuildSelect(const SelectTree& tree, Dialect dialect) {
    Writer w(dialect);
    SelectPlan plan;
    w << (tree.distinct ? "SELECT DISTINCT " : "SELECT ");
    for (std::size_t i = 0; i < tree.columns.size(); ++i) {
        const Column& c = tree.columns[i];
        if (i) w << ", ";
        WriteColumn(w, c);
        ResultColumnHint hint;
        hint.name = c.alias.empty() ? c.label : c.alias;
        if (!c.alias.empty()) w << " AS " << QuoteName(c.alias);
        // A type given in the request wins over the one derived from the formula. An ordinary
        // column without TYPE(...), or a formula of unknown type (1), leaves the hint's type name
        // unset.
        if (!c.type_name.empty())
            hint.type_name = c.type_name;
        else if (c.formula && FormulaType(*c.formula) != 1)
            hint.type_name = TypeNameOfCode(FormulaType(*c.formula));
        plan.columns.push_back(hint);
    }
    w << " FROM ";
    for (std::size_t i = 0; i < tree.tables.size(); ++i) {
        if (i) w << ", ";
        WriteTable(w, tree.tables[i]);
    }
    bool where = false;
    // Starts the WHERE clause on the first call and continues it afterwards, so joins and criteria
    // can each be absent.
    auto and_ = [&] {
        w << (where ? " AND " : " WHERE ");
        where = true;
    };
    for (const Join& j : tree.joins) {
        and_();
        w << QuoteName(j.left) << CompareText(j.op) << QuoteName(j.right);
    }
    if (!tree.criteria.empty()) {
        and_();
        // The outer parentheses keep the OR between rows from escaping the joins: join AND ((a AND
        // b) OR (c)).
        w << "(";
        for (std::size_t r = 0; r < tree.criteria.size(); ++r) {
            if (r) w << " OR ";
            w << "(";
            for (std::size_t k = 0; k < tree.criteria[r].size(); ++k) {
                const Condition& cond = tree.criteria[r][k];
                const Column& c = tree.columns[cond.column];
                // WHERE is evaluated before rows are grouped, so an aggregate has no value there
                // yet.
                if (c.formula && IsAggregate(*c.formula))
                    throw RequestError(kStatusSyntax, "a criterion on a total");
                if (k) w << " AND ";
                WriteColumn(w, c);
                w << CompareText(cond.op);
                // An ordinary column gives the placeholder its type; a formula may not, so its
                // value is cast.
                w.Param(cond.value, c.formula != nullptr);
            }
            w << ")";
        }
        w << ")";
    }
    std::vector<std::size_t> groups, sorts;
    for (std::size_t i = 0; i < tree.columns.size(); ++i) {
        if (tree.columns[i].group) groups.push_back(i);
        if (tree.columns[i].sort != SortDirection::kNone) sorts.push_back(i);
    }
    // Grouping and sorting refer to output positions counted from 1. Repeating a formula would
    // bind its literals under new numbers, and PostgreSQL would not recognise it as the same
    // expression.
    for (std::size_t k = 0; k < groups.size(); ++k)
        w << (k ? ", " : " GROUP BY ") << std::to_string(groups[k] + 1);
    // Columns with a sort order come first, ascending; those with 0 follow in column order, kept
    // by the stable sort. Orders 0, 2, 1 for columns 1 to 3 give ORDER BY 3, 2, 1.
    std::stable_sort(sorts.begin(), sorts.end(), [&](std::size_t a, std::size_t b) {
        int oa = tree.columns[a].sort_order, ob = tree.columns[b].sort_order;
        if (!oa || !ob) return oa && !ob;
        return oa < ob;
    });
    for (std::size_t k = 0; k < sorts.size(); ++k) {
        w << (k ? ", " : " ORDER BY ") << std::to_string(sorts[k] + 1);
        w << (tree.columns[sorts[k]].sort == SortDirection::kDescending ? " DESC" : " ASC");
    }
    if (tree.limit > 0) {
        w << " LIMIT ";
        // Asks for one row beyond the limit, so that a result cut off can be told from one that
        // just fits: a limit of 100 binds 101, while plan.limit stays 100. Widening before the
        // addition avoids overflow at the largest limit.
        w.Param(Value::Integer(static_cast<std::int64_t>(tree.limit) + 1));
        plan.limit = tree.limit;
    }
    plan.statement = w.Take();
    return plan;
}

// An insert fills only plan.insert and returns. An update or delete fills the other statements,
// each from its own Writer, so parameter numbers start again at 1 in each.
EditPlan BuildEdit(const EditTree& tree, Dialect dialect) {
    EditPlan plan;
    bool pg = dialect == Dialect::kPostgres;
    std::string table = QuoteName(tree.table.name);
    if (tree.kind == EditKind::kInsert) {
        Writer w(dialect);
        w << "INSERT INTO " << table << " (";
        bool first = true;
        for (const auto& c : tree.columns) {
            // A column without a new value is left out and takes its database default; a new value
            // that is null is still written. The loop over the values must skip the same columns
            // to stay in step.
            if (!c.new_value) continue;
            w << (first ? "" : ", ") << QuoteName(c.name);
            first = false;
        }
        w << ") VALUES (";
        first = true;
        for (const auto& c : tree.columns) {
            if (!c.new_value) continue;
            w << (first ? "" : ", ");
            w.Param(*c.new_value);
            first = false;
        }
        w << ")";
        plan.insert = w.Take();
        return plan;
    }
    // Writes the old values as the WHERE clause. Without any, the statement would reach every row
    // of the table, so it throws instead.
    auto match = [&](Writer& w) {
        bool first = true;
        for (const auto& c : tree.columns) {
            if (!c.old_value) continue;
            w << (first ? " WHERE " : " AND ");
            WriteSame(w, c.name, *c.old_value);
            first = false;
        }
        if (first) throw RequestError(kStatusSyntax, "an edit without old values");
    };
    // Must run before match in the same writer, as the SET values come first in the text and take
    // the lower parameter numbers.
    auto change = [&](Writer& w) {
        if (tree.kind == EditKind::kDelete) {
            w << "DELETE FROM " << table;
            return;
        }
        w << "UPDATE " << table << " SET ";
        bool first = true;
        for (const auto& c : tree.columns) {
            if (!c.new_value) continue;
            w << (first ? "" : ", ") << QuoteName(c.name) << " = ";
            w.Param(*c.new_value);
            first = false;
        }
        if (first) throw RequestError(kStatusSyntax, "an update without new values");
    };
    const char* rowid = pg ? "ctid" : "rowid";
    {
        Writer w(dialect);
        w << "SELECT " << rowid << " FROM " << table;
        match(w);
        // Two rows are enough to tell no match, one match and several apart.
        w << " LIMIT 2";
        // Locks the found rows until the transaction ends, since a concurrent update would give a
        // row a new ctid.
        if (pg) w << " FOR UPDATE";
        plan.find_rows = w.Take();
    }
    {
        Writer w(dialect);
        change(w);
        // The old values are tested again beside the row id, so a row changed in the meantime is
        // not touched.
        match(w);
        w << " AND " << rowid << " = ";
        // This is the last parameter: an update with one new and two old values has the row id as
        // number 4.
        w.Param(Value::Null());  // the row id, set by the caller
        if (pg) w << "::tid";
        plan.change_by_id = w.Take();
    }
    {
        Writer w(dialect);
        // Has no row id, so it changes all rows that match; count_matches counts by the same
        // condition.
        change(w);
        match(w);
        plan.change_by_match = w.Take();
    }
    {
        Writer w(dialect);
        w << "SELECT COUNT(*) FROM " << table;
        match(w);
        plan.count_matches = w.Take();
    }
    {
        Writer w(dialect);
        const auto& parts = tree.table.name.parts;
        Value name = Value::Text(parts.back());
        if (!pg) {
            // The table's name is an ordinary argument of this table-valued function, so it can be
            // bound unquoted; the optional second argument names the schema.
            w << "SELECT name FROM pragma_table_info(";
            w.Param(name);
            if (parts.size() > 1) {
                w << ", ";
                w.Param(Value::Text(parts[0]));
            }
            w << ")";
        } else {
            w << "SELECT column_name FROM information_schema.columns WHERE table_name = ";
            w.Param(name);
            w << " AND table_schema = ";
            if (parts.size() > 1)
                w.Param(Value::Text(parts[0]));
            else
                w << "current_schema()";
        }
        plan.table_columns = w.Take();
    }
    return plan;
}

// Looks for fragments of the declared type, and the order matters: DATETIME and TIMESTAMP contain
// TIME, so they are tested before the shorter words. "timestamp without time zone" gives DATETIME,
// "character varying" gives TEXT. An empty declaration gives an empty name, an unrecognised one
// TEXT.
std::string TypeNameOfDeclared(std::string_view declared) {
    std::string t = Upper(declared);
    auto has = [&](const char* w) { return t.find(w) != std::string::npos; };
    if (t.empty()) return "";
    if (has("DATETIME") || has("TIMESTAMP")) return "DATETIME";
    if (has("DATE")) return "DATE";
    if (has("TIME")) return "TIME";
    if (has("INT") || has("BOOL")) return "INTEGER";
    if (has("CHAR") || has("CLOB") || has("TEXT")) return "TEXT";
    if (has("REAL") || has("FLOA") || has("DOUB")) return "DOUBLE";
    if (has("NUMERIC") || has("DECIMAL")) return "NUMBER";
    if (has("BLOB") || has("BYTEA")) return "BYTE";
    return "TEXT";
}

// Ignores case and gives 1 for a name not in the table. NUMBER and DOUBLE share code 3, so DOUBLE
// comes back from TypeNameOfCode as NUMBER.
int TypeCodeOfName(std::string_view n) {
    static const std::pair<const char*, int> kCodes[] = {
        {"TEXT", 2},   {"DATETIME", 7}, {"DATE", 5}, {"TIME", 6}, {"NUMBER", 3},
        {"DOUBLE", 3}, {"INTEGER", 4},  {"BYTE", 8}, {"RTF", 9},  {"GRAPHIC", 10},
    };
    for (const auto& [name, code] : kCodes)
        if (EqualsNoCase(n, name)) return code;
    return 1;
}

const char* TypeNameOfCode(int code) {
    switch (code) {
        case 2:
            return "TEXT";
        case 3:
            return "NUMBER";
        case 4:
            return "INTEGER";
        case 5:
            return "DATE";
        case 6:
            return "TIME";
        case 7:
            return "DATETIME";
        case 8:
            return "BYTE";
        case 9:
            return "RTF";
        case 10:
            return "GRAPHIC";
    }
    // Code 1, unknown, ends here along with codes not listed, and gives an empty name.
    return "";
}

}  // namespace merok::qrlmq
