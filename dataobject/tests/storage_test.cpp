// The data object's stored record: hand-made fixtures of each layout, round trips, damaged
// records refused whole, and the record in a real container value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataobject/internal.h"
#include "dataobject/tests/grid_fixture.h"
#include "merok/bytes.h"
#include "qrlhost/container.h"
#include "testkit/testkit.h"

namespace merok::grid::testing {

// A record written by hand from the layout, field by field (fonts empty, texts short).
class Fixture {
public:
    // The version picks the layout to write: from 1143 on there are flags for verify-delete and
    // navigation, while an older record has fields that were dropped later.
    explicit Fixture(std::uint16_t version) : version_(version) {}

    // Eight bytes: a colour of four, then one, two and one. The order of the writes is the format,
    // so a change here moves everything behind it.
    void Line(std::uint32_t color) { w.u32(color).u8(1).u16(1).u8(0); }
    void Colors(std::uint32_t back) {
        w.u32(back).u32(0).u32(0).u8(0).u8(0).u8(0).u8(1);
        Str("");  // no font
        w.u16(0).u16(0);
    }
    // A two-byte length followed by the characters, with no terminating zero: "Id" takes 4 bytes
    // and an empty text takes 2. The length is cut to 16 bits, so texts must stay below 65536
    // characters.
    void Str(const std::string& s) {
        w.u16(static_cast<std::uint16_t>(s.size()));
        for (char c : s) w.u8(static_cast<std::uint8_t>(c));
    }
    // A width of 0 together with a saved width describes a hidden column. Saved is what the column
    // gets back when it is shown again.
    void Column(std::uint16_t id, const std::string& label, std::int32_t width,
                std::int32_t saved) {
        w.u16(id);
        Line(0x808080);
        Colors(0xC0C0C0);
        w.u32(0).u32(0).u32(1440).u32(300);
        Str(label);
        Line(0x808080);
        Colors(0xFFFFFF);
        w.u32(0).u32(300).u32(1440).u32(600);
        w.u32(0).u32(static_cast<std::uint32_t>(width)).u32(static_cast<std::uint32_t>(saved));
        w.u8(0).u8(1).u8(1);  // align, locked (read back unlocked), visible
        w.u8(kColumnText);
        Str("TEXT");
        Str("a");
        Str("t");
        // The closing 7 is an arbitrary mark that the reading test finds again as column_flag,
        // which shows that the fields before it were read with the right sizes.
        w.u8(kSortDescending).u16(2).u8(0).u8(0).u8(0).u8(0).u8(7);
        Str("");
        w.u8(0).u16(0);
    }
    // One description with the criteria (query) and the given columns.
    void Description(std::uint16_t view, const std::vector<std::vector<std::string>>* criteria,
                     const std::vector<std::pair<std::string, std::int32_t>>& columns) {
        w.u16(view);
        if (criteria) {
            // Rows first, then columns, then the cells row by row. The column count is taken from
            // the first row, so the rows must be equally long; an empty set writes 0 because there
            // is no first row to look at.
            w.u32(static_cast<std::uint32_t>(criteria->size()));
            w.u32(criteria->empty() ? 0 : static_cast<std::uint32_t>((*criteria)[0].size()));
            for (const auto& row : *criteria)
                for (const auto& cell : row) Str(cell);
        }
        w.u32(25).u8(1).u8(1).u8(0);  // row limit, edit, sizeable, WYSIWYG
        // Older records lack this byte. After reading one, the object has verify_delete at 1,
        // whereas this fixture stores 0 in the newer layout.
        if (version_ >= 1143) w.u8(0);  // verify delete
        w.u16(static_cast<std::uint16_t>(columns.size()));
        std::uint16_t id = 0;
        // Ids count from 1 in column order. A width of 0 makes the column hidden with 1500 saved,
        // otherwise 0 is saved.
        for (const auto& [label, width] : columns)
            Column(++id, label, width, width == 0 ? 1500 : 0);
        w.u16(14);
        Line(0);
        Colors(0xC0C0C0);
        w.u8(0).u8(0);
        Colors(0xFFFFFF);
        Line(0x808080);
        Colors(0x800000);
        w.u32(300).u32(0);
        Str("Orders");
        Line(0xC0C0C0);
        w.u8(1);
        Line(0xC0C0C0);
        w.u8(1);
        w.u32(240);
        Line(0x808080);
        Line(0x808080);
        w.u32(240).u32(0);
        w.u32(600).u32(0);
        Line(0x808080);
        Line(0x808080);
        Colors(0xC0C0C0);
        Line(0x808080);
        Line(0x808080);
        Colors(0xC0C0C0);
        w.u8(1);
    }
    void Tail() {
        Str("sales");
        w.u32(0);
        // Older records hold seven texts here that are no longer kept. They must be stepped over,
        // or the query text "SELECT" behind them would be read from the wrong place.
        if (version_ < 1143)
            for (int i = 0; i < 7; ++i) Str("dropped");
        Str("SELECT");
        Str("");
        w.u8(1).u8(0);
        // One table with its name and alias, then one join with its two columns and its two
        // tables. Both lists begin with their count.
        w.u16(1);
        Str("orders");
        Str("o");
        Str("");
        w.u16(1);
        Str("o.id");
        Str("l.order");
        w.u16(0);
        Str("orders");
        Str("lines");
        // A byte that only the older layout has. Its value is conspicuous, so it would show up if
        // it were taken for one of the flags that follow.
        if (version_ < 1143) w.u8(0xEE);
        w.u8(1).u8(0);
        // The position is signed but written as 16 unsigned bits: -32767 goes out as 32769 and
        // must read back as -32767.
        w.u16(static_cast<std::uint16_t>(-32767)).u16(static_cast<std::uint16_t>(-32767));
        w.u32(0).u32(0).u32(0).u32(0);
        w.u16(9);
        w.u8(0);
        // The older layout ends with the status bar flag and four bytes of filler. It has no
        // navigation flag, and navigation is 1 after reading such a record.
        if (version_ >= 1143) w.u8(0).u8(0);  // status bar hidden, navigation off
        else w.u8(0).u32(0xDDDDDDDD);
    }
    // Writes the query with its criteria, the result without any, and then the common tail. The
    // criteria are 3 rows of 4 cells with an empty last row. The writer goes on collecting, so a
    // Fixture serves for one record; a second call would append to the first.
    std::vector<std::uint8_t> Record(std::uint16_t view = 0) {
        const std::vector<std::vector<std::string>> criteria = {
            {"> 5", "", "", ""}, {"", "'x'", "", ""}, {"", "", "", ""}};
        Description(view, &criteria, {{"Id", 1440}, {"Name", 0}});
        Description(view, nullptr, {{"Id", 1440}, {"Name", 0}});
        Tail();
        return w.data();
    }

    ByteWriter w;

private:
    std::uint16_t version_;
};

namespace {

// Reads the query's matrix and not the result's. The rows here are the criteria rows counted from
// 1, with no header rows before them.
std::string Cell(const DataObjectState* s, std::int32_t row, std::int32_t column) {
    char text[64] = {};
    MatrixGetCell(s->query.cell_matrix, row, column, text, sizeof text, kMatrixString, nullptr);
    return text;
}

class StorageTest : public GridTest {};

TEST_F(StorageTest, RecordsOfEachLayoutReadBack) {
    for (std::uint16_t version : {1142, 1143}) {
        SCOPED_TRACE(version);
        DataObjectState* s = Make();
        const std::vector<std::uint8_t> bytes = Fixture(version).Record();
        std::size_t used = 0;
        ASSERT_EQ(ReadStoredRecord(s, bytes, version, &used), 0);
        // The reader must stop exactly at the end. This is what proves that the fields found in
        // one layout alone were stepped over with the right length.
        EXPECT_EQ(used, bytes.size());
        EXPECT_EQ(s->query.row_limit, 25);
        EXPECT_EQ(s->query.verify_delete, version >= 1143 ? 0 : 1);
        EXPECT_EQ(s->query.row_command, kRowEdit);
        EXPECT_EQ(s->query.total_rows, 2);  // the last criteria row is empty
        EXPECT_EQ(Cell(s, 1, 1), "> 5");
        EXPECT_EQ(Cell(s, 2, 2), "'x'");
        // The query starts on its first criteria row, while the result has no rows yet and stays
        // at 0.
        EXPECT_EQ(s->query.current_row, 1);
        EXPECT_EQ(s->result.current_row, 0);
        ASSERT_EQ(s->query.columns->count, 2u);
        DataColumn* name = DBGETNTHDBCOL(s, kSelectQuery, 2);
        EXPECT_STREQ(name->label_string, "Name");
        // Query and result columns are stored in separate descriptions, so the link between the
        // two has to be made again when reading.
        EXPECT_EQ(name->twin, DBGETNTHDBCOL(s, kSelectResult, 2));
        EXPECT_EQ(name->order, 2);
        EXPECT_EQ(name->field_locked, 0);
        EXPECT_EQ(name->column_flag, 7);
        EXPECT_EQ(DBCOLGETSORT(name), 2);
        // Stored hidden, read back hidden, shown again at its saved width.
        EXPECT_EQ(DBCOLGETCOLHIDDEN(name), 1);
        DBCOLSETCOLHIDDEN(name, 0);
        EXPECT_EQ(name->twips_width, 1500);
        // Pixels are not part of the expectation as fixed numbers: they follow from the twips
        // through the same conversion, so the test does not depend on the resolution.
        EXPECT_EQ(name->width, UtilTwipsToPixelsX(1500));
        EXPECT_EQ(s->query.twips_title_height, 300);
        EXPECT_EQ(s->query.title_height, UtilTwipsToPixelsY(300));
        EXPECT_STREQ(s->connection_alias, "sales");
        EXPECT_STREQ(s->query_text, "SELECT");
        EXPECT_EQ(s->auto_execute, 1);
        ASSERT_EQ(s->tables->count, 1u);
        EXPECT_STREQ(static_cast<DataTableEntry*>(s->tables->first->element)->alias, "o");
        ASSERT_EQ(s->joins->count, 1u);
        EXPECT_STREQ(static_cast<DataJoinEntry*>(s->joins->first->element)->second_table, "lines");
        EXPECT_EQ(s->upper_left_icon.x, -32767);
        EXPECT_EQ(s->last_column_id, 9);
        EXPECT_EQ(s->status_bar_visible, 0);
        EXPECT_EQ(s->navigation, version >= 1143 ? 0 : 1);
        EXPECT_EQ(DBDELETE(&object_), 0);
        // Cleared after the delete so that neither the next Make nor the teardown works with the
        // deleted state.
        object_.data_state = nullptr;
    }
}

TEST_F(StorageTest, ANamedConnectionIsFoundAgainAfterReading) {
    DataObjectState* s = Make();
    ASSERT_EQ(DBSETCONNALIAS(s, 0, "orders"), 0);
    const std::vector<std::uint8_t> bytes = StoredRecord(s);
    EXPECT_EQ(DBDELETE(&object_), 0);
    object_.data_state = nullptr;
    // Drops the screen's table of aliases, so the id the object had before means nothing any more.
    // The reader must register the name from the record and take a new id.
    ScreenFreeAliases(&screen_);
    DataObjectState* back = Make();
    ASSERT_EQ(ReadStoredRecord(back, bytes, 1143, nullptr), 0);
    EXPECT_NE(back->alias_id, 0u);
    EXPECT_STREQ(DBGETCONNALIAS(back, 0), "orders");
}

TEST_F(StorageTest, OlderVersionsReadNothing) {
    DataObjectState* s = Make();
    // Starts as 99 to show that the call writes it. A record this old is no error: the answer is
    // 0, nothing is consumed and the object keeps its defaults.
    std::size_t used = 99;
    EXPECT_EQ(ReadStoredRecord(s, Fixture(1134).Record(), 1134, &used), 0);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(s->query.columns->count, 0u);
    EXPECT_STREQ(s->server, "LOCAL");
}

TEST_F(StorageTest, ZoomModeIsConvertedToATableOnce) {
    DataObjectState* s = Make();
    // Cleared first, so the 1 at the end can only come from the conversion, which marks the screen
    // as changed.
    screen_.modified = 0;
    ASSERT_EQ(ReadStoredRecord(s, Fixture(1143).Record(kViewForm), 1143, nullptr), 0);
    EXPECT_EQ(s->query.view_type, kViewTable);
    EXPECT_EQ(s->result.view_type, kViewTable);
    // The record holds the old view in both the query and the result, yet the user is told a
    // single time.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], ": A data object in zoom mode is being converted to a table.");
    EXPECT_EQ(screen_.modified, 1);
}

TEST_F(StorageTest, WrittenRecordsReadBackEqual) {
    DataObjectState* s = Make();
    ASSERT_EQ(ReadStoredRecord(s, Fixture(1143).Record(), 1143, nullptr), 0);
    // One change is made in the result and one in the query, and the second adds a real font. The
    // hand-made fixture has empty fonts, so font storage would otherwise go untested.
    DBSETDBBACKCOLOR(s, kSelectResult, 0x123456);
    DBCOLSETCELLFONT(DBGETNTHDBCOL(s, kSelectQuery, 1), _QLFONTCREATE(fonts_, "Arial", 12, 1));
    const std::vector<std::uint8_t> first = StoredRecord(s);
    EXPECT_EQ(DBDELETE(&object_), 0);
    object_.data_state = nullptr;
    DataObjectState* again = Make();
    ASSERT_EQ(ReadStoredRecord(again, first, 1143, nullptr), 0);
    // Comparing the bytes after write, read and write again catches a field that is lost or
    // altered in between, even one that no test looks at by name.
    EXPECT_EQ(StoredRecord(again), first);
    EXPECT_EQ(again->result.body.back_color, 0x123456u);
    EXPECT_EQ(QLFONTGETSIZE(DBGETNTHDBCOL(again, kSelectQuery, 1)->cell.font), 12);
}

// Every cut of a record and every count made too large is refused, and the object keeps its
// defaults.
TEST_F(StorageTest, DamagedRecordsAreRefusedWhole) {
    const std::vector<std::uint8_t> bytes = Fixture(1143).Record();
    // One object takes all the damaged records in turn, so anything a refused read left behind
    // would add up and show in the checks at the end.
    DataObjectState* s = Make();
    // Cuts at 0, 7, 14 and so on, each shorter than the full record. The first is an empty record.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        ASSERT_EQ(ReadStoredRecord(s, part, 1143, nullptr), kRecordRefused) << cut;
    }
    // The criteria row count, then the first description's column count (after the view, R
    // and K, twelve criteria of 6 bytes of text in all, the row limit and four flags), flipped.
    for (std::size_t at : {std::size_t(2), std::size_t(2 + 8 + 12 * 2 + 6 + 8)}) {
        std::vector<std::uint8_t> flipped = bytes;
        // Changes the second byte of the count. With the low byte first, 3 rows become 32515 and 2
        // columns become 32514, far more than the remaining bytes can hold.
        flipped[at + 1] = 0x7F;
        EXPECT_EQ(ReadStoredRecord(s, flipped, 1143, nullptr), kRecordRefused) << at;
    }
    EXPECT_EQ(s->query.columns->count, 0u);
    // The row limit of 25 stands before the damaged column count and had been passed by then. That
    // it is still 0 shows that values reach the object only once the whole record has proved good.
    EXPECT_EQ(s->query.row_limit, 0);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StorageTest, TheRecordAndTheReportTravelInAContainerValue) {
    // The container calls are judged by the low byte of their answer, hence the mask here and at
    // the close.
    ASSERT_TRUE(CONTAINERINIT() & 0xFF);
    testkit::TempDir dir;
    const std::string path = (dir / "app.jor").string();
    DataObjectState* s = Make();
    Add("Id");
    UtilStringAssign(&s->sql, "SELECT 1");
    ContainerHandle c = CONTAINERNEW(path.c_str(), kContainerWrite);
    ASSERT_NE(c, nullptr);
    ContainerObjectHandle o = CONTAINEROBJECTNEW(c, kObjectScreen, "Main");
    ContainerDataHandle value = CONTAINERDATANEW(o, 1, 0);
    EXPECT_EQ(DBWRITE(&object_, value), 0);
    // A marker written behind the object's data. It can be read back correctly only if reading
    // consumes exactly what DBWRITE produced.
    const std::uint8_t trailer = 0xAB;
    CONTAINERWRITE(value, &trailer, 1);
    // Closed from the inside out: the value, then its object, then the container. The file is
    // opened again further down, so the final close has to succeed first.
    CONTAINERDATACLOSE(value);
    CONTAINEROBJECTCLOSE(o);
    ASSERT_TRUE(CONTAINERCLOSE(c, 0) & 0xFF);
    EXPECT_EQ(DBDELETE(&object_), 0);
    object_.data_state = nullptr;

    DataObjectState* back = Make();
    c = CONTAINEROPEN(path.c_str(), kContainerRead);
    ASSERT_NE(c, nullptr);
    o = CONTAINEROBJECTOPEN(c, kObjectScreen, "Main");
    value = CONTAINERDATAOPEN(o, 1, 0);
    EXPECT_EQ(DBREAD(&object_, value, 1143), 0);
    // The report definition was read after the record, so the value goes on after it.
    std::uint8_t next = 0;
    EXPECT_EQ(CONTAINERREAD(value, &next, 1), 1);
    EXPECT_EQ(next, trailer);
    CONTAINERDATACLOSE(value);
    CONTAINEROBJECTCLOSE(o);
    CONTAINERCLOSE(c, 0);
    EXPECT_STREQ(back->sql, "SELECT 1");
    EXPECT_STREQ(DBGETNTHDBCOL(back, kSelectQuery, 1)->label_string, "Id");
}

}  // namespace
}  // namespace merok::grid::testing
