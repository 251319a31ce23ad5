// The exports of QRLMQ over real matrices: a request and its result as the data object
// builds and reads them, the reading calls, the checks of names and formulas.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/module_loader.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "testkit/pg_server.h"

namespace {

// The matrix is created with no rows and no columns and grows as cells are stored. An empty text
// is skipped, so its cell stays unset. The checks are EXPECT because gtest's ASSERT cannot be used
// in a function that returns a value. The caller owns the handle and must destroy it.
MatrixHandle Make(std::uint16_t kind, const std::vector<std::vector<std::string>>& rows) {
    MatrixHandle m{};
    EXPECT_EQ(MatrixCreate(kind, 0, 0, -1, -1, &m), kMatrixOk);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty()) {
                // Matrix cells count from 1, vector elements from 0: rows[3][4] lands in row 4,
                // column 5, which is where the credentials test looks for the password.
                EXPECT_EQ(MatrixStoreCell(m, static_cast<std::int32_t>(r + 1),
                                          static_cast<std::int32_t>(c + 1), kMatrixString,
                                          rows[r][c].c_str(), 0),
                          kMatrixOk);
            }
    return m;
}

// A failed read gives "<error>", so a comparison with an expected empty cell fails instead of
// passing by accident.
std::string Text(MatrixHandle m, int r, int c) {
    char buf[512];
    std::int32_t n = 0;
    if (MatrixGetCell(m, r, c, buf, sizeof buf, kMatrixString, &n) != kMatrixOk) return "<error>";
    return buf;
}

class QueryModule : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // reuse the same path, so TearDown must remove the directory or the next CREATE TABLE T
        // would meet the old table.
        dir_ = std::filesystem::temp_directory_path() / ("merok-mqm-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ASSERT_EQ(QrlMqInit(&handle_, nullptr), 0);
        connection_ = Make(0, {{"Connect", "", ""},
                               {"", "Model", "LOCAL"},
                               {"", "Server", "LOCAL"},
                               {"", "Database", (dir_ / "m.db").string()}});
        Run({{"VENDOR_COMMAND", "1"},
             {"CREATE TABLE T (N INTEGER, S VARCHAR(8), D DATE, X DOUBLE PRECISION)"}});
        // The second row supplies the nulls and a double too large for fixed notation, which the
        // result test reads back.
        Run({{"VENDOR_COMMAND", "1"},
             {"INSERT INTO T VALUES (1, 'one', '2024-02-29', 0.5), (2, NULL, NULL, 1e300)"}});
    }
    void TearDown() override {
        MatrixDestroy(connection_);
        char message[kQrlMqMessageSize];
        // The module is shut down before the directory goes, so the database file is still in
        // place while it finishes.
        EXPECT_EQ(QrlMqTerm(handle_, message), 0);
        std::filesystem::remove_all(dir_);
    }
    // Runs one request on the fixture's connection and expects the status want, 0 by default. The
    // request matrix is destroyed here; the result passes to the caller.
    MatrixHandle Run(const std::vector<std::vector<std::string>>& rows, std::uint16_t want = 0) {
        // Requests are made as matrix kind 2, connection matrices as kind 0; a select's result
        // comes back as kind 3.
        MatrixHandle request = Make(2, rows), result{};
        char message[kQrlMqMessageSize];
        EXPECT_EQ(QrlMqExecute(handle_, connection_, request, &result, message), want) << message;
        MatrixDestroy(request);
        return result;
    }

    std::filesystem::path dir_;
    std::uint32_t handle_ = 0;
    MatrixHandle connection_{};
};

TEST_F(QueryModule, ResultsHaveTheHeaderRowsAndTypedCells) {
    MatrixHandle r = Run({{"SELECT", "LIMIT=5"},
                          {"OPTIONS"},
                          {"TABLE", "{T}"},
                          {"COLUMNS", "{N}", "{S}", "{D}", "{X}"},
                          {"ATTRIBUTES", " ASC(1)"},
                          {"JOIN"},
                          {"WHERE"}});
    std::int32_t rows = 0, columns = 0;
    std::uint16_t kind = 0;
    ASSERT_EQ(MatrixGetSize(r, &kind, &rows, &columns), kMatrixOk);
    EXPECT_EQ(kind, 3);
    // Five header rows come before the data: the two records of T make 7 rows, and the first
    // record is in row 6.
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(columns, 4);
    // Row 1 carries the statement that was run. The limit appears as a bound parameter, not as the
    // number 5.
    EXPECT_EQ(Text(r, 1, 1),
              "SELECT \"N\", \"S\", \"D\", \"X\" FROM \"T\" ORDER BY 1 ASC LIMIT ?1");
    EXPECT_EQ(Text(r, 3, 2), "S");
    // Joining the four cells checks row 4 in one comparison; the column declared VARCHAR(8)
    // reports TEXT, and its length 8 stands in row 5.
    EXPECT_EQ(Text(r, 4, 1) + Text(r, 4, 2) + Text(r, 4, 3) + Text(r, 4, 4),
              "INTEGERTEXTDATEDOUBLE");
    EXPECT_EQ(Text(r, 5, 2), "8");
    std::uint16_t type = 0;
    std::int32_t length = 0;
    ASSERT_EQ(MatrixGetCellInfo(r, 6, 1, &type, &length), kMatrixOk);
    EXPECT_EQ(type, kMatrixLong);
    ASSERT_EQ(MatrixGetCellInfo(r, 6, 3, &type, &length), kMatrixOk);
    EXPECT_EQ(type, kMatrixDate);
    // A date cell read as a string comes without separators, unlike the ISO text that was
    // inserted.
    EXPECT_EQ(Text(r, 6, 3), "20240229");
    ASSERT_EQ(MatrixGetCellInfo(r, 7, 2, &type, &length), kMatrixOk);
    EXPECT_EQ(length, -1);  // null is an empty cell
    EXPECT_EQ(Text(r, 7, 4), "1e+300");

    QrlMqReadRecord record{};
    ASSERT_EQ(QrlMqPrepareRead(&record, r), 0);
    // The read record counts data rows without the headers, so it says 2 where the matrix has 7.
    EXPECT_EQ(record.rows, 2);
    HeapHandle heap = LangHeapCreate(0);
    char* cell = nullptr;
    // Rows count from 1 at the first data row here: row 1, column 2 is the matrix cell at row 6,
    // column 2.
    ASSERT_EQ(QrlMqReadCell(&record, heap, 1, 2, &cell), 0);
    EXPECT_STREQ(cell, "one");
    // A null reads successfully as an empty text, while row 3, one past the data, is refused as a
    // bad argument.
    ASSERT_EQ(QrlMqReadCell(&record, heap, 2, 2, &cell), 0);
    EXPECT_STREQ(cell, "");
    EXPECT_EQ(QrlMqReadCell(&record, heap, 3, 1, &cell), kQrlMqBadArgument);
    LangHeapDestroy(heap);
    MatrixDestroy(r);
}

TEST_F(QueryModule, FailuresAnswerTheirStatusAndMessageWithoutAResult) {
    MatrixHandle request = Make(2, {{"SELECT"}, {"TABLE", "{nope}"}, {"COLUMNS", "{N}"}});
    MatrixHandle result{};
    char message[kQrlMqMessageSize];
    EXPECT_EQ(QrlMqExecute(handle_, connection_, request, &result, message), kQrlMqDatabase);
    // The handle must still be null after a failure, so a caller has nothing to destroy.
    EXPECT_EQ(result, MatrixHandle{});
    EXPECT_STREQ(message, "no such table: nope");
    // A number that QrlMqInit did not give out is refused with a status of its own, apart from
    // database errors.
    EXPECT_EQ(QrlMqExecute(handle_ + 100, connection_, request, &result, message),
              kQrlMqBadArgument);
    MatrixDestroy(request);
    Run({{"FROBNICATE"}}, kQrlMqUnknownRequest);
}

// The order matters: the refused connection comes first, then the accepted one, and the last query
// depends on the connection the accepted one left open.
TEST(QueryModuleCredentials, RefusalsAnswerInTheResultAndPasswordsLeaveTheMatrix) {
    merok::testkit::PgServer server;
    std::uint32_t handle = 0;
    ASSERT_EQ(QrlMqInit(&handle, nullptr), 0);
    MatrixHandle request = Make(2, {{"ESTABLISH", "1"}, {"LEVEL", "3"}});
    char message[kQrlMqMessageSize];
    {
        MatrixHandle wrong = Make(0, {{"Connect", "", ""},
                                      {"", "Model", "POSTGRES"},
                                      {"", "Server", server.server()},
                                      {"", "Database", "postgres", server.user(), "not-it"}});
        MatrixHandle result{};
        // Unlike a database error, a credentials refusal does hand back a result, which the test
        // must destroy.
        EXPECT_EQ(QrlMqExecute(handle, wrong, request, &result, message), kQrlMqCredentials);
        std::int32_t rows = 0;
        ASSERT_EQ(MatrixGetSize(result, nullptr, &rows, nullptr), kMatrixOk);
        // Row 6 is read next, so the test stops here if the result is shorter.
        ASSERT_GT(rows, 5);
        // The question marks stand in columns 4 and 5, the same columns that hold user and
        // password in row 4 of the connection matrix.
        EXPECT_EQ(Text(result, 6, 4), "?");
        EXPECT_EQ(Text(result, 6, 5), "?");
        EXPECT_EQ(Text(wrong, 4, 5), "not-it");  // kept for the prompt to replace
        MatrixDestroy(result);
        MatrixDestroy(wrong);
    }
    MatrixHandle right = Make(0, {{"Connect", "", ""},
                                  {"", "Model", "POSTGRES"},
                                  {"", "Server", server.server()},
                                  {"", "Database", "postgres", server.user(), server.password()}});
    MatrixHandle result{};
    ASSERT_EQ(QrlMqExecute(handle, right, request, &result, message), 0) << message;
    MatrixDestroy(result);
    // After a successful connection the password cell is emptied, while the user beside it stays.
    EXPECT_EQ(Text(right, 4, 5), "");
    EXPECT_EQ(Text(right, 4, 4), server.user());
    // The open connection serves the matrix that no longer holds the password.
    MatrixHandle query = Make(2, {{"VENDOR_SELECT", "1"}, {"SELECT 7"}});
    ASSERT_EQ(QrlMqExecute(handle, right, query, &result, message), 0) << message;
    EXPECT_EQ(Text(result, 6, 1), "7");
    MatrixDestroy(result);
    MatrixDestroy(query);
    MatrixDestroy(right);
    MatrixDestroy(request);
    EXPECT_EQ(QrlMqTerm(handle, message), 0);
}

TEST(QueryModuleExports, AreBoundByOrdinal) {
    namespace k = merok::kernel;
    k::HMODULE h = k::LoadLibrary("QRLMQ");
    // By the 16-bit Windows convention, LoadLibrary answers a value below 32 for an error, so a
    // usable handle is at least 32.
    ASSERT_GE(h, 32);
    // Callers that bind by number depend on these ordinals, so renumbering an export breaks them
    // even if its name stays.
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(3)), reinterpret_cast<void*>(&QrlMqExecute));
    EXPECT_EQ(k::GetProcAddress(h, k::Ordinal(25)), reinterpret_cast<void*>(&QrlMqCheckFormula));
    EXPECT_EQ(k::GetProcAddress(h, "QrlMqMatchName"), reinterpret_cast<void*>(&QrlMqMatchName));
    k::FreeLibrary(h);
}

TEST(QueryModuleExports, CheckNamesFormulasAndPatterns) {
    EXPECT_EQ(QrlMqCheckName(0, "Total"), 0);
    EXPECT_NE(QrlMqCheckName(0, "To tal"), 0);
    EXPECT_NE(QrlMqCheckName(0, "x\"); DROP"), 0);
    EXPECT_NE(QrlMqCheckName(0, nullptr), 0);
    char buffer[kQrlMqMessageSize];
    // Answers 1 to 4 are the type of an accepted formula: 1 not known, 2 text, 3 real, 4 whole
    // number. 11 means refused. The type of {A} is not known, so arithmetic on it counts as real.
    EXPECT_EQ(QrlMqCheckFormula(nullptr, 0, "{A} * 2 + 1", nullptr, buffer), 3);
    EXPECT_EQ(QrlMqCheckFormula(nullptr, 0, "LENGTH({A})", nullptr, buffer), 4);
    EXPECT_EQ(QrlMqCheckFormula(nullptr, 0, "UPPER('x')", "B", buffer), 2);
    // The fourth argument names the column being defined: a formula for B may not refer to {B},
    // though UPPER('x') under the same name passes.
    EXPECT_EQ(QrlMqCheckFormula(nullptr, 0, "{B} + 1", "B", buffer), 11);
    EXPECT_EQ(QrlMqCheckFormula(nullptr, 0, "1 +* 2", nullptr, buffer), 11);
    EXPECT_STRNE(buffer, "");
    EXPECT_EQ(QrlMqCheckFormula(nullptr, 0, "{A}", nullptr, nullptr), 1);
    EXPECT_NE(QrlMqMatchName("Tot*", "TOTAL"), 0);
    EXPECT_NE(QrlMqMatchName("?um", "Sum"), 0);
    // The pattern must cover the whole name: "?um" takes three characters, so "Summe" fails. Case
    // is ignored, and a star also matches nothing at all.
    EXPECT_EQ(QrlMqMatchName("?um", "Summe"), 0);
    EXPECT_NE(QrlMqMatchName("*", ""), 0);
}

}  // namespace
