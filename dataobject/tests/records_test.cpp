// Making and deleting data objects, column pairs and their invariants, ids, the walkers and
// cell texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataobject/internal.h"
#include "dataobject/tests/grid_fixture.h"
#include "qrlhost/neighbour_links.h"

namespace merok::grid::testing {
namespace {

// Follows the next pointers from the first node, so the vector keeps the list's order, which
// ExpectPairs relies on when it compares by index. The pointers are borrowed from the list, so a
// vector taken before a delete must not be used after it.
std::vector<DataColumn*> Columns(const DataDescription& d) {
    std::vector<DataColumn*> out;
    for (UtilListNode* n = d.columns->first; n; n = n->next)
        out.push_back(static_cast<DataColumn*>(n->element));
    return out;
}

// Gives the width of the query's criteria matrix. The kind and row count are fetched because the
// call reports them together, and are then dropped.
std::int32_t CriteriaColumns(const DataObjectState* s) {
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    MatrixGetSize(s->query.cell_matrix, &kind, &rows, &columns);
    return columns;
}

// Reads a criterion as text through a zeroed 64-byte buffer, so it suits short criteria. Row and
// column count from 1, and a cell without a criterion is expected to read as the empty text.
std::string Criterion(const DataObjectState* s, std::int32_t row, std::int32_t column) {
    char text[64] = {};
    std::int32_t length = 0;
    MatrixGetCell(s->query.cell_matrix, row, column, text, sizeof text, kMatrixString, &length);
    return text;
}

// Both lists pair up, orders count as they should, and every query column has criteria.
void ExpectPairs(const DataObjectState* s) {
    const auto q = Columns(s->query), r = Columns(s->result);
    // Stops here on unequal lengths, because the loop indexes r by q's size. An ASSERT inside a
    // helper leaves the helper alone; the calling test runs on.
    ASSERT_EQ(q.size(), r.size());
    std::uint16_t ordinary = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i]->twin, r[i]);
        EXPECT_EQ(r[i]->twin, q[i]);
        EXPECT_EQ(q[i]->id, r[i]->id);
        // Query orders count the whole list from 1, while result orders count just the ordinary
        // columns. With a, b and a reference r, the query side has 1, 2, 3 and the result side 1,
        // 2; the order of r's result twin is not checked.
        EXPECT_EQ(q[i]->order, i + 1);
        if (!q[i]->is_reference) {
            EXPECT_EQ(r[i]->order, ++ordinary);
        }
        // Once a reference column appears, its successor must be one too, so the reference columns
        // form an unbroken tail of the list.
        if (i + 1 < q.size() && q[i]->is_reference) {
            EXPECT_TRUE(q[i + 1]->is_reference);
        }
    }
    // At least, not equal: the criteria matrix starts with four columns, before any data column
    // exists.
    EXPECT_GE(CriteriaColumns(s), static_cast<std::int32_t>(q.size()));
}

TEST_F(GridTest, NewDataObjectHasTheDefaults) {
    DataObjectState* s = Make(kViewForm);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->server, "LOCAL");
    EXPECT_STREQ(s->model, "LOCAL");
    EXPECT_STREQ(s->table_name, "");
    EXPECT_EQ(s->status_bar_visible, 1);
    EXPECT_EQ(s->navigation, 1);
    EXPECT_EQ(s->navigating, 1);
    EXPECT_EQ(s->vscroll_step, 1);
    EXPECT_EQ(s->upper_left_icon.x, -32767);
    EXPECT_EQ(s->twips_icon_position.y, -32767);
    EXPECT_EQ(s->current, &s->query);
    EXPECT_EQ(s->screen_object, &object_);
    EXPECT_GT(s->title_button_width, 0);
    // These defaults are shared by both descriptions; the two sides part from the row state
    // onwards, below.
    for (const DataDescription* d : {&s->query, &s->result}) {
        EXPECT_EQ(d->view_type, kViewForm);
        EXPECT_EQ(d->protection, 14);
        EXPECT_EQ(d->body.back_color, 0xC0C0C0u);
        EXPECT_EQ(d->title.back_color, 0x800000u);
        EXPECT_EQ(d->zcol.pattern_type, 253);
        EXPECT_EQ(d->zcol.format, 8);
        EXPECT_STREQ(d->title_string, "Orders");
        EXPECT_GT(d->row_height, 0);
        EXPECT_EQ(d->row_height, d->header_height.pixels);
        EXPECT_GT(d->zcol_width.pixels, 0);
        EXPECT_EQ(d->verify_delete, 1);
        EXPECT_EQ(d->owner, s);
    }
    EXPECT_EQ(s->query.twin, &s->result);
    // The query starts on row 1, ready for editing, while the result starts on row 0, read-only
    // and without a matrix, as it has no rows to show yet.
    EXPECT_EQ(s->query.current_row, 1);
    EXPECT_EQ(s->query.previous_row, 1);
    EXPECT_EQ(s->query.row_command, kRowEdit);
    EXPECT_EQ(s->query.in_edit_state, 1);
    EXPECT_EQ(s->result.current_row, 0);
    EXPECT_EQ(s->result.row_command, kRowReadOnly);
    EXPECT_EQ(s->result.in_edit_state, 0);
    EXPECT_EQ(s->result.cell_matrix, MatrixHandle{});
    // A new object has four criteria columns and no data columns, so the first four adds need no
    // widening.
    EXPECT_EQ(CriteriaColumns(s), 4);
}

TEST_F(GridTest, ColumnsAreMadeInPairsWithTheirCriteria) {
    DataObjectState* s = Make();
    // Add returns the query side of the new pair; the result side is reached through twin.
    DataColumn* a = Add("Name");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->label_string, "Name");
    EXPECT_STREQ(a->data_type, "TEXT");
    // The type's text is already TEXT while its numeric value is still undefined, so the two must
    // not be taken as kept in step at creation.
    EXPECT_EQ(a->data_type_value, kColumnUndefined);
    EXPECT_EQ(a->description, &s->query);
    EXPECT_EQ(a->twin->description, &s->result);
    EXPECT_GT(a->width, 0);
    EXPECT_EQ(a->label.back_color, 0xC0C0C0u);
    EXPECT_EQ(a->cell.format, 16);
    // Five more make six columns, two beyond the initial four, which forces the criteria matrix to
    // grow.
    for (int i = 0; i < 5; ++i) Add("More");
    EXPECT_EQ(CriteriaColumns(s), 6);
    ExpectPairs(s);
    EXPECT_EQ(s->current, &s->query);
}

// Sequences of adds, reference changes, moves and deletes keep the pairs and the criteria.
TEST_F(GridTest, SequencesKeepThePairInvariant) {
    // One change to the column list. The position counts from 1 in the query list as it stands at
    // that step, and an add ignores it.
    struct Step {
        char op;  // a add, r make reference (position), o make ordinary (position), d delete
        int position;
    };
    // The third sequence moves the most: c1 c2 c3 becomes c2 c3 c1, then c3 c1 c2 as each new
    // reference goes to the end. The add lands before the references, giving c3 c4 c1 c2, and
    // position 3 is then c1, which turns ordinary while c2 stays the tail.
    const std::vector<std::vector<Step>> sequences = {
        {{'a', 0}, {'a', 0}, {'a', 0}, {'d', 2}},
        {{'a', 0}, {'a', 0}, {'r', 1}, {'a', 0}, {'a', 0}},
        {{'a', 0}, {'a', 0}, {'a', 0}, {'r', 1}, {'r', 1}, {'a', 0}, {'o', 3}},
        {{'a', 0}, {'r', 1}, {'a', 0}, {'d', 1}, {'a', 0}},
        {{'a', 0}, {'d', 1}},
    };
    for (const auto& seq : sequences) {
        DataObjectState* s = Make();
        for (const Step& step : seq) {
            if (step.op == 'a') {
                ASSERT_NE(Add("c"), nullptr);
            }
            if (step.op == 'r' || step.op == 'o')
                DBCOLSETISREF(DBGETNTHDBCOL(s, kSelectQuery, std::uint16_t(step.position)),
                              step.op == 'r');
            if (step.op == 'd') {
                // DeleteColumnPair is given the object and a position but no view, so the query is
                // made current before the call.
                s->current = &s->query;
                EXPECT_TRUE(DeleteColumnPair(&object_, std::uint16_t(step.position)));
            }
            // Checked after each step, not just at the end, so a broken pair is caught at the step
            // that broke it.
            ExpectPairs(s);
        }
        EXPECT_EQ(DBDELETE(&object_), 0);
        // The deleted state must not stay reachable through the object when the next sequence
        // calls Make.
        object_.data_state = nullptr;
    }
}

TEST_F(GridTest, AColumnAddedAfterReferenceColumnsGoesBeforeThemWithItsCriteria) {
    DataObjectState* s = Make();
    Add("a");
    Add("r1");
    Add("r2");
    DBCOLSETISREF(DBGETNTHDBCOL(s, kSelectQuery, 2), 1);
    // Position 2 again on purpose: the first call moved r1 behind r2, so r2 now stands there.
    // Moving it to the end as well restores the order a, r1, r2.
    DBCOLSETISREF(DBGETNTHDBCOL(s, kSelectQuery, 2), 1);
    ASSERT_STREQ(DBGETNTHDBCOL(s, kSelectQuery, 2)->label_string, "r1");
    MatrixAddRows(s->query.cell_matrix, 0, 1);
    // Column 2 belongs to r1 and column 3 to r2. When b is inserted at position 2, both criteria
    // must shift right by one with their columns, leaving an empty cell for b.
    MatrixSetCell(s->query.cell_matrix, 1, 2, kMatrixString, "> 5", 0);
    MatrixSetCell(s->query.cell_matrix, 1, 3, kMatrixString, "x", 0);
    Add("b");
    EXPECT_STREQ(DBGETNTHDBCOL(s, kSelectQuery, 2)->label_string, "b");
    EXPECT_STREQ(DBGETNTHDBCOL(s, kSelectQuery, 3)->label_string, "r1");
    EXPECT_EQ(Criterion(s, 1, 2), "");
    EXPECT_EQ(Criterion(s, 1, 3), "> 5");
    EXPECT_EQ(Criterion(s, 1, 4), "x");
    // On the result side b is the second ordinary column, so its order is 2 there as well.
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectResult, 2)->order, 2);
    ExpectPairs(s);
}

TEST_F(GridTest, DeletingTheOnlyColumnEmptiesBothListsAndTheCriteria) {
    DataObjectState* s = Make();
    Add("only");
    ASSERT_EQ(CriteriaColumns(s), 4);
    EXPECT_TRUE(DeleteColumnPair(&object_, 1));
    EXPECT_EQ(s->query.columns->count, 0u);
    EXPECT_EQ(s->result.columns->count, 0u);
    // The delete takes the column's criteria column with it, so the width drops from 4 to 3 and
    // not back to the initial four.
    EXPECT_EQ(CriteriaColumns(s), 3);
    // With the list empty, position 1 names no column and the delete reports false.
    EXPECT_FALSE(DeleteColumnPair(&object_, 1));
}

TEST_F(GridTest, IdsWrapPastLiveIdsAfterOneWarning) {
    DataObjectState* s = Make();
    DataColumn* first = Add("first");
    ASSERT_EQ(first->id, 1);
    // Puts the counter one short of 65535, the highest 16-bit value, so the wrap comes without
    // making thousands of columns.
    s->last_column_id = 65534;
    EXPECT_EQ(Add("x")->id, 65535);
    // Handing out the last id does not warn; the warning comes with the add that has to wrap.
    EXPECT_TRUE(boxes_.empty());
    // Id 1 is still in use, so the count goes on past it.
    EXPECT_EQ(Add("y")->id, 2);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Warning: No more unique IDs");
    // The count goes on from 2 after the wrap, and the box count stays at one because the warning
    // is not repeated.
    EXPECT_EQ(Add("z")->id, 3);
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(GridTest, WalkersSkipHiddenAndReferenceColumnsInTheResultView) {
    DataObjectState* s = Make();
    for (const char* l : {"a", "b", "c", "d"}) Add(l);
    // d is already last, so making it a reference leaves the positions of a to d as they were.
    DBCOLSETISREF(DBGETNTHDBCOL(s, kSelectQuery, 4), 1);
    UtilList* result = s->result.columns;
    UtilList* query = s->query.columns;
    // Positions run from 1 to the column count; 0 and 5 lie just outside the four columns and give
    // null.
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectQuery, 0), nullptr);
    EXPECT_EQ(DBGETNTHDBCOL(s, kSelectQuery, 5), nullptr);
    DataColumn* b = DBGETNTHDBCOL(s, kSelectResult, 2);
    DBCOLSETCOLHIDDEN(b, 1);
    // Of four columns, the hidden b and the reference d drop out of the result's count, leaving a
    // and c. The query's count stays at four.
    EXPECT_EQ(DBGETNUMVISIBLECOLUMNS(s, result), 2);
    EXPECT_EQ(DBGETNUMVISIBLECOLUMNS(s, query), 4);
    EXPECT_EQ(DBCOLNEXT(s, result, DBCOLFIRST(s, result)), DBGETNTHDBCOL(s, kSelectResult, 3));
    EXPECT_EQ(DBCOLPREV(s, result, DBGETNTHDBCOL(s, kSelectResult, 3)),
              DBGETNTHDBCOL(s, kSelectResult, 1));
    EXPECT_EQ(DBCOLNEXT(s, result, DBGETNTHDBCOL(s, kSelectResult, 3)), nullptr);
    // A null column means the walk has not begun: next then gives the first column and previous
    // the last.
    EXPECT_EQ(DBCOLNEXT(s, result, nullptr), DBCOLFIRST(s, result));
    EXPECT_EQ(DBCOLPREV(s, result, nullptr), DBCOLLAST(s, result));
    // These are indexes from 0, unlike the positions above. In the result c is the last visible,
    // at index 2; in the query it is d, at index 3.
    EXPECT_EQ(DBGETLASTVISIBLECOL(s, result), 2);
    EXPECT_EQ(DBGETLASTVISIBLECOL(s, query), 3);
    EXPECT_EQ(DBGETNUMRESULTCOLUMNS(s, query), 3);
    // Marking a as run_only takes it out of the query's count, 4 - 1 = 3, while the reference d
    // still counts there.
    DBGETNTHDBCOL(s, kSelectQuery, 1)->run_only = 1;
    EXPECT_EQ(DBGETNUMQUERYCOLUMNS(s, query), 3);
    // Hiding a and c as well leaves no visible result column, which the index form reports as -1
    // and the pointer form as null.
    for (std::uint16_t n : {1, 3}) DBCOLSETCOLHIDDEN(DBGETNTHDBCOL(s, kSelectResult, n), 1);
    EXPECT_EQ(DBGETFIRSTVISIBLECOL(s, result), -1);
    EXPECT_EQ(DBCOLFIRST(s, result), nullptr);
    EXPECT_EQ(DBGETFIRSTVISIBLECOL(s, query), 0);
}

TEST_F(GridTest, CellTextsFollowTheFormatFallbacks) {
    DataObjectState* s = Make();
    Add("text");
    Add("number");
    Add("date");
    MatrixHandle result{};
    ASSERT_EQ(MatrixCreate(0, 6, 3, -1, -1, &result), 0);
    MatrixAddColumns(result, 0, 3);
    MatrixAddRows(result, 0, 7);
    const std::string longer(100, 'x');
    // Data row 1 is read from matrix row 6, so five rows stand before the data. Seven rows
    // therefore hold the two data rows given in total_rows.
    MatrixSetCell(result, 6, 1, kMatrixString, longer.c_str(), 0);
    const double value = 1234.5;
    MatrixSetCell(result, 6, 2, kMatrixDouble, &value, 8);
    const double day = 45000.0;  // 15 March 2023
    MatrixSetCell(result, 6, 3, kMatrixDate, &day, 8);
    s->result.cell_matrix = result;
    s->result.total_rows = 2;

    char* out = nullptr;
    EXPECT_EQ(DBGETCELLVALUE(&object_, kSelectResult, 1, 1, &out), 0);
    EXPECT_EQ(std::string(out), longer);
    // The text handed out is the caller's to free, and this must happen before out is used for the
    // next call.
    UtilStringFree(&out);
    // An empty cell reads as the empty text, successfully.
    EXPECT_EQ(DBGETCELLVALUE(&object_, kSelectResult, 2, 1, &out), 0);
    // Either a null pointer or an empty string is accepted for an empty cell, so callers should
    // check before using the text.
    EXPECT_STREQ(out ? out : "", "");
    UtilStringFree(&out);
    // Plain: the number's plain code; formatted: the number's default code 14.
    EXPECT_EQ(DBGETCELLVALUE(&object_, kSelectResult, 1, 2, &out), 0);
    const std::string plain = out;
    UtilStringFree(&out);
    EXPECT_NE(plain.find("1234"), std::string::npos);
    EXPECT_EQ(DBGETCELLVALUEFORMAT(&object_, kSelectResult, 1, 2, &out), 0);
    EXPECT_NE(std::string(out).find("1234"), std::string::npos);
    UtilStringFree(&out);
    EXPECT_EQ(DBGETCELLVALUEFORMAT(&object_, kSelectResult, 1, 3, &out), 0);
    EXPECT_NE(std::string(out).find("15"), std::string::npos) << out;
    UtilStringFree(&out);
    // A format value the formatter refuses falls back to the type's default.
    DBGETNTHDBCOL(s, kSelectResult, 2)->format_value = 250;
    EXPECT_EQ(DBGETCELLVALUEFORMAT(&object_, kSelectResult, 1, 2, &out), 0);
    EXPECT_NE(std::string(out).find("1234"), std::string::npos);
    UtilStringFree(&out);
    // The row being edited reads from the update matrix.
    s->result.current_row = 1;
    // The update matrix has a single row for the row being edited, without the five leading rows.
    // The result matrix still holds the long text for this cell, so reading "edited" proves which
    // one was used.
    ASSERT_EQ(MatrixCreate(0, 1, 3, -1, -1, &s->result.update_matrix), 0);
    MatrixAddColumns(s->result.update_matrix, 0, 3);
    MatrixAddRows(s->result.update_matrix, 0, 1);
    MatrixSetCell(s->result.update_matrix, 1, 1, kMatrixString, "edited", 0);
    EXPECT_EQ(DBGETCELLVALUE(&object_, kSelectResult, 1, 1, &out), 0);
    EXPECT_STREQ(out, "edited");
    UtilStringFree(&out);
}

TEST_F(GridTest, ACreationThatFailsLinksNothing) {
    QLMEMFORCEALLOCFAIL(1, 1);  // the state is made, its device is not
    EXPECT_NE(DBINITIALIZE(&object_, 0, kViewTable), 0);
    // Forced failures are switched off before the checks, so that later allocations, in this test
    // or the next, work normally.
    QLMEMFORCEALLOCFAIL(-1, 0);
    EXPECT_EQ(object_.data_state, nullptr);
}

TEST_F(GridTest, DeletingLeavesANamedConnectionsMatrixAlone) {
    DataObjectState* s = Make();
    MatrixHandle connection{};
    ASSERT_EQ(MatrixCreate(0, 4, 5, -1, -1, &connection), 0);
    s->connection_matrix = connection;
    UtilStringAssign(&s->connection_alias, "orders");
    EXPECT_EQ(DBDELETE(&object_), 0);
    object_.data_state = nullptr;
    std::uint16_t kind = 0;
    std::int32_t rows = 0, columns = 0;
    // The size call still succeeding shows that the handle outlived the data object. The state
    // left it alone because of its alias, so the test destroys it.
    EXPECT_EQ(MatrixGetSize(connection, &kind, &rows, &columns), 0);
    MatrixDestroy(connection);
}

}  // namespace
}  // namespace merok::grid::testing

namespace merok::grid::testing {
namespace {

TEST_F(GridTest, TheLibrarysEntryHandsItsCallsToTheHostAndTheScreens) {
    ASSERT_EQ(QRLGRIDLIBMAIN(1), 1);
    const auto& screens = outside::ScrnDataObject();
    EXPECT_EQ(screens.initialize, &DBINITIALIZE);
    EXPECT_EQ(screens.write, &DBWRITE);
    EXPECT_EQ(screens.remove, &DBDELETE);
    ASSERT_NE(screens.read, nullptr);
    const auto& host = host::DataObject();
    EXPECT_EQ(host.has_database, &DBHASDATABASE);
    ASSERT_NE(host.get_connection_alias, nullptr);
    DataObjectState* s = Make();
    EXPECT_EQ(screens.initialize(&object_, 0, 0), 0);  // a second object on the same record
    // The second initialize put its own state in data_state, with s holding on to the first. The
    // delete removes the second, and s is then put back for the remaining checks.
    DBDELETE(&object_);
    object_.data_state = s;
    UtilStringAssign(&s->connection_alias, "sales");
    EXPECT_STREQ(host.get_connection_alias(s, 1), "sales");
    EXPECT_EQ(host.has_database(&object_), 1);
    // The link tables are reached without an object and outlive this test, so they are emptied to
    // keep the library's functions from staying linked in later tests.
    host::SetDataObjectLinks({});
    outside::ScrnSetDataObjectLinks({});
}

}  // namespace
}  // namespace merok::grid::testing
