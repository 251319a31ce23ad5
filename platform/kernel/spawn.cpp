/*
 * Starts a program from a command line and keeps a bounded record of what became of it. WinExec
 * splits the line into words, finds the host file for the first one, spawns it, and draws an
 * instance handle only once the spawn has succeeded. A detached thread then waits for the
 * program's end and replaces its running mark with an exit code. The query functions read that
 * record, which callers and waiting threads share under one mutex.
 */
#include "platform/kernel/spawn.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/kernel/ansi.h"
#include "platform/kernel/dos_file.h"

extern char** environ;

namespace merok::kernel {
namespace {

// All lie below 32, where instance handles begin, so one return value can carry either.
constexpr std::uint16_t kFileNotFound = 2, kPathNotFound = 3, kOutOfMemory = 8, kNotAProgram = 11,
                        kGeneral = 31;

struct Instances {
    std::mutex mu;
    std::map<std::uint16_t, std::uint16_t> show;  // instance -> show state, the most recent ones
    std::set<std::uint16_t> running;              // started instances whose process lives
    std::map<std::uint16_t, int> exit_codes;      // how the ended ones ended
    // Handles in the order they were given out, oldest first; Remember forgets from the front.
    std::deque<std::uint16_t> order;
    std::uint16_t next = 32;
};

// Allocated once and never destroyed, so a detached waiting thread can still lock the mutex while
// static objects are torn down at process exit.
Instances& instances() {
    static Instances* i = new Instances;
    return *i;
}

std::uint16_t Remember(std::uint16_t show) {
    Instances& in = instances();
    std::lock_guard lock(in.mu);
    std::uint16_t h = in.next;
    // Handles wrap from 0xFFFF to 32, not to 0, because smaller answers of WinExec mean an error.
    in.next = in.next == 0xFFFF ? 32 : static_cast<std::uint16_t>(in.next + 1);
    in.show[h] = show;
    in.order.push_back(h);
    // The 257th start drops the oldest handle from every container, which bounds the record.
    if (in.order.size() > 256) {
        in.show.erase(in.order.front());
        in.running.erase(in.order.front());
        in.exit_codes.erase(in.order.front());
        in.order.pop_front();
    }
    return h;
}

std::uint16_t FromSpawnErrno(int err) {
    switch (err) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EACCES:
        case ENOEXEC:
        case EISDIR:
        case EPERM:
            return kNotAProgram;
        case ENOMEM:
        case EAGAIN:
            return kOutOfMemory;
        default:
            return kGeneral;
    }
}

// The host file of the program, or an error code.
std::uint16_t FindProgram(const std::string& name, std::string& host, bool& search_path) {
    search_path = false;
    bool has_dir = name.find_first_of("\\/:") != std::string::npos;
    dos::HostPath hp;
    std::uint16_t e = dos::Resolve(name, hp);
    if (e == dos::kOk && hp.exists) {
        host = hp.host.string();
        return 0;
    }
    // Resolve also answers kOk for a missing file in an existing directory, so that case gives 2;
    // failures other than kFileNotFound give 3.
    if (has_dir) return e == dos::kOk || e == dos::kFileNotFound ? kFileNotFound : kPathNotFound;
    // A plain name that did not resolve to an existing entry is left to posix_spawnp, which walks
    // PATH.
    host = AnsiToUtf8(name);
    search_path = true;
    return 0;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        // An open quote keeps blanks inside the word, and an unclosed one runs to the end of the
        // line.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    // An even run leaves the quote for the next turn, which toggles quoting; an
                    // odd run consumes it here as text. Three backslashes and a quote give one
                    // backslash and a literal quote.
                    word.append(n / 2, '\\');
                    if (n % 2) word += '"', ++i;
                } else {
                    word.append(n, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            word += line[i++];
        }
        // Pushed even when empty, so a bare pair of quotes gives an empty argument.
        words.push_back(std::move(word));
    }
    return words;
}

std::uint16_t WinExec(const char* command_line, std::uint16_t show) {
    if (!command_line) return kFileNotFound;
    std::vector<std::string> words = SplitCommandLine(command_line);
    if (words.empty()) return kFileNotFound;
    std::string program;
    bool search_path = false;
    if (std::uint16_t e = FindProgram(words[0], program, search_path)) return e;

    std::vector<std::string> args;
    args.reserve(words.size());
    for (const auto& w : words) args.push_back(AnsiToUtf8(w));
    std::vector<char*> argv;
    // Pointers are taken only once args is complete, and they stay valid because args is not
    // changed before the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program starts in the current directory of the default drive, as on DOS.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return kOutOfMemory;
    dos::HostPath cwd;
    // Without a usable directory the child inherits this process's own.
    if (dos::Resolve(".", cwd) == dos::kOk && cwd.exists)
        ::posix_spawn_file_actions_addchdir_np(&actions, cwd.host.c_str());
    pid_t pid = 0;
    int err = search_path
                  ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                  : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // The spawn calls return the error number itself, so errno is not read.
    if (err != 0) return FromSpawnErrno(err);
    const std::uint16_t instance = Remember(show);
    {
        Instances& in = instances();
        std::lock_guard lock(in.mu);
        // Entered before the waiting thread exists; otherwise a program that ends at once could be
        // erased first and then stay listed as running.
        in.running.insert(instance);
    }
    // The program runs on its own; a waiting thread collects its exit so that it leaves no
    // zombie, and marks the instance gone.
    try {
        std::thread([pid, instance] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            Instances& in = instances();
            std::lock_guard lock(in.mu);
            in.running.erase(instance);
            // An instance that Remember has already dropped gets no exit code, which keeps
            // exit_codes within the same bound. A program killed by signal 9 is recorded as 137.
            if (in.show.count(instance))
                in.exit_codes[instance] = WIFEXITED(status)     ? WEXITSTATUS(status)
                                          : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                                                : -1;
        }).detach();
    } catch (...) {
        // Without a thread the child is collected by nobody, which costs a process slot only.
        Instances& in = instances();
        std::lock_guard lock(in.mu);
        in.running.erase(instance);
    }
    return instance;
}

int InstanceExitCode(std::uint16_t instance) {
    Instances& in = instances();
    std::lock_guard lock(in.mu);
    const auto it = in.exit_codes.find(instance);
    return it == in.exit_codes.end() ? -1 : it->second;
}

bool IsInstanceRunning(std::uint16_t instance) {
    Instances& in = instances();
    std::lock_guard lock(in.mu);
    return in.running.count(instance) != 0;
}

std::uint16_t GetInstanceShowState(std::uint16_t instance) {
    Instances& in = instances();
    std::lock_guard lock(in.mu);
    auto it = in.show.find(instance);
    return it == in.show.end() ? 0 : it->second;
}

}  // namespace merok::kernel
