// The virtual display and the programs run on it.
#include "testkit/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace merok::testkit {

namespace {

constexpr int kStartMs = 15000;

// The pointers borrow the strings' storage, so words must outlive the result and stay unchanged
// until the spawn. The closing null ends the list as exec expects.
std::vector<char*> Argv(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// The environment with DISPLAY set to the display.
std::vector<std::string> EnvWithDisplay(const std::string& display) {
    std::vector<std::string> env;
    // An inherited DISPLAY is dropped so that only the one added below remains. The compared 8
    // characters include the "=", which keeps variables whose names merely begin with DISPLAY.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + display);
    return env;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    // Both ends close on exec; only the copies made by dup2 in the child lose that flag and reach
    // the server.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    // The server writes its display number to the descriptor once it accepts connections.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 3 has to match the number given after -displayfd below.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        posix_spawn_file_actions_adddup2(&actions, devnull, 1);
        posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    }
    std::vector<std::string> words = {
        "Xvfb",      "-displayfd", "3",
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    auto argv = Argv(words);
    int rc = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (devnull >= 0) close(devnull);
    // With the parent's write end closed, a server that dies early gives end of file at once
    // instead of a wait for the whole timeout.
    close(fds[1]);
    if (rc != 0) {
        // A failed spawn leaves the pid unspecified; -1 keeps the destructor and Kill() from
        // signalling it.
        server_ = -1;
        close(fds[0]);
        error_ = std::string("Xvfb cannot start: ") + std::strerror(rc);
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on to the newline: "99\n" becomes ":99".
    // The timeout applies to each wait, not to the whole loop.
    while (::poll(&p, 1, kStartMs) > 0) {
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
        // server_ keeps its pid here, so the destructor still ends a server that was too slow.
        error_ = "Xvfb did not come up";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    int status;
    waitpid(server_, &status, 0);
}

void VirtualDisplay::Kill() {
    if (server_ <= 0) return;
    kill(server_, SIGKILL);
    int status;
    waitpid(server_, &status, 0);
    // The pid is reaped and may be reused, so the destructor must not signal it. name_ stays, and
    // Started() goes on answering true.
    server_ = -1;
}

ChildProgram::ChildProgram(const std::vector<std::string>& argv_words, const std::string& display,
                           const std::string& input) {
    int out[2], in[2];
    // When a pipe fails, pid_ stays -1: Started() is false and Done() is true.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(in, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> words = argv_words;
    auto argv = Argv(words);
    auto env_words = EnvWithDisplay(display);
    auto env = Argv(env_words);
    // argv_words needs at least the program's name, which is looked up in PATH.
    if (posix_spawnp(&pid_, words[0].c_str(), &actions, nullptr, argv.data(), env.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    // The input is small (a line of text): it fits the pipe, and the end of it is the close.
    if (pid_ > 0 && !input.empty()) {
        [[maybe_unused]] ssize_t n = write(in[1], input.data(), input.size());
    }
    close(in[1]);
    out_fd_ = out[0];
    // Non-blocking, so ReadOutput() returns when the pipe is empty and the test can go on pumping
    // messages.
    fcntl(out_fd_, F_SETFL, O_NONBLOCK);
}

ChildProgram::~ChildProgram() {
    // Done() reaps a child that has already ended; only one still running is killed and waited
    // for.
    if (pid_ > 0 && !Done()) {
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
}

void ChildProgram::ReadOutput() {
    char buf[4096];
    ssize_t n;
    // Stops at end of file (0) as well as on an empty pipe (-1).
    while (out_fd_ >= 0 && (n = read(out_fd_, buf, sizeof buf)) > 0)
        output_.append(buf, static_cast<std::size_t>(n));
}

bool ChildProgram::Done() {
    if (pid_ <= 0 || done_) return true;
    // Draining on every call makes room for a child blocked on a full pipe, which could otherwise
    // never end.
    ReadOutput();
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    // Picks up what was written between the first read and the exit.
    ReadOutput();
    done_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

}  // namespace merok::testkit
