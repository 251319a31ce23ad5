// PostgreSQL connections through libpq: values sent as parameters; a query's rows fetched
// through a cursor in pipelined blocks, other statements' rows one at a time (single-row
// mode), so a large result is never held twice.
#include <strings.h>
#include <libpq-fe.h>

#include <cstring>
#include <deque>

#include "platform/outside/qrlmq/database.h"
#include "platform/outside/qrlmq/request_syntax.h"

namespace merok::qrlmq {

namespace {

struct ResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

// A view of one row inside a PGresult it does not own. It is good only while that result is held;
// Collect and Fetch point the same object at row after row.
class PgRow : public RowView {
public:
    void Set(PGresult* r, int row) { r_ = r, row_ = row; }
    int Count() const override { return PQnfields(r_); }
    // Statements are sent with result format 0, text, so every value that is not null arrives as
    // characters, and Integer and Real parse them on demand.
    Value::Kind KindOf(int i) const override {
        return PQgetisnull(r_, row_, i) ? Value::Kind::kNull : Value::Kind::kText;
    }
    std::string_view Text(int i) const override {
        return {PQgetvalue(r_, row_, i), static_cast<std::size_t>(PQgetlength(r_, row_, i))};
    }
    std::int64_t Integer(int i) const override {
        return std::strtoll(PQgetvalue(r_, row_, i), nullptr, 10);
    }
    double Real(int i) const override { return std::strtod(PQgetvalue(r_, row_, i), nullptr); }

private:
    PGresult* r_ = nullptr;
    int row_ = 0;
};

// libpq's messages without their line end.
std::string Trimmed(std::string m) {
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

// Type names of the result's type row from the server's type ids.
std::string TypeNameOfOid(Oid oid) {
    // Fixed ids of the server's built-in types; one not listed here, such as an array or an enum,
    // is named TEXT.
    switch (oid) {
        case 16:
        case 20:
        case 21:
        case 23:
        case 26:
            return "INTEGER";
        case 700:
        case 701:
            return "DOUBLE";
        case 1700:
            return "NUMBER";
        case 1082:
            return "DATE";
        case 1083:
        case 1266:
            return "TIME";
        case 1114:
        case 1184:
            return "DATETIME";
        case 17:
            return "BYTE";
    }
    return "TEXT";
}

// fmod is the server's type modifier: for character types the declared length plus 4, so
// varchar(50) comes as 54 and gives 50. Without a declared length it is -1 and the size becomes
// 32000.
std::int32_t SizeOf(Oid oid, int fmod, const std::string& type_name) {
    if (type_name == "INTEGER") return 4;
    if (type_name == "TEXT") return (oid == 1043 || oid == 1042) && fmod > 4 ? fmod - 4 : 32000;
    if (type_name == "BYTE") return 0;
    return 8;
}

bool StartsWithWord(std::string_view text, std::initializer_list<const char*> words) {
    // Blanks and opening parentheses are passed over, so "(SELECT 1) UNION ..." is seen as SELECT.
    // A text that then starts with anything but a letter leaves an empty word, which matches
    // nothing.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                               text[i] == '\n' || text[i] == '('))
        ++i;
    std::size_t b = i;
    while (i < text.size() &&
           ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
        ++i;
    for (const char* w : words)
        if (EqualsNoCase(text.substr(b, i - b), w)) return true;
    return false;
}

class PgConnection : public Connection {
public:
    explicit PgConnection(PGconn* c) : c_(c) {}
    ~PgConnection() override { PQfinish(c_); }

    Dialect dialect() const override { return Dialect::kPostgres; }

    RunResult Run(const Statement& s, ResultSink* sink, const RunOptions& o) override {
        std::vector<const char*> values(s.params.size());
        std::vector<int> lengths(s.params.size()), formats(s.params.size());
        // Owns the characters that values points into. It gets its full size before the loop, so
        // no string moves while libpq still needs the pointers.
        std::vector<std::string> texts(s.params.size());
        for (std::size_t i = 0; i < s.params.size(); ++i) {
            const Value& v = s.params[i];
            switch (v.kind) {
                case Value::Kind::kNull:
                    values[i] = nullptr;
                    continue;
                case Value::Kind::kReal: {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%.17g", v.real);
                    texts[i] = buf;
                    break;
                }
                case Value::Kind::kBytes:
                    // Format 1 sends the bytes raw with their length, so NULs inside them survive
                    // and the check below leaves them out.
                    formats[i] = 1;
                    [[fallthrough]];
                default:
                    texts[i] = v.text;
            }
            // A text parameter is read by libpq up to its first NUL, so the rest of such a value
            // would be lost silently.
            if (!formats[i] && texts[i].find('\0') != std::string::npos)
                throw RequestError(kStatusDatabase, "a text value holds a NUL");
            values[i] = texts[i].c_str();
            lengths[i] = static_cast<int>(texts[i].size());
        }
        if (sink && o.cursor) return Fetch(s, values, lengths, formats, sink, o);
        if (!PQsendQueryParams(c_, s.text.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), lengths.data(), formats.data(), 0))
            Fail(kStatusDatabase);
        return Collect(sink, o);
    }

    // Prepares the text under the empty name, checks it while nothing has run yet, then executes
    // it through Collect. With read_only it runs inside its own read-only transaction, which is
    // rolled back whether it succeeds or not.
    RunResult RunVendor(std::string_view text, bool read_only, ResultSink* sink,
                        const RunOptions& o) override {
        std::string sql(text);
        if (sql.find('\0') != std::string::npos)
            throw RequestError(kStatusVendorRefused, "the text holds a NUL");
        if (read_only) {
            // This looks only at the first word. WITH can still lead to a DELETE or INSERT; the
            // read-only transaction makes the server refuse those with state 25006, which Collect
            // turns into kStatusVendorRefused.
            if (!StartsWithWord(sql, {"SELECT", "WITH", "VALUES", "TABLE"}))
                throw RequestError(kStatusVendorRefused, "the text is not a query");
            // The ROLLBACK at the end would undo the caller's own work if it ran inside the
            // caller's transaction.
            if (InTransaction()) throw RequestError(kStatusVendorRefused, "a transaction is open");
        }
        // The read-only transaction first: a simple query drops the unnamed statement.
        if (read_only) Simple("BEGIN READ ONLY");
        try {
            // A prepared statement holds exactly one statement.
            Result prep(PQprepare(c_, "", sql.c_str(), 0, nullptr));
            if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK) Fail(kStatusVendorRefused);
            Result desc(PQdescribePrepared(c_, ""));
            if (PQresultStatus(desc.get()) != PGRES_COMMAND_OK) Fail(kStatusVendorRefused);
            if (PQnparams(desc.get()) != 0)
                throw RequestError(kStatusVendorRefused, "the text has parameters");
            if (!PQsendQueryPrepared(c_, "", 0, nullptr, nullptr, nullptr, 0))
                Fail(kStatusDatabase);
            RunResult r = Collect(sink, o);
            if (read_only) Simple("ROLLBACK");
            return r;
        } catch (...) {
            if (read_only) Rollback();
            throw;
        }
    }

    void Begin() override { Simple("BEGIN"); }
    void Commit() override { Simple("COMMIT"); }
    void Rollback() noexcept override {
        // Also reached after a failed statement, where the status is not idle until the ROLLBACK;
        // when idle nothing is sent. Errors are dropped, as this runs inside catch blocks and must
        // not throw.
        if (PQtransactionStatus(c_) != PQTRANS_IDLE) PQclear(PQexec(c_, "ROLLBACK"));
    }
    bool InTransaction() override { return PQtransactionStatus(c_) != PQTRANS_IDLE; }

private:
    [[noreturn]] void Fail(std::uint16_t status) {
        std::string m = PQerrorMessage(c_);
        m = Trimmed(std::move(m));
        throw RequestError(status, m);
    }
    void Simple(const char* sql) {
        Result r(PQexec(c_, sql));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(kStatusDatabase);
    }
    RunResult Collect(ResultSink* sink, const RunOptions& o) {
        RunResult out;
        // Works only between the send and the first PQgetResult, so it has to stand here. Each row
        // then comes as a PGRES_SINGLE_TUPLE, and an empty PGRES_TUPLES_OK closes the set.
        PQsetSingleRowMode(c_);
        bool fields_sent = false, failed = false, cancelled = false;
        std::string error;
        PgRow row;
        while (PGresult* raw = PQgetResult(c_)) {
            Result r(raw);
            ExecStatusType st = PQresultStatus(raw);
            if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
                out.had_rows = true;
                if (failed || cancelled) continue;
                // The closing PGRES_TUPLES_OK also carries the columns, so a query without rows
                // still gives its field names.
                if (!fields_sent && sink) {
                    SendFields(raw, sink, o);
                    fields_sent = true;
                }
                if (st == PGRES_TUPLES_OK) continue;
                // Checked before the row is passed on: with a limit of 3 the sink gets three rows,
                // and only the arrival of a fourth sets more. A result of exactly three rows is
                // therefore not marked as cut.
                if (o.limit > 0 && out.rows >= o.limit) {
                    out.more = true;
                    // The rest is not wanted: ask the server to stop sending it.
                    if (PGcancel* c = PQgetCancel(c_)) {
                        char buf[256];
                        PQcancel(c, buf, sizeof buf);
                        PQfreeCancel(c);
                    }
                    // The cancel normally comes back as an error result; the flag keeps that from
                    // being taken for a failure.
                    cancelled = true;
                    continue;
                }
                row.Set(raw, 0);
                if (sink) sink->Row(row);
                ++out.rows;
            } else if (st == PGRES_COMMAND_OK) {
                const char* n = PQcmdTuples(raw);
                // The count of changed rows comes as text and is empty for statements without one,
                // such as CREATE TABLE, which gives 0.
                out.rows = n && *n ? std::strtoll(n, nullptr, 10) : 0;
            } else if (!cancelled) {
                failed = true;
                error = PQresultErrorMessage(raw);
                const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
                sqlstate_ = state ? state : "";
            }
        }
        if (failed) {
            // 25006: a change tried in a read-only transaction.
            throw RequestError(sqlstate_ == "25006" ? kStatusVendorRefused : kStatusDatabase,
                               Trimmed(error));
        }
        return out;
    }
    // A query's rows through a cursor, a block at a time: fewer and larger results than
    // single-row mode, and still never the whole result at once.
    RunResult Fetch(const Statement& s, const std::vector<const char*>& values,
                    const std::vector<int>& lengths, const std::vector<int>& formats,
                    ResultSink* sink, const RunOptions& o) {
        // Blocks small enough for the socket buffers, four in flight: the server writes the
        // next ones while this one goes into the sink.
        constexpr int kBlock = 2000, kFlight = 4;
        // A cursor declared without HOLD lives only inside a transaction, so one is opened here if
        // the caller has none; only that one is committed or rolled back below.
        bool own = !InTransaction();
        if (own) Simple("BEGIN");
        RunResult out;
        out.had_rows = true;
        try {
            std::string declare = "DECLARE merok_rows NO SCROLL CURSOR FOR " + s.text;
            Result d(PQexecParams(c_, declare.c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), lengths.data(), formats.data(), 0));
            if (PQresultStatus(d.get()) != PGRES_COMMAND_OK) FailWith(d.get());
            // The FETCHes are pipelined (libpq's pipeline mode).
            std::string fetch = "FETCH FORWARD " + std::to_string(kBlock) + " FROM merok_rows";
            if (!PQenterPipelineMode(c_)) Fail(kStatusDatabase);
            int in_flight = 0;
            bool ended = false, failed = false;
            std::string error;
            // The flush request makes the server send out its answer without waiting for a sync,
            // and PQflush pushes the request to the socket. in_flight counts the FETCHes whose
            // answer has not been read.
            auto send = [&] {
                if (!PQsendQueryParams(c_, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr,
                                       0) ||
                    !PQsendFlushRequest(c_) || PQflush(c_) != 0)
                    return false;
                ++in_flight;
                return true;
            };
            bool ok = true;
            for (int f = 0; f < kFlight && ok; ++f) ok = send();
            PgRow row;
            bool fields_sent = false;
            while (ok && in_flight > 0) {
                Result r(PQgetResult(c_));
                if (!r) continue;  // the end of one FETCH's results
                --in_flight;
                while (PGresult* extra = PQgetResult(c_)) PQclear(extra);
                if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
                    failed = true;
                    error = PQresultErrorMessage(r.get());
                    break;
                }
                int n = PQntuples(r.get());
                // A full block means more may follow, so one new FETCH replaces the one just read.
                // For 5000 rows the blocks hold 2000, 2000 and 1000; the short one ends the
                // sending, and the FETCHes still in flight come back empty.
                if (!ended && n == kBlock && !out.more) ok = send();
                if (n < kBlock) ended = true;
                if (!fields_sent) {
                    SendFields(r.get(), sink, o);
                    fields_sent = true;
                }
                for (int k = 0; k < n && !out.more; ++k) {
                    if (o.limit > 0 && out.rows >= o.limit) {
                        out.more = true;
                        break;
                    }
                    row.Set(r.get(), k);
                    sink->Row(row);
                    ++out.rows;
                }
            }
            // Whatever is still coming is read and dropped; the pipeline ends at a sync.
            PQpipelineSync(c_);
            // After an error the server skips the remaining FETCHes up to the sync, and libpq
            // reports them as aborted. The nulls between results are not the end here, only
            // PGRES_PIPELINE_SYNC is.
            while (true) {
                PGresult* r = PQgetResult(c_);
                if (!r) continue;
                ExecStatusType st = PQresultStatus(r);
                PQclear(r);
                if (st == PGRES_PIPELINE_SYNC) break;
            }
            // Pipeline mode can be left only once everything is read, and PQexec, which Simple
            // uses, is refused while it is on.
            PQexitPipelineMode(c_);
            if (failed || !ok) {
                throw RequestError(kStatusDatabase,
                                   Trimmed(error.empty() ? PQerrorMessage(c_) : error));
            }
            Simple("CLOSE merok_rows");
            if (own) Simple("COMMIT");
        } catch (...) {
            if (own) Rollback();
            throw;
        }
        return out;
    }
    [[noreturn]] void FailWith(PGresult* r) {
        std::string m = PQresultErrorMessage(r);
        m = Trimmed(std::move(m));
        throw RequestError(kStatusDatabase, m);
    }
    void SendFields(PGresult* r, ResultSink* sink, const RunOptions& o) {
        int n = PQnfields(r);
        std::vector<FieldInfo> fields(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            FieldInfo& f = fields[static_cast<std::size_t>(i)];
            // Hints go by position and may be fewer than the columns; an empty name or type in one
            // falls back to the server's.
            const ResultColumnHint* h = o.hints && static_cast<std::size_t>(i) < o.hints->size()
                                            ? &(*o.hints)[static_cast<std::size_t>(i)]
                                            : nullptr;
            f.name = h && !h->name.empty() ? h->name : PQfname(r, i);
            f.type_name = h && !h->type_name.empty() ? h->type_name : TypeNameOfOid(PQftype(r, i));
            // The size is the database column's, whatever type the request named for it.
            f.size = SizeOf(PQftype(r, i), PQfmod(r, i), TypeNameOfOid(PQftype(r, i)));
        }
        sink->Fields(fields);
    }

    PGconn* c_;
    std::string sqlstate_;
};

}  // namespace

// Splits the server text, connects with separate keywords and sorts a failure into missing
// credentials, refused credentials or anything else. p is a copy, so its password can be wiped
// here.
std::unique_ptr<Connection> OpenPostgres(ConnectParams p) {
    std::string host = p.server, port;
    std::size_t colon = host.rfind(':');
    // Only digits after the last colon count as a port: "db1:5433" gives host db1 and port 5433,
    // while a socket directory without a colon stays whole.
    if (colon != std::string::npos && colon + 1 < host.size() &&
        host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    // "ANSI", the character set connections name by default, is the system's text.
    std::string encoding = p.charset.empty() || strcasecmp(p.charset.c_str(), "ANSI") == 0 ? "WIN1252" : p.charset;
    std::vector<const char*> keys, values;
    // A deque does not move its elements on push_back; in a vector a short string's characters
    // would move with it and leave the pointers in values dangling.
    std::deque<std::string> kept;  // the texts the values point into
    auto add = [&](const char* k, std::string v) {
        if (v.empty()) return;
        kept.push_back(std::move(v));
        keys.push_back(k);
        values.push_back(kept.back().c_str());
    };
    add("host", host);
    add("port", port);
    add("dbname", p.database);
    add("user", p.user);
    add("password", p.password);
    add("client_encoding", encoding);
    add("connect_timeout", "10");
    // Dates come back as ISO texts whatever the server's defaults.
    add("options", p.read_only ? "-c datestyle=ISO,YMD -c default_transaction_read_only=on"
                               : "-c datestyle=ISO,YMD");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: a database name is a name, never a connection string.
    PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
    Wipe(p.password);
    for (std::string& k : kept) Wipe(k);
    if (!c) throw RequestError(kStatusConnect, "out of memory");
    if (PQstatus(c) != CONNECTION_OK) {
        std::string m = PQerrorMessage(c);
        m = Trimmed(std::move(m));
        bool needs = PQconnectionNeedsPassword(c), used = PQconnectionUsedPassword(c);
        bool refused = m.find("authentication failed") != std::string::npos;
        PQfinish(c);
        // needs means that the server asked for a password and none was given, used that one was
        // sent. The number also tells whether a user was named: 2 with and 3 without in the first
        // case, 4 with and 1 without in the second.
        if (needs) throw CredentialError(p.user.empty() ? 3 : 2, m);
        if (used || refused) throw CredentialError(p.user.empty() ? 1 : 4, m);
        throw RequestError(kStatusConnect, m);
    }
    return std::make_unique<PgConnection>(c);
}

}  // namespace merok::qrlmq
