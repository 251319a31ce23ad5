// A session of the query engine on one database, for tests that make fixture tables and read
// rows back the way the system itself reaches the database (only the engine links SQLite and
// libpq). Failures are reported as test failures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outside/qrlmat/qrlmat.h"

namespace merok::testkit {

class PgServer;

class SqlSession {
public:
    // An SQLite file (created when missing).
    explicit SqlSession(const std::string& file);
    // The "postgres" database of a private server.
    explicit SqlSession(const PgServer& server);
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    // Runs a statement; answers the engine's message, empty on success.
    std::string Run(const std::string& sql);
    // Runs a query and answers its data rows as texts (NULL as the empty text).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);

private:
    MatrixHandle Execute(const char* word, const std::string& sql, std::string* message);

    std::uint32_t handle_ = 0;
    std::vector<std::vector<std::string>> connection_;
};

}  // namespace merok::testkit
