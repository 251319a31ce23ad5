// Open connections to the two databases, behind one interface: statements run with their
// bound values, rows handed to a sink one at a time as they are fetched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outside/qrlmq/sql_builder.h"

namespace merok::qrlmq {

struct FieldInfo {
    std::string name;
    std::string type_name;  // as the result's type row gives it
    std::int32_t size = 0;
};

// One fetched row. Kinds: kNull, kText (also every PostgreSQL value), kInteger, kReal,
// kBytes. A value's kind is asked for before its text.
class RowView {
public:
    virtual ~RowView() = default;
    virtual int Count() const = 0;
    virtual Value::Kind KindOf(int i) const = 0;
    virtual std::string_view Text(int i) const = 0;
    virtual std::int64_t Integer(int i) const = 0;
    virtual double Real(int i) const = 0;
};

class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void Fields(const std::vector<FieldInfo>& fields) = 0;
    virtual void Row(const RowView& row) = 0;
};

struct RunOptions {
    std::int32_t limit = 0;                                // rows handed on at most (0: all)
    const std::vector<ResultColumnHint>* hints = nullptr;  // names and types that win
    bool cursor = false;  // a query of ours: PostgreSQL may read it through a cursor
};

struct RunResult {
    std::int64_t rows = 0;  // rows handed on, or changed by a statement without rows
    bool more = false;      // the limit cut the result
    bool had_rows = false;  // the statement produced a result set
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement; rows go to the sink (null: rows are counted only).
    virtual RunResult Run(const Statement& s, ResultSink* sink, const RunOptions& o = {}) = 0;
    // Text from a user: refused (kStatusVendorRefused) unless it is exactly one statement.
    virtual RunResult RunVendor(std::string_view text, bool read_only, ResultSink* sink,
                                const RunOptions& o = {}) = 0;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // A transaction left open by a vendor command.
    virtual bool InTransaction() = 0;
};

struct ConnectParams {
    std::string server;    // PostgreSQL: host, host:port, or a socket directory (:port)
    std::string database;  // SQLite: the file; PostgreSQL: the database
    std::string user, password;
    std::string charset;
    bool read_only = false;
};

// Opening fails with RequestError (kStatusConnect), or with CredentialError when the server
// wants credentials: bits 1 the ID is missing, 2 the password is missing, 4 they were
// refused.
class CredentialError : public std::runtime_error {
public:
    CredentialError(int what, const std::string& message)
        : std::runtime_error(message), what_(what) {}
    int missing() const { return what_; }

private:
    int what_;
};

std::unique_ptr<Connection> OpenSqlite(const std::string& path, bool read_only);
std::unique_ptr<Connection> OpenPostgres(ConnectParams p);

// Overwrites a text in place before it is dropped (credentials).
void Wipe(std::string& s) noexcept;

}  // namespace merok::qrlmq
