// The query engine: one session per query handle, running requests over a connection's
// levels, with the open databases pooled and counted by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/outside/qrlmq/database.h"
#include "platform/outside/qrlmq/request_syntax.h"

namespace merok::qrlmq {

// One level of a connection matrix (rows 2 to 4): kind, value, ID, password.
struct Level {
    std::string kind, value, id, password;
};

// A connection matrix as the engine reads it.
struct ConnectionSpec {
    std::string charset;
    std::vector<Level> levels;  // as many as the matrix has rows below row 1
    ~ConnectionSpec();
};

// Where a request's answer goes: the result's header cells and its rows.
class Reply : public ResultSink {
public:
    virtual void QueryText(std::string_view text) = 0;  // cell (1, 1)
    virtual void Note(std::string_view text) = 0;       // cell (2, 1)
};

enum class Model { kLocal, kPostgres, kDravi, kCorvane };

class Engine {
public:
    // base: the directory relative database and connection files are found in.
    explicit Engine(std::string base);
    ~Engine();

    // Runs one request; 0, or a status with its message (never holding a password).
    std::uint16_t Execute(const ConnectionSpec& spec, const Grid& request, Reply& reply,
                          std::string& message);
    // Closes every pooled connection.
    void CloseAll();

    // The pool, for tests: how many connections are open, and the references of the one
    // that a connection matrix names (-1 when none is open).
    std::size_t OpenCount() const;
    int References(const ConnectionSpec& spec) const;
    // Whether the last request opened the connection for a password the matrix held (so
    // the caller may wipe the matrix's password cell).
    bool UsedPassword() const { return used_password_; }

private:
    struct Pooled;
    struct Target;

    Target Resolve(const ConnectionSpec& spec) const;
    std::string PoolKey(const Target& t) const;
    Pooled* Find(const Target& t) const;
    std::unique_ptr<Connection> Open(const Target& t);
    void Run(const ConnectionSpec& spec, const Grid& request, Reply& reply);
    void RunLevel(const std::string& word, const Target& t, const Grid& request, Reply& reply);
    void Browse(const Target& t, const ConnectionSpec& spec, std::string_view what, Reply& reply);
    void Export(const Target& t, const Grid& request, Reply& reply);

    std::string base_;
    std::vector<std::unique_ptr<Pooled>> pool_;
    bool used_password_ = false;
};

// A fetched value as the cell a result keeps for a column of that type (ColumnDataType):
// numbers as numbers, dates as days, texts that are neither stay texts.
Cell ResultCell(const RowView& row, int i, int type_code);
// The same, handing the cell's kind, text (texts and bytes, valid for the call) and number to
// put without copying the text.
void ConvertCell(const RowView& row, int i, int type_code,
                 void (*put)(void* context, Cell::Kind kind, std::string_view text, double number),
                 void* context);

// The edit of one row, on an open connection (one transaction).
void RunEdit(Connection& c, const EditTree& tree, Reply& reply);

}  // namespace merok::qrlmq
