// SQLite connections: the embedded database of model "LOCAL" and the connection file of
// "DRAVI". Only this module includes SQLite.
#include <sqlite3.h>

#include <cstring>

#include "platform/outside/qrlmq/database.h"
#include "platform/outside/qrlmq/request_syntax.h"

namespace merok::qrlmq {

// The bytes are overwritten through a volatile pointer, so the compiler cannot drop the writes as
// dead stores before the clear. The clear comes last because the loop is bounded by size().
void Wipe(std::string& s) noexcept {
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
    s.clear();
}

namespace {

// A view of the statement's current row, not a copy. One object serves every row of a result,
// because Step moves the statement on underneath it.
class SqliteRow : public RowView {
public:
    // The type list starts as zeros, which is none of SQLite's type codes (1 to 5), so Text on a
    // column not yet asked about reads it as text.
    explicit SqliteRow(sqlite3_stmt* st)
        : st_(st), n_(sqlite3_column_count(st)), types_(static_cast<std::size_t>(n_)) {}
    int Count() const override { return n_; }
    // Each value's type is asked for once; Text then reads it as what it is.
    Value::Kind KindOf(int i) const override {
        // The type has to be read before the value: sqlite3_column_text may convert the value in
        // place, and the type SQLite reports after a conversion is undefined.
        int t = sqlite3_column_type(st_, i);
        types_[static_cast<std::size_t>(i)] = t;
        switch (t) {
            case SQLITE_INTEGER:
                return Value::Kind::kInteger;
            case SQLITE_FLOAT:
                return Value::Kind::kReal;
            case SQLITE_BLOB:
                return Value::Kind::kBytes;
            case SQLITE_NULL:
                return Value::Kind::kNull;
        }
        return Value::Kind::kText;
    }
    // The view points into SQLite's own memory and ends with the next step, so a sink that keeps a
    // value must copy it.
    std::string_view Text(int i) const override {
        const void* p = types_[static_cast<std::size_t>(i)] == SQLITE_BLOB
                            ? sqlite3_column_blob(st_, i)
                            : sqlite3_column_text(st_, i);
        // The length is asked for after the pointer, because reading as text may convert the value
        // and the length is that of the converted form: the integer 1200 gives 4 bytes.
        int n = sqlite3_column_bytes(st_, i);
        // SQLite gives a null pointer for NULL and for an empty blob alike; both become an empty
        // view, and only KindOf tells them apart.
        return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string_view();
    }
    std::int64_t Integer(int i) const override { return sqlite3_column_int64(st_, i); }
    double Real(int i) const override { return sqlite3_column_double(st_, i); }

private:
    sqlite3_stmt* st_;
    int n_;
    // One entry per column, overwritten row by row. KindOf has to be called again on each new row
    // before Text, or a blob may be read by the type of the row before.
    mutable std::vector<int> types_;
};

// Finalizes the statement on every way out, including the throws in Prepare, Bind and Step.
struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// The type name decides first and the declared length counts only for what remains: VARCHAR(20)
// seen as TEXT gives 20, while DATE and DATETIME both give 8 through the prefix test.
std::int32_t DeclaredSize(const char* decl, const std::string& type_name) {
    if (type_name == "INTEGER") return 4;
    if (type_name == "DOUBLE" || type_name == "NUMBER" || type_name.rfind("DATE", 0) == 0 ||
        type_name == "TIME")
        return 8;
    if (type_name == "BYTE") return 0;
    if (decl) {
        const char* p = std::strchr(decl, '(');
        if (p) {
            // The number ends at the first character that is not a digit, so "(10,2)" reads as 10.
            // Text without digits reads as 0 and falls through to 32000, as does a length of 65536
            // or more.
            long n = std::strtol(p + 1, nullptr, 10);
            if (n > 0 && n < 65536) return static_cast<std::int32_t>(n);
        }
    }
    return 32000;
}

// Owns the database handle. Built statements and vendor texts share Prepare and Step; they differ
// in the status of a compile error and in the checks made before the first step.
class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override { sqlite3_close_v2(db_); }

    Dialect dialect() const override { return Dialect::kSqlite; }

    RunResult Run(const Statement& s, ResultSink* sink, const RunOptions& o) override {
        Stmt st = Prepare(s.text, true);
        Bind(st.get(), s.params);
        return Step(st.get(), sink, o);
    }

    RunResult RunVendor(std::string_view text, bool read_only, ResultSink* sink,
                        const RunOptions& o) override {
        Stmt st = Prepare(text, false);
        // SQLite judges the compiled statement, not its wording, and nothing has run yet at this
        // point, so a refused DELETE has changed nothing.
        if (read_only && !sqlite3_stmt_readonly(st.get()))
            throw RequestError(kStatusVendorRefused, "the text is not a query");
        // SQLite treats an unbound parameter as NULL, so a vendor text holding one would run and
        // quietly answer something else.
        if (sqlite3_bind_parameter_count(st.get()))
            throw RequestError(kStatusVendorRefused, "the text has parameters");
        return Step(st.get(), sink, o);
    }

    // IMMEDIATE takes the write lock at the start, so a second writer waits here and not halfway
    // through, when a read has to become a write.
    void Begin() override { Exec("BEGIN IMMEDIATE"); }
    void Commit() override { Exec("COMMIT"); }
    // SQLite ends the transaction by itself after some errors, and a ROLLBACK would then fail; the
    // autocommit flag tells whether there is still one to end.
    void Rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool InTransaction() override { return !sqlite3_get_autocommit(db_); }

private:
    // The message belongs to the handle and may be replaced by the next call on it, so this must
    // directly follow the call that failed.
    [[noreturn]] void Fail(std::uint16_t status) {
        throw RequestError(status, sqlite3_errmsg(db_));
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(kStatusDatabase);
    }
    // One statement, nothing after it but blanks and semicolons.
    Stmt Prepare(std::string_view text, bool ours) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (text.size() > 1000000) throw RequestError(kStatusVendorRefused, "statement too long");
        int rc =
            sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), 0, &raw, &tail);
        // Wrapped before the result is looked at, so that each throw below releases the statement.
        Stmt st(raw);
        if (rc != SQLITE_OK) Fail(ours ? kStatusDatabase : kStatusVendorRefused);
        // A text of blanks or comments alone compiles without error but yields no statement.
        if (!st) throw RequestError(kStatusVendorRefused, "no statement");
        // The tail starts after the first statement's semicolon: "SELECT 1; " passes, "SELECT 1;
        // DELETE ..." stops at the D. A comment after the semicolon is refused too.
        for (const char* p = tail; p && p < text.data() + text.size(); ++p)
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
                throw RequestError(kStatusVendorRefused, "more than one statement");
        return st;
    }
    void Bind(sqlite3_stmt* st, const std::vector<Value>& params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            const Value& v = params[i];
            // SQLite numbers parameters from 1, the vector from 0.
            int k = static_cast<int>(i + 1), rc = SQLITE_OK;
            switch (v.kind) {
                case Value::Kind::kNull:
                    rc = sqlite3_bind_null(st, k);
                    break;
                case Value::Kind::kInteger:
                    rc = sqlite3_bind_int64(st, k, v.integer);
                    break;
                case Value::Kind::kReal:
                    rc = sqlite3_bind_double(st, k, v.real);
                    break;
                case Value::Kind::kText:
                    // SQLITE_TRANSIENT makes SQLite take its own copy, so the values need not
                    // outlive this call.
                    rc = sqlite3_bind_text64(st, k, v.text.data(), v.text.size(), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                    break;
                case Value::Kind::kBytes:
                    rc = sqlite3_bind_blob64(st, k, v.text.data(), v.text.size(), SQLITE_TRANSIENT);
                    break;
            }
            if (rc != SQLITE_OK) Fail(kStatusDatabase);
        }
    }
    // The first step runs before the sink hears of the fields, because a column without a hint or
    // a declared type takes its type from the first row.
    RunResult Step(sqlite3_stmt* st, ResultSink* sink, const RunOptions& o) {
        RunResult r;
        int columns = sqlite3_column_count(st);
        // Tells that the statement has result columns; a select that finds nothing sets it too.
        r.had_rows = columns > 0;
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(kStatusDatabase);
        if (!columns) {
            r.rows = sqlite3_changes64(db_);
            return r;
        }
        SqliteRow row(st);
        if (sink) {
            std::vector<FieldInfo> fields(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i) {
                FieldInfo& f = fields[static_cast<std::size_t>(i)];
                const ResultColumnHint* h = o.hints && static_cast<std::size_t>(i) < o.hints->size()
                                                ? &(*o.hints)[static_cast<std::size_t>(i)]
                                                : nullptr;
                const char* name = sqlite3_column_name(st, i);
                f.name = h && !h->name.empty() ? h->name : name ? name : "";
                // Null for an expression: SQLite knows a declared type only for a column taken
                // straight from a table.
                const char* decl = sqlite3_column_decltype(st, i);
                if (h && !h->type_name.empty())
                    f.type_name = h->type_name;
                else if (decl)
                    f.type_name = TypeNameOfDeclared(decl);
                if (f.type_name.empty()) {
                    // An expression: the type of its first value.
                    Value::Kind k = rc == SQLITE_ROW ? row.KindOf(i) : Value::Kind::kText;
                    f.type_name = k == Value::Kind::kInteger ? "INTEGER"
                                  : k == Value::Kind::kReal  ? "DOUBLE"
                                  : k == Value::Kind::kBytes ? "BYTE"
                                                             : "TEXT";
                }
                f.size = DeclaredSize(decl, f.type_name);
            }
            sink->Fields(fields);
        }
        while (rc == SQLITE_ROW) {
            // Checked before the row is handed over: with a limit of 2 and three rows, two reach
            // the sink and the third only sets the flag.
            if (o.limit > 0 && r.rows >= o.limit) {
                r.more = true;
                break;
            }
            if (sink) sink->Row(row);
            ++r.rows;
            rc = sqlite3_step(st);
        }
        // A failure between rows throws after the sink has already received the earlier ones.
        // Leaving the loop at the limit keeps SQLITE_ROW, which is no error.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(kStatusDatabase);
        return r;
    }

    sqlite3* db_;
};

}  // namespace

std::unique_ptr<Connection> OpenSqlite(const std::string& path, bool read_only) {
    sqlite3* db = nullptr;
    // A missing file is created when opened for writing and is an error when opened read-only.
    int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // SQLite takes no lock of its own on this connection, so two threads must not use it at the
    // same time.
    flags |= SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still returns a handle, which holds the message and must be
        // closed; the message is copied out first. The handle is null only when memory ran out.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw RequestError(kStatusConnect, message);
    }
    // Statements of a database file cannot reach outside it: no extensions, no writes to
    // the schema tables, no functions with side effects called from its schema.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A statement that meets another connection's lock keeps trying for up to 5000 ms before it
    // fails.
    sqlite3_busy_timeout(db, 5000);
    // LIKE tells case apart, as on PostgreSQL.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    // A file that is not a database fails here, not at the first request.
    if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw RequestError(kStatusConnect, message);
    }
    return std::make_unique<SqliteConnection>(db);
}

}  // namespace merok::qrlmq
