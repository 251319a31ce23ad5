// Result loading, the header-only result, copying a matrix in, and contents as text.
#include <gtest/gtest.h>

#include <string>

#include "dataobject/internal.h"
#include "dataobject/tests/grid_fixture.h"
#include "platform/ddeml/ddeml.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/user/clipboard.h"

namespace merok::grid::testing {
namespace {

// Reads through a zero-filled buffer, so a cell for which nothing is written comes back as "". The
// row is that of the whole matrix: the tests below find the column name in row 3, the type in row
// 4 and a size in row 5, and the first data row is row 6.
std::string Text(const DataObjectState* s, std::int32_t row, std::int32_t column) {
    char text[600] = {};
    MatrixGetCell(s->result.cell_matrix, row, column, text, sizeof text, kMatrixString, nullptr);
    return text;
}

// The table mixes upper and lower case to show that case does not matter. A name without a type of
// its own, here MONEY, gets type 1, and so does a null name, so callers need no check before
// asking.
TEST(TypeNames, MapToColumnTypesCaseBlind) {
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"TEXT", 2}, {"datetime", 7}, {"Date", 5}, {"TIME", 6}, {"NUMBER", 3}, {"double", 3},
        {"INTEGER", 4}, {"BYTE", 8}, {"rtf", 9}, {"GRAPHIC", 10}, {"MONEY", 1}, {"", 1}};
    for (const auto& [name, type] : cases) EXPECT_EQ(DataTypeOf(name), type) << name;
    EXPECT_EQ(DataTypeOf(nullptr), 1);
}

TEST_F(GridTest, AResultIsFittedToTheQueryColumns) {
    DataObjectState* s = Make();
    Add("a");
    Add("b");
    // The two fields match the two query columns, so the result keeps two columns and no run-only
    // pair is added. The 3 given to ResultMatrix is the number of data rows.
    ASSERT_EQ(ApplyResultMatrix(&object_, ResultMatrix({{"a", "TEXT"}, {"b", "double"}}, 3), 2), 0);
    EXPECT_EQ(s->result.total_rows, 3);
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectResult, 2)->data_type_value, kColumnNumber);
    // The type text stays as the result spelled it, "double", while the type value beside it is
    // the mapped one.
    EXPECT_STREQ(DBGETNTHDBCOL(s, kSelectResult, 2)->data_type, "double");
    EXPECT_EQ(s->result.columns->count, 2u);
}

TEST_F(GridTest, AnSqlTextResultAddsRunOnlyPairsForItsExtraFields) {
    DataObjectState* s = Make();
    Add("a");
    Add("b");
    // Passing -1 marks the result of an SQL text. Its four fields meet two query columns, so
    // "quantity" and "x" have no partner and get a new pair of columns, one in the result and its
    // twin in the query, both marked run_only.
    ASSERT_EQ(ApplyResultMatrix(
                  &object_,
                  ResultMatrix({{"a", "TEXT"}, {"b", "TEXT"}, {"quantity", "INTEGER"}, {"x", "DATE"}}, 1),
                  -1),
              0);
    ASSERT_EQ(s->result.columns->count, 4u);
    DataColumn* quantity = DBGETNTHDBCOL(s, kSelectResult, 3);
    EXPECT_STREQ(quantity->label_string, "quantity");
    EXPECT_EQ(quantity->data_type_value, kColumnInteger);
    EXPECT_EQ(quantity->run_only, 1);
    EXPECT_EQ(quantity->twin->run_only, 1);
    // A new column has no designed width, so it is derived from a number of characters, 10 for
    // this integer, measured in the font of its own cells.
    EXPECT_EQ(quantity->width, ColumnWidthForChars(quantity->cell.font, 10));
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectQuery, 4)->run_only, 1);
    // The next SQL text keeps only the query's own columns.
    ASSERT_EQ(ApplyResultMatrix(&object_, ResultMatrix({{"a", "TEXT"}}, 0), -1), 0);
    // The new result has one field, yet two columns remain: the run-only pairs went, while "b"
    // stayed because it belongs to the query even when a result does not deliver it.
    EXPECT_EQ(s->result.columns->count, 2u);
    EXPECT_EQ(s->result.total_rows, 0);
}

TEST_F(GridTest, AFakeResultHasTheHeadersOnly) {
    DataObjectState* s = Make();
    Add("Name");
    // Builds the header rows from the query columns alone, without any data row. Without an object
    // state there is nothing to build from and the answer is 0xFFFF.
    ASSERT_EQ(DBCREATEFAKERESULT(s), 0);
    EXPECT_EQ(Text(s, 3, 1), "Name");
    EXPECT_EQ(Text(s, 4, 1), "TEXT");
    EXPECT_EQ(Text(s, 5, 1), "32000");
    EXPECT_EQ(s->result.total_rows, 0);
    EXPECT_EQ(DBCREATEFAKERESULT(nullptr), 0xFFFF);
}

TEST_F(GridTest, TransferCopiesFromTheOffsets) {
    object_.type = kObjectDataObject;
    DataObjectState* s = Make();
    MatrixHandle source{};
    MatrixCreate(0, 10, 3, -1, -1, &source);
    MatrixAddColumns(source, 0, 3);
    MatrixAddRows(source, 0, 10);
    // Each filled cell holds its own source row number, so a copied cell tells which row it came
    // from. Column 2 is left unset to see what becomes of an empty cell.
    for (std::int32_t r = 1; r <= 10; ++r)
        for (std::int32_t c = 1; c <= 3; ++c)
            if (c != 2) MatrixSetCell(source, r, c, kMatrixLong, &r, 4);
    // The last argument skips two source rows: 10 - 2 leaves 8. Source row 3 therefore lands in
    // matrix row 6, the first data row, and source row 10 in matrix row 13.
    DBTRANSFER(&object_, source, 0, 2);
    EXPECT_EQ(s->result.total_rows, 8);
    EXPECT_EQ(Text(s, 6, 1), "3");
    EXPECT_EQ(Text(s, 13, 3), "10");
    std::uint16_t type = 0;
    std::int32_t length = 0;
    // The type is asked for as well, because an empty cell and an empty string would look the same
    // when read as text.
    MatrixGetCellInfo(s->result.cell_matrix, 6, 2, &type, &length);
    EXPECT_EQ(type, kMatrixEmpty);
    // Not for an object with a database.
    UtilStringAssign(&s->server, "db.example");
    // With offset 0 a transfer that ran would give 10 rows, so the 8 that remain show that the
    // call left the earlier result alone.
    DBTRANSFER(&object_, source, 0, 0);
    EXPECT_EQ(s->result.total_rows, 8);
    MatrixDestroy(source);
}

TEST_F(GridTest, ContentsAreParsedIntoNamedColumns) {
    DataObjectState* s = Make();
    // A tab parts the columns and a line end parts the rows. The longest row gives the number of
    // columns, and the short row "three" is filled up with an empty second cell.
    ASSERT_EQ(DBSETDDEDATA("one\ttwo\r\nthree", &object_), 0);
    EXPECT_EQ(s->result.total_rows, 2);
    EXPECT_EQ(Text(s, 3, 1), "Column1");
    EXPECT_EQ(Text(s, 3, 2), "Column2");
    EXPECT_EQ(Text(s, 3, 3), "");
    EXPECT_EQ(Text(s, 4, 2), "TEXT");
    EXPECT_EQ(Text(s, 5, 1), "512");
    EXPECT_EQ(Text(s, 1, 3), "0");
    EXPECT_EQ(Text(s, 6, 2), "two");
    EXPECT_EQ(Text(s, 7, 1), "three");
    EXPECT_EQ(Text(s, 7, 2), "");
    ASSERT_EQ(s->result.columns->count, 2u);
    EXPECT_STREQ(DBGETNTHDBCOL(s, kSelectResult, 1)->label_string, "Column1");

    // Ragged rows: a later, longer row adds a column named by its number.
    ASSERT_EQ(DBSETDDEDATA("a\nb\tc\td\te\n", &object_), 0);
    // The new contents replace the earlier two rows instead of adding to them, and the closing
    // line end does not start a third row.
    EXPECT_EQ(s->result.total_rows, 2);
    EXPECT_EQ(Text(s, 3, 4), "Column4");
    EXPECT_EQ(Text(s, 7, 4), "e");
    EXPECT_EQ(Text(s, 6, 2), "");
}

TEST_F(GridTest, ContentsTravelAsTextAndRespectTheLimit) {
    DataObjectState* s = Make();
    // No result: the empty text.
    HDDEDATA data = DBGETDDEDATA(&object_, 1, 0);
    ASSERT_NE(data, 0u);
    // Asked without a buffer, DdeGetData answers the size of the data. The 1 is the terminating
    // zero, which is counted with the text.
    EXPECT_EQ(DdeGetData(data, nullptr, 0, 0), 1u);
    EXPECT_EQ(DdeDataFormat(data), user::CF_TEXT);
    DdeFreeDataHandle(data);
    Add("a");
    Add("b");
    ASSERT_EQ(DBSETDDEDATA("1\t2\r\n3\t4\r\n", &object_), 0);
    data = DBGETDDEDATA(&object_, 1, 0);
    char text[64] = {};
    DdeGetData(data, text, sizeof text, 0);
    EXPECT_STREQ(text, "1\t2\r\n3\t4\r\n");
    DdeFreeDataHandle(data);

    // Past 65280 bytes: no DDE data, and 5063 for the script property.
    const std::string big(40000, 'x');
    // Each field of 40000 characters would fit alone. Together with the tab they make 80001, so
    // the limit applies to the whole text and not to a cell.
    ASSERT_EQ(DBSETDDEDATA((big + "\t" + big).c_str(), &object_), 0);
    EXPECT_EQ(DBGETDDEDATA(&object_, 1, 0), 0u);
    ScriptStringValue value{};
    // The property getter answers the caller's own value even when it fails, with length 0, so the
    // failure shows in the message box and not in the returned pointer.
    EXPECT_EQ(DBADTCONTENTSGET(&object_, &screen_, &value), &value);
    EXPECT_EQ(value.length, 0);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_NE(boxes_.back().find("5063"), std::string::npos);
    LangClearValue(&value);

    // An object with a database takes no contents.
    UtilStringAssign(&s->connection_alias, "sales");
    EXPECT_EQ(DBSETDDEDATA("x", &object_), 5172);
    EXPECT_EQ(DBADTCONTENTSSET(&object_, "x"), -1);
    // The alias set above is still there, but a null text answers 5199 and not 5172, so the
    // missing text is noticed ahead of the database.
    EXPECT_EQ(DBSETDDEDATA(nullptr, &object_), 5199);
}

}  // namespace
}  // namespace merok::grid::testing
