// Request matrices to SQL: the statements and their bound values.
#include <gtest/gtest.h>

#include "platform/outside/qrlmq/request_syntax.h"
#include "platform/outside/qrlmq/sql_builder.h"
#include "platform/outside/qrlmq/tests/request_grid.h"

namespace merok::qrlmq {
namespace {

using testing::TextGrid;

// Lists bound values in order. Texts are quoted and a null is not, so the text 'null' and a real
// null look different. Reals print with six decimals: 100.5 becomes 100.500000.
std::string Params(const Statement& s) {
    std::string out;
    for (const Value& v : s.params) {
        if (!out.empty()) out += ",";
        switch (v.kind) {
            case Value::Kind::kNull:
                out += "null";
                break;
            case Value::Kind::kText:
                out += "'" + v.text + "'";
                break;
            case Value::Kind::kInteger:
                out += std::to_string(v.integer);
                break;
            case Value::Kind::kReal:
                out += std::to_string(v.real);
                break;
            case Value::Kind::kBytes:
                out += "bytes";
                break;
        }
    }
    return out;
}

struct SelectCase {
    const char* what;
    // Written as for TextGrid::Of, where "" is an empty cell. Names in braces end up as quoted
    // identifiers with inner quotes doubled, and criteria are bound as values, so SQL typed into
    // either one does not become part of the statement.
    std::vector<std::vector<std::string>> rows;
    // Division casts its left side to REAL because SQLite divides two integers as integers: 10 / 4
    // would give 2.
    const char* sqlite;
    // Constants in formulas are parameters as well, and here they carry casts such as CAST($1 AS
    // BIGINT) that state their type to PostgreSQL.
    const char* postgres;
    // Compared with the SQLite statement's values. A calculated column that also has a criterion
    // is written out twice, so its constant is bound twice: {SAL} / 12 with ">= 100.5" begins
    // 12,12,100.500000.
    const char* params;
};

class SelectGolden : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectGolden, BuildsTheStatement) {
    const SelectCase& c = GetParam();
    // One parsed tree serves both dialects, so what differs between the two texts comes from
    // BuildSelect alone.
    SelectTree tree = ParseSelect(TextGrid::Of(c.rows));
    SelectPlan lite = BuildSelect(tree, Dialect::kSqlite);
    SelectPlan pg = BuildSelect(tree, Dialect::kPostgres);
    EXPECT_EQ(lite.statement.text, c.sqlite) << c.what;
    EXPECT_EQ(pg.statement.text, c.postgres) << c.what;
    EXPECT_EQ(Params(lite.statement), c.params) << c.what;
}

// In the first case the empty second column is dropped, so {DNAME} is number 2 in the select list.
// The number in ASC(2) and DESC(1) is the sort priority, which gives ORDER BY 2 DESC, 1 ASC; sorts
// without a number follow the numbered ones. Cells of one criteria row are joined by AND, the rows
// by OR, and the join condition stands before them. "Smith" without an operator means equality.
// LIMIT=10 binds 11, one more than was asked for.
INSTANTIATE_TEST_SUITE_P(
    Requests, SelectGolden,
    ::testing::Values(
        SelectCase{"two tables, a run-only column between, a join, two criteria rows, "
                   "sorting, distinct and a limit",
                   {{"SELECT", "DISTINCT", "LIMIT=10"},
                    {"OPTIONS"},
                    {"TABLE", "{EMP}", "{E}"},
                    {"TABLE", "{DEPT}", "{D}"},
                    {"COLUMNS", "{NAME}", "", "{DNAME}"},
                    {"ATTRIBUTES", " TABLE({E}),ASC(2)", "", " TABLE({D}),DESC(1)"},
                    {"JOIN", "{E}.{DEPTNO} = {D}.{DEPTNO}"},
                    {"WHERE", "Smith"},
                    {"OR", "LIKE 'S%'", "", "> 10"}},
                   "SELECT DISTINCT \"E\".\"NAME\", \"D\".\"DNAME\" FROM \"EMP\" AS \"E\", "
                   "\"DEPT\" AS \"D\" WHERE \"E\".\"DEPTNO\" = \"D\".\"DEPTNO\" AND "
                   "((\"E\".\"NAME\" = ?1) OR (\"E\".\"NAME\" LIKE ?2 AND \"D\".\"DNAME\" > ?3)) "
                   "ORDER BY 2 DESC, 1 ASC LIMIT ?4",
                   "SELECT DISTINCT \"E\".\"NAME\", \"D\".\"DNAME\" FROM \"EMP\" AS \"E\", "
                   "\"DEPT\" AS \"D\" WHERE \"E\".\"DEPTNO\" = \"D\".\"DEPTNO\" AND "
                   "((\"E\".\"NAME\" = $1) OR (\"E\".\"NAME\" LIKE $2 AND \"D\".\"DNAME\" > $3)) "
                   "ORDER BY 2 DESC, 1 ASC LIMIT $4",
                   "'Smith','S%',10,11"},
        SelectCase{"a group column and a calculated total with an alias",
                   {{"SELECT"},
                    {"OPTIONS"},
                    {"TABLE", "{EMP}"},
                    {"COLUMNS", "{DEPTNO}", "CALC(SUM({SAL}) * 2)"},
                    {"ATTRIBUTES", " GROUP", " ALIAS(Total)"},
                    {"JOIN"},
                    {"WHERE"}},
                   "SELECT \"DEPTNO\", (SUM(\"SAL\") * ?1) AS \"Total\" FROM \"EMP\" GROUP BY 1",
                   "SELECT \"DEPTNO\", (CAST(SUM(\"SAL\") AS DOUBLE PRECISION) * CAST($1 AS "
                   "BIGINT)) AS \"Total\" FROM \"EMP\" GROUP BY 1",
                   "2"},
        SelectCase{"a calculated column with a criterion, division of reals, sort orders "
                   "before unordered sorts",
                   {{"SELECT"},
                    {"TABLE", "{EMP}", "", "hr"},
                    {"COLUMNS", "{NAME}", "CALC({SAL} / 12)", "{ID}"},
                    {"ATTRIBUTES", " DESC", " ALIAS(Monthly),ASC(1)", ""},
                    {"WHERE", "", ">= 100.5", "<> 7"}},
                   "SELECT \"NAME\", (CAST(\"SAL\" AS REAL) / ?1) AS \"Monthly\", \"ID\" FROM "
                   "\"hr\".\"EMP\" WHERE (((CAST(\"SAL\" AS REAL) / ?2) >= ?3 AND \"ID\" <> ?4)) "
                   "ORDER BY 2 ASC, 1 DESC",
                   "SELECT \"NAME\", (CAST(\"SAL\" AS DOUBLE PRECISION) / CAST($1 AS BIGINT)) AS "
                   "\"Monthly\", \"ID\" FROM \"hr\".\"EMP\" WHERE (((CAST(\"SAL\" AS DOUBLE "
                   "PRECISION) / CAST($2 AS BIGINT)) >= CAST($3 AS DOUBLE PRECISION) AND \"ID\" "
                   "<> $4)) ORDER BY 2 ASC, 1 DESC",
                   "12,12,100.500000,7"},
        SelectCase{"hostile names and criteria stay names and values",
                   {{"SELECT"},
                    {"TABLE", "{EMP\"; DROP TABLE x; --}", "{a}b}"},
                    {"COLUMNS", "{NA\"ME}", "{x /* y */}"},
                    {"ATTRIBUTES", " TABLE({a}b})", ""},
                    {"WHERE", "x'; DROP TABLE x; --", "= 'it''s'"},
                    {"OR", "NULL", "LIKE x%' OR 1=1 --"}},
                   "SELECT \"a}b\".\"NA\"\"ME\", \"x /* y */\" FROM \"EMP\"\"; DROP TABLE x; --\" "
                   "AS \"a}b\" WHERE ((\"a}b\".\"NA\"\"ME\" = ?1 AND \"x /* y */\" = ?2) OR "
                   "(\"a}b\".\"NA\"\"ME\" = ?3 AND \"x /* y */\" LIKE ?4))",
                   "SELECT \"a}b\".\"NA\"\"ME\", \"x /* y */\" FROM \"EMP\"\"; DROP TABLE x; --\" "
                   "AS \"a}b\" WHERE ((\"a}b\".\"NA\"\"ME\" = $1 AND \"x /* y */\" = $2) OR "
                   "(\"a}b\".\"NA\"\"ME\" = $3 AND \"x /* y */\" LIKE $4))",
                   "'x'; DROP TABLE x; --','it's','NULL','x%' OR 1=1 --'"}));

TEST(RequestSyntax, RefusesWhatTheGrammarDoesNotHave) {
    struct Bad {
        const char* what;
        std::vector<std::vector<std::string>> rows;
    };
    // A cell that starts with a quote must end where the quoted value ends, so 'a' OR 1=1 is
    // refused. The select cases above accept x'; DROP TABLE x; -- because its quote is not the
    // first character, and the whole cell is then one text.
    const Bad cases[] = {
        {"no table", {{"SELECT"}, {"COLUMNS", "{A}"}}},
        {"no column", {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS"}}},
        {"an unknown row", {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{A}"}, {"DROP", "x"}}},
        {"a criterion where no column is",
         {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{A}"}, {"WHERE", "", "1"}}},
        {"an unterminated quote",
         {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{A}"}, {"WHERE", "'abc"}}},
        {"text after a quoted value",
         {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{A}"}, {"WHERE", "'a' OR 1=1"}}},
        {"an unknown function", {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "CALC(EXEC({A}))"}}},
        {"a join without an operator",
         {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{A}"}, {"JOIN", "{T}.{A}  {U}.{B}"}}},
        {"an unknown attribute",
         {{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{A}"}, {"ATTRIBUTES", " SQL(x)"}}},
        {"query parameters", {{"SELECT", "PARMS=x"}, {"TABLE", "{T}"}, {"COLUMNS", "{A}"}}},
    };
    // The label is printed on failure, since the cases share a single line of checking.
    for (const Bad& b : cases)
        EXPECT_THROW(ParseSelect(TextGrid::Of(b.rows)), RequestError) << b.what;
}

TEST(RequestSyntax, FormulasHaveTypesAndNamesAreChecked) {
    EXPECT_EQ(FormulaType(*ParseFormula("1 + 2")), 4);
    // Division counts as real even between whole numbers, in agreement with the casts the
    // statements put on it.
    EXPECT_EQ(FormulaType(*ParseFormula("1 / 2")), 3);
    EXPECT_EQ(FormulaType(*ParseFormula("UPPER({NAME})")), 2);
    // A column may be named without braces, and LENGTH is a whole number whatever its argument
    // holds.
    EXPECT_EQ(FormulaType(*ParseFormula("LENGTH(NAME) * 2")), 4);
    EXPECT_EQ(FormulaType(*ParseFormula("{SAL}")), 1);
    EXPECT_THROW(ParseFormula("1 +"), RequestError);
    // The parentheses balance, so it is the depth that is refused: nesting has a limit below 200.
    EXPECT_THROW(ParseFormula(std::string(200, '(') + "1" + std::string(200, ')')), RequestError);
    EXPECT_TRUE(IsIdentifier("Total_1"));
    EXPECT_FALSE(IsIdentifier("1abc"));
    EXPECT_FALSE(IsIdentifier("a b"));
    // CALC opens a calculated column in a request, so it is refused as a name, in lower case too.
    EXPECT_FALSE(IsIdentifier("calc"));
}

TEST(RequestSyntax, EditValuesAndCriteriaReadNullDifferently) {
    // An edit's bare NULL is null, a quoted one a text; in criteria every text is a value.
    EXPECT_EQ(CellValue(Cell::Text("NULL"), true), Value::Null());
    EXPECT_EQ(CellValue(Cell::Text("'NULL'"), true), Value::Text("NULL"));
    // An empty pair of quotes is an empty text and not null, which lets an edit store either one.
    EXPECT_EQ(CellValue(Cell::Text("\"\""), true), Value::Text(""));
    EXPECT_EQ(CellValue(Cell::Text("NULL"), false), Value::Text("NULL"));
    EXPECT_EQ(CellValue(Cell::Text("42"), true), Value::Integer(42));
    EXPECT_EQ(CellValue(Cell::Long(-3), false), Value::Integer(-3));
    // Dates are day numbers: 45000 is 2023-03-15. The time is the fraction of the day, so 06:00
    // adds a quarter and gives 45000.25.
    Cell date{Cell::Kind::kDate, {}, 45000};
    EXPECT_EQ(CellValue(date, true), Value::Text("2023-03-15"));
    double serial = 0;
    ASSERT_TRUE(ParseDateText("2023-03-15 06:00:00", 7, serial));
    EXPECT_DOUBLE_EQ(serial, 45000.25);
}

TEST(RequestSyntax, AnEditOfSeveralTablesChangesTheOneItsColumnsName) {
    // Builds the same request each time and varies only the table attribute of the second column.
    auto edit = [](const char* second_table) {
        return TextGrid::Of({{"DELETE_ROW"},
                             {"OPTIONS"},
                             {"TABLE", "{EMP}", "{E}"},
                             {"TABLE", "{DEPT}", "{D}"},
                             {"COLUMNS", "{ID}", "{DNAME}"},
                             {"ATTRIBUTES", " TABLE({E})", second_table},
                             {"WHERE", "1", "'x'"}});
    };
    // Two tables are listed, but both columns name {E}, so EMP is the one edited.
    EditTree one = ParseEdit(edit(" TABLE({E})"));
    EXPECT_EQ(one.table.name.last(), "EMP");
    EXPECT_EQ(one.columns.size(), 2u);
    // Here the columns belong to two different tables, and in the next check one column names
    // none; neither request settles on a single table, so both are refused.
    EXPECT_THROW(ParseEdit(edit(" TABLE({D})")), RequestError);
    EXPECT_THROW(ParseEdit(edit("")), RequestError);
}

TEST(RequestSyntax, EditsMatchOnEveryOldValue) {
    // WHERE holds the old values and CHANGETO the new ones. The empty CHANGETO cell leaves {A} out
    // of SET, and the calculated column appears neither in SET nor among the conditions.
    TextGrid g = TextGrid::Of({{"UPDATE_ROW"},
                               {"OPTIONS"},
                               {"TABLE", "{DUP}"},
                               {"COLUMNS", "{A}", "{B}", "CALC({A}+1)"},
                               {"ATTRIBUTES"},
                               {"WHERE", "1", "NULL"},
                               {"CHANGETO", "", "'x'"}});
    EditPlan p = BuildEdit(ParseEdit(g), Dialect::kSqlite);
    // IS is used because = is never true for a null, and the old value of B is null. LIMIT 2 is
    // enough to tell a single match from several without reading them all.
    EXPECT_EQ(p.find_rows.text,
              "SELECT rowid FROM \"DUP\" WHERE \"A\" IS ?1 AND \"B\" IS ?2 LIMIT 2");
    // The old values are tested again along with the row id, so a row whose values have changed
    // since it was found is not updated.
    EXPECT_EQ(p.change_by_id.text,
              "UPDATE \"DUP\" SET \"B\" = ?1 WHERE \"A\" IS ?2 AND \"B\" IS ?3 AND rowid = ?4");
    // Parameters follow the order of the text: the new value 'x', the old values 1 and null, then
    // the row id. The last one is null in the plan because the row has not been looked up yet.
    EXPECT_EQ(Params(p.change_by_id), "'x',1,null,null");
    EditPlan q = BuildEdit(ParseEdit(g), Dialect::kPostgres);
    // PostgreSQL has no rowid, so ctid identifies the row. An update gives a row a new ctid; FOR
    // UPDATE locks the rows found until the transaction ends, so another session cannot change
    // them in between.
    EXPECT_EQ(q.find_rows.text,
              "SELECT ctid FROM \"DUP\" WHERE \"A\" IS NOT DISTINCT FROM $1 AND \"B\" IS NOT "
              "DISTINCT FROM $2 LIMIT 2 FOR UPDATE");
    // The id is bound as a parameter and needs the cast to tid, the type of ctid.
    EXPECT_EQ(q.change_by_id.text,
              "UPDATE \"DUP\" SET \"B\" = $1 WHERE \"A\" IS NOT DISTINCT FROM $2 AND \"B\" IS NOT "
              "DISTINCT FROM $3 AND ctid = $4::tid");
}

}  // namespace
}  // namespace merok::qrlmq
