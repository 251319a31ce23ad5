#include "host/file_replace.h"

#include "qrlhost/container.h"

#include "host/dos_files.h"
#include "platform/kernel/dos_file.h"
#include "platform/user/message_box.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace merok::host {

std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// The prefixes of the working files a container writes beside its target.
constexpr const char* kWorkingPrefixes[] = {"UPD", "SQZ"};
constexpr std::size_t kUniqueChars = 6;  // the XXXXXX of mkstemps
constexpr int kCreateAttempts = 8;

std::string file_name_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Eight hex digits naming the target (FNV-1a of its file name): working files of one target
// are told from those of others in the same directory. Two targets that share a tag only
// share the cleaning of files that no process holds.
std::string target_tag(const std::string& target) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : file_name_of(target)) h = (h ^ ch) * 16777619u;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08X", h);
    return tag;
}

bool same_file(int fd, const std::string& path) {
    struct stat by_fd {
    }, by_name{};
    return ::fstat(fd, &by_fd) == 0 && ::lstat(path.c_str(), &by_name) == 0 &&
           by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Working files of this process, each with the descriptor whose lock says it is in use. The
// lock (flock) belongs to the open file, so it goes when the process dies, however it dies.
struct HeldFiles {
    std::mutex lock;
    std::map<std::string, int> files;
};

HeldFiles& held() {
    static HeldFiles h;
    return h;
}

void hold(const std::string& path, int fd) {
    std::lock_guard<std::mutex> guard(held().lock);
    auto [it, added] = held().files.emplace(path, fd);
    if (!added) {
        ::close(it->second);
        it->second = fd;
    }
}

void let_go(const std::string& path) {
    std::lock_guard<std::mutex> guard(held().lock);
    auto it = held().files.find(path);
    if (it == held().files.end()) return;
    ::close(it->second);
    held().files.erase(it);
}

// A new empty file "<dir>/~<prefix><tag>XXXXXX.TMP" (O_EXCL, mode 0600); locked and held when
// asked. A cleaner in another process may remove the file between its creation and its lock:
// the lock is then on a file that has no name any more, and another name is tried.
std::string make_temp_in(const std::string& dir, const std::string& stem, bool locked) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        std::string name = dir + "/~" + stem + std::string(kUniqueChars, 'X') + ".TMP";
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back(0);
        int fd = ::mkostemps(buf.data(), 4, O_CLOEXEC);
        if (fd < 0) return {};
        std::string path = buf.data();
        if (!locked) {
            ::close(fd);
            return path;
        }
        if (::flock(fd, LOCK_EX) == 0 && same_file(fd, path)) {
            hold(path, fd);
            return path;
        }
        ::close(fd);
    }
    return {};
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool is_working_file_of(const std::string& name, const std::string& tag) {
    for (const char* prefix : kWorkingPrefixes) {
        std::string stem = std::string("~") + prefix + tag;
        if (name.size() == stem.size() + kUniqueChars + 4 &&
            name.compare(0, stem.size(), stem) == 0 &&
            name.compare(name.size() - 4, 4, ".TMP") == 0)
            return true;
    }
    return false;
}

}  // namespace

std::string make_temp_beside(const std::string& target, const char* prefix) {
    if (target.empty()) return {};
    return make_temp_in(directory_of(target), prefix + target_tag(target), true);
}

std::string make_temp_file(const char* prefix) {
    const char* dir = std::getenv("TMPDIR");
    return make_temp_in(dir && *dir ? dir : "/tmp", prefix, false);
}

bool replace_file(const std::string& from, const std::string& to) {
    struct stat st {};
    mode_t mode;
    if (::stat(to.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(from.c_str(), mode);
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    let_go(from);
    sync_directory(directory_of(to));
    return true;
}

void remove_quietly(const std::string& path) {
    if (path.empty()) return;
    ::unlink(path.c_str());
    let_go(path);
}

void remove_stale_working_files(const std::string& target) {
    if (target.empty()) return;
    const std::string dir = directory_of(target);
    const std::string tag = target_tag(target);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d))
        if (is_working_file_of(e->d_name, tag)) stale.push_back(dir + "/" + e->d_name);
    ::closedir(d);
    for (const std::string& path : stale) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // The lock is free only when no open file holds it: its maker ended without removing
        // it. The name is checked again under the lock, since it may have been replaced.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && same_file(fd, path)) ::unlink(path.c_str());
        ::close(fd);
    }
}

}  // namespace merok::host

using namespace merok::host;

namespace {

constexpr std::size_t kMaxFilePath = 128;
constexpr std::size_t kMaxMessage = 256;

int errno_of(std::uint16_t dos_error) {
    namespace dos = merok::kernel::dos;
    switch (dos_error) {
        case dos::kFileNotFound:
        case dos::kPathNotFound:
        case dos::kInvalidDrive:
            return ENOENT;
        case dos::kAccessDenied:
        case dos::kSharingViolation:
        case dos::kLockViolation:
            return EACCES;
        case dos::kNotSameDevice:
            return EXDEV;
        case dos::kFileExists:
            return EEXIST;
        default:
            return EINVAL;
    }
}

// The message box of a failed file operation: the error's text, then the paths when they fit.
void show_file_error(int err, const char* first, const char* second) {
    std::string text = std::strerror(err);
    std::size_t extra =
        second ? std::strlen(first) + std::strlen(second) + 4 : std::strlen(first) + 3;
    if (text.size() + extra <= kMaxMessage)
        text += second ? std::string(": ") + first + " " + second : std::string(":  ") + first;
    merok::user::MessageBox(0, text.c_str(), "Dravi Jor", merok::user::MB_OK);
}

}  // namespace

extern "C" {

std::int16_t QLREMOVEFILE(const char* path) {
    if (!path) return -1;
    int err = 0;
    if (std::strlen(path) > kMaxFilePath) {
        err = EINVAL;
    } else if (std::uint16_t r = merok::kernel::dos::DeleteFile(path)) {
        err = errno_of(r);
        if (err == ENOENT) return 0;
    } else {
        return 0;
    }
    show_file_error(err, path, nullptr);
    return -1;
}

std::int16_t QLRENAMEFILE(const char* old_path, const char* new_path) {
    if (!old_path || !new_path) return -1;
    int err;
    if (std::strlen(old_path) > kMaxFilePath || std::strlen(new_path) > kMaxFilePath) {
        err = EINVAL;
    } else if (std::uint16_t r = merok::kernel::dos::RenameFile(old_path, new_path)) {
        err = errno_of(r);
    } else {
        return 0;
    }
    show_file_error(err, old_path, new_path);
    return -1;
}
}
