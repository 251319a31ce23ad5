/*
 * Runs SQL text through the query engine for tests, against a local database file or a private
 * PostgreSQL server. The constructors only open an engine handle and store the connection as rows
 * of text; Execute builds the matrices from them for each statement. Run gives back the engine's
 * message, while Rows expects that message to be empty and copies the result's cells into strings.
 */
#include "testkit/sql_session.h"

#include <gtest/gtest.h>

#include "platform/outside/qrlmat/string_matrix.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "testkit/pg_server.h"

namespace merok::testkit {
SqlSession::SqlSession(const std::string& file) {
    EXPECT_EQ(QrlMqInit(&handle_, nullptr), 0);
    connection_ = {{"Connect"}, {"", "Model", "LOCAL"}, {"", "Server", "LOCAL"}, {"", "Database", file}};
}

SqlSession::SqlSession(const PgServer& server) {
    EXPECT_EQ(QrlMqInit(&handle_, nullptr), 0);
    connection_ = {{"Connect"},
                   {"", "Model", "POSTGRES"},
                   {"", "Server", server.server(), server.user(), server.password()},
                   {"", "Database", "postgres", server.user(), server.password()}};
}

SqlSession::~SqlSession() {
    QrlMqTerm(handle_, nullptr);
}

// The caller owns the returned matrix and must destroy it, as Run and Rows do; the two input
// matrices are destroyed here.
MatrixHandle SqlSession::Execute(const char* word, const std::string& sql, std::string* message) {
    // A fresh connection matrix each time: the engine takes the password out of the one it used.
    MatrixHandle connection = MatrixOfTexts(0, connection_);
    MatrixHandle request = MatrixOfTexts(2, {{word, "1"}, {sql}}), result{};
    char text[kQrlMqMessageSize] = "";
    QrlMqExecute(handle_, connection, request, &result, text);
    MatrixDestroy(request);
    MatrixDestroy(connection);
    *message = text;
    return result;
}

std::string SqlSession::Run(const std::string& sql) {
    std::string message;
    MatrixDestroy(Execute("VENDOR_COMMAND", sql, &message));
    return message;
}

std::vector<std::vector<std::string>> SqlSession::Rows(const std::string& sql) {
    std::string message;
    MatrixHandle result = Execute("VENDOR_SELECT", sql, &message);
    // A failed expectation does not stop the function, so the result is still read and destroyed.
    EXPECT_EQ(message, "") << sql;
    std::vector<std::vector<std::string>> rows;
    std::int32_t count = 0, columns = 0;
    if (MatrixGetSize(result, nullptr, &count, &columns) == kMatrixOk) {
        // Rows count from 1 and the first five are skipped: a matrix of 7 rows gives two, one of 5
        // or fewer gives none.
        for (std::int32_t r = 6; r <= count; ++r) {
            auto& row = rows.emplace_back();
            for (std::int32_t c = 1; c <= columns; ++c) {
                // Cleared for each cell, so a cell that writes nothing reads as empty and not as
                // its neighbour's text.
                char buf[1024] = "";
                std::int32_t n = 0;
                MatrixGetCell(result, r, c, buf, sizeof buf, kMatrixString, &n);
                row.emplace_back(buf);
            }
        }
    }
    MatrixDestroy(result);
    return rows;
}

}  // namespace merok::testkit
