// jorsample: runs the order-entry sample with jor. It makes a product directory (a copy of the
// program with its libraries beside it, where jor keeps its desktop file), loads the sample's
// order book into the database (an SQLite file there, or a PostgreSQL server), packs the
// application for that database with jorpack and runs jor on it there; it answers jor's status.
//
//   jorsample [--postgres | --server SERVER USER] [--dir DIR] [--prepare] [TEXT]
//
// --postgres starts a private PostgreSQL server for the run (as the tests do) and stops it
// afterwards; --server uses a running one (its password from the file PGPASSFILE names, as
// libpq reads it). --dir keeps the product directory (made when missing) instead of a
// temporary one; --prepare only makes it (program, data, application) and does not run jor.
// TEXT goes to the application after the file ("demo": it drives itself).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/outside/qrlmat/qrlmat.h"
#include "platform/outside/qrlmat/string_matrix.h"
#include "platform/outside/qrlmq/qrlmq.h"
#include "testkit/pg_server.h"

namespace fs = std::filesystem;

namespace {

struct Database {
    std::string model, server, database, user;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The statements of an SQL file: comment lines dropped, each statement ended by ";" at the
// end of a line.
std::vector<std::string> Statements(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line, statement;
    while (std::getline(in, line)) {
        if (line.rfind("--", 0) == 0) continue;
        statement += line + "\n";
        if (!line.empty() && line.back() == ';') {
            statement.erase(statement.find_last_of(';'));
            out.push_back(statement);
            statement.clear();
        }
    }
    return out;
}

// Runs the sample's SQL file through the query engine, as the application reaches the data.
bool LoadData(const Database& db, const fs::path& sql, const std::string& password) {
    std::uint32_t session = 0;
    if (QrlMqInit(&session, nullptr) != 0) return false;
    MatrixHandle connection =
        MatrixOfTexts(0, {{"Connect"}, {"", "Model", db.model}, {"", "Server", db.server},
                         {"", "Database", db.database, db.user, password}});
    bool ok = true;
    for (const std::string& statement : Statements(ReadAll(sql))) {
        MatrixHandle request = MatrixOfTexts(2, {{"VENDOR_COMMAND", "1"}, {statement}}), result{};
        char message[kQrlMqMessageSize] = "";
        if (QrlMqExecute(session, connection, request, &result, message) != 0) {
            std::fprintf(stderr, "jorsample: the sample data cannot be loaded: %s\n", message);
            ok = false;
        }
        MatrixDestroy(result);
        MatrixDestroy(request);
        if (!ok) break;
    }
    MatrixDestroy(connection);
    QrlMqTerm(session, nullptr);
    return ok;
}

// The description with the connection's levels naming the database; the server and the
// database level both carry the user (the server is reached on its own first).
std::string Described(std::string text, const Database& db) {
    const std::string block = "connection Sales\n";
    const std::size_t at = text.find(block);
    if (at == std::string::npos) return text;
    const std::size_t end = text.find("\nend", at);
    text.replace(at, end - at,
                 block + "row = Sales||ANSI|||1\nrow = |Model|" + db.model + "|||\nrow = |Server|" +
                     db.server + "|" + db.user + "||\nrow = |Database|" + db.database + "|" + db.user + "||");
    return text;
}

// The program running now: an interrupt or a termination asked of jorsample goes to it, and
// jorsample waits for its end to stop the server and remove the product directory.
volatile sig_atomic_t g_child = 0, g_stop = 0;

void PassOn(int signal) {
    if (g_child > 0) kill(g_child, signal);
    else g_stop = 1;  // before jor runs: it is not started
}

int Run(const std::vector<std::string>& argv, const fs::path& directory) {
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        if (chdir(directory.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    g_child = pid;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    g_child = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

fs::path ProgramDirectory() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

int Usage() {
    std::fputs("usage: jorsample [--postgres | --server SERVER USER] [--dir DIR] [--prepare] [TEXT]\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool own_server = false, prepare = false;
    Database db{"LOCAL", "LOCAL", "orders.db", ""};
    fs::path kept;
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--postgres") {
            own_server = true;
        } else if (a == "--server" && i + 2 < argc) {
            db = {"POSTGRES", argv[i + 1], "postgres", argv[i + 2]};
            i += 2;
        } else if (a == "--prepare") {
            prepare = true;
        } else if (a == "--dir" && i + 1 < argc) {
            kept = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            text = a;
        }
    }
    struct sigaction pass{};
    pass.sa_handler = PassOn;
    sigaction(SIGINT, &pass, nullptr);
    sigaction(SIGTERM, &pass, nullptr);
    const fs::path bin = ProgramDirectory();
    const fs::path source = MEROK_SAMPLE_SOURCE;
    std::error_code ec;
    fs::path product = kept;
    if (product.empty()) {
        std::string t = (fs::temp_directory_path() / "jorsample-XXXXXX").string();
        if (!mkdtemp(t.data())) return 127;
        product = t;
    }
    fs::create_directories(product, ec);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code e;
            if (!dir.empty()) fs::remove_all(dir, e);
        }
    } cleanup{kept.empty() ? product : fs::path()};
    // The program is copied, so that it finds its product files here; its libraries are linked.
    fs::copy_file(bin / "jor", product / "jor", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "jorsample: %s: %s\n", (bin / "jor").c_str(), ec.message().c_str());
        return 127;
    }
    for (const auto& e : fs::directory_iterator(bin, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("lib", 0) == 0 && e.path().extension() == ".so") {
            fs::remove(product / name, ec);
            fs::create_symlink(e.path(), product / name, ec);
        }
    }
    fs::remove(product / "orders.db", ec);

    std::unique_ptr<merok::testkit::PgServer> server;
    std::string password;
    if (own_server) {
        try {
            server = std::make_unique<merok::testkit::PgServer>();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "jorsample: %s\n", e.what());
            return 127;
        }
        db = {"POSTGRES", server->server(), "postgres", server->user()};
        password = server->password();
        // jor reads the password where libpq looks for it, never from its own files.
        const fs::path pgpass = product / ".pgpass";
        {
            std::ofstream out(pgpass);
            out << "*:*:*:" << db.user << ":" << password << "\n";
        }
        chmod(pgpass.c_str(), 0600);
        setenv("PGPASSFILE", pgpass.c_str(), 1);
    }
    // The query engine finds a relative SQLite file in the directory its session began in.
    if (chdir(product.c_str()) != 0) return 127;
    if (!LoadData(db, source / "orders.sql", password)) return 1;
    {
        std::ofstream out(product / "orders.txt");
        out << Described(ReadAll(source / "orders.txt"), db);
    }
    if (Run({(bin / "jorpack").string(), "orders.txt", "ORDERS.JOR"}, product) != 0) return 1;
    if (prepare || g_stop) return g_stop ? 130 : 0;
    std::printf("Running %s/jor ORDERS.JOR%s on %s\n", product.c_str(),
                text.empty() ? "" : ("," + text).c_str(),
                db.model == "LOCAL" ? "the SQLite file orders.db" : "a PostgreSQL server");
    std::fflush(stdout);
    return Run({(product / "jor").string(), "ORDERS.JOR" + (text.empty() ? "" : "," + text)},
               product);
}
