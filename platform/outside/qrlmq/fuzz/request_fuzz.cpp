// Fuzz target of the request grammar and the SQL builder: a request matrix written as text
// (rows by line, cells by tab; a cell "#L<n>" is a long, "#D<x>" a double) is parsed and
// built for both databases. A request the grammar refuses is fine; one it accepts must give
// statements made only of quoted names, placeholders, the builder's own words and
// punctuation, whose text stays the same when every value is replaced by another of its kind.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/outside/qrlmq/request_syntax.h"
#include "platform/outside/qrlmq/sql_builder.h"

using namespace merok::qrlmq;

namespace {

// The grid is ragged: a line keeps just the cells it was given. "A\tB\nC" makes the rows {A, B}
// and {C}, so Rows() and Columns() are both 2 and At(2, 2) is an empty cell, as a request matrix
// with blank cells would give.
class FuzzGrid : public Grid {
public:
    explicit FuzzGrid(std::string_view text) {
        rows_.emplace_back();
        std::string cell;
        // Turns the collected characters into a cell and starts the next. "#L12" becomes the long
        // 12 and "#Lx" the long 0, as strtol finds no digits there; a bare "#L" has nothing after
        // its mark and stays a text. No characters at all leave the cell empty.
        auto flush = [&] {
            Cell c;
            if (cell.size() > 2 && cell[0] == '#' && cell[1] == 'L')
                c = Cell::Long(
                    static_cast<std::int32_t>(std::strtol(cell.c_str() + 2, nullptr, 10)));
            else if (cell.size() > 2 && cell[0] == '#' && cell[1] == 'D')
                c = Cell::Double(std::strtod(cell.c_str() + 2, nullptr));
            else if (!cell.empty())
                c = Cell::Text(cell);
            rows_.back().push_back(std::move(c));
            cell.clear();
        };
        for (char ch : text) {
            if (ch == '\t') {
                flush();
            } else if (ch == '\n') {
                // A line break ends the cell as well as the row, so an input ending in a line
                // break gets a last row holding one empty cell.
                flush();
                rows_.emplace_back();
            } else {
                cell += ch;
            }
        }
        // The last cell has no separator after it and would be lost without this call. It also
        // gives an empty input one row with one empty cell.
        flush();
    }
    int Rows() const override { return static_cast<int>(rows_.size()); }
    // The width is that of the longest row; shorter rows are filled up by At with empty cells.
    int Columns() const override {
        std::size_t n = 0;
        for (const auto& r : rows_) n = std::max(n, r.size());
        return static_cast<int>(n);
    }
    // Rows and columns count from 1, as in the matrices the module reads. Positions outside the
    // grid give an empty cell instead of an error, so a parser may probe past the end.
    Cell At(int r, int c) const override {
        if (r < 1 || r > Rows()) return {};
        const auto& row = rows_[static_cast<std::size_t>(r - 1)];
        return c >= 1 && static_cast<std::size_t>(c) <= row.size()
                   ? row[static_cast<std::size_t>(c - 1)]
                   : Cell{};
    }

private:
    std::vector<std::vector<Cell>> rows_;
};

Value Other(const Value& v) {
    switch (v.kind) {
        case Value::Kind::kText:
            return Value::Text("v");
        case Value::Kind::kInteger:
            return Value::Integer(1);
        case Value::Kind::kReal:
            return Value::Real(1.5);
        case Value::Kind::kBytes:
            return {Value::Kind::kBytes, "v", 0, 0};
        case Value::Kind::kNull:
            break;
    }
    return v;
}

// Swaps the literals in a formula tree in place, going down through the arguments. Other nodes
// keep their content, since column and function names may rightly show in the statement's text.
void Replace(Expr& e) {
    if (e.kind == Expr::Kind::kLiteral) e.literal = Other(e.literal);
    for (auto& a : e.args) Replace(*a);
}

// Digits are left out, so a word ends where a digit begins: "ab1" is checked as the word "ab"
// followed by the number 1. The plain ASCII ranges keep the result free of the locale and of
// negative char values.
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The statement holds nothing but the builder's own tokens and quoted names.
void CheckTokens(const std::string& sql) {
    // Compared whole and with case, so "select" or "SELECTED" is refused. A word newly written by
    // the SQL builder has to be added here, or the target aborts on correct statements.
    static const std::set<std::string> kWords = {"SELECT",
                                                 "DISTINCT",
                                                 "FROM",
                                                 "AS",
                                                 "WHERE",
                                                 "AND",
                                                 "OR",
                                                 "LIKE",
                                                 "GROUP",
                                                 "BY",
                                                 "ORDER",
                                                 "ASC",
                                                 "DESC",
                                                 "LIMIT",
                                                 "CAST",
                                                 "REAL",
                                                 "DOUBLE",
                                                 "PRECISION",
                                                 "BIGINT",
                                                 "TEXT",
                                                 "NUMERIC",
                                                 "INTEGER",
                                                 "IS",
                                                 "NOT",
                                                 "INSERT",
                                                 "INTO",
                                                 "VALUES",
                                                 "UPDATE",
                                                 "SET",
                                                 "DELETE",
                                                 "FOR",
                                                 "rowid",
                                                 "ctid",
                                                 "tid",
                                                 "COUNT",
                                                 "name",
                                                 "column_name",
                                                 "pragma_table_info",
                                                 "information_schema",
                                                 "columns",
                                                 "table_name",
                                                 "table_schema",
                                                 "current_schema",
                                                 "UPPER",
                                                 "LOWER",
                                                 "TRIM",
                                                 "LENGTH",
                                                 "ABS",
                                                 "ROUND",
                                                 "SUBSTR",
                                                 "COALESCE",
                                                 "SUM",
                                                 "MIN",
                                                 "MAX",
                                                 "AVG"};
    // Each branch below moves i forward or aborts, so the scan ends with the text.
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == ' ') {
            ++i;
        } else if (c == '"') {
            // Skips a quoted name, whose content may be anything. A doubled quote is part of the
            // name: in "a""b" the second quote is followed by another, both are stepped over, and
            // the name ends at the quote after b. A quote copied undoubled from a request would
            // end the name early and expose what follows it to the token checks.
            for (++i;; ++i) {
                if (i >= sql.size()) std::abort();  // an unterminated name
                if (sql[i] == '"') {
                    if (i + 1 < sql.size() && sql[i + 1] == '"') {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        } else if (c == '?' || c == '$' || (c >= '0' && c <= '9')) {
            // Takes a placeholder or a number as one token: "?", "$12" or "100".
            ++i;
            while (i < sql.size() && sql[i] >= '0' && sql[i] <= '9') ++i;
        } else if (IsWordChar(c)) {
            std::size_t b = i;
            while (i < sql.size() && IsWordChar(sql[i])) ++i;
            if (!kWords.count(sql.substr(b, i - b))) std::abort();
        } else if (std::string_view("(),.*+-/=<>:").find(c) != std::string_view::npos) {
            ++i;
        } else {
            std::abort();  // a quote, a comment mark, a semicolon: not ours
        }
    }
}

// Looks at the text alone. An empty text passes, so a statement the plan left blank raises
// nothing.
void CheckStatement(const Statement& s) {
    CheckTokens(s.text);
}

}  // namespace

// The libFuzzer entry point. A broken rule shows as an abort; an exception other than RequestError
// leaves the function and ends the run too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Longer inputs are skipped to keep a single run short.
    if (size > 4096) return 0;
    FuzzGrid grid(std::string_view(reinterpret_cast<const char*>(data), size));
    Cell first = grid.At(1, 1);
    // Picks the grammar by the first cell, in any case: "insert_row" goes to the edit parser. A
    // first cell that is not a text gives an empty word and so the select parser.
    std::string word = first.kind == Cell::Kind::kText ? Upper(first.text) : "";
    for (Dialect d : {Dialect::kSqlite, Dialect::kPostgres}) {
        // Inside the loop, so a refusal for one database still lets the other be tried. The
        // request is also parsed anew for each, because the checks below overwrite the values in
        // the tree.
        try {
            if (word == "INSERT_ROW" || word == "UPDATE_ROW" || word == "DELETE_ROW") {
                // The first plan must be built before the values are replaced, as it is the one
                // the second is compared with.
                EditTree tree = ParseEdit(grid);
                EditPlan plan = BuildEdit(tree, d);
                for (auto& c : tree.columns) {
                    // Replaced where present, never added: a column with or without an old or new
                    // value may call for a different statement.
                    if (c.old_value) c.old_value = Other(*c.old_value);
                    if (c.new_value) c.new_value = Other(*c.new_value);
                }
                EditPlan again = BuildEdit(tree, d);
                for (auto [a, b] : {std::pair{&plan.insert, &again.insert},
                                    std::pair{&plan.find_rows, &again.find_rows},
                                    std::pair{&plan.change_by_id, &again.change_by_id},
                                    std::pair{&plan.change_by_match, &again.change_by_match},
                                    std::pair{&plan.count_matches, &again.count_matches}}) {
                    // Checking the tokens of the first text is enough, since the second must be
                    // equal to it.
                    CheckStatement(*a);
                    if (a->text != b->text) std::abort();
                }
            } else {
                SelectTree tree = ParseSelect(grid);
                SelectPlan plan = BuildSelect(tree, d);
                CheckStatement(plan.statement);
                // Values reach a select by two ways, the criteria and the literals within column
                // formulas, and both are swapped before the second build.
                for (auto& row : tree.criteria)
                    for (auto& cond : row) cond.value = Other(cond.value);
                for (auto& col : tree.columns)
                    if (col.formula) Replace(*col.formula);
                if (BuildSelect(tree, d).statement.text != plan.statement.text) std::abort();
            }
        } catch (const RequestError&) {
        }
    }
    return 0;
}
