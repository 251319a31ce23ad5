// The private PostgreSQL server of the tests.
#include "testkit/pg_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace merok::testkit {

namespace {

// The newest installed server's programs.
std::string FindBin() {
    std::vector<std::filesystem::path> found;
    // With the error code a missing directory gives an empty loop instead of an exception, so the
    // clearer error below is the one reported.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        if (std::filesystem::exists(e.path() / "bin" / "initdb", ec))
            found.push_back(e.path() / "bin");
    }
    if (found.empty())
        throw std::runtime_error("no PostgreSQL server installed (scripts/install-deps)");
    // Versions are compared as numbers: as text "9" would sort after "16" and the older server
    // would be taken. The directory names must start with digits, or std::stoi throws.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.parent_path().filename().string()) <
               std::stoi(b.parent_path().filename().string());
    });
    return found.back().string();
}

std::string RandomText(std::size_t n) {
    static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::string out;
    // The array's size counts its closing zero byte, so one is taken off to keep that byte out of
    // the text.
    for (std::size_t i = 0; i < n; ++i) out += kChars[rd() % (sizeof kChars - 1)];
    return out;
}

// Gives at most the last 2000 bytes, where the reason of a failure usually stands; a file that
// cannot be opened gives an empty text.
std::string Tail(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    return t.size() > 2000 ? t.substr(t.size() - 2000) : t;
}

}  // namespace

// Runs one server program and waits for it. Answers its exit code, or -1 when the fork fails or a
// signal ends the program; 126 means that root could not be given up, 127 that the program could
// not be executed.
int PgServer::Run(const std::string& program, const std::vector<std::string>& args) const {
    std::string log = dir_ + "/server.log";
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::geteuid() == 0) {
            // The server refuses to run as root.
            const passwd* pw = ::getpwnam("nobody");
            // The group must change first: once the user is no longer root, setgid would be
            // refused.
            if (!pw || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) ::_exit(126);
        }
        // Opened after the change of user, so the log belongs to the account the server runs under
        // and pg_ctl can append to it later.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        std::vector<char*> argv;
        std::string path = bin_ + "/" + program;
        argv.push_back(path.data());
        // execv takes pointers to writable text, and args is const. The copy must live until
        // execv, since argv only points into it.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv("LC_ALL", "C", 1);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Waits again when a signal interrupts the call.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PgServer::PgServer() {
    bin_ = FindBin();
    // mkdtemp replaces the six X in place, so tmpl holds the real path afterwards. The directory
    // is open to its owner only, which is why root must hand it to nobody below.
    std::string tmpl = (std::filesystem::temp_directory_path() / "merok-pg-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary directory");
    dir_ = tmpl;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("nobody");
        if (!pw || ::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            // A constructor that throws gets no destructor call, so each failure from here on
            // removes the directory itself.
            std::filesystem::remove_all(dir_);
            throw std::runtime_error("cannot hand the server directory to nobody");
        }
    }
    password_ = RandomText(20);
    std::string pwfile = dir_ + "/pw";
    {
        // The password goes through a file that only its owner can read, which keeps it off
        // initdb's command line. As root the file must change owner too, or initdb running as
        // nobody could not open it.
        int fd = ::open(pwfile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0 || ::write(fd, password_.data(), password_.size()) < 0) {
            if (fd >= 0) ::close(fd);
            std::filesystem::remove_all(dir_);
            throw std::runtime_error("cannot write the password file");
        }
        ::close(fd);
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("nobody");
            if (!pw || ::chown(pwfile.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                std::filesystem::remove_all(dir_);
                throw std::runtime_error("cannot hand the password file to nobody");
            }
        }
    }
    int rc = Run("initdb", {"-D", dir_ + "/data", "-U", user_, "--auth=scram-sha-256",
                            "--pwfile=" + pwfile, "-E", "UTF8", "--no-locale", "--no-sync"});
    std::filesystem::remove(pwfile);
    if (rc != 0) {
        // The log lies in the directory, so its end is read before the directory is removed.
        std::string log = Tail(dir_ + "/server.log");
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("initdb failed: " + log);
    }
    std::random_device rd;
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
        // Ports run from 20000 to 59999. No TCP address is listened on, so the number only names
        // the socket file in dir_. A failed start is tried again with another number, up to five
        // times.
        port_ = 20000 + static_cast<int>(rd() % 40000);
        std::string options = "-k " + dir_ + " -p " + std::to_string(port_) +
                              " -c listen_addresses='' -c fsync=off -c full_page_writes=off";
        started_ = Run("pg_ctl", {"-D", dir_ + "/data", "-l", dir_ + "/server.log", "-w", "-t",
                                  "30", "-o", options, "start"}) == 0;
    }
    if (!started_) {
        std::string log = Tail(dir_ + "/server.log");
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("the PostgreSQL server did not start: " + log);
    }
}

PgServer::~PgServer() {
    // An immediate stop skips the orderly shutdown, which is enough because the data is deleted
    // next. The wait keeps the server from using the directory while it is removed.
    if (started_) Run("pg_ctl", {"-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace merok::testkit
