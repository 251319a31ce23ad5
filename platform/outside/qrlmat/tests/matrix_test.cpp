// Matrices: shape, cells, marks, rearranging, and the module bound by name and ordinal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/module_loader.h"
#include "platform/outside/bind_export.h"
#include "platform/outside/qrlmat/qrlmat.h"
#include "testkit/module_fake.h"

namespace {

// Exercises the matrix functions through their public calls and status codes. The fixture gives
// each fixture test a new matrix in m and destroys it afterwards; the tests give it a size, fill
// cells and read them back, mostly through the helpers. Setting a cell needs its row and column to
// exist, so Shape comes before Put, while MatrixStoreCell makes its own room. The last two tests
// leave the fixture aside and look the same functions up in the module by ordinal and name, once
// with a fake in the module's place.
class MatrixTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(MatrixCreate(3, 5, 10, -1, -1, &m), kMatrixOk); }
    // Expects success, so a test must not destroy m itself: a second destroy of the same handle
    // answers kMatrixBadHandle.
    void TearDown() override { EXPECT_EQ(MatrixDestroy(m), kMatrixOk); }

    // Position 0 appends, so this adds to whatever size the matrix has already. A count of 0 is
    // accepted, which lets a test make columns without rows.
    void Shape(std::int32_t rows, std::int32_t columns) {
        ASSERT_EQ(MatrixAddColumns(m, 0, columns), kMatrixOk);
        ASSERT_EQ(MatrixAddRows(m, 0, rows), kMatrixOk);
    }
    // Length 0 has the text measured up to its zero byte. The ASSERT leaves only this helper on
    // failure; the calling test runs on.
    void Put(std::int32_t r, std::int32_t c, const std::string& text) {
        ASSERT_EQ(MatrixSetCell(m, r, c, kMatrixString, text.c_str(), 0), kMatrixOk);
    }
    // A null handle stands for the fixture's matrix. An empty cell reports length -1 and comes
    // back as "<empty>", while a stored text of length 0 comes back as "". The buffer takes 63
    // characters and the zero byte; a longer text gives "<error>".
    std::string Text(std::int32_t r, std::int32_t c, MatrixHandle of = {}) {
        char buf[64];
        std::int32_t len = 0;
        if (MatrixGetCell(of == MatrixHandle{} ? m : of, r, c, buf, sizeof buf, kMatrixString,
                          &len) != kMatrixOk)
            return "<error>";
        return len < 0 ? "<empty>" : std::string(buf, std::size_t(len));
    }
    // Row r's texts joined with "|".
    std::string Row(std::int32_t r) {
        std::int32_t columns = 0;
        MatrixGetSize(m, nullptr, nullptr, &columns);
        std::string s;
        for (std::int32_t c = 1; c <= columns; ++c) s += (c > 1 ? "|" : "") + Text(r, c);
        return s;
    }
    std::pair<std::int32_t, std::int32_t> Size() {
        // Starts from a size no matrix can have, so an output left unwritten can't pass for a real
        // answer.
        std::int32_t rows = -9, columns = -9;
        EXPECT_EQ(MatrixGetSize(m, nullptr, &rows, &columns), kMatrixOk);
        return {rows, columns};
    }

    MatrixHandle m{};
};

TEST_F(MatrixTest, CreatedEmptyWithItsKindAndTheRoomOnlyAHint) {
    std::uint16_t kind = 0;
    std::int32_t rows = -1, columns = -1;
    ASSERT_EQ(MatrixGetSize(m, &kind, &rows, &columns), kMatrixOk);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(columns, 0);
    // A destroyed handle is refused by later calls, while destroying a null handle counts as
    // success.
    MatrixHandle other{};
    ASSERT_EQ(MatrixCreate(0, -1, -1, -1, -1, &other), kMatrixOk);
    EXPECT_NE(other, m);
    EXPECT_EQ(MatrixDestroy(other), kMatrixOk);
    EXPECT_EQ(MatrixDestroy(other), kMatrixBadHandle);
    EXPECT_EQ(MatrixGetSize(other, nullptr, &rows, nullptr), kMatrixBadHandle);
    EXPECT_EQ(MatrixDestroy(MatrixHandle{}), kMatrixOk);
    EXPECT_EQ(MatrixCreate(0, 0, 0, -1, -1, nullptr), kMatrixBadArgument);
}

// Inserting shifts whole rows or columns along with their cells. The status tells a position
// outside the matrix (bad row or column) from a negative count (bad argument).
TEST_F(MatrixTest, RowsAndColumnsGoInAtAPositionOrAtTheEnd) {
    Shape(2, 2);
    Put(1, 1, "a");
    Put(2, 1, "b");
    Put(1, 2, "x");
    // Positions 1, n and n + 1 insert before that row; 0 appends; n + 2 is outside.
    ASSERT_EQ(MatrixAddRows(m, 1, 1), kMatrixOk);
    // The rows are now new, a, b. Inserting before row 3 then gives first, a, new, b, and with
    // four rows position 5 is n + 1, which appends just as 0 does.
    Put(1, 1, "first");
    ASSERT_EQ(MatrixAddRows(m, 3, 1), kMatrixOk);
    Put(3, 1, "middle");
    ASSERT_EQ(MatrixAddRows(m, 5, 1), kMatrixOk);
    Put(5, 1, "n+1");
    ASSERT_EQ(MatrixAddRows(m, 0, 1), kMatrixOk);
    Put(6, 1, "end");
    EXPECT_EQ(MatrixAddRows(m, 8, 1), kMatrixBadRow);
    EXPECT_EQ(MatrixAddRows(m, -1, 1), kMatrixBadRow);
    EXPECT_EQ(MatrixAddRows(m, 0, -1), kMatrixBadArgument);
    EXPECT_EQ(MatrixAddRows(m, 0, 0), kMatrixOk);
    std::vector<std::string> col1;
    for (int r = 1; r <= 6; ++r) col1.push_back(Text(r, 1));
    EXPECT_EQ(col1, (std::vector<std::string>{"first", "a", "middle", "b", "n+1", "end"}));
    // "x" was stored in row 1 and went down with "a" when a row was inserted above it.
    EXPECT_EQ(Text(2, 2), "x");

    ASSERT_EQ(MatrixAddColumns(m, 1, 2), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(6, 4));
    EXPECT_EQ(Row(2), "<empty>|<empty>|a|x");
    // There are four columns now, so 5 would still append and 6 is the first position refused.
    EXPECT_EQ(MatrixAddColumns(m, 6, 1), kMatrixBadColumn);

    // Deleting takes out the "first" row and one of the two empty columns, so "a" and "x" end up
    // in row 1 behind a single empty cell.
    ASSERT_EQ(MatrixDeleteRow(m, 1), kMatrixOk);
    ASSERT_EQ(MatrixDeleteColumn(m, 1), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(5, 3));
    EXPECT_EQ(Row(1), "<empty>|a|x");
    // Deleting takes only existing positions: with five rows, 6 is refused, and 0 has no "at the
    // end" meaning here.
    EXPECT_EQ(MatrixDeleteRow(m, 6), kMatrixBadRow);
    EXPECT_EQ(MatrixDeleteRow(m, 0), kMatrixBadRow);
    EXPECT_EQ(MatrixDeleteColumn(m, 4), kMatrixBadColumn);
}

// Rows count, and can be marked, while there are no columns and so no cells. Columns added later
// reach all five rows, with empty cells.
TEST_F(MatrixTest, RowsAddedBeforeAnyColumnAreThereForColumnsAddedLater) {
    ASSERT_EQ(MatrixAddRows(m, 0, 5), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(5, 0));
    EXPECT_EQ(MatrixMarkRow(m, 5), kMatrixOk);
    ASSERT_EQ(MatrixAddColumns(m, 0, 2), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(5, 2));
    Put(5, 2, "last");
    EXPECT_EQ(Row(5), "<empty>|last");
    EXPECT_EQ(Row(1), "<empty>|<empty>");
}

TEST_F(MatrixTest, CellsKeepTheirTypeAndLength) {
    Shape(1, 6);
    std::int32_t l = 7;
    double d = 2.5;
    const char bytes[] = {'a', '\0', 'b'};
    // Length 0 measures a string, 3 keeps just "hel", and a null text with length 0 stores a
    // string of length 0, which is not the same as an empty cell.
    ASSERT_EQ(MatrixSetCell(m, 1, 1, kMatrixString, "hello", 0), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 2, kMatrixString, "hello", 3), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 3, kMatrixLong, &l, 4), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 4, kMatrixDate, &d, 8), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 5, kMatrixBytes, bytes, 3), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 6, kMatrixString, nullptr, 0), kMatrixOk);
    struct Want {
        std::uint16_t type;
        std::int32_t length;
    };
    // Type and length expected for columns 1 to 6. The bytes cell keeps all 3 bytes, the zero in
    // the middle included.
    std::vector<Want> want = {{2, 5}, {2, 3}, {4, 4}, {5, 8}, {8, 3}, {2, 0}};
    for (std::int32_t c = 1; c <= 6; ++c) {
        std::uint16_t type = 0;
        std::int32_t length = 0;
        ASSERT_EQ(MatrixGetCellInfo(m, 1, c, &type, &length), kMatrixOk);
        EXPECT_EQ(type, want[std::size_t(c) - 1].type) << c;
        EXPECT_EQ(length, want[std::size_t(c) - 1].length) << c;
    }
    char buf[8];
    std::int32_t len = 0;
    // Asking for type 0 reads the cell in the type it was stored with, so the bytes come back
    // without conversion.
    ASSERT_EQ(MatrixGetCell(m, 1, 5, buf, sizeof buf, 0, &len), kMatrixOk);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(std::memcmp(buf, bytes, 3), 0);

    // A negative length or type 1 empties; so does MatrixInitCell.
    ASSERT_EQ(MatrixSetCell(m, 1, 1, kMatrixString, "x", -1), kMatrixOk);
    ASSERT_EQ(MatrixSetCell(m, 1, 3, kMatrixEmpty, nullptr, 0), kMatrixOk);
    ASSERT_EQ(MatrixInitCell(m, 1, 4), kMatrixOk);
    // All three ways of emptying leave the same state: type kMatrixEmpty and length -1, whatever
    // type the cell had before.
    for (std::int32_t c : {1, 3, 4}) {
        std::uint16_t type = 0;
        std::int32_t length = 0;
        ASSERT_EQ(MatrixGetCellInfo(m, 1, c, &type, &length), kMatrixOk);
        EXPECT_EQ(type, kMatrixEmpty);
        EXPECT_EQ(length, -1);
    }

    // Refusals.
    EXPECT_EQ(MatrixSetCell(m, 1, 1, 10, "x", 0), kMatrixBadType);
    // Type 0 is good for reading but can't be stored. A long must not come with 8 bytes, and a
    // null value is refused once a length other than 0 goes with it.
    EXPECT_EQ(MatrixSetCell(m, 1, 1, 0, "x", 0), kMatrixBadType);
    EXPECT_EQ(MatrixSetCell(m, 1, 1, kMatrixLong, &l, 8), kMatrixBadArgument);
    EXPECT_EQ(MatrixSetCell(m, 1, 1, kMatrixDouble, nullptr, 8), kMatrixBadArgument);
    EXPECT_EQ(MatrixSetCell(m, 1, 1, kMatrixString, nullptr, 4), kMatrixBadArgument);
    // MatrixSetCell doesn't grow the matrix: with one row and six columns, row 2 and column 7 are
    // errors.
    EXPECT_EQ(MatrixSetCell(m, 2, 1, kMatrixString, "x", 0), kMatrixBadRow);
    EXPECT_EQ(MatrixSetCell(m, 1, 7, kMatrixString, "x", 0), kMatrixBadColumn);
    EXPECT_EQ(MatrixGetCellInfo(m, 0, 1, nullptr, nullptr), kMatrixBadRow);
    EXPECT_EQ(MatrixGetCell(m, 1, 1, nullptr, 4, kMatrixString, &len), kMatrixBadArgument);
}

// A store outside the current size first extends the matrix to that cell, here from 0 by 0 to 3 by
// 2. A later store nearer the start leaves the size alone.
TEST_F(MatrixTest, StoreCellGrowsTheMatrixToTheCell) {
    ASSERT_EQ(MatrixStoreCell(m, 3, 2, kMatrixString, "far", 0), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(3, 2));
    EXPECT_EQ(Text(3, 2), "far");
    ASSERT_EQ(MatrixStoreCell(m, 1, 1, kMatrixString, "near", 0), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(3, 2));
    EXPECT_EQ(MatrixStoreCell(m, 0, 1, kMatrixString, "x", 0), kMatrixBadRow);
    // This would take 2^40 cells. The refusal has to come before any growth shows, so the size is
    // still 3 by 2 afterwards.
    EXPECT_EQ(MatrixStoreCell(m, 1 << 20, 1 << 20, kMatrixString, "x", 0), kMatrixNoMemory);
    EXPECT_EQ(Size(), std::make_pair(3, 2));
}

// 1024 columns without rows hold no cells, so Shape succeeds. The division rounds down, so one row
// more than its result is sure to pass kMatrixMaxCells, and the refused call must add no rows at
// all.
TEST_F(MatrixTest, RowsBeyondTheCellLimitAreRefused) {
    Shape(0, 1024);
    EXPECT_EQ(MatrixAddRows(m, 0, std::int32_t(kMatrixMaxCells / 1024) + 1), kMatrixNoMemory);
    EXPECT_EQ(Size(), std::make_pair(0, 1024));
}

TEST_F(MatrixTest, MarksAreFoundDeletedAndShownInTheInformationWord) {
    Shape(5, 3);
    for (int r = 1; r <= 5; ++r) Put(r, 1, "r" + std::to_string(r));
    ASSERT_EQ(MatrixMarkRow(m, 2), kMatrixOk);
    ASSERT_EQ(MatrixMarkRow(m, 4), kMatrixOk);
    ASSERT_EQ(MatrixMarkColumn(m, 3), kMatrixOk);
    // A search starts after the position given, so 0 covers the whole matrix and passing the last
    // hit finds the next one: 0 gives 2, 2 gives 4, and 4 finds nothing and sets the result to 0.
    std::int32_t found = -1;
    EXPECT_EQ(MatrixLocateMarkedRow(m, 0, &found), kMatrixOk);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(MatrixLocateMarkedRow(m, 2, &found), kMatrixOk);
    EXPECT_EQ(found, 4);
    EXPECT_EQ(MatrixLocateMarkedRow(m, 4, &found), kMatrixNotFound);
    EXPECT_EQ(found, 0);
    // Row 2 is marked, so the first unmarked row after 1 is 3.
    EXPECT_EQ(MatrixLocateUnmarkedRow(m, 1, &found), kMatrixOk);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(MatrixLocateMarkedColumn(m, 0, &found), kMatrixOk);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(MatrixLocateUnmarkedColumn(m, 1, &found), kMatrixOk);
    EXPECT_EQ(found, 2);

    // Bit 1 stands for the mark and bit 2 for holding a value. Column 2 has neither and gives 0;
    // column 3 is marked but empty and gives 1.
    std::uint16_t info = 99;
    EXPECT_EQ(MatrixGetRowInfo(m, 2, &info), kMatrixOk);
    EXPECT_EQ(info, 3);  // marked, holds a value
    EXPECT_EQ(MatrixGetColumnInfo(m, 2, &info), kMatrixOk);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(MatrixGetColumnInfo(m, 3, &info), kMatrixOk);
    EXPECT_EQ(info, 1);
    // A refused call leaves the output as it was, which the 99 shows.
    info = 99;
    EXPECT_EQ(MatrixGetRowInfo(m, 6, &info), kMatrixBadRow);
    EXPECT_EQ(info, 99);

    // Now rows 2 and 5 and column 3 are marked. Deleting them leaves r1, r3 and r4 in their old
    // order, and no marks.
    ASSERT_EQ(MatrixUnmarkRow(m, 4), kMatrixOk);
    ASSERT_EQ(MatrixMarkRow(m, 5), kMatrixOk);
    ASSERT_EQ(MatrixDeleteMarkedRows(m), kMatrixOk);
    ASSERT_EQ(MatrixDeleteMarkedColumns(m), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(3, 2));
    EXPECT_EQ(Text(1, 1) + Text(2, 1) + Text(3, 1), "r1r3r4");
    EXPECT_EQ(MatrixLocateMarkedRow(m, 0, &found), kMatrixNotFound);
}

TEST_F(MatrixTest, RowsColumnsAndCellsMoveSwapAndCopy) {
    Shape(4, 3);
    // Each text names its starting place, the letter for the row and the digit for the column, so
    // a misplaced cell shows where it came from.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c) Put(r, c, std::string(1, char('a' + r - 1)) + char('0' + c));
    ASSERT_EQ(MatrixMarkRow(m, 1), kMatrixOk);
    // A moved row ends up at the target position, and the rows between close the gap it left.
    ASSERT_EQ(MatrixMoveRow(m, 1, 3), kMatrixOk);  // b c a d
    EXPECT_EQ(Row(3), "a1|a2|a3");
    EXPECT_EQ(Row(1), "b1|b2|b3");
    std::int32_t found = 0;
    ASSERT_EQ(MatrixLocateMarkedRow(m, 0, &found), kMatrixOk);
    EXPECT_EQ(found, 3);                           // the mark moved with its row
    ASSERT_EQ(MatrixMoveRow(m, 4, 1), kMatrixOk);  // d b c a
    EXPECT_EQ(Row(1), "d1|d2|d3");
    EXPECT_EQ(Row(4), "a1|a2|a3");
    ASSERT_EQ(MatrixSwapRows(m, 1, 4), kMatrixOk);  // a b c d
    EXPECT_EQ(Row(1), "a1|a2|a3");
    ASSERT_EQ(MatrixLocateMarkedRow(m, 0, &found), kMatrixOk);
    EXPECT_EQ(found, 1);
    // Copying overwrites the target, second argument from first: row 3 loses its c texts and the
    // row count stays the same.
    ASSERT_EQ(MatrixCopyRow(m, 2, 3), kMatrixOk);
    EXPECT_EQ(Row(3), "b1|b2|b3");
    // The column steps build on each other. Row 4 goes from d1|d2|d3 to d3|d1|d2 by the move, to
    // d2|d1|d3 by the swap and to d1|d1|d3 by the copy.
    ASSERT_EQ(MatrixMoveColumn(m, 3, 1), kMatrixOk);
    EXPECT_EQ(Row(1), "a3|a1|a2");
    ASSERT_EQ(MatrixSwapColumns(m, 1, 3), kMatrixOk);
    EXPECT_EQ(Row(1), "a2|a1|a3");
    ASSERT_EQ(MatrixCopyColumn(m, 2, 1), kMatrixOk);
    EXPECT_EQ(Row(4), "d1|d1|d3");
    ASSERT_EQ(MatrixSwapCells(m, 1, 1, 4, 3), kMatrixOk);
    EXPECT_EQ(Text(1, 1) + Text(4, 3), "d3a1");
    ASSERT_EQ(MatrixSwapCells(m, 1, 2, 2, 2), kMatrixOk);
    EXPECT_EQ(Text(1, 2) + Text(2, 2), "b1a1");
    ASSERT_EQ(MatrixCopyCell(m, 1, 1, 2, 3), kMatrixOk);
    EXPECT_EQ(Text(2, 3), "d3");
    // A move needs an existing target: with four rows, 5 is refused although an insert would
    // accept it.
    EXPECT_EQ(MatrixMoveRow(m, 1, 5), kMatrixBadRow);
    EXPECT_EQ(MatrixSwapColumns(m, 0, 1), kMatrixBadColumn);
}

TEST_F(MatrixTest, TransferCopiesOneCellWithItsTypeToAnotherMatrix) {
    Shape(1, 2);
    double d = 45292.75;
    ASSERT_EQ(MatrixSetCell(m, 1, 1, kMatrixDateTime, &d, 8), kMatrixOk);
    Put(1, 2, "text");
    MatrixHandle other{};
    ASSERT_EQ(MatrixCreate(2, 0, 0, -1, -1, &other), kMatrixOk);
    ASSERT_EQ(MatrixAddColumns(other, 0, 2), kMatrixOk);
    ASSERT_EQ(MatrixAddRows(other, 0, 1), kMatrixOk);
    // The target cell must exist already, since a transfer doesn't grow the other matrix; row 2 is
    // refused further down.
    ASSERT_EQ(MatrixTransferCell(m, 1, 1, other, 1, 2), kMatrixOk);
    ASSERT_EQ(MatrixTransferCell(m, 1, 2, other, 1, 1), kMatrixOk);
    std::uint16_t type = 0;
    std::int32_t length = 0;
    ASSERT_EQ(MatrixGetCellInfo(other, 1, 2, &type, &length), kMatrixOk);
    EXPECT_EQ(type, kMatrixDateTime);
    EXPECT_EQ(Text(1, 1, other), "text");
    EXPECT_EQ(Text(1, 2), "text");  // the source keeps its cell
    EXPECT_EQ(MatrixTransferCell(m, 1, 1, other, 2, 1), kMatrixBadRow);
    EXPECT_EQ(MatrixTransferCell(m, 1, 1, MatrixHandle{}, 1, 1), kMatrixBadHandle);
    EXPECT_EQ(MatrixDestroy(other), kMatrixOk);
}

TEST_F(MatrixTest, ExpungeEmptiesAndDetachKeepsTheCells) {
    Shape(3, 2);
    for (int r = 1; r <= 3; ++r) Put(r, 1, std::string(30, char('a' + r)));
    // Many overwrites leave cleared space that detach gives back; the texts stay.
    for (int i = 0; i < 1000; ++i) Put(2, 2, std::string(5000, 'x'));
    ASSERT_EQ(MatrixDetach(m), kMatrixOk);
    EXPECT_EQ(Text(1, 1).substr(0, 3), "bbb");
    // Expunging drops the rows and columns but keeps the handle usable. The cell made afterwards
    // must be empty and not show an old text.
    ASSERT_EQ(MatrixExpunge(m), kMatrixOk);
    EXPECT_EQ(Size(), std::make_pair(0, 0));
    Shape(1, 1);
    EXPECT_EQ(Text(1, 1), "<empty>");
}

// Some 2.6 million bytes are written while only about 66,000 are live. Each text carries its
// round, and its length and letter depend on the row, so a stale or mixed-up text can't match.
TEST_F(MatrixTest, ManyOverwrittenTextsStayRightAcrossArenaCompaction) {
    Shape(64, 1);
    for (int round = 0; round < 40; ++round)
        for (int r = 1; r <= 64; ++r)
            Put(r, 1, std::to_string(round) + ":" + std::string(1000 + r, char('a' + r % 26)));
    for (int r = 1; r <= 64; ++r) {
        std::int32_t len = 0;
        // The longest text has 1067 characters, too many for the 64-byte buffer in Text.
        std::vector<char> buf(2000);
        ASSERT_EQ(MatrixGetCell(m, r, 1, buf.data(), 2000, kMatrixString, &len), kMatrixOk);
        EXPECT_EQ(std::string(buf.data(), std::size_t(len)),
                  "39:" + std::string(1000 + r, char('a' + r % 26)));
    }
}

TEST_F(MatrixTest, CurrentDateTimeIsTodayAsADouble) {
    double now = 0;
    ASSERT_EQ(MatrixCurrentDateTime(&now), kMatrixOk);
    EXPECT_GT(now, 45292.0);  // after 1 January 2024
    EXPECT_LT(now, 2958466.0);
    EXPECT_EQ(MatrixCurrentDateTime(nullptr), kMatrixBadArgument);
}

TEST(MatrixModule, IsBoundByNameAndOrdinal) {
    namespace k = merok::kernel;
    k::HMODULE h = k::LoadLibrary("QRLMAT");
    // Results below 32 are error codes by the Windows convention, so the lookups run only on a
    // real handle.
    ASSERT_GE(h, 32);
    EXPECT_TRUE(k::HasExportTable(h));
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(120)), reinterpret_cast<void*>(&MatrixCreate));
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(129)), reinterpret_cast<void*>(&MatrixGetCell));
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(151)),
              reinterpret_cast<void*>(&MatrixFormatCriterion));
    EXPECT_EQ(k::GetProcAddress(h, "MatrixDestroy"), reinterpret_cast<void*>(&MatrixDestroy));
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(1)), nullptr);
    k::FreeLibrary(h);
}

// Has the same signature as MatrixGetSize, since the test compares it with a pointer of that type.
// It ignores the handle, so a null one will do.
std::uint16_t FakeGetSize(MatrixHandle, std::uint16_t*, std::int32_t* rows, std::int32_t*) {
    if (rows) *rows = 77;
    return kMatrixOk;
}

TEST(MatrixModule, ATestSwapsTheModuleForAFakeAndBack) {
    using merok::outside::BindExport;
    EXPECT_EQ(BindExport<decltype(MatrixGetSize)>("QRLMAT", 26), &MatrixGetSize);
    {
        static const merok::kernel::ModuleExport exports[] = {
            {26, "MatrixGetSize", merok::kernel::ExportAddress(FakeGetSize)}};
        static const merok::kernel::ModuleDefinition fake{"QRLMAT", exports, 1};
        // The fake stands in until the block ends; the bind after the block gets the real function
        // again.
        merok::testkit::ModuleFake swap(fake);
        // The module is found in lower case and with ".dll" added, too.
        auto* get_size = BindExport<decltype(MatrixGetSize)>("qrlmat.dll", 26);
        ASSERT_EQ(get_size, &FakeGetSize);
        std::int32_t rows = 0;
        EXPECT_EQ(get_size(MatrixHandle{}, nullptr, &rows, nullptr), kMatrixOk);
        EXPECT_EQ(rows, 77);
        // The fake replaces the whole module: an ordinal it doesn't list gives null and doesn't
        // fall back to the real export.
        EXPECT_EQ(BindExport<decltype(MatrixCreate)>("QRLMAT", 120), nullptr);
    }
    EXPECT_EQ(BindExport<decltype(MatrixCreate)>("QRLMAT", 120), &MatrixCreate);
    // A module the process does not have is bound only while a fake stands for it.
    EXPECT_EQ(BindExport<void()>("NOSUCHMOD", 1), nullptr);
}

}  // namespace
