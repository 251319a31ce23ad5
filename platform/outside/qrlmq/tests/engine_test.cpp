// The engine on real databases: one table of queries and edits run on SQLite and on a
// private PostgreSQL server, with the same answers; credentials and the connection pool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/outside/qrlmq/engine.h"
#include "platform/outside/qrlmq/tests/request_grid.h"
#include "testkit/pg_server.h"

namespace merok::qrlmq {
namespace {

using testing::TextGrid;
using testing::TextReply;

// A directory of its own for each test, removed with all its contents when the object goes.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X in place, so it needs a string it can write to, and the final
        // path is known only after the call.
        std::string t = (std::filesystem::temp_directory_path() / "merok-mq-XXXXXX").string();
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
        path = t;
    }
    ~TempDir() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// Three levels in the order model, server, database. The user and password sit on the third only,
// so the credential answers name level 3.
ConnectionSpec Spec(const std::string& model, const std::string& server, const std::string& db,
                    const std::string& id = "", const std::string& pw = "") {
    ConnectionSpec s;
    s.levels = {{"Model", model, "", ""}, {"Server", server, "", ""}, {"Database", db, id, pw}};
    return s;
}

// A database of each kind, with the same tables and rows.
class Backend {
public:
    // Builds the same tables through the engine itself, so a failure here throws out of the
    // constructor and ends the test before any comparison.
    explicit Backend(bool postgres) : engine(dir.path) {
        if (postgres) {
            server = std::make_unique<testkit::PgServer>();
            spec =
                Spec("POSTGRES", server->server(), "postgres", server->user(), server->password());
        } else {
            spec = Spec("LOCAL", "LOCAL", "test.db");
        }
        // The statements go one by one because a vendor text may hold only one. Names are quoted
        // since PostgreSQL would fold EMP to emp, and the requests ask for {EMP}. DUP holds two
        // identical rows and one with a null for the edit checks.
        for (const char* sql :
             {"CREATE TABLE \"EMP\" (\"ID\" INTEGER PRIMARY KEY, \"NAME\" VARCHAR(20), \"DEPTNO\" "
              "INTEGER, \"SAL\" DOUBLE PRECISION, \"HIRED\" DATE)",
              "CREATE TABLE \"DEPT\" (\"DEPTNO\" INTEGER, \"DNAME\" VARCHAR(20))",
              "CREATE TABLE \"DUP\" (\"A\" INTEGER, \"B\" VARCHAR(10))",
              "INSERT INTO \"EMP\" VALUES (1, 'Smith', 10, 1200.5, '2020-01-02'), (2, 'Jones', 20, "
              "3000, '2019-05-06'), (3, 'Scott', 20, 2500.25, NULL), (4, 'O''Hara', 10, 800, "
              "'2021-12-31')",
              "INSERT INTO \"DEPT\" VALUES (10, 'Sales'), (20, 'Research')",
              "INSERT INTO \"DUP\" VALUES (1, 'x'), (1, 'x'), (2, NULL)"})
            Must(TextGrid::Of({{"VENDOR_COMMAND", "1"}, {sql}}));
    }
    // For requests that have to succeed: any status other than 0 becomes an exception carrying the
    // number and the message.
    TextReply Must(const TextGrid& g) {
        TextReply r;
        std::string message;
        std::uint16_t status = engine.Execute(spec, g, r, message);
        if (status) throw std::runtime_error(std::to_string(status) + " " + message);
        return r;
    }
    // For requests whose refusal is the expected answer; the status comes back for comparison.
    std::uint16_t Try(const TextGrid& g, TextReply& r, std::string& message) {
        return engine.Execute(spec, g, r, message);
    }
    // Reads back with hand-written SQL, not a request tree, so the effect of an edit is not
    // checked by the same statement building that made it.
    std::vector<std::string> Rows(const char* sql) {
        return Must(TextGrid::Of({{"VENDOR_SELECT", "1"}, {sql}})).rows;
    }

    // The order of these members matters. The engine is built from the directory's path, so it
    // comes after it, and being last it is destroyed first, before the server stops and the
    // directory is removed.
    TempDir dir;
    std::unique_ptr<testkit::PgServer> server;
    ConnectionSpec spec;
    Engine engine;
};

// One request grid and the whole answer it must give on both databases.
struct QueryCase {
    const char* what;
    std::vector<std::vector<std::string>> rows;
    // Each result column as name:type, joined by bars.
    const char* header;
    // Cells are joined by bars, with "-" for null and "date:" before a date. The order of rows
    // counts, so every case that returns more than one row sorts.
    std::vector<std::string> expected;
    const char* note = "";
};

// Values to check against: in the first case Smith and Scott match S%, Jones matches 3000 > 2600,
// and O'Hara at 800 matches neither. The totals are 1200.5 + 800 = 2000.5 and 3000 + 2500.25 =
// 5500.25. Half is 3000 / 2 + 1 = 1501 and 800 / 2 + 1 = 401, and the limit of 2 leaves out SCOTT
// and SMITH. The hostile text equals no name, so only O'Hara is found.
const QueryCase kQueries[] = {
    {"criteria, OR rows, sorting",
     {{"SELECT"},
      {"TABLE", "{EMP}"},
      {"COLUMNS", "{NAME}", "{SAL}", "{HIRED}"},
      {"ATTRIBUTES", " DESC(1)", "", ""},
      {"WHERE", "LIKE S%"},
      {"OR", "", "> 2600"}},
     "NAME:TEXT|SAL:DOUBLE|HIRED:DATE",
     {"Smith|1200.5|date:2020-01-02", "Scott|2500.25|-", "Jones|3000|date:2019-05-06"}},
    {"a join with aliases and a table attribute",
     {{"SELECT"},
      {"TABLE", "{EMP}", "{E}"},
      {"TABLE", "{DEPT}", "{D}"},
      {"COLUMNS", "{NAME}", "{DNAME}"},
      {"ATTRIBUTES", " TABLE({E}),ASC(1)", " TABLE({D})"},
      {"JOIN", "{E}.{DEPTNO} = {D}.{DEPTNO}"},
      {"WHERE", "", "Sales"}},
     "NAME:TEXT|DNAME:TEXT",
     {"O'Hara|Sales", "Smith|Sales"}},
    {"groups and totals",
     {{"SELECT"},
      {"TABLE", "{EMP}"},
      {"COLUMNS", "{DEPTNO}", "CALC(SUM({SAL}))", "CALC(COUNT({ID}))"},
      {"ATTRIBUTES", " GROUP,ASC(1)", " ALIAS(Total)", " ALIAS(N)"}},
     "DEPTNO:INTEGER|Total:NUMBER|N:INTEGER",
     {"10|2000.5|2", "20|5500.25|2"}},
    {"calculated columns, distinct and a limit that cuts",
     {{"SELECT", "DISTINCT", "LIMIT=2"},
      {"TABLE", "{EMP}"},
      {"COLUMNS", "CALC(UPPER({NAME}))", "CALC({SAL} / 2 + 1)"},
      {"ATTRIBUTES", " ALIAS(U),ASC(1)", " ALIAS(Half)"}},
     "U:TEXT|Half:NUMBER",
     {"JONES|1501", "O'HARA|401"},
     "LIMIT REACHED"},
    {"hostile criteria are values",
     {{"SELECT"},
      {"TABLE", "{EMP}"},
      {"COLUMNS", "{NAME}"},
      {"WHERE", "x'; DELETE FROM \"EMP\"; --"},
      {"OR", "O'Hara"},
      {"OR", "NULL"}},
     "NAME:TEXT",
     {"O'Hara"}},
    {"typed criteria and an empty result",
     {{"SELECT"}, {"TABLE", "{EMP}"}, {"COLUMNS", "{ID}", "{NAME}"}, {"WHERE", "= 99"}},
     "ID:INTEGER|NAME:TEXT",
     {}},
};

// The parameter is false for SQLite and true for PostgreSQL.
class BothDatabases : public ::testing::TestWithParam<bool> {};

// One long run on a single database: the steps depend on each other. Later counts rely on the
// edits before them, and the catalogue check counts the oddly named table created on the way, so a
// step cannot be moved or dropped alone.
TEST_P(BothDatabases, AnswerTheSameQueriesAndEdits) {
    Backend db(GetParam());
    for (const QueryCase& q : kQueries) {
        TextReply r = db.Must(TextGrid::Of(q.rows));
        EXPECT_EQ(r.Header(), q.header) << q.what;
        EXPECT_EQ(r.rows, q.expected) << q.what;
        EXPECT_EQ(r.note, q.note) << q.what;
        // A text or date value written into the statement would bring a single quote with it;
        // finding none shows that such values went in as parameters.
        EXPECT_EQ(r.query.find('\''), std::string::npos) << q.what << ": " << r.query;
    }
    // Names with quotes, braces, semicolons and comment marks are names on both databases.
    db.Must(
        TextGrid::Of({{"VENDOR_COMMAND", "1"}, {"CREATE TABLE \"od\"\"d}t\" (\"c;--\" INTEGER)"}}));
    // Only the last brace ends a name, so {od"d}t} is the table created above, where SQL wrote its
    // quote doubled. An insert takes its new values from the WHERE row.
    db.Must(TextGrid::Of({{"INSERT_ROW"},
                          {"OPTIONS"},
                          {"TABLE", "{od\"d}t}"},
                          {"COLUMNS", "{c;--}"},
                          {"ATTRIBUTES"},
                          {"WHERE", "3"}}));
    // The alias holds the start of a comment; unquoted, it would swallow the rest of the
    // statement.
    TextReply odd = db.Must(TextGrid::Of({{"SELECT"},
                                          {"TABLE", "{od\"d}t}", "{x/*}"},
                                          {"COLUMNS", "{c;--}"},
                                          {"ATTRIBUTES", " TABLE({x/*})"}}));
    EXPECT_EQ(odd.Header(), "c;--:INTEGER");
    EXPECT_EQ(odd.rows, std::vector<std::string>{"3"});

    // The tables are still there after the hostile criteria.
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM \"EMP\""), std::vector<std::string>{"4"});

    // Inserting, updating and deleting one row; a quoted "NULL" is a text.
    db.Must(TextGrid::Of({{"INSERT_ROW"},
                          {"OPTIONS"},
                          {"TABLE", "{EMP}"},
                          {"COLUMNS", "{ID}", "{NAME}", "{DEPTNO}"},
                          {"ATTRIBUTES"},
                          {"WHERE", "5", "'NULL'", "NULL"}}));
    // The text 'NULL' prints as NULL and the real null as "-", so the two cells show that the
    // quotes made the difference.
    EXPECT_EQ(db.Rows("SELECT \"NAME\", \"DEPTNO\" FROM \"EMP\" WHERE \"ID\" = 5"),
              std::vector<std::string>{"NULL|-"});
    // WHERE carries the old values and CHANGETO the new ones, column by column. The blank cell
    // under {ID} leaves the id as it was, which the next query relies on when it looks for 5.
    db.Must(TextGrid::Of({{"UPDATE_ROW"},
                          {"OPTIONS"},
                          {"TABLE", "{EMP}"},
                          {"COLUMNS", "{ID}", "{NAME}", "{DEPTNO}"},
                          {"ATTRIBUTES"},
                          {"WHERE", "5", "'NULL'", "NULL"},
                          {"CHANGETO", "", "'Ng'", "30"}}));
    EXPECT_EQ(db.Rows("SELECT \"NAME\", \"DEPTNO\" FROM \"EMP\" WHERE \"ID\" = 5"),
              std::vector<std::string>{"Ng|30"});
    // Not every column has to be named: the id and the name are enough to single out this row.
    db.Must(TextGrid::Of({{"DELETE_ROW"},
                          {"OPTIONS"},
                          {"TABLE", "{EMP}"},
                          {"COLUMNS", "{ID}", "{NAME}"},
                          {"ATTRIBUTES"},
                          {"WHERE", "5", "'Ng'"}}));
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM \"EMP\""), std::vector<std::string>{"4"});

    // One of two identical rows changes; a row matched by some of its columns only does not.
    db.Must(TextGrid::Of({{"UPDATE_ROW"},
                          {"OPTIONS"},
                          {"TABLE", "{DUP}"},
                          {"COLUMNS", "{A}", "{B}"},
                          {"ATTRIBUTES"},
                          {"WHERE", "1", "'x'"},
                          {"CHANGETO", "", "'y'"}}));
    // Had the edit reached both identical rows, the answer would be the single line "y|2".
    EXPECT_EQ(db.Rows("SELECT \"B\", COUNT(*) FROM \"DUP\" WHERE \"A\" = 1 GROUP BY 1 ORDER BY 1"),
              (std::vector<std::string>{"x|1", "y|1"}));
    TextReply r;
    std::string message;
    // Department 20 fits both Jones and Scott, who differ in the columns not named, so there is no
    // telling which one was meant.
    EXPECT_EQ(db.Try(TextGrid::Of({{"DELETE_ROW"},
                                   {"OPTIONS"},
                                   {"TABLE", "{EMP}"},
                                   {"COLUMNS", "{DEPTNO}"},
                                   {"ATTRIBUTES"},
                                   {"WHERE", "20"}}),
                     r, message),
              kStatusRowAmbiguous);
    // Row 1 exists but is called Smith: a row whose old values no longer fit is reported as gone,
    // even though its id is still there.
    EXPECT_EQ(db.Try(TextGrid::Of({{"DELETE_ROW"},
                                   {"OPTIONS"},
                                   {"TABLE", "{EMP}"},
                                   {"COLUMNS", "{ID}", "{NAME}"},
                                   {"ATTRIBUTES"},
                                   {"WHERE", "1", "'Smyth'"}}),
                     r, message),
              kStatusRowGone);
    // Neither refused delete may have removed anything.
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM \"EMP\""), std::vector<std::string>{"4"});
    // A row whose B is null matches by null.
    db.Must(TextGrid::Of({{"DELETE_ROW"},
                          {"OPTIONS"},
                          {"TABLE", "{DUP}"},
                          {"COLUMNS", "{A}", "{B}"},
                          {"ATTRIBUTES"},
                          {"WHERE", "2", "NULL"}}));
    // DUP began with three rows and the update kept that number, so two remain. A plain comparison
    // with NULL is never true in SQL and would have left the third in place.
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM \"DUP\""), std::vector<std::string>{"2"});

    // Vendor texts: one statement; a query only where a query is asked for.
    EXPECT_EQ(db.Try(TextGrid::Of({{"VENDOR_SELECT", "1"}, {"DELETE FROM \"EMP\""}}), r, message),
              kStatusVendorRefused);
    // The first statement is a harmless query, so this has to be refused for the second one.
    EXPECT_EQ(db.Try(TextGrid::Of({{"VENDOR_SELECT", "1"}, {"SELECT 1; DELETE FROM \"EMP\""}}), r,
                     message),
              kStatusVendorRefused);
    // A command may change data, but it too is held to one statement.
    EXPECT_EQ(db.Try(TextGrid::Of(
                         {{"VENDOR_COMMAND", "1"}, {"DELETE FROM \"DUP\"; DELETE FROM \"EMP\""}}),
                     r, message),
              kStatusVendorRefused);
    // PostgreSQL accepts a DELETE inside WITH, so a text that opens like a query can still change
    // data. SQLite has no such syntax and refuses it while compiling; the status is the same.
    EXPECT_EQ(
        db.Try(TextGrid::Of({{"VENDOR_SELECT", "1"},
                             {"WITH d AS (DELETE FROM \"EMP\" RETURNING 1) SELECT * FROM d"}}),
               r, message),
        kStatusVendorRefused);
    // Counted again because a status alone would not show that a refused text had already run.
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM \"EMP\""), std::vector<std::string>{"4"});

    // The catalogue.
    TextReply objects = db.Must(TextGrid::Of({{"LIST_OBJECTS", "1"}}));
    // EMP, DEPT, DUP and the oddly named table. This is an ASSERT because the next line reads the
    // first row.
    ASSERT_EQ(objects.rows.size(), 4u);
    EXPECT_NE(objects.rows[0].find("DEPT|TABLE"), std::string::npos);
    TextReply desc = db.Must(TextGrid::Of({{"DESCRIBE_OBJECT", "1"}, {"TABLE", "", "EMP"}}));
    ASSERT_EQ(desc.rows.size(), 5u);
    // The last field is cut off at the final bar and not compared. The rest shows the key column
    // as INTEGER of size 4 that takes no nulls; NAME below gets its 20 from VARCHAR(20).
    EXPECT_EQ(desc.rows[0].substr(0, desc.rows[0].rfind('|')), "ID|INTEGER|4|NO|YES");
    EXPECT_EQ(desc.rows[1].substr(0, desc.rows[1].rfind('|')), "NAME|TEXT|20|YES|NO");
}

// Gives the two runs readable names, so a failure tells which database it came from.
INSTANTIATE_TEST_SUITE_P(Engine, BothDatabases, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

// All cases share one engine. The right password comes last, so both refusals are answered while
// no connection is open.
TEST(Credentials, MissingAndRefusedPasswordsAnswerInTheirCells) {
    TempDir dir;
    testkit::PgServer server;
    Engine engine(dir.path);
    TextGrid establish = TextGrid::Of({{"ESTABLISH", "1"}, {"LEVEL", "3"}});
    // An empty row means that the reply's rows are not checked.
    struct Case {
        const char* what;
        std::string id, pw;
        std::uint16_t status;
        std::string row;
    };
    // A missing password is marked by 1 in the last cell, a refused login by question marks in the
    // last two. The wrong password contains the right one, so the message check below notices
    // either of them being repeated.
    const Case cases[] = {
        {"no password", server.user(), "", kStatusCredentials, "3|Database|||1"},
        {"a wrong password", server.user(), "wrong-" + server.password(), kStatusCredentials,
         "3|Database||?|?"},
        {"the right one", server.user(), server.password(), kStatusOk, ""},
    };
    for (const Case& c : cases) {
        TextReply r;
        std::string message;
        EXPECT_EQ(engine.Execute(Spec("POSTGRES", server.server(), "postgres", c.id, c.pw),
                                 establish, r, message),
                  c.status)
            << c.what << ": " << message;
        if (!c.row.empty()) {
            // Stops here if the row is missing, since the next line would read past the end.
            ASSERT_EQ(r.rows.size(), 1u) << c.what;
            EXPECT_EQ(r.rows[0], c.row) << c.what;
        }
        EXPECT_EQ(message.find(server.password()), std::string::npos) << c.what;
    }
}

// Follows one connection from its first level to its closing. Only INCR_REFCOUNT and DECR_REFCOUNT
// move the count; ESTABLISH opens the connection or finds the open one.
TEST(ConnectionPool, LevelsAreCountedAndTheConnectionReused) {
    TempDir dir;
    testkit::PgServer server;
    Engine engine(dir.path);
    ConnectionSpec spec =
        Spec("POSTGRES", server.server(), "postgres", server.user(), server.password());
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value; a
    // failed request is reported and the test goes on.
    auto run = [&](const std::vector<std::vector<std::string>>& rows) {
        TextReply r;
        std::string message;
        std::uint16_t s = engine.Execute(spec, TextGrid::Of(rows), r, message);
        EXPECT_EQ(s, 0) << message;
        return r;
    };
    for (int level = 1; level <= 3; ++level)
        run({{"ESTABLISH", "1"}, {"LEVEL", std::to_string(level)}});
    run({{"INCR_REFCOUNT", "1"}, {"LEVEL", "3"}});
    EXPECT_EQ(engine.OpenCount(), 1u);
    // A second user of the same connection, then a session setting that only the one
    // connection can show.
    run({{"ESTABLISH", "1"}, {"LEVEL", "3"}});
    run({{"INCR_REFCOUNT", "1"}, {"LEVEL", "3"}});
    EXPECT_EQ(engine.OpenCount(), 1u);
    // Two increments give 2, although level 3 was established twice and the lower levels once as
    // well.
    EXPECT_EQ(engine.References(spec), 2);
    // SET lasts for the session. A request that opened a new connection would read another name
    // back.
    run({{"VENDOR_COMMAND", "1"}, {"SET application_name = 'pooled'"}});
    EXPECT_EQ(run({{"VENDOR_SELECT", "1"}, {"SELECT current_setting('application_name')"}}).rows,
              std::vector<std::string>{"pooled"});
    // Browsing the tables goes over the open connection too, whose password the connection
    // matrix no longer holds.
    {
        TextReply r;
        std::string message;
        // A new login without a password would be refused, as the credentials test shows, so
        // status 0 means that the open connection was used.
        EXPECT_EQ(engine.Execute(Spec("POSTGRES", server.server(), "postgres", server.user(), ""),
                                 TextGrid::Of({{"BROWSE TABLES"}}), r, message),
                  0)
            << message;
    }
    // The first decrement leaves the other user's reference and the connection stays; the second
    // takes the count to zero and closes it.
    run({{"DECR_REFCOUNT", "1"}, {"LEVEL", "3"}});
    EXPECT_EQ(engine.References(spec), 1);
    run({{"DECR_REFCOUNT", "1"}, {"LEVEL", "3"}});
    EXPECT_EQ(engine.OpenCount(), 0u);
    // -1 stands for a connection the pool does not hold, as distinct from a count of 0.
    EXPECT_EQ(engine.References(spec), -1);
}

// Each refusal has its own status: a name or file that cannot be opened, a model the engine does
// not know, and a request the model does not offer.
TEST(Models, LocalNamesStayInTheirDirectoryAndUnknownModelsAreRefused) {
    TempDir dir;
    Engine engine(dir.path);
    TextReply r;
    std::string message;
    TextGrid establish = TextGrid::Of({{"ESTABLISH", "1"}, {"LEVEL", "3"}});
    EXPECT_EQ(engine.Execute(Spec("LOCAL", "LOCAL", "../outside.db"), establish, r, message),
              kStatusConnect);
    // The status alone would not show whether a file had been created before the refusal, so the
    // place the name points to is checked as well.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(dir.path).parent_path() / "outside.db"));
    EXPECT_EQ(engine.Execute(Spec("ORACLE", "x", "y"), establish, r, message), kStatusUnknownModel);
    EXPECT_EQ(engine.Execute(Spec("LOCAL", "LOCAL", "a.db"), TextGrid::Of({{"REPLICATE", "1"}}), r,
                             message),
              kStatusUnsupported);
    {
        // The inner block closes the stream, so the bytes are written out before the engine opens
        // the file.
        std::ofstream junk(dir.path + "/junk.db");
        junk << "not a database at all, not even close to one";
    }
    // SQLite does not read a file until it is first used, so this passes only because opening also
    // runs a first query.
    EXPECT_EQ(engine.Execute(Spec("LOCAL", "LOCAL", "junk.db"), establish, r, message),
              kStatusConnect);
}

// The document file is made through the LOCAL model and then read through the other one, which
// finds it in the same engine directory.
TEST(Models, DraviReadsTheConnectionDocumentsReadOnly) {
    TempDir dir;
    Engine engine(dir.path);
    TextReply r;
    std::string message;
    ConnectionSpec local = Spec("LOCAL", "LOCAL", "JORCONN.QDF");
    ASSERT_EQ(
        engine.Execute(local,
                       TextGrid::Of({{"VENDOR_COMMAND", "1"},
                                     {"CREATE TABLE Connection (ConnectName TEXT, Model TEXT, "
                                      "Server TEXT, ServerID TEXT, ServerPW TEXT, Database TEXT, "
                                      "DatabaseID TEXT, DatabasePW TEXT, CharSet TEXT)"}}),
                       r, message),
        0)
        << message;
    // The values are plain texts: YES and NO must come back just as they were stored.
    ASSERT_EQ(engine.Execute(local,
                             TextGrid::Of({{"VENDOR_COMMAND", "1"},
                                           {"INSERT INTO Connection VALUES ('Sales', 'POSTGRES', "
                                            "'db1', 'YES', 'NO', 'sales', 'NO', 'YES', '')"}}),
                             r, message),
              0);
    // The refresh's request, as the data object sends it: lower-case section words, a long in
    // (1, 2), the form as the table.
    TextGrid g = TextGrid::Of({{"SELECT"},
                               {"options"},
                               {"table", "Connection", "Form"},
                               {"columns", "ConnectName", "Model", "Server", "ServerID", "ServerPW",
                                "Database", "DatabaseID", "DatabasePW", "CharSet"},
                               {"attributes"},
                               {"join"},
                               {"where"}});
    // Rows and columns count from 1, so this is the cell beside SELECT.
    g.Set(1, 2, Cell::Long(1));
    // No file is named here; the engine picks the document file itself. The model is also written
    // in mixed case.
    ConnectionSpec dravi = Spec("Dravi", "[Local]", "");
    TextReply rows;
    ASSERT_EQ(engine.Execute(dravi, g, rows, message), 0) << message;
    // The bar at the end is followed by the empty CharSet, which is an empty text; a null would
    // print as "-".
    EXPECT_EQ(rows.rows, std::vector<std::string>{"Sales|POSTGRES|db1|YES|NO|sales|NO|YES|"});
    // The same kind of command worked on this file through LOCAL, so the refusal comes from the
    // model and not from the file.
    EXPECT_EQ(
        engine.Execute(dravi, TextGrid::Of({{"VENDOR_COMMAND", "1"}, {"DELETE FROM Connection"}}),
                       r, message),
        kStatusUnsupported);
}

TEST(Models, CorvaneWritesDelimitedFilesUnderBareNames) {
    TempDir dir;
    Engine engine(dir.path);
    // The grid holds the command, the file name, then the names, types and sizes of the columns,
    // and the data from the sixth row on. Cells are built one by one because the values must keep
    // their types.
    TextGrid g({{Cell::Text("EXPORT"), Cell::Text("1")},
                {Cell::Long(1), Cell::Text("out")},
                {Cell::Text("NAME"), Cell::Text("N")},
                {Cell::Text("TEXT"), Cell::Text("INTEGER")},
                {Cell::Long(20), Cell::Long(4)},
                {Cell::Text("a,\"b\""), Cell::Long(7)},
                {Cell{}, Cell::Double(2.5)}});
    TextReply r;
    std::string message;
    ConnectionSpec corvane = Spec("Corvane", "", dir.path);
    ASSERT_EQ(engine.Execute(corvane, g, r, message), 0) << message;
    // The request said only "out"; the extension is added by the export.
    std::ifstream in(dir.path + "/out.csv");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the names and the data reach the file. The text a,"b" holds a comma and quotes, so it
    // is enclosed and its quotes are doubled. The empty cell leaves nothing before its comma, and
    // 2.5 is written in full although its column is called INTEGER.
    EXPECT_EQ(text, "NAME,N\r\n\"a,\"\"b\"\"\",7\r\n,2.5\r\n");
    // Replaces the file name in the same grid, so the path in the name is the only thing that can
    // cause the refusal.
    g.Set(2, 2, Cell::Text("../escape"));
    EXPECT_EQ(engine.Execute(corvane, g, r, message), kStatusFile);
}

}  // namespace
}  // namespace merok::qrlmq
