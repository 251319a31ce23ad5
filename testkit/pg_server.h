// A private PostgreSQL server for tests: initdb and pg_ctl on a temporary directory,
// listening only on a Unix socket in that directory under a random port number, with a
// random password for its one user; stopped and removed when the object goes. Run as root,
// the server runs as the user nobody. A server that cannot start throws, so a test fails.
#pragma once

#include <string>
#include <vector>

namespace merok::testkit {

class PgServer {
public:
    PgServer();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    const std::string& socket_dir() const { return dir_; }
    int port() const { return port_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // "socket directory:port", the form the query engine takes as a server.
    std::string server() const { return dir_ + ":" + std::to_string(port_); }

private:
    int Run(const std::string& program, const std::vector<std::string>& args) const;

    std::string bin_, dir_, user_ = "merok", password_;
    int port_ = 0;
    bool started_ = false;
};

}  // namespace merok::testkit
