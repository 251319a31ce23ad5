/*
 * Lets a second start of the program hand its file to the one already running, over a Unix stream
 * socket in a directory private to the user. Claim decides under a file lock whether this process
 * is the first and, if so, binds the socket; a later one calls Send, which encodes the path and
 * waits for one answer byte. StartServing puts the first one's channel in globals, and a timer of
 * the message loop then calls ServePending, which accepts, decodes, checks, posts and answers. The
 * destructor stops the timer and removes the socket.
 */
#include "manager/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "manager/command_line.h"
#include "manager/program.h"
#include "merok/bytes.h"
#include "platform/user/focus.h"
#include "platform/user/window_pos.h"
#include "platform/user/system_metrics.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "qrlhost/container.h"

namespace merok::manager {
namespace {

constexpr std::uint8_t kKindRun = 1;
constexpr const char* kSocketName = "jor-instance.sock";
constexpr const char* kLockName = "jor-instance.lck";
constexpr user::UINT kServeTimer = 0x4A4F;
constexpr user::UINT kServeEvery = 200;  // milliseconds

// A directory only the user may enter: theirs, not a link, no access for others.
bool IsPrivateDirectory(const std::filesystem::path& dir) {
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link fails S_ISDIR even when it leads to a
    // proper directory. The mask 077 covers the group and other bits: mode 0700 gives 0 and
    // passes, mode 0750 gives 050 and fails.
    if (::lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool SameUser(int fd) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred &&
           cred.uid == ::getuid();
}

void SetTimeout(int fd, int seconds) {
    struct timeval tv {};
    tv.tv_sec = seconds;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool SocketAddress(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The closing NUL needs room too, so a path as long as the array is refused rather than cut;
    // with Linux's 108 bytes the longest that fits has 107.
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

int Connect(const std::filesystem::path& path) {
    sockaddr_un address;
    if (!SocketAddress(path, address)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has
        // gone into a plain failure instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads until the writer shuts its side, at most limit bytes; false past the limit or on error.
bool ReadAll(int fd, std::vector<std::uint8_t>& out, std::size_t limit) {
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        if (n < 0) return false;
        if (out.size() + static_cast<std::size_t>(n) > limit) return false;
        out.insert(out.end(), buffer, buffer + n);
    }
}

// The channel the timer serves, one at a time. It is not owned: the channel's destructor clears
// it, so the timer cannot reach a dead object.
InstanceChannel* g_serving = nullptr;
user::HWND g_serving_manager;
user::UINT g_serve_timer = 0;

void ServeTimer(user::HWND, user::UINT, user::UINT, user::DWORD) {
    if (!g_serving) return;
    if (!user::IsWindow(g_serving_manager)) {
        user::KillTimer(user::HWND{}, g_serve_timer);
        g_serving = nullptr;
        return;
    }
    g_serving->ServePending(g_serving_manager);
}

// The file part of a handed-over path, checked as the manager will open it.
bool IsApplicationPath(const std::string& path) {
    // A blank separates path and text only when there is no comma, the same cut as RunFileArgument
    // makes: "/a/my app.jor,x" checks "/a/my app.jor". The path must be absolute, since the two
    // processes may have different working directories.
    std::size_t cut = path.find(',');
    if (cut == std::string::npos) cut = path.find(' ');
    const std::string file = path.substr(0, cut);
    return !file.empty() && file[0] == '/' && file.size() <= kMaxPath &&
           CONTAINERISVALID(file.c_str());
}

}  // namespace

std::vector<std::uint8_t> EncodeInstanceRequest(const InstanceRequest& request) {
    ByteWriter w;
    // The path is cut to 1024 bytes so that its length stays one the decoder accepts. For "/a" the
    // request is 6 bytes: version, kind, two for the length, two of path.
    w.u8(kInstanceRequestVersion).u8(kKindRun).pstr16(request.path.substr(0, kMaxRequestPath));
    return w.take();
}

std::optional<InstanceRequest> DecodeInstanceRequest(std::span<const std::uint8_t> bytes) {
    try {
        ByteReader r(bytes);
        if (r.u8() != kInstanceRequestVersion || r.u8() != kKindRun) return std::nullopt;
        const std::uint16_t length = r.u16();
        if (length > kMaxRequestPath) return std::nullopt;
        InstanceRequest request;
        request.path.resize(length);
        for (auto& c : request.path) c = static_cast<char>(r.u8());
        // Leftover bytes are refused, and so is an embedded NUL, which would make a user of
        // c_str() see a shorter path than the one received.
        if (r.remaining() != 0 || request.path.find('\0') != std::string::npos)
            return std::nullopt;
        return request;
    } catch (const ByteRangeError&) {
        return std::nullopt;
    }
}

std::filesystem::path InstanceDirectory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        if (IsPrivateDirectory(runtime)) return runtime;
    }
    const std::filesystem::path dir =
        std::filesystem::path("/tmp") / ("jor-" + std::to_string(::getuid()));
    ::mkdir(dir.c_str(), 0700);
    // The result of mkdir is not looked at, because the directory may exist from an earlier start;
    // this check decides, and an empty path tells the caller to do without a socket.
    return IsPrivateDirectory(dir) ? dir : std::filesystem::path();
}

InstanceChannel::~InstanceChannel() {
    if (g_serving == this) {
        user::KillTimer(user::HWND{}, g_serve_timer);
        g_serving = nullptr;
    }
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        ::unlink(socket_path_.c_str());
    }
}

bool InstanceChannel::Claim() {
    const std::filesystem::path dir = InstanceDirectory();
    if (dir.empty()) return true;
    // One claim at a time: the check for a running instance and the bind go together.
    const int lock = ::open((dir / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                            0600);
    if (lock < 0) return true;
    ::flock(lock, LOCK_EX);
    const std::filesystem::path path = dir / kSocketName;
    bool first = true;
    if (const int fd = Connect(path); fd >= 0) {
        first = !SameUser(fd);  // a stranger's socket in our directory is no instance of ours
        ::close(fd);
    }
    if (first) {
        ::unlink(path.c_str());  // a socket left by an instance that ended
        sockaddr_un address;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // The umask keeps group and others out from the moment bind creates the socket, before
        // chmod runs. It holds for the whole process, so the old one is put back below.
        const mode_t old_mask = ::umask(077);
        if (fd >= 0 && SocketAddress(path, address) &&
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::chmod(path.c_str(), 0600) == 0 && ::listen(fd, 8) == 0) {
            listen_fd_ = fd;
            socket_path_ = path;
        } else if (fd >= 0) {
            ::close(fd);
        }
        ::umask(old_mask);
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return first;
}

InstanceAnswer InstanceChannel::Send(const InstanceRequest& request) {
    const std::filesystem::path dir = InstanceDirectory();
    if (dir.empty()) return InstanceAnswer::kNoAnswer;
    const int fd = Connect(dir / kSocketName);
    if (fd < 0) return InstanceAnswer::kNoAnswer;
    SetTimeout(fd, 5);
    InstanceAnswer answer = InstanceAnswer::kNoAnswer;
    const std::vector<std::uint8_t> bytes = EncodeInstanceRequest(request);
    std::uint8_t reply = 0;
    // Shutting the writing side is what ends ReadAll at the other end; without it both sides would
    // wait for each other until a timeout. A reply above 2 is no answer the running instance gives
    // and leaves kNoAnswer.
    if (SameUser(fd) && WriteAll(fd, bytes.data(), bytes.size()) && ::shutdown(fd, SHUT_WR) == 0 &&
        ::recv(fd, &reply, 1, 0) == 1 && reply <= 2)
        answer = static_cast<InstanceAnswer>(reply);
    ::close(fd);
    return answer;
}

int InstanceChannel::ServePending(user::HWND manager) {
    int served = 0;
    // The listening socket is non-blocking, so accept4 fails at once when no connection waits, and
    // the loop ends. On Linux an accepted socket does not inherit that flag, so the one-second
    // timeout bounds each wait for its bytes, during which the message loop stands still.
    while (listen_fd_ >= 0) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        ++served;
        SetTimeout(fd, 1);
        std::vector<std::uint8_t> bytes;
        std::optional<InstanceRequest> request;
        if (SameUser(fd) && ReadAll(fd, bytes, kMaxRequestPath + 4))
            request = DecodeInstanceRequest(bytes);
        InstanceAnswer answer = InstanceAnswer::kRefused;
        if (request) {
            // A disabled manager has a pop-up that must be dealt with first, so that is activated
            // and the file is not posted. This goes before the path tests, so even an unusable
            // path gets kBroughtForward.
            if (const user::HWND popup = FindEnabledPopup(manager)) {
                user::MessageBeep(static_cast<user::UINT>(-1));
                user::SetActiveWindow(popup);
                answer = InstanceAnswer::kBroughtForward;
            } else if (request->path.empty()) {
                answer = InstanceAnswer::kPosted;
            } else if (IsApplicationPath(request->path)) {
                PostFileArgument(manager, request->path);
                answer = InstanceAnswer::kPosted;
            }
        }
        const std::uint8_t reply = static_cast<std::uint8_t>(answer);
        WriteAll(fd, &reply, 1);
        ::close(fd);
    }
    return served;
}

void InstanceChannel::StartServing(user::HWND manager) {
    if (listen_fd_ < 0) return;
    g_serving = this;
    g_serving_manager = manager;
    g_serve_timer = user::SetTimer(user::HWND{}, kServeTimer, kServeEvery, ServeTimer);
}

user::HWND FindEnabledPopup(user::HWND manager) {
    if (!manager || user::IsWindowEnabled(manager)) return user::HWND{};
    // Walks the top-level windows from the top down and takes the first enabled one that belongs
    // to the manager; a disabled one is passed over.
    for (user::HWND w = user::GetWindow(user::GetDesktopWindow(), user::GW_CHILD); w;
         w = user::GetWindow(w, user::GW_HWNDNEXT)) {
        if ((user::GetWindow(w, user::GW_OWNER) == manager || user::GetParent(w) == manager) &&
            user::IsWindowEnabled(w))
            return w;
    }
    return user::HWND{};
}

}  // namespace merok::manager
