// The Matrix class's methods on the real matrix module: rows and columns, marks, rearranging,
// the cell readers with their sizes and defined answers on failure, transfers; the queries on
// SQLite and PostgreSQL (the object itself refused as an argument, no result leaving an empty
// matrix, Retry running the request again), called directly and from MerokScript.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classes/cells.h"
#include "classes/matrix_class.h"
#include "classes/qrladt.h"
#include "platform/outside/qrllang/qrllang.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "platform/user/message_box.h"
#include "qrlapi/qrlapi.h"
#include "testkit/pg_server.h"
#include "testkit/recording_host.h"
#include "testkit/sql_session.h"
#include "testkit/testkit.h"
#include "zsi_register.h"

namespace {

using namespace merok::adt;
namespace u = merok::user;

// Class number NewMatrix puts into a reference before MATRIXADTCONTROL creates the object behind
// it.
constexpr std::uint16_t kMatrixClass = 256 + 29;

// Matrices are made through NewMatrix, which records each reference in refs_ so that TearDown can
// release it. Message boxes wait for nobody: their texts collect in boxes_, and on_box_ or a plain
// Cancel answers them.
class MatrixClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider captures this, so TearDown must remove it before the fixture is destroyed.
        // Cancel as the default answer ends a failed query after one box, where Retry would run it
        // again.
        u::SetMessageBoxProvider(
            [this](std::uint16_t, std::string_view text, std::string_view, std::uint16_t) {
                boxes_.emplace_back(text);
                return on_box_ ? on_box_() : u::IDCANCEL;
            });
        ASSERT_EQ(QrlMqInit(&query_, nullptr), 0);
        // The Matrix class gets its query handle here, so this must come before a test's first
        // MATEXEC call.
        APISETQUERYHANDLE(query_);
    }
    void TearDown() override {
        // Release takes the address of the whole reference, as creation does. The matrices go
        // first, while the query handle is still set; the class's handle is then cleared before
        // QrlMqTerm ends it, so the class is not left holding an ended handle.
        for (ZSIOBJECTCONTEXT& r : refs_)
            MATRIXADTCONTROL(0, ZSI_ADT_RELEASED, reinterpret_cast<std::uintptr_t>(&r), 0);
        APISETQUERYHANDLE(0);
        QrlMqTerm(query_, nullptr);
        u::SetMessageBoxProvider(nullptr);
    }
    // A new Matrix reference, as New makes it.
    std::uint32_t NewMatrix() {
        // The key goes in as 0 and is filled in by ZSI_ADT_CREATE through the address; that key is
        // what the MATRIXADT functions take as their first argument.
        ZSIOBJECTCONTEXT ref{0, 0, kMatrixClass};
        EXPECT_EQ(MATRIXADTCONTROL(0, ZSI_ADT_CREATE, reinterpret_cast<std::uintptr_t>(&ref), 0),
                  0);
        // Copied only after creation, so that the stored reference carries the key its release
        // needs.
        refs_.push_back(ref);
        return ref.key;
    }
    // A matrix of texts (empty texts leave the cell empty).
    std::uint32_t Filled(const std::vector<std::vector<std::string>>& rows) {
        // The matrix is as wide as its longest row, so rows may differ in length: rows of 1, 3, 3
        // and 3 texts make 4 rows by 3 columns. Position 0 appends rows and columns.
        const std::uint32_t m = NewMatrix();
        std::size_t columns = 0;
        for (const auto& r : rows) columns = std::max(columns, r.size());
        EXPECT_EQ(MATRIXADTADDROW(m, 0, std::int32_t(rows.size())), 0);
        EXPECT_EQ(MATRIXADTADDCOLUMN(m, 0, std::int32_t(columns)), 0);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (rows[r][c].empty()) continue;
                // Matrix cells count from 1 and the vectors from 0, so rows[0][0] lands in cell
                // (1, 1).
                EXPECT_EQ(MATRIXADTSETCELLSTRING(m, std::int32_t(r + 1), std::int32_t(c + 1),
                                                 rows[r][c].c_str()),
                          0);
            }
        return m;
    }
    // Layout of a connection request: "Connect" in the first cell, then one row per level with its
    // kind in column 2 and its value in column 3. The database is the file in the test's temporary
    // directory.
    std::uint32_t SqliteConnection() {
        return Filled({{"Connect"},
                       {"", "Model", "LOCAL"},
                       {"", "Server", "LOCAL"},
                       {"", "Database", database_}});
    }
    // The length starts at 77, a value the tests do not expect, so a reader that leaves it unset
    // shows up. A null text comes back as "(none)", which keeps it apart from an empty text.
    static std::string Text(std::uint32_t m, std::int32_t row, std::int32_t column,
                            std::int32_t* length = nullptr, std::uint16_t* status = nullptr) {
        ZSISTRINGDESC d{};
        std::int32_t n = 77;
        const std::uint16_t s = MATRIXADTGETCELLASSTRING(m, row, column, &d, &n);
        if (length) *length = n;
        if (status) *status = s;
        return d.text ? d.text : "(none)";
    }
    // The data rows of a result (from row 6), column 1, joined by commas.
    static std::string Column1(std::uint32_t m) {
        std::string out;
        // The comma depends on what has been collected so far, so an empty first cell leaves no
        // trace: "" then "a" gives "a", while "a" then "" gives "a,". A matrix of fewer than 6
        // rows gives the empty text.
        for (std::int32_t r = 6; r <= MATRIXADTNUMROWS(m); ++r)
            out += (out.empty() ? "" : ",") + Text(m, r, 1);
        return out;
    }

    // Must stay declared before database_, whose initializer uses its path; members are
    // initialized in the order of their declaration.
    merok::testkit::TempDir dir_;
    std::string database_ = (dir_.path() / "m.db").string();
    std::uint32_t query_ = 0;
    std::vector<ZSIOBJECTCONTEXT> refs_;
    // Texts of the boxes shown so far. A text is added before on_box_ is called, so during the
    // first box the size is already 1.
    std::vector<std::string> boxes_;
    // Answers a box when set. What it captures by reference must outlive the last call that can
    // raise a box.
    std::function<int()> on_box_;
};

TEST_F(MatrixClassTest, RowsColumnsMarksAndRearrangingReachTheMatrix) {
    const std::uint32_t m = Filled({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    EXPECT_EQ(MATRIXADTNUMROWS(m), 3);
    EXPECT_EQ(MATRIXADTNUMCOLUMNS(m), 2);
    // Position 1 inserts before row 1, unlike position 0, which appends; "a" therefore moves down
    // to row 2.
    EXPECT_EQ(MATRIXADTADDROW(m, 1, 1), 0);  // a new first row
    EXPECT_EQ(Text(m, 2, 1), "a");
    EXPECT_EQ(MATRIXADTDELETEROW(m, 1), 0);
    EXPECT_EQ(MATRIXADTDELETEROW(m, 9), kMatrixBadRow);

    struct Case {
        std::function<std::uint16_t()> call;
        const char* column1;  // rows of column 1 afterwards
    };
    // The cases build on each other, so their order matters. From a b / c d / e f, the row move
    // gives c d / e f / a b, the row swap a b / e f / c d and the row copy a b / a b / c d.
    // Swapping cells (1,1) and (3,2) then gives d b / a b / c a. The last case leaves column 2 as
    // b, b, a.
    const Case cases[] = {
        {[&] { return MATRIXADTMOVEROW(m, 1, 3); }, "c,e,a"},
        {[&] { return MATRIXADTSWAPROWS(m, 1, 3); }, "a,e,c"},
        {[&] { return MATRIXADTCOPYROW(m, 1, 2); }, "a,a,c"},
        {[&] { return MATRIXADTSWAPCELLS(m, 1, 1, 3, 2); }, "d,a,c"},
        {[&] { return MATRIXADTCOPYCELL(m, 3, 1, 2, 1); }, "d,c,c"},
        {[&] { return MATRIXADTSWAPCOLUMNS(m, 1, 2); }, "b,b,a"},
        {[&] { return MATRIXADTMOVECOLUMN(m, 2, 1); }, "d,c,c"},
        {[&] { return MATRIXADTCOPYCOLUMN(m, 2, 1); }, "b,b,a"},
        {[&] { return MATRIXADTINITCELL(m, 2, 1); }, "b,,a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.column1;
        EXPECT_EQ(Text(m, 1, 1) + "," + Text(m, 2, 1) + "," + Text(m, 3, 1), c.column1);
    }

    // Marks: located from a start, 0 when none; the information word as -1 or 0, an unknown row
    // leaving the out value as it was.
    EXPECT_EQ(MATRIXADTMARKROW(m, 2), 0);
    EXPECT_EQ(MATRIXADTMARKCOLUMN(m, 2), 0);
    std::int32_t found = 99;
    EXPECT_EQ(MATRIXADTLOCATEMARKEDROW(m, 0, &found), 0);
    EXPECT_EQ(found, 2);
    // The search begins after the given row: starting from 2 it does not find row 2 itself, and
    // the out value becomes 0 instead of keeping the earlier 2.
    EXPECT_EQ(MATRIXADTLOCATEMARKEDROW(m, 2, &found), kMatrixNotFound);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(MATRIXADTLOCATEUNMARKEDCOLUMN(m, 0, &found), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(MATRIXADTLOCATEMARKEDCOLUMN(m, 0, &found), 0);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(MATRIXADTLOCATEUNMARKEDROW(m, 0, &found), 0);
    EXPECT_EQ(found, 1);
    // A start value that is neither -1 nor 0, so that a written answer can be told from an
    // untouched variable.
    std::int16_t info = 5;
    EXPECT_EQ(MATRIXADTGETROWINFO(m, 2, &info), 0);
    EXPECT_EQ(info, -1);
    EXPECT_EQ(MATRIXADTUNMARKROW(m, 2), 0);
    // Cell (2,1) was emptied by the last case above, so clearing (2,2) leaves the whole of row 2
    // empty.
    EXPECT_EQ(MATRIXADTINITCELL(m, 2, 2), 0);
    EXPECT_EQ(MATRIXADTGETROWINFO(m, 2, &info), 0);
    EXPECT_EQ(info, 0);  // unmarked and empty
    info = 5;
    EXPECT_EQ(MATRIXADTGETROWINFO(m, 40, &info), kMatrixBadRow);
    EXPECT_EQ(info, 5);
    EXPECT_EQ(MATRIXADTGETCOLUMNINFO(m, 2, &info), 0);
    EXPECT_EQ(info, -1);
    // Without this, the deletion below would take column 2 as well as column 1 and leave no column
    // to count.
    EXPECT_EQ(MATRIXADTUNMARKCOLUMN(m, 2), 0);
    EXPECT_EQ(MATRIXADTMARKROW(m, 1), 0);
    EXPECT_EQ(MATRIXADTMARKCOLUMN(m, 1), 0);
    // Row 1 and column 1 go, leaving the old column 2 of rows 2 and 3: an empty cell and "a". That
    // is why the transfer below reads "a" from (2,1).
    EXPECT_EQ(MATRIXADTDELETEMARKEDROWS(m), 0);
    EXPECT_EQ(MATRIXADTDELETEMARKEDCOLUMNS(m), 0);
    EXPECT_EQ(MATRIXADTNUMROWS(m), 2);
    EXPECT_EQ(MATRIXADTNUMCOLUMNS(m), 1);

    // A transfer into another matrix; detach and expunge.
    const std::uint32_t other = Filled({{"", ""}});
    EXPECT_EQ(MATRIXADTXFERCELL(m, 2, 1, std::int32_t(other), 1, 2), 0);
    EXPECT_EQ(Text(other, 1, 2), "a");
    EXPECT_EQ(MATRIXADTXFERCELL(m, 2, 1, 0, 1, 2), kMatrixBadHandle);
    EXPECT_EQ(MATRIXADTDETACH(m), 0);
    EXPECT_EQ(MATRIXADTEXPUNGE(m), 0);
    EXPECT_EQ(MATRIXADTNUMROWS(m), 0);

    // A size that cannot be read counts 0; a reference without a matrix answers the module's
    // status.
    AdtCell* cell = FindCell(m);
    // Destroys the matrix in the module while the cell still keeps its handle, so the calls below
    // go through a handle that no longer names a live matrix.
    MatrixDestroy(static_cast<MatrixHandle>(cell->matrix));
    EXPECT_EQ(MATRIXADTNUMROWS(m), 0);
    EXPECT_EQ(MATRIXADTNUMCOLUMNS(m), 0);
    EXPECT_EQ(MATRIXADTADDROW(m, 0, 1), kMatrixBadHandle);
    // Clears the stale handle so that the release in TearDown does not meet a matrix that is
    // already destroyed.
    cell->matrix = 0;
}

TEST_F(MatrixClassTest, CellReadersConvertAndAnswerDefinedValuesOnFailure) {
    const std::uint32_t m = Filled({{"", "", "", "", "", "", ""}});
    EXPECT_EQ(MATRIXADTSETCELLSTRING(m, 1, 1, "12"), 0);
    // The smallest 32-bit integer, written as a subtraction because 2147483648 by itself does not
    // fit the type. With its sign it gives an 11-character text.
    EXPECT_EQ(MATRIXADTSETCELLLONG(m, 1, 2, -2147483647 - 1), 0);
    EXPECT_EQ(MATRIXADTSETCELLDOUBLE(m, 1, 3, 1.5), 0);
    EXPECT_EQ(MATRIXADTSETCELLDATE(m, 1, 4, 45351.0), 0);         // 2024-02-29
    EXPECT_EQ(MATRIXADTSETCELLTIME(m, 1, 5, 0.5), 0);             // 12:00:00
    EXPECT_EQ(MATRIXADTSETCELLDATETIME(m, 1, 6, 45351.75), 0);    // 18:00
    EXPECT_EQ(MATRIXADTSETCELLSTRING(m, 1, 7, nullptr), 0);       // the empty text

    struct TextCase {
        std::int32_t column;
        const char* text;
        std::int32_t length;
    };
    // Dates read as text without separators and times with colons, but a date-time has neither: 8
    // digits, a T and 6 digits make 15 characters.
    for (const TextCase& c : {TextCase{1, "12", 2}, TextCase{2, "-2147483648", 11},
                              TextCase{3, "1.5", 3}, TextCase{4, "20240229", 8},
                              TextCase{5, "12:00:00", 8}, TextCase{6, "20240229T180000", 15},
                              TextCase{7, "", 0}}) {
        std::int32_t length = 0;
        EXPECT_EQ(Text(m, 1, c.column, &length), c.text) << c.column;
        EXPECT_EQ(length, c.length) << c.column;
    }
    std::int32_t value = 0, length = 0;
    EXPECT_EQ(MATRIXADTGETCELLASLONG(m, 1, 1, &value, &length), 0);
    EXPECT_EQ(value, 12);
    // The length is the size of the 32-bit result, not the 2 characters of the stored "12".
    EXPECT_EQ(length, 4);
    double number = 0;
    EXPECT_EQ(MATRIXADTGETCELLASDOUBLE(m, 1, 3, &number, &length), 0);
    EXPECT_EQ(number, 1.5);
    // The same cell, 45351.75, is read in two ways: the date keeps the whole days, 45351.0, and
    // the time keeps the fraction, 0.75. In the other direction, a date read as a date-time is
    // midnight, 45351.0.
    EXPECT_EQ(MATRIXADTGETCELLASDATE(m, 1, 6, &number, &length), 0);
    EXPECT_EQ(number, 45351.0);
    EXPECT_EQ(MATRIXADTGETCELLASTIME(m, 1, 6, &number, &length), 0);
    EXPECT_EQ(number, 0.75);
    EXPECT_EQ(MATRIXADTGETCELLASDATETIME(m, 1, 4, &number, &length), 0);
    EXPECT_EQ(number, 45351.0);
    EXPECT_EQ(length, 8);

    // Failures: 0 or 0.0 with the value's size, the empty text with length 0.
    EXPECT_EQ(MATRIXADTSETCELLSTRING(m, 1, 1, "abc"), 0);
    // Set to a nonzero value first, so the 0 expected below must have been written by the failing
    // call. The length works the same way further down: it holds 4 from this read when the
    // double's 8 is expected.
    value = 7;
    EXPECT_EQ(MATRIXADTGETCELLASLONG(m, 1, 1, &value, &length), kMatrixNoConversion);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(length, 4);
    number = 7;
    EXPECT_EQ(MATRIXADTGETCELLASDOUBLE(m, 9, 1, &number, &length), kMatrixBadRow);
    EXPECT_EQ(number, 0.0);
    EXPECT_EQ(length, 8);
    std::uint16_t status = 0;
    // Column 9 lies beyond the 7 columns. The result is an empty text and not "(none)", so the
    // descriptor's pointer is set even on failure, and the length changes from 77 to 0.
    EXPECT_EQ(Text(m, 1, 9, &length, &status), "");
    EXPECT_EQ(status, kMatrixBadColumn);
    EXPECT_EQ(length, 0);
}

TEST_F(MatrixClassTest, TextReadsSizeTheirBufferFromTheCell) {
    const std::uint32_t m = Filled({{"", ""}});
    const std::string long_text(3000, 'x');
    ASSERT_EQ(MATRIXADTSETCELLSTRING(m, 1, 1, long_text.c_str()), 0);
    ASSERT_EQ(MATRIXADTSETCELLDOUBLE(m, 1, 2, -1.2345678901234567e-300), 0);
    // ReadMatrixCell takes the module's own handle and not the reference's key, so the handle is
    // fetched from the cell.
    const auto matrix = static_cast<MatrixHandle>(FindCell(m)->matrix);

    // A double reads within the caller's buffer (25 bytes needed); a text longer than it
    // reads into a block of length + 2 bytes.
    char local[2048];
    // Passed by reference: the read may point it at the block in own, so it has to be set back to
    // local before a read that should start from the local buffer.
    void* buffer = local;
    std::vector<char> own;
    std::int32_t length = 0;
    // The text has 24 characters and needs one more for its terminator, so 25 bytes are just
    // enough and own stays empty.
    EXPECT_EQ(ReadMatrixCell(matrix, 1, 2, buffer, 25, kMatrixString, &length, own), 0);
    EXPECT_EQ(buffer, local);
    EXPECT_TRUE(own.empty());
    // The text carries 17 significant digits of the stored double, so its last digit is 8 where
    // the literal above has 7.
    EXPECT_STREQ(local, "-1.2345678901234568e-300");
    // One byte too few moves the read into own, sized 24 + 2 = 26.
    EXPECT_EQ(ReadMatrixCell(matrix, 1, 2, buffer, 24, kMatrixString, &length, own), 0);
    EXPECT_EQ(own.size(), 26u);
    EXPECT_EQ(ReadMatrixCell(matrix, 1, 1, buffer = local, sizeof local, kMatrixString, &length,
                             own),
              0);
    EXPECT_EQ(own.size(), 3002u);
    EXPECT_EQ(buffer, own.data());
    EXPECT_EQ(length, 3000);
    EXPECT_EQ(Text(m, 1, 1, &length), long_text);
    EXPECT_EQ(length, 3000);
}

TEST_F(MatrixClassTest, QueriesReplaceTheObjectsMatrixWithTheResult) {
    merok::testkit::SqlSession sql(database_);
    EXPECT_EQ(sql.Run("CREATE TABLE T (N INTEGER, S TEXT)"), "");
    EXPECT_EQ(sql.Run("INSERT INTO T VALUES (1, 'one'), (2, 'two')"), "");
    // The connection names the same file that the SQL session above filled, so the queries see its
    // table.
    const std::uint32_t connection = SqliteConnection();
    const std::uint32_t m = NewMatrix();

    EXPECT_EQ(MATEXECSQL(m, std::int32_t(connection), "SELECT S FROM T ORDER BY N"), 0);
    EXPECT_EQ(Column1(m), "one,two");
    EXPECT_EQ(MATEXECBROWSE(m, std::int32_t(connection), "tables"), 0);
    EXPECT_EQ(Column1(m), "T");
    // "databases" sends the same command as "SERVERS".
    EXPECT_EQ(MATEXECBROWSE(m, std::int32_t(connection), "databases"), 0);
    // Kept as a copy because the next browse replaces the contents of m.
    const std::string databases = Column1(m);
    EXPECT_EQ(MATEXECBROWSE(m, std::int32_t(connection), "SERVERS"), 0);
    EXPECT_EQ(Column1(m), databases);
    EXPECT_EQ(MATEXECBROWSE(m, std::int32_t(connection), "Models"), 0);
    EXPECT_EQ(Column1(m), "LOCAL,POSTGRES,DRAVI,CORVANE");

    // DESC stands in the same column as {S}, so the rows are sorted by S downwards and "two" comes
    // before "one".
    const std::uint32_t request =
        Filled({{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{S}", "{N}"}, {"ATTRIBUTES", "DESC"}});
    EXPECT_EQ(MATEXECQUERY(m, std::int32_t(connection), std::int32_t(request)), 0);
    EXPECT_EQ(Column1(m), "two,one");
    EXPECT_EQ(MATRIXADTNUMCOLUMNS(m), 2);
    EXPECT_TRUE(boxes_.empty());

    // An unknown kind or an empty text empties the object's matrix and answers -1; an empty
    // kind answers -1 and leaves it.
    EXPECT_EQ(MATEXECBROWSE(m, std::int32_t(connection), ""), 0xFFFF);
    // Still the result of the query above: data begins at row 6, so two data rows make 7.
    EXPECT_EQ(MATRIXADTNUMROWS(m), 7);
    EXPECT_EQ(MATEXECBROWSE(m, std::int32_t(connection), "VIEWS"), 0xFFFF);
    EXPECT_EQ(MATRIXADTNUMROWS(m), 0);
    // Fills the matrix again, so that the 0 rows after the null text are the work of that call and
    // not left over from the failed browse.
    EXPECT_EQ(MATEXECQUERY(m, std::int32_t(connection), std::int32_t(request)), 0);
    EXPECT_EQ(MATEXECSQL(m, std::int32_t(connection), nullptr), 0xFFFF);
    EXPECT_EQ(MATRIXADTNUMROWS(m), 0);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ANYMATEXECQUERY() + ANYMATEXECBROWSE() + ANYMATEXECSQL(), 0);
}

TEST_F(MatrixClassTest, FailedQueriesAreReportedAndRetryRunsThemAgain) {
    const std::uint32_t connection = SqliteConnection();
    const std::uint32_t m = Filled({{"kept"}});
    const std::uint32_t request = Filled({{"SELECT"}, {"TABLE", "{T}"}, {"COLUMNS", "{N}"}});

    // The object itself as the request or the connection is refused before anything runs:
    // its matrix stays.
    for (const auto& [c, r] : {std::pair{connection, m}, std::pair{m, request}}) {
        boxes_.clear();
        EXPECT_EQ(MATEXECQUERY(m, std::int32_t(c), std::int32_t(r)), kQrlMqBadArgument);
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].find("Error 5700"), std::string::npos) << boxes_[0];
        EXPECT_EQ(Text(m, 1, 1), "kept");
    }
    boxes_.clear();
    EXPECT_EQ(MATEXECQUERY(m, std::int32_t(connection), 12345), kQrlMqBadArgument);
    EXPECT_EQ(boxes_.size(), 1u);

    // No result: an empty matrix, the engine's message in the box. Retry runs the request again,
    // here after the table was made.
    boxes_.clear();
    merok::testkit::SqlSession sql(database_);
    // The table is made while the first box is open, so the request that failed can succeed on
    // Retry. A second box gets Cancel, which keeps a retry that fails again from looping.
    on_box_ = [&] {
        if (boxes_.size() > 1) return u::IDCANCEL;
        EXPECT_EQ(sql.Run("CREATE TABLE T (N INTEGER)"), "");
        EXPECT_EQ(sql.Run("INSERT INTO T VALUES (42)"), "");
        return u::IDRETRY;
    };
    // The status is that of the repeated run, so a failure followed by a successful Retry answers
    // 0.
    EXPECT_EQ(MATEXECQUERY(m, std::int32_t(connection), std::int32_t(request)), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("Error 5706: no such table: T"), std::string::npos) << boxes_[0];
    EXPECT_EQ(Column1(m), "42");

    on_box_ = nullptr;
    boxes_.clear();
    // With on_box_ cleared the box gets Cancel, so the failure's status is returned; it is the
    // same number that the box shows after "Error".
    const std::uint16_t failed = MATEXECSQL(m, std::int32_t(connection), "SELECT * FROM nope");
    EXPECT_NE(failed, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("Error " + std::to_string(failed)), std::string::npos) << boxes_[0];
    EXPECT_EQ(MATRIXADTNUMROWS(m), 0);
    EXPECT_EQ(MATRIXADTNUMCOLUMNS(m), 0);
    EXPECT_EQ(MATRIXADTADDROW(m, 0, 1), 0);  // a live, empty matrix
}

// MerokScript programs that fill a connection matrix and a request matrix, run the three
// queries and read the results, on SQLite and on PostgreSQL; the first query fails (no table
// yet) and the box's Retry runs it again after the table was made.
class MatrixScriptTest : public MatrixClassTest {
protected:
    void SetUp() override {
        // The base comes first, so the query handle is in place before a script can run. The host
        // is attached once ZSIOPEN has given the session, and the language then serves that
        // session.
        MatrixClassTest::SetUp();
        ASSERT_EQ(ZSIOPEN("Test host", "", merok::testkit::RecordingHost::proc(), &session_), 0);
        host_.attach(session_);
        std::uint32_t handle = 0;
        ASSERT_EQ(LangInit(0, &handle, 1), 0);
        ASSERT_EQ(LangServeSession(session_), 0);
    }
    void TearDown() override {
        // The language lets go of the session before it is closed. The base comes last because it
        // ends the query handle and removes the box provider that the scripts use.
        LangEndSession(session_);
        ZSICLOSE(session_);
        LangTerm(1);
        MatrixClassTest::TearDown();
    }
    // Runs the program on the connection's cells; answers what it printed.
    std::string Run(const std::vector<std::string>& connection_cells,
                    const std::function<void(const std::string&)>& sql) {
        // Store grows the matrix to reach the cell it sets. addRow and addColumn at position 0
        // append, so cells stored earlier keep their places. ShowRows starts at row 6, where a
        // result's data begins.
        std::string source =
            "Sub Store(m As Matrix, r As Long, c As Long, t As String)\n"
            "  If m.numRows() < r Then x% = m.addRow(0, r - m.numRows())\n"
            "  If m.numColumns() < c Then x% = m.addColumn(0, c - m.numColumns())\n"
            "  x% = m.setCellString(r, c, t)\n"
            "End Sub\n"
            "Sub ShowRows(m As Matrix, title As String)\n"
            "  Dim t As String, n As Long, r As Long\n"
            "  Print title;\n"
            "  For r = 6 To m.numRows()\n"
            "    x% = m.getCellAsString(r, 1, t, n)\n"
            "    Print \" \" & t & \"(\" & n & \")\";\n"
            "  Next r\n"
            "  Print\n"
            "End Sub\n"
            "Sub Main\n"
            "  Dim c As Matrix, q As Matrix, m As Matrix, v As Long, n As Long\n"
            "  Set c = New Matrix\n  Set q = New Matrix\n  Set m = New Matrix\n"
            "  Store c, 1, 1, \"Connect\"\n";
        const char* kinds[] = {"Model", "Server", "Database"};
        // Levels 0 to 2 go to rows 2 to 4, so at least three connection cells are required. The
        // texts are pasted between double quotes in the source and must not contain any
        // themselves.
        for (int level = 0; level < 3; ++level)
            source += "  Store c, " + std::to_string(level + 2) + ", 2, \"" + kinds[level] +
                      "\"\n  Store c, " + std::to_string(level + 2) + ", 3, \"" +
                      connection_cells[level] + "\"\n";
        // Further cells continue the database's row: the fourth and fifth, a user and a password,
        // land in row 4, columns 4 and 5. SQLite passes only three cells and skips this loop.
        for (std::size_t i = 3; i < connection_cells.size(); ++i)
            source += "  Store c, 4, " + std::to_string(i + 1) + ", \"" + connection_cells[i] +
                      "\"\n";
        // ASC stands under {n}, so the rows come back as one, two although they are inserted the
        // other way round. Cell (7, 2) is then n of the second data row, which prints as 2 with
        // length 4.
        source +=
            "  Store q, 1, 1, \"SELECT\"\n  Store q, 2, 1, \"TABLE\"\n  Store q, 2, 2, \"{t}\"\n"
            "  Store q, 3, 1, \"COLUMNS\"\n  Store q, 3, 2, \"{s}\"\n  Store q, 3, 3, \"{n}\"\n"
            "  Store q, 4, 1, \"ATTRIBUTES\"\n  Store q, 4, 2, \"\"\n  Store q, 4, 3, \"ASC\"\n"
            "  Dim e As Matrix\n  Set e = New Matrix\n"
            "  Store e, 1, 1, \"ESTABLISH\"\n  Store e, 2, 2, \"3\"\n"
            "  Print \"open\"; m.ExecQuery(c.GetADTaddr(), e.GetADTaddr())\n"
            "  Print \"query\"; m.ExecQuery(c.GetADTaddr(), q.GetADTaddr())\n"
            "  ShowRows m, \"rows\"\n"
            "  x% = m.getCellAsLong(7, 2, v, n)\n"
            "  Print \"long\"; v; n\n"
            "  Print \"sql\"; m.ExecQueryString(c.GetADTaddr(), \"SELECT s FROM t WHERE n > 1\")\n"
            "  ShowRows m, \"vendor\"\n"
            "  Print \"browse\"; m.ExecBrowse(c.GetADTaddr(), \"Tables\")\n"
            "  ShowRows m, \"tables\"\n"
            "  Print \"views\"; m.ExecBrowse(c.GetADTaddr(), \"Views\"); m.numRows()\n"
            "End Sub\n";
        // The stream only points into source, which must stay unchanged until ZSICOMPILE returns.
        ZSISOURCESTREAM stream{source.c_str(), nullptr, 0};
        ZSIMODULE module = 0;
        // Static because the callback below captures nothing and could not reach an ordinary
        // local. It is cleared since it keeps its contents from one run to the next in the same
        // process.
        static std::string errors;
        errors.clear();
        const ZSIERRORPROC report = [](ZSISESSION, ZSIMODULE, std::uint16_t, std::uint16_t id,
                                       std::uint16_t line, const char* text, const char*) {
            errors += std::to_string(line) + ": " + std::to_string(id) + " " + text + "\n";
            return std::uint16_t(0);
        };
        EXPECT_EQ(ZSICOMPILE(session_, "PROG", reinterpret_cast<uintptr_t>(&stream), nullptr,
                             ZSI_READ_STREAM, report, ZSI_COMPILE_REPLACE, &module),
                  0)
            << errors;
        std::uint16_t main = 0;
        EXPECT_EQ(ZSIMODULEPROCFIND(session_, module, "MAIN", &main), 0);
        // Makes the table while the box of the failed "query" step is open, then lets Retry run
        // that step again. Later boxes get Cancel, and the box count checked after the run exposes
        // them.
        on_box_ = [&] {
            if (boxes_.size() > 1) return u::IDCANCEL;
            sql("CREATE TABLE t (n INTEGER, s VARCHAR(10))");
            sql("INSERT INTO t VALUES (2, 'two'), (1, 'one')");
            return u::IDRETRY;
        };
        EXPECT_EQ(ZSIRUN(session_, module, main, 0, nullptr), 0);
        // Script errors arrive as host events, so they are turned into test failures with their
        // text.
        for (const auto& e : host_.events)
            if (e.code == ZSI_EVENT_RUN_ERROR) ADD_FAILURE() << e.text << " " << e.second;
        // Exactly one box: the refused "Views" browse and the other steps must not raise one of
        // their own.
        EXPECT_EQ(boxes_.size(), 1u);
        return host_.printed();
    }
    // One expected output serves both databases. A number prints with a trailing space and, unless
    // negative, a leading one, hence "views-1  0 ": status -1, then 0 rows because the refused
    // browse emptied the matrix.
    static constexpr const char* kPrinted =
        "open 0 \nquery 0 \nrows one(3) two(3)\nlong 2  4 \nsql 0 \nvendor two(3)\nbrowse 0 \n"
        "tables t(1)\nviews-1  0 \n";

    merok::testkit::RecordingHost host_;
    ZSISESSION session_ = 0;
};

TEST_F(MatrixScriptTest, AProgramQueriesSqlite) {
    // This session stays open for the whole run; the statements executed during the box go through
    // it to the file that the script queries.
    merok::testkit::SqlSession session(database_);
    const auto sql = [&](const std::string& text) { EXPECT_EQ(session.Run(text), "") << text; };
    EXPECT_EQ(Run({"LOCAL", "LOCAL", database_}, sql), kPrinted);
}

TEST_F(MatrixScriptTest, AProgramQueriesPostgres) {
    merok::testkit::PgServer server;
    // A session per statement: a password opens one request's connection and is used up.
    const auto sql = [&](const std::string& text) {
        merok::testkit::SqlSession session(server);
        EXPECT_EQ(session.Run(text), "") << text;
    };
    // Five cells, so the user and password follow the database name in the connection's fourth
    // row.
    EXPECT_EQ(Run({"POSTGRES", server.server(), "postgres", server.user(), server.password()},
                  sql),
              kPrinted);
}

}  // namespace
