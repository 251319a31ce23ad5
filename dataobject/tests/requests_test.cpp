// Request matrices built from a data object's query definition and pending edits, compared
// with their expected rows.
#include <gtest/gtest.h>

#include <string>

#include "dataobject/connection_registry.h"
#include "dataobject/requests.h"
#include "dataobject/tests/grid_fixture.h"

namespace merok::grid {
namespace {

// Fills the data object's lists and matrices directly, then turns the built request into text that
// can be compared whole. Make must run before the helpers, as they work on object_.data_state.
class RequestTest : public testing::GridTest {
protected:
    char* Str(const char* text) {
        char* s = UtilStringNew(heap_);
        UtilStringAssign(&s, text);
        return s;
    }
    // Appends to the state's table list, whose order is the order of the TABLE rows in the
    // request. The entry and its strings come from heap_.
    void Table(const char* table, const char* alias = "", const char* owner = "") {
        void* block = nullptr;
        ASSERT_EQ(QLALLOC(heap_, sizeof(DataTableEntry), &block), 0);
        auto* t = static_cast<DataTableEntry*>(block);
        *t = DataTableEntry{Str(table), Str(alias), Str(owner)};
        UtilListAppend(object_.data_state->tables, t);
    }
    // Takes each table beside its field, as a join reads, but the entry stores both fields first,
    // then the operator, then both tables.
    void Join(const char* t1, const char* f1, std::uint16_t op, const char* t2, const char* f2) {
        void* block = nullptr;
        ASSERT_EQ(QLALLOC(heap_, sizeof(DataJoinEntry), &block), 0);
        auto* j = static_cast<DataJoinEntry*>(block);
        *j = DataJoinEntry{Str(f1), Str(f2), op, Str(t1), Str(t2)};
        UtilListAppend(object_.data_state->joins, j);
    }
    // The tests here store into criteria rows 1 and 2 without adding rows first.
    void Criterion(std::int32_t row, std::int32_t column, const char* text) {
        ASSERT_EQ(MatrixStoreCell(object_.data_state->query.cell_matrix, row, column,
                                  kMatrixString, text, 0),
                  0);
    }
    // The request's rows, one line each: its cells joined by "|", typed cells marked.
    std::string Build(std::uint16_t kind, std::uint16_t* status = nullptr) {
        MatrixHandle m{};
        const std::uint16_t code = BuildRequest(&object_, &m, kind);
        if (status) *status = code;
        // A refusal returns its code as text before the matrix is touched, so tests compare
        // refusals and requests in the same way.
        if (code != 0) return "refused " + std::to_string(code);
        std::int32_t rows = 0, columns = 0;
        MatrixGetSize(m, nullptr, &rows, &columns);
        std::string out;
        for (std::int32_t r = 1; r <= rows; ++r) {
            std::string line;
            for (std::int32_t c = 1; c <= columns; ++c) {
                std::uint16_t type = 0;
                std::int32_t length = 0;
                MatrixGetCellInfo(m, r, c, &type, &length);
                std::string text;
                MatrixText(m, r, c, text);
                // Marks a typed value with its type number, so the long 7 reads as 7#4. An empty
                // cell and an empty string both come out as nothing and cannot be told apart here.
                if (type != kMatrixEmpty && type != kMatrixString) text += "#" + std::to_string(type);
                line += (c > 1 ? "|" : "") + text;
            }
            out += line + "\n";
        }
        // BuildRequest leaves the finished matrix to its caller, so it is destroyed once its text
        // has been taken.
        MatrixDestroy(m);
        return out;
    }
};

TEST_F(RequestTest, AQueryHasItsTablesColumnsJoinsAndCriteriaRows) {
    DataObjectState* s = Make();
    DataColumn* id = Add("Id");
    DataColumn* hidden = Add("Note");
    DataColumn* total = Add("Total");
    // A run_only column keeps its place but sends nothing: its cells in the COLUMNS and ATTRIBUTES
    // rows stay empty.
    hidden->run_only = 1;
    UtilStringAssign(&id->alias, "a");
    UtilStringAssign(&id->data_type, "TEXT");
    id->sort_direction = kSortAscending;
    id->sort_order = 2;
    total->calc_type = 1;
    total->is_group = 1;
    // Without a data type the column's attributes have no TYPE part, as a comparison with Id
    // shows.
    UtilStringAssign(&total->data_type, nullptr);
    UtilStringAssign(&total->table, "Lines");
    Table("Orders", "o");
    Table("Lines", "", "shop");
    // Operator 1 comes out as "=". The plain name o gains braces, while {Lines} is already braced
    // and is not wrapped twice.
    Join("o", "Id", 1, "{Lines}", "OrderId");
    Criterion(1, 1, "> 5");
    // The first criteria row becomes WHERE and the next OR. A criterion keeps its column, so this
    // one lands under Total, after two empty cells.
    Criterion(2, 3, "'x'");
    s->distinct = 1;
    s->current->row_limit = 10;
    EXPECT_EQ(Build(kRequestQuery),
              "SELECT|DISTINCT|LIMIT=10|\n"
              "OPTIONS|||\n"
              "TABLE|{Orders}|{o}|\n"
              "TABLE|{Lines}||shop\n"
              "COLUMNS|{Id}||CALC(Total)\n"
              "ATTRIBUTES| ALIAS(a),TYPE(TEXT),ASC(2)|| TABLE({Lines}),GROUP\n"
              "JOIN|{o}.{Id} = {Lines}.{OrderId}||\n"
              "WHERE|> 5||\n"
              "OR|||'x'\n");
    EXPECT_EQ(s->result.read_only, 1);
}

TEST_F(RequestTest, TextsAndRefusalsOfQueries) {
    DataObjectState* s = Make();
    // The refusals come in order: without a table the code is 5100, and with a table but no column
    // it is 5106.
    EXPECT_EQ(Build(kRequestQuery), "refused 5100");
    Table("T");
    EXPECT_EQ(Build(kRequestQuery), "refused 5106");
    DataColumn* c = Add("calc");
    c->calc_type = 1;
    UtilStringAssign(&c->data_type, nullptr);
    // One column still gives four cells to a row, the width a TABLE row needs for its keyword,
    // name, alias and owner.
    EXPECT_EQ(Build(kRequestQuery),
              "SELECT|||\nOPTIONS|||\nTABLE|{T}||\nCOLUMNS|{calc}||\nATTRIBUTES|||\nJOIN|||\n"
              "WHERE|||\n");
    EXPECT_EQ(Build(7), "refused 5104");
    UtilStringAssign(&s->sql, "SELECT 1");
    // A given SQL text replaces the whole built query, so neither the table nor the column appears
    // in the request.
    EXPECT_EQ(Build(kRequestQuery), "VENDOR_SELECT|1\nSELECT 1|\n");
    EXPECT_EQ(s->result.read_only, 1);
    // The sole column is now a reference, and the request is refused even though the SQL text is
    // still set.
    c->is_reference = 1;
    EXPECT_EQ(Build(kRequestQuery), "refused 5155");
}

TEST_F(RequestTest, EditsSendTheirValuesAndOldValuesAfterTheTables) {
    DataObjectState* s = Make();
    Add("Name");
    DataColumn* n = Add("N");
    UtilStringAssign(&n->data_type, "INTEGER");
    UtilStringAssign(&n->twin->data_type, "INTEGER");
    Table("A");
    Table("B");
    // Neither edit can be built yet, as the result has no update matrix and no shown row.
    EXPECT_EQ(Build(kRequestInsert), "refused 5102");
    EXPECT_EQ(Build(kRequestUpdate), "refused 5101");
    MatrixHandle update{};
    ASSERT_EQ(MatrixCreate(0, 1, 2, -1, -1, &update), 0);
    MatrixStoreCell(update, 1, 1, kMatrixString, "", 0);
    MatrixStoreCell(update, 1, 2, kMatrixString, "", 0);
    s->result.update_matrix = update;
    // The same empty text is sent by column type: a TEXT column gives an empty quoted text and an
    // INTEGER column gives NULL.
    EXPECT_EQ(Build(kRequestInsert),
              "INSERT_ROW|||\nOPTIONS|||\nTABLE|{A}||\nTABLE|{B}||\nCOLUMNS|{Name}|{N}|\n"
              "ATTRIBUTES| TYPE(TEXT)| TYPE(INTEGER)|\nWHERE|\"\"|NULL|\n");

    // A shown row: its old values match, the new ones change it.
    MatrixHandle result{};
    ASSERT_EQ(MatrixCreate(3, 6, 2, -1, -1, &result), 0);
    MatrixStoreCell(result, 6, 1, kMatrixString, "it's", 0);
    const std::int32_t seven = 7;
    MatrixStoreCell(result, 6, 2, kMatrixLong, &seven, 4);
    s->result.cell_matrix = result;
    s->result.total_rows = 1;
    s->result.current_row = 1;
    MatrixStoreCell(update, 1, 1, kMatrixString, "new", 0);
    // Clears the cell so that N counts as unchanged; its place in the CHANGETO row then stays
    // empty.
    MatrixInitCell(update, 1, 2);
    // WHERE carries the old values from matrix row 6, which is data row 1, and CHANGETO the new
    // ones. A quote inside a text is doubled, so it's becomes 'it''s', while the number stays
    // typed.
    EXPECT_EQ(Build(kRequestUpdate),
              "UPDATE_ROW|||\nOPTIONS|||\nTABLE|{A}||\nTABLE|{B}||\nCOLUMNS|{Name}|{N}|\n"
              "ATTRIBUTES| TYPE(TEXT)| TYPE(INTEGER)|\nWHERE|'it''s'|7#4|\nCHANGETO|'new'||\n");
    // A delete sends the old values alone; the pending edit in the update matrix is left out.
    EXPECT_EQ(Build(kRequestDelete),
              "DELETE_ROW|||\nOPTIONS|||\nTABLE|{A}||\nTABLE|{B}||\nCOLUMNS|{Name}|{N}|\n"
              "ATTRIBUTES| TYPE(TEXT)| TYPE(INTEGER)|\nWHERE|'it''s'|7#4|\n");
    // The flag is set on the result side of the pair. The value stored next equals the old 7, yet
    // a filled cell in a read-only column is enough for a refusal.
    n->twin->read_only = 1;
    MatrixStoreCell(update, 1, 2, kMatrixLong, &seven, 4);
    EXPECT_EQ(Build(kRequestUpdate), "refused 5105");
}

}  // namespace
}  // namespace merok::grid
